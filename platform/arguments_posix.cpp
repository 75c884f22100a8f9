#include <unistd.h>

#include <cerrno>

#include "platform/arguments.h"

namespace voldrin {

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

bool windows_command_line() {
    return false;
}

void write_standard(bool error, const std::string& text) {
    const int fd = error ? STDERR_FILENO : STDOUT_FILENO;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace voldrin
