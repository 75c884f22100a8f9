// The module print menu and the printed illustration.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// The module print menu; prints the illustration unless cancelled with 1.
// Returns Next::module_screen.
Next print_menu(Module& m, Console& console, Printer& printer);

}  // namespace voldrin::module
