// The real terminal: standard input and output of the process.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"

namespace voldrin {

// On a terminal: clear is cursor home plus erase display; the console edits
// the answer line itself (echo, Backspace, Ctrl-U, Ctrl-W, Ctrl-D on an empty
// line as end of input), so that it always knows what the screen shows;
// "hit any key" reads one whole key (an arrow or function key with its
// escape sequence) in raw mode and leaves nothing of it behind. The
// terminal's modes as found are restored on every way out: exit, program
// start, Ctrl-Z (the screen is drawn again whole after fg) and the
// termination signals. With answers piped in, each answer line is echoed
// after its prompt; with output not a terminal, clear writes a form feed.
// Every echo is printable ASCII (see printable_echo). Input is read without
// read-ahead (never past the answer line) and output is buffered and written
// once per screen: before every read, before a program start and at exit.
// Ctrl-C throws BreakRequested at the next read or output; end of input
// throws InputEnded.
class TerminalConsole : public Console {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    void flush() override;
    void release_terminal() override;

protected:
    void write(std::string_view bytes) override;
    void clear_screen() override;
    std::optional<std::string> read_line() override;
    void wait_for_key() override;

private:
    std::optional<std::string> read_terminal_line();
    void take_terminal();
    void echo(std::string_view bytes);
    void redraw(std::string_view answer);
    int read_byte(char& c, std::string_view answer);

    std::string out_;
    // Everything written since the last clear: the current screen, drawn
    // again after the program was stopped and continued.
    std::string screen_;
    bool input_is_terminal_;
    bool output_is_terminal_;
    bool modes_taken_ = false;
};

// Bytes as printable ASCII: printable characters as they are, a control
// character in caret notation (^@ ... ^_, ^? for DEL), a byte above 0x7E as
// "M-" followed by the same for its low seven bits.
std::string printable_bytes(std::string_view bytes);

// The echo of an answer as printable ASCII (printable_bytes), except that a
// carriage return that ends the line (a script with CR LF line ends) is kept.
std::string printable_echo(std::string_view answer);

// Installs the signal handlers: Ctrl-C only sets a flag (async-signal-safe);
// SIGHUP is end of input; SIGTERM and SIGQUIT restore the terminal's modes as
// found and end the program at once with 128 plus the signal's number;
// SIGTSTP gives the terminal back while the program is stopped and takes it
// again on continue. SIGXFSZ and SIGPIPE are ignored, so that an over-long
// write or a reader that went away fails the write instead of killing the
// program. Call once at the start of main, after ensure_standard_descriptors.
void install_signal_handlers();

}  // namespace voldrin
