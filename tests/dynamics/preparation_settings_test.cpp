// The preparation's settings: configuration errors, folders, units, the
// collision stages and the random stream of each process.
#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "dynamics/PDcalc.h"
#include "dynamics/ProcessGlobals.h"
#include "support/LoggedText.h"
#include "support/TempDir.h"
#include "utils/backup/backup.h"

namespace {

using testing_support::logged_text;

// The settings a configuration ends in: its sections end before the
// compartments, so the preparation stops there after reading them.
class PreparationSettings : public testing::Test {
protected:
    // Relative folders of the configurations are made in the test's folder.
    void SetUp() override { std::filesystem::current_path(dir.path()); }
    // Puts back every process-wide setting the tests change: rank 0 of one process, the backup
    // state, the default handlers of SIGINT and SIGTERM, and the terminate handler saved when the
    // fixture was built. Without this, a rank, signal handler or terminate handler set by one test
    // would still be in force in the next.
    void TearDown() override {
        processorID = 0;
        numberOfProcessors = 1;
        backup::reset();
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::set_terminate(terminate_before);
    }
    // Taken when the fixture is constructed, before any test body installs catch_global, so
    // TearDown restores the handler that was in force before this test.
    std::terminate_handler terminate_before = std::get_terminate();

    // Prepares `engine` from `text`; the log of it.
    std::string prepare(PDcalc& engine, const std::string& text, bool* result = nullptr) {
        // Every call writes the text to the same run.cfg, replacing the previous text. The log is
        // returned whether or not preparation succeeds, and the result is reported only to callers
        // that pass a pointer.
        const std::string path = dir.file("run.cfg");
        testing_support::write_file(path, text);
        bool prepared = true;
        // The log is collected only while the lambda runs, so each returned log belongs to a
        // single preparation.
        std::string log = logged_text([&] { prepared = engine.prepare(path); });
        if (result != nullptr) *result = prepared;
        return log;
    }

    // Members are destroyed in reverse order of declaration, so working_folder is destroyed before
    // the folder it was switched into by SetUp.
    testing_support::TempDir dir;
    testing_support::CurrentDirGuard working_folder;
};

// Matches any substring, unlike the newline-terminated match in the grid tests; callers add "\n"
// themselves where a message must end its line.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n', and a final newline produces no empty last line, so "a\nb\n" gives
    // two lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every configuration error ends the preparation with its message and
// false, before anything is built.
TEST_F(PreparationSettings, ConfigurationErrorsAreReported) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Each text is a whole configuration with no Compartments section. The last case has only
    // valid settings, so its error is the missing section, reached only after all the settings are
    // accepted. The two seed cases expect the random stream's own seed check to be passed through
    // after the engine's prefix.
    const std::vector<Case> cases = {
        {"Calculation { save_interval = 0 }", "error: \"Calculation.save_interval\" must be positive\n"},
        {"Calculation { trajectory_save_interval = -5 }",
         "error: \"Calculation.trajectory_save_interval\" must be positive\n"},
        {"Calculation { h = 0 }", "error: \"Calculation.h\" must be positive\n"},
        {"Calculation { TimeStep = 0 }", "error: \"Calculation.TimeStep\" must be positive\n"},
        {"Calculation { TimeStep = -1 }", "error: \"Calculation.TimeStep\" must be positive\n"},
        {"Physics { T = 0 }", "error: \"Physics.T\" must be positive\n"},
        {"Calculation { random_seed = -1 }",
         "error: random seed -1 cannot seed the random stream: Seed[0] >= 4294967087, Seed is not set.\n"},
        {"Calculation { random_seed = 4294944443 }",
         "error: random seed 4294944443 cannot seed the random stream: Seed[3] >= 4294944443, Seed is not set.\n"},
        {"Calculation { random_seed = 7 }", "error: the configuration has no \"Compartments\" section\n"},
    };
    // Each case uses a fresh engine and resets the backup state afterwards, so nothing from one
    // case carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PDcalc engine;
        bool prepared = true;
        const std::string log = prepare(engine, c.text, &prepared);
        EXPECT_FALSE(prepared);
        EXPECT_TRUE(contains(log, c.error)) << log;
        backup::reset();
    }
}

