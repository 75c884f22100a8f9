// Holding the termination signals back on POSIX: the signal mask.
#include <signal.h>

#include "platform/clean_end.h"

namespace voldrin {

namespace {

sigset_t termination_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGQUIT);
    return signals;
}

}  // namespace

void hold_termination() noexcept {
    const sigset_t signals = termination_signals();
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void let_termination_through() noexcept {
    const sigset_t signals = termination_signals();
    ::sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

TerminationHeld::TerminationHeld() noexcept {
    const sigset_t signals = termination_signals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &signals, &before);
    // SIGTERM answers for both signals, since the functions here block and unblock the two
    // together.
    was_held_ = sigismember(&before, SIGTERM) == 1;
}

TerminationHeld::~TerminationHeld() {
    // In nested scopes the inner one finds the signals already blocked and leaves them so; the
    // outermost unblocks them, and a pending signal then acts during that call.
    if (!was_held_) let_termination_through();
}

}  // namespace voldrin
