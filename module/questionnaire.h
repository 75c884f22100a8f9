// The QUESTIONNAIRE PRINT MENU: the questionnaire and the insurance
// information data sheet, screens of the print and help part. They read the
// part's own control record and noted figures (Module::part).
#pragma once

#include "module/module.h"

namespace voldrin::module {

// The entering step: loads the noted figures when the questionnaire is
// printed with current data noted. Returns Next::questionnaire_menu.
Next questionnaire_entry(Module& m, Console& console);

// The menu: 0 leaves the part (Next::leave_print_and_help), 1 and 2 lead to
// their printing steps, any other answer shows the menu again.
Next questionnaire_menu(Module& m, Console& console);

// The printer-ready prompt and the printout of option 1 and option 2 (two
// pages, with a prompt between them). Either returns to the menu; a cancelled
// prompt enters the figures again (Next::questionnaire_entry).
Next print_data_sheet(Module& m, Console& console, Printer& printer);
Next print_questionnaire(Module& m, Console& console, Printer& printer);

}  // namespace voldrin::module
