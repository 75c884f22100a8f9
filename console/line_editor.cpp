#include "console/line_editor.h"

#include <algorithm>

#include "console/terminal.h"

namespace voldrin {

namespace {

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kEraseBelow = "\x1b[J";
constexpr char kWindowStart = '<';
constexpr char kWindowEnd = '>';

bool is_blank(const std::string& c) {
    return c == " " || c == "\t";
}

std::string csi(size_t count, char command) {
    return "\x1b[" + std::to_string(count) + command;
}

ScreenSize usable(ScreenSize size) {
    size.columns = std::max(size.columns, 2);
    size.rows = std::max(size.rows, 1);
    return size;
}

}  // namespace

void LineEditor::start(std::string_view shown, bool from_clear, ScreenSize size) {
    chars_.clear();
    cursor_ = 0;
    done_ = false;
    first_shown_ = 0;
    shown_before_.assign(shown);
    from_clear_ = from_clear;
    // Nothing is drawn: the screen already shows the prompt.
    locate(size);
}

std::string LineEditor::redraw(ScreenSize size) {
    std::string out(kClearScreen);
    out += shown_before_;
    from_clear_ = true;
    locate(size);
    return out + draw_from_start(display());
}

void LineEditor::locate(ScreenSize size) {
    size_ = usable(size);
    const size_t columns = static_cast<size_t>(size_.columns);
    // Where the prompt ends, the way the terminal wraps and moves.
    size_t row = 0;
    size_t column = 0;
    for (char c : shown_before_) {
        if (c == '\n') {
            ++row;
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else {
            if (column == columns) {
                ++row;
                column = 0;
            }
            ++column;
        }
    }
    origin_column_ = column;
    origin_row_ =
        from_clear_ ? static_cast<int>(std::min(row, static_cast<size_t>(size_.rows - 1))) : -1;
    wrap_pending_ = column == columns;
    scrolled_ = false;
    on_screen_.clear();
    on_screen_cursor_ = 0;
}

bool LineEditor::press(const EditKey& key) {
    using Kind = EditKey::Kind;
    const auto at = [&](size_t i) { return chars_.begin() + static_cast<std::ptrdiff_t>(i); };
    switch (key.kind) {
        case Kind::character:
            chars_.insert(at(cursor_), key.text);
            ++cursor_;
            break;
        case Kind::backspace:
            if (cursor_ > 0) {
                chars_.erase(at(cursor_ - 1));
                --cursor_;
            }
            break;
        case Kind::delete_forward:
            if (cursor_ < chars_.size()) chars_.erase(at(cursor_));
            break;
        case Kind::left:
            if (cursor_ > 0) --cursor_;
            break;
        case Kind::right:
            if (cursor_ < chars_.size()) ++cursor_;
            break;
        case Kind::home:
            cursor_ = 0;
            break;
        case Kind::end:
            cursor_ = chars_.size();
            break;
        case Kind::kill_line:
            chars_.erase(chars_.begin(), at(cursor_));
            cursor_ = 0;
            break;
        case Kind::kill_word: {
            size_t from = cursor_;
            while (from > 0 && is_blank(chars_[from - 1])) --from;
            while (from > 0 && !is_blank(chars_[from - 1])) --from;
            chars_.erase(at(from), at(cursor_));
            cursor_ = from;
            break;
        }
        case Kind::enter:
            cursor_ = chars_.size();
            done_ = true;
            return true;
        case Kind::end_of_input:
        case Kind::ignored:
            break;
    }
    return false;
}

std::string LineEditor::answer() const {
    std::string bytes;
    for (const std::string& c : chars_) bytes += c;
    return bytes;
}

size_t LineEditor::rows_taken(size_t cells) const {
    return (origin_column_ + cells) / static_cast<size_t>(size_.columns) + 1;
}

LineEditor::Display LineEditor::display() {
    const size_t n = chars_.size();
    std::vector<std::string> shown(n);
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        shown[i] = printable_bytes(chars_[i]);
        total += shown[i].size();
    }
    // The cells after the prompt that keep the whole answer on the screen,
    // the cursor's row included.
    const size_t screen_cells =
        static_cast<size_t>(size_.columns) * static_cast<size_t>(size_.rows);
    const size_t capacity = std::max<size_t>(
        origin_column_ + 1 < screen_cells ? screen_cells - 1 - origin_column_ : 0, 3);

    auto width = [&](size_t from, size_t to) {
        size_t cells = 0;
        for (size_t i = from; i < to; ++i) cells += shown[i].size();
        return cells;
    };
    if (total <= capacity) {
        first_shown_ = 0;
        Display d{std::string(), width(0, cursor_)};
        for (const std::string& s : shown) d.text += s;
        return d;
    }

    // A window of the answer: from `from`, as many characters as fit
    // between the markers.
    auto window_end = [&](size_t from) {
        size_t budget = capacity - (from > 0 ? 1 : 0);
        size_t to = from;
        while (to < n && shown[to].size() + (to + 1 < n ? 1 : 0) <= budget) {
            budget -= shown[to++].size();
        }
        return to;
    };
    // The tail, when the cursor is in it.
    size_t tail = n;
    size_t tail_cells = 1;
    while (tail > 0 && tail_cells + shown[tail - 1].size() <= capacity) {
        tail_cells += shown[--tail].size();
    }
    size_t first = tail;
    if (cursor_ < tail) {
        // Before the tail: the window shown so far while the cursor is in
        // it; else one that starts at the cursor or ends just after it.
        first = std::min(first_shown_, tail);
        if (cursor_ < first) {
            first = cursor_;
        } else if (cursor_ >= window_end(first)) {
            first = cursor_;
            size_t cells = 2 + shown[cursor_].size();
            while (first > 0 && cells + shown[first - 1].size() <= capacity) {
                cells += shown[--first].size();
            }
        }
    }
    first_shown_ = first;

    const size_t last = window_end(first);
    Display d{first > 0 ? std::string(1, kWindowStart) : std::string(), 0};
    for (size_t i = first; i < last; ++i) {
        if (i == cursor_) d.cursor = d.text.size();
        d.text += shown[i];
    }
    if (cursor_ >= last) d.cursor = d.text.size();
    if (last < n) d.text += kWindowEnd;
    return d;
}

// The cursor from one cell offset after the prompt to another, by rows and
// columns: offsets count from the prompt's end, which stays on the screen.
std::string LineEditor::move(size_t from, size_t to) const {
    const size_t columns = static_cast<size_t>(size_.columns);
    const size_t from_row = (origin_column_ + from) / columns;
    const size_t from_column = (origin_column_ + from) % columns;
    const size_t to_row = (origin_column_ + to) / columns;
    const size_t to_column = (origin_column_ + to) % columns;
    std::string out;
    if (to_row < from_row) out += csi(from_row - to_row, 'A');
    if (to_row > from_row) out += csi(to_row - from_row, 'B');
    if (to_row == from_row) {
        if (to_column < from_column) out += csi(from_column - to_column, 'D');
        if (to_column > from_column) out += csi(to_column - from_column, 'C');
    } else {
        out += '\r';
        if (to_column > 0) out += csi(to_column, 'C');
    }
    return out;
}

// Rows the answer takes from the prompt's row: past the bottom of the
// screen the terminal scrolls, and the rows above the prompt go off the top.
void LineEditor::note_rows(size_t rows) {
    if (origin_row_ < 0) return;
    const int bottom = origin_row_ + static_cast<int>(rows) - 1;
    if (bottom >= size_.rows) {
        origin_row_ -= bottom - (size_.rows - 1);
        scrolled_ = true;
    }
}

std::string LineEditor::draw_from_start(const Display& d) {
    size_t same = 0;
    while (same < on_screen_.size() && same < d.text.size() && on_screen_[same] == d.text[same]) {
        ++same;
    }
    std::string out = move(on_screen_cursor_, same);
    const size_t columns = static_cast<size_t>(size_.columns);
    if (same < d.text.size()) {
        out.append(d.text, same);
        wrap_pending_ = false;
        // A row filled to its last column: the cursor goes to the next row
        // now, so that it always stands where the next character goes.
        if ((origin_column_ + d.text.size()) % columns == 0) out += "\r\n";
    }
    if (on_screen_.size() > d.text.size()) out += kEraseBelow;
    out += move(d.text.size(), d.cursor);
    on_screen_ = d.text;
    on_screen_cursor_ = d.cursor;
    note_rows(rows_taken(d.text.size()));
    return out;
}

std::string LineEditor::render() {
    Display d = display();
    std::string out;
    if (d.text != on_screen_ || d.cursor != on_screen_cursor_) {
        if (scrolled_ && rows_taken(d.text.size()) < rows_taken(on_screen_.size())) {
            // Rows above the prompt went off the top for a longer answer:
            // draw the screen anew, now that they fit again.
            return finish(redraw(size_));
        }
        out = draw_from_start(d);
    }
    return finish(out);
}

// After Enter: the line ends after the answer.
std::string LineEditor::finish(std::string out) {
    if (!done_) return out;
    done_ = false;
    const size_t end = origin_column_ + on_screen_.size();
    // After a row filled to its end the cursor is on the next row already.
    if (wrap_pending_ || end == 0 || end % static_cast<size_t>(size_.columns) != 0) out += '\n';
    on_screen_.clear();
    on_screen_cursor_ = 0;
    return out;
}

std::string LineEditor::move_to_end() const {
    return move(on_screen_cursor_, on_screen_.size());
}

std::string LineEditor::leave() {
    std::string out = move_to_end();
    on_screen_cursor_ = on_screen_.size();
    return out;
}

}  // namespace voldrin
