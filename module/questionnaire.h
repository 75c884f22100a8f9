// The QUESTIONNAIRE PRINT MENU: the questionnaire and the insurance
// information data sheet.
#pragma once

#include "common/control_record.h"

namespace voldrin {
class Console;
class Printer;
}  // namespace voldrin

namespace voldrin::module {

// Runs the menu until the user leaves it.
void questionnaire_print_menu(Console& console, Printer& printer, const ControlRecord& control);

}  // namespace voldrin::module
