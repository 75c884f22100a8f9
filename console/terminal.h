// The real terminal: standard input and output of the process.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"

namespace voldrin {

// On a terminal: clear is cursor home plus erase display; the console edits
// the answer line itself with a LineEditor (the keys it decodes: characters,
// whole UTF-8 ones included; Backspace and the terminal's erase character;
// Delete; Left, Right, Home, End; the terminal's kill and word-erase keys;
// Return; its end-of-file key, which never ends the session at a terminal;
// other escape sequences and Escape itself ignored), so that it always knows
// what the screen shows, and draws the screen again whole after its size
// changed. "Hit any key" reads one whole key (an arrow or function key with
// its escape sequence) in raw mode and leaves nothing of it behind. The
// terminal's modes as found are restored on every way out: exit, program
// start, Ctrl-Z (the screen is drawn again whole after fg, with the answer as
// typed so far) and the termination signals. With answers piped in, or
// output not a terminal, each answer line is echoed after its prompt when it
// ends; with output not a terminal, clear writes a form feed. Every echo is
// printable ASCII (see printable_echo). Input is read without read-ahead
// (never past the answer line) and output is buffered and written once per
// screen: before every read, before a program start and at exit. Ctrl-C
// throws BreakRequested at the next read or output; end of input throws
// InputEnded.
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
    // The terminal went away (a hang-up, the console window closed).
    static bool hung_up();
    void take_terminal();
    void show(std::string_view bytes);
    void leave_answer();
    std::string ended_answer();
    int read_byte(char& c);
    int next_byte(char& c);
    bool follow_byte(char& c);
    int read_key(EditKey& key);
    EditKey escape_key();

    std::string out_;
    // Everything written since the last clear: the current screen, drawn
    // again after the program was stopped and continued.
    std::string screen_;
    bool screen_from_clear_ = false;
    LineEditor editor_;
    bool editing_ = false;
    // A byte read after a key that turned out not to belong to it.
    int pushed_back_ = -1;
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
// found, move the cursor to the start of a new line and end the program at
// once with 128 plus the signal's number; SIGTSTP gives the terminal back
// while the program is stopped and takes it again on continue; a change of
// the terminal's size has the answer line drawn again. SIGXFSZ and SIGPIPE
// are ignored, so that an over-long write or a reader that went away fails
// the write instead of killing the program. Then the signals a program start
// held back for this program (Ctrl-C, Ctrl-Z, ... typed during the hand-over)
// are let through, and act at once. Call once at the start of main, after
// ensure_standard_descriptors.
void install_signal_handlers();

// True when Ctrl-C was pressed and the console has not taken it yet. Work
// that waits on something other than the console (the spooler) checks it,
// ends what it waits for, then calls take_break_request().
bool break_requested();
// Takes a pending Ctrl-C: throws BreakRequested.
void take_break_request();

}  // namespace voldrin
