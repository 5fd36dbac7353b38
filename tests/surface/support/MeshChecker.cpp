/*
 * Reads a vertex file and a face file into a Mesh, then tests it in a fixed order. The tests cover
 * face indices, edge pairing and orientation (allowing an open rim on collision-only spheres), the
 * Euler characteristic of each connected piece, triangles of no area, signed volume and area, and
 * optionally where each vertex sits against the spheres and probe. check_mesh copies read_mesh's
 * read_problems first, then runs its stages. It returns early on any out-of-range face index,
 * because every later stage indexes vertices by those values. All messages pass through
 * add_problem, so a MeshCheck holds at most 20. winding_number, surrounding_meshes and
 * volume_signs chain together to give, for the several meshes of one run, the sign each enclosed
 * volume must have.
 */
#include "surface/support/MeshChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "surface/support/SphereGrid.h"
#include "surface/support/UnionFind.h"

namespace surface_testing {

namespace {

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Point& a) { return std::sqrt(dot(a, a)); }

// Skips the three header lines when the file has them; returns the count of
// the count line, or -1.
int skip_header(std::istream& in, std::vector<std::string>& lines, bool& has_header) {
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    // A header is recognised only by '#' as the very first character; the third line is then
    // parsed as the count and up to three lines are dropped. Without a header every line stays a
    // data row and -1 is returned.
    has_header = !lines.empty() && !lines[0].empty() && lines[0][0] == '#';
    if (!has_header) return -1;
    int count = -1;
    // sscanf leaves count at -1 when that line does not begin with an integer.
    if (lines.size() >= 3) std::sscanf(lines[2].c_str(), "%d", &count);
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()));
    return count;
}

void add_problem(MeshCheck& check, const std::string& text) {
    // Messages past the twentieth are dropped, so ok() still turns false but report() lists only
    // the first 20.
    if (check.problems.size() < 20) check.problems.push_back(text);
}


// Where the vertices lie. With probe centres given, each vertex lies on its
// sphere or on one of those probes. Otherwise every vertex x with normal n
// must pass what any point of the surface does: the probe centre x + p n
// enters no sphere and touches at least one, and x itself lies inside none.
void check_vertex_positions(const Mesh& mesh, const MeshCheckOptions& options, MeshCheck& check) {
    const double tol = options.position_tolerance;
    const double p = options.probe_radius;
    // The normal is written to three decimals: its rounding moves the probe too.
    const double probe_tol = tol + 0.0018 * p;
    std::vector<SphereGrid::Ball> balls;
    for (const Sphere& s : options.spheres) balls.push_back({{s.x, s.y, s.z}, s.r});
    const SphereGrid grid(std::move(balls), p + 0.1);
    // Tallies how many vertices fail one test and keeps the largest excess with its 1-based
    // vertex; on a tie the earlier vertex stays, since only a strictly larger amount replaces it.
    struct Worst {
        int count = 0;
        double amount = 0;
        int vertex = 0;
        void add(double by, int v) {
            ++count;
            if (by > amount) amount = by, vertex = v;
        }
    } entering, touching_none, inside;
    const int nv = static_cast<int>(mesh.vertices.size());
    for (int i = 0; i < nv; ++i) {
        const VertexRow& v = mesh.vertices[i];
        // A bad normal is reported but the vertex is still checked, and the probe position below
        // uses the normal as written.
        if (std::fabs(length(v.normal) - 1) > 0.01) add_problem(check, "vertex " + std::to_string(i + 1) + " normal is not unit");
        // Sphere numbers in the file are 1-based; 0 or a number past the list is reported and the
        // vertex skipped.
        const int s = v.sphere - 1;
        if (s < 0 || s >= static_cast<int>(options.spheres.size())) {
            add_problem(check, "vertex " + std::to_string(i + 1) + " names sphere " + std::to_string(v.sphere));
            continue;
        }
        const Sphere& sphere = options.spheres[s];
        const bool on_sphere = std::fabs(length(minus(v.point, {sphere.x, sphere.y, sphere.z})) - sphere.r) <= tol;
        // With probe centres given the grid tests are skipped: a vertex passes if within tol of
        // its own sphere's surface or of any probe sphere of radius p.
        if (!options.probes.empty()) {
            bool on_probe = false;
            for (const Point& q : options.probes)
                if (std::fabs(length(minus(v.point, q)) - p) <= tol) on_probe = true;
            if (!on_sphere && !on_probe)
                add_problem(check, "vertex " + std::to_string(i + 1) + " lies on neither its sphere nor a probe");
            continue;
        }
        // A negative gap is taken as lying inside a sphere, so a vertex counts as inside only when
        // deeper than tol.
        const double own = grid.nearest_gap(v.point).first;
        if (own < -tol) inside.add(-own, i + 1);
        const Point q = {v.point[0] + p * v.normal[0], v.point[1] + p * v.normal[1], v.point[2] + p * v.normal[2]};
        const double gap = grid.nearest_gap(q).first;
        // The probe centre q, p along the normal, should sit exactly p from the nearest sphere
        // surface; nearer means it enters one, farther means it touches none. Example: p 1.5, gap
        // 1.49 is below 1.4953, so it enters by 0.01. An infinite gap is recorded as an excess of
        // p.
        if (gap < p - probe_tol) entering.add(p - gap, i + 1);
        else if (gap > p + probe_tol) touching_none.add(std::isinf(gap) ? p : gap - p, i + 1);
    }
    // Each failing test yields a single summary line, so many bad vertices take only one slot of
    // the 20-message cap.
    const auto summary = [&](const Worst& w, const std::string& what) {
        if (w.count == 0) return;
        std::ostringstream text;
        text << w.count << " vertex(es) " << what << " (by up to " << w.amount << " at vertex " << w.vertex << ")";
        add_problem(check, text.str());
    };
    summary(entering, "whose probe enters a sphere");
    summary(touching_none, "whose probe touches no sphere");
    summary(inside, "inside a sphere");
}

}  // namespace

