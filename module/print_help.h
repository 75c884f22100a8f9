// The print and help part: entered like a procedure, it shares no data with
// the rest of the module. It reads the control record (and the working data
// set) itself and writes nothing.
#pragma once

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::module {

// Reads the control record; module request 7 opens the QUESTIONNAIRE PRINT
// MENU, any other value the MODULE HELP/TRAINING MENU; then the leaving step
// ("-----  RETURNING TO CAPITAL NEEDS MODULE, WAIT FOR NEW SCREEN  -----").
void print_and_help_part(Console& console, Printer& printer);

}  // namespace voldrin::module
