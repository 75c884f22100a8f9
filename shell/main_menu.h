// Shell start-up, introduction, MAIN MENU OF OPTIONS, starting the module, exit.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Reads the control record and routes: back from the module, straight to the
// main menu with nothing written; otherwise the ordinary start (record
// reset and written) with the introduction.
Next start_up(Shell& shell, Console& console);
// The banner and the start-up prompt, which chooses the program mode.
Next introduction(Shell& shell, Console& console);

// The DEMONSTRATION introduction: suggested instructions, the presentation
// offer (which starts the tour or not), the main menu explanation.
Next suggested_instructions(Shell& shell, Console& console);
Next presentation_offer(Shell& shell, Console& console);
Next main_menu_explanation(Shell& shell, Console& console);

Next main_menu(Shell& shell, Console& console);

// Starting the planning module: in DEMONSTRATION mode the module explanation
// screen first (analysis mode 2, control record written); then the loading
// screen. Returns Next::start_module.
Next planning_module(Shell& shell, Console& console);

// The exit screen and the last write of the control record. Returns
// Next::exit_program.
Next exit_screen(Shell& shell, Console& console);

}  // namespace voldrin::shell
