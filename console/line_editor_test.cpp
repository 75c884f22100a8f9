#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <random>

#include "console/terminal.h"
#include "support/expected_texts.h"
#include "support/virtual_screen.h"

namespace voldrin {
namespace {

using Kind = EditKey::Kind;
using test::VirtualScreen;

EditKey key(Kind kind) {
    return EditKey::of(kind);
}
EditKey ch(std::string_view bytes) {
    return EditKey::character(bytes);
}

// The virtual screen keeps a byte in a cell: each letter beyond ASCII is
// written to it as one '#' per cell it takes on a terminal (two for the
// wide ones of East Asian scripts, here those from U+3000 to U+9FFF).
std::string cellwise(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += bytes[i];
        } else if (b >= 0xC0) {
            out += b >= 0xE3 && b <= 0xE9 ? "##" : "#";
        }
    }
    return out;
}

// A prompt on a virtual screen and the editor at it: keys go in, what the
// editor renders is written to the screen.
struct Typing {
    Typing(std::string prompt, int columns = 80, int rows = 25)
        : shown(std::move(prompt)), size{columns, rows}, screen(columns, rows) {
        screen.write(cellwise(this->shown));
        editor.start(this->shown, true, size);
    }
    bool press(const std::vector<EditKey>& keys) {
        bool done = false;
        for (const EditKey& k : keys) done = editor.press(k) || done;
        screen.write(cellwise(editor.render()));
        return done;
    }
    void type(std::string_view text) {
        for (char c : text) editor.press(ch(std::string_view(&c, 1)));
        screen.write(cellwise(editor.render()));
    }
    // The screen drawn anew from nothing, as after fg (by a copy of the
    // editor: this one goes on from what it drew).
    VirtualScreen redrawn() const {
        VirtualScreen fresh(size.columns, size.rows);
        LineEditor copy = editor;
        fresh.write(cellwise(copy.redraw(size)));
        return fresh;
    }

    std::string shown;
    ScreenSize size;
    VirtualScreen screen;
    LineEditor editor;
};

// Where the next character goes: a cursor waiting to wrap after the last
// column counts as the start of the next row.
std::pair<int, int> cursor(const VirtualScreen& s, int columns) {
    if (s.cursor_column() == columns) return {s.cursor_row() + 1, 0};
    return {s.cursor_row(), s.cursor_column()};
}

std::vector<std::string> all_rows(const VirtualScreen& s, int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) out.push_back(s.row(r));
    return out;
}

