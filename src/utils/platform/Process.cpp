/*
 * Thin wrappers over POSIX calls: a terminal test for standard output, exit registration, lowering
 * priority, the process id, and the processor count read from this process's affinity mask.
 */
#include "utils/platform/Process.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include "utils/platform/ProcessorShare.h"

namespace platform {

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) != 0; }

int register_exit_function(void (*function)()) { return std::atexit(function); }

bool lower_priority(int increment) {
    // nice() may legitimately return -1, so success is told by errno.
    errno = 0;
    const int result = ::nice(increment);
    return !(result == -1 && errno != 0);
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

// Counts the set bits of the affinity mask, or the hardware concurrency when the affinity cannot
// be read.
unsigned usable_processors() { return processor_count(usable_processor_mask()); }

}  // namespace platform
