// Shell command lines for the tests that run tools (tmux, pdfinfo, lpstat):
// one way to quote a word and one way to run a line and read its output.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace voldrin::test {

struct Command {
    int status = -1;
    std::string output;  // standard output only
};

// Runs a shell command line and collects its standard output.
inline Command run_command(const std::string& line) {
    Command c;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return c;
    char buf[4096];
    size_t n;
    while ((n = ::fread(buf, 1, sizeof buf, pipe)) > 0) c.output.append(buf, n);
    int status = ::pclose(pipe);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return c;
}

inline std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace voldrin::test
