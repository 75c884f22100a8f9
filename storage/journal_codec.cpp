/*
 * Turns logged sets into journal bytes and back, purely in memory and with no state kept between
 * calls: the caller carries the generation and sequence numbers. On the way out, a header and each
 * block are closed by a CRC over the bytes before it. On the way in, decode_journal() checks the
 * header, then steps from block to block through decode_block(), which leaves the file entries to
 * decode_block_files(). Encoder and decoder each branch on the version for tokens and bases, so a
 * change of layout has to be made on both sides.
 */
#include "storage/journal_codec.h"

#include <algorithm>
#include <array>

#include "base/coding.h"
#include "storage/control_record.h"

namespace voldrin {

namespace {

// The magic before the two digits of the version.
constexpr char kMagic[6] = {'V', 'O', 'L', 'J', 'N', 'L'};

// size, generation, sequence, (token,) kind, count; then the CRC after the files.
size_t block_fixed_bytes(uint32_t version) {
    // The size of a block without any file: 26 bytes from version 3 on, 18 in version 2.
    return 4 + 4 + 4 + (version >= 3 ? 8 : 0) + 1 + 1 + 4;
}

// A base length that says the file has no base in the block.
constexpr uint32_t kNoBase = 0xFFFFFFFFu;

// CRC-32 (the polynomial of zip and Ethernet), a byte at a time.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table[n] = crc;
    }
    return table;
}();

// Allocates nothing, which the header encoder for signal handlers relies on. An empty input gives
// 0.
uint32_t crc_of(const char* bytes, size_t length) noexcept {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFFu];
    }
    return ~crc;
}

// The fields at `at`, which the caller has checked lie within the bytes.
uint32_t get_u32(std::string_view bytes, size_t at) {
    return coding::get_le32(bytes.data() + at);
}

uint64_t get_u64(std::string_view bytes, size_t at) {
    return coding::get_le64(bytes.data() + at);
}

// The files of a block from `body` at `at` on; false when they run past its
// end, name a file that is not the planner's own, give a record another
// length than its file's (a removal's is empty) or a base a longer one.
bool decode_block_files(std::string_view body, size_t& at, uint32_t count, uint32_t version,
                        LoggedSet& set) {
    for (uint32_t i = 0; i < count; ++i) {
        // `at` moves only over bytes already checked, so it never passes the size and this
        // subtraction cannot wrap.
        if (body.size() - at < 1) return false;
        const size_t name_length = static_cast<uint8_t>(body[at++]);
        // Covers the name and the four bytes of the record length after it in one check.
        if (body.size() - at < name_length + 4) return false;
        LoggedFile file{std::string(body.substr(at, name_length)), {}, std::nullopt};
        at += name_length;
        const uint32_t record_length = get_u32(body, at);
        at += 4;
        if (body.size() - at < record_length) return false;
        file.record.assign(body.substr(at, record_length));
        at += record_length;
        const size_t index = planner_file_index(file.path);
        // The unknown index is tested first because planner_record_length() must not be called
        // with it.
        if (index == kPlannerFileCount ||
            file.record.size() != (set.removal ? 0 : planner_record_length(index))) {
            return false;
        }
        if (version >= 3) {
            if (body.size() - at < 4) return false;
            const uint32_t base_length = get_u32(body, at);
            at += 4;
            // A base length of 0 is not the same as none: it yields an empty string, while kNoBase
            // leaves the base unset.
            if (base_length != kNoBase) {
                if (base_length > planner_record_length(index) || body.size() - at < base_length) {
                    return false;
                }
                file.base = std::string(body.substr(at, base_length));
                at += base_length;
            }
        }
        set.files.push_back(std::move(file));
    }
    return true;
}

// `end` stops the reading and keeps the blocks before it; `foreign` makes decode_journal() discard
// the whole journal.
enum class BlockFound { live, end, foreign };

// The block at `at` when it is the live one expected there; its size in `size`.
BlockFound decode_block(std::string_view bytes, size_t at, uint32_t version, uint32_t generation,
                        uint32_t sequence, LoggedSet& set, size_t& size) {
    const size_t fixed = block_fixed_bytes(version);
    if (bytes.size() - at < fixed) return BlockFound::end;
    size = get_u32(bytes, at);
    // Zeros after the last block read as size 0 and stop here. The lower bound also keeps `size -
    // 4` below from wrapping.
    if (size < fixed || size > bytes.size() - at) return BlockFound::end;
    std::string_view block = bytes.substr(at, size);
    // A block left over from an older generation can be whole with a right CRC; its generation
    // number is what rules it out.
    if (get_u32(block, 4) != generation || get_u32(block, 8) != sequence ||
        get_u32(block, size - 4) != journal_crc32(block.substr(0, size - 4))) {
        return BlockFound::end;
    }
    // Past the size, generation and sequence, four bytes each.
    size_t in = 12;
    if (version >= 3) {
        set.token = get_u64(block, in);
        in += 8;
    }
    const uint8_t kind = static_cast<uint8_t>(block[in]);
    const uint8_t count = static_cast<uint8_t>(block[in + 1]);
    in += 2;
    if (kind > 1 || count == 0 || count > kPlannerFileCount) return BlockFound::end;
    set.removal = kind == 1;
    std::string_view body = block.substr(0, size - 4);
    // The CRC has matched by now, so a bad entry or bytes left over after the last file are not
    // taken for a torn write but for a journal that is not the planner's.
    if (!decode_block_files(body, in, count, version, set) || in != body.size()) {
        return BlockFound::foreign;
    }
    return BlockFound::live;
}

