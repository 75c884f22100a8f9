#include "console/fatal_report.h"

#include <string>

#include "console/console.h"

namespace voldrin {

namespace {

// Runs one part of a report; a second Ctrl-C or the end of input while the
// report is shown must not keep the program from ending.
template <typename Report>
void guarded(Report report) {
    try {
        report();
    } catch (const BreakRequested&) {
    } catch (const InputEnded&) {
    } catch (const FatalError&) {
    }
}

}  // namespace

void report_fatal_error(Console& console, std::string_view program_name, const FatalError& error) {
    std::string name(program_name);
    if (name.size() < 8) name.resize(8, ' ');
    console.new_line();
    console.print(error.text + " in module " + name + " at address " + error.location);
    console.hit_any_key_to_return();
}

void Console::report_fatal(std::string_view program_name, const FatalError& error) {
    report_fatal_error(*this, program_name, error);
}

void report_break(Console& console) {
    console.new_line();
    console.print("*Break*");
    console.hit_any_key_to_return();
}

int run_program(Console& console, std::string_view program_name, const std::function<int()>& body) {
    int status = kExitNormal;
    try {
        status = body();
    } catch (const FatalError& error) {
        guarded([&] { report_fatal_error(console, program_name, error); });
        status = kExitFatalError;
    } catch (const BreakRequested&) {
        guarded([&] { report_break(console); });
        status = kExitBreak;
    } catch (const InputEnded&) {
        // Leave the shell's prompt on a row of its own.
        guarded([&] { console.new_line(); });
        status = kExitEndOfInput;
    }
    guarded([&] { console.flush(); });
    return status;
}

}  // namespace voldrin
