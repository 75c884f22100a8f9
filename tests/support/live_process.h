// A built program driven step by step: answers sent while it runs, waits for
// a text to appear on its output, signals sent while it is blocked at a
// prompt. For the cases a whole piped script cannot show (a hang-up or Ctrl-C
// at a prompt, the files as they are while the program waits).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "support/process.h"

namespace voldrin::test {

class LiveProcess {
  public:
    // Starts the program (a path) with no arguments in dir, standard input
    // and output on pipes, in a process group of its own. No spooler is on
    // PATH: these runs do not print.
    LiveProcess(const TempDir& dir, const std::string& program);
    // Kills the program if it is still running.
    ~LiveProcess();
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;

    // Writes text to the program's standard input.
    void send(const std::string& text);
    // Closes the program's standard input: end of input at its next read.
    void close_input();

    // Reads output until text appears after the end of the previous match,
    // then until the program is blocked reading its input (so that a signal
    // sent next arrives at the prompt). False when the program ends or the
    // deadline passes first.
    bool wait_for(const std::string& text, int timeout_ms = 10000);

    // Sends the signal to the program.
    void signal(int signal_number);

    // Waits for the program to end and reads the rest of its output.
    RunResult finish(int timeout_seconds = 10);

    const std::string& output() const { return output_; }

  private:
    bool read_some(int timeout_ms);  // false at end of output
    bool blocked_reading() const;

    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    bool reaped_ = false;
    std::string output_;
    size_t matched_ = 0;
};

// Every file in dir by name with its bytes (sub-directories are left out).
std::map<std::string, std::string> directory_files(const TempDir& dir);

}  // namespace voldrin::test
