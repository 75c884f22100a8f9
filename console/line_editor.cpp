#include "console/line_editor.h"

#include <algorithm>
#include <cctype>

#include "base/utf8.h"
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

bool is_not_blank(const std::string& c) {
    return !is_blank(c);
}

using CharacterTest = bool (*)(const std::string&);

// From `at` back over the characters that are not `in_word`, then over those
// that are: the start of the word before.
size_t word_start_before(const std::vector<std::string>& chars, size_t at, CharacterTest in_word) {
    while (at > 0 && !in_word(chars[at - 1])) --at;
    while (at > 0 && in_word(chars[at - 1])) --at;
    return at;
}

// From `at` on over the characters that are not of a word, then over those
// that are: the end of the word after.
size_t word_end_after(const std::vector<std::string>& chars, size_t at) {
    while (at < chars.size() && !is_word_character(chars[at])) ++at;
    while (at < chars.size() && is_word_character(chars[at])) ++at;
    return at;
}

// The end of a window of the answer that starts at `from`: as many
// characters (of the cells `wide`) as fit within `capacity` cells between the
// markers.
size_t window_end(const std::vector<size_t>& wide, size_t capacity, size_t from) {
    const size_t n = wide.size();
    size_t budget = capacity - (from > 0 ? 1 : 0);
    size_t to = from;
    while (to < n && wide[to] + (to + 1 < n ? 1 : 0) <= budget) budget -= wide[to++];
    return to;
}

// The first character of the window an answer too long for the screen is
// shown in: the tail when the cursor is in it; else the window shown so far
// (from `shown_first`) while the cursor is in it; else one that starts at the
// cursor or ends just after it.
size_t window_start(const std::vector<size_t>& wide, size_t capacity, size_t cursor,
                    size_t shown_first) {
    size_t tail = wide.size();
    size_t tail_cells = 1;
    while (tail > 0 && tail_cells + wide[tail - 1] <= capacity) tail_cells += wide[--tail];
    if (cursor >= tail) return tail;
    size_t first = std::min(shown_first, tail);
    if (cursor < first) return cursor;
    if (cursor < window_end(wide, capacity, first)) return first;
    first = cursor;
    size_t taken = 2 + wide[cursor];
    while (first > 0 && taken + wide[first - 1] <= capacity) taken += wide[--first];
    return first;
}

// The cells a character beyond ASCII takes on a terminal: two for the wide
// ones of East Asian scripts, one for the others; 0 for one that takes none
// or is no letter (C1 controls, combining marks, zero-width and direction
// marks), which is shown by its stand-in instead.
size_t cells_of(char32_t code) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kNone[] = {
        {0x80, 0x9F},     {0x300, 0x36F},     {0x483, 0x489},   {0x591, 0x5BD},   {0x610, 0x61A},
        {0x64B, 0x65F},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},
        {0x2060, 0x206F}, {0x20D0, 0x20FF},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
        {0xFFF9, 0xFFFB}, {0xE0000, 0xE0FFF},
    };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const Range& r : kNone) {
        if (code >= r.first && code <= r.last) return 0;
    }
    for (const Range& r : kWide) {
        if (code >= r.first && code <= r.last) return 2;
    }
    return 1;
}

// The bytes a character of the answer shows as: a letter beyond ASCII as
// itself, anything else by its printable stand-in.
std::string glyph(const std::string& c) {
    char32_t code = 0;
    if (utf8::decode(c, code) && cells_of(code) > 0) return c;
    return printable_bytes(c);
}

// The bytes of the character of shown text that `lead` starts.
size_t shown_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// The cells of shown text: printable ASCII, and whole characters beyond it
// (glyph() lets no other through).
size_t cells(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++n;
            ++i;
            continue;
        }
        const size_t length = shown_length(lead);
        char32_t code = 0;
        n += utf8::decode(text.substr(i, length), code) ? std::max<size_t>(cells_of(code), 1) : 1;
        i += length;
    }
    return n;
}

