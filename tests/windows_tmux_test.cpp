// The Windows build at a real keyboard: VOLDRIN.exe runs under Wine in an
// 80x25 tmux pane (Wine gives a console program started in a terminal a
// console on that terminal), keys are sent as a user types them and the
// pane is read back as the user sees it. After the program the pane's shell
// notes the exit status and reads one line, which shows whether anything of
// the keys was left behind, and compares the terminal's settings with those
// it had before.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "support/process.h"
#include "support/shell_command.h"
#include "support/tmux_pane.h"
#include "support/windows_build.h"

namespace voldrin::test {
namespace {

using tmux::Pane;

// The shell in the pane: the program, its status, the terminal's settings
// before and after, and one line read after it.
std::string session_command(const WindowsBuild& build, const std::string& program) {
    const std::string script = "trap : INT; stty -a > stty-before; " + shell_quoted(build.wine) +
                               " " + shell_quoted(program) +
                               "; echo \"status $?\"; stty -a > stty-after; read -r line; "
                               "echo \"line [$line]\"; exec sleep 600";
    return "sh -c " + shell_quoted(script);
}

class WindowsInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        build_ = windows_build();
        REQUIRE_WINDOWS_BUILD(build_);
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
    }
    // Starts the program in a pane, REGULAR mode at its start-up, and
    // answers the main menu with `option`.
    std::unique_ptr<Pane> main_menu_option(const TempDir& dir, const std::string& program,
                                           const std::string& option) {
        auto pane = std::make_unique<Pane>(dir, session_command(build_, program));
        EXPECT_TRUE(pane->ok());
        EXPECT_TRUE(pane->wait_for_text(kStartUpPromptOnScreen, 20)) << pane->text();
        pane->keys({"Enter"});
        EXPECT_TRUE(pane->wait_for_text(kMainMenuPromptOnScreen, 20)) << pane->text();
        pane->type(option);
        return pane;
    }
    // Presses the key until the program has ended with the status: keys
    // pressed before the report has waited a moment are thrown away, so a
    // key is pressed again only when the program is still there after a while.
    bool press_until_ended(Pane& pane, const std::function<void()>& press,
                           const std::string& status) {
        return tmux::wait_until(
            [&] {
                press();
                return pane.wait_for_text(status, 3);
            },
            std::chrono::seconds(30));
    }
    // The pane's shell reads a line after the program: what the program left
    // of the keys would come first in it.
    void expect_nothing_left_behind(Pane& pane) {
        pane.type("ok");
        pane.keys({"Enter"});
        EXPECT_TRUE(pane.wait_for_text("line [", 20)) << pane.text();
        EXPECT_TRUE(pane.has_row("line [ok]")) << pane.text();
    }
    void expect_terminal_as_found(const TempDir& dir) {
        EXPECT_FALSE(dir.read("stty-before").empty());
        EXPECT_EQ(dir.read("stty-after"), dir.read("stty-before"));
    }
    WindowsBuild build_;
};

// The answer is edited as on POSIX: the line editor's cursor movement is
// carried out on Wine's console through the console API.
TEST_F(WindowsInTmux, AnswerTypedWithBackspaceAndCursorKeys) {
    TempDir dir;
    // 5 exits: of "x54" the 4 is erased with Backspace, the x with Left,
    // Left and Delete, before Return. (Home and End as tmux sends them are
    // keys Wine's console does not know.)
    std::unique_ptr<Pane> shown = main_menu_option(dir, build_.directory + "/VOLDRIN.exe", "x54");
    ASSERT_FALSE(HasFailure());
    Pane& pane = *shown;
    pane.keys({"BSpace"});
    ASSERT_TRUE(tmux::wait_until([&] { return pane.has_row(kMainMenuPromptOnScreen + "  x5"); },
                                 std::chrono::seconds(10)))
        << pane.text();
    pane.keys({"Left", "Left", "DC"});
    ASSERT_TRUE(tmux::wait_until([&] { return pane.has_row(kMainMenuPromptOnScreen + "  5"); },
                                 std::chrono::seconds(10)))
        << pane.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("status 0", 20)) << pane.text();
    EXPECT_TRUE(pane.has_row(" You may turn off your system. Thank You.")) << pane.text();
    expect_nothing_left_behind(pane);
    expect_terminal_as_found(dir);
}

