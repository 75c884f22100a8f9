// Shell start-up, introduction, MAIN MENU OF OPTIONS, starting the module, exit.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Reads the control record and routes: hand-over code 3 to the main menu,
// otherwise the ordinary start with the introduction and start-up prompt.
Next start_up(Shell& shell, Console& console);
Next main_menu(Shell& shell, Console& console);

}  // namespace voldrin::shell
