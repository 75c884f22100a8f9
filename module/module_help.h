// The MODULE HELP/TRAINING MENU and its screens.
#pragma once

#include "common/control_record.h"

namespace voldrin {
class Console;
}  // namespace voldrin

namespace voldrin::module {

// Runs the help tree until the user leaves the menu with 0.
void module_help_menu(Console& console, const ControlRecord& control);

}  // namespace voldrin::module
