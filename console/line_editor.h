// The answer line as the user edits it at a terminal: the characters typed,
// the cursor among them, and the bytes that show them after the prompt. It
// knows no platform: the terminal decodes its input into keys, and writes
// what render() returns (ANSI cursor movement, which a POSIX terminal and a
// VT-enabled Windows console both understand; or, for a terminal without
// cursor addressing, Backspace and blanks alone).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_keys.h"

namespace voldrin {

// Clears the screen and puts the cursor at its top left corner.
inline constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J";

// Edits one answer at a time. Each character counts as one for every key. A
// letter beyond ASCII is shown as itself (in one cell, or two for a wide one);
// anything else that is no printable ASCII by its printable stand-in
// (printable_bytes: a byte that is no whole UTF-8 character "M-C", a control
// character "^X"). Every change is drawn from the start of the
// answer, which always stays on the screen: an answer that would need more
// rows than the screen has is shown as a window of it after a "<" marker
// (and before a ">" one when the cursor is not near its end). When the answer
// pushed rows of the screen above the prompt off the top and then shrinks,
// the whole screen is drawn again, so that nothing of it is lost. The
// erasing keys (Ctrl-U, Ctrl-K, Ctrl-W) keep what they erased, one after
// another together, for Ctrl-Y to put back.
class LineEditor {
  public:
    // Plain: no escape sequence at all. The cursor goes back by Backspace
    // and forward by writing the characters again; what is erased at the
    // end is written over with blanks; the answer is one long row, and a
    // redraw writes the prompt's row again on a new row.
    void set_plain(bool plain) { plain_ = plain; }
    bool plain() const { return plain_; }

    // Starts a new, empty answer with the cursor right after the prompt.
    // `shown` is everything written since the screen was last cleared, the
    // prompt last: printable ASCII, line ends and carriage returns; with
    // `from_clear` false the program has not cleared the screen yet, and the
    // rows above what it wrote are unknown.
    void start(std::string_view shown, bool from_clear, ScreenSize size);

    // Applies one key; true when it ended the answer (Enter). The next
    // render() then moves past the answer and ends its line.
    bool press(const EditKey& key);

    // The bytes that bring the screen from what it showed at the last
    // render (or start) to the answer and the cursor as they are now; empty
    // when nothing changed. Writing them in one piece saves redrawing after
    // each of many keys typed at once.
    std::string render();

    // The whole screen drawn anew: clear, what was shown before the answer,
    // the answer and the cursor; for a program continued after Ctrl-Z and
    // for a screen whose size changed.
    std::string redraw(ScreenSize size);

    // The bytes that move the cursor from where the last render left it to
    // just after the answer shown, on its row; the state is not changed.
    std::string move_to_end() const;

    // The bytes that take the answer shown off the screen, leaving the
    // cursor after the prompt; the state is not changed.
    std::string erase() const;

    // Leaves the answer unfinished (Ctrl-C, the terminal gone): the cursor
    // moves to just after the answer shown, and the editor forgets it.
    std::string leave();

    // The answer as typed, byte for byte.
    std::string answer() const;
    // The answer as the screen shows it.
    std::string shown_answer() const;
    // Characters in the answer, and the cursor's place among them (0: before
    // the first).
    size_t length() const { return chars_.size(); }
    size_t cursor() const { return cursor_; }
    ScreenSize size() const { return size_; }

  private:
    struct Display {
        std::string text;  // what stands after the prompt
        size_t cursor;     // the cursor's cell offset in text
    };
    void locate(ScreenSize size);
    Display display();
    std::string draw_from_start(const Display& d);
    std::string finish(std::string out);
    std::string move(size_t from, size_t to, std::string_view text) const;
    std::string erase_after(size_t from, size_t to) const;
    void kill(size_t from, size_t to, bool after_kill);
    size_t rows_taken(size_t cells) const;
    void note_rows(size_t rows);

    std::vector<std::string> chars_;
    size_t cursor_ = 0;
    bool done_ = false;
    bool plain_ = false;
    bool redraw_wanted_ = false;
    // What the erasing keys took last, and whether the last key was one of
    // them (the next one then adds to it).
    std::vector<std::string> killed_;
    bool last_was_kill_ = false;

    // Where the answer starts: the prompt's end on the screen.
    std::string shown_before_;
    bool from_clear_ = false;
    ScreenSize size_;
    size_t origin_column_ = 0;  // equals the column count when the prompt filled its row
    int origin_row_ = -1;       // screen row of the prompt's end, -1 when unknown
    bool scrolled_ = false;     // rows above the prompt went off the top

    // What the screen shows now, from the prompt's end.
    std::string on_screen_;
    size_t on_screen_cursor_ = 0;
    bool wrap_pending_ = false;  // the prompt filled its row and nothing was written since
    size_t first_shown_ = 0;     // the first character of a windowed answer
};

}  // namespace voldrin
