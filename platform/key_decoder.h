// A terminal's input bytes turned into keys: characters (a UTF-8 one whole),
// the control keys, and the escape sequences of the cursor and function
// keys. It only decodes: the reader feeds it the bytes as they come and tells
// it when the rest of a begun key did not come in time.
#pragma once

#include <deque>
#include <string>

#include "platform/terminal_keys.h"

namespace voldrin {

// How long the rest of a begun key may take (an escape sequence split by a
// slow link, Escape and the key after it): readline's keyseq-timeout.
inline constexpr int kRestOfKeyMs = 500;

// The terminal's own editing characters; -1 where one is switched off.
struct ControlKeys {
    int erase = -1;
    int kill = -1;
    int word_erase = -1;
    int end_of_file = -1;
};

class KeyDecoder {
  public:
    explicit KeyDecoder(ControlKeys keys = {}) : keys_(keys) {}

    // One byte of input.
    void feed(char byte);
    // The rest of the key begun did not come in time: it ends as it is (an
    // Escape alone, or a sequence cut short, is an ignored key).
    void time_out();
    // Takes the next whole key, oldest first; false when there is none.
    bool take(EditKey& key);
    // A key has begun and waits for the rest of its bytes.
    bool incomplete() const { return !partial_.empty(); }
    // A whole key is there to be taken.
    bool has_key() const { return !ready_.empty(); }
    // Forgets everything fed and not taken.
    void reset();
    // The last byte was a carriage return (its line feed may still come),
    // so that the program started next can go on where this one stopped.
    bool after_carriage_return() const { return after_carriage_return_; }
    void set_after_carriage_return() { after_carriage_return_ = true; }

  private:
    void single(unsigned char byte);
    // The next byte of a UTF-8 character begun, of what follows an Escape,
    // and of an escape sequence begun.
    void character_byte(unsigned char byte);
    void after_escape(unsigned char byte);
    void sequence_byte(unsigned char byte);
    void sequence_end(char final_byte);
    void emit(EditKey key) { ready_.push_back(std::move(key)); }

    ControlKeys keys_;
    std::string partial_;
    std::deque<EditKey> ready_;
    // The last byte was a carriage return: a line feed right after it is
    // the same Return (CR LF line ends in pasted text).
    bool after_carriage_return_ = false;
};

}  // namespace voldrin
