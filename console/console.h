// The console every screen talks to: line output, clear screen, and the two
// kinds of answers (a number or a text) with their "Redo from start" rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/program.h"

namespace voldrin {

// The number answer rule: blank gives 0; otherwise exactly one decimal number
// (optional sign, digits with at most one point, optional exponent with E or D)
// between optional blanks, rounded to single precision. Anything else, or a
// number beyond the range of single precision: nullopt.
std::optional<float> parse_number_answer(std::string_view line);

// The text answer rule: surrounding blanks removed; a comma makes the line
// unacceptable (nullopt). At most 255 characters are kept.
std::optional<std::string> parse_text_answer(std::string_view line);

class Console : public HandOverConsole {
  public:
    virtual ~Console() = default;

    // All 25 rows blank, print position at row 1, column 1.
    void clear();
    // Writes the text at the print position; no line end.
    void print(std::string_view text);
    // Writes the text, then a line end.
    void line(std::string_view text = {});
    // Moves to a new line unless the print position is already at column 1.
    void new_line();

    // Shows the prompt exactly as given and reads a number answer; an
    // unacceptable line prints "Redo from start" and asks again.
    float ask_number(std::string_view prompt);
    // Shows the prompt and reads a text answer under the same rule.
    std::string ask_text(std::string_view prompt);

    // The end of the fatal and break reports: a new line unless at column 1,
    // "Hit any key to return to system", one whole key (typed-ahead keys
    // discarded), new line.
    void hit_any_key_to_return();

    // Sends buffered output (before a program start and at exit).
    void flush() override {}
    // Sends buffered output and leaves the terminal as the program found it,
    // for the program started next. The next read takes it over again.
    void release_terminal() override { flush(); }
    // The fixed report of a platform failure (report_fatal_error).
    void report_fatal(std::string_view program_name, const FatalError& error) override;

  protected:
    virtual void write(std::string_view bytes) = 0;
    virtual void clear_screen() = 0;
    // One answer line without its line end; nullopt at end of input.
    // Implementations that do not see their input echoed on the screen (a
    // script) echo the line and the line end themselves.
    virtual std::optional<std::string> read_line() = 0;
    // Discards typed-ahead keys and waits for one key; returns at end of input.
    virtual void wait_for_key() = 0;

  private:
    std::string read_answer_line();
    bool at_line_start_ = true;
};

}  // namespace voldrin
