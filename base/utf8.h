// The one UTF-8 rule the planner reads by: which bytes start a character and
// how long it is. Overlong forms (lead bytes 0xC0 and 0xC1) and leads past
// U+10FFFF (0xF5 on) start none.
#pragma once

#include <cstddef>
#include <string_view>

namespace voldrin::utf8 {

// The length in bytes of the character that `lead` starts: 1 for ASCII, 2 to
// 4 for a lead byte, 0 for a byte that starts no character (a continuation
// byte or one that no UTF-8 holds).
constexpr int sequence_length(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead < 0xC2 || lead > 0xF4) return 0;
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// A byte that continues a character (10xxxxxx).
constexpr bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0) == 0x80;
}

// The code point of one whole, well-formed UTF-8 character of two bytes or
// more; false for anything else (ASCII, a byte alone, a sequence cut short,
// overlong or a surrogate).
inline bool decode(std::string_view c, char32_t& code) noexcept {
    if (c.empty()) return false;
    const auto lead = static_cast<unsigned char>(c[0]);
    const int length = sequence_length(lead);
    if (length < 2 || c.size() != static_cast<size_t>(length)) return false;
    code = lead & (0x7Fu >> length);
    for (size_t i = 1; i < c.size(); ++i) {
        const auto next = static_cast<unsigned char>(c[i]);
        if (!is_continuation(next)) return false;
        code = (code << 6) | (next & 0x3Fu);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace voldrin::utf8