TEST(LineEditor, KeysEditTheAnswerByCharacters) {
    struct Case {
        std::string name;
        std::vector<EditKey> keys;
        std::string answer;
        std::string row;  // the prompt's row before Enter
        size_t cursor;    // in characters
        int column;       // the cursor's on the screen
    };
    const EditKey bs = key(Kind::backspace);
    const std::vector<Case> cases = {
        {"backspace", {ch("a"), ch("b"), ch("x"), bs, ch("c")}, "abc", "> abc", 3, 5},
        // A letter beyond ASCII is one character, shown as itself in one
        // cell, or two for a wide one; a byte that is no whole character
        // by its stand-in.
        {"utf-8",
         {ch("\xc3\xa9"), ch("\xe2\x82\xac"), ch("x"), bs},
         "\xc3\xa9\xe2\x82\xac",
         "> ##",
         2,
         4},
        {"wide and broken",
         {ch("a"), ch("\xe6\xbc\xa2"), ch("\xc3"), ch("\xcc\x81"), ch("b")},
         "a\xe6\xbc\xa2\xc3\xcc\x81"
         "b",
         "> a##M-CM-LM-^Ab",
         5,
         16},
        {"utf-8 all erased",
         {ch("\xc3\xa9"), ch("\xe2\x82\xac"), ch("x"), bs, bs, bs, ch("o")},
         "o",
         "> o",
         1,
         3},
        {"control stand-in",
         {ch("a"), ch("\x01"), ch("b"), key(Kind::left), bs},
         "ab",
         "> ab",
         1,
         3},
        {"left and insert", {ch("a"), ch("c"), key(Kind::left), ch("b")}, "abc", "> abc", 2, 4},
        {"home, delete, end",
         {ch("x"), ch("a"), ch("b"), key(Kind::home), key(Kind::delete_forward), key(Kind::end),
          ch("c"), key(Kind::right)},
         "abc",
         "> abc",
         3,
         5},
        {"delete at the end", {ch("a"), key(Kind::delete_forward)}, "a", "> a", 1, 3},
        {"left past the start",
         {ch("a"), key(Kind::left), key(Kind::left), ch("b")},
         "ba",
         "> ba",
         1,
         3},
        {"ctrl-u before the cursor",
         {ch("a"), ch("b"), ch("c"), key(Kind::left), key(Kind::kill_line)},
         "c",
         "> c",
         0,
         2},
        {"ctrl-w",
         {ch("o"), ch("n"), ch("e"), ch(" "), ch("t"), ch("w"), ch("o"), ch(" "),
          key(Kind::kill_word)},
         "one ",
         "> one",
         4,
         6},
        {"tab ends a word",
         {ch("o"), ch("n"), ch("e"), ch("\t"), ch("t"), ch("w"), key(Kind::kill_word)},
         "one\t",
         "> one^I",
         4,
         7},
        {"ignored keys",
         {ch("a"), key(Kind::ignored), key(Kind::end_of_input), ch("b")},
         "ab",
         "> ab",
         2,
         4},
        {"end of input on an empty answer", {key(Kind::end_of_input)}, "", ">", 0, 2},
        {"ctrl-k from the cursor",
         {ch("a"), ch("b"), ch("c"), key(Kind::left), key(Kind::left), key(Kind::kill_to_end)},
         "a",
         "> a",
         1,
         3},
        {"ctrl-y puts back what ctrl-k erased",
         {ch("a"), ch("b"), ch("c"), key(Kind::left), key(Kind::left), key(Kind::kill_to_end),
          ch("x"), key(Kind::yank)},
         "axbc",
         "> axbc",
         4,
         6},
        {"ctrl-y after ctrl-u, twice",
         {ch("a"), ch("b"), key(Kind::kill_line), ch("c"), key(Kind::yank), key(Kind::yank)},
         "cabab",
         "> cabab",
         5,
         7},
        // Erasing keys one after another keep all they erased, in order.
        {"ctrl-w twice, then ctrl-y",
         {ch("o"), ch("n"), ch("e"), ch(" "), ch("t"), ch("w"), ch("o"), key(Kind::kill_word),
          key(Kind::kill_word), ch("X"), key(Kind::yank)},
         "Xone two",
         "> Xone two",
         8,
         10},
        {"ctrl-y with nothing erased", {ch("a"), key(Kind::yank)}, "a", "> a", 1, 3},
        {"a word back and forward",
         {ch("o"), ch("n"), ch("e"), ch(","), ch(" "), ch("t"), ch("w"), ch("o"),
          key(Kind::word_left), key(Kind::word_left), key(Kind::word_right), ch("X"),
          key(Kind::word_right), key(Kind::word_right), ch("Y")},
         "oneX, twoY",
         "> oneX, twoY",
         10,
         12},
        {"word keys at the ends",
         {ch("a"), key(Kind::word_right), key(Kind::home), key(Kind::word_left), ch("x")},
         "xa",
         "> xa",
         1,
         3},
        {"utf-8 counts as a word character",
         {ch("a"), ch(" "), ch("\xc3\xa9"), ch("b"), key(Kind::word_left), ch("x")},
         "a x\xc3\xa9"
         "b",
         "> a x#b",
         3,
         5},
        {"ctrl-b and ctrl-f move",
         {ch("a"), ch("c"), key(Kind::left), ch("b"), key(Kind::right), ch("d")},
         "abcd",
         "> abcd",
         4,
         6},
        {"ctrl-d erases under the cursor",
         {ch("a"), ch("x"), ch("b"), key(Kind::left), key(Kind::left), key(Kind::end_of_input),
          key(Kind::end), key(Kind::end_of_input)},
         "ab",
         "> ab",
         2,
         4},
        {"ctrl-t in the middle and at the end",
         {ch("b"), ch("a"), ch("d"), ch("c"), key(Kind::transpose), key(Kind::home),
          key(Kind::right), key(Kind::transpose)},
         "abcd",
         "> abcd",
         2,
         4},
        {"ctrl-t at the start and on one character",
         {ch("a"), key(Kind::transpose), key(Kind::home), key(Kind::transpose)},
         "a",
         "> a",
         0,
         2},
        {"alt-d erases the word after the cursor, alt-backspace the one before",
         {ch("o"), ch("n"), ch("e"), ch("."), ch("t"), ch("w"), ch("o"), ch(" "), ch("x"),
          key(Kind::word_left), key(Kind::word_left), key(Kind::kill_word_back),
          key(Kind::kill_word_forward), key(Kind::yank)},
         "one.two x",
         "> one.two x",
         7,
         9},
        {"ctrl-l keeps the answer",
         {ch("a"), ch("b"), key(Kind::left), key(Kind::redraw), ch("x")},
         "axb",
         "> axb",
         2,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t("LINE ABOVE\n> ");
        EXPECT_FALSE(t.press(c.keys));
        EXPECT_EQ(t.editor.answer(), c.answer);
        EXPECT_EQ(t.editor.cursor(), c.cursor);
        EXPECT_EQ(t.screen.row(0), "LINE ABOVE");
        EXPECT_EQ(t.screen.row(1), c.row);
        EXPECT_EQ(t.screen.cursor_row(), 1);
        EXPECT_EQ(t.screen.cursor_column(), c.column);
        EXPECT_TRUE(t.press({key(Kind::enter)}));
        EXPECT_EQ(t.editor.answer(), c.answer);
        EXPECT_EQ(t.screen.cursor_row(), 2);
        EXPECT_EQ(t.screen.cursor_column(), 0);
    }
}

// Whatever the keys, the screen the editor left is the one a redraw from
// nothing shows, at any width, with prompts that end anywhere in their row
// (one filling it exactly): the answer's start is always found again.
TEST(LineEditor, EveryEditLeavesTheScreenARedrawWouldShow) {
    std::mt19937 random(21);
    const std::vector<EditKey> keys = {ch("a"),
                                       ch("b"),
                                       ch(" "),
                                       ch("\t"),
                                       ch("\x07"),
                                       ch("\xc3\xa9"),
                                       ch("\xe2\x82\xac"),
                                       key(Kind::backspace),
                                       key(Kind::delete_forward),
                                       key(Kind::left),
                                       key(Kind::right),
                                       key(Kind::home),
                                       key(Kind::end),
                                       key(Kind::kill_line),
                                       key(Kind::kill_word),
                                       key(Kind::kill_to_end),
                                       key(Kind::yank),
                                       key(Kind::word_left),
                                       key(Kind::word_right),
                                       key(Kind::kill_word_back),
                                       key(Kind::kill_word_forward),
                                       key(Kind::transpose),
                                       key(Kind::end_of_input),
                                       ch("\xe6\xbc\xa2"),
                                       ch("\xc3"),
                                       key(Kind::redraw)};
    struct Size {
        int columns, rows;
    };
    for (const Size size : {Size{80, 25}, Size{20, 6}, Size{7, 4}}) {
        for (const std::string& prompt :
             {std::string("TOP\n"), std::string("TOP\nP: "),
              std::string(static_cast<size_t>(size.columns), '-'),
              std::string("A\nB\nC\n") + std::string(static_cast<size_t>(size.columns - 1), 'p')}) {
            SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows) + " " +
                         prompt);
            Typing t(prompt, size.columns, size.rows);
            for (int step = 0; step < 400; ++step) {
                std::vector<EditKey> batch;
                const int count = 1 + static_cast<int>(random() % 6);
                for (int i = 0; i < count; ++i) {
                    // Mostly characters, so that answers grow past the screen.
                    const size_t pick = random() % (keys.size() + 12);
                    batch.push_back(pick < keys.size() ? keys[pick] : ch("x"));
                }
                t.press(batch);
                VirtualScreen fresh = t.redrawn();
                ASSERT_EQ(all_rows(t.screen, size.rows), all_rows(fresh, size.rows))
                    << "step " << step;
                ASSERT_EQ(cursor(t.screen, size.columns), cursor(fresh, size.columns))
                    << "step " << step;
            }
        }
    }
}

