// VOLDRIN, the shell program: start-up, menus, information screens and the
// automatic presentation. It hands over to VOLDRINM by replacing itself.
#include "platform/program.h"
#include "console/program_main.h"
#include "shell/shell_loop.h"

int main() {
    using namespace voldrin;
    return program_main(kShellProgramName, [](Console& console, Printer& printer) -> const char* {
        shell::Shell state;
        if (shell::run_screens(shell::Next::start_up, state, console, printer) ==
            shell::Next::start_module)
            return kModuleProgramName;
        return nullptr;
    });
}
