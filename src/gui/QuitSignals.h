#pragma once
// The interrupt and terminate signals end the viewer as its Exit command
// does: modal windows cancelled, documents closed (their calculations
// stopped and waited for), settings saved, the log summary written. The
// handler only raises a flag and keeps the signal's number (and stops
// running calculations, as the engine's own handler does); the window
// thread polls the flag.
//
// The viewer's engines leave this handler in place (host_handles_signals).
namespace quit_signals {

// Installs the handler for SIGINT and SIGTERM; false when it could not.
bool install();
// Whether a signal asked the viewer to end.
bool requested();
// The signal that asked, as "interrupt signal (SIGINT)" or "terminate
// signal (SIGTERM)"; empty when none did.
const char* description();
// Forgets a request (tests).
void clear();

}  // namespace quit_signals
