// The planning module's state and the screens' way of saying where to go next.
#pragma once

#include "common/control_record.h"
#include "module/planning_data.h"

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::module {

// Where the module goes after a screen. run_module() runs the loop.
enum class Next {
    start_up,                // module start-up from its first step
    module_screen,           // compute, draw, options menu
    full_entry,              // options 1: economic assumptions then entry screens 1-5
    edit_menu,               // options 2: the UTILITIES/EDIT MENU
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
