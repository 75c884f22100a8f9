// VOLDRIN, the shell program: start-up, menus, information screens and the
// automatic presentation. It hands over to VOLDRINM by replacing itself.
#include "console/command_line.h"
#include "console/program_main.h"
#include "platform/program.h"
#include "shell/shell_loop.h"

int main(int argc, char** argv) {
    using namespace voldrin;
    // The session starts here unless the module handed over to the shell.
    if (const int status =
            take_command_line(kShellProgramName, argc, argv, !started_by_hand_over());
        status >= 0) {
        return status;
    }
    return program_main(
        kShellProgramName,
        [](Console& console, Printer& printer, RecordStore& records) -> const char* {
            shell::Shell state{records};
            if (shell::run_screens(shell::Next::start_up, state, console, printer) ==
                shell::Next::start_module)
                return kModuleProgramName;
            return nullptr;
        });
}
