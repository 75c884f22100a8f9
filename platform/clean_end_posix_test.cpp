// A termination signal is a clean end at every instant: held back, it waits
// and then runs the clean end; one that comes while the clean end runs does
// not cut it short. Each case runs in a child process, which the signal ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/clean_end.h"
#include "platform/program.h"
#include "platform/terminal.h"

namespace voldrin {
namespace {

int g_report = -1;  // the child's end of the pipe

void say(const char* text) {
    ssize_t ignored = ::write(g_report, text, std::char_traits<char>::length(text));
    (void)ignored;
}

// Runs `body` in a child with the signal handlers installed and the hook
// set; what it and the hook said, and how it ended.
std::string run_child(void (*body)(), int& status) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        g_report = fds[1];
        install_signal_handlers();
        set_clean_end_hook([]() noexcept {
            say("end begins;");
            // A second signal while the end runs.
            ::kill(::getpid(), SIGQUIT);
            say("end done;");
        });
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return said;
}

TEST(CleanEnd, TerminationHeldBackWaitsThenEndsCleanlyAndWhole) {
    struct Case {
        const char* name;
        void (*body)();
        const char* said;
    };
    const Case cases[] = {
        {"held back, then let through",
         [] {
             hold_termination();
             ::kill(::getpid(), SIGTERM);
             say("still running;");
             let_termination_through();
             say("never;");
         },
         "still running;end begins;end done;"},
        {"while a scope holds it",
         [] {
             {
                 TerminationHeld held;
                 ::kill(::getpid(), SIGTERM);
                 say("scope ends;");
             }
             say("never;");
         },
         "scope ends;end begins;end done;"},
        {"the end run at the program's own end, a signal during it", [] { run_clean_end_hook(); },
         "end begins;end done;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        EXPECT_EQ(run_child(c.body, status), c.said);
        // The first signal's status; the program's own end then ends with
        // the signal that came during it.
        EXPECT_EQ(status, kExitSignalBase +
                              (std::string(c.name).find("own end") != std::string::npos ? SIGQUIT
                                                                                        : SIGTERM));
    }
}

}  // namespace
}  // namespace voldrin
