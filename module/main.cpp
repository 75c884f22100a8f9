// VOLDRINM, the planning module program: started by VOLDRIN, it runs from
// its start-up to the module screen and back out, then starts VOLDRIN again.
#include "console/command_line.h"
#include "console/program_main.h"
#include "module/module.h"
#include "module/module_loop.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    using namespace voldrin;
    if (const int status = take_command_line(kModuleProgramName, argc, argv); status >= 0) {
        return status;
    }
    return program_main(kModuleProgramName,
                        [](Console& console, Printer& printer, RecordStore& records) {
                            // The planning data lives here for the whole run, across restarts.
                            module::Module m{records};
                            module::run_module(m, console, printer);
                            return kShellProgramName;
                        });
}
