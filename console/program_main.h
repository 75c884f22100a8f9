// The main() of both programs of the pair.
#pragma once

#include <functional>
#include <string_view>

namespace voldrin {

class Console;
class Printer;
class RecordStore;

// Makes sure descriptors 0 to 2 are open and installs the signal handlers,
// then, on the terminal and the print spooler, takes the session lock (a
// second session in the directory ends with the fatal report), completes an
// interrupted save and runs `run`. `run` returns the name of the program to start next, or
// nullptr when the pair ends here. Ctrl-C, the end of input and a fatal
// error end the program with their report and exit status (run_program).
// The record store that `run` gets is the session's, on the platform's file
// system, for the program's whole run.
int program_main(std::string_view own_name,
                 const std::function<const char*(Console&, Printer&, RecordStore&)>& run);

}  // namespace voldrin
