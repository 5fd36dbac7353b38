// The vzelmar program itself, on the test's display: ended by the interrupt
// or terminate signal, at rest or while a modal window is up (the start-up
// question, About, Go to frame, Record AVI's file and codec dialogs), it
// exits with status 0, names the signal in its log, closes the log with the
// summary and leaves no movie unfinished. The modal windows are reached
// through viewer_driver, vzelmar's application with a hand on its dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "gui/Ids.h"
#include "gui/support/ExampleCopy.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The one log file vzelmar made in `folder`, or an empty path.
fs::path log_in(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".log") return entry.path();
    return {};
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `arguments` in `folder`, HOME at `home` and the
// variables of `environment`; its output goes to `output`.
pid_t start_program(const char* program, const fs::path& folder, const fs::path& home, const fs::path& output,
                    const std::vector<std::string>& arguments = {}, const Environment& environment = {}) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("NO_AT_BRIDGE", "1", 1);  // as in the in-process tests (WxTesting.cpp)
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (std::freopen(output.c_str(), "w", stdout) == nullptr || std::freopen(output.c_str(), "a", stderr) == nullptr)
            ::_exit(126);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    return child;
}

pid_t start_viewer(const fs::path& folder, const fs::path& home, const fs::path& output) {
    return start_program(VZELMAR_PROGRAM, folder, home, output);
}

