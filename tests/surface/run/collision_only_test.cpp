// Collision-only spheres (flag 0) block the probe but get no surface of
// their own: the mesh ends around them by design, and that is no hole. A run
// with them ends normally on its first attempt, with no sphere grown, and
// writes a mesh that is closed but for that rim.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "surface/support/MeshChecker.h"
#include "surface/support/PdbSpheres.h"
#include "surface/support/SphereSets.h"
#include "surface/support/SurfaceSweep.h"
#include "surface/support/VelmeshRun.h"

using surface_testing::TestSphere;
using testing_support::TempDir;

namespace {

struct AreaLine {
    double ses = 0, sas = 0;
};

// The area file's lines for a run of one component.
std::vector<AreaLine> read_areas(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the header
    std::vector<AreaLine> areas;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int index = 0;
        AreaLine a;
        if (fields >> index >> a.ses >> a.sas) areas.push_back(a);
    }
    return areas;
}

std::vector<TestSphere> flagged(std::vector<TestSphere> spheres, const std::vector<int>& collision_only) {
    for (const int s : collision_only) spheres[s].flags = 0;
    return spheres;
}

TEST(CollisionOnly, TheMeshEndsAroundThemAndTheRunEndsNormally) {
    struct Case {
        const char* name;
        std::vector<TestSphere> spheres;
        double probe;
    };
    std::vector<TestSphere> cluster = surface_testing::random_cluster(36, 7);
    std::vector<int> every_sixth;
    for (int s = 0; s < static_cast<int>(cluster.size()); s += 6) every_sixth.push_back(s);
    const Case cases[] = {
        // Four spheres of radius 1.5, one flagged: a contact face missing.
        {"one of four", flagged({{0, 0, 0, 1.5}, {3, 0, 0, 1.5}, {1.5, 2.6, 0, 1.5}, {1.5, 0.87, 2.45, 1.5}}, {2}), 1.5},
        // Three of a tetrahedron's spheres: their reentrant face goes too.
        {"three of a tetrahedron", flagged(surface_testing::tetrahedron(3.0, 1.6), {0, 1, 2}), 1.5},
        {"a sixth of a cluster", flagged(cluster, every_sixth), 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing_support::write_file(dir.file("s.xyz"), surface_testing::sphere_file(c.spheres));
        const auto result = surface_testing::run_capture({"-if", dir.file("s.xyz"), "-of", dir.file("m"), "-af",
                                                          dir.file("m.xyz"), "-probe_radius",
                                                          surface_testing::number_text(c.probe)});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.out.find("radius of atom"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("problem in the"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("WARNING"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("VELMESH terminated normally\n"), std::string::npos);

        surface_testing::MeshCheckOptions options;
        for (const TestSphere& s : c.spheres) options.spheres.push_back({s.x, s.y, s.z, s.r, s.flags == 0});
        options.probe_radius = c.probe;
        const auto report = surface_testing::parse_report(result.out);
        options.printed_volume = report.volumes.at(0).volume;
        const auto mesh = surface_testing::read_mesh(dir.file("m.vert"), dir.file("m.face"));
        const auto check = surface_testing::check_mesh(mesh, options);
        EXPECT_TRUE(check.ok()) << check.report();
        ASSERT_FALSE(check.rims.empty());
        EXPECT_GE(check.rims[0], 1);

        // The rim's vertices lie on the flagged spheres and name them; no
        // contact triangle lies on one.
        int on_flagged = 0;
        for (const auto& v : mesh.vertices) on_flagged += c.spheres[v.sphere - 1].flags == 0 ? 1 : 0;
        EXPECT_GT(on_flagged, 0);
        for (const auto& f : mesh.faces) {
            if (f.type != 1) continue;
            bool all_flagged = true;
            for (const int v : f.vertices) all_flagged = all_flagged && c.spheres[mesh.vertices[v - 1].sphere - 1].flags == 0;
            EXPECT_FALSE(all_flagged) << "contact triangle on a collision-only sphere";
        }

        // The area file gives a flagged sphere its share of the toric and
        // reentrant faces beside it, but no accessible area (it has no
        // contact face); the shares add up to the surface's area.
        const auto areas = read_areas(dir.file("m.area"));
        ASSERT_EQ(areas.size(), c.spheres.size());
        double ses = 0;
        for (std::size_t s = 0; s < areas.size(); ++s) {
            ses += areas[s].ses;
            if (c.spheres[s].flags == 0) {
                EXPECT_EQ(areas[s].sas, 0) << "sphere " << s;
            }
        }
        EXPECT_NEAR(ses, report.areas.at(0).ses, 1e-3 * areas.size());
    }
}

// HIV-1 protease with its inhibitor's 35 atoms flagged collision only: the
// pocket the inhibitor fills is lined by the protein's surface, open where
// the inhibitor's atoms block the probe.
TEST(CollisionOnly, AProteinWithAFlaggedLigandIsMeshedOnItsFirstAttempt) {
    const auto spheres =
        surface_testing::read_pdb_spheres(std::string(ZELMAR_FIXTURES) + "/proteins/1hpv.pdb", 0, "478");
    int ligand = 0;
    for (const TestSphere& s : spheres) ligand += s.flags == 0 ? 1 : 0;
    ASSERT_EQ(ligand, 35);
    for (const bool all : {false, true}) {
        surface_testing::SweepCase c;
        c.spheres = spheres;
        c.probe = 1.4;
        c.all_components = all;
        c.envelope = false;
        const auto result = surface_testing::sweep_case(c);
        EXPECT_TRUE(result.ok()) << (all ? "-all_components: " : "") << result.report();
        EXPECT_FALSE(result.restarted) << result.report();
        ASSERT_FALSE(result.checks.empty());
        EXPECT_GE(result.checks[0].rims.at(0), 1);
    }
}

}  // namespace
