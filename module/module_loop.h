// The module's one loop: which function draws each screen, and the run from
// one screen to the next until the module starts the shell.
#pragma once

#include <functional>

#include "module/module.h"

namespace voldrin::module {

// Draws the screen `where` and returns the one that follows it. start_shell
// is no screen: it comes back unchanged.
Next show_screen(Next where, Module& m, Console& console, Printer& printer);

// Runs screen after screen from `from` until one returns start_shell, and
// returns that. `before_each`, when given, sees each screen before it is
// drawn and stops the run early by returning false; the run then returns the
// screen that was not drawn.
Next run_screens(Next from, Module& m, Console& console, Printer& printer,
                 const std::function<bool(Next)>& before_each = {});

// Runs the screens from start-up until the shell is to be started (the
// control record is then written with hand-over code 3).
void run_module(Module& m, Console& console, Printer& printer);

}  // namespace voldrin::module
