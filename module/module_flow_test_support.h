// In-process runs of the module's loop for the tests: from one screen to the
// next, with a capturing printer, until a given screen comes up.
#pragma once

#include "module/module.h"
#include "module/module_loop.h"
#include "support/capture_printer.h"

namespace voldrin::module {

// Runs the module's loop from `from` until the first screen `until` after it
// comes up, and returns that (or start_shell if the run ends first). The
// screen `until` is not drawn.
inline Next run_to(Next from, Next until, Module& m, Console& console) {
    voldrin::test::CapturePrinter printer;
    bool first = true;
    return run_screens(from, m, console, printer, [&](Next next) {
        const bool go_on = first || next != until;
        first = false;
        return go_on;
    });
}

}  // namespace voldrin::module
