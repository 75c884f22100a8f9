// Runs of the built programs for the end-to-end tests. Header only: the
// program paths come from the test binary's build.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

namespace voldrin::test {

inline const std::string kShell = VOLDRIN_BIN;
inline const std::string kModule = VOLDRINM_BIN;

// The program run in dir with the answers piped to it and the fake `lp` on PATH.
inline RunResult run_program(const TempDir& dir, const std::string& program,
                             const std::vector<std::string>& answers, FakeLp lp = FakeLp::records) {
    RunOptions options;
    options.input = script(answers);
    options.lp = lp;
    return run_in(dir, program, options);
}

// The shell (or the program given) run in dir with the answers piped to it.
inline RunResult run_shell(const TempDir& dir, const std::vector<std::string>& answers,
                           const std::string& program = kShell) {
    return run_program(dir, program, answers);
}

}  // namespace voldrin::test