// The readline keys as Wine's console delivers them, each case at the main
// menu's answer, which is then erased (Ctrl-E, Ctrl-U) for the next one.
TEST_F(WindowsInTmux, ReadlineKeysEditTheAnswer) {
    struct Case {
        std::string name;
        std::string typed;
        std::vector<std::string> keys;
        std::string more;  // typed after the keys
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"ctrl-a and ctrl-e", "23", {"C-a"}, "1", "123"},
        {"ctrl-e", "12", {"C-a", "C-e"}, "3", "123"},
        {"ctrl-k and ctrl-y", "1234", {"Left", "Left", "C-k", "C-a", "C-y"}, "", "3412"},
        {"ctrl-w and ctrl-y", "12 34", {"C-w", "C-y", "C-y"}, "", "12 3434"},
        {"alt-b and alt-f", "12 34", {"M-b", "M-b", "M-f"}, "x", "12x 34"},
        {"ctrl-left and ctrl-right", "12 34", {"C-Left", "C-Left", "C-Right"}, "x", "12x 34"},
        {"ctrl-b and ctrl-f", "13", {"C-b", "C-b", "C-f"}, "2", "123"},
        {"ctrl-t", "1243", {"C-t"}, "", "1234"},
        {"ctrl-d within", "1x2", {"Left", "Left", "C-d"}, "", "12"},
        {"alt-d and alt-backspace",
         "12 34 56",
         {"M-b", "M-b", "M-d", "C-e", "M-BSpace"},
         "x",
         "12  x"},
        {"unknown control keys", "1", {"C-g", "C-o", "C-_"}, "2", "12"},
        {"letters beyond ASCII",
         "1\xc3\xa9\xe6\xbc\xa2",
         {"Left"},
         "2",
         "1\xc3\xa9"
         "2\xe6\xbc\xa2"},
    };
    TempDir dir;
    std::unique_ptr<Pane> shown = main_menu_option(dir, build_.directory + "/VOLDRIN.exe", "1");
    ASSERT_FALSE(HasFailure());
    Pane& pane = *shown;
    pane.keys({"BSpace"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.type(c.typed);
        pane.keys(c.keys);
        if (!c.more.empty()) pane.type(c.more);
        EXPECT_TRUE(
            tmux::wait_until([&] { return pane.has_row(kMainMenuPromptOnScreen + "  " + c.shown); },
                             std::chrono::seconds(10)))
            << pane.text();
        pane.keys({"C-e", "C-u"});
        EXPECT_TRUE(tmux::wait_until([&] { return pane.has_row(kMainMenuPromptOnScreen); },
                                     std::chrono::seconds(10)))
            << pane.text();
    }
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("status 0", 20)) << pane.text();
    expect_nothing_left_behind(pane);
    expect_terminal_as_found(dir);
}

// An answer that wrapped past the last column, erased with Ctrl-U or with
// Backspace, leaves nothing on the row below: Wine's console shows the
// blanks written over it.
TEST_F(WindowsInTmux, WrappedAnswerIsErasedWhole) {
    TempDir dir;
    std::unique_ptr<Pane> shown = main_menu_option(dir, build_.directory + "/VOLDRIN.exe", "1");
    ASSERT_FALSE(HasFailure());
    Pane& pane = *shown;
    pane.keys({"BSpace"});
    // The row of the prompt, and that the one below it is empty.
    auto prompt_row_then_empty = [&](const std::string& answer) {
        const std::vector<std::string> rows = pane.rows();
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            if (rows[r].rfind(kMainMenuPromptOnScreen, 0) == 0) {
                return rows[r] == kMainMenuPromptOnScreen + answer && rows[r + 1].empty();
            }
        }
        return false;
    };
    const std::string long_answer(40, '7');  // 29 on the prompt's row, 11 below
    const struct {
        const char* name;
        std::vector<std::string> keys;
        std::string left;
    } cases[] = {
        {"ctrl-u", {"C-u"}, ""},
        {"backspaces", std::vector<std::string>(36, "BSpace"), "  7777"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pane.type(long_answer);
        ASSERT_TRUE(tmux::wait_until(
            [&] {
                const std::vector<std::string> rows = pane.rows();
                for (const std::string& r : rows) {
                    if (r == std::string(11, '7')) return true;
                }
                return false;
            },
            std::chrono::seconds(10)))
            << pane.text();
        pane.keys(c.keys);
        EXPECT_TRUE(tmux::wait_until([&] { return prompt_row_then_empty(c.left); },
                                     std::chrono::seconds(10)))
            << pane.text();
        pane.keys({"C-e", "C-u"});
        ASSERT_TRUE(tmux::wait_until([&] { return prompt_row_then_empty(""); })) << pane.text();
    }
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("status 0", 20)) << pane.text();
    expect_nothing_left_behind(pane);
}

