// The real terminal: standard input and output of the process.
#pragma once

#include <string>

#include "common/console.h"

namespace voldrin {

// On a terminal: clear is cursor home plus erase display, line input uses the
// terminal's own line editing, "hit any key" reads one key in raw mode, and the
// terminal's modes are restored on every way out. With answers piped in, each
// answer line is echoed after its prompt; with output not a terminal, clear
// writes a form feed. Input is read without read-ahead (never past the answer
// line) and output is buffered and written once per screen: before every read,
// before a program start and at exit. Ctrl-C throws BreakRequested at the next
// read or output; end of input throws InputEnded.
class TerminalConsole : public Console {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    void flush() override;

protected:
    void write(std::string_view bytes) override;
    void clear_screen() override;
    std::optional<std::string> read_line() override;
    void wait_for_key() override;

private:
    std::string out_;
    bool input_is_terminal_;
    bool output_is_terminal_;
};

// Installs the Ctrl-C handler (async-signal-safe: it only sets a flag), ignores
// SIGXFSZ so an over-long write fails instead of killing the program, and
// treats SIGHUP as end of input. Call once at the start of main.
void install_signal_handlers();

}  // namespace voldrin
