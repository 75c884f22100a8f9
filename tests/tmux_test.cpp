// The real terminal layer in a real terminal: the probe program runs in an
// 80x25 tmux pane; keys are sent as a user would type them and the pane is
// read back as the user would see it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "support/expected_texts.h"
#include "support/planner_files.h"
#include "support/process.h"
#include "support/tmux_pane.h"

namespace voldrin::test {
namespace {

using tmux::wait_until;

TEST(TerminalInTmux, PromptsBackspaceClearBreakAndModesRestored) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string probe = std::string(TEST_PROGRAMS_DIR) + "/term_probe";
    // The shell survives the Ctrl-C meant for the program (a trap, unlike an
    // ignored signal, is not passed on to the program).
    const std::string command = "trap : INT; stty -a > stty-before; " + shell_quoted(probe) +
                                "; echo \"status $?\"; " + shell_quoted(probe) +
                                "; echo \"status $?\"; stty -a > stty-after; echo FINISHED; "
                                "exec sleep 600";
    tmux::Pane pane(dir, "sh -c " + shell_quoted(command));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";

    // The prompt keeps its trailing blanks; the answer follows on its row.
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    pane.type("ask");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Press Return:")) << pane.text();
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("number 5")) << pane.text();
    EXPECT_TRUE(pane.has_row(kMainMenuPrompt + "5")) << pane.text();

    // Backspace erases the last character typed.
    ASSERT_TRUE(pane.wait_for_text("Text:")) << pane.text();
    pane.type("abx");
    pane.keys({"BSpace"});
    pane.type("c");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("status 0")) << pane.text();
    EXPECT_TRUE(pane.has_row("Text:  abc")) << pane.text();
    EXPECT_TRUE(pane.has_row("text [abc]")) << pane.text();

    // Clear screen: the new screen starts at the top row, the old one is gone.
    ASSERT_TRUE(pane.wait_for_text("status 0\nMode:")) << pane.text();
    pane.type("screens");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Press Return:")) << pane.text();
    EXPECT_TRUE(pane.has_row("OLD SCREEN")) << pane.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Waiting:")) << pane.text();
    std::vector<std::string> rows = pane.rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "NEW SCREEN");
    EXPECT_EQ(rows[1], "Waiting:");
    EXPECT_EQ(pane.text().find("OLD SCREEN"), std::string::npos) << pane.text();

    // Ctrl-C at a prompt is the break.
    pane.type("half an answer");
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system")) << pane.text();
    EXPECT_TRUE(pane.wait_for_text("*Break*")) << pane.text();
    EXPECT_EQ(pane.text().find("done ["), std::string::npos) << pane.text();
    // One key ends it; keys typed before the report was shown are discarded,
    // so keep pressing until the program has gone.
    EXPECT_TRUE(pane.wait_for([&](const std::string& t) {
        if (t.find("status 3") != std::string::npos) return true;
        pane.type("q");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return false;
    })) << pane.text();

    ASSERT_TRUE(pane.wait_for_text("FINISHED")) << pane.text();
    std::string before = dir.read("stty-before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(dir.read("stty-after"), before);
    EXPECT_FALSE(dir.exists("OPNS.CTR"));
}

TEST(TerminalInTmux, ClosedTerminalEndsTheProgramWithoutWritingAFile) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string probe = std::string(TEST_PROGRAMS_DIR) + "/term_probe";
    // The shell outlives the terminal to note how the program ended.
    const std::string command =
        "trap '' HUP; " + shell_quoted(probe) + "; echo \"status $?\" > ended";
    {
        tmux::Pane pane(dir, "sh -c " + shell_quoted(command));
        ASSERT_TRUE(pane.ok()) << "tmux did not start";
        ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
        pane.type("save");
        pane.keys({"Enter"});
        ASSERT_TRUE(pane.wait_for_text("Module request:")) << pane.text();
        pane.type("2");  // typed, but the terminal goes before Return
    }
    wait_until([&] { return dir.exists("ended"); }, std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(dir.read("ended"), "status 2\n");
    EXPECT_FALSE(dir.exists("OPNS.CTR"));
}

}  // namespace
}  // namespace voldrin::test

namespace voldrin::test {
namespace {

// What the pane shows: its rows as written and where the cursor stands.
struct Pane {
    std::vector<std::string> rows;
    std::pair<int, int> cursor;

