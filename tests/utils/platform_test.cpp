#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "utils/par/Par.h"
#include "utils/platform/LargePages.h"
#include "utils/platform/Paths.h"
#include "utils/platform/Process.h"
#include "utils/platform/ProcessorShare.h"
#include "utils/platform/Signals.h"

using testing_support::CurrentDirGuard;
using testing_support::TempDir;
using testing_support::write_file;

namespace fs = std::filesystem;

// real_path gives nullopt for a path that does not exist. resolved_as_far_as_possible follows
// links in the part that exists and then applies ".." to the rest by name, so "no/such/../file"
// becomes root + "/no/file". A relative path is resolved against the current directory.
TEST(PlatformPaths, RealPathResolvesLinksAndDotsOfExistingPathsOnly) {
    TempDir dir;
    // The expected strings are built from the canonical form because the temporary folder may
    // itself sit behind a link.
    const std::string root = fs::canonical(dir.path()).string();
    fs::create_directory(dir.path() / "cfg");
    write_file(dir.file("cfg/a.cfg"), "");
    fs::create_directory_symlink(dir.path() / "cfg", dir.path() / "link");
    EXPECT_EQ(platform::real_path(dir.file("link/../cfg/./a.cfg")), root + "/cfg/a.cfg");
    EXPECT_EQ(platform::real_path(dir.file("link/a.cfg")), root + "/cfg/a.cfg");
    EXPECT_EQ(platform::real_path(dir.file("cfg/missing.cfg")), std::nullopt);
    // A path that does not exist resolves as far as it goes.
    EXPECT_EQ(platform::resolved_as_far_as_possible(dir.file("link/missing")), root + "/cfg/missing");
    EXPECT_EQ(platform::resolved_as_far_as_possible(dir.file("no/such/../file")), root + "/no/file");
    CurrentDirGuard guard;
    fs::current_path(dir.path());
    EXPECT_EQ(platform::resolved_as_far_as_possible("x.cfg"), root + "/x.cfg");
}

// folder_part cuts at the last slash: a file at the top keeps "/", a name without a slash gives
// "", and a trailing slash drops only that slash.
TEST(PlatformPaths, FolderPartCutsAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {{"/a/b/c.cfg", "/a/b"}, {"/c.cfg", "/"}, {"c.cfg", ""}, {"a/b/", "a/b"}};
    for (const Case& c : cases) EXPECT_EQ(platform::folder_part(c.path), c.folder) << c.path;
}

// change_directory returns 0 on success and -1 for a folder that does not exist.
TEST(PlatformPaths, ChangeDirectoryReturnsTheCallsResult) {
    CurrentDirGuard guard;
    TempDir dir;
    EXPECT_EQ(platform::change_directory(dir.path().string()), 0);
    EXPECT_EQ(platform::current_directory(), fs::canonical(dir.path()).string());
    EXPECT_EQ(platform::change_directory(dir.file("missing")), -1);
}

namespace {
// Written from a signal handler, so it is volatile sig_atomic_t.
volatile std::sig_atomic_t signals_seen = 0;
void count_signal(int) { signals_seen = signals_seen + 1; }
}  // namespace

// The second SIGINT shows that the handler is still installed after the first delivery. The
// previous actions are saved first and restored before the check, so later code gets the old
// handlers back.
TEST(PlatformSignals, HandlerStaysInstalledForInterruptAndTerminate) {
    struct sigaction saved_int {}, saved_term {};
    sigaction(SIGINT, nullptr, &saved_int);
    sigaction(SIGTERM, nullptr, &saved_term);
    ASSERT_TRUE(platform::install_interrupt_handlers(count_signal));
    std::raise(SIGINT);
    std::raise(SIGINT);
    std::raise(SIGTERM);
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGTERM, &saved_term, nullptr);
    EXPECT_EQ(signals_seen, 3);
}

// With one process, rank is 0, size is 1, gathering returns only this process's own bytes, and
// finalize clears initialized().
TEST(ParStandIn, JobOfOneProcess) {
    if (par::available) GTEST_SKIP() << "MPI jobs are shown by the mpiexec tests";
    int argc = 0;
    char** argv = nullptr;
    EXPECT_EQ(par::init(&argc, &argv), 0);
    EXPECT_TRUE(par::initialized());
    std::int32_t rank = -1, size = -1;
    EXPECT_EQ(par::rank(rank), 0);
    EXPECT_EQ(par::size(size), 0);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(par::barrier(), 0);
    const std::vector<std::uint8_t> mine = {1, 2, 3};
    std::vector<std::vector<std::uint8_t>> all;
    EXPECT_EQ(par::gather_on_node(mine, all), 0);
    EXPECT_EQ(all, std::vector<std::vector<std::uint8_t>>{mine});
    EXPECT_EQ(par::finalize(), 0);
    EXPECT_FALSE(par::initialized());
}

