// The screens of the MODULE HELP/TRAINING MENU tree, one by one, for the
// module's help_screen() step and for tests that run a single screen.
#pragma once

#include "storage/control_record.h"

namespace voldrin {
class Console;
}  // namespace voldrin

namespace voldrin::module {

// Every screen of the help tree, and `left` for leaving it.
enum class HelpScreen {
    menu,              // MODULE HELP/TRAINING MENU
    general,           // menu option 1
    options_menu,      // menu option 2: the options menu explanation
    special_features,  // menu option 3
    utilities_menu,    // menu option 4: the UTILITIES/EDIT MENU explanation
    explanations,      // menu option 5
    normal_problems,   // menu option 6

    // Option screens of the options menu explanation.
    option_enter_all,           // 1. ENTER/REENTER ALL INFORMATION
    option_edit_selected,       // 2. EDIT SELECTED INFORMATION
    option_return_not_saving,   // 3. RETURN TO MAIN MENU (NOT SAVING NEW DATA)
    option_questionnaire_menu,  // 4. QUESTIONNAIRE PRINT MENU (with its own choice)
    option_return_saving,       // 5. RETURN TO MAIN MENU (WILL SAVE NEW DATA)
    option_print_illustration,  // 6. PRINT ILLUSTRATION

    // The two QUESTIONNAIRE PRINT MENU explanations of option screen 4.
    data_sheet,     // #1 INSURANCE INFORMATION DATA SHEET
    questionnaire,  // #2 LIFE INSURANCE QUESTIONNAIRE

    // Item screens of the UTILITIES/EDIT MENU explanation.
    item_economic_assumptions,  // 1
    item_edit_complete,         // 2
    item_delete_all,            // 3
    item_change_mode,           // 4
    item_help_training,         // 5
    item_line_number,           // 6
    // The UTILITIES/EDIT MENU explanation's answer for an unlisted number:
    // two rule lines and a prompt back to the options menu explanation.
    utilities_to_options,

    left,  // the user left the menu with 0
};

// Draws one screen on the cleared screen, reads its answer and returns the
// screen that comes next. The caller clears the screen before each screen.
HelpScreen show_help_screen(HelpScreen screen, Console& console, const ControlRecord& control);

// Where an answer leads, by screen (the routing of the four screens that
// offer a choice; every other screen has a single way on).
HelpScreen route_help_menu(float answer);
HelpScreen route_options_menu(float answer);
HelpScreen route_questionnaire_menu(float answer);
HelpScreen route_utilities_menu(float answer);

}  // namespace voldrin::module
