#pragma once
// An output file written beside its final name and moved over it only once
// it is complete and on disk, so that the final name holds either the old
// file or the whole new one, never a torn one.
#include <cstdio>
#include <string>

#include "utils/File.h"

namespace velmesh {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the unfinished file.
    ~ReplacingFile();

    bool is_open() const { return stream_ != nullptr; }
    std::FILE* stream() const { return stream_.get(); }
    const std::string& target() const { return target_; }

    // Flushes, syncs and closes the file; false when any write failed.
    bool finish();
    // Moves the finished file over the target; false on failure. The move
    // is on disk once the target's folder is synced (sync_folder).
    bool replace_target();

    // The name of the file beside the target.
    const std::string& temporary() const { return temporary_; }

private:
    std::string target_;
    std::string temporary_;
    FilePtr stream_;
    bool finished_ = false;
};

// The folder holding the file, "." for a bare name.
std::string folder_of(const std::string& path);

// Puts the folder's entries on disk (the names that files were moved to);
// false on failure.
bool sync_folder(const std::string& folder);

}  // namespace velmesh