    std::string text() const {
        std::string all;
        for (size_t r = 0; r < rows.size(); ++r)
            all += std::to_string(r + 1) + "|" + rows[r] + "|\n";
        return all + "cursor at column " + std::to_string(cursor.first + 1) + ", row " +
               std::to_string(cursor.second + 1) + "\n";
    }
    bool contains(const std::string& wanted) const {
        for (const auto& r : rows) {
            if (r.find(wanted) != std::string::npos) return true;
        }
        return false;
    }
    // The program waits at this prompt: it stands alone on the row (0-based),
    // trailing blanks included, with the cursor right after it.
    bool waits_at(int row, const std::string& prompt) const {
        return rows[static_cast<size_t>(row)] == prompt &&
               cursor == std::pair<int, int>{static_cast<int>(prompt.size()), row};
    }
};

// Polls the pane until the condition holds (true) or the deadline passes
// (false); `last` is what the pane showed at the end.
bool wait_for_pane(tmux::Pane& pane, const std::function<bool(const Pane&)>& holds, Pane& last,
                   int seconds = 20) {
    return wait_until(
        [&] {
            last = Pane{pane.raw_rows(), pane.cursor()};
            return holds(last);
        },
        std::chrono::seconds(seconds), std::chrono::milliseconds(25));
}

bool wait_for_file(const TempDir& dir, const std::string& name, int seconds = 20) {
    if (!wait_until([&] { return dir.exists(name); }, std::chrono::seconds(seconds),
                    std::chrono::milliseconds(25))) {
        return false;
    }
    // The shell writes the line right after creating the file.
    wait_until([&] { return dir.read(name).find('\n') != std::string::npos; },
               std::chrono::seconds(2), std::chrono::milliseconds(10));
    return true;
}

// The real pair of programs in a real 80x25 terminal: the introduction, the
// main menu, the hand-over to the module by exec and back, and the exit, read
// off the pane row by row as the user sees them.
TEST(TerminalInTmux, RealProgramsHandOverAndLeaveTheTerminalAsFound) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string command = "stty -a > stty-before; " + shell_quoted(VOLDRIN_BIN) +
                                "; echo $? > status; stty -a > stty-after; exec sleep 600";
    tmux::Pane pane(dir, "sh -c " + shell_quoted(command));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";

    const std::string banner =
        "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
    const std::string divider(80, '-');
    const std::string title = "KOVAR - CAPITAL NEEDS FINANCIAL PLANNER - REGULAR MODE";
    const std::string module_heading = "          CAPITAL NEEDS PLANNING MODULE          CURRENT";
    const std::string options_prompt =
        "TYPE OPTION # DESIRED & PRESS RETURN (Just Press Return to Print Report):.. ";
    Pane shown;

    // The introduction: the banner on the top row, the start-up prompt with
    // its two trailing blanks on row 23 and the cursor after them.
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(22, kStartUpPrompt); }, shown))
        << shown.text();
    EXPECT_EQ(shown.rows[0], banner) << shown.text();
    EXPECT_EQ(shown.rows[21], "Type 1 & Press Return for DEMONSTRATION Program or") << shown.text();
    EXPECT_EQ(shown.rows[23], "") << shown.text();

    // Return alone: REGULAR. The main menu on a cleared screen: a divider of
    // exactly 80 hyphens fills the top row and the title follows on the next.
    auto main_menu_waits = [&](const Pane& p) {
        return p.rows[0] == divider && p.rows[1] == title && p.waits_at(17, kMainMenuPrompt);
    };
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_pane(pane, main_menu_waits, shown)) << shown.text();
    EXPECT_EQ(shown.rows[2], divider) << shown.text();
    EXPECT_EQ(shown.rows[3], "MAIN MENU OF OPTIONS:") << shown.text();
    EXPECT_FALSE(shown.contains("* * *")) << shown.text();
    EXPECT_FALSE(shown.contains("Just Press Return")) << shown.text();
    for (size_t r = 18; r < shown.rows.size(); ++r) EXPECT_EQ(shown.rows[r], "") << shown.text();

    // Option 2: the shell starts the module, which shows its one-column
    // screen with the options prompt on row 24.
    pane.type("2");
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(23, options_prompt); }, shown))
        << shown.text();
    EXPECT_EQ(shown.rows[0], std::string(79, '-')) << shown.text();
    EXPECT_EQ(shown.rows[1], module_heading) << shown.text();
    EXPECT_EQ(shown.rows[3], "          MONTHLY INCOME REQUIRED:............ $        0")
        << shown.text();
    EXPECT_EQ(shown.rows[24], "") << shown.text();
    EXPECT_FALSE(shown.contains("MAIN MENU OF OPTIONS")) << shown.text();

    // Option 3: back without saving; the module starts the shell anew, which
    // goes straight to the main menu, and the terminal still takes answers.
    pane.type("3");
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return main_menu_waits(p) && !p.contains("PLANNING MODULE"); },
        shown))
        << shown.text();

    // Option 5: the exit screen, a normal end, the terminal's modes as found.
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_file(dir, "status")) << pane.text();
    EXPECT_EQ(dir.read("status"), "0\n");
    ASSERT_TRUE(wait_for_pane(
        pane,
        [&](const Pane& p) { return p.contains(" You may turn off your system. Thank You."); },
        shown))
        << shown.text();
    EXPECT_EQ(shown.rows[0], banner) << shown.text();
    EXPECT_TRUE(std::find(shown.rows.begin(), shown.rows.end(),
                          " You may turn off your system. Thank You.") != shown.rows.end())
        << shown.text();
    ASSERT_TRUE(wait_for_file(dir, "stty-after"));
    std::string before = dir.read("stty-before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(dir.read("stty-after"), before);

    // The exit left nothing pending: a fresh start of the module next, no hand-over.
    ASSERT_EQ(dir.read(kControlFileName).size(), 27u);
    EXPECT_PRED_FORMAT2(same_record, control_of(dir),
                        (ControlRecord{.module_request = module_request::fresh_start,
                                       .analysis_mode = kCurrentMode,
                                       .program_mode = kRegularMode,
                                       .handover_code = handover_code::none}));
}

