// The information screens: program narrative with the shareware notice,
// customer service and order information with the order form, and the
// description of the total analysis program.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Main menu option 1: two pages, then the shareware notice (hand-over code 2
// written before, read back after). Returns Next::main_menu.
Next narrative(Shell& shell, Console& console);

// Main menu option 4: the three pages, the order prompt, the order form.
// Returns Next::main_menu.
Next customer_service(Shell& shell, Console& console, Printer& printer);

// The three description screens, the first directly below the utilities
// option 2 heading. They read the control record themselves; the caller
// writes hand-over code 1 before and reads the record back after.
void total_analysis_description(Console& console);

}  // namespace voldrin::shell
