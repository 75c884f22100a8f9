// The real terminal: standard input and output of the process.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "platform/terminal.h"

namespace voldrin {

// On a terminal: clear is cursor home plus erase display; the console edits
// the answer line itself with a LineEditor (the keys the terminal layer
// decodes: characters, whole UTF-8 ones included; Backspace and the
// terminal's erase character; Delete; Left, Right, Home, End and their
// readline keys; a word back and forward; the terminal's kill and
// word-erase keys, Alt-d, Alt-Backspace, Ctrl-K and Ctrl-Y; Ctrl-T; Ctrl-L;
// Return; its end-of-file key, which deletes under the cursor and never ends
// the session at a terminal; other escape sequences, control keys and
// Escape itself ignored), so that it always knows what the screen shows, and
// draws the screen again whole after its size changed. A terminal without
// cursor addressing (TERM=dumb) gets no escape sequence: a new screen starts
// with a blank line, and the answer is edited with Backspace alone. "Hit any
// key" reads one whole key (an arrow or function key with its escape
// sequence) and leaves nothing of it behind. The terminal's modes as found
// are restored on every way out: exit, Ctrl-Z (the screen is drawn again
// whole after fg, with the answer as typed so far, at a prompt or at a
// printout's wait) and the termination signals; a program start gives them
// back, or on POSIX keeps the terminal in the planner's modes and passes the
// modes as found on to the program started next. With answers piped in, or output not a terminal,
// each answer line is echoed after its prompt when it ends; with output not a terminal, clear
// writes a form feed, and keys typed at the terminal are shown on it while the answer is typed.
// Every echo is printable ASCII (see printable_echo). Input is read without read-ahead (never past
// the answer line) and output is buffered and written once per screen: before every read, before a
// program start and at exit. Ctrl-C throws BreakRequested at the next read or output; end of input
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
    std::optional<std::string> read_script_line();
    void take_terminal();
    void show(std::string_view bytes);
    void draw_screen_again();
    void leave_answer();
    std::string ended_answer();

    terminal::Facts facts_;
    std::string out_;
    // Everything written since the last clear: the current screen, drawn
    // again after the program was stopped and continued.
    std::string screen_;
    bool screen_from_clear_ = false;
    // The last byte written ended a line (or nothing was written yet).
    bool at_line_start_ = true;
    LineEditor editor_;
    bool editing_ = false;
    bool modes_taken_ = false;
};

// Bytes as printable ASCII: printable characters as they are, a control
// character in caret notation (^@ ... ^_, ^? for DEL), a byte above 0x7E as
// "M-" followed by the same for its low seven bits.
std::string printable_bytes(std::string_view bytes);

// The echo of an answer as printable ASCII (printable_bytes), except that a
// carriage return that ends the line (a script with CR LF line ends) is kept.
std::string printable_echo(std::string_view answer);

}  // namespace voldrin
