// Running the built programs end to end: a temporary data directory, answers
// piped to standard input, a fake print spooler on PATH.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace voldrin::test {

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const;  // whole file, "" when missing
    void write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

// How the fake `lp` behaves.
enum class FakeLp {
    records,       // appends each job to <dir>/lp-jobs/job-N (N = 1, 2, ...), exits 0
    fails,         // reads the job, exits 1
    closes_input,  // closes its standard input without reading, exits 0
    missing,       // no lp on PATH at all
};

struct RunOptions {
    std::string input;          // piped to standard input, then end of input
    bool input_closed = false;  // started with descriptor 0 closed instead
    std::string lp_program;     // when set, this program is the `lp` on PATH
    FakeLp lp = FakeLp::records;
    long file_size_limit = -1;  // RLIMIT_FSIZE in bytes when >= 0
    int timeout_seconds = 20;   // killed after this (counts as a failure)
};

struct RunResult {
    int exit_status = -1;  // exit code; 128+signal when killed by a signal
    bool timed_out = false;
    std::string output;  // standard output and standard error together
};

// A started program: its process id and the test's ends of its pipes.
struct StartedProgram {
    pid_t pid;
    int input;   // writes to its standard input (-1 when it started with it closed)
    int output;  // reads its standard output and standard error
};

// Starts the program (a path) with no arguments in dir, in a process group of
// its own: standard input from a pipe, or closed when input_closed; standard
// output and standard error into one pipe; PATH set to path_value;
// RLIMIT_FSIZE of file_size_limit bytes when that is >= 0; VOLDRIN_PRINT_FORMAT
// text unless the test's environment sets it. From then on the
// test ignores SIGPIPE, so that a program that ends without reading all its
// input does not kill it.
StartedProgram start_in(const TempDir& dir, const std::string& program,
                        const std::string& path_value, bool input_closed = false,
                        long file_size_limit = -1);

// Runs the program (a path) with no arguments in dir, as the user would.
RunResult run_in(const TempDir& dir, const std::string& program, const RunOptions& options);

// The jobs the fake lp received, in order.
std::vector<std::string> lp_jobs(const TempDir& dir);

// Answers joined into a script: each followed by "\n".
std::string script(const std::vector<std::string>& answers);

}  // namespace voldrin::test
