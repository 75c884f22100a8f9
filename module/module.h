// The planning module's state and the screens' way of saying where to go next.
#pragma once

#include "common/control_record.h"
#include "module/planning_data.h"

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::module {

// Where the module goes after a screen. module_loop.cpp says which function
// draws each one.
enum class Next {
    start_up,                // module start-up from its first step
    module_screen,           // compute, draw, options menu
    full_entry,              // options 1: the economic assumptions screen opening the entry
    entry_screens,           // entry screens 1-5, after the economic assumptions
    edit_menu,               // options 2: the UTILITIES/EDIT MENU
    edit_assumptions,        // UTILITIES/EDIT MENU 1: economic assumptions, F(1) and F(2)
    edit_yield_rate,         // UTILITIES/EDIT MENU F1: economic assumptions, F(1) only
    edit_tax_bracket,        // UTILITIES/EDIT MENU F2: economic assumptions, F(2) only
    delete_data,             // UTILITIES/EDIT MENU 3: confirm, then delete all planning data
    change_mode,             // UTILITIES/EDIT MENU 4: switch the analysis mode
    print_menu,              // any other option: the module print menu
    leave_without_saving,    // options 3 (and the automatic presentation)
    save_and_leave,          // options 5
    questionnaire_handover,  // options 4
    help_handover,           // UTILITIES/EDIT MENU option 5
    start_shell,             // the control record is written: start VOLDRIN
};

// The module's state while it runs: the control record and the planning data.
struct Module {
    ControlRecord control;
    PlanningData data;

    bool demonstration() const { return control.program_mode == kDemonstrationMode; }
};

}  // namespace voldrin::module