const std::string kProbe = std::string(TEST_PROGRAMS_DIR) + "/term_probe";

// The program waits for its one key: the terminal is in the raw mode of that
// wait (Ctrl-S and Ctrl-Q are keys like any other), which it enters after the
// typed-ahead keys have been thrown away.
bool waits_for_a_key(const std::string& tty) {
    int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    termios modes{};
    bool got = ::tcgetattr(fd, &modes) == 0;
    ::close(fd);
    return got && (modes.c_lflag & ICANON) == 0 && (modes.c_iflag & IXON) == 0;
}

// SIGTERM (a closed terminal tab, kill, a logout) and Ctrl-\ at a prompt or
// during the raw "any key" wait: the program ends at once with 128 plus the
// signal, the terminal's modes as found, the cursor on a new line, no file
// written.
TEST(TerminalInTmux, TerminationSignalsLeaveTheModesAsFound) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        std::string mode;  // the probe's first answer
        bool at_key_wait;  // else at the prompt that follows the answer
        std::string key;   // sent instead of SIGTERM when set
        std::string status;
    };
    for (const Case& c :
         {Case{"ask", false, "", "status 143"}, Case{"missing", true, "", "status 143"},
          Case{"ask", false, "C-\\", "status 131"}}) {
        SCOPED_TRACE(c.mode + " " + c.key);
        TempDir dir;
        // The shell outlives the Ctrl-\ meant for the program.
        const std::string command =
            "trap : QUIT; stty -a > stty-before; sh -c 'echo $$ > pid; exec " +
            shell_quoted(kProbe) +
            "'; echo \"status $?\" > status; stty -a > stty-after; "
            "printf AFTER; exec sleep 600";
        tmux::Pane pane(dir, "sh -c " + shell_quoted(command));
        ASSERT_TRUE(pane.ok()) << "tmux did not start";
        ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
        pane.type(c.mode);
        pane.keys({"Enter"});
        if (c.at_key_wait) {
            ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system")) << pane.text();
            ASSERT_TRUE(wait_until([&] { return waits_for_a_key(pane.tty()); }));
        } else {
            ASSERT_TRUE(pane.wait_for_text("Press Return:")) << pane.text();
            pane.type("12");
            ASSERT_TRUE(pane.wait_for_text("Press Return:  12")) << pane.text();
        }
        if (c.key.empty()) {
            ASSERT_TRUE(wait_for_file(dir, "pid"));
            ::kill(std::stoi(dir.read("pid")), SIGTERM);
        } else {
            pane.keys({c.key});
        }
        ASSERT_TRUE(wait_for_file(dir, "stty-after")) << pane.text();
        EXPECT_EQ(dir.read("status"), c.status + "\n");
        EXPECT_EQ(dir.read("stty-after"), dir.read("stty-before"));
        EXPECT_FALSE(dir.exists("OPNS.CTR"));
        // What the shell writes next starts a row of its own.
        EXPECT_TRUE(pane.wait_for([](const std::string& t) {
            return t.find("\nAFTER\n") != std::string::npos;
        })) << pane.text();
    }
}

// Ctrl-Z at the main menu with an answer half typed, then fg in the user's
// shell: the whole screen is back as it was, the answer too, and Return
// takes it.
TEST(TerminalInTmux, CtrlZThenFgDrawsTheScreenAgainAndKeepsTheAnswer) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    tmux::Pane pane(dir, "env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_TRUE(pane.wait_for_text("$")) << pane.text();
    pane.type("stty -a > stty-before; " + shell_quoted(VOLDRIN_BIN));
    pane.keys({"Enter"});

    Pane shown;
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.contains("REGULAR Program:"); }, shown))
        << shown.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(17, kMainMenuPrompt); }, shown))
        << shown.text();
    pane.type("5");
    Pane before;
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(17, kMainMenuPrompt + "5"); }, before))
        << before.text();

    pane.keys({"C-z"});
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.contains("Stopped"); }, shown))
        << shown.text();
    // While stopped the terminal has its modes as found.
    pane.type("stty -a > stty-stopped");
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_file(dir, "stty-stopped"));
    pane.type("fg");
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.rows == before.rows && p.cursor == before.cursor; },
        shown))
        << "before:\n"
        << before.text() << "after:\n"
        << shown.text();

    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_pane(
        pane,
        [&](const Pane& p) { return p.contains(" You may turn off your system. Thank You."); },
        shown))
        << shown.text();
    pane.type("echo \"status $?\" > status");
    pane.keys({"Enter"});
    ASSERT_TRUE(wait_for_file(dir, "status")) << pane.text();
    EXPECT_EQ(dir.read("status"), "status 0\n");
    EXPECT_EQ(dir.read("stty-stopped"), dir.read("stty-before"));
}