// An unopened stream reads no lines, so that file gives no rows and no header, only its "cannot
// open" problem. Each data line must parse nine fields; a line that does not is listed and
// skipped, which shifts every later row's number down by one.
Mesh read_mesh(const std::string& vertex_file, const std::string& face_file) {
    Mesh mesh;
    std::ifstream vin(vertex_file);
    std::ifstream fin(face_file);
    if (!vin) mesh.read_problems.push_back("cannot open " + vertex_file);
    if (!fin) mesh.read_problems.push_back("cannot open " + face_file);
    std::vector<std::string> lines;
    mesh.vertex_header_count = skip_header(vin, lines, mesh.vertex_header);
    for (const std::string& line : lines) {
        VertexRow v;
        std::istringstream row(line);
        row >> v.point[0] >> v.point[1] >> v.point[2] >> v.normal[0] >> v.normal[1] >> v.normal[2] >> v.face >>
            v.sphere >> v.type;
        if (!row) {
            mesh.read_problems.push_back("bad vertex line: " + line);
            continue;
        }
        // Whatever follows the ninth field, leading whitespace removed, becomes the name; it may
        // be empty or hold spaces.
        std::getline(row >> std::ws, v.name);
        mesh.vertices.push_back(v);
    }
    lines.clear();
    mesh.face_header_count = skip_header(fin, lines, mesh.face_header);
    for (const std::string& line : lines) {
        FaceRow f;
        std::istringstream row(line);
        row >> f.vertices[0] >> f.vertices[1] >> f.vertices[2] >> f.type >> f.face;
        if (!row) {
            mesh.read_problems.push_back("bad face line: " + line);
            continue;
        }
        mesh.faces.push_back(f);
    }
    // Count lines are checked only when a header was found; an unparsed count stays -1 and is
    // therefore always reported.
    if (mesh.vertex_header && mesh.vertex_header_count != static_cast<int>(mesh.vertices.size()))
        mesh.read_problems.push_back("vertex count line says " + std::to_string(mesh.vertex_header_count));
    if (mesh.face_header && mesh.face_header_count != static_cast<int>(mesh.faces.size()))
        mesh.read_problems.push_back("face count line says " + std::to_string(mesh.face_header_count));
    return mesh;
}

