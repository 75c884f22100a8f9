/*
 * Reads the helper's answer in one pass over its lines. Each line is split into words and
 * recognised by its first word and its word count; the six measurements go through paper_of_media,
 * which also decides whether the paper is usable. A line that does not fit changes nothing in the
 * answer.
 */
#include "print/destination.h"

#include <charconv>
#include <vector>

#include "print/page_layout.h"

namespace voldrin {

namespace {

// The blank-separated words of a line.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// True only when the whole word is a number that fits a long: "12x" stops at the x, and too many
// digits give an error.
bool whole_number(std::string_view word, long& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

DestinationAnswer read_destination_answer(std::string_view text) {
    DestinationAnswer answer;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> words = words_of(text.substr(at, end - at));
        at = end + 1;
        if (words.empty()) continue;
        if (words[0] == "media" && words.size() == 7) {
            long v[6];
            bool numbers = true;
            // After the first bad word the rest are not converted, so v may be partly unset and is
            // read only when numbers holds.
            for (size_t i = 0; i < 6; ++i) numbers = numbers && whole_number(words[1 + i], v[i]);
            if (numbers) answer.paper = paper_of_media(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (words[0] == "pdf" && words.size() == 2) {
            // Any word but "no" counts as yes.
            answer.takes_pdf = words[1] != "no";
        }
    }
    return answer;
}

}  // namespace voldrin
