// The shell's one loop: which function draws each screen, and the run from
// one screen to the next until the shell starts the module or ends.
#pragma once

#include <functional>

#include "shell/shell.h"

namespace voldrin::shell {

// Draws the screen `where` and returns the one that follows it. start_module
// and exit_program are no screens: they come back unchanged.
Next show_screen(Next where, Shell& shell, Console& console, Printer& printer);

// Runs screen after screen from `from` until one returns start_module or
// exit_program, and returns that. `before_each`, when given, sees each screen
// before it is drawn and stops the run early by returning false; the run then
// returns the screen that was not drawn.
Next run_screens(Next from, Shell& shell, Console& console, Printer& printer,
                 const std::function<bool(Next)>& before_each = {});

}  // namespace voldrin::shell
