/*
 * Keeps one hook and a flag: the first caller to swap the flag runs the hook, and setting a hook
 * rearms it.
 */
#include "platform/clean_end.h"

#include <atomic>

namespace voldrin {

namespace {

std::atomic<CleanEndHook> g_hook{nullptr};
std::atomic<bool> g_ran{false};

}  // namespace

void set_clean_end_hook(CleanEndHook hook) noexcept {
    g_hook.store(hook);
    g_ran.store(false);
}

void run_clean_end_hook() noexcept {
    // Held before the flag is swapped: a signal between the two would find the flag set and skip
    // the hook.
    TerminationHeld held;
    if (g_ran.exchange(true)) return;
    if (CleanEndHook hook = g_hook.load()) hook();
}

}  // namespace voldrin
