// A program in a real terminal: a tmux pane (80x25 unless asked otherwise), keys sent as a user
// types them and the pane read back as the user sees it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/shell_command.h"

namespace voldrin::test::tmux {

// Checks the condition every interval until it holds (true) or the time is
// up (false).
inline bool wait_until(const std::function<bool()>& holds,
                       std::chrono::milliseconds within = std::chrono::seconds(20),
                       std::chrono::milliseconds interval = std::chrono::milliseconds(25)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

inline bool available() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

class Pane {
  public:
    // The command is one command line, which takes the place of the pane's
    // first process: /bin/sh runs it by exec, whatever the user's login
    // shell. Given a single command, tmux would run it with $SHELL -c, and a
    // shell that does not exec its last command (dash, Debian's /bin/sh)
    // would stay in the pane's process group between the terminal and the
    // command, to be stopped or killed by the keys meant for the command;
    // given several arguments, tmux starts them itself. The private server
    // reads none of the user's tmux configuration either.
    Pane(const TempDir& dir, const std::string& command, int columns = 80, int rows = 25)
        : socket_(dir.file(".tmux-socket")) {
        const std::string in_place = "exec " + command;
        ok_ = run({"new-session", "-d", "-s", "probe", "-x", std::to_string(columns), "-y",
                   std::to_string(rows), "-c", dir.path(), "/bin/sh", "-c", in_place}) == 0;
    }
    ~Pane() { run({"kill-server"}); }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;
    bool ok() const { return ok_; }

    void keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args{"send-keys", "-t", "probe"};
        args.insert(args.end(), keys.begin(), keys.end());
        run(args);
    }
    void resize(int columns, int rows) {
        run({"resize-window", "-t", "probe", "-x", std::to_string(columns), "-y",
             std::to_string(rows)});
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
        return wait_until([&] { return holds(text()); }, std::chrono::seconds(seconds));
    }
    bool wait_for_text(const std::string& wanted, int seconds = 10) {
        return wait_for([&](const std::string& t) { return t.find(wanted) != std::string::npos; },
                        seconds);
    }
    // The pane's 25 rows as the terminal holds them: blanks the program wrote
    // at the end of a row are kept (a prompt's trailing blanks), cells never
    // written are not.
    std::vector<std::string> raw_rows() {
        std::string out;
        run({"capture-pane", "-p", "-N", "-t", "probe"}, &out);
        std::vector<std::string> rows;
        std::istringstream in(out);
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        rows.resize(25);
        return rows;
    }
    // Cursor position, 0-based {column, row}; {-1, -1} when tmux cannot tell.
    std::pair<int, int> cursor() {
        std::string out;
        run({"display-message", "-p", "-t", "probe", "#{cursor_x} #{cursor_y}"}, &out);
        std::istringstream in(out);
        int x = -1, y = -1;
        if (!(in >> x >> y)) return {-1, -1};
        return {x, y};
    }

    // The pane's terminal device.
    std::string tty() {
        std::string out;
        run({"display-message", "-p", "-t", "probe", "#{pane_tty}"}, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    bool has_row(const std::string& row) {
        for (const auto& r : rows()) {
            if (r == row) return true;
        }
        return false;
    }

  private:
    int run(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::string line = "env -u TMUX tmux -f /dev/null -S " + shell_quoted(socket_);
        for (const auto& a : args) line += " " + shell_quoted(a);
        const Command done = run_command(line + " 2>/dev/null");
        if (out) *out = done.output;
        return done.status;
    }

    std::string socket_;
    bool ok_ = false;
};

// A pane's command: the command, then its exit status noted in the file
// "status".
inline std::string noting_status(const std::string& command) {
    return "sh -c " + shell_quoted(command + "; echo \"status $?\" > status; exec sleep 600");
}

}  // namespace voldrin::test::tmux