// Enter ends the line after the answer the way the echo of a piped answer
// does: an answer that fills its last row leaves no empty row.
TEST(LineEditor, EnterEndsTheLineLikeTheEchoOfTheAnswer) {
    for (const std::string& prompt : {std::string("P: "), std::string(80, '-')}) {
        for (size_t length : {0u, 1u, 77u, 80u, 157u, 160u}) {
            SCOPED_TRACE(std::to_string(prompt.size()) + " " + std::to_string(length));
            Typing t(prompt);
            t.type(std::string(length, 'x'));
            // Home and back: the end is found from anywhere.
            t.press({key(Kind::home), key(Kind::end)});
            EXPECT_TRUE(t.press({key(Kind::enter)}));
            t.screen.write("NEXT");
            VirtualScreen echoed;
            echoed.write(prompt + std::string(length, 'x') + "\nNEXT");
            EXPECT_EQ(t.screen.text(), echoed.text());
            EXPECT_EQ(t.screen.cursor_row(), echoed.cursor_row());
        }
    }
}

// A paste longer than the screen: the prompt's row stays at the top with a
// window of the answer's tail after a marker; erasing it all brings back the
// rows the answer had pushed off the top.
TEST(LineEditor, AnswerLongerThanTheScreenShowsItsTailAndGivesTheScreenBack) {
    std::string menu;
    for (int i = 1; i <= 17; ++i) menu += "MENU LINE " + std::to_string(i) + "\n";
    const std::string& prompt = test::kMainMenuPrompt;
    Typing t(menu + prompt);
    const std::vector<std::string> before = all_rows(t.screen, 25);
    std::string pasted;
    for (int i = 0; i < 3000; ++i) pasted += static_cast<char>('0' + i % 10);
    t.type(pasted);
    EXPECT_EQ(t.editor.answer(), pasted);

    auto check_tail = [&](const std::string& answer) {
        std::vector<std::string> rows = all_rows(t.screen, 25);
        ASSERT_TRUE(rows[0].starts_with(prompt + "<")) << rows[0];
        std::string shown = rows[0].substr(prompt.size() + 1);
        for (size_t r = 1; r < rows.size(); ++r) shown += rows[r];
        EXPECT_GT(shown.size(), 1900u);
        EXPECT_TRUE(answer.ends_with(shown)) << shown;
        EXPECT_EQ(t.screen.cursor_row() * 80 + t.screen.cursor_column(),
                  static_cast<int>(prompt.size() + 1 + shown.size()));
    };
    check_tail(pasted);
    t.press({key(Kind::backspace)});
    check_tail(pasted.substr(0, 2999));

    // Home: the window shows the start, with the end marker.
    t.press({key(Kind::home)});
    std::vector<std::string> rows = all_rows(t.screen, 25);
    EXPECT_EQ(rows[0], prompt + pasted.substr(0, 80 - prompt.size()));
    EXPECT_TRUE(rows[24].ends_with(">")) << rows[24];
    EXPECT_EQ(t.screen.cursor_row(), 0);
    EXPECT_EQ(t.screen.cursor_column(), static_cast<int>(prompt.size()));

    t.press({key(Kind::end), key(Kind::kill_line)});
    EXPECT_EQ(all_rows(t.screen, 25), before);
    EXPECT_EQ(t.screen.cursor_row(), 17);
    EXPECT_EQ(t.screen.cursor_column(), static_cast<int>(prompt.size()));
    t.type("5");
    EXPECT_EQ(t.screen.row(17), prompt + "5");
}

