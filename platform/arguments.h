// The program's command-line arguments, as UTF-8 on every platform (on
// Windows from the wide command line, so that a folder named in any script
// comes through whole).
#pragma once

#include <string>
#include <vector>

namespace voldrin {

// The arguments after the program's own name.
std::vector<std::string> program_arguments(int argc, char** argv);

// Whether the command line takes Windows' own forms too (/?).
bool windows_command_line();

// Writes text to standard output or standard error at once.
void write_standard(bool error, const std::string& text);

}  // namespace voldrin