// Ctrl-Z and fg, again and again, bring the planner back each time, started
// by itself or from a launcher script that does not exec it (the launcher
// stops at the same Ctrl-Z, and its shell may take the terminal back before
// the planner gives it up); the terminal has its modes as found while the
// planner is stopped and after it ends.
TEST(TerminalInTmux, CtrlZAndFgBringThePlannerBackEveryTime) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        const char* name;
        std::string command;
    } cases[] = {
        {"started itself", shell_quoted(VOLDRIN_BIN)},
        {"from a launcher", "sh -c " + shell_quoted(shell_quoted(VOLDRIN_BIN) + "; true")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        tmux::Pane pane(dir, "env PS1='$ ' bash --norc --noprofile -i");
        ASSERT_TRUE(pane.ok()) << "tmux did not start";
        ASSERT_TRUE(pane.wait_for_text("$")) << pane.text();
        pane.type("stty -a > stty-before; " + c.command);
        pane.keys({"Enter"});
        Pane shown;
        ASSERT_TRUE(wait_for_pane(
            pane, [&](const Pane& p) { return p.contains("REGULAR Program:"); }, shown))
            << shown.text();
        pane.keys({"Enter"});
        ASSERT_TRUE(wait_for_pane(
            pane, [&](const Pane& p) { return p.waits_at(17, kMainMenuPrompt); }, shown))
            << shown.text();
        Pane before;
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            pane.keys({"x"});
            ASSERT_TRUE(wait_for_pane(
                pane, [&](const Pane& p) { return p.waits_at(17, kMainMenuPrompt + "x"); }, before))
                << before.text();
            pane.keys({"C-z"});
            ASSERT_TRUE(wait_for_pane(
                pane, [&](const Pane& p) { return p.cursor.second != 17 && p.contains("$"); },
                shown))
                << shown.text();
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 3 * 20));
            pane.type("clear; fg");
            pane.keys({"Enter"});
            ASSERT_TRUE(wait_for_pane(
                pane,
                [&](const Pane& p) { return p.rows == before.rows && p.cursor == before.cursor; },
                shown, 5))
                << "before:\n"
                << before.text() << "after:\n"
                << shown.text();
            pane.keys({"BSpace"});
        }
        pane.type("5");
        pane.keys({"Enter"});
        ASSERT_TRUE(wait_for_pane(
            pane,
            [&](const Pane& p) { return p.contains(" You may turn off your system. Thank You."); },
            shown))
            << shown.text();
        pane.type("stty -a > stty-after");
        pane.keys({"Enter"});
        ASSERT_TRUE(wait_for_file(dir, "stty-after")) << pane.text();
        EXPECT_EQ(dir.read("stty-after"), dir.read("stty-before"));
    }
}

// An arrow or function key at "Hit any key to return to system" is one key:
// the program ends on it and the next program reading the terminal gets
// nothing of its escape sequence.
TEST(TerminalInTmux, ArrowKeyAtTheFatalReportLeavesNothingBehind) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    for (const std::string key : {"Up", "F5"}) {
        SCOPED_TRACE(key);
        TempDir dir;
        // What is left in the terminal's input is read within half a second.
        const std::string command = shell_quoted(kProbe) +
                                    "; echo \"status $?\" > status; stty -icanon min 0 time 5; "
                                    "cat > leftover; stty icanon; echo CHECKED > checked; "
                                    "exec sleep 600";
        tmux::Pane pane(dir, "sh -c " + shell_quoted(command));
        ASSERT_TRUE(pane.ok()) << "tmux did not start";
        ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
        pane.type("missing");
        pane.keys({"Enter"});
        ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system")) << pane.text();
        ASSERT_TRUE(wait_until([&] { return waits_for_a_key(pane.tty()); }));
        pane.keys({key});
        ASSERT_TRUE(wait_for_file(dir, "checked")) << pane.text();
        EXPECT_EQ(dir.read("status"), "status 1\n");
        EXPECT_EQ(dir.read("leftover"), "");
    }
}

}  // namespace
}  // namespace voldrin::test

namespace voldrin::test {
namespace {

// A step of typing: literal text, a key by its tmux name, bytes by their
// hexadecimal codes, a pause, or text written to the terminal from outside
// the program (which the program does not know is on the screen).
struct Typed {
    enum How { literal, key, bytes, pause, scribble } how;
    std::string keys;
    int pause_ms = 0;
};
Typed text(const std::string& s) {
    return {Typed::literal, s};
}
Typed press(const std::string& key) {
    return {Typed::key, key};
}
Typed bytes(const std::string& hex) {
    return {Typed::bytes, hex};
}
Typed pause_ms(int ms) {
    return {Typed::pause, "", ms};
}
Typed scribble(const std::string& s) {
    return {Typed::scribble, s};
}

// A pane's command: the command, then its exit status noted in the file
// "status".
std::string noting_status(const std::string& command) {
    return "sh -c " + shell_quoted(command + "; echo \"status $?\" > status; exec sleep 600");
}

// VOLDRIN has started in the pane: Return at the start-up prompt, and the
// main menu waits for its answer.
bool reach_main_menu(tmux::Pane& pane, Pane& shown) {
    if (!wait_for_pane(
            pane, [&](const Pane& p) { return p.contains("REGULAR Program:"); }, shown)) {
        return false;
    }
    pane.keys({"Enter"});
    return wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(17, kMainMenuPrompt); }, shown);
}

