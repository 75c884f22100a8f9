// The keys of an answer line as the terminal layer decodes them from its
// input (a POSIX terminal's bytes, a Windows console's key records), and the
// screen's size: what the platform hands the line editor.
#pragma once

#include <string>
#include <string_view>

namespace voldrin {

// One key pressed at an answer.
struct EditKey {
    enum class Kind {
        character,          // text holds its bytes: one byte, or a whole UTF-8 sequence
        backspace,          // erases the character before the cursor
        delete_forward,     // erases the character under the cursor
        left,               // Left, Ctrl-B
        right,              // Right, Ctrl-F
        word_left,          // Alt-b, Ctrl-Left: to the start of the word before the cursor
        word_right,         // Alt-f, Ctrl-Right: to the end of the word after it
        home,               // Home, Ctrl-A
        end,                // End, Ctrl-E
        kill_line,          // Ctrl-U: erases everything before the cursor
        kill_word,          // Ctrl-W: erases the word before the cursor, up to a blank
        kill_word_back,     // Alt-Backspace: erases to the start of the word before the cursor
        kill_word_forward,  // Alt-d: erases to the end of the word after the cursor
        transpose,          // Ctrl-T: swaps the characters before and under the cursor
        kill_to_end,        // Ctrl-K: erases everything from the cursor on
        yank,               // Ctrl-Y: puts back what the last erasing keys erased
        redraw,             // Ctrl-L: the screen drawn again with the answer
        enter,              // ends the answer
        end_of_input,       // Ctrl-D: erases the character under the cursor; never ends the session
        ignored,  // Up, Down, function keys, Escape, unknown control keys: nothing happens
    };
    Kind kind = Kind::ignored;
    std::string text;

    static EditKey of(Kind kind) { return EditKey{kind, {}}; }
    static EditKey character(std::string_view bytes) {
        return EditKey{Kind::character, std::string(bytes)};
    }
    bool operator==(const EditKey&) const = default;
};

// The size of the screen in character cells.
struct ScreenSize {
    int columns = 80;
    int rows = 25;
    bool operator==(const ScreenSize&) const = default;
};

// The key of a control character that is no key of the terminal's own
// (erase, kill, word erase, end of file): the readline keys Ctrl-A, Ctrl-B,
// Ctrl-E, Ctrl-F, Ctrl-K, Ctrl-L, Ctrl-T and Ctrl-Y; any other control
// character is a key the editor does not know (ignored), a byte above them a
// character.
EditKey control_key(unsigned char byte);

}  // namespace voldrin
