// The wait while a printout goes to the spooler, in a real terminal: keys
// typed meanwhile, and every way the wait can be cut short (Ctrl-C, a
// hang-up, SIGTERM) ending the spooler with everything it started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/planner_files.h"
#include "support/process.h"
#include "support/tmux_pane.h"

namespace voldrin::test {
namespace {

using namespace std::chrono_literals;

const std::string kPrintPrompt = "PRINTER READY? - PRESS RETURN TO PRINT ILLUSTRATION";
const std::string kPrinting = "PRINTING IN PROCESS, WAIT FOR NEW SCREEN";

// The module with the saved case, the stand-in `lp` first on PATH; the pane
// shows the print prompt of the illustration.
struct PrintWait {
    TempDir dir;
    std::unique_ptr<tmux::Pane> pane;

    // `launcher`: shell words run before the module; `interactive`: the
    // module is started from an interactive shell with job control.
    explicit PrintWait(const std::string& lp_body, const std::string& launcher = "",
                       bool interactive = false) {
        write_control(dir, {.module_request = module_request::fresh_start,
                            .analysis_mode = kCurrentMode,
                            .program_mode = kRegularMode,
                            .handover_code = handover_code::back_to_shell,
                            .printer_setup = kLaserPrinter});
        write_data_set_in(dir, saved_case());
        ::mkdir(dir.file("bin").c_str(), 0755);
        // The stand-in notes its process group and the planner's process.
        dir.write("bin/lp",
                  "#!/bin/sh\necho $PPID > planner-pid\nps -o pgid= -p $$ > lp-group\n" + lp_body);
        ::chmod(dir.file("bin/lp").c_str(), 0755);
        const std::string command = launcher + "PATH=" + shell_quoted(dir.file("bin")) +
                                    ":$PATH; VOLDRIN_PRINT_FORMAT=text; export "
                                    "VOLDRIN_PRINT_FORMAT; trap : INT; " +
                                    shell_quoted(VOLDRINM_BIN);
        if (!interactive) {
            pane = std::make_unique<tmux::Pane>(dir, tmux::noting_status(command));
            return;
        }
        pane = std::make_unique<tmux::Pane>(dir, "env PS1='$ ' bash --norc --noprofile -i");
        if (!pane->wait_for_text("$")) return;
        pane->type(command + "; echo \"status $?\" > status");
        pane->keys({"Enter"});
    }

