/*
 * Copies the argument bytes unchanged after giving the program's own name to the port layer, and
 * writes text to descriptor 1 or 2, dropping the write's result.
 */
#include <unistd.h>

#include "platform/arguments.h"
#include "platform/port_posix.h"

namespace voldrin {

std::vector<std::string> program_arguments(int argc, char** argv) {
    if (argc > 0) port::note_program_name(argv[0]);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

bool windows_command_line() {
    return false;
}

void write_standard(bool error, const std::string& text) {
    (void)port::write_all(error ? STDERR_FILENO : STDOUT_FILENO, text.data(), text.size());
}

}  // namespace voldrin
