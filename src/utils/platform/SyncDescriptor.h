#pragma once
// Forcing an open file's data to its storage device, for code that links
// nothing of the platform library (velmesh uses it too).
#include <cerrno>

#include <unistd.h>

namespace platform {

// Forces the file's data to the storage device. Returns false on failure.
// A descriptor that cannot be synchronised (pipes, terminals, folders on
// some file systems: EINVAL) has nothing on a device to wait for.
inline bool sync_descriptor(int fd) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL;
    }
    return true;
}

}  // namespace platform
