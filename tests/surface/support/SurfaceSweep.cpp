/*
 * Runs velmesh on one sphere set in a temporary folder and checks everything it wrote. sweep_case
 * gathers what the console text says: the attempts, warnings, problem lines, and the radii a
 * restart grew. It then works out analytical genera for the grown spheres and reads each reported
 * component's mesh files. Each mesh is checked for volume sign, ordering and doubled genus, and
 * optionally for vertex distance to the probe envelope. SweepResult::ok and report turn the
 * collected results into a verdict and a summary text.
 */
#include "surface/support/SurfaceSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "support/TempDir.h"
#include "surface/support/ExcludedRegion.h"
#include "surface/support/SESChecker.h"

namespace surface_testing {

namespace {

// Twice the analytical genus of each component.
std::vector<int> analytical_genera(const std::vector<TestSphere>& spheres, double probe) {
    velmesh::RunState run = run_of(spheres, probe);
    CapturedConsole console;
    compute_analytical_surface(run);
    std::vector<int> genera;
    // Twice the genus is rounded to an int so half-integer genera compare exactly: a genus of 0.5
    // becomes 1.
    for (const auto& c : run.ses_components) genera.push_back(static_cast<int>(std::lround(2 * c.analytical_genus)));
    return genera;
}

// The spheres as the run's last attempt had them: a restart prints every
// radius it grows.
std::vector<TestSphere> grown_spheres(std::vector<TestSphere> spheres, const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int index = -1;
        double before = 0, after = 0;
        // Both printed arrow forms are accepted. A later line for the same atom overwrites an
        // earlier one, so the last attempt's radius wins. Indices outside the set are ignored.
        if (std::sscanf(line.c_str(), "radius of atom %d goes from %lf to %lf", &index, &before, &after) == 3 ||
            std::sscanf(line.c_str(), "radius of atom %d goes from %lf -> %lf", &index, &before, &after) == 3)
            if (index >= 0 && index < static_cast<int>(spheres.size())) spheres[index].r = after;
    }
    return spheres;
}

void collect_lines(const std::string& stream, std::initializer_list<const char*> marks, std::vector<std::string>& out) {
    std::istringstream lines(stream);
    std::string line;
    while (std::getline(lines, line))
        for (const char* mark : marks)
            if (line.find(mark) != std::string::npos) {
                // The break adds a line only once, even when it holds several marks.
                out.push_back(line);
                break;
            }
}

int attempts_of(const std::string& out) {
    // The first attempt prints no "try again", so counting starts at 1: two such lines give 3
    // attempts.
    int attempts = 1;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (line.find("try again") != std::string::npos) ++attempts;
    return attempts;
}

}  // namespace

