// The module's one loop: every screen returns where to go next, and the
// whole flow of the module is the switch in run_module.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// Runs the screens from start-up until the shell is to be started (the
// control record is then written with hand-over code 3).
void run_module(Module& m, Console& console, Printer& printer);

}  // namespace voldrin::module