// One summary line, then each problem on its own indented line.
std::string MeshCheck::report() const {
    std::ostringstream text;
    text << pieces << " piece(s), volume " << volume << ", area " << area;
    for (const std::string& p : problems) text << "\n  " << p;
    return text.str();
}

MeshCheck check_mesh(const Mesh& mesh, const MeshCheckOptions& options) {
    MeshCheck check;
    // Read problems go in first, so they are the ones kept if the cap is reached.
    for (const std::string& p : mesh.read_problems) add_problem(check, p);
    const int nv = static_cast<int>(mesh.vertices.size());

    // Indices, and the directed edges.
    std::map<std::pair<int, int>, int> directed;
    std::vector<bool> used(nv, false);
    bool indices_ok = true;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const auto& v = mesh.faces[f].vertices;
        for (int k = 0; k < 3; ++k) {
            if (v[k] < 1 || v[k] > nv) {
                add_problem(check, "face " + std::to_string(f + 1) + " has vertex " + std::to_string(v[k]) +
                                       " out of 1.." + std::to_string(nv));
                indices_ok = false;
            }
        }
        // A face repeating a vertex is reported but still contributes its edges below.
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
            add_problem(check, "face " + std::to_string(f + 1) + " repeats a vertex");
    }
    // Later stages index vertices by these values, so any out-of-range index ends the check with
    // only the problems found so far.
    if (!indices_ok) return check;
    for (const FaceRow& face : mesh.faces) {
        for (int k = 0; k < 3; ++k) {
            const int a = face.vertices[k] - 1;
            const int b = face.vertices[(k + 1) % 3] - 1;
            // Counts how many faces run each edge in this direction; in a closed, consistently
            // oriented mesh every directed edge occurs once and its reverse once.
            ++directed[{a, b}];
            used[a] = true;
        }
    }
    // A vertex on a collision-only sphere, where the mesh may end.
    const auto on_rim_sphere = [&](int v) {
        const int s = mesh.vertices[v].sphere - 1;
        return s >= 0 && s < static_cast<int>(options.spheres.size()) && options.spheres[s].collision_only;
    };
    std::vector<std::pair<int, int>> rim;
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        const int back = reverse == directed.end() ? 0 : reverse->second;
        // An edge used once one way and never the other is set aside as rim when both ends lie on
        // collision-only spheres. Any other pair, such as 2 and 0 or 1 and 2, is a fault; since
        // a->b and b->a are both visited, a bad pair can be reported twice.
        if (count == 1 && back == 0 && on_rim_sphere(edge.first) && on_rim_sphere(edge.second)) {
            rim.push_back(edge);
            continue;
        }
        if (count != 1 || back != 1)
            add_problem(check, "edge " + std::to_string(edge.first + 1) + "->" + std::to_string(edge.second + 1) +
                                   " in " + std::to_string(count) + " triangle(s), reverse in " +
                                   std::to_string(back));
    }
    const int unused = static_cast<int>(std::count(used.begin(), used.end(), false));
    if (unused > 0 && !options.allow_unused_vertices)
        add_problem(check, std::to_string(unused) + " vertex(es) in no triangle");

    // Pieces and their Euler characteristics.
    UnionFind pieces(nv);
    // Joining first to second and second to third vertex of each face links all three, so a piece
    // is a set of vertices connected through faces.
    for (const FaceRow& face : mesh.faces) {
        pieces.join(face.vertices[0] - 1, face.vertices[1] - 1);
        pieces.join(face.vertices[1] - 1, face.vertices[2] - 1);
    }
    std::map<int, std::array<long, 3>> counts;  // root -> V, E, F
    // Only used vertices are counted, so an unused vertex forms no piece. Below, each undirected
    // edge is counted once: a->b when a < b, or when the reverse is absent; faces sharing 1-3 give
    // 0->2 and 2->0, and only 0->2 counts.
    for (int v = 0; v < nv; ++v)
        if (used[v]) ++counts[pieces.find(v)][0];
    for (const auto& [edge, count] : directed)
        if (edge.first < edge.second || directed.find({edge.second, edge.first}) == directed.end())
            ++counts[pieces.find(edge.first)][1];
    // A face is counted in the piece of its first vertex, which is the piece of all three.
    for (const FaceRow& face : mesh.faces) ++counts[pieces.find(face.vertices[0] - 1)][2];
    // The rim's loops, each counted in its piece.
    UnionFind loops(nv);
    // Rim edges joined by shared vertices form loops; each connected set of rim vertices is one
    // loop.
    for (const auto& [a, b] : rim) loops.join(a, b);
    std::map<int, std::set<int>> rim_loops;  // piece root -> loop roots
    // A set per piece, so each loop counts once however many edges it has.
    for (const auto& [a, b] : rim) rim_loops[pieces.find(a)].insert(loops.find(a));
    int piece = 0;
    // Pieces are numbered in the map's order of their UnionFind roots, and options.genus is
    // matched by that number.
    for (const auto& [root, c] : counts) {
        const int euler = static_cast<int>(c[0] - c[1] + c[2]);
        const auto found = rim_loops.find(root);
        const int rims = found == rim_loops.end() ? 0 : static_cast<int>(found->second.size());
        check.euler.push_back(euler);
        check.rims.push_back(rims);
        const int g = piece < static_cast<int>(options.genus.size()) ? options.genus[piece] : 0;
        // For example, a closed piece of genus 0 must give V - E + F = 2, genus 1 gives 0, and a
        // genus-0 piece with one open rim loop gives 1.
        if (options.check_genus && euler != 2 - 2 * g - rims)
            add_problem(check, "piece " + std::to_string(piece) + " has Euler characteristic " +
                                   std::to_string(euler) + ", expected " + std::to_string(2 - 2 * g - rims));
        ++piece;
    }
    check.pieces = piece;

    // Triangles with no area as written: no normal either.
    int flat = 0, first_flat = 0;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const FaceRow& face = mesh.faces[f];
        const Point c = cross(minus(mesh.vertices[face.vertices[1] - 1].point, mesh.vertices[face.vertices[0] - 1].point),
                              minus(mesh.vertices[face.vertices[2] - 1].point, mesh.vertices[face.vertices[0] - 1].point));
        // The squared length of the cross product, four times the squared area, is compared with a
        // fixed threshold; only the first flat face's 1-based number is kept.
        if (dot(c, c) < 1e-13 && flat++ == 0) first_flat = static_cast<int>(f) + 1;
    }
    // Flat faces are counted in any case but reported only when check_flat is set.
    if (flat > 0 && options.check_flat)
        add_problem(check, std::to_string(flat) + " triangle(s) of no area (the first " + std::to_string(first_flat) + ")");

    // Volume and area.
    for (const FaceRow& face : mesh.faces) {
        const Point& a = mesh.vertices[face.vertices[0] - 1].point;
        const Point& b = mesh.vertices[face.vertices[1] - 1].point;
        const Point& c = mesh.vertices[face.vertices[2] - 1].point;
        // Each face adds the signed volume of the tetrahedron it forms with the origin; summed
        // over a closed mesh this is the enclosed volume, positive when faces wind
        // counter-clockwise seen from outside. Area is half each cross product's length.
        check.volume += dot(a, cross(b, c)) / 6;
        check.area += length(cross(minus(b, a), minus(c, a))) / 2;
    }
    // Where the mesh ends around collision-only spheres, each loop of its
    // rim is capped by a fan from the loop's centre before the sign is
    // judged: the volume of an open mesh alone depends on the origin.
    check.capped_volume = check.volume;
    if (!rim.empty()) {
        std::map<int, std::pair<Point, int>> centres;  // loop root -> sum of its vertices, count
        for (const auto& [a, b] : rim) {
            // A loop's centre is the mean of the start vertices of its rim edges, each vertex of a
            // simple loop counted once.
            auto& [sum, count] = centres[loops.find(a)];
            const Point& p = mesh.vertices[a].point;
            sum = {sum[0] + p[0], sum[1] + p[1], sum[2] + p[2]};
            ++count;
        }
        for (const auto& [a, b] : rim) {
            const auto& [sum, count] = centres[loops.find(a)];
            const Point centre = {sum[0] / count, sum[1] / count, sum[2] / count};
            // Each rim edge a->b adds the triangle b, a, centre, running the edge the other way as
            // a closing face must, so the capped volume no longer depends on the origin.
            check.capped_volume += dot(mesh.vertices[b].point, cross(mesh.vertices[a].point, centre)) / 6;
        }
    }
    // The negated test also rejects zero and NaN; a mesh with no faces skips it.
    if (!mesh.faces.empty() && !(check.capped_volume * options.volume_sign > 0))
        add_problem(check, "enclosed volume " + std::to_string(check.capped_volume) + " has the wrong sign");
    if (options.printed_volume) {
        const double printed = *options.printed_volume;
        // Relative tolerance plus 0.005 absolute: printed 1000 with volume_tolerance 1e-3 allows a
        // difference up to 1.005. The uncapped volume is compared here.
        if (std::fabs(check.volume - printed) > options.volume_tolerance * std::fabs(printed) + 0.005)
            add_problem(check, "volume of the files " + std::to_string(check.volume) + " but printed " +
                                   std::to_string(printed));
    }

    // Runs last, so its summaries follow every topology and volume problem.
    if (options.check_positions) check_vertex_positions(mesh, options, check);
    return check;
}

