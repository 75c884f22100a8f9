// What the POSIX terminal layer offers the other POSIX edges: the spooler's
// wait that Ctrl-C, Ctrl-Z and a child's end cut short, and the signals a
// program start holds back for the program it starts.
#pragma once

#include <signal.h>

namespace voldrin {

// Waits until fd (none when -1) is ready for `events`, a signal came (Ctrl-C,
// a child that ended, a continue after Ctrl-Z) or timeout_ms passed. Returns
// the events that came on fd (0 when a signal or the time ended the wait).
short wait_for_descriptor_or_signal(int fd, short events, int timeout_ms);

// The terminal on standard input went away without a SIGHUP reaching the
// program (a launcher that ignores it passes none on): its end shows as a
// hang-up of the descriptor. The program then ends as on SIGHUP, which this
// notes for the console. Always false where standard input was no terminal.
bool input_hung_up();

// How many times the program was continued after Ctrl-Z so far;
// a wait with a time limit starts its time anew when this changes.
unsigned long times_continued();

// The terminal's signals (Ctrl-C, Ctrl-Z, Ctrl-\, SIGHUP, SIGTERM). Blocked
// across an exec, one that comes during a hand-over stays pending, and
// install_signal_handlers in the program started next lets it through once
// its handlers are in place.
sigset_t handover_signals();

}  // namespace voldrin