    // Return at the options prompt, then at the print prompt: the job goes
    // to the stand-in. False when the module did not get that far.
    bool print() {
        if (!pane->ok() || !pane->wait_for_text("Press Return")) return false;
        pane->keys({"Enter"});
        if (!pane->wait_for_text(kPrintPrompt)) return false;
        pane->keys({"Enter"});
        return tmux::wait_until(
            [&] { return dir.read("lp-group").find('\n') != std::string::npos; }, 10s);
    }
    pid_t group() const { return static_cast<pid_t>(std::stol(dir.read("lp-group"))); }
    pid_t planner() const { return static_cast<pid_t>(std::stol(dir.read("planner-pid"))); }
    std::string status() {
        tmux::wait_until([&] { return dir.read("status").find('\n') != std::string::npos; }, 20s);
        return dir.read("status");
    }
};

// The spooler's process group has no process left.
bool group_gone(pid_t group) {
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// Return pressed three times while the job is on its way: one printout, and
// the screen after it waits for its own answer.
TEST(PrintWaitInTmux, ReturnsTypedDuringThePrintAreDropped) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    PrintWait w("sleep 2\nmkdir -p lp-jobs\ncat > \"lp-jobs/job-$$\"\n");
    ASSERT_TRUE(w.print()) << w.pane->text();
    ASSERT_TRUE(w.pane->wait_for_text(kPrinting)) << w.pane->text();
    for (int i = 0; i < 3; ++i) {
        w.pane->keys({"Enter"});
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(
        tmux::wait_until([&] { return !lp_jobs(w.dir).empty() || w.dir.exists("lp-jobs"); }));
    // The module screen after the print, its prompt untouched by the Returns.
    ASSERT_TRUE(w.pane->wait_for_text("CAPITAL NEEDS PLANNING MODULE")) << w.pane->text();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(w.pane->text().find(kPrintPrompt), std::string::npos) << w.pane->text();
    int jobs = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(w.dir.file("lp-jobs"), ignored)) {
        (void)entry;
        ++jobs;
    }
    EXPECT_EQ(jobs, 1);
}

// The wait cut short: the spooler's whole group is ended and reaped, so that
// nothing of the printout arrives later, and the program ends as the manual
// says, at once.
TEST(PrintWaitInTmux, CutShortTheSpoolerEndsWithAllItStarted) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        const char* name;
        const char* lp;
        const char* cut;  // "C-c", or a signal for the planner
        const char* status;
        const char* shown;
    } cases[] = {
        {"a wrapper that hands the job on later, Ctrl-C", "cat | (sleep 5; cat > out)\n", "C-c",
         "status 3\n", "*Break*"},
        {"a wrapper that leaves a sleep, Ctrl-C", "cat > /dev/null\nsh -c 'sleep 60'\n", "C-c",
         "status 3\n", "*Break*"},
        {"a hang-up", "cat | (sleep 5; cat > out)\n", "HUP", "status 2\n", ""},
        {"SIGTERM", "cat > /dev/null\nsh -c 'sleep 60'\n", "TERM", "status 143\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintWait w(c.lp);
        ASSERT_TRUE(w.print()) << w.pane->text();
        std::this_thread::sleep_for(500ms);
        const pid_t group = w.group();
        ASSERT_FALSE(group_gone(group));
        if (std::string(c.cut) == "C-c") {
            w.pane->keys({"C-c"});
            ASSERT_TRUE(w.pane->wait_for_text(c.shown)) << w.pane->text();
            EXPECT_TRUE(tmux::wait_until([&] { return group_gone(group); }, 3s));
            // The key the report waits for; one pressed during its short
            // pause is thrown away, so again until it ends.
            tmux::wait_until(
                [&] {
                    w.pane->keys({"q"});
                    return w.dir.exists("status");
                },
                5s, 300ms);
        } else {
            ::kill(w.planner(), std::string(c.cut) == "HUP" ? SIGHUP : SIGTERM);
        }
        // Well within the spooler's 30 s.
        EXPECT_TRUE(tmux::wait_until([&] { return w.dir.exists("status"); }, 5s)) << w.pane->text();
        EXPECT_EQ(w.status(), c.status) << w.pane->text();
        // Killed, and gone once the system has collected what the ended
        // spooler's shell had started.
        EXPECT_TRUE(tmux::wait_until([&] { return group_gone(group); }, 3s));
        EXPECT_FALSE(w.dir.exists("out"));
    }
}

// A job the spooler did not take whole is never printed, and a terminal
// that goes away ends the wait at once, also where no SIGHUP reaches the
// planner (a launcher that ignores it passes none on); after Ctrl-Z, fg
// draws the wait's screen again.
TEST(PrintWaitInTmux, NothingPrintedThatWasNotTakenWholeAndTheWaitFollowsTheTerminal) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        const char* name;
        const char* lp;
        const char* launcher;
        const char* act;  // "fault", "close", "suspend"
        const char* status;
    } cases[] = {
        {"a wrapper that leaves the job to a child and ends at once",
         "(sleep 1; cat > out) &\nexit 0\n", "", "fault", "status 1\n"},
        {"the terminal closed under a launcher that ignores SIGHUP", "cat | (sleep 5; cat > out)\n",
         "trap '' HUP; ", "close", "status 2\n"},
        // (The shell goes on with its command line at the Ctrl-Z: no status.)
        {"Ctrl-Z and fg at the wait", "sleep 2\ncat > out\n", "", "suspend", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string act = c.act;
        PrintWait w(c.lp, c.launcher, act == "suspend");
        ASSERT_TRUE(w.print()) << w.pane->text();
        const pid_t group = w.group();
        if (act == "fault") {
            ASSERT_TRUE(w.pane->wait_for_text("Device fault")) << w.pane->text();
            EXPECT_TRUE(tmux::wait_until([&] { return group_gone(group); }, 3s));
            tmux::wait_until(
                [&] {
                    w.pane->keys({"q"});
                    return w.dir.exists("status");
                },
                5s, 300ms);
        } else if (act == "close") {
            std::this_thread::sleep_for(300ms);
            w.pane.reset();
        } else {
            ASSERT_TRUE(w.pane->wait_for_text(kPrinting)) << w.pane->text();
            w.pane->keys({"C-z"});
            ASSERT_TRUE(w.pane->wait_for_text("Stopped")) << w.pane->text();
            w.pane->type("clear; fg");
            w.pane->keys({"Enter"});
            // The wait's screen again, alone, while the printout is on its way.
            ASSERT_TRUE(w.pane->wait_for([](const std::string& t) {
                return t.find(kPrinting) != std::string::npos && t.find("fg") == std::string::npos;
            })) << w.pane->text();
            EXPECT_FALSE(w.dir.exists("out"));
            ASSERT_TRUE(w.pane->wait_for_text("CAPITAL NEEDS PLANNING MODULE")) << w.pane->text();
            EXPECT_TRUE(w.dir.exists("out"));
            w.pane->type("5");
            w.pane->keys({"Enter"});
        }
        if (c.status) {
            EXPECT_TRUE(tmux::wait_until([&] { return w.dir.exists("status"); }, 8s));
            EXPECT_EQ(w.status(), c.status);
        }
        EXPECT_TRUE(tmux::wait_until([&] { return group_gone(group); }, 3s));
        if (act != "suspend") {
            std::this_thread::sleep_for(1500ms);
            EXPECT_FALSE(w.dir.exists("out"));
        }
    }
}

}  // namespace
}  // namespace voldrin::test
