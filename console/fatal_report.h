// The fixed reports that end a program: a platform failure, Ctrl-C, and the
// run of a program's body that turns the exceptions of platform/program.h
// into those reports and the exit status.
#pragma once

#include <functional>
#include <string_view>

#include "platform/program.h"

namespace voldrin {

class Console;

// The fixed report: new line, "<text> in module <name padded to 8> at address
// <location>", then "Hit any key to return to system" and one key.
void report_fatal_error(Console& console, std::string_view program_name, const FatalError& error);
// "*Break*", then "Hit any key to return to system" and one key.
void report_break(Console& console);

// Runs body; maps the exceptions above to their reports and exit statuses.
// Returns the exit status (body's own return value when it ends normally).
int run_program(Console& console, std::string_view program_name, const std::function<int()>& body);

}  // namespace voldrin