namespace {

// A mask of the processors from `first` to `last`.
platform::ProcessorMask processors(std::size_t first, std::size_t last) {
    // 16 bytes give 128 processors; processor p is bit p % 8 of byte p / 8, so processors(2, 9)
    // spans two bytes and holds 8.
    platform::ProcessorMask mask(16, 0);
    for (std::size_t p = first; p <= last; ++p) mask[p / 8] = static_cast<std::uint8_t>(mask[p / 8] | (1u << (p % 8)));
    return mask;
}

}  // namespace

// Each processor a process may use counts 1/k, k the processes of the node
// that may use it: processes that share every processor divide them, bound
// ones keep their own, and a remainder is left unused rather than doubled.
TEST(PlatformProcessorShare, EachProcessorIsDividedAmongTheProcessesThatMayUseIt) {
    struct Case {
        const char* name;
        platform::ProcessorMask own;
        std::vector<platform::ProcessorMask> node;  // own among them
        unsigned threads;
    };
    // Every case below matches the whole part of the sum of 1/k, but never below 1: "three on
    // eight" gives 8/3 and so 2, and "twelve on eight" gives 8/12 yet still 1.
    const auto all8 = processors(0, 7);
    const std::vector<Case> cases = {
        {"alone", all8, {all8}, 8},
        {"eight on eight", all8, std::vector<platform::ProcessorMask>(8, all8), 1},
        {"three on eight", all8, std::vector<platform::ProcessorMask>(3, all8), 2},
        {"twelve on eight", all8, std::vector<platform::ProcessorMask>(12, all8), 1},
        {"two on 64", processors(0, 63), std::vector<platform::ProcessorMask>(2, processors(0, 63)), 32},
        {"bound to one each", processors(3, 3), {processors(0, 0), processors(3, 3), processors(5, 5)}, 1},
        {"two per half", processors(0, 3), {processors(0, 3), processors(0, 3), processors(4, 7), processors(4, 7)},
         2},
        {"one bound beside three free", all8, {all8, all8, all8, processors(0, 0)}, 2},  // 7/3 + 1/4
        // 1 + 1/2 + 1/3 + 1/6
        {"parts add up to a whole one",
         processors(0, 3),
         {processors(0, 3), processors(0, 2), processors(1, 2), processors(2, 2), processors(2, 2), processors(2, 2)},
         2},
        {"own not gathered", processors(0, 1), {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When node is empty, as in "own not gathered", the result is the count of own, here 2.
        EXPECT_EQ(platform::processor_share(c.own, c.node), c.threads);
    }
}

TEST(PlatformProcessorShare, MaskOfThisProcessCountsItsUsableProcessors) {
    const platform::ProcessorMask own = platform::usable_processor_mask();
    EXPECT_EQ(platform::processor_count(own), platform::usable_processors());
    EXPECT_EQ(platform::processor_share(own, {own}), platform::usable_processors());
    EXPECT_EQ(platform::processor_count(processors(2, 9)), 8u);
}

// Blocks of at least 2 MiB are mapped on their own, aligned to 2 MiB, and
// hold every element written to them to the last; smaller ones, and every
// size between, work the same through a vector's growth and copies.
TEST(PlatformLargePages, VectorsOfAnySizeHoldTheirElements) {
    using Large = std::vector<double, platform::LargePageAllocator<double>>;
    // The number of doubles in one large page; the sizes below fall just under it, on it, and past
    // several pages.
    const std::size_t large = platform::large_page_bytes / sizeof(double);
    for (const std::size_t n : {std::size_t{0}, std::size_t{5}, large - 1, large, 3 * large + 7}) {
        SCOPED_TRACE(n);
        Large v(n, 0.0);
        if (n >= large) {
            // Alignment is checked only for blocks of at least one large page.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % platform::large_page_bytes, 0u);
        }
        for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<double>(k);
        const Large copy = v;
        v.push_back(-1.0);  // grows into a new block
        ASSERT_EQ(v.size(), n + 1);
        for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(v[k], static_cast<double>(k));
        EXPECT_EQ(v.back(), -1.0);
        // The copy made before the push_back must still match the first n elements, so copying
        // through the allocator kept every element.
        EXPECT_TRUE(std::equal(copy.begin(), copy.end(), v.begin()));
    }
}
