#pragma once
// The genus of a triangulation from its real counts: vertices in triangles,
// distinct edges and triangles. A mesh with holes has edges with one
// triangle, which lower its Euler characteristic, so its genus shows them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "surface/triangulation/TriangulationTables.h"

namespace velmesh {

struct MeshCounts {
    long vertices = 0;  // used by some triangle
    long edges = 0;     // distinct, in either direction
    long faces = 0;
    long open_edges = 0;  // edges not met once in each direction, the rim aside
};

// The side between two vertices, whichever way it runs.
inline std::uint64_t side_key(int a, int b) {
    const auto u = static_cast<std::uint32_t>(a), v = static_cast<std::uint32_t>(b);
    return static_cast<std::uint64_t>(std::min(u, v)) << 32 | std::max(u, v);
}

// `rim` (sorted side keys) lists the sides where the mesh ends by design: an
// edge there met once, either way, is not open.
MeshCounts count_mesh(const TriangulationTables& tables, const std::vector<std::uint64_t>& rim = {});

// The SES face numbers of the triangles along edges that are not met once in
// each direction (the rim aside, as above), ascending, each once (none for a
// closed, consistently wound mesh).
std::vector<int> faces_at_open_edges(const TriangulationTables& tables, const std::vector<std::uint64_t>& rim = {});

}  // namespace velmesh