// Types the text and Return.
void enter(tmux::Pane& pane, const std::string& text) {
    pane.type(text);
    pane.keys({"Enter"});
}

// The status the pane's command ended with (noting_status), "" when it has
// not ended in time.
std::string ended_with(const TempDir& dir) {
    return wait_for_file(dir, "status") ? dir.read("status") : std::string();
}

void type_into(tmux::Pane& pane, const std::vector<Typed>& steps) {
    for (const Typed& step : steps) {
        switch (step.how) {
            case Typed::literal:
                pane.type(step.keys);
                break;
            case Typed::key:
                pane.keys({step.keys});
                break;
            case Typed::bytes: {
                std::vector<std::string> args{"-H"};
                std::istringstream codes(step.keys);
                for (std::string code; codes >> code;) args.push_back(code);
                pane.keys(args);
                break;
            }
            case Typed::pause:
                std::this_thread::sleep_for(std::chrono::milliseconds(step.pause_ms));
                break;
            case Typed::scribble: {
                const int fd = ::open(pane.tty().c_str(), O_WRONLY | O_NOCTTY);
                if (fd >= 0) {
                    ssize_t written = ::write(fd, step.keys.data(), step.keys.size());
                    (void)written;
                    ::close(fd);
                }
                break;
            }
        }
    }
}

// The keys of a line editor at an answer, each case at a fresh prompt: the
// row as shown before Return, with the cursor where the keys left it, then
// the answer the program took.
TEST(TerminalInTmux, EditingKeysWorkOnWholeCharacters) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        std::string name;
        std::vector<Typed> steps;
        std::string shown;  // after "Text:  "
        int cursor_column;  // 0-based
        std::string taken;
    };
    const std::string prompt = "Text:  ";
    const std::vector<Case> cases = {
        // Letters beyond ASCII shown as they are, a wide one in two cells.
        {"utf-8 and backspace",
         {text("\xc3\xa9\xe2\x82\xac"
               "x"),
          press("BSpace")},
         "\xc3\xa9\xe2\x82\xac",
         9,
         "\xc3\xa9\xe2\x82\xac"},
        {"a wide letter",
         {text("a\xc3\xa9\xe6\xbc\xa2"), press("Left"), text("b")},
         "a\xc3\xa9"
         "b\xe6\xbc\xa2",
         10,
         "a\xc3\xa9"
         "b\xe6\xbc\xa2"},
        {"utf-8 all erased",
         {text("\xc3\xa9\xe2\x82\xac"
               "x"),
          press("BSpace"), press("BSpace"), press("BSpace"), text("ok")},
         "ok",
         9,
         "ok"},
        {"left and right",
         {text("ac"), press("Left"), text("b"), press("Right"), text("d")},
         "abcd",
         11,
         "abcd"},
        {"home, delete, end",
         {text("xbc"), press("Home"), press("DC"), text("a"), press("End"), text("d"),
          press("Left")},
         "abcd",
         10,
         "abcd"},
        {"up, down and function keys ignored",
         {text("a"), press("Up"), press("Down"), press("F5"), press("PPage"), text("b")},
         "ab",
         9,
         "ab"},
        // Control keys the editor does not know insert nothing.
        {"tab and unknown control keys",
         {text("one\ttwo"), press("C-g"), press("C-o"), press("C-_"), press("C-v")},
         "onetwo",
         13,
         "onetwo"},
        // Ctrl-D on an empty answer does not end the program; within one it
        // erases under the cursor.
        {"ctrl-d", {press("C-d"), text("yes")}, "yes", 10, "yes"},
        {"ctrl-d within", {text("axb"), press("Left"), press("Left"), press("C-d")}, "ab", 8, "ab"},
        // Escape and a key that cannot continue a sequence: Alt with it,
        // no key of the editor's.
        {"escape then a digit",
         {text("12"), press("Escape"), text("3"), text("4")},
         "124",
         10,
         "124"},
        {"ctrl-b, ctrl-f and ctrl-t",
         {text("ac"), press("C-b"), text("b"), press("C-f"), text("ed"), press("C-t")},
         "abcde",
         12,
         "abcde"},
        {"alt-d and alt-backspace",
         {text("one two three"), press("M-b"), press("M-b"), press("M-d"), press("End"),
          press("M-BSpace"), text("x")},
         "one  x",
         13,
         "one  x"},
        // An arrow key split by a slow link is still one key.
        {"split arrow",
         {text("abc"), bytes("1b 5b"), pause_ms(150), text("D"), text("x")},
         "abxc",
         10,
         "abxc"},
        {"ctrl-a and ctrl-e",
         {text("bc"), press("C-a"), text("a"), press("C-e"), text("d")},
         "abcd",
         11,
         "abcd"},
        {"ctrl-k and ctrl-y",
         {text("abcd"), press("Left"), press("Left"), press("C-k"), press("C-a"), press("C-y")},
         "cdab",
         9,
         "cdab"},
        {"ctrl-u and ctrl-y",
         {text("ab"), press("C-u"), text("x"), press("C-y")},
         "xab",
         10,
         "xab"},
        {"ctrl-w and ctrl-y",
         {text("one two"), press("C-w"), press("C-y"), press("C-y")},
         "one twotwo",
         17,
         "one twotwo"},
        {"alt-b and alt-f",
         {text("one two"), press("M-b"), text("X"), press("M-b"), press("M-b"), press("M-f"),
          text("Y")},
         "oneY Xtwo",
         11,
         "oneY Xtwo"},
        {"ctrl-left and ctrl-right",
         {text("one two"), press("C-Left"), text("X"), press("C-Right"), text("Y")},
         "one XtwoY",
         16,
         "one XtwoY"},
        // Ctrl-L draws the screen again: what else came on it is gone.
        {"ctrl-l", {text("ab"), scribble("GARBAGE"), press("C-l"), text("c")}, "abc", 10, "abc"},
    };
    TempDir dir;
    tmux::Pane pane(dir, noting_status(shell_quoted(kProbe)));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    enter(pane, "edit");
    Pane shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(wait_for_pane(
            pane, [&](const Pane& p) { return p.waits_at(1, prompt); }, shown))
            << shown.text();
        type_into(pane, c.steps);
        // Cells erased after the answer may stay as written blanks.
        auto trimmed = [](std::string row) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            return row;
        };
        EXPECT_TRUE(wait_for_pane(
            pane,
            [&](const Pane& p) {
                return trimmed(p.rows[1]) == prompt + c.shown &&
                       p.cursor == std::pair<int, int>{c.cursor_column, 1};
            },
            shown))
            << shown.text();
        pane.keys({"Enter"});
        EXPECT_TRUE(wait_for_pane(
            pane, [&](const Pane& p) { return p.rows[0] == "text [" + c.taken + "]"; }, shown))
            << shown.text();
    }
    enter(pane, "end");
    EXPECT_EQ(ended_with(dir), "status 0\n") << pane.text();
}

