// Windows has no termination signals to hold back: the console's close runs
// the clean end on a thread of its own (terminal_windows.cpp).
#include "platform/clean_end.h"

namespace voldrin {

void hold_termination() noexcept {}

void let_termination_through() noexcept {}

TerminationHeld::TerminationHeld() noexcept = default;

TerminationHeld::~TerminationHeld() = default;

}  // namespace voldrin
