// Printer output: lines ending in CR LF, the tab rule, and printouts. Every
// printout (its caller says where it ends and which it is) goes to the
// printer as one job.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "print/print_settings.h"
#include "print/printout.h"

namespace voldrin {

struct Paper;

class Printer {
  public:
    virtual ~Printer() = default;

    // Writes the text at the printer's print position; no line end.
    void print(std::string_view text);
    // Writes the text, then CR LF.
    void line(std::string_view text = {});
    // Writes count empty lines.
    void blank_lines(int count);
    // Tab rule: a column below 1 counts as 1; beyond 80 it is reduced by whole
    // multiples of 80; past the column the line is ended first; then blanks up
    // to the column.
    void tab(int column);
    // Ends the printout, which is `printout`: everything printed since the
    // last end goes out as one job. A job with nothing in it sends nothing.
    void end_printout(Printout printout);

    // The printer's print position (1 to 80 and beyond on an over-long line).
    int column() const { return column_; }

  protected:
    // Sends one finished printout. Throws FatalError on failure.
    virtual void send(const std::string& job, Printout printout) = 0;

  private:
    std::string job_;
    int column_ = 1;
};

// How long the spooler has to take a whole job and end before the printer
// counts as not answering.
inline constexpr std::chrono::seconds kSpoolerTimeout{30};

// How long the destination has to say what paper it prints on before the
// locale's paper is taken.
inline constexpr std::chrono::seconds kPaperAnswerTimeout{2};

// The system print spooler. Each printout is laid out by the planner as a
// PDF document on the paper of the destination `lp` prints to (as the paper
// helper learns it from the printing system: its media, the user's media
// option included, and its margins; else the locale's paper with half-inch
// margins) and piped to `lp -t TITLE` found on PATH, started without a
// shell, with standard input, output and error as its only descriptors. A
// destination that cannot take a PDF (a raw queue), or VOLDRIN_PRINT_FORMAT
// =text, gets the printout as plain text instead, its bytes as printed; on
// Windows it is drawn on the default printer through GDI, laid out by the
// same rule. With a print folder each printout becomes a new PDF file there
// instead of a job ("<date and time>-illustration-current.pdf", ...), on the
// locale's paper; a folder that is missing or cannot be written gives
// "Device fault".
//
// `lp` missing or not startable gives "Device timeout", and so does an `lp`
// that has not taken the whole job and ended within the timeout (its process
// group gets SIGTERM, and SIGKILL a second later). A job counts as printed
// only when `lp` took all of it and exited 0; otherwise "Device fault".
// Ctrl-C while `lp` has the job ends it the same way, and the console's break
// follows (BreakRequested); a hang-up ends it too, and the end of input
// follows (InputEnded). A job is sent once, never again after a failure.
class SpoolerPrinter : public Printer {
  public:
    explicit SpoolerPrinter(std::chrono::milliseconds timeout,
                            PrintSettings settings = print_settings_from_environment())
        : timeout_(timeout), settings_(std::move(settings)) {}

    // Work for the time a printout is with the spooler (or just written to
    // its folder), where the program would otherwise only wait.
    void set_while_printing(std::function<void()> work) { while_printing_ = std::move(work); }

  protected:
    void send(const std::string& job, Printout printout) override;

  private:
    std::chrono::milliseconds timeout_;
    PrintSettings settings_;
    std::function<void()> while_printing_;
};

// The printout as a PDF document on the paper, one page of the paper for
// each page of the printout, the type sized for 70 lines of 80 columns (or
// more where a page has more), titled as the printout.
std::string printout_pdf(std::string_view job, const Paper& paper, Printout printout);

}  // namespace voldrin
