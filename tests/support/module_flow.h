// What the module's tests share: modules to start from, the REGULAR title
// block, a line finder, and in-process runs of the module's loop from one
// screen to the next, with a capturing printer, until a given screen comes up
// (also the runs of the print and help part's menus on their own).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "module/module.h"
#include "module/module_loop.h"
#include "storage/control_record.h"
#include "support/capture_printer.h"
#include "support/screen_flow.h"
#include "support/test_records.h"

namespace voldrin::module {

// A module in the given modes with all figures 0.
inline Module make_module(float program_mode, float analysis_mode) {
    Module m{voldrin::test::test_records()};
    m.control = {.analysis_mode = analysis_mode, .program_mode = program_mode};
    return m;
}
inline Module regular_module(float analysis_mode) {
    return make_module(kRegularMode, analysis_mode);
}

// Rule line, the REGULAR MODE title line, rule line of bottom_rule hyphens,
// each ended by a newline.
inline std::string regular_title_block(int bottom_rule = 79) {
    return std::string(79, '-') + "\nKOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE\n" +
           std::string(static_cast<size_t>(bottom_rule), '-') + "\n";
}

// The line of a code as the UTILITIES/EDIT MENU takes it ("I7"); throws
// std::bad_optional_access for a code that names none.
inline LineId line_of(std::string_view code) {
    return parse_line_code(code).value();
}

// Whether one of lines is exactly text.
inline bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

using voldrin::test::run_to;

// The print and help part as the hand-overs enter it, up to the module's
// restart.
inline void run_print_and_help(Console& console, Printer& printer) {
    Module m{voldrin::test::test_records()};
    run_to(Next::print_and_help, Next::restart, m, console, printer);
}

// The MODULE HELP/TRAINING MENU and the QUESTIONNAIRE PRINT MENU on their
// own, with the part's control record given: each runs until the user leaves
// it, before the returning message.
inline void run_help_menu(Console& console, const ControlRecord& control) {
    Module m{voldrin::test::test_records()};
    m.part.control = control;
    voldrin::test::CapturePrinter printer;
    run_to(Next::help_screen, Next::leave_print_and_help, m, console, printer);
}
inline void run_questionnaire_print_menu(Console& console, Printer& printer,
                                         const ControlRecord& control) {
    Module m{voldrin::test::test_records()};
    m.part.control = control;
    run_to(Next::questionnaire_entry, Next::leave_print_and_help, m, console, printer);
}

}  // namespace voldrin::module