// A file that does not open, and one that opens but does not parse (which
// says so after its errors).
TEST_F(PreparationSettings, UnreadableConfigurationIsReported) {
    {
        PDcalc engine;
        const std::string path = dir.file("missing.cfg");
        bool prepared = true;
        const std::string log = logged_text([&] { prepared = engine.prepare(path); });
        EXPECT_FALSE(prepared);
        EXPECT_TRUE(contains(log, "error: Failed to open configuration file \"" + path + "\"\n")) << log;
        // The "could not be parsed" line appears only for a file that opened, so a missing file
        // has only the open error.
        EXPECT_FALSE(contains(log, "could not be parsed")) << log;
    }
    PDcalc engine;
    bool prepared = true;
    const std::string path = dir.file("run.cfg");
    const std::string log = prepare(engine, "Files { x = }\n", &prepared);
    EXPECT_FALSE(prepared);
    // The expected order is the parser's two errors, then its summary, then an open error, then
    // the parse failure with the same count. Even a file that opened also reports "Failed to open"
    // before the parse failure.
    EXPECT_TRUE(contains(log, "error: " + path + "(1), error: expected number or \"string\" (may be array) after '='\n"
                              "error: " + path + "(2), error: unexpected end of file\n"
                              "2 error(s), 0 warning(s)\n"
                              "error: Failed to open configuration file \"" + path + "\"\n"
                              "error: configuration file \"" + path + "\" could not be parsed: 2 error(s)\n"))
        << log;
}

