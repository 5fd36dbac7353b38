#include "gui/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include "dynamics/ProcessGlobals.h"
#include "utils/platform/Signals.h"

namespace {

std::atomic<int> quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores to the flag");

// The interrupted thread's errno is kept: stopping a calculation writes to
// its wake-up pipe.
void on_signal(int signal) {
    const int saved_errno = errno;
    quit_signal.store(signal);
    signal_callback_handler(signal);  // running calculations stop after their step
    errno = saved_errno;
}

}  // namespace

namespace quit_signals {

bool install() { return platform::install_interrupt_handlers(on_signal); }
bool requested() { return quit_signal.load() != 0; }

const char* description() {
    switch (quit_signal.load()) {
    case 0: return "";
    case SIGINT: return "interrupt signal (SIGINT)";
    case SIGTERM: return "terminate signal (SIGTERM)";
    default: return "signal";
    }
}

void clear() { quit_signal.store(0); }

}  // namespace quit_signals
