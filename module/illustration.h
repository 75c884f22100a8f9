// The module print menu and the printed illustration.
#pragma once

#include "module/module.h"

namespace voldrin::module {

// The module print menu; prints the illustration unless cancelled with 1.
// Returns Next::module_screen.
Next print_menu(Module& m, Console& console, Printer& printer);

// Prints the illustration for the analysis mode as one printout: the four
// top lines of a LASER PRINTER set-up, then the current situation
// illustration (analysis mode 1) or the current vs. proposed situation
// illustration (any other mode). Works on a freshly computed copy of the
// planning data; nothing in m changes.
void print_illustration(const Module& m, Printer& printer);

}  // namespace voldrin::module
