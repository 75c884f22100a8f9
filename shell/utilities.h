// The MAIN UTILITIES MENU and its options 2, 3 and 5.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Enters the utilities: in DEMONSTRATION mode the explanation screen first
// unless it was shown since the main menu; then the menu. Draws nothing itself.
Next utilities(Shell& shell, Console& console);
// The DEMONSTRATION explanation of the utilities; returns the menu.
Next utilities_explanation(Shell& shell, Console& console);
// The MAIN UTILITIES MENU without the explanation screen; returns the option
// chosen, the menu again, or the main menu.
Next utilities_menu(Shell& shell, Console& console);

// Option 2: its heading; the description (Next::analysis_description)
// follows.
Next total_analysis(Shell& shell, Console& console);
// Option 3: the printing instructions with the printer set-up switch; a
// change shows the screen again. The set-up is kept in memory and reaches
// the control file with the next write.
Next printer_setup(Shell& shell, Console& console);
// Option 5: the license agreement.
Next license_agreement(Shell& shell, Console& console);

}  // namespace voldrin::shell
