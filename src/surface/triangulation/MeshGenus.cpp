/*
 * Counts a triangulation's used vertices, distinct edges, triangles and open edges, and lists the
 * faces that lie along open edges. Each directed side of every triangle becomes a 64-bit key: the
 * side_key of its two vertices shifted left one bit, with the low bit set when the side runs from
 * the smaller index to the larger. Sorting those keys puts both directions of a side next to each
 * other, so for_each_edge can walk runs of equal keys. An edge is closed when it is met exactly
 * once each way, or met once in total and listed in the sorted rim. faces_at_open_edges repeats
 * that walk, then scans the faces again against the open keys.
 */
#include "surface/triangulation/MeshGenus.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmesh {

namespace {

// Each directed edge of a triangle as (smaller << 32 | larger) << 1 | direction.
std::uint64_t edge_key(const MeshFace& face, int k) {
    const int from = face.vertices[k], to = face.vertices[(k + 1) % 3];
    // Worked example: the side 7→3 gives (3 << 32 | 7) << 1 with low bit 0, and a neighbour's side
    // 3→7 gives the same key with low bit 1.
    return side_key(from, to) << 1 | (static_cast<std::uint32_t>(from) < static_cast<std::uint32_t>(to) ? 1U : 0U);
}

template <class Visit>
void for_each_face(const TriangulationTables& tables, Visit&& visit) {
    for (int b = 0; b < tables.faces.block_count(); ++b) {
        const MeshFace* faces = tables.faces.block(b);
        for (int f = 0; f < tables.faces.block_size(b); ++f) visit(faces[f]);
    }
}

// The distinct undirected edges of the sorted directed keys, each with
// whether it is met once in each direction, or once at all on the rim.
template <class Visit>
void for_each_edge(const std::vector<std::uint64_t>& sorted, const std::vector<std::uint64_t>& rim, Visit&& visit) {
    for (std::size_t k = 0; k < sorted.size();) {
        std::size_t end = k;
        int forward = 0, backward = 0;
        // A run ends where the key without its direction bit changes; this relies on `sorted`
        // being in ascending order.
        while (end < sorted.size() && sorted[end] >> 1 == sorted[k] >> 1) {
            ((sorted[end] & 1U) != 0 ? forward : backward) += 1;
            ++end;
        }
        // Example: counts of two forward and none backward mean two triangles wound the same way,
        // which is open even on the rim. One forward and none backward is closed only when the
        // side is in `rim`, which must be sorted for binary_search.
        const bool closed = (forward == 1 && backward == 1) ||
                            (forward + backward == 1 && !rim.empty() &&
                             std::binary_search(rim.begin(), rim.end(), sorted[k] >> 1));
        visit(sorted[k] >> 1, closed);
        k = end;
    }
}

std::vector<std::uint64_t> sorted_edges(const TriangulationTables& tables) {
    std::vector<std::uint64_t> edges;
    // Each face adds exactly three keys.
    edges.reserve(3 * static_cast<std::size_t>(tables.face_count()));
    for_each_face(tables, [&](const MeshFace& face) {
        for (int k = 0; k < 3; ++k) edges.push_back(edge_key(face, k));
    });
    std::sort(edges.begin(), edges.end());
    return edges;
}

}  // namespace

MeshCounts count_mesh(const TriangulationTables& tables, const std::vector<std::uint64_t>& rim) {
    MeshCounts counts;
    const int vertex_count = tables.vertex_count();
    std::vector<std::uint8_t> used(vertex_count, 0);
    for_each_face(tables, [&](const MeshFace& face) {
        ++counts.faces;
        for (const int v : face.vertices)
            if (static_cast<std::uint32_t>(v) < static_cast<std::uint32_t>(vertex_count)) used[v] = 1;
    });
    counts.vertices = std::count(used.begin(), used.end(), std::uint8_t{1});
    for_each_edge(sorted_edges(tables), rim, [&](std::uint64_t, bool closed) {
        ++counts.edges;
        if (!closed) ++counts.open_edges;
    });
    return counts;
}

std::vector<int> faces_at_open_edges(const TriangulationTables& tables, const std::vector<std::uint64_t>& rim) {
    std::vector<std::uint64_t> open;
    for_each_edge(sorted_edges(tables), rim, [&](std::uint64_t edge, bool closed) {
        if (!closed) open.push_back(edge);
    });
    std::vector<int> faces;
    if (open.empty()) return faces;
    for_each_face(tables, [&](const MeshFace& face) {
        for (int k = 0; k < 3; ++k)
            if (std::binary_search(open.begin(), open.end(), edge_key(face, k) >> 1)) faces.push_back(face.face);
    });
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

}  // namespace velmesh
