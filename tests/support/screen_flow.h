// The one harness for the screen loop of either program: in-process runs
// from one screen to the next, with a scripted console and a capturing
// printer. The program's own show_screen() and run_screens() are found by
// its state and screen types (Shell and shell::Next, Module and module::Next).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/program.h"
#include "support/capture_printer.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::test {

// A stop condition for run_screens: go on up to the first `until` after the
// screen the run starts from.
template <class Next>
std::function<bool(Next)> until_next(Next until) {
    return [until, first = true](Next next) mutable {
        const bool go_on = first || next != until;
        first = false;
        return go_on;
    };
}

// Runs the program's loop from `from` until the first screen `until` after it
// comes up, and returns that (or what ended the run). The screen `until` is
// not drawn.
template <class Next, class State>
Next run_to(Next from, Next until, State& state, Console& console, Printer& printer) {
    return run_screens(from, state, console, printer, until_next(until));
}
template <class Next, class State>
Next run_to(Next from, Next until, State& state, Console& console) {
    CapturePrinter printer;
    return run_to(from, until, state, console, printer);
}

// A program's state with a script of answers. run() goes from screen to
// screen as the program does, until it hands over, ends, or the script runs
// out; the screens visited are kept in `visited`.
template <class State, class Next>
struct ScreenFlow {
    explicit ScreenFlow(std::vector<std::string> answers) : console(std::move(answers)) {}

    Next run(Next from = Next::start_up, int limit = 200) {
        return run_until(from, [&](Next) { return limit-- > 0; });
    }

    // Runs from `from` and stops before the first screen `until` that
    // follows it; returns it.
    Next run_to(Next from, Next until) { return run_until(from, until_next(until)); }

    Next run_until(Next from, const std::function<bool(Next)>& go_on) {
        Next next = from;
        try {
            next = run_screens(from, state, console, printer, [&](Next where) {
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
    Next step(Next where) { return show_screen(where, state, console, printer); }

    // Every screen shown, as text (the first is the one before any clear).
    std::vector<std::string> screens() const { return console.screens(); }
    std::string last_screen() const { return console.screen().text(); }

    State state{voldrin::test::test_records()};
    ScriptedConsole console;
    CapturePrinter printer;
    std::vector<Next> visited;
    bool input_ended = false;
};

}  // namespace voldrin::test
