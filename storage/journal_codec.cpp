#include "storage/journal_codec.h"

#include <array>

#include "storage/control_record.h"

namespace voldrin {

namespace {

constexpr char kMagic[8] = {'V', 'O', 'L', 'J', 'N', 'L', '0', '2'};

// size, generation, sequence, kind, count; then the CRC after the files.
constexpr size_t kBlockFixedBytes = 4 + 4 + 4 + 1 + 1 + 4;

// CRC-32 (the polynomial of zip and Ethernet), a byte at a time.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table[n] = crc;
    }
    return table;
}();

uint32_t crc_of(const char* bytes, size_t length) noexcept {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFFu];
    }
    return ~crc;
}

void put_u32_at(char* out, uint32_t value) noexcept {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

void put_u32(std::string& out, uint32_t value) {
    char bytes[4];
    put_u32_at(bytes, value);
    out.append(bytes, 4);
}

// The u32 at `at`, which the caller has checked lies within the bytes.
uint32_t get_u32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
    }
    return value;
}

// The files of a block from `body` at `at` on; false when they run past its
// end, name a file that is not the planner's own, or give a record another
// length than its file's (a removal's is empty).
bool decode_block_files(std::string_view body, size_t& at, uint32_t count, LoggedSet& set) {
    for (uint32_t i = 0; i < count; ++i) {
        if (body.size() - at < 1) return false;
        const size_t name_length = static_cast<uint8_t>(body[at++]);
        if (body.size() - at < name_length + 4) return false;
        RecordWrite write{std::string(body.substr(at, name_length)), {}};
        at += name_length;
        const uint32_t record_length = get_u32(body, at);
        at += 4;
        if (body.size() - at < record_length) return false;
        write.record.assign(body.substr(at, record_length));
        at += record_length;
        const size_t index = planner_file_index(write.path);
        if (index == kPlannerFileCount ||
            write.record.size() != (set.removal ? 0 : planner_record_length(index))) {
            return false;
        }
        set.files.push_back(std::move(write));
    }
    return true;
}

enum class BlockFound { live, end, foreign };

// The block at `at` when it is the live one expected there; its size in `size`.
BlockFound decode_block(std::string_view bytes, size_t at, uint32_t generation, uint32_t sequence,
                        LoggedSet& set, size_t& size) {
    if (bytes.size() - at < kBlockFixedBytes) return BlockFound::end;
    size = get_u32(bytes, at);
    if (size < kBlockFixedBytes || size > bytes.size() - at) return BlockFound::end;
    std::string_view block = bytes.substr(at, size);
    if (get_u32(block, 4) != generation || get_u32(block, 8) != sequence ||
        get_u32(block, size - 4) != journal_crc32(block.substr(0, size - 4))) {
        return BlockFound::end;
    }
    const uint8_t kind = static_cast<uint8_t>(block[12]);
    const uint8_t count = static_cast<uint8_t>(block[13]);
    if (kind > 1 || count == 0 || count > kPlannerFileCount) return BlockFound::end;
    set.removal = kind == 1;
    size_t in = 14;
    std::string_view body = block.substr(0, size - 4);
    if (!decode_block_files(body, in, count, set) || in != body.size()) return BlockFound::foreign;
    return BlockFound::live;
}

}  // namespace

const char* planner_file_name(size_t index) {
    return index == 0 ? kControlFileName : kDataFileNames[index - 1];
}

size_t planner_file_index(std::string_view name) {
    for (size_t i = 0; i < kPlannerFileCount; ++i) {
        if (name == planner_file_name(i)) return i;
    }
    return kPlannerFileCount;
}

size_t planner_record_length(size_t index) {
    return index == 0 ? static_cast<size_t>(kControlRecordLength) : kDataRecordLengths[index - 1];
}

uint32_t journal_crc32(std::string_view bytes) {
    return crc_of(bytes.data(), bytes.size());
}

void encode_journal_header(uint32_t generation, char (&out)[kJournalHeaderSize]) noexcept {
    for (size_t i = 0; i < sizeof kMagic; ++i) out[i] = kMagic[i];
    put_u32_at(out + 8, generation);
    put_u32_at(out + 12, crc_of(out, 12));
}

std::string encode_journal_header(uint32_t generation) {
    char header[kJournalHeaderSize];
    encode_journal_header(generation, header);
    return std::string(header, sizeof header);
}

std::string encode_journal_blocks(const std::vector<LoggedSet>& sets, uint32_t generation,
                                  uint32_t sequence) {
    std::string out;
    for (const LoggedSet& set : sets) {
        std::string block;
        put_u32(block, 0);  // the size, filled in below
        put_u32(block, generation);
        put_u32(block, sequence++);
        block += static_cast<char>(set.removal ? 1 : 0);
        block += static_cast<char>(set.files.size());
        for (const RecordWrite& write : set.files) {
            block += static_cast<char>(write.path.size());
            block += write.path;
            put_u32(block, static_cast<uint32_t>(write.record.size()));
            block += write.record;
        }
        put_u32_at(block.data(), static_cast<uint32_t>(block.size() + 4));
        put_u32(block, journal_crc32(block));
        out += block;
    }
    return out;
}

JournalContents decode_journal(std::string_view bytes) {
    JournalContents contents;
    if (bytes.size() < kJournalHeaderSize ||
        bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic) ||
        get_u32(bytes, 12) != journal_crc32(bytes.substr(0, 12))) {
        return contents;
    }
    contents.generation = get_u32(bytes, 8);
    if (contents.generation == 0) return contents;
    for (;;) {
        LoggedSet set;
        size_t size = 0;
        const BlockFound found =
            decode_block(bytes, static_cast<size_t>(contents.end), contents.generation,
                         contents.next_sequence, set, size);
        if (found == BlockFound::foreign) return JournalContents{};
        if (found == BlockFound::end) break;
        contents.end += size;
        ++contents.next_sequence;
        contents.live.push_back(std::move(set));
    }
    contents.ours = true;
    return contents;
}

}  // namespace voldrin