// A terminal without cursor addressing: no escape sequence, whatever the
// keys; the row shows the prompt and the answer with the cursor in its
// place (Backspace moves it back, written characters forward), and Ctrl-L
// writes the prompt's row again below.
TEST(LineEditor, PlainEditingUsesBackspaceAndBlanksOnly) {
    std::mt19937 random(7);
    const std::vector<EditKey> keys = {ch("a"),
                                       ch("b"),
                                       ch(" "),
                                       ch("\x07"),
                                       ch("\xc3\xa9"),
                                       key(Kind::backspace),
                                       key(Kind::delete_forward),
                                       key(Kind::left),
                                       key(Kind::right),
                                       key(Kind::home),
                                       key(Kind::end),
                                       key(Kind::kill_line),
                                       key(Kind::kill_word),
                                       key(Kind::kill_to_end),
                                       key(Kind::yank),
                                       key(Kind::word_left),
                                       key(Kind::word_right)};
    const std::string prompt = "P: ";
    VirtualScreen screen(400, 25);
    screen.write("TOP\n" + prompt);
    LineEditor editor;
    editor.set_plain(true);
    editor.start("TOP\n" + prompt, true, ScreenSize{20, 5});
    std::string written;
    auto write = [&](const std::string& bytes) {
        written += bytes;
        // The virtual screen knows Backspace as cursor left.
        std::string moved;
        for (char c : bytes) moved += c == '\b' ? std::string("\x1b[D") : std::string(1, c);
        screen.write(cellwise(moved));
    };
    int row = 1;
    for (int step = 0; step < 300; ++step) {
        const int count = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i) {
            const size_t pick = random() % (keys.size() + 4);
            editor.press(pick < keys.size() ? keys[pick] : ch("x"));
        }
        if (step % 50 == 49) {
            editor.press(key(Kind::redraw));
            ++row;
        }
        write(editor.render());
        // The cursor's cells: those of the characters before it.
        LineEditor before_cursor = editor;
        before_cursor.press(key(Kind::kill_to_end));
        const size_t cursor_cells = cellwise(before_cursor.shown_answer()).size();
        std::string shown = prompt + cellwise(editor.shown_answer());
        while (shown.back() == ' ') shown.pop_back();
        ASSERT_EQ(screen.row(row), shown) << "step " << step;
        ASSERT_EQ(screen.cursor_row(), row) << "step " << step;
        ASSERT_EQ(screen.cursor_column(), static_cast<int>(prompt.size() + cursor_cells))
            << "step " << step;
    }
    EXPECT_TRUE(editor.press(key(Kind::enter)));
    write(editor.render());
    EXPECT_EQ(screen.cursor_row(), row + 1);
    EXPECT_EQ(screen.cursor_column(), 0);
    EXPECT_EQ(written.find('\x1b'), std::string::npos);
}