// Place 0 is the tens digit, any other the units: version 3 gives '0' and then '3'.
char version_digit(uint32_t version, int place) {
    return static_cast<char>('0' + (place == 0 ? version / 10 % 10 : version % 10));
}

}  // namespace

// The index must be below kPlannerFileCount: 0 is the control file, and data files are shifted
// down by one in their own table.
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

// The CRC is taken from `out` itself, so it has to come after the magic, version and generation
// are in place.
void encode_journal_header(uint32_t generation, char (&out)[kJournalHeaderSize],
                           uint32_t version) noexcept {
    for (size_t i = 0; i < sizeof kMagic; ++i) out[i] = kMagic[i];
    out[6] = version_digit(version, 0);
    out[7] = version_digit(version, 1);
    coding::put_le32(out + 8, generation);
    coding::put_le32(out + 12, crc_of(out, 12));
}

std::string encode_journal_header(uint32_t generation, uint32_t version) {
    char header[kJournalHeaderSize];
    encode_journal_header(generation, header, version);
    return std::string(header, sizeof header);
}

// Each set takes the next sequence number; no sets give an empty string. The file count and each
// name length are stored in a single byte, so neither may exceed 255, and the decoder accepts at
// most kPlannerFileCount files.
std::string encode_journal_blocks(const std::vector<LoggedSet>& sets, uint32_t generation,
                                  uint32_t sequence, uint32_t version) {
    std::string out;
    for (const LoggedSet& set : sets) {
        std::string block;
        coding::append_le32(block, 0);  // the size, filled in below
        coding::append_le32(block, generation);
        coding::append_le32(block, sequence++);
        if (version >= 3) coding::append_le64(block, set.token);
        block += static_cast<char>(set.removal ? 1 : 0);
        block += static_cast<char>(set.files.size());
        for (const LoggedFile& file : set.files) {
            block += static_cast<char>(file.path.size());
            block += file.path;
            coding::append_le32(block, static_cast<uint32_t>(file.record.size()));
            block += file.record;
            if (version < 3) continue;
            coding::append_le32(block,
                                file.base ? static_cast<uint32_t>(file.base->size()) : kNoBase);
            if (file.base) block += *file.base;
        }
        // The 4 added is the CRC still to come: a block of 69 bytes so far is given size 73. The
        // size is filled in before the CRC is computed, since the CRC covers it.
        coding::put_le32(block.data(), static_cast<uint32_t>(block.size() + 4));
        coding::append_le32(block, journal_crc32(block));
        out += block;
    }
    return out;
}

JournalContents decode_journal(std::string_view bytes) {
    JournalContents contents;
    const std::string_view header =
        bytes.substr(0, std::min<size_t>(bytes.size(), kJournalHeaderSize));
    // Also true of an empty file, where the search finds nothing.
    if (header.find_first_not_of('\0') == std::string_view::npos) {
        contents.blank = true;
        return contents;
    }
    // Eight bytes are enough to tell the version, so a journal of an unknown version is reported
    // as such even when the rest of its header is short or its CRC would not match.
    if (bytes.size() < 8 ||
        bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
        return contents;
    }
    const char tens = bytes[6];
    const char units = bytes[7];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') return contents;
    // Another version's header may be laid out otherwise: the magic says it.
    contents.version = static_cast<uint32_t>((tens - '0') * 10 + (units - '0'));
    if (contents.version < kEarliestJournalVersion || contents.version > kJournalVersion) {
        contents.unknown_version = true;
        return contents;
    }
    if (bytes.size() < kJournalHeaderSize ||
        get_u32(bytes, 12) != journal_crc32(bytes.substr(0, 12))) {
        return contents;
    }
    contents.generation = get_u32(bytes, 8);
    if (contents.generation == 0) return contents;
    // Ends for any input, as a live block has at least the fixed size and so moves `end` forward.
    // Blocks of 73 and 60 bytes take it from 16 to 89 to 149, with next_sequence then 3.
    for (;;) {
        LoggedSet set;
        size_t size = 0;
        const BlockFound found =
            decode_block(bytes, static_cast<size_t>(contents.end), contents.version,
                         contents.generation, contents.next_sequence, set, size);
        // A fresh result, so that the blocks already read from this journal are dropped as well.
        if (found == BlockFound::foreign) return JournalContents{};
        if (found == BlockFound::end) break;
        contents.end += size;
        ++contents.next_sequence;
        contents.live.push_back(std::move(set));
    }
    // Reached with no live block too: a valid header alone makes the journal ours.
    contents.ours = true;
    return contents;
}

}  // namespace voldrin