TEST_F(PreparationSettings, FoldersUnitsAndSwitches) {
    PDcalc engine;
    const std::string log = prepare(engine, R"(
        Files { out_folder = "out/"  bin_folder = "tools\bin\"  no_overwrite = 0 }
        Calculation { random_seed = 5  h = 1.5  TimeStep = 2  NT = 300  save_interval = 50
                      trajectory_save_interval = 10  EXP_NUM = 4  calc_kin = 1  interaction = 0 }
        Physics { T = 300  I = 50  A = 80 }
    )");
    // The settings are already stored although preparation fails at the missing compartments,
    // because they are read before the compartments.
    EXPECT_EQ(engine.out_folder, "out/");
    EXPECT_EQ(engine.in_folder, "./");
    // Backslashes in the folder become forward slashes; in_folder, left unset, defaults to "./".
    EXPECT_EQ(engine.bin_folder, "tools/bin/");
    EXPECT_FALSE(engine.no_overwrite);
    // Lengths are given in ångström and times in picoseconds: h 1.5 becomes 1.5e-10 and TimeStep 2
    // becomes 2e-12.
    EXPECT_DOUBLE_EQ(engine.h, 1.5e-10);
    EXPECT_DOUBLE_EQ(engine.TimeStep, 2e-12);
    EXPECT_EQ(engine.NT, 300);
    EXPECT_EQ(engine.save_interval, 50);
    EXPECT_EQ(engine.trajectory_save_interval, 10);
    EXPECT_EQ(engine.experiment_count, 4);
    EXPECT_TRUE(engine.calc_kin);
    EXPECT_FALSE(engine.interaction);
    EXPECT_EQ(engine.A, 80.0);  // kept in ångström
    EXPECT_DOUBLE_EQ(engine.kappa2, 1.861882970565096e-10 * 50 / (7.358252850000001e-11 * 300));
    EXPECT_TRUE(contains(log, "message: random seed: 5\n")) << log;
}

// The output folders that do not exist are made, parents and all, before
// anything is written; one that cannot be made ends the preparation with an
// error that names it, before the random stream is seeded.
TEST_F(PreparationSettings, MissingOutputFoldersAreMadeFirst) {
    namespace fs = std::filesystem;
    // "plain" is an ordinary file, so any folder under it fails with "Not a directory". "there"
    // already exists, so it is neither made nor logged.
    testing_support::write_file(dir.file("plain"), "a file, not a folder\n");
    fs::create_directory(dir.path() / "there");
    struct Case {
        std::string files;
        std::vector<std::string> logged;  // in this order
        std::vector<std::string> folders;
        bool stops;
    };
    // In the first case vis_folder repeats out_folder and is made and logged once. runtime_folder
    // "rt/cache_" ends in a file-name prefix, so only "rt" is made. "prefix_" and "./" have no
    // folder to make. In the third case "out" is made before the runtime folder fails, which shows
    // the order of the steps and that earlier folders stay.
    const std::vector<Case> cases = {
        {R"(out_folder = "out/a/"  runtime_folder = "rt/cache_"  vis_folder = "out/a/")",
         {"message: made folder out/a (Files.out_folder)\n", "message: made folder rt (Files.runtime_folder)\n"},
         {"out/a", "rt"},
         false},
        {R"(out_folder = "there/"  vis_folder = "./"  runtime_folder = "prefix_")", {}, {"there"}, false},
        {R"(out_folder = "out/"  runtime_folder = "plain/rt/")",
         {"message: made folder out (Files.out_folder)\n",
          "error: cannot make folder plain/rt (Files.runtime_folder): Not a directory\n"},
         {"out"},
         true},
        {R"(vis_folder = "plain/")", {"error: cannot make folder plain (Files.vis_folder): Not a directory\n"}, {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        PDcalc engine;
        bool prepared = true;
        const std::string log = prepare(engine, "Files { " + c.files + " }\nCalculation { random_seed = 3 }", &prepared);
        EXPECT_FALSE(prepared);  // no compartments in any of them
        std::string folder_lines;
        // Only the folder lines are kept, so the comparison checks their order and content and
        // ignores the rest of the log.
        for (const std::string& line : lines_of(log))
            if (contains(line, "made folder") || contains(line, "make folder")) folder_lines += line + "\n";
        std::string expected;
        for (const std::string& line : c.logged) expected += line;
        EXPECT_EQ(folder_lines, expected) << log;
        for (const std::string& folder : c.folders) EXPECT_TRUE(fs::is_directory(dir.path() / folder)) << folder;
        // A failed folder ends preparation before seeding, so the seed message appears only for
        // cases that do not stop.
        EXPECT_EQ(contains(log, "message: random seed: 3\n"), !c.stops) << log;
        // Removes the folders so that the next case finds them missing and must make and log them
        // again.
        for (const char* made : {"out", "rt"}) fs::remove_all(dir.path() / made);
        backup::reset();
    }
}

TEST_F(PreparationSettings, CollisionStagesFollowTheFirstLetters) {
    using Stage = PDcalc::CollisionTest;
    struct Case {
        std::string settings;
        Stage stage1;
        Stage stage2;
        std::vector<std::string> messages;
    };
    // Without settings, stage 1 is spheres and there is no stage 2. "cells" selects surface and
    // "A" selects atoms. When stage 1 is residues, stage 2 stays empty even though atoms is asked
    // for. Empty and unknown names select nothing and log nothing.
    const std::vector<Case> cases = {
        {"", &PDcalc::collision3D_spheres, nullptr, {"spheres collision detection enabled"}},
        {"stage1 = \"spheres\"  stage2 = \"atoms\"",
         &PDcalc::collision3D_spheres,
         &PDcalc::collision3D_atoms,
         {"spheres collision detection enabled", "atoms collision detection enabled"}},
        {"stage1 = \"cells\"  stage2 = \"A\"",
         &PDcalc::collision3D_surface,
         &PDcalc::collision3D_atoms,
         {"surface cells collision detection enabled", "atoms collision detection enabled"}},
        {"stage1 = \"residues\"  stage2 = \"atoms\"",
         &PDcalc::collision3D_residues,
         nullptr,
         {"residues collision detection enabled"}},
        {"stage1 = \"none\"  stage2 = \"atoms\"", nullptr, &PDcalc::collision3D_atoms,
         {"atoms collision detection enabled"}},
        {"stage1 = \"\"  stage2 = \"x\"", nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        PDcalc engine;
        const std::string log = prepare(engine, "Calculation { random_seed = 3  collision { " + c.settings + " } }");
        EXPECT_EQ(engine.collision_stage1, c.stage1);
        EXPECT_EQ(engine.collision_stage2, c.stage2);
        for (const std::string& message : c.messages) EXPECT_TRUE(contains(log, "message: " + message + "\n")) << log;
        // When neither stage is set, no "collision detection enabled" line is logged at all.
        EXPECT_EQ(contains(log, "collision detection enabled"), !c.messages.empty()) << log;
        backup::reset();
    }
}

// The state of a stream seeded as the engine seeds it, on stream `stream`.
std::vector<double> first_draws(std::int64_t seed, int stream) {
    // The empty string returned by SetEngineSeed is treated as success. The three draws are
    // compared with the engine's own draws.
    RngStream reference("reference");
    EXPECT_EQ(reference.SetEngineSeed(seed, stream), "");
    return {reference.RandU01(), reference.RandU01(), reference.RandU01()};
}

// Processes of one folder share the seed and draw from the stream of their
// rank, so their numbers are independent; rank 0 draws as a single process.
TEST_F(PreparationSettings, EachRankDrawsFromItsOwnStream) {
    struct Case {
        std::int32_t rank;
        std::int32_t size;
        std::string message;
    };
    // Rank 0 logs no stream suffix even in a three-process job; only other ranks name their
    // stream.
    const std::vector<Case> cases = {
        {0, 1, "message: random seed: 4711\n"},
        {0, 3, "message: random seed: 4711\n"},
        {2, 3, "message: random seed: 4711, stream 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        // These globals are restored by TearDown.
        processorID = c.rank;
        numberOfProcessors = c.size;
        PDcalc engine;
        const std::string log = prepare(engine, "Calculation { random_seed = 4711 }");
        EXPECT_TRUE(contains(log, c.message)) << log;
        // The stored seed is shifted by rank (rank 2 gives 4713), while the stream itself is
        // seeded with the unshifted 4711 on stream 2.
        EXPECT_EQ(engine.random_seed, 4711 + c.rank);  // the placement's generator differs per rank
        ASSERT_NE(engine.rng, nullptr);
        const std::vector<double> drawn = {engine.uniform_rand(), engine.uniform_rand(), engine.uniform_rand()};
        EXPECT_EQ(drawn, first_draws(4711, c.rank));
        backup::reset();
    }
}

// A seed written with a fraction takes its whole part, with a warning, so
// that the run can be repeated; it does not fall back to the clock.
TEST_F(PreparationSettings, AFractionalSeedTakesItsWholePart) {
    PDcalc engine;
    const std::string log = prepare(engine, "Calculation { random_seed = 2718.5 }");
    // 2718.5 is truncated to 2718 rather than replaced by the clock, so the same configuration
    // repeats the same run.
    EXPECT_EQ(engine.random_seed, 2718);
    EXPECT_TRUE(contains(log, "warning: section 'Calculation.random_seed': value 2718.5 is not an integer: its whole "
                              "part 2718 is taken\n"))
        << log;
    EXPECT_TRUE(contains(log, "message: random seed: 2718\n")) << log;
}

TEST_F(PreparationSettings, MissingSeedIsTheTime) {
    PDcalc engine;
    // No random_seed is given, so the seed must lie within the whole seconds read just before and
    // just after preparation, both bounds included.
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    prepare(engine, "Calculation { EXP_NUM = 1 }");
    const auto after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(engine.random_seed, before);
    EXPECT_LE(engine.random_seed, after);
}

// A host with its own handler of the interrupt and terminate signals (the
// viewer) keeps it through the preparation; the engine program gets the
// engine's.
TEST_F(PreparationSettings, HostThatHandlesSignalsKeepsItsHandler) {
    // The unary + converts the non-capturing lambda to the same function pointer that std::signal
    // receives, so the two addresses can be compared.
    static const auto host_handler = [](int) {};
    for (const bool host_handles : {true, false}) {
        SCOPED_TRACE(host_handles);
        std::signal(SIGINT, host_handler);
        std::signal(SIGTERM, host_handler);
        PDcalc engine;
        engine.host_handles_signals = host_handles;
        prepare(engine, "Calculation { random_seed = 1 }");
        for (const int signal : {SIGINT, SIGTERM}) {
            // A null new action makes sigaction only read the handler currently installed.
            struct sigaction now {};
            ASSERT_EQ(0, ::sigaction(signal, nullptr, &now));
            const void* expected = host_handles ? reinterpret_cast<const void*>(+host_handler)
                                                : reinterpret_cast<const void*>(&signal_callback_handler);
            EXPECT_EQ(expected, reinterpret_cast<const void*>(now.sa_handler)) << signal;
        }
        backup::reset();
    }
}

// Until the model run begins an interrupt is ignored; afterwards it asks the
// loop to stop at the next step.
TEST_F(PreparationSettings, InterruptStopsOnlyTheModelRun) {
    PDcalc engine;
    prepare(engine, "Calculation { random_seed = 1 }");
    // Both flags are set by hand to stand for "before" and "after" the model run starts.
    running_flag = true;
    delayed_ctrl_c_processing = false;
    testing::internal::CaptureStderr();
    // With delayed processing off, the engine's handler leaves running_flag set.
    std::raise(SIGINT);
    EXPECT_TRUE(running_flag.load());
    delayed_ctrl_c_processing = true;
    // With delayed processing on, SIGTERM clears running_flag. The captured stderr holds a single
    // "Exiting...", so the earlier SIGINT printed nothing.
    std::raise(SIGTERM);
    EXPECT_FALSE(running_flag.load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exiting...\n");
    // TearDown does not restore these flags, so they are put back here for the tests that follow.
    running_flag = true;
    delayed_ctrl_c_processing = false;
}

using PreparationDeathTest = PreparationSettings;

TEST_F(PreparationDeathTest, TerminateHandlerLogsTheExceptionAndExits) {
    // EXPECT_EXIT runs the block in a child process, so the terminate handler it installs never
    // reaches the test process.
    EXPECT_EXIT(
        {
            std::set_terminate(catch_global);
            try {
                throw std::runtime_error("boom");
            } catch (...) {
                // Calling terminate inside the catch keeps the exception current, so the handler
                // can report what was thrown: its what() text, or "Unknown exception" for the int.
                std::terminate();
            }
        },
        testing::ExitedWithCode(1), "Exception: boom");
    EXPECT_EXIT(
        {
            std::set_terminate(catch_global);
            try {
                throw 42;
            } catch (...) {
                std::terminate();
            }
        },
        testing::ExitedWithCode(1), "Unknown exception");
}

}  // namespace
