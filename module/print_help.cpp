/*
 * Starts the print and help part from a clean state, takes its control values from the stored
 * record instead of the module's own, and lets the module request choose the first menu.
 */
#include "module/print_help.h"

#include "console/console.h"
#include "console/screen_pieces.h"
#include "storage/control_record.h"

namespace voldrin::module {

Next print_and_help(Module& m, Console&) {
    // Drops what an earlier visit left in the part, noted figures included.
    m.part = PrintAndHelp();
    m.part.control = read_control_record(m.records);
    if (m.part.control.module_request == module_request::questionnaire_print) {
        return Next::questionnaire_entry;
    }
    return Next::help_screen;
}

Next leave_print_and_help(Module&, Console& console) {
    wait_screen(console, "-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----");
    return Next::restart;
}

}  // namespace voldrin::module
