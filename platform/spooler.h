// The print spooler's edge: one finished printout handed to the system's
// spooler (`lp` on POSIX, the default printer through GDI on Windows), or
// kept as a file in a folder. Each call waits at most a time limit, and
// Ctrl-C or the terminal going away cuts the wait short; what was cut short
// is never printed, in part or at all.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page.h"

namespace voldrin {

enum class SpoolResult {
    sent,         // the spooler took all of it and ended well; the file is there
    not_started,  // no spooler to start (no `lp`, no default printer)
    failed,       // the spooler or the folder refused it
    timed_out,    // not taken and ended within the time limit
    interrupted,  // Ctrl-C: the spooler was ended, nothing printed
    hung_up,      // the terminal went away: the same
};

// A printout as pages of lines of text, top to bottom.
using Pages = std::vector<std::vector<std::string>>;

// Where a printout's lines go on a sheet (print/page_layout.h's rule).
using LayoutRule = PageLayout (*)(const Paper& paper, const Pages& pages);

// One printout for the spooler: on POSIX the bytes piped to `lp`, made
// while `lp` starts (so that learning the destination's paper costs no time
// of its own); on Windows the pages, drawn on the default printer laid out
// by the rule on its paper and printable area. The title names the job in
// the print queue.
struct SpoolJob {
    std::string title;
    std::function<std::string()> bytes;
    Pages pages;
    LayoutRule layout_rule = nullptr;
};

// What the wait asks of the terminal layer: whether Ctrl-C was pressed and
// not taken yet.
using BreakCheck = bool (*)();

// Hands one job to the spooler: on POSIX its bytes are piped to `lp -t
// TITLE`, started in a process group of its own, which is ended whole
// (SIGTERM, SIGKILL a second later, reaped) when the wait is cut short or
// runs out; on Windows its pages are drawn on the default printer, as one
// document named by the title. Time the program spends stopped
// (Ctrl-Z) does not count. `while_printing`, when given, runs once while the
// spooler has the job (on POSIX once all of it is handed over), in the time
// the program would otherwise only wait; it must not throw.
SpoolResult spool_job(const SpoolJob& job, std::chrono::milliseconds timeout,
                      BreakCheck break_requested, const std::function<void()>& while_printing = {});

// Writes the bytes to a new file in the folder named "<stem>.pdf", or
// "<stem>_2.pdf", "<stem>_3.pdf" ... when the name is taken (each sorting
// after the one before): an existing file is never replaced, and the file
// appears whole or not at all. The folder must exist. On success `written`
// holds the file's path. Written through the file seam (file_system()).
SpoolResult write_printout_file(const std::string& folder, const std::string& stem,
                                const std::string& bytes, std::string& written);

// The folder printouts are kept in instead of printed (VOLDRIN_PRINT_TO, as
// UTF-8); empty when they are printed.
std::string print_folder();
// Sets it for this program and the programs it starts.
void set_print_folder(const std::string& folder);

// What keeps the folder from taking printouts: "does not exist", "is not a
// folder" or "cannot be written"; empty when it can take them. Reads and
// writes no file of the planner's (on Windows a file is made in the folder
// and removed at once, the only sure test of its permissions).
std::string print_folder_problem(const std::string& folder);

// The local date and time as YYYY-MM-DD-HHMMSS, for the files' names.
std::string local_time_stamp();

// The time left of a limit after one more slice of a wait made of short
// slices. A slice in which the program was stopped (Ctrl-Z) and continued
// counts at most `longest_slice`, the longest a slice lasts while the
// program runs, so that the time it spent stopped is left out. Never below 0.
std::chrono::milliseconds time_left(std::chrono::milliseconds left, std::chrono::milliseconds slice,
                                    bool stopped_in_slice, std::chrono::milliseconds longest_slice);

}  // namespace voldrin