// Output into a pipe, input from the console: what is typed shows on the
// console as it is typed, and the pipe gets the answer's echo alone.
TEST_F(WindowsInTmux, TypingShowsWhenOutputGoesIntoAPipe) {
    TempDir dir;
    const std::string script = shell_quoted(build_.wine) + " " +
                               shell_quoted(build_.directory + "/VOLDRIN.exe") +
                               " | tee log; echo \"status $?\"; exec sleep 600";
    Pane pane(dir, "sh -c " + shell_quoted(script));
    ASSERT_TRUE(pane.ok());
    ASSERT_TRUE(pane.wait_for_text(kStartUpPromptOnScreen, 20)) << pane.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text(kMainMenuPromptOnScreen, 20)) << pane.text();
    pane.type("4x");
    pane.keys({"BSpace"});
    EXPECT_TRUE(tmux::wait_until([&] { return pane.has_row(kMainMenuPromptOnScreen + "  4"); },
                                 std::chrono::seconds(10)))
        << pane.text();
    pane.keys({"BSpace"});
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("status 0", 20)) << pane.text();
    const std::string log = dir.read("log");
    EXPECT_NE(log.find(kMainMenuPromptOnScreen + "  5\n"), std::string::npos) << log;
    EXPECT_EQ(log.find('\b'), std::string::npos) << log;
}

// A pasted answer with a CR LF line end at the main menu: the hand-over to
// the module takes the line feed as part of that Return, so the module's
// prompt waits for its answer instead of printing the report.
TEST_F(WindowsInTmux, PastedCrLfIsOneReturnAcrossTheHandOver) {
    TempDir dir;
    std::unique_ptr<Pane> shown = main_menu_option(dir, build_.directory + "/VOLDRIN.exe", "");
    ASSERT_FALSE(HasFailure());
    Pane& pane = *shown;
    pane.keys({"-H", "32", "0d", "0a"});
    ASSERT_TRUE(pane.wait_for_text("(Just Press Return to Print Report):..", 20)) << pane.text();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.type("3");
    pane.keys({"Enter"});
    ASSERT_TRUE(tmux::wait_until([&] { return pane.has_row(kMainMenuPromptOnScreen); },
                                 std::chrono::seconds(20)))
        << pane.text();
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("status 0", 20)) << pane.text();
    expect_nothing_left_behind(pane);
}

TEST_F(WindowsInTmux, AnyKeyWaitTakesAnArrowKeyWhole) {
    TempDir dir;
    TempDir bin;  // the shell without the module: the fatal report
    std::filesystem::copy_file(build_.directory + "/VOLDRIN.exe", bin.file("VOLDRIN.exe"));
    std::unique_ptr<Pane> shown = main_menu_option(dir, bin.file("VOLDRIN.exe"), "2");
    ASSERT_FALSE(HasFailure());
    Pane& pane = *shown;
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system", 20)) << pane.text();
    EXPECT_TRUE(pane.has_row("File not found in module VOLDRIN  at address 2B00:0010"))
        << pane.text();
    ASSERT_TRUE(press_until_ended(
        pane, [&] { pane.keys({"Left"}); }, "status 1"))
        << pane.text();
    expect_nothing_left_behind(pane);
    expect_terminal_as_found(dir);
}

// Ctrl-C reaches every program of the console: the module, started by the
// hand-over, gives the break report; the first program, which waits for it,
// must not end of it, and ends the session with the module's status.
TEST_F(WindowsInTmux, CtrlCAtAPromptAfterAHandOverIsTheBreak) {
    TempDir dir;
    std::unique_ptr<Pane> shown = main_menu_option(dir, build_.directory + "/VOLDRIN.exe", "2");
    ASSERT_FALSE(HasFailure());
    Pane& pane = *shown;
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("(Just Press Return to Print Report):..", 20)) << pane.text();
    pane.type("half");
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system", 20)) << pane.text();
    EXPECT_TRUE(pane.has_row("*Break*")) << pane.text();
    EXPECT_EQ(pane.text().find("status"), std::string::npos) << pane.text();
    ASSERT_TRUE(press_until_ended(
        pane, [&] { pane.type("q"); }, "status 3"))
        << pane.text();
    expect_nothing_left_behind(pane);
    expect_terminal_as_found(dir);
}

}  // namespace
}  // namespace voldrin::test
