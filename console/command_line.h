// The programs' command line, the same for VOLDRIN and VOLDRINM:
//   --help, -h (and /? on Windows)  a short usage on standard output, status 0
//   --version                       the version, status 0
//   --print-to DIR, --print-to=DIR  keep printouts as PDF files in DIR
// Anything else, or --print-to without its folder, gives the usage on
// standard error and status 2. None of these reads or creates a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voldrin {

struct CommandLine {
    bool run = true;  // false: the program ends at once with `status`
    int status = 0;
    std::string out;       // for standard output
    std::string err;       // for standard error
    std::string print_to;  // the folder of --print-to; empty when not given
};

// `arguments` without the program's own name; `windows_style` takes /? too.
CommandLine parse_command_line(std::string_view program, const std::vector<std::string>& arguments,
                               bool windows_style);

// The usage text the program's --help shows: on Windows (`windows`) what
// the Windows build reads, elsewhere what the POSIX build reads.
std::string usage_text(std::string_view program, bool windows);

// Takes the program's command line: shows the help, the version or the
// usage error, or sets up --print-to (the folder is set for the session). Returns the exit status
// when the program is to end at once, -1 when it is to run.
int take_command_line(std::string_view program, int argc, char** argv);

}  // namespace voldrin
