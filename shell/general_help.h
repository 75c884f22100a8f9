// The GENERAL HELP/TRAINING MENU with its four topic screens and, during the
// automatic presentation, its two summary screens.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Utilities option 4: the summary screens while the tour runs, the menu
// otherwise. Draws nothing itself.
Next general_help(Shell& shell, Console& console);

// The menu; returns the topic chosen, the menu again after an answer that
// names none, or (after Return) the utilities menu.
Next help_menu(Shell& shell, Console& console);

// The topic screens; each returns Next::help_menu.
Next help_operating_items(Console& console);
Next help_starting(Console& console);
Next help_stopping(Console& console);
Next help_printing(Console& console);

// The tour's two summaries, of this menu and of the module's help menu; the
// first leads to the second whatever is answered, the second to the
// utilities menu.
Next help_summary(Shell& shell, Console& console);
Next module_help_summary(Shell& shell, Console& console);

}  // namespace voldrin::shell