// Pasted answers with their line ends, at the first prompt: CR LF is one
// Return, also when a program start comes between the CR and the LF; a lone
// CR is one too. The number answer, then the text answer ("" when a line end
// was taken for an empty answer).
TEST(TerminalInTmux, PastedLineEndsAreOneReturnEach) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        std::string name;
        std::string pasted;
        std::string taken;
    };
    const std::vector<Case> cases = {
        {"cr lf", "ask\r\n7.5\r\nok\r\n", "number 7.5\nText:  ok\ntext [ok]"},
        {"cr", "ask\r7.5\rok\r", "number 7.5\nText:  ok\ntext [ok]"},
        {"cr cr", "ask\r7.5\r\r", "number 7.5\nText:\ntext []"},
        {"lf lf", "ask\n7.5\n\n", "number 7.5\nText:\ntext []"},
        {"cr lf across a program start", "chain\r\nx\r\nask\r\n7.5\r\nok\r\n",
         "number 7.5\nText:  ok\ntext [ok]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        tmux::Pane pane(dir, noting_status(shell_quoted(kProbe)));
        ASSERT_TRUE(pane.ok()) << "tmux did not start";
        ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
        std::string hex;
        for (const char typed : c.pasted) {
            const auto byte = static_cast<unsigned char>(typed);
            char code[4];
            std::snprintf(code, sizeof code, "%02x ", byte);
            hex += code;
        }
        type_into(pane, {bytes(hex)});
        EXPECT_EQ(ended_with(dir), "status 0\n") << pane.text();
        EXPECT_TRUE(pane.wait_for_text(c.taken)) << pane.text();
    }
}

// A terminal without cursor addressing (TERM=dumb, an Emacs shell): not one
// escape sequence reaches it, a new screen starts after a blank line, and
// the answer is still edited with Backspace, Left and Right.
TEST(TerminalInTmux, DumbTerminalGetsNoEscapeSequence) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    // The program starts once everything it writes is being recorded.
    tmux::Pane pane(dir, noting_status("while [ ! -e go ]; do sleep 0.02; done; TERM=dumb " +
                                       shell_quoted(kProbe)));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_EQ(std::system(("env -u TMUX tmux -S " + shell_quoted(dir.file(".tmux-socket")) +
                           " pipe-pane -o -t probe " + shell_quoted("cat > " + dir.file("written")))
                              .c_str()),
              0);
    dir.write("go", "");
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    enter(pane, "screens");
    ASSERT_TRUE(pane.wait_for_text("Press Return:")) << pane.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Waiting:")) << pane.text();
    type_into(pane, {text("abx"), press("BSpace"), press("Left"), text("c"), press("Right"),
                     text("d"), press("C-a"), text(">"), press("C-e")});
    EXPECT_TRUE(pane.wait_for_text("Waiting:  >acbd")) << pane.text();
    pane.keys({"Enter"});
    EXPECT_EQ(ended_with(dir), "status 0\n") << pane.text();
    EXPECT_TRUE(pane.wait_for_text("done [>acbd]")) << pane.text();
    EXPECT_TRUE(pane.wait_for_text("Press Return:\n\nNEW SCREEN\nWaiting:")) << pane.text();
    const std::string written = dir.read("written");
    EXPECT_NE(written.find("NEW SCREEN"), std::string::npos) << written;
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
}

