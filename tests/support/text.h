// Helpers for looking at what a program wrote: parts of the output, its
// screens, answer scripts put together, and the report a fatal error ends with.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace voldrin::test {

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Finds each part after the one before; reports the first one missing.
inline void expect_in_order(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << part << "\n"
                                            << text.substr(at);
        at = found + part.size();
    }
}

// Answer scripts one after the other.
inline std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The screens of a run: the output split at each screen clear.
inline std::vector<std::string> screens_of(const std::string& output) {
    std::vector<std::string> screens;
    size_t start = 0;
    for (size_t clear = output.find('\f'); clear != std::string::npos;
         clear = output.find('\f', start)) {
        screens.push_back(output.substr(start, clear - start));
        start = clear + 1;
    }
    screens.push_back(output.substr(start));
    return screens;
}

// The text after the last screen clear.
inline std::string last_screen(const std::string& output) {
    size_t clear = output.rfind('\f');
    return clear == std::string::npos ? output : output.substr(clear + 1);
}

// The end of a run stopped by a fatal error: the given text (a pattern; the
// error's name and what came before it), the report naming the program
// padded to eight places, and the last prompt.
inline std::regex fatal_report(const std::string& text, const std::string& program) {
    std::string name = program;
    name.resize(8, ' ');
    return std::regex(text + " in module " + name + " at address [0-9A-F]{4}:[0-9A-F]{4}\n" +
                      "Hit any key to return to system\n$");
}

}  // namespace voldrin::test
