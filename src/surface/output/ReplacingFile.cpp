/*
 * Writes output under a temporary name beside its target and moves it over the target only after
 * the flush, sync and close have succeeded. The constructor creates the temporary, finish puts its
 * contents on disk, replace_target renames it over the target, and sync_folder makes the rename
 * durable. The destructor deletes any temporary that was not moved.
 */
#include "surface/output/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <utility>

#include "utils/platform/SyncDescriptor.h"

namespace velmesh {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string temporary_name(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps names apart between processes and the atomic counter keeps them apart
    // within one process.
    return target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(target_);
        // O_EXCL never opens an existing file. A name that already exists is skipped, up to 100
        // names, and any other error leaves the file unopened.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        stream_.reset(::fdopen(fd, "w"));
        if (stream_ == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            return;
        }
        // temporary_ is set only once the stream exists, so the destructor unlinks only a file
        // that this object created.
        temporary_ = std::move(name);
        std::setvbuf(stream_.get(), nullptr, _IOFBF, kBufferSize);
        return;
    }
}

ReplacingFile::~ReplacingFile() {
    if (!temporary_.empty()) {
        stream_.reset();
        ::unlink(temporary_.c_str());
    }
}

bool ReplacingFile::finish() {
    if (stream_ == nullptr) return false;
    bool ok = std::fflush(stream_.get()) == 0 && std::ferror(stream_.get()) == 0;
    ok = ok && platform::sync_descriptor(::fileno(stream_.get()));
    // fclose runs even after an earlier failure, and release keeps the stream from being closed a
    // second time. After finish, is_open is false.
    ok = std::fclose(stream_.release()) == 0 && ok;
    finished_ = ok;
    return ok;
}

bool ReplacingFile::replace_target() {
    if (!finished_ || temporary_.empty()) return false;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    // Cleared so that the destructor does not unlink the file now under the target's name.
    temporary_.clear();
    return true;
}

std::string folder_of(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // "out/mol.face" gives "out".
    return folder.empty() ? std::string(".") : folder.string();
}

bool sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = platform::sync_descriptor(fd);
    ::close(fd);
    return ok;
}

}  // namespace velmesh