// Where in shown text its cell `cell` begins, in bytes.
size_t byte_of_cell(std::string_view text, size_t cell) {
    size_t i = 0;
    while (i < text.size() && cell > 0) {
        const size_t length = shown_length(static_cast<unsigned char>(text[i]));
        const size_t taken = cells(text.substr(i, length));
        cell -= std::min(cell, taken);
        i += length;
    }
    return std::min(i, text.size());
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
    for (size_t i = 0; i < shown_before_.size();) {
        const char c = shown_before_[i];
        if (c == '\n' || c == '\r') {
            if (c == '\n') ++row;
            column = 0;
            ++i;
            continue;
        }
        // A character and the cells it takes (answers shown earlier hold
        // letters beyond ASCII).
        const size_t start = i++;
        while (i < shown_before_.size() &&
               utf8::is_continuation(static_cast<unsigned char>(shown_before_[i]))) {
            ++i;
        }
        const size_t taken = cells(std::string_view(shown_before_).substr(start, i - start));
        if (column + taken > columns) {
            ++row;
            column = 0;
        }
        column += taken;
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
            cursor_ = word_start_before(chars_, cursor_, is_word_character);
            break;
        case Kind::word_right:
            cursor_ = word_end_after(chars_, cursor_);
            break;
        case Kind::kill_line:
            kill(0, cursor_, after_kill);
            break;
        case Kind::kill_to_end:
            kill(cursor_, chars_.size(), after_kill);
            break;
        case Kind::kill_word:
            kill(word_start_before(chars_, cursor_, is_not_blank), cursor_, after_kill);
            break;
        case Kind::kill_word_back:
            kill(word_start_before(chars_, cursor_, is_word_character), cursor_, after_kill);
            break;
        case Kind::kill_word_forward:
            kill(cursor_, word_end_after(chars_, cursor_), after_kill);
            break;
        case Kind::transpose:
            // As readline: at the end the last two characters change
            // places; elsewhere the one before the cursor and the one under
            // it, and the cursor moves on.
            if (cursor_ == 0 || chars_.size() < 2) break;
            if (cursor_ == chars_.size()) --cursor_;
            std::swap(chars_[cursor_ - 1], chars_[cursor_]);
            ++cursor_;
            break;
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
            // Ctrl-D within an answer erases under the cursor; at an empty
            // answer it does nothing (it never ends the session).
            if (cursor_ < chars_.size()) chars_.erase(at(cursor_));
            break;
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

std::string LineEditor::shown_answer() const {
    std::string text;
    for (const std::string& c : chars_) text += glyph(c);
    return text;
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
    std::vector<size_t> wide(n);  // the cells each one takes
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        shown[i] = glyph(chars_[i]);
        wide[i] = cells(shown[i]);
        total += wide[i];
    }
    // The cells after the prompt that keep the whole answer on the screen,
    // the cursor's row included.
    const size_t screen_cells =
        static_cast<size_t>(size_.columns) * static_cast<size_t>(size_.rows);
    const size_t capacity = std::max<size_t>(
        origin_column_ + 1 < screen_cells ? screen_cells - 1 - origin_column_ : 0, 3);

    if (total <= capacity) {
        first_shown_ = 0;
        Display d{std::string(), 0};
        for (size_t i = 0; i < cursor_; ++i) d.cursor += wide[i];
        for (const std::string& s : shown) d.text += s;
        return d;
    }

    const size_t first = window_start(wide, capacity, cursor_, first_shown_);
    first_shown_ = first;
    const size_t last = window_end(wide, capacity, first);
    Display d{first > 0 ? std::string(1, kWindowStart) : std::string(), 0};
    size_t at = d.text.size();
    for (size_t i = first; i < last; ++i) {
        if (i == cursor_) d.cursor = at;
        d.text += shown[i];
        at += wide[i];
    }
    if (cursor_ >= last) d.cursor = at;
    if (last < n) d.text += kWindowEnd;
    return d;
}

// The cursor from one cell offset after the prompt to another, by rows and
// columns: offsets count from the prompt's end, which stays on the screen.
std::string LineEditor::move(size_t from, size_t to, std::string_view text) const {
    if (plain_) {
        if (to < from) return std::string(from - to, '\b');
        const size_t start = byte_of_cell(text, from);
        return std::string(text.substr(start, byte_of_cell(text, to) - start));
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
    // Back to the start of the character the two differ in.
    while (same > 0 && same < d.text.size() &&
           utf8::is_continuation(static_cast<unsigned char>(d.text[same]))) {
        --same;
    }
    const size_t same_cells = cells(std::string_view(d.text).substr(0, same));
    const size_t text_cells = cells(d.text);
    std::string out = move(on_screen_cursor_, same_cells, on_screen_);
    const size_t columns = static_cast<size_t>(size_.columns);
    if (same < d.text.size()) {
        out.append(d.text, same);
        wrap_pending_ = false;
        // A row filled to its last column: the cursor goes to the next row
        // now, so that it always stands where the next character goes.
        if ((origin_column_ + text_cells) % columns == 0) out += "\r\n";
    }
    const size_t on_screen_cells = cells(on_screen_);
    if (on_screen_cells > text_cells) out += erase_after(text_cells, on_screen_cells);
    out += move(text_cells, d.cursor, d.text);
    on_screen_ = d.text;
    on_screen_cursor_ = d.cursor;
    note_rows(rows_taken(text_cells));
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
        if (scrolled_ && rows_taken(cells(d.text)) < rows_taken(cells(on_screen_))) {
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
    const size_t end = origin_column_ + cells(on_screen_);
    // After a row filled to its end the cursor is on the next row already.
    if (wrap_pending_ || end == 0 || end % static_cast<size_t>(size_.columns) != 0) out += '\n';
    on_screen_.clear();
    on_screen_cursor_ = 0;
    return out;
}

std::string LineEditor::move_to_end() const {
    return move(on_screen_cursor_, cells(on_screen_), on_screen_);
}

std::string LineEditor::erase() const {
    return move(on_screen_cursor_, 0, on_screen_) + erase_after(0, cells(on_screen_));
}

std::string LineEditor::leave() {
    std::string out = move_to_end();
    on_screen_cursor_ = cells(on_screen_);
    return out;
}

}  // namespace voldrin
