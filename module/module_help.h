// The MODULE HELP/TRAINING MENU and its screens.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// One screen of the help tree, the one m.part.help_screen names, on a cleared
// screen; the tree then stands at the screen that follows. Returns
// Next::help_screen, or Next::leave_print_and_help once the user has left the
// menu with 0.
Next help_screen(Module& m, Console& console);

}  // namespace voldrin::module
