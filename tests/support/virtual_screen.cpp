/*
 * Keeps a terminal's character grid in memory so that tests can check what output would look like.
 * write takes one byte at a time: control characters and escape sequences move the cursor or erase
 * cells, other bytes fill a cell. An unfinished sequence stays in escape_ between calls, so output
 * may arrive split at any byte.
 */
#include "support/virtual_screen.h"

#include <algorithm>
#include <cstdlib>

namespace voldrin::test {

void VirtualScreen::clear() {
    cells_.assign(static_cast<size_t>(rows_), std::string(static_cast<size_t>(columns_), ' '));
    row_ = 0;
    column_ = 0;
    scrolls_ = 0;
}

void VirtualScreen::new_row() {
    column_ = 0;
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    // On the last row the grid moves up instead of the cursor, so cells_ keeps rows_ entries and
    // row_ stays a valid index.
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<size_t>(columns_), ' ');
    ++scrolls_;
}

void VirtualScreen::escape_sequence(std::string_view parameters, char command) {
    // An absent count becomes 1, since atoi gives 0 for an empty string.
    const int n = std::max(1, std::atoi(std::string(parameters).c_str()));
    // A movement ends a pending wrap: the cursor is on the row's last column.
    column_ = std::min(column_, columns_ - 1);
    auto erase = [&](int r, int from) {
        std::string& cells = cells_[static_cast<size_t>(r)];
        std::fill(cells.begin() + from, cells.end(), ' ');
    };
    switch (command) {
        case 'A':
            row_ = std::max(0, row_ - n);
            break;
        case 'B':
            row_ = std::min(rows_ - 1, row_ + n);
            break;
        case 'C':
            column_ = std::min(columns_ - 1, column_ + n);
            break;
        case 'D':
            column_ = std::max(0, column_ - n);
            break;
        case 'H':
            row_ = 0;
            column_ = 0;
            break;
        case 'K':
            erase(row_, column_);
            break;
        case 'J':
            if (parameters == "2") {
                for (int r = 0; r < rows_; ++r) erase(r, 0);
            } else {
                erase(row_, column_);
                for (int r = row_ + 1; r < rows_; ++r) erase(r, 0);
            }
            break;
        default:
            break;
    }
}

void VirtualScreen::write(std::string_view text) {
    for (char c : text) {
        if (!escape_.empty()) {
            escape_ += c;
            // The size test stops the '[' in second place, itself in the final-byte range, from
            // ending the sequence. ESC [ 1 2 C has size 5, so the parameters are the 2 characters
            // from index 2, "12".
            if (escape_.size() > 2 && c >= 0x40 && c <= 0x7E) {
                escape_sequence(std::string_view(escape_).substr(2, escape_.size() - 3), c);
                escape_.clear();
            }
            continue;
        }
        if (c == '\x1b') {
            escape_ = c;
            continue;
        }
        if (c == '\n') {
            new_row();
            continue;
        }
        if (c == '\r') {
            column_ = 0;
            continue;
        }
        if (c == '\f') {
            clear();
            continue;
        }
        // Wrapping waits for the next stored byte, so a line end after a full row calls new_row
        // once, not twice.
        if (column_ >= columns_) new_row();
        cells_[static_cast<size_t>(row_)][static_cast<size_t>(column_)] = c;
        ++column_;
    }
}

std::string VirtualScreen::row(int r) const {
    // at() throws std::out_of_range for a row off the screen, negative ones included.
    std::string s = cells_.at(static_cast<size_t>(r));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> VirtualScreen::rows() const {
    std::vector<std::string> out;
    for (int r = 0; r < rows_; ++r) out.push_back(row(r));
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
    // After "A\n", used is 1 and cursor 2 at column 0, so the result is 1.
    if (column_ == 0 && cursor > used) cursor = used;  // an empty row after a line end
    return used > cursor ? used : cursor;
}

}  // namespace voldrin::test
