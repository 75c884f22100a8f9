// The MAIN UTILITIES MENU and its options 2, 3 and 5.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Enters the utilities: in DEMONSTRATION mode the explanation screen first
// unless it was shown since the main menu; then the menu and its options,
// until the menu leads back to the main menu.
Next utilities(Shell& shell, Console& console);
// The MAIN UTILITIES MENU without the explanation screen.
Next utilities_menu(Shell& shell, Console& console);

}  // namespace voldrin::shell
