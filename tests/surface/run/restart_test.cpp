/*
 * Drives the whole program through run_velmesh with stages that fail on purpose, to check how its
 * restarts spend a shared budget of five attempts. FlakyStages forwards each stage to the real
 * VelmeshStages and only afterwards injects a failure, chosen by counters the test sets
 * beforehand: a replaced result, a face marked bad with extra problems, or a thrown
 * std::bad_alloc. run_with runs the program on a single sphere of radius 1.8 with the console
 * captured. The tests then read the call counters, the attempts seen, the printed messages, the
 * exit status and which mesh files exist.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "surface/Console.h"
#include "surface/Run.h"
#include "surface/reduced/ReducedSurface.h"
#include "surface/support/MeshChecker.h"
#include "surface/support/SphereSets.h"
#include "surface/support/VelmeshRun.h"

using surface_testing::CapturedConsole;
using testing_support::TempDir;
using testing_support::write_file;
using velmesh::RunState;

namespace {

// The program's stages, made to fail a given number of times: the reduced
// surface by its result, the SES and the triangulation by marking the lone
// sphere's face bad and reporting a problem; any of them by running out of
// memory.
class FlakyStages final : public velmesh::SurfaceStages {
public:
    // Indexes memory_failures, so the enumerators must stay 0, 1 and 2.
    enum Stage { reduced, ses, triangulation };

    // Each of the next this many reduced-surface calls returns reduced_result_when_failing instead
    // of the real result; the tests below show -1 and -3 retried and 0 ending the run.
    int reduced_failures = 0;
    int reduced_result_when_failing = -1;
    // Each of the next this many SES calls marks the component's first face bad and adds 2
    // problems, so the lone sphere's run reports 2.
    int ses_failures = 0;
    // Likewise for the triangulation, adding 3, the count its PBR message and warning show.
    int triangulation_failures = 0;
    // Per stage, how many more calls throw std::bad_alloc; value-initialised to zero.
    std::array<int, 3> memory_failures{};
    // Incremented on every call, failing or not; since each attempt starts with the reduced
    // surface, reduced_calls counts attempts.
    int reduced_calls = 0, ses_calls = 0, area_calls = 0, triangulation_calls = 0;
    // run.attempt at each reduced-surface call, in order.
    std::vector<short> attempts_seen;

    // The real stage always runs first, and the memory check precedes the result override, so a
    // call that throws leaves reduced_failures untouched.
    int reduced_surface(RunState& run) override {
        ++reduced_calls;
        attempts_seen.push_back(run.attempt);
        const int result = real_.reduced_surface(run);
        out_of_memory(reduced);
        if (reduced_failures > 0) {
            --reduced_failures;
            return reduced_result_when_failing;
        }
        return result;
    }
    int solvent_excluded_surface(RunState& run, velmesh::RS_component& component) override {
        ++ses_calls;
        const int problems = real_.solvent_excluded_surface(run, component);
        out_of_memory(ses);
        if (ses_failures == 0) return problems;
        --ses_failures;
        // Marking the face is what makes the restart grow a radius: with one sphere, atom 0 goes
        // from 1.8 to 1.9.
        component.ses_component->faces.first()->bad = 1;
        return problems + 2;
    }
    // Only counted, never made to fail; a restart reruns it, as area_calls = 2 shows below.
    void analytical_areas(RunState& run) override {
        ++area_calls;
        real_.analytical_areas(run);
    }
    int triangulate(RunState& run, velmesh::SES_component& component) override {
        ++triangulation_calls;
        const int problems = real_.triangulate(run, component);
        out_of_memory(triangulation);
        if (triangulation_failures == 0) return problems;
        --triangulation_failures;
        component.faces.first()->bad = 1;
        return problems + 3;
    }

private:
    // Throws as an allocation deep in the stage would, after the stage has
    // built what it holds.
    void out_of_memory(Stage stage) {
        // The counter drops before the throw, so exactly memory_failures[stage] calls throw and
        // later ones return normally.
        if (memory_failures[stage] == 0) return;
        --memory_failures[stage];
        throw std::bad_alloc();
    }

    // Every overridden stage delegates here first, so the injected failures land on fully built
    // results.
    velmesh::VelmeshStages real_;
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// One sphere at the origin, radius 1.8, written into dir; extra switches follow -if and -of. The
// console is captured only around run_velmesh.
Outcome run_with(FlakyStages& stages, std::vector<std::string> extra, TempDir& dir) {
    write_file(dir.file("s.xyz"), "0 0 0 1.8\n");
    std::vector<std::string> args = {"-if", dir.file("s.xyz"), "-of", dir.file("m")};
    args.insert(args.end(), extra.begin(), extra.end());
    CapturedConsole console;
    const int status = velmesh::run_velmesh(args, stages);
    return {status, console.out(), console.err()};
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // Searching again from at + 1 counts overlapping matches too: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Two -1 results use attempts 1 and 2; the third call succeeds, so each message names the attempt
// it starts and the areas follow at once.
TEST(Restart, ReducedSurfaceTriesAgainUpToTheAttemptLimit) {
    FlakyStages stages;
    stages.reduced_failures = 2;
    TempDir dir;
    const Outcome o = run_with(stages, {}, dir);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("Failed to compute reduced surface -1, try again 2\n"
                         "Failed to compute reduced surface -1, try again 3\n"
                         "ANALYTICAL SURFACE AREA :\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(stages.attempts_seen, (std::vector<short>{1, 2, 3}));
    EXPECT_NE(o.out.find("VELMESH terminated normally\n"), std::string::npos);
}

// Both switches are given, yet the reduced surface is called five times: four retries, named 2 to
// 5, then the fifth failure is kept and the run still ends normally.
TEST(Restart, ReducedSurfaceStillFailingGoesOnWithWhatExists) {
    FlakyStages stages;
    stages.reduced_failures = 10;
    stages.reduced_result_when_failing = -3;
    TempDir dir;
    const Outcome o = run_with(stages, {"-no_rest", "-no_rest_on"}, dir);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(stages.reduced_calls, 5);
    EXPECT_EQ(occurrences(o.out, "Failed to compute reduced surface -3, try again "), 4);
    EXPECT_NE(o.out.find("try again 5\n"), std::string::npos);
    EXPECT_NE(o.out.find("VELMESH terminated normally\n"), std::string::npos);
}

// A result of 0 is not retried: status 1, one error line, and no areas printed.
TEST(Restart, ReducedSurfaceResultZeroIsFatal) {
    FlakyStages stages;
    stages.reduced_failures = 1;
    stages.reduced_result_when_failing = 0;
    TempDir dir;
    const Outcome o = run_with(stages, {}, dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "ERROR while computing the reduced surface, status = 0\n");
    EXPECT_EQ(o.out.find("ANALYTICAL"), std::string::npos);
}

// One SES failure reports 2 problems, grows the marked sphere by 0.1 and restarts from the reduced
// surface, so both stages run twice.
TEST(Restart, SurfaceProblemsGrowTheMarkedRadiiAndTryAgain) {
    FlakyStages stages;
    stages.ses_failures = 1;
    TempDir dir;
    const Outcome o = run_with(stages, {}, dir);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find(" 2 faces with problems\n"
                         "radius of atom 0 goes from 1.800000 to 1.900000\n"
                         "Failed to compute level 0 surface, try again 2\n"
                         "ANALYTICAL SURFACE AREA :\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(stages.reduced_calls, 2);
    EXPECT_EQ(stages.ses_calls, 2);
    // The grown radius holds for the rest of the run, output included.
    surface_testing::MeshCheckOptions options;
    options.spheres = {{0, 0, 0, 1.9}};
    const auto check = surface_testing::check_mesh_files(dir.file("m.vert"), dir.file("m.face"), options);
    EXPECT_TRUE(check.ok()) << check.report();
    // 4π r² with r = 1.9f, the radius as a float: about 45.365.
    const double area = 12.5663706 * 1.9f * 1.9f;
    EXPECT_NEAR(surface_testing::parse_report(o.out).areas.at(0).ses, area, 1e-3);
}

// -one_cavity after a restart: the run builds the same cavity again, not
// every component (its spheres were once cleared when the cavity was found).
TEST(Restart, OneCavityIsTheSameCavityAfterARestart) {
    // A full run with all_components finds the cavity, the last of two components; the spheres of
    // its first face name it for -one_cavity.
    const auto spheres = surface_testing::hollow_shell(true);
    RunState all = surface_testing::run_of(spheres, 1.5);
    all.all_components = true;
    ASSERT_EQ(velmesh::compute_reduced_surface(all), 1);
    ASSERT_EQ(all.rs_components.count(), 2);
    const velmesh::RS_face& lining = *all.rs_components.last()->faces.first();

    FlakyStages stages;
    stages.triangulation_failures = 1;
    TempDir dir;
    write_file(dir.file("s.xyz"), surface_testing::sphere_file(spheres));
    CapturedConsole console;
    const int status = velmesh::run_velmesh({"-if", dir.file("s.xyz"), "-of", dir.file("m"), "-one_cavity", "3",
                                             std::to_string(lining.i), std::to_string(lining.j),
                                             std::to_string(lining.k)},
                                            stages);
    const std::string out = console.out();
    ASSERT_EQ(status, 0) << out << console.err();
    // The single triangulation failure makes two attempts, each starting with the reduced surface.
    EXPECT_EQ(stages.reduced_calls, 2);
    EXPECT_NE(out.find("Failed during triangulation, try again 2\n"), std::string::npos) << out;
    // Neither stream may show the fallback to every component.
    EXPECT_EQ(out.find("trying -all option"), std::string::npos) << out;
    EXPECT_EQ(console.err().find("trying -all option"), std::string::npos) << console.err();
    const auto report = surface_testing::parse_report(out);
    ASSERT_EQ(report.volumes.size(), 1u) << out;
    // The cavity's surface faces into it.
    EXPECT_LT(report.volumes[0].volume, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("m.vert")));
    // Only one component's files are written; m_1 would belong to a second.
    EXPECT_FALSE(std::filesystem::exists(dir.file("m_1.vert")));
}

// Every SES call fails: four restarts grow the radius by 0.1 each, 1.8 to 2.2, and the fifth
// failure, with no attempt left, ends the run with status 1.
TEST(Restart, SurfaceProblemsAfterTheLastAttemptEndTheRun) {
    FlakyStages stages;
    stages.ses_failures = 100;
    TempDir dir;
    const Outcome o = run_with(stages, {"-no_rest"}, dir);  // restart_on_triangulation still allows it
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(stages.ses_calls, 5);
    EXPECT_EQ(occurrences(o.out, " 2 faces with problems\n"), 5);
    EXPECT_NE(o.out.find("Failed to compute level 0 surface, try again 5\n"), std::string::npos);
    EXPECT_NE(o.out.find("radius of atom 0 goes from 2.100000 to 2.200000\n"), std::string::npos);
    EXPECT_TRUE(o.out.ends_with(" 2 faces with problems\n    failed after 5 attemps to compute the surface\n")) << o.out;
}

// With both switches the first SES failure is kept: one call, no retry, and the run goes on to the
// areas with status 0.
TEST(Restart, SurfaceProblemsWithoutRestartsGoOn) {
    FlakyStages stages;
    stages.ses_failures = 100;
    TempDir dir;
    const Outcome o = run_with(stages, {"-no_rest", "-no_rest_on"}, dir);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(stages.ses_calls, 1);
    EXPECT_EQ(o.out.find("Failed"), std::string::npos);
    EXPECT_NE(o.out.find(" 2 faces with problems\nANALYTICAL SURFACE AREA :\n"), std::string::npos);
}

// A triangulation failure also restarts from the reduced surface, so every stage runs twice, while
// the numerical volumes are printed once, for the triangulation that succeeded.
TEST(Restart, TriangulationProblemsGoBackToTheSurface) {
    FlakyStages stages;
    stages.triangulation_failures = 1;
    TempDir dir;
    const Outcome o = run_with(stages, {}, dir);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find(" 3 faces with PBR problems\n"
                         "radius of atom 0 goes from 1.800000 to 1.900000\n"
                         "Failed during triangulation, try again 2\n"
                         "ANALYTICAL SURFACE AREA :\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(stages.reduced_calls, 2);
    EXPECT_EQ(stages.ses_calls, 2);
    EXPECT_EQ(stages.area_calls, 2);
    EXPECT_EQ(stages.triangulation_calls, 2);
    EXPECT_EQ(occurrences(o.out, "NUMERICAL VOLUMES AND AREA\n"), 1);
}

// Without a restart to mend them, faces that could not be triangulated
// leave holes: the run goes on, writes the mesh as it is and says, in one
// warning line, what it lacks. -no_rest_on alone turns the triangulation's
// restarts off as well.
TEST(Restart, TriangulationProblemsWithoutARestartWriteTheMeshWithAWarning) {
    for (const std::vector<std::string>& switches :
         {std::vector<std::string>{"-no_rest"}, std::vector<std::string>{"-no_rest_on"},
          std::vector<std::string>{"-no_rest", "-no_rest_on"}}) {
        // Joins one or two switches into the trace label.
        SCOPED_TRACE(switches[0] + (switches.size() > 1 ? " " + switches[1] : ""));
        FlakyStages stages;
        stages.triangulation_failures = 1;
        TempDir dir;
        const Outcome o = run_with(stages, switches, dir);
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        // A single triangulation call means no restart happened in any of the three cases.
        EXPECT_EQ(stages.triangulation_calls, 1);
        EXPECT_EQ(occurrences(o.out, "WARNING"), 1) << o.out;
        // The warning carries the 3 injected problems and comes just before the numerical volumes.
        EXPECT_NE(o.out.find("WARNING: the mesh of component 0 has 3 faces with problems and 0 open edges\n"
                             "NUMERICAL VOLUMES AND AREA\n"),
                  std::string::npos)
            << o.out;
        EXPECT_EQ(o.out.find("Failed"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("VELMESH terminated normally\n"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(dir.file("m.vert")));
        EXPECT_TRUE(std::filesystem::exists(dir.file("m.face")));
    }
}

TEST(Restart, AllStagesShareFiveAttempts) {
    FlakyStages stages;
    stages.reduced_failures = 2;
    stages.ses_failures = 1;
    stages.triangulation_failures = 10;
    TempDir dir;
    const Outcome o = run_with(stages, {}, dir);
    // Attempts 1-3 in the reduced surface, 4 for the surface, 5 for the
    // triangulation, which still fails: with no attempt left the mesh is
    // written as it is, with its warning.
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(stages.attempts_seen, (std::vector<short>{1, 2, 3, 4, 5}));
    // The triangulation is reached only on attempts 4 and 5, so eight of its ten injected failures
    // never happen.
    EXPECT_EQ(stages.triangulation_calls, 2);
    EXPECT_NE(o.out.find("Failed during triangulation, try again 5\n"), std::string::npos);
    EXPECT_NE(o.out.find("WARNING: the mesh of component 0 has 3 faces with problems and 0 open edges\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("VELMESH terminated normally\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("m.vert")));
}

// A stage that runs out of memory fails like a stage with problems: the
// restart frees everything and tries again, and when no attempt is left (or
// restarts are off) the run ends with status 1 instead of going on with what
// the stage left half built.
TEST(Restart, StagesOutOfMemoryTryAgainOrEndTheRun) {
    struct Case {
        FlakyStages::Stage stage;
        std::string try_again;
    };
    // Each stage with the message its retry prints; for the SES and the triangulation the thrown
    // allocation counts as one problem face.
    const std::vector<Case> cases = {
        {FlakyStages::reduced, "Failed to compute reduced surface -1, try again 2\n"},
        {FlakyStages::ses, " 1 faces with problems\nFailed to compute level 0 surface, try again 2\n"},
        {FlakyStages::triangulation, " 1 faces with PBR problems\nFailed during triangulation, try again 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.try_again);
        {
            // One throw: the error line once, a retry on attempt 2, and a normal end with the mesh
            // written.
            FlakyStages stages;
            stages.memory_failures[c.stage] = 1;
            TempDir dir;
            const Outcome o = run_with(stages, {}, dir);
            EXPECT_EQ(o.status, 0) << o.out << o.err;
            EXPECT_EQ(o.err, "velmesh: not enough memory\n");
            EXPECT_NE(o.out.find(c.try_again), std::string::npos) << o.out;
            EXPECT_NE(o.out.find("VELMESH terminated normally\n"), std::string::npos);
            EXPECT_TRUE(std::filesystem::exists(dir.file("m.vert")));
        }
        // Throwing on every call, once with restarts on and once with both switches turning them
        // off.
        for (const std::vector<std::string>& switches :
             {std::vector<std::string>{}, std::vector<std::string>{"-no_rest", "-no_rest_on"}}) {
            FlakyStages stages;
            stages.memory_failures[c.stage] = 100;
            TempDir dir;
            const Outcome o = run_with(stages, switches, dir);
            EXPECT_EQ(o.status, 1) << o.out << o.err;
            // The reduced surface tries again even with restarts off.
            const bool attempts = switches.empty() || c.stage == FlakyStages::reduced;
            EXPECT_EQ(occurrences(o.err, "velmesh: not enough memory\n"), attempts ? 5 : 1) << o.err;
            EXPECT_EQ(o.out.find("terminated normally"), std::string::npos) << o.out;
            // A run ended by running out of memory writes no mesh.
            EXPECT_FALSE(std::filesystem::exists(dir.file("m.vert")));
        }
    }
}

}  // namespace
