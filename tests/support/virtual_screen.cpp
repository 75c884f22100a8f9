#include "support/virtual_screen.h"

namespace voldrin::test {

void VirtualScreen::clear() {
    cells_.assign(kRows, std::string(kColumns, ' '));
    row_ = 0;
    column_ = 0;
    scrolls_ = 0;
}

void VirtualScreen::new_row() {
    column_ = 0;
    if (row_ + 1 < kRows) {
        ++row_;
        return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(kColumns, ' ');
    ++scrolls_;
}

void VirtualScreen::write(std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            new_row();
            continue;
        }
        if (c == '\f') {
            clear();
            continue;
        }
        if (column_ >= kColumns) new_row();
        cells_[row_][column_] = c;
        ++column_;
    }
}

std::string VirtualScreen::row(int r) const {
    std::string s = cells_.at(r);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> VirtualScreen::rows() const {
    std::vector<std::string> out;
    for (int r = 0; r < kRows; ++r) out.push_back(row(r));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

std::string VirtualScreen::text() const {
    std::string out;
    for (const auto& r : rows()) out += r + "\n";
    return out;
}

int VirtualScreen::rows_used() const {
    int used = static_cast<int>(rows().size());
    int cursor = row_ + 1;
    if (column_ == 0 && cursor > used) cursor = used;  // an empty row after a line end
    return used > cursor ? used : cursor;
}

}  // namespace voldrin::test
