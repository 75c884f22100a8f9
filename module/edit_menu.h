// The UTILITIES/EDIT MENU.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// Runs the menu until option 2 (returns Next::module_screen) or option 5
// (returns Next::help_handover).
Next edit_menu(Module& m, Console& console);

}  // namespace voldrin::module
