/*
 * Parses the answers typed at a prompt and keeps track of whether the print position is at column
 * 1. The ask methods print a prompt, fetch a line through read_answer_line and repeat until the
 * parser accepts it. Output goes through the virtual write and clear_screen, and at_line_start_
 * must be kept right after each of them, because new_line relies on it.
 */
#include "console/console.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/program.h"

namespace voldrin {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A trailing CR goes too, since a console may hand over a line with its CR still on. The result
// points into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Copies the number into text in a form strtof reads, with D turned into e: "-1.5D+2" becomes
// "-1.5e+2" and gives -150.
std::optional<float> parse_number_answer(std::string_view line) {
    std::string_view s = trim(line);
    // Also keeps s[i] below within the text.
    if (s.empty()) return 0.0f;
    std::string text;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') text += s[i++];
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            text += s[i];
            ++digits;
        } else if (s[i] == '.' && !point) {
            text += '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        text += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) text += s[i++];
        size_t exp_digits = 0;
        for (; i < s.size() && is_digit(s[i]); ++i) {
            text += s[i];
            ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
    }
    // Catches whatever stopped the scan early: "1.2.3" stops at the second point, "12abc" at the
    // a.
    if (i != s.size()) return std::nullopt;
    // Decimal straight to single precision (no detour through double, which
    // could round twice): the value the user typed, as a figure. A number
    // beyond the range of a figure is not accepted either.
    float value = std::strtof(text.c_str(), nullptr);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

std::optional<std::string> parse_text_answer(std::string_view line) {
    // The answer buffer holds 255 characters; the rest of a longer line is lost.
    std::string_view s = trim(line.substr(0, 255));
    if (s.find(',') != std::string_view::npos) return std::nullopt;
    return std::string(s);
}

void Console::clear() {
    clear_screen();
    at_line_start_ = true;
}

void Console::print(std::string_view text) {
    write(text);
    // Empty text moves nothing, so the flag keeps its value.
    if (!text.empty()) at_line_start_ = text.back() == '\n';
}

void Console::line(std::string_view text) {
    write(text);
    write("\n");
    at_line_start_ = true;
}

void Console::new_line() {
    if (!at_line_start_) line();
}

std::string Console::read_answer_line() {
    std::optional<std::string> answer = read_line();
    // Thrown, not treated as a bad answer: the ask loops would otherwise repeat without end.
    if (!answer) throw InputEnded{};
    // Return ends the answer line.
    at_line_start_ = true;
    return *answer;
}

float Console::ask_number(std::string_view prompt) {
    for (;;) {
        print(prompt);
        std::optional<float> value = parse_number_answer(read_answer_line());
        // Tests whether there is a value, not what it is, so an answer of 0 is accepted.
        if (value) return *value;
        line("Redo from start");
    }
}

std::string Console::ask_text(std::string_view prompt) {
    for (;;) {
        print(prompt);
        std::optional<std::string> text = parse_text_answer(read_answer_line());
        if (text) return *text;
        line("Redo from start");
    }
}

void Console::hit_any_key_to_return() {
    new_line();
    print("Hit any key to return to system");
    // The message must be on the screen before the wait begins.
    flush();
    wait_for_key();
    line();
    flush();
}

}  // namespace voldrin
