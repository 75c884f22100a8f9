// The GENERAL HELP/TRAINING MENU and, during the automatic presentation, its
// two summary screens.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Utilities option 4. Returns Next::utilities_menu, or Next::main_menu where
// a stop of the presentation leads there.
Next general_help(Shell& shell, Console& console);

}  // namespace voldrin::shell
