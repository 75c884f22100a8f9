// The work that every end of a session that is not a crash must do before
// the process goes: leaving through the menus, Ctrl-C, the end of input, a
// fatal report, SIGTERM, SIGQUIT and a hang-up. A hand-over to the other
// program of the pair is not an end: the session goes on.
//
// A termination signal (SIGTERM, SIGQUIT) is a clean end at every instant:
// it is held back wherever its handler could not end the session cleanly
// (while a write is under way, while the hook runs, from just before a
// hand-over until the next program knows what the session wrote), and acts
// as soon as it is let through.
#pragma once

namespace voldrin {

// The hook must be async-signal-safe: the termination signals run it from
// their handler.
using CleanEndHook = void (*)() noexcept;

// Sets the one hook (nullptr removes it).
void set_clean_end_hook(CleanEndHook hook) noexcept;

// Runs the hook, once, with the termination signals held back until it is
// done: later calls, from a handler that interrupted the first or after it,
// do nothing. Async-signal-safe.
void run_clean_end_hook() noexcept;

// Holds the termination signals back (they stay held across a hand-over's
// exec), and lets them through again, one that came meanwhile acting then.
// Nothing on Windows, which has no such signals.
void hold_termination() noexcept;
void let_termination_through() noexcept;

// Holds the termination signals back while it lives, and then puts back what
// was held before.
class TerminationHeld {
  public:
    TerminationHeld() noexcept;
    ~TerminationHeld();
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

  private:
    bool was_held_ = false;
};

}  // namespace voldrin
