// A program in a real terminal: an 80x25 tmux pane, keys sent as a user
// types them and the pane read back as the user sees it.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace voldrin::test::tmux {

inline std::string shell_word(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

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
    Pane(const TempDir& dir, const std::string& command) : socket_(dir.file(".tmux-socket")) {
        ok_ = run({"new-session", "-d", "-s", "probe", "-x", "80", "-y", "25", "-c", dir.path(),
                   command}) == 0;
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
    void type(const std::string& text) { run({"send-keys", "-t", "probe", "-l", text}); }

    std::string text() {
        std::string out;
        run({"capture-pane", "-p", "-t", "probe"}, &out);
        return out;
    }
    bool wait_for_text(const std::string& wanted, int seconds = 10) {
        return wait_until([&] { return text().find(wanted) != std::string::npos; },
                          std::chrono::seconds(seconds));
    }

  private:
    int run(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::string cmd = "env -u TMUX tmux -S " + shell_word(socket_);
        for (const auto& a : args) cmd += " " + shell_word(a);
        cmd += " 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            if (out) out->append(buf, n);
        }
        const int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string socket_;
    bool ok_ = false;
};

// A pane's command: the command, then its exit status noted in the file
// "status".
inline std::string noting_status(const std::string& command) {
    return "sh -c " + shell_word(command + "; echo \"status $?\" > status; exec sleep 600");
}

}  // namespace voldrin::test::tmux
