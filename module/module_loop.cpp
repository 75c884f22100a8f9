#include "module/module_loop.h"

#include "module/edit_menu.h"
#include "module/entry_screens.h"
#include "module/illustration.h"
#include "module/module_screen.h"
#include "module/start_up.h"

namespace voldrin::module {

void run_module(Module& m, Console& console, Printer& printer) {
    Next next = Next::start_up;
    for (;;) {
        switch (next) {
            case Next::start_up:
                next = start_up(m, console);
                break;
            case Next::module_screen:
                next = module_screen(m, console);
                break;
            case Next::full_entry:
                next = full_entry(m, console);
                break;
            case Next::edit_menu:
                next = edit_menu(m, console);
                break;
            case Next::print_menu:
                next = print_menu(m, console, printer);
                break;
            case Next::leave_without_saving:
                next = leave_without_saving(m, console);
                break;
            case Next::save_and_leave:
                next = save_and_leave(m, console);
                break;
            case Next::questionnaire_handover:
                next = questionnaire_handover(m, console, printer);
                break;
            case Next::help_handover:
                next = help_handover(m, console, printer);
                break;
            case Next::start_shell:
                return;
        }
    }
}

}  // namespace voldrin::module
