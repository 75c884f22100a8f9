// The terminal as the operating system gives it: standard input and output,
// the terminal's modes, its keys, its size, and the keys that act at once
// (Ctrl-C, a hang-up, Ctrl-Z). One file per platform carries it out; the
// console (console/terminal.h) reads answers and waits for keys through it.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal_keys.h"

namespace voldrin {

// Installs the signal handlers (POSIX) or the console control handler
// (Windows). POSIX: Ctrl-C only sets a flag (async-signal-safe); SIGHUP is a
// hang-up; SIGTERM and SIGQUIT restore the terminal's modes as found, move
// the cursor to the start of a new line and end the program at once with 128
// plus the signal's number; SIGTSTP gives the terminal back while the program
// is stopped and takes it again on continue; a change of the terminal's size
// is noted. SIGXFSZ and SIGPIPE are ignored, so that an over-long write or a
// reader that went away fails the write instead of killing the program. Then
// the signals a program start held back for this program (Ctrl-C, Ctrl-Z,
// ... typed during the hand-over) are let through, and act at once. Windows:
// Ctrl-C and Ctrl-Break set the flag; closing the console, logging off or
// shutting down is a hang-up. Call once at the start of main, after
// ensure_standard_descriptors.
void install_signal_handlers();

// True when Ctrl-C was pressed and nobody has taken it yet. Work that waits
// on something other than the console (the spooler) checks it, ends what it
// waits for, then calls take_break_request().
bool break_requested();
// Takes a pending Ctrl-C: throws BreakRequested.
void take_break_request();
// Forgets a pending Ctrl-C (it came during a wait that ends anyway).
void clear_break_request();

// The terminal went away (a hang-up, the console window closed).
bool hung_up();

// Throws away the keys typed and not yet read.
void discard_typed_keys();

namespace terminal {

// What the program's standard input and output are. Taken once, when the
// console starts.
struct Facts {
    bool input_is_terminal = false;
    bool output_is_terminal = false;
    // The terminal moves its cursor by escape sequences; not so with
    // TERM=dumb (an Emacs shell): no escape sequence is written at all.
    bool cursor_addressing = true;
    // Input is a terminal and output is not (VOLDRIN | tee log): what is
    // typed is shown on the terminal itself through write_echo.
    bool echo_on_terminal = false;
};
Facts open();

// Line: keys one at a time with no echo by the terminal, Return as the
// carriage return it is, the signal keys on. Key: the same, and Ctrl-S and
// Ctrl-Q are keys like any other.
enum class Modes { line, key };
void set_modes(Modes modes);
// The modes as the program found them.
void restore_modes();

// The screen's size; 80x25 when the terminal does not say.
ScreenSize screen_size();

// Writes the bytes to standard output and empties `out`. With
// stop_at_break, a Ctrl-C during a write that blocks stops it, and what was
// not written yet stays in `out`. Output that cannot be written (the
// terminal went away, a full disk behind a redirection) is dropped.
void write_output(std::string& out, bool stop_at_break);
// Writes the bytes to the terminal itself (Facts::echo_on_terminal).
void write_echo(std::string_view bytes);
// What moves the cursor from where it stands to the start of a new line,
// written if a termination signal ends the program (empty: the output
// ends a line already).
void note_line_end(std::string_view bytes);

// The next key at the terminal.
enum class Read {
    key,          // the key is there
    interrupted,  // a signal or event came first: check the flags, then read again
    ended,        // end of input, or the input is unreadable
};
Read next_key(EditKey& key);
// A key is there to be read at once (keys typed together, a paste).
bool key_waiting();

// One byte of input that is not a terminal (a script), never more.
Read next_byte(char& byte);

// The program was continued after Ctrl-Z since the last call: the screen
// needs drawing again.
bool take_resumed();

// What draws the screen again after the program was continued while it
// waits on something other than the terminal (a printout on its way); set
// by the console, nullptr for none. It must not throw.
using RedrawHook = void (*)(void* context);
void set_redraw_hook(RedrawHook hook, void* context);
// Run by such a wait when the program was continued: the hook, if the
// screen needs drawing again.
void redraw_after_continue();
// The screen's size changed since the last call.
bool take_resized();

// Before a program start: the line feed of a CR LF Return read last is no
// Return of the program started next. True when the terminal keeps this
// program's modes for the program started next, which is told the modes as
// found (POSIX: a Return typed in between stays a Return); false when the
// caller gives the terminal back as found (Windows).
bool pass_on_keys();

// Waits the milliseconds, or less if Ctrl-C or a hang-up comes.
void pause(int milliseconds);

}  // namespace terminal

}  // namespace voldrin
