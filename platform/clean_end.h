// The work that every end of a session that is not a crash must do before
// the process goes: leaving through the menus, Ctrl-C, the end of input, a
// fatal report, SIGTERM, SIGQUIT and a hang-up. A hand-over to the other
// program of the pair is not an end: the session goes on.
#pragma once

namespace voldrin {

// The hook must be async-signal-safe: the termination signals run it from
// their handler.
using CleanEndHook = void (*)() noexcept;

// Sets the one hook (nullptr removes it).
void set_clean_end_hook(CleanEndHook hook) noexcept;

// Runs the hook, once: later calls, from a handler that interrupted the
// first or after it, do nothing. Async-signal-safe.
void run_clean_end_hook() noexcept;

}  // namespace voldrin
