#include "platform/spooler.h"

#include <algorithm>

namespace voldrin {

std::vector<std::vector<std::string>> printout_pages(std::string_view text) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    bool open_line = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\f') {
            if (c == '\n' || open_line) pages.back().push_back(line);
            line.clear();
            open_line = false;
            if (c == '\f') pages.emplace_back();
            continue;
        }
        line += c;
        open_line = true;
    }
    if (open_line) pages.back().push_back(line);
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
}

std::chrono::milliseconds time_left(std::chrono::milliseconds left, std::chrono::milliseconds slice,
                                    bool stopped_in_slice,
                                    std::chrono::milliseconds longest_slice) {
    using std::chrono::milliseconds;
    slice = std::max(slice, milliseconds(0));
    if (stopped_in_slice) slice = std::min(slice, longest_slice);
    return std::max(left - slice, milliseconds(0));
}

}  // namespace voldrin
