#include "console/line_editor.h"

#include <algorithm>
#include <cctype>

#include "console/terminal.h"

namespace voldrin {

namespace {

constexpr std::string_view kEraseBelow = "\x1b[J";
constexpr char kWindowStart = '<';
constexpr char kWindowEnd = '>';

bool is_blank(const std::string& c) {
    return c == " " || c == "\t";
}

// A letter or digit, or any character beyond ASCII: what a word is made
// of for Alt-b and Alt-f, as in readline.
bool is_word_character(const std::string& c) {
    return c.size() > 1 || std::isalnum(static_cast<unsigned char>(c[0])) != 0;
}

// Plain: one row as long as any answer.
constexpr int kPlainColumns = 1 << 24;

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
    std::string out;
    if (plain_) {
        // The prompt's row again, on a row of its own.
        out = "\r\n";
        const size_t row_start = shown_before_.rfind('\n');
        out += row_start == std::string::npos ? shown_before_ : shown_before_.substr(row_start + 1);
    } else {
        out = kClearSequence;
        out += shown_before_;
    }
    from_clear_ = true;
    locate(size);
    return out + draw_from_start(display());
}

void LineEditor::locate(ScreenSize size) {
    size_ = plain_ ? ScreenSize{kPlainColumns, 1} : usable(size);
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
    origin_row_ = from_clear_ && !plain_
                      ? static_cast<int>(std::min(row, static_cast<size_t>(size_.rows - 1)))
                      : -1;
    wrap_pending_ = column == columns;
    scrolled_ = false;
    on_screen_.clear();
    on_screen_cursor_ = 0;
}

bool LineEditor::press(const EditKey& key) {
    using Kind = EditKey::Kind;
    const auto at = [&](size_t i) { return chars_.begin() + static_cast<std::ptrdiff_t>(i); };
    const bool after_kill = last_was_kill_;
    last_was_kill_ = false;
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
        case Kind::word_left:
            while (cursor_ > 0 && !is_word_character(chars_[cursor_ - 1])) --cursor_;
            while (cursor_ > 0 && is_word_character(chars_[cursor_ - 1])) --cursor_;
            break;
        case Kind::word_right:
            while (cursor_ < chars_.size() && !is_word_character(chars_[cursor_])) ++cursor_;
            while (cursor_ < chars_.size() && is_word_character(chars_[cursor_])) ++cursor_;
            break;
        case Kind::kill_line:
            kill(0, cursor_, after_kill);
            break;
        case Kind::kill_to_end:
            kill(cursor_, chars_.size(), after_kill);
            break;
        case Kind::kill_word: {
            size_t from = cursor_;
            while (from > 0 && is_blank(chars_[from - 1])) --from;
            while (from > 0 && !is_blank(chars_[from - 1])) --from;
            kill(from, cursor_, after_kill);
            break;
        }
        case Kind::yank:
            chars_.insert(at(cursor_), killed_.begin(), killed_.end());
            cursor_ += killed_.size();
            break;
        case Kind::redraw:
            redraw_wanted_ = true;
            break;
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

// Erases the characters from `from` to `to`, one side of the cursor, and
// keeps them for Ctrl-Y: after another erasing key, together with what that
// one erased, in the order they stood.
void LineEditor::kill(size_t from, size_t to, bool after_kill) {
    if (from == to) return;
    const auto at = [&](size_t i) { return chars_.begin() + static_cast<std::ptrdiff_t>(i); };
    if (!after_kill) killed_.clear();
    killed_.insert(to == cursor_ ? killed_.begin() : killed_.end(), at(from), at(to));
    chars_.erase(at(from), at(to));
    cursor_ = from;
    last_was_kill_ = true;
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
std::string LineEditor::move(size_t from, size_t to, std::string_view text) const {
    if (plain_) {
        if (to < from) return std::string(from - to, '\b');
        return std::string(text.substr(from, to - from));
    }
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
    std::string out = move(on_screen_cursor_, same, on_screen_);
    const size_t columns = static_cast<size_t>(size_.columns);
    if (same < d.text.size()) {
        out.append(d.text, same);
        wrap_pending_ = false;
        // A row filled to its last column: the cursor goes to the next row
        // now, so that it always stands where the next character goes.
        if ((origin_column_ + d.text.size()) % columns == 0) out += "\r\n";
    }
    if (on_screen_.size() > d.text.size()) out += erase_after(d.text.size(), on_screen_.size());
    out += move(d.text.size(), d.cursor, d.text);
    on_screen_ = d.text;
    on_screen_cursor_ = d.cursor;
    note_rows(rows_taken(d.text.size()));
    return out;
}

// With the cursor at `from`, erases what is shown from there to `to`; the
// cursor stays.
std::string LineEditor::erase_after(size_t from, size_t to) const {
    if (!plain_) return std::string(kEraseBelow);
    return std::string(to - from, ' ') + std::string(to - from, '\b');
}

std::string LineEditor::render() {
    if (redraw_wanted_) {
        redraw_wanted_ = false;
        return finish(redraw(size_));
    }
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
    return move(on_screen_cursor_, on_screen_.size(), on_screen_);
}

std::string LineEditor::erase() const {
    return move(on_screen_cursor_, 0, on_screen_) + erase_after(0, on_screen_.size());
}

std::string LineEditor::leave() {
    std::string out = move_to_end();
    on_screen_cursor_ = on_screen_.size();
    return out;
}

}  // namespace voldrin
