#include "module/print_help.h"

#include "common/console.h"
#include "common/control_record.h"
#include "common/screen_pieces.h"
#include "module/module_help.h"
#include "module/questionnaire.h"

namespace voldrin::module {

void print_and_help_part(Console& console, Printer& printer) {
    // This part keeps its own copy of the control record and writes nothing.
    const ControlRecord control = read_control_record();
    if (control.module_request == module_request::questionnaire_print) {
        questionnaire_print_menu(console, printer, control);
    } else {
        module_help_menu(console, control);
    }
    wait_screen(console, "-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----");
}

}  // namespace voldrin::module
