// An 80x25 screen as a person sees it: clear, line end, wrap after column 80
// (80 characters and then a line end leave no empty row) and scrolling.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voldrin::test {

class VirtualScreen {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    VirtualScreen() { clear(); }

    void clear();
    void write(std::string_view text);

    // Row r (0-based), trailing blanks removed.
    std::string row(int r) const;
    // All rows, trailing blanks removed, trailing empty rows dropped.
    std::vector<std::string> rows() const;
    // The rows joined with "\n" (trailing empty rows dropped).
    std::string text() const;
    // Rows in use counting from the top: the last non-empty row + 1, or the
    // cursor row + 1 when the cursor sits below it.
    int rows_used() const;
    // Number of times output scrolled the screen since the last clear.
    int scrolls() const { return scrolls_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

private:
    void new_row();
    std::vector<std::string> cells_;
    int row_ = 0;
    int column_ = 0;       // 0-based; kColumns means "pending wrap"
    int scrolls_ = 0;
};

}  // namespace voldrin::test
