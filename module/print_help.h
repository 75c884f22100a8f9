// The print and help part: entered after a hand-over, it shares no data with
// the rest of the module. It reads the control record (and the working data
// set) itself and writes nothing.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// Reads the control record into the part's own copy; module request 7 opens
// the QUESTIONNAIRE PRINT MENU (Next::questionnaire_entry), any other value
// the MODULE HELP/TRAINING MENU (Next::help_screen).
Next print_and_help(Module& m, Console& console);

// The leaving step: "-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW
// SCREEN  -----". Returns Next::restart.
Next leave_print_and_help(Module& m, Console& console);

}  // namespace voldrin::module
