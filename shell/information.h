// The information screens: program narrative with the shareware notice,
// customer service and order information with the order form, and the
// description of the total analysis program.
#pragma once

#include "shell/shell.h"

namespace voldrin::shell {

// Main menu option 1: page 1 (the main menu follows at once when the tour
// was stopped there), page 2, then the shareware notice.
Next narrative(Shell& shell, Console& console);
Next narrative_page_2(Shell& shell, Console& console);
// The three notice screens with hand-over code 2 written before them and the
// record read back after. Returns Next::main_menu.
Next shareware_notice(Shell& shell, Console& console);

// Main menu option 4: the three pages, the last ending in the order prompt,
// whose answer leads to the main menu, the pages again or the order form.
Next customer_service(Shell& shell, Console& console);
Next customer_service_page_2(Shell& shell, Console& console);
Next customer_service_page_3(Shell& shell, Console& console);

// The printer-ready prompt and, unless the user says the printer is not
// ready, the printed form. Either way the customer service pages follow.
Next order_form(Shell& shell, Console& console, Printer& printer);

// The three description screens, the first directly below the utilities
// option 2 heading. They read the control record themselves; they run
// with the description's hand-over code written.
void total_analysis_description(RecordStore& records, Console& console);
// That run, after the utilities option 2 heading. Returns Next::utilities_menu.
Next analysis_description(Shell& shell, Console& console);

}  // namespace voldrin::shell