// Each face's solid angle seen from the point is twice an atan2 of the triple product over a term
// built from the three lengths and pairwise dots; the sum over 4 pi gives the winding. Faces are
// indexed unchecked, so their indices must be in range.
double winding_number(const Mesh& mesh, const std::array<double, 3>& point) {
    double solid_angle = 0;
    for (const FaceRow& face : mesh.faces) {
        const Point a = minus(mesh.vertices[face.vertices[0] - 1].point, point);
        const Point b = minus(mesh.vertices[face.vertices[1] - 1].point, point);
        const Point c = minus(mesh.vertices[face.vertices[2] - 1].point, point);
        const double la = length(a), lb = length(b), lc = length(c);
        solid_angle += 2 * std::atan2(dot(a, cross(b, c)), la * lb * lc + dot(a, b) * lc + dot(a, c) * lb + dot(b, c) * la);
    }
    return solid_angle / (4 * M_PI);
}

// Only the first vertex of each mesh is tested against every other mesh; |w| > 0.5 counts as
// enclosed whichever way the enclosing mesh faces. An empty mesh gets an empty list.
std::vector<std::vector<int>> surrounding_meshes(const std::vector<Mesh>& meshes) {
    std::vector<std::vector<int>> surrounding(meshes.size());
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        if (meshes[k].vertices.empty()) continue;
        const Point& point = meshes[k].vertices[0].point;
        for (std::size_t j = 0; j < meshes.size(); ++j)
            if (j != k && std::fabs(winding_number(meshes[j], point)) > 0.5)
                surrounding[k].push_back(static_cast<int>(j));
    }
    return surrounding;
}

std::vector<int> volume_signs(const std::vector<std::vector<int>>& surrounding) {
    std::vector<int> signs;
    // Example: a cavity surface inside the outer surface has one encloser, giving -1; a surface
    // inside both has two, giving +1.
    for (const std::vector<int>& around : surrounding) signs.push_back(around.size() % 2 == 1 ? -1 : 1);
    return signs;
}

MeshCheck check_mesh_files(const std::string& vertex_file, const std::string& face_file,
                           const MeshCheckOptions& options) {
    // The read problems of the pair appear ahead of the check's own.
    return check_mesh(read_mesh(vertex_file, face_file), options);
}

}  // namespace surface_testing
