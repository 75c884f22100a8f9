// A screen as a person sees it, 80x25 unless told otherwise: clear, line end,
// wrap after the last column (80 characters and then a line end leave no
// empty row) and scrolling; and the cursor movement of a line editor:
// carriage return, ESC [ n A/B/C/D (up, down, right, left), ESC [ J (erase
// below), ESC [ K (erase to the row's end), ESC [ H ESC [ 2 J (clear).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voldrin::test {

class VirtualScreen {
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    VirtualScreen() : VirtualScreen(kColumns, kRows) {}
    VirtualScreen(int columns, int rows) : columns_(columns), rows_(rows) { clear(); }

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
    void escape_sequence(std::string_view parameters, char command);
    std::vector<std::string> cells_;
    int columns_;
    int rows_;
    int row_ = 0;
    int column_ = 0;  // 0-based; columns_ means "pending wrap"
    int scrolls_ = 0;
    std::string escape_;  // an escape sequence not finished yet
};

}  // namespace voldrin::test
