// The requests to stop from outside (Ctrl+C in a terminal or console, SIGTERM, SIGHUP, the console
// closed) end the program as the window's close button does: exit code 0, no closing prompt.
#pragma once

namespace rt {

// Installs the handlers, on the process's first thread early in start-up (which requests are
// taken: runtime/os/stop_requests.h).
void install_stop_signal_handlers();

// The handlers' work, callable directly for tests: before the frame thread runs, nothing needs
// tearing down (the window does not exist yet) and the process ends at once with code 0;
// afterwards close_request is set and the frame thread runs the exit sequence within a pass.
void stop_signal_received(int signal_number);

}  // namespace rt