// Output into a pipe, input from the terminal (VOLDRIN | tee log): what is
// typed shows as it is typed, once, and the pipe gets what it always got.
TEST(TerminalInTmux, TypingShowsWhenOutputGoesIntoAPipe) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    tmux::Pane pane(dir, noting_status(shell_quoted(kProbe) + " | tee log"));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    enter(pane, "ask");
    ASSERT_TRUE(pane.wait_for_text("Press Return:")) << pane.text();
    type_into(pane, {text("12x"), press("BSpace")});
    EXPECT_TRUE(wait_until([&] { return pane.has_row(kMainMenuPrompt + "12"); })) << pane.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Text:")) << pane.text();
    type_into(pane, {text("ab")});
    EXPECT_TRUE(wait_until([&] { return pane.has_row("Text:  ab"); })) << pane.text();
    pane.keys({"Enter"});
    EXPECT_EQ(ended_with(dir), "status 0\n") << pane.text();
    EXPECT_TRUE(pane.wait_for_text("text [ab]")) << pane.text();
    EXPECT_TRUE(pane.has_row(kMainMenuPrompt + "12")) << pane.text();
    EXPECT_TRUE(pane.has_row("Text:  ab")) << pane.text();
    EXPECT_EQ(dir.read("log"),
              "Mode:  ask\n" + kMainMenuPrompt + "12\nnumber 12\nText:  ab\ntext [ab]\n");
}

// An answer that wraps in a 60-column pane, edited across the wrap, then in
// a 100-column one after a resize: the rows show it as typed each time, and
// the answer is taken whole.
TEST(TerminalInTmux, EditingAcrossTheWrapSurvivesAResize) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    tmux::Pane pane(dir, noting_status(shell_quoted(kProbe)), 60, 20);
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    enter(pane, "edit");
    const std::string prompt = "Text:  ";
    Pane shown;
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(1, prompt); }, shown))
        << shown.text();
    std::string answer;
    for (int i = 0; i < 70; ++i) answer += static_cast<char>('a' + i % 26);
    // 7 + 70 characters: 17 on the second row; 20 off takes it back
    // across the wrap.
    pane.type(answer);
    for (int i = 0; i < 20; ++i) pane.keys({"BSpace"});
    answer.resize(50);
    auto shows = [&](const Pane& p, int columns) {
        const std::string all = prompt + answer;
        std::string on_rows;
        for (size_t r = 1; r < p.rows.size(); ++r) {
            std::string row = p.rows[r];
            while (!row.empty() && row.back() == ' ') row.pop_back();
            on_rows += row;
        }
        const int end = static_cast<int>(all.size());
        return on_rows == all && p.cursor == std::pair<int, int>{end % columns, 1 + end / columns};
    };
    EXPECT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return shows(p, 60); }, shown))
        << shown.text();

    pane.resize(100, 30);
    pane.type("XYZ");
    answer += "XYZ";
    EXPECT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return shows(p, 100); }, shown))
        << shown.text();
    pane.resize(30, 20);
    pane.keys({"BSpace"});
    answer.pop_back();
    EXPECT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return shows(p, 30); }, shown))
        << shown.text();
    pane.keys({"Enter"});
    EXPECT_TRUE(wait_for_pane(
        pane,
        [&](const Pane& p) {
            return (p.rows[0] + p.rows[1] + p.rows[2]).starts_with("text [" + answer + "]");
        },
        shown))
        << shown.text();
}

