// In-process runs of the shell's screens for the tests: a temporary current
// directory for the control file, a scripted console, a capturing printer and
// the loop that runs one screen after another.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "storage/control_record.h"
#include "platform/program.h"
#include "shell/shell_loop.h"
#include "shell/shell.h"
#include "support/capture_printer.h"
#include "support/in_temp_dir.h"
#include "support/scripted_console.h"

namespace voldrin::shell::test {

// The hyphen lines the screens draw, written out here rather than taken from
// the code under test.
inline const std::string kHyphens78(78, '-');
inline const std::string kHyphens79(79, '-');
inline const std::string kHyphens80(80, '-');

using voldrin::test::InTempDir;

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ControlRecord stored_record() {
    return decode_control_record(read_file(kControlFileName));
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A stop condition for run_screens: go on up to the first `until` after the
// screen the run starts from.
inline std::function<bool(Next)> until_next(Next until) {
    return [until, first = true](Next next) mutable {
        bool go_on = first || next != until;
        first = false;
        return go_on;
    };
}

// Runs the shell's loop from `from` until the first screen `until` after it
// comes up, and returns that (or what ended the run).
inline Next run_to(Next from, Next until, Shell& shell, Console& console, Printer& printer) {
    return run_screens(from, shell, console, printer, until_next(until));
}

// The shell with a script of answers. run() goes from screen to screen as
// the program does, until the module would start, the program would end, or
// the script runs out; the screens visited are kept in `visited`.
struct Flow {
    explicit Flow(std::vector<std::string> answers) : console(std::move(answers)) {}

    Next run(Next from = Next::start_up, int limit = 200) {
        return run_until(from, [&](Next) { return limit-- > 0; });
    }

    // Runs from `from` and stops before the first screen `until` that
    // follows it; returns it.
    Next run_to(Next from, Next until) { return run_until(from, until_next(until)); }

    Next run_until(Next from, const std::function<bool(Next)>& go_on) {
        Next next = from;
        try {
            next = run_screens(from, shell, console, printer, [&](Next where) {
                next = where;
                if (!go_on(where)) return false;
                visited.push_back(where);
                return true;
            });
        } catch (const InputEnded&) {
            input_ended = true;
        }
        return next;
    }

    // Runs one screen only.
    Next step(Next where) { return show_screen(where, shell, console, printer); }

    // Every screen shown, as text (the first is the one before any clear).
    std::vector<std::string> screens() const { return console.screens(); }
    std::string last_screen() const { return console.screen().text(); }

    Shell shell;
    voldrin::test::ScriptedConsole console;
    voldrin::test::CapturePrinter printer;
    std::vector<Next> visited;
    bool input_ended = false;
};

// Every screen shown fits 24 rows and no line is wider than 80 columns.
inline void expect_screens_fit(const Flow& flow) {
    for (const std::string& screen : flow.console.screens()) {
        EXPECT_LE(lines_of(screen).size(), 24u) << screen;
    }
    EXPECT_LE(flow.console.most_rows_used(), 25);
    for (const std::string& line : lines_of(flow.console.transcript())) {
        std::string shown = line;
        if (!shown.empty() && shown.front() == '\f') shown.erase(0, shown.find_last_of('\f') + 1);
        EXPECT_LE(shown.size(), 80u) << shown;
    }
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace voldrin::shell::test
