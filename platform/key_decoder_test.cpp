#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace voldrin {
namespace {

// A key by a short name: the character's bytes in brackets, or its kind.
std::string name(const EditKey& key) {
    using Kind = EditKey::Kind;
    switch (key.kind) {
        case Kind::character: {
            std::string shown(1, '[');
            shown += key.text;
            return shown += ']';
        }
        case Kind::backspace:
            return "backspace";
        case Kind::delete_forward:
            return "delete";
        case Kind::left:
            return "left";
        case Kind::right:
            return "right";
        case Kind::word_left:
            return "word-left";
        case Kind::word_right:
            return "word-right";
        case Kind::home:
            return "home";
        case Kind::end:
            return "end";
        case Kind::kill_line:
            return "kill-line";
        case Kind::kill_word:
            return "kill-word";
        case Kind::kill_word_back:
            return "kill-word-back";
        case Kind::kill_word_forward:
            return "kill-word-forward";
        case Kind::transpose:
            return "transpose";
        case Kind::kill_to_end:
            return "kill-to-end";
        case Kind::yank:
            return "yank";
        case Kind::redraw:
            return "redraw";
        case Kind::enter:
            return "enter";
        case Kind::end_of_input:
            return "end-of-input";
        case Kind::ignored:
            return "ignored";
    }
    return "?";
}

// The bytes come in the chunks given; between two chunks the rest of a
// begun key did not come in time.
std::string decoded(const std::vector<std::string>& chunks) {
    KeyDecoder decoder(ControlKeys{0x7F, 0x15, 0x17, 0x04});
    std::string keys;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0) decoder.time_out();
        for (char c : chunks[i]) decoder.feed(c);
    }
    for (EditKey key; decoder.take(key);) {
        if (!keys.empty()) keys += ' ';
        keys += name(key);
    }
    if (decoder.incomplete()) keys += " ...";
    return keys;
}

TEST(KeyDecoder, BytesGiveTheKeysAUserPressed) {
    struct Case {
        std::vector<std::string> chunks;
        std::string keys;
    };
    const Case cases[] = {
        {{"a1"}, "[a] [1]"},
        // Escape and a key that cannot continue a sequence: Alt with it, no
        // key of the editor's; a control key or a letter beyond ASCII as typed.
        {{"12\x1b"
          "34"},
         "[1] [2] ignored [4]"},
        {{"\x1b\xc3\xa9"}, "[\xc3\xa9]"},
        {{"\x1b\x15"}, "kill-line"},
        {{"\x1b\x1b[D"}, "left"},
        // Escape alone ends when nothing follows in time.
        {{"\x1b"}, " ..."},
        {{"\x1b", "3"}, "ignored [3]"},
        // A sequence split by a slow link is whole while it is in time...
        {{"\x1b["}, " ..."},
        {{"\x1b[D"}, "left"},
        // ... and cut short it is no key; what came late is typed.
        {{"\x1b[", "D"}, "ignored [D]"},
        {{"\x1b[C\x1bOD\x1b[H\x1b[F\x1bOH\x1bOF"}, "right left home end home end"},
        {{"\x1b[1~\x1b[7~\x1b[4~\x1b[8~\x1b[3~"}, "home home end end delete"},
        {{"\x1b[A\x1bOB\x1b[15~\x1bOP\x1b[[A\x1b[1;2P"},
         "ignored ignored ignored ignored ignored ignored"},
        // Word keys: Alt-b, Alt-f; Ctrl- and Alt- with the arrows; rxvt's.
        {{"\x1b"
          "b\x1b"
          "f"},
         "word-left word-right"},
        // Alt-d, Alt-Backspace (DEL or ^H after Escape).
        {{"\x1b"
          "d\x1b\x7f\x1b\b"},
         "kill-word-forward kill-word-back kill-word-back"},
        {{"\x1b[1;5D\x1b[1;5C\x1b[1;3D\x1b[1;2C\x1bOd\x1bOc"},
         "word-left word-right word-left right word-left word-right"},
        // Not a sequence after all: ignored, and its control key counts.
        {{"\x1b[1;\x15x"}, "ignored kill-line [x]"},
        // The readline control keys and the terminal's own.
        {{"\x01\x05\x0b\x19\x0c\x02\x06\x14"},
         "home end kill-to-end yank redraw left right transpose"},
        {{"\x7f\b\x15\x17\x04"}, "backspace backspace kill-line kill-word end-of-input"},
        // Control keys the editor does not know insert nothing.
        {{"\x07\t\x0f\x1f"}, "ignored ignored ignored ignored"},
        // CR LF is one Return; CR alone and LF alone are one each.
        {{"7.5\r\n8\r\n"}, "[7] [.] [5] enter [8] enter"},
        {{"\r\r\n\n"}, "enter enter enter"},
        {{"\n\n"}, "enter enter"},
        // UTF-8 characters whole; one cut short is what came of it.
        {{"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, "[\xc3\xa9] [\xe2\x82\xac] [\xf0\x9f\x98\x80]"},
        {{"\xe2\x82", "x"}, "[\xe2\x82] [x]"},
        {{"\xc3x"}, "[\xc3] [x]"},
        {{"\x80\xff"}, "[\x80] [\xff]"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& chunk : c.chunks) {
            shown += '<';
            shown += chunk;
            shown += '>';
        }
        EXPECT_EQ(decoded(c.chunks), c.keys) << shown;
    }
}

TEST(KeyDecoder, SwitchedOffKeysResetAndAReturnCarriedOver) {
    KeyDecoder decoder(ControlKeys{});  // no erase, kill, word-erase or end of file
    for (char c : std::string("\x15\x17\x04\x7f")) decoder.feed(c);
    std::string keys;
    for (EditKey key; decoder.take(key);) keys += name(key) + " ";
    EXPECT_EQ(keys, "ignored ignored ignored backspace ");

    for (char c : std::string("ab\x1b[")) decoder.feed(c);
    decoder.reset();
    EditKey key;
    EXPECT_FALSE(decoder.take(key));
    EXPECT_FALSE(decoder.incomplete());
    decoder.feed('D');
    ASSERT_TRUE(decoder.take(key));
    EXPECT_EQ(name(key), "[D]");

    // Told that the program before it read a carriage return last: the
    // line feed that comes first is part of that Return.
    decoder.feed('\r');
    EXPECT_TRUE(decoder.after_carriage_return());
    KeyDecoder next;
    next.set_after_carriage_return();
    for (char c : std::string("\n\n")) next.feed(c);
    ASSERT_TRUE(next.take(key));
    EXPECT_EQ(name(key), "enter");
    EXPECT_FALSE(next.take(key));
}

}  // namespace
}  // namespace voldrin
