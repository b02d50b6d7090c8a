/*
 * Defines the shared words, each starting at 0: nothing pending, nothing requested, not paused, no
 * thread done.
 */
#include "runtime/base/flags.h"

namespace rt {

std::atomic<int> check_pending{0};
std::atomic<std::uint8_t> exit_requested{0};
std::atomic<int> close_request{0};
std::atomic<std::uint8_t> stop_program{0};
std::atomic<std::uint8_t> pause_state{0};
std::atomic<int> threads_done{0};

}  // namespace rt
