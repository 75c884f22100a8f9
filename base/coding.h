// Fixed-width fields in bytes, the one place that says how: little-endian
// integers and IEEE single-precision floats (the data files, the control
// record, the journal) and big-endian integers (network order, as the
// printing system's protocol sends them). The caller has checked that the
// bytes are there; nothing here checks a length.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace voldrin::coding {

inline uint16_t get_le16(const char* in) noexcept {
    return static_cast<uint16_t>(static_cast<uint8_t>(in[0]) | static_cast<uint8_t>(in[1]) << 8);
}

inline uint32_t get_le32(const char* in) noexcept {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<uint8_t>(in[k]);
    return value;
}

inline uint64_t get_le64(const char* in) noexcept {
    return get_le32(in) | static_cast<uint64_t>(get_le32(in + 4)) << 32;
}

inline void put_le16(char* out, uint16_t value) noexcept {
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>(value >> 8);
}

inline void put_le32(char* out, uint32_t value) noexcept {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

inline void append_le32(std::string& out, uint32_t value) {
    char bytes[4];
    put_le32(bytes, value);
    out.append(bytes, 4);
}

inline void append_le64(std::string& out, uint64_t value) {
    append_le32(out, static_cast<uint32_t>(value & 0xFFFFFFFFu));
    append_le32(out, static_cast<uint32_t>(value >> 32));
}

// A float by its bits: NaNs and negative zero come back as they went.
inline float get_le_float(const char* in) noexcept {
    return std::bit_cast<float>(get_le32(in));
}

inline void put_le_float(char* out, float value) noexcept {
    put_le32(out, std::bit_cast<uint32_t>(value));
}

inline uint16_t get_be16(const char* in) noexcept {
    return static_cast<uint16_t>(static_cast<uint8_t>(in[0]) << 8 | static_cast<uint8_t>(in[1]));
}

inline uint32_t get_be32(const char* in) noexcept {
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k) value = value << 8 | static_cast<uint8_t>(in[k]);
    return value;
}

inline void append_be16(std::string& out, uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

inline void append_be32(std::string& out, uint32_t value) {
    for (int k = 3; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace voldrin::coding
