#include "shell/shell_loop.h"

#include "console/screen_loop.h"
#include "shell/general_help.h"
#include "shell/information.h"
#include "shell/main_menu.h"
#include "shell/utilities.h"

namespace voldrin::shell {

namespace {

// True for the two successors that end a run of the shell.
bool ends_the_run(Next next) {
    return next == Next::start_module || next == Next::exit_program;
}

}  // namespace

Next show_screen(Next where, Shell& shell, Console& console, Printer& printer) {
    switch (where) {
        // An ordinary start leads through the introduction, in DEMONSTRATION
        // mode also through three screens, to the main menu; a start after
        // the module goes to the main menu at once.
        case Next::start_up:
            return start_up(shell, console);
        case Next::introduction:
            return introduction(shell, console);
        case Next::suggested_instructions:
            return suggested_instructions(shell, console);
        case Next::presentation_offer:
            return presentation_offer(shell, console);
        case Next::main_menu_explanation:
            return main_menu_explanation(shell, console);

        // The main menu and its options; each option ends at the main menu,
        // except the module (the shell ends and starts it) and exit. The
        // narrative is two pages and the shareware notice; customer service
        // is three pages, the last one leading to the main menu, the pages
        // again, or the order form and then the pages again.
        case Next::main_menu:
            return main_menu(shell, console);
        case Next::narrative:
            return narrative(shell, console);
        case Next::narrative_page_2:
            return narrative_page_2(shell, console);
        case Next::shareware_notice:
            return shareware_notice(shell, console);
        case Next::planning_module:
            return planning_module(shell, console);
        case Next::customer_service:
            return customer_service(shell, console);
        case Next::customer_service_page_2:
            return customer_service_page_2(shell, console);
        case Next::customer_service_page_3:
            return customer_service_page_3(shell, console);
        case Next::order_form:
            return order_form(shell, console, printer);
        case Next::exit_screen:
            return exit_screen(shell, console);

        // The utilities: in DEMONSTRATION mode the explanation once per visit
        // from the main menu, then the menu and its options, each back to the
        // menu until the menu leads to the main menu.
        case Next::utilities:
            return utilities(shell, console);
        case Next::utilities_explanation:
            return utilities_explanation(shell, console);
        case Next::utilities_menu:
            return utilities_menu(shell, console);
        case Next::total_analysis:
            return total_analysis(shell, console);
        case Next::analysis_description:
            return analysis_description(shell, console);
        case Next::printer_setup:
            return printer_setup(shell, console);
        case Next::general_help:
            return general_help(shell, console);

        // Utilities option 4: the help menu and its topics, each back to the
        // menu until Return leads to the utilities menu; during the tour the
        // two summaries instead.
        case Next::help_menu:
            return help_menu(shell, console);
        case Next::help_operating_items:
            return help_operating_items(console);
        case Next::help_starting:
            return help_starting(console);
        case Next::help_stopping:
            return help_stopping(console);
        case Next::help_printing:
            return help_printing(console);
        case Next::help_summary:
            return help_summary(shell, console);
        case Next::module_help_summary:
            return module_help_summary(shell, console);
        case Next::license_agreement:
            return license_agreement(shell, console);

        case Next::start_module:
        case Next::exit_program:
            break;
    }
    return where;
}

Next run_screens(Next from, Shell& shell, Console& console, Printer& printer,
                 const std::function<bool(Next)>& before_each) {
    return run_screen_loop(
        from, [&](Next where) { return show_screen(where, shell, console, printer); }, ends_the_run,
        before_each);
}

}  // namespace voldrin::shell
