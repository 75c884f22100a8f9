// Shell start-up, introduction, MAIN MENU OF OPTIONS, starting the module, exit.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Reads the control record and routes: hand-over code 3 to the main menu,
// otherwise the ordinary start with the introduction and start-up prompt.
Next start_up(Shell& shell, Console& console);
Next main_menu(Shell& shell, Console& console);

// Starting the planning module: in DEMONSTRATION mode the module explanation
// screen first (analysis mode 2, control record written); then the loading
// screen. Returns Next::start_module.
Next start_planning_module(Shell& shell, Console& console);

// The exit screen and the last write of the control record. Returns
// Next::exit_program.
Next exit_screen(Shell& shell, Console& console);

// Runs the screen for `where` (anything but start_module and exit_program,
// which end the shell) and returns where to go next.
Next show_screen(Next where, Shell& shell, Console& console, Printer& printer);

}  // namespace voldrin::shell
