#include "platform/key_decoder.h"

#include <cstdlib>

#include "base/utf8.h"

namespace voldrin {

namespace {

using Kind = EditKey::Kind;

constexpr char kEscape = '\x1b';
// Longer than any key's sequence: a run of parameter bytes beyond it is
// no key.
constexpr size_t kLongestSequence = 16;

bool is_control_key(unsigned char byte, int key) {
    return key >= 0 && byte == key;
}

// A byte that begins a UTF-8 character of more than one byte.
bool is_lead_byte(unsigned char byte) {
    return utf8::sequence_length(byte) > 1;
}

}  // namespace

EditKey control_key(unsigned char byte) {
    switch (byte) {
        case 0x01:
            return EditKey::of(Kind::home);  // Ctrl-A
        case 0x02:
            return EditKey::of(Kind::left);  // Ctrl-B
        case 0x05:
            return EditKey::of(Kind::end);  // Ctrl-E
        case 0x06:
            return EditKey::of(Kind::right);  // Ctrl-F
        case 0x0B:
            return EditKey::of(Kind::kill_to_end);  // Ctrl-K
        case 0x0C:
            return EditKey::of(Kind::redraw);  // Ctrl-L
        case 0x14:
            return EditKey::of(Kind::transpose);  // Ctrl-T
        case 0x19:
            return EditKey::of(Kind::yank);  // Ctrl-Y
        default:
            // Another control key (Ctrl-G, Ctrl-O, Tab, ...) is none of the
            // editor's: it inserts nothing.
            if (byte < 0x20 || byte == 0x7F) return EditKey::of(Kind::ignored);
            return EditKey::character(std::string(1, static_cast<char>(byte)));
    }
}

void KeyDecoder::reset() {
    partial_.clear();
    ready_.clear();
    after_carriage_return_ = false;
}

bool KeyDecoder::take(EditKey& key) {
    if (ready_.empty()) return false;
    key = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

void KeyDecoder::time_out() {
    if (partial_.empty()) return;
    if (partial_[0] == kEscape) {
        emit(EditKey::of(Kind::ignored));
    } else {
        emit(EditKey::character(partial_));  // a UTF-8 character cut short
    }
    partial_.clear();
}

void KeyDecoder::single(unsigned char byte) {
    const bool after_carriage_return = after_carriage_return_;
    after_carriage_return_ = false;
    if (byte == '\r') {
        after_carriage_return_ = true;
        emit(EditKey::of(Kind::enter));
    } else if (byte == '\n') {
        if (!after_carriage_return) emit(EditKey::of(Kind::enter));
    } else if (byte == 0x7F || byte == '\b' || is_control_key(byte, keys_.erase)) {
        emit(EditKey::of(Kind::backspace));
    } else if (is_control_key(byte, keys_.kill)) {
        emit(EditKey::of(Kind::kill_line));
    } else if (is_control_key(byte, keys_.word_erase)) {
        emit(EditKey::of(Kind::kill_word));
    } else if (is_control_key(byte, keys_.end_of_file)) {
        emit(EditKey::of(Kind::end_of_input));
    } else if (byte == static_cast<unsigned char>(kEscape) || is_lead_byte(byte)) {
        partial_.assign(1, static_cast<char>(byte));
    } else {
        emit(control_key(byte));
    }
}

// The final byte of ESC [ ... or ESC O ...: the parameters are in partial_
// after its first two bytes.
void KeyDecoder::sequence_end(char final_byte) {
    const std::string parameters = partial_.substr(2);
    const bool linux_function_key = partial_ == "\x1b[[";
    partial_.clear();
    if (linux_function_key) {
        emit(EditKey::of(Kind::ignored));  // ESC [ [ A ... E
        return;
    }
    // ESC [ 1 ; m C: the key with a modifier, m - 1 its bits (1 Shift,
    // 2 Alt, 4 Ctrl).
    int modifiers = 0;
    if (const size_t semicolon = parameters.find(';'); semicolon != std::string::npos) {
        modifiers = std::atoi(parameters.c_str() + semicolon + 1) - 1;
    }
    const bool by_word = (modifiers & 6) != 0;
    switch (final_byte) {
        case 'C':
            emit(EditKey::of(by_word ? Kind::word_right : Kind::right));
            return;
        case 'D':
            emit(EditKey::of(by_word ? Kind::word_left : Kind::left));
            return;
        // rxvt's Ctrl-Right and Ctrl-Left.
        case 'c':
            emit(EditKey::of(Kind::word_right));
            return;
        case 'd':
            emit(EditKey::of(Kind::word_left));
            return;
        case 'H':
            emit(EditKey::of(Kind::home));
            return;
        case 'F':
            emit(EditKey::of(Kind::end));
            return;
        case '~': {
            const int code = std::atoi(parameters.c_str());
            if (code == 1 || code == 7) {
                emit(EditKey::of(Kind::home));
            } else if (code == 4 || code == 8) {
                emit(EditKey::of(Kind::end));
            } else if (code == 3) {
                emit(EditKey::of(Kind::delete_forward));
            } else {
                emit(EditKey::of(Kind::ignored));
            }
            return;
        }
        default:
            emit(EditKey::of(Kind::ignored));
            return;  // Up, Down, F1 ...
    }
}

void KeyDecoder::feed(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (partial_.empty()) {
        single(b);
    } else if (partial_[0] != kEscape) {
        character_byte(b);
    } else if (partial_.size() == 1) {
        after_escape(b);
    } else {
        sequence_byte(b);
    }
}

// The rest of a UTF-8 character; a byte that cannot continue it ends it as
// it is and is a key of its own.
void KeyDecoder::character_byte(unsigned char b) {
    if (utf8::is_continuation(b)) {
        partial_ += static_cast<char>(b);
        const int length = utf8::sequence_length(static_cast<unsigned char>(partial_[0]));
        if (partial_.size() == static_cast<size_t>(length)) {
            emit(EditKey::character(partial_));
            partial_.clear();
        }
        return;
    }
    emit(EditKey::character(partial_));
    partial_.clear();
    single(b);
}

// After Escape: a sequence, Alt with b, f, d or Backspace, Alt with another
// key, which is no key of the editor's, or a control key or a letter beyond
// ASCII, taken as typed (the Escape is ignored).
void KeyDecoder::after_escape(unsigned char b) {
    const auto byte = static_cast<char>(b);
    if (byte == '[' || byte == 'O') {
        partial_ += byte;
        return;
    }
    partial_.clear();
    if (byte == 'b') {
        emit(EditKey::of(Kind::word_left));
    } else if (byte == 'f') {
        emit(EditKey::of(Kind::word_right));
    } else if (byte == 'd') {
        emit(EditKey::of(Kind::kill_word_forward));
    } else if (b == 0x7F || byte == '\b' || is_control_key(b, keys_.erase)) {
        emit(EditKey::of(Kind::kill_word_back));
    } else if (b < 0x20 || b >= 0x80) {
        single(b);
    } else {
        emit(EditKey::of(Kind::ignored));
    }
}

void KeyDecoder::sequence_byte(unsigned char b) {
    const auto byte = static_cast<char>(b);
    if (partial_ == "\x1b[" && byte == '[') {
        partial_ += byte;
        return;
    }
    if (partial_ == "\x1b[[") {
        sequence_end(byte);
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        sequence_end(byte);
    } else if (b >= 0x20 && b <= 0x3F && partial_.size() < kLongestSequence) {
        partial_ += byte;  // a parameter or intermediate byte
    } else {
        // Not a sequence after all: what came so far is ignored, and a
        // control key in it is a key of its own.
        partial_.clear();
        emit(EditKey::of(Kind::ignored));
        if (b < 0x20 || b == 0x7F) single(b);
    }
}

}  // namespace voldrin