SweepResult sweep_case(const SweepCase& c) {
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("s.xyz"), sphere_file(c.spheres));
    std::vector<std::string> args = {"-if", dir.file("s.xyz"), "-of", dir.file("m"), "-probe_radius", number_text(c.probe),
                                     "-de", number_text(c.density)};
    if (c.all_components) args.push_back("-all_components");
    SweepResult result;
    result.run = run_capture(args);
    result.attempts = attempts_of(result.run.out);
    result.restarted = result.attempts > 1;
    collect_lines(result.run.out, {"WARNING", "ERROR"}, result.warnings);
    collect_lines(result.run.err, {"WARNING", "ERROR"}, result.warnings);
    collect_lines(result.run.out, {"problem in the"}, result.problems);
    const Report report = parse_report(result.run.out);
    // Grown radii must be known before the genera and the checker's spheres are built from them.
    const std::vector<TestSphere> grown = grown_spheres(c.spheres, result.run.out);
    const std::vector<int> genera = analytical_genera(grown, c.probe);
    std::vector<Sphere> spheres;
    // The fifth field is set only for spheres whose flags are 0.
    for (const TestSphere& s : grown) spheres.push_back({s.x, s.y, s.z, s.r, s.flags == 0});
    const bool measure = c.envelope;
    std::unique_ptr<ExcludedRegion> region;
    if (measure) region = std::make_unique<ExcludedRegion>(grown, c.probe);
    std::vector<Mesh> meshes;
    for (const VolumeRow& row : report.volumes) {
        // Component 0's files are m.vert and m.face, component N's are m_N.*. Meshes are read in
        // report order, so index m lines up meshes, surrounding, signs and report.volumes.
        const std::string base = dir.file(row.component == 0 ? "m" : "m_" + std::to_string(row.component));
        meshes.push_back(read_mesh(base + ".vert", base + ".face"));
    }
    // Cavities face into themselves; the outer surface, lone spheres and
    // clusters apart face out. The surface around the cavities is built
    // before them.
    const std::vector<std::vector<int>> surrounding = surrounding_meshes(meshes);
    const std::vector<int> signs = volume_signs(surrounding);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const VolumeRow& row = report.volumes[m];
        const Mesh& mesh = meshes[m];
        MeshCheckOptions options;
        options.spheres = spheres;
        options.probe_radius = c.probe;
        options.printed_volume = row.volume;
        // A restart grows radii: the spheres and the analytical genus are
        // those of the last attempt.
        // The analytical genus is that of all the component's pieces together
        // (the cuts can seal pockets off the rest): the sum of theirs.
        const bool genus_known = row.component < static_cast<int>(genera.size());
        // The checker's own genus test is off; the doubled genus is compared below instead.
        options.check_genus = false;
        options.volume_sign = signs[m];
        MeshCheck check = check_mesh(mesh, options);
        // A mesh that nothing surrounds, listed after a mesh it surrounds, is reported as out of
        // order.
        for (const int around : surrounding[m])
            if (around > static_cast<int>(m) && surrounding[around].empty())
                check.problems.push_back("comes before component " + std::to_string(report.volumes[around].component) +
                                         ", the outer surface around it");
        int genus = 0;
        // Around collision-only spheres the surface lacks faces, and both
        // genera count each missing face (each loop of the mesh's rim) as a
        // half: twice the genus is compared.
        for (const int euler : check.euler) genus += 2 - euler;
        if (genus_known && genus != genera[row.component])
            check.problems.push_back("genus of the pieces " + std::to_string(genus / 2.0) + ", analytical " +
                                     std::to_string(genera[row.component] / 2.0));
        result.checks.push_back(std::move(check));
        if (!measure) continue;
        for (std::size_t k = 0; k < mesh.vertices.size(); ++k) {
            const VertexRow& v = mesh.vertices[k];
            // A vertex lying exactly one probe radius from the excluded region's probes has error
            // 0.
            const double error = std::fabs(region->distance_to_probes(v.point) - c.probe);
            if (error > 0.01) ++result.off_envelope;
            if (error > result.envelope_error) {
                result.envelope_error = error;
                // Stored from 1, as vertex numbers in the mesh files are.
                result.worst_vertex = static_cast<int>(k) + 1;
            }
        }
    }
    // Copied before dir is destroyed; every file goes, the sphere file included, replacing
    // same-named files.
    if (!c.keep_folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::copy_file(entry.path(), std::filesystem::path(c.keep_folder) / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    return result;
}

bool SweepResult::ok(double tolerance) const {
    // A run that produced no mesh checks fails, as does any warning or error line.
    if (run.status != 0 || !warnings.empty() || checks.empty()) return false;
    for (const MeshCheck& check : checks)
        if (!check.ok()) return false;
    return envelope_error <= tolerance;
}

std::string SweepResult::report() const {
    std::ostringstream out;
    out << "status " << run.status;
    if (restarted) out << " (restarted, " << attempts << " attempts)";
    out << ", " << checks.size()
        << " mesh(es), envelope error " << envelope_error;
    if (envelope_error > 0) out << " at vertex " << worst_vertex << " (" << off_envelope << " off by more than 0.01)";
    for (const std::string& w : warnings) out << "\n  " << w;
    for (const std::string& p : problems) out << "\n  " << p;
    for (std::size_t k = 0; k < checks.size(); ++k)
        if (!checks[k].ok()) out << "\n  component " << k << ": " << checks[k].report();
    // Without any mesh the whole console output is shown, since nothing else explains the failure.
    if (checks.empty()) out << "\n" << run.out << run.err;
    return out.str();
}

}  // namespace surface_testing
