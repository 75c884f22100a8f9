// The real terminal layer in a real terminal: the probe program runs in an
// 80x25 tmux pane; keys are sent as a user would type them and the pane is
// read back as the user would see it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace voldrin::test {
namespace {

std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool tmux_available() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

class TmuxPane {
  public:
    TmuxPane(const TempDir& dir, const std::string& command) : socket_(dir.file(".tmux-socket")) {
        ok_ = run({"new-session", "-d", "-s", "probe", "-x", "80", "-y", "25", "-c", dir.path(),
                   command}) == 0;
    }
    ~TmuxPane() { run({"kill-server"}); }
    bool ok() const { return ok_; }

    void keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args{"send-keys", "-t", "probe"};
        args.insert(args.end(), keys.begin(), keys.end());
        run(args);
    }
    // Literal text, not key names.
    void type(const std::string& text) { run({"send-keys", "-t", "probe", "-l", text}); }

    std::vector<std::string> rows() {
        std::string out;
        run({"capture-pane", "-p", "-t", "probe"}, &out);
        std::vector<std::string> rows;
        std::istringstream in(out);
        for (std::string row; std::getline(in, row);) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            rows.push_back(row);
        }
        return rows;
    }
    std::string text() {
        std::string all;
        for (const auto& r : rows()) all += r + "\n";
        return all;
    }

    // Polls the pane until the condition holds; false after the deadline.
    bool wait_for(const std::function<bool(const std::string&)>& holds, int seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (holds(text())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool wait_for_text(const std::string& wanted, int seconds = 10) {
        return wait_for([&](const std::string& t) { return t.find(wanted) != std::string::npos; },
                        seconds);
    }
    bool has_row(const std::string& row) {
        for (const auto& r : rows()) {
            if (r == row) return true;
        }
        return false;
    }

  private:
    int run(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::string cmd = "env -u TMUX tmux -S " + shell_quoted(socket_);
        for (const auto& a : args) cmd += " " + shell_quoted(a);
        cmd += " 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            if (out) out->append(buf, n);
        }
        int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string socket_;
    bool ok_ = false;
};

TEST(TerminalInTmux, PromptsBackspaceClearBreakAndModesRestored) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string probe = std::string(TEST_PROGRAMS_DIR) + "/term_probe";
    // The shell survives the Ctrl-C meant for the program (a trap, unlike an
    // ignored signal, is not passed on to the program).
    const std::string command = "trap : INT; stty -a > stty-before; " + shell_quoted(probe) +
                                "; echo \"status $?\"; " + shell_quoted(probe) +
                                "; echo \"status $?\"; stty -a > stty-after; echo FINISHED; "
                                "exec sleep 600";
    TmuxPane pane(dir, "sh -c " + shell_quoted(command));
    ASSERT_TRUE(pane.ok()) << "tmux did not start";

    // The prompt keeps its trailing blanks; the answer follows on its row.
    ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
    pane.type("ask");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Press Return:")) << pane.text();
    pane.type("5");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("number 5")) << pane.text();
    EXPECT_TRUE(pane.has_row("Type Number of Option Desired, Then Press Return:  5"))
        << pane.text();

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
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string probe = std::string(TEST_PROGRAMS_DIR) + "/term_probe";
    // The shell outlives the terminal to note how the program ended.
    const std::string command =
        "trap '' HUP; " + shell_quoted(probe) + "; echo \"status $?\" > ended";
    {
        TmuxPane pane(dir, "sh -c " + shell_quoted(command));
        ASSERT_TRUE(pane.ok()) << "tmux did not start";
        ASSERT_TRUE(pane.wait_for_text("Mode:")) << pane.text();
        pane.type("save");
        pane.keys({"Enter"});
        ASSERT_TRUE(pane.wait_for_text("Module request:")) << pane.text();
        pane.type("2");  // typed, but the terminal goes before Return
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dir.exists("ended") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(dir.read("ended"), "status 2\n");
    EXPECT_FALSE(dir.exists("OPNS.CTR"));
}

}  // namespace
}  // namespace voldrin::test
