// The planning module's state and the screens' way of saying where to go next.
#pragma once

#include "module/module_help_screens.h"
#include "module/planning_data.h"
#include "module/questionnaire_lines.h"
#include "storage/control_record.h"

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::module {

// Where the module goes after a screen. module_loop.cpp says which function
// draws each one.
enum class Next {
    start_up,       // module start-up from its first step
    module_screen,  // compute, draw, options menu
    full_entry,     // options 1: the economic assumptions screen opening the entry
    entry_screens,  // entry screen 1, the first of five after the economic assumptions
    entry_screen_2,
    entry_screen_3,
    entry_screen_4,
    entry_screen_5,
    edit_menu,               // options 2: the UTILITIES/EDIT MENU
    edit_line,               // a line code at the menu: its single-item edit
    line_code_error,         // an answer at the menu that is no option and no line code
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

    // The print and help part, after either hand-over; module start-up
    // follows it.
    print_and_help,        // reads the control record and opens the part's menu
    help_screen,           // a screen of the MODULE HELP/TRAINING MENU tree
    questionnaire_entry,   // the QUESTIONNAIRE PRINT MENU's entering step
    questionnaire_menu,    // the QUESTIONNAIRE PRINT MENU itself
    print_data_sheet,      // its option 1
    print_questionnaire,   // its option 2
    leave_print_and_help,  // the returning message
    restart,               // after the part: a clear screen, then module start-up

    start_shell,  // the control record is written: start VOLDRIN
};

// What the print and help part keeps while it runs. It shares no data with
// the rest of the module: it reads the control record itself, writes nothing,
// and takes its noted figures from the working data set.
struct PrintAndHelp {
    ControlRecord control;
    HelpScreen help_screen = HelpScreen::menu;  // where the help tree stands
    PlanningData noted_figures;                 // the questionnaire's, once entered
};

// The module's state while it runs: the control record and the planning
// data, the line the UTILITIES/EDIT MENU took for its single-item edit,
// and the print and help part's own state.
struct Module {
    explicit Module(RecordStore& store) : records(store) {}

    // The session's record store, which every read and write of a file goes through.
    RecordStore& records;
    ControlRecord control;
    PlanningData data;
    LineId edit_line = LineId::income_required;
    PrintAndHelp part;

    bool demonstration() const { return control.program_mode == kDemonstrationMode; }
};

}  // namespace voldrin::module
