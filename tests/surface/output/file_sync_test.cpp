// What a run puts on disk: the files it wrote and the folder that names
// them, nothing else of the file system (a sync of a whole file system waits
// for every other program's writes). The test binary stands in for the C
// library's sync calls to see them, and passes each on.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/TempDir.h"
#include "surface/support/VelmeshRun.h"

namespace {

struct SyncLog {
    bool recording = false;
    int whole_file_systems = 0;
    std::vector<std::string> synced;  // what each file sync was given, in order
};

SyncLog& sync_log() {
    static SyncLog log;
    return log;
}

std::string path_of(int fd) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int syncfs(int fd) {
    if (sync_log().recording) ++sync_log().whole_file_systems;
    static const auto real = next_definition<int (*)(int)>("syncfs");
    return real(fd);
}

extern "C" int fsync(int fd) {
    if (sync_log().recording) sync_log().synced.push_back(path_of(fd));
    static const auto real = next_definition<int (*)(int)>("fsync");
    return real(fd);
}

namespace {

TEST(FileSync, ARunSyncsTheFilesItWroteAndTheirFolderOnly) {
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("s.xyz"), "0 0 0 1.5\n20 0 0 1.5\n");
    const std::string folder = std::filesystem::canonical(dir.file("")).string();
    sync_log() = SyncLog{};
    sync_log().recording = true;
    const auto result = surface_testing::run_capture(
        {"-if", dir.file("s.xyz"), "-of", dir.file("m"), "-af", dir.file("m.xyz"), "-free_vertices"});
    SyncLog log = sync_log();
    sync_log() = SyncLog{};
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    ASSERT_TRUE(std::filesystem::exists(dir.file("m_1.vert")));

    EXPECT_EQ(log.whole_file_systems, 0);
    // Each of the five files was synced (under its name while written),
    // then the folder, after the last of them.
    for (const std::string name : {"m.area", "m.face", "m.vert", "m_1.face", "m_1.vert"}) {
        int found = 0;
        for (const std::string& path : log.synced)
            if (path.starts_with(folder + "/" + name + ".tmp")) ++found;
        EXPECT_EQ(found, 1) << name;
    }
    ASSERT_FALSE(log.synced.empty());
    EXPECT_EQ(log.synced.back(), folder);
    for (const std::string& path : log.synced)
        EXPECT_TRUE(path == folder || path.starts_with(folder + "/m")) << path;
}

}  // namespace