// A paste of 3,000 characters at the main menu: the prompt's row stays on
// the screen, at the top, with the tail of the answer after a marker;
// Backspace takes one character off its end; Ctrl-U gives back the main
// menu as it was, and the next answer is taken.
TEST(TerminalInTmux, LongPasteThenBackspaceAndCtrlUKeepTheScreen) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    tmux::Pane pane(dir, noting_status(shell_quoted(VOLDRIN_BIN)));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    Pane shown;
    Pane menu;
    ASSERT_TRUE(reach_main_menu(pane, menu)) << menu.text();

    std::string pasted;
    for (int i = 0; i < 3000; ++i) pasted += static_cast<char>('a' + i % 26);
    // What the rows show after the prompt and the marker, read in order, and
    // whether the cursor stands right after it.
    auto shows_tail_of = [&](const Pane& p, const std::string& answer) {
        if (!p.rows[0].starts_with(kMainMenuPrompt + "<")) return false;
        std::string tail = p.rows[0].substr(kMainMenuPrompt.size() + 1);
        for (size_t r = 1; r < p.rows.size(); ++r) tail += p.rows[r];
        const int end = static_cast<int>(kMainMenuPrompt.size() + 1 + tail.size());
        return tail.size() > 1900 && answer.ends_with(tail) &&
               p.cursor == std::pair<int, int>{end % 80, end / 80};
    };
    pane.type(pasted);
    EXPECT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return shows_tail_of(p, pasted); }, shown))
        << shown.text();
    pane.keys({"BSpace"});
    EXPECT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return shows_tail_of(p, pasted.substr(0, 2999)); }, shown))
        << shown.text();
    pane.keys({"C-u"});
    EXPECT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.rows == menu.rows && p.cursor == menu.cursor; }, shown))
        << "before:\n"
        << menu.text() << "after:\n"
        << shown.text();

    enter(pane, "5");
    EXPECT_EQ(ended_with(dir), "status 0\n") << pane.text();
}

// Ctrl-C with an answer half typed, then Ctrl-Z and fg at the *Break* wait:
// the screen comes back with the answer as it was typed, and one key ends the
// program.
TEST(TerminalInTmux, CtrlZThenFgAtTheBreakWaitKeepsTheTypedAnswer) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    tmux::Pane pane(dir, "env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_TRUE(pane.wait_for_text("$")) << pane.text();
    enter(pane, shell_quoted(VOLDRIN_BIN));
    Pane shown;
    ASSERT_TRUE(reach_main_menu(pane, shown)) << shown.text();
    pane.type("123");
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.waits_at(17, kMainMenuPrompt + "123"); }, shown))
        << shown.text();
    pane.keys({"C-c"});
    Pane before;
    ASSERT_TRUE(wait_for_pane(
        pane,
        [&](const Pane& p) {
            return p.rows[18] == "*Break*" && p.waits_at(19, "Hit any key to return to system");
        },
        before))
        << before.text();
    ASSERT_TRUE(wait_until([&] { return waits_for_a_key(pane.tty()); }));

    pane.keys({"C-z"});
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.contains("Stopped"); }, shown))
        << shown.text();
    enter(pane, "fg");
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.rows == before.rows && p.cursor == before.cursor; },
        shown))
        << "before:\n"
        << before.text() << "after:\n"
        << shown.text();
    ASSERT_TRUE(wait_until([&] { return waits_for_a_key(pane.tty()); }));
    pane.type("q");
    ASSERT_TRUE(wait_for_pane(
        pane, [&](const Pane& p) { return p.contains("$ "); }, shown))
        << shown.text();
    enter(pane, "echo \"status $?\" > status");
    EXPECT_EQ(ended_with(dir), "status 3\n") << pane.text();
}

// Ctrl-C while a slow spooler has the job: *Break* at once, before the
// spooler is done, which is ended without printing anything.
TEST(TerminalInTmux, CtrlCWhileTheSpoolerIsBusyBreaksAtOnceAndPrintsNothing) {
    if (!tmux::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    // The stand-in takes the job, then holds it until it is let go.
    ::mkdir(dir.file("bin").c_str(), 0755);
    dir.write("bin/lp",
              "#!/bin/sh\n"
              "echo $$ > lp-pid\n"
              "cat > lp-job\n"
              "while [ ! -e lp-release ]; do sleep 0.05; done\n"
              "mkdir -p lp-jobs && mv lp-job lp-jobs/job-1\n");
    ::chmod(dir.file("bin/lp").c_str(), 0755);
    tmux::Pane pane(dir, noting_status("PATH=" + shell_quoted(dir.file("bin")) +
                                       ":$PATH; trap : INT; " + shell_quoted(kProbe)));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    enter(pane, "print");
    ASSERT_TRUE(wait_for_file(dir, "lp-pid")) << pane.text();
    const pid_t lp = std::stoi(dir.read("lp-pid"));

    pane.keys({"C-c"});
    ASSERT_TRUE(pane.wait_for_text("*Break*")) << pane.text();
    EXPECT_TRUE(pane.wait_for_text("Hit any key to return to system")) << pane.text();
    // Ended and reaped while it still held the job.
    EXPECT_TRUE(wait_until([&] { return ::kill(lp, 0) != 0; }));
    EXPECT_FALSE(dir.exists("lp-release"));
    dir.write("lp-release", "");
    EXPECT_TRUE(pane.wait_for([&](const std::string& t) {
        if (dir.exists("status")) return true;
        pane.type("q");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return t.empty();
    })) << pane.text();
    EXPECT_EQ(ended_with(dir), "status 3\n");
    EXPECT_TRUE(lp_jobs(dir).empty());
    EXPECT_EQ(pane.text().find("printed"), std::string::npos) << pane.text();
}

}  // namespace
}  // namespace voldrin::test
