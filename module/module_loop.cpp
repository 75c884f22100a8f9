#include "module/module_loop.h"

#include "console/screen_loop.h"
#include "module/economic_assumptions.h"
#include "module/edit_menu.h"
#include "module/entry_screens.h"
#include "module/illustration.h"
#include "module/module_help.h"
#include "module/module_screen.h"
#include "module/print_help.h"
#include "module/questionnaire.h"
#include "module/start_up.h"

namespace voldrin::module {

Next show_screen(Next where, Module& m, Console& console, Printer& printer) {
    switch (where) {
        // Start-up, also after the print and help part, ends at the module
        // screen, the hub every option comes back to.
        case Next::start_up:
            return start_up(m, console);
        case Next::module_screen:
            return module_screen(m, console);

        // Options 1: the economic assumptions, then entry screens 1 to 5,
        // then the module screen.
        case Next::full_entry:
            return economic_assumptions(m, console, AssumptionsOpening::entry_sequence);
        case Next::entry_screens:
            return entry_screen_1(m, console);
        case Next::entry_screen_2:
            return entry_screen_2(m, console);
        case Next::entry_screen_3:
            return entry_screen_3(m, console);
        case Next::entry_screen_4:
            return entry_screen_4(m, console);
        case Next::entry_screen_5:
            return entry_screen_5(m, console);

        // The UTILITIES/EDIT MENU and its options: each comes back to the
        // menu, except option 2 (the module screen) and option 5 (help).
        // A line code is edited on the menu's own next screen.
        case Next::edit_menu:
            return edit_menu(m, console);
        case Next::edit_line:
            return edit_line(m, console);
        case Next::line_code_error:
            return line_code_error(m, console);
        case Next::edit_assumptions:
            return economic_assumptions(m, console, AssumptionsOpening::edit_both);
        case Next::edit_yield_rate:
            return economic_assumptions(m, console, AssumptionsOpening::edit_yield_rate);
        case Next::edit_tax_bracket:
            return economic_assumptions(m, console, AssumptionsOpening::edit_tax_bracket);
        case Next::delete_data:
            return delete_all_data(m, console);
        case Next::change_mode:
            return change_mode(m);

        case Next::print_menu:
            return print_menu(m, console, printer);

        // The ways out: to the shell, or through the print and help part
        // back to start-up.
        case Next::leave_without_saving:
            return leave_without_saving(m, console);
        case Next::save_and_leave:
            return save_and_leave(m, console);
        case Next::questionnaire_handover:
            return questionnaire_handover(m, console);
        case Next::help_handover:
            return help_handover(m, console);

        // The print and help part: the help tree one screen at a time, or
        // the QUESTIONNAIRE PRINT MENU, whose printing steps come back to it
        // (a cancelled prompt through the entering step); both leave through
        // the returning message.
        case Next::print_and_help:
            return print_and_help(m, console);
        case Next::help_screen:
            return help_screen(m, console);
        case Next::questionnaire_entry:
            return questionnaire_entry(m, console);
        case Next::questionnaire_menu:
            return questionnaire_menu(m, console);
        case Next::print_data_sheet:
            return print_data_sheet(m, console, printer);
        case Next::print_questionnaire:
            return print_questionnaire(m, console, printer);
        case Next::leave_print_and_help:
            return leave_print_and_help(m, console);
        case Next::restart:
            return restart(console);

        case Next::start_shell:
            break;
    }
    return where;
}

Next run_screens(Next from, Module& m, Console& console, Printer& printer,
                 const std::function<bool(Next)>& before_each) {
    return run_screen_loop(
        from, [&](Next where) { return show_screen(where, m, console, printer); },
        [](Next where) { return where == Next::start_shell; }, before_each);
}

void run_module(Module& m, Console& console, Printer& printer) {
    run_screens(Next::start_up, m, console, printer);
}

}  // namespace voldrin::module
