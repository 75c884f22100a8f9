// Module start-up and the ways out of the module screen: leave without
// saving, save and leave, and the two hand-overs to the print and help part.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// Module start-up from its first step (also the restart after the print and
// help part): reads the control record, sets the sample case or loads the
// planning data, and returns Next::module_screen.
Next start_up(Module& m, Console& console);

// After the print and help part: clears the screen and returns
// Next::start_up.
Next restart(Console& console);

// Writes hand-over code 3 with every in-memory control value and returns
// Next::start_shell.
Next leave_without_saving(Module& m, Console& console);

// Commits the entered values, saves the planning data (REGULAR mode), takes
// the control record back from the file, then leaves as without saving.
Next save_and_leave(Module& m, Console& console);

// Options-menu option 4 and UTILITIES/EDIT MENU option 5: write the control
// record and the working data set and return Next::print_and_help; module
// start-up follows the part.
Next questionnaire_handover(Module& m, Console& console);
Next help_handover(Module& m, Console& console);

}  // namespace voldrin::module
