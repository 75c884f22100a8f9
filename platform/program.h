// Program start and end: starting the other program, the fatal error report,
// Ctrl-Break and end of input. Screens never end the program themselves: the
// platform layer throws one of the exceptions below and run_program() in main
// turns it into the fixed report and the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fatal_errors.h"

namespace voldrin {

// The names of the pair: each starts the other by its name.
inline constexpr const char* kShellProgramName = "VOLDRIN";
inline constexpr const char* kModuleProgramName = "VOLDRINM";

// Exit statuses of both programs. A termination signal (SIGTERM, SIGQUIT)
// ends the program with 128 plus the signal's number.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatalError = 1;
inline constexpr int kExitEndOfInput = 2;
inline constexpr int kExitBreak = 3;
inline constexpr int kExitSignalBase = 128;

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that a
// closed standard input reads as end of input and no pipe or file of the
// program can take one of their numbers. Call first thing in main.
void ensure_standard_descriptors();

// A failure of the platform (printer, file system, missing program): one of
// the fatal errors of platform/fatal_errors.h, its fixed text ("Device
// timeout", "File not found", ...) and the stable "XXXX:XXXX" naming the
// place that failed.
struct FatalError {
    FatalError(std::string error_text, std::string error_location)
        : text(std::move(error_text)), location(std::move(error_location)) {}
    explicit FatalError(const FatalErrorKind& kind) : FatalError(kind.text, kind.location) {}

    std::string text;
    std::string location;
};

// The script ran out, or the terminal went away, at a prompt.
struct InputEnded {};

// Ctrl-C (our Ctrl-Break) was pressed.
struct BreakRequested {};

// The directory holding the running executable: the other program of the pair
// is looked up there, so an installed pair works from any data directory.
std::string executable_directory();

// What starting the other program needs of the program's console: its
// output sent, the terminal given back as the program found it, and (on
// Windows, where the session's first program stays as its anchor) the fixed
// report given in the name of a program whose start then failed.
class HandOverConsole {
  public:
    virtual ~HandOverConsole() = default;
    virtual void flush() = 0;
    virtual void release_terminal() = 0;
    virtual void report_fatal(std::string_view program_name, const FatalError& error) = 0;
};

// A short value (letters, digits and punctuation) for the program started
// next in this session, under a name in the environment. True when that
// program will get it: on POSIX it replaces this one and keeps the
// environment. False on Windows, where the session's anchor starts each
// program: the caller then does without.
bool pass_on_value(const char* name, const std::string& value);
// The start failed: the value is not passed on after all.
void withdraw_value(const char* name);
// The value the previous program of the session passed on under the name,
// taken out of the environment so that no later program sees it; nullopt
// when there is none.
std::optional<std::string> take_passed_on_value(const char* name);

// Whether the other program of the session started this one (a hand-over),
// rather than the user.
bool started_by_hand_over();

// A short value for every program started later in this session, under a
// name in the environment: on POSIX the next program keeps the environment;
// on Windows the session's anchor starts every program from its own, which a
// value set before the first hand-over is in. The session lock's open files
// cross the hand-overs so.
void set_session_value(const char* name, const std::string& value);
void clear_session_value(const char* name);
// The value, taken out of this program's environment; nullopt when none.
std::optional<std::string> take_session_value(const char* name);

// Flushes the console, gives the terminal back as found and replaces this
// program by the named one (no arguments). Throws FatalError(fatal::kStartFailed) when it is
// missing.
[[noreturn]] void start_program(HandOverConsole& console, std::string_view name);

}  // namespace voldrin