bool wait_for(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(Program, TerminateSignalEndsItWithStatusZeroAndTheLogClosed) {
    TempDir folder;
    TempDir home;
    const fs::path output = home.path() / "output.txt";
    const pid_t child = start_viewer(folder.path(), home.path(), output);
    ASSERT_GT(child, 0);
    const bool ready = wait_for(
        [&] {
            const fs::path log = log_in(folder.path());
            return !log.empty() &&
                   testing_support::read_file(log.string()).find("Visual Zelmar ready") != std::string::npos;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(ready) << testing_support::read_file(output.string());

    ASSERT_EQ(0, ::kill(child, SIGTERM));
    int status = 0;
    const bool ended = wait_for([&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(30));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status)) << testing_support::read_file(output.string());
    // Logging ended: the file closes with its summary's blank lines.
    const std::string log = testing_support::read_file(log_in(folder.path()).string());
    EXPECT_NE(log.find("message: Visual Zelmar ready"), std::string::npos);
    EXPECT_TRUE(log.ends_with("\n\n\n")) << log;
}

// Waits for `child` to end (killing it after `timeout`); its wait status,
// or nothing when it had to be killed.
std::optional<int> ended_status(pid_t child, std::chrono::seconds timeout) {
    int status = 0;
    if (wait_for([&] { return ::waitpid(child, &status, WNOHANG) == child; }, timeout)) return status;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

// A modal window that a signal meets.
struct ModalCase {
    const char* name;
    int command;           // the menu command that shows it; 0: the start-up question
    bool answer_questions; // the start-up question answered No (a document opens)
    bool choose_movie;     // Record AVI's file chosen: the codec dialog comes
    const char* title;     // the window's title
    const char* argument = "protease.cfg";
};

const ModalCase modal_cases[] = {
    {"StartUpQuestion", 0, false, false, "Load file"},
    {"StartUpMessage", 0, false, false, "Load file", "missing/protease.cfg"},  // "Unable to change directory!"
    {"About", ids::about, true, false, "About Visual Zelmar"},
    {"GoToFrame", ids::go_to_frame, true, false, "Установить кадр"},
    {"RecordAviFile", ids::record_avi, true, false, "Record AVI"},
    {"CodecDialog", ids::record_avi, true, true, "Video Compression"},
};

struct SignalCase {
    int number;
    const char* name;
};

const SignalCase signal_cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};

void PrintTo(const ModalCase& modal, std::ostream* out) { *out << modal.name; }
void PrintTo(const SignalCase& signal, std::ostream* out) { *out << signal.name; }

class SignalDuringModal : public testing::TestWithParam<std::tuple<ModalCase, SignalCase>> {};

TEST_P(SignalDuringModal, EndsTheWindowThenTheProgramAsExitDoes) {
    const auto& [modal, signal] = GetParam();
    TempDir folder;
    TempDir home;
    const fs::path example = folder.path() / "protease";
    gui_testing::example_copy(example);
    const fs::path output = home.path() / "output.txt";
    const fs::path movie = example / "movie.avi";
    Environment environment;
    if (modal.command != 0) environment.emplace_back("ZELMAR_DRIVE_COMMAND", std::to_string(modal.command));
    if (modal.answer_questions) environment.emplace_back("ZELMAR_DRIVE_ANSWER", "1");
    if (modal.choose_movie) environment.emplace_back("ZELMAR_DRIVE_MOVIE", movie.string());
    const pid_t child = start_program(VIEWER_DRIVER, example, home.path(), output, {modal.argument}, environment);
    ASSERT_GT(child, 0);

    const std::string shown = std::string("modal: ") + modal.title + "\n";
    const bool up = wait_for(
        [&] { return testing_support::read_file(output.string()).find(shown) != std::string::npos; },
        std::chrono::seconds(60));
    if (!up) ended_status(child, std::chrono::seconds(0));
    ASSERT_TRUE(up) << testing_support::read_file(output.string());

    ASSERT_EQ(0, ::kill(child, signal.number));
    const std::optional<int> status = ended_status(child, std::chrono::seconds(30));
    const std::string printed = testing_support::read_file(output.string());
    ASSERT_TRUE(status.has_value()) << "still running: " << printed;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << printed;
    EXPECT_EQ(0, WEXITSTATUS(*status)) << printed;

    const fs::path log = log_in(example);
    ASSERT_FALSE(log.empty()) << printed;
    const std::string text = testing_support::read_file(log.string());
    EXPECT_NE(text.find(signal.name), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n\n\n")) << text;
    // Cancelled before a codec was chosen: no movie was begun.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        EXPECT_NE(".avi", entry.path().extension()) << entry.path();
}

// A velmesh in `bin` that waits for `go` to exist before it runs this
// build's: the signal is sure to come while velmesh runs, however slowly the
// test itself gets to send it. It gives up waiting after a minute.
fs::path held_velmesh(const fs::path& bin, const fs::path& go) {
    fs::create_directories(bin);
    const fs::path program = bin / "velmesh";
    std::ofstream(program) << "#!/bin/sh\n"
                           << "i=0\n"
                           << "while [ ! -e '" << go.string() << "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                           << "exec '" << VELMESH_PROGRAM << "' \"$@\"\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// The start-up's own work before its question: a signal that comes while
// velmesh makes the surfaces ends the program once the work is done; the
// question is not asked.
TEST(Program, SignalWhileVelmeshRunsAtStartUpEndsIt) {
    for (const SignalCase& signal : signal_cases) {
        SCOPED_TRACE(signal.name);
        TempDir folder;
        TempDir home;
        const fs::path example = folder.path() / "protease";
        const std::string config = gui_testing::example_copy(example, true);
        const fs::path go = home.path() / "go";
        const fs::path velmesh = held_velmesh(home.path() / "bin", go);
        const std::string settings = std::regex_replace(testing_support::read_file(config),
                                                        std::regex(R"(bin_folder = "[^"]*")"),
                                                        "bin_folder = \"" + velmesh.parent_path().string() + "/\"");
        std::ofstream(config, std::ios::trunc) << settings;
        const fs::path output = home.path() / "output.txt";
        const pid_t child = start_program(VIEWER_DRIVER, example, home.path(), output, {"protease.cfg"});
        ASSERT_GT(child, 0);
        // The velmesh command line is logged as it starts.
        const bool running = wait_for(
            [&] { return testing_support::read_file(output.string()).find(velmesh.string()) != std::string::npos; },
            std::chrono::seconds(60));
        if (!running) std::ofstream{go};
        if (!running) ended_status(child, std::chrono::seconds(0));
        ASSERT_TRUE(running) << testing_support::read_file(output.string());

        ASSERT_EQ(0, ::kill(child, signal.number));
        std::ofstream{go};
        const std::optional<int> status = ended_status(child, std::chrono::seconds(30));
        const std::string printed = testing_support::read_file(output.string());
        ASSERT_TRUE(status.has_value()) << "still running: " << printed;
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << printed;
        EXPECT_EQ(0, WEXITSTATUS(*status)) << printed;
        EXPECT_EQ(std::string::npos, printed.find("modal: Load file")) << printed;
        const fs::path log = log_in(example);
        ASSERT_FALSE(log.empty()) << printed;
        const std::string text = testing_support::read_file(log.string());
        EXPECT_NE(text.find(signal.name), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with("\n\n\n")) << text;
    }
}

// One command-line file opened (its question answered No), a later one
// failed (its message answered OK): the failed start-up ends the program
// without a crash.
TEST(Program, FailedStartUpAfterAnOpenedFileEndsWithoutACrash) {
    TempDir folder;
    TempDir home;
    const fs::path example = folder.path() / "protease";
    gui_testing::example_copy(example);
    const fs::path output = home.path() / "output.txt";
    const pid_t child = start_program(VIEWER_DRIVER, example, home.path(), output,
                                      {"protease.cfg", "missing/protease.cfg"}, {{"ZELMAR_DRIVE_ANSWER", "1"}});
    ASSERT_GT(child, 0);
    const std::optional<int> status = ended_status(child, std::chrono::seconds(60));
    const std::string printed = testing_support::read_file(output.string());
    ASSERT_TRUE(status.has_value()) << "still running: " << printed;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << printed;
    EXPECT_EQ(255, WEXITSTATUS(*status)) << printed;  // wx's status for a start-up that failed
    EXPECT_EQ(std::string::npos, printed.find("exception")) << printed;
}

INSTANTIATE_TEST_SUITE_P(Program, SignalDuringModal,
                         testing::Combine(testing::ValuesIn(modal_cases), testing::ValuesIn(signal_cases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