// The answer taken off the screen (its echo is written elsewhere): the row
// shows the prompt alone, the cursor after it.
TEST(LineEditor, EraseLeavesThePromptAlone) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        Typing t("P: ");
        t.editor.set_plain(plain);
        t.editor.start(t.shown, true, t.size);
        // The virtual screen knows Backspace as cursor left.
        auto write = [&](const std::string& bytes) {
            std::string moved;
            for (char c : bytes) moved += c == '\b' ? std::string("\x1b[D") : std::string(1, c);
            t.screen.write(moved);
        };
        for (char c : std::string("abc")) t.editor.press(ch(std::string(1, c)));
        t.editor.press(key(Kind::left));
        write(t.editor.render());
        EXPECT_EQ(t.screen.cursor_column(), 5);
        write(t.editor.erase());
        EXPECT_EQ(t.screen.row(0), "P:");
        EXPECT_EQ(t.screen.cursor_column(), 3);
    }
}

// The terminal went away or Ctrl-C came mid-answer: the cursor goes to the
// end of the answer, so that what follows starts on a new row after it.
TEST(LineEditor, LeavingMovesTheCursorPastTheAnswer) {
    Typing t("P: ", 10, 5);
    t.type("abcdefghijklm");
    t.press({key(Kind::home), key(Kind::right)});
    EXPECT_EQ(t.screen.cursor_row(), 0);
    t.screen.write(t.editor.leave());
    t.screen.write("\n*Break*");
    EXPECT_EQ(t.screen.row(0), "P: abcdefg");
    EXPECT_EQ(t.screen.row(1), "hijklm");
    EXPECT_EQ(t.screen.row(2), "*Break*");
}

}  // namespace
}  // namespace voldrin
