// The journal's bytes on the disk, field by field as journal_codec.h lays
// them out: a journal written by one build must be read by every later one,
// so the encoding is held to fixed bytes (their CRCs those of the standard
// CRC-32, as zlib computes it), and so is what the decoder makes of them,
// the version before this one's included.
#include "storage/journal_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace voldrin {
namespace {

using namespace std::string_literals;

// Version 03, generation 7.
const std::string kHeader =
    "VOLJNL03"s           // magic and version
    "\x07\0\0\0"s         // generation
    "\x8d\x88\x89\xe2"s;  // CRC-32 of the 12 bytes before

// Block 1: the control record written, with what the file held before.
const std::string kWriteBlock =
    "\x49\0\0\0"s                        // size: 73
    "\x07\0\0\0"s                        // generation
    "\x01\0\0\0"s                        // sequence
    "\x08\x07\x06\x05\x04\x03\x02\x01"s  // the session's token
    "\x00"s                              // kind: records written
    "\x01"s                              // one file
    "\x08"s
    "OPNS.CTR"s
    "\x1b\0\0\0"s  // record length: 27
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"s
    "\x03\0\0\0"s  // base length
    "old"s
    "\xc5\x8e\x3a\xda"s;  // CRC-32

// Block 2: two working files removed.
const std::string kRemovalBlock =
    "\x3c\0\0\0"s                        // size: 60
    "\x07\0\0\0"s                        // generation
    "\x02\0\0\0"s                        // sequence
    "\x08\x07\x06\x05\x04\x03\x02\x01"s  // the session's token
    "\x01"s                              // kind: files removed
    "\x02"s                              // two files
    "\x08"s
    "LIFF.DAT"s
    "\0\0\0\0"s
    "\xff\xff\xff\xff"s  // no record, no base
    "\x08"s
    "LIFG.DAT"s
    "\0\0\0\0"s
    "\xff\xff\xff\xff"s
    "\xa0\x2b\x02\x25"s;  // CRC-32

constexpr uint64_t kToken = 0x0102030405060708;

const std::vector<LoggedSet> kSets = {
    {false, {{"OPNS.CTR", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0", "old"}}, kToken},
    {true, {{"LIFF.DAT", "", std::nullopt}, {"LIFG.DAT", "", std::nullopt}}, kToken},
};

// The same two sets as version 02 wrote them: no token, no bases.
const std::string kVersion2 =
    "VOLJNL02"s
    "\x07\0\0\0"s
    "\x3d\xa1\xe9\xdf"s
    "\x3a\0\0\0"s
    "\x07\0\0\0"s
    "\x01\0\0\0"s
    "\x00"s
    "\x01"s
    "\x08"s
    "OPNS.CTR"s
    "\x1b\0\0\0"s
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"s
    "\x2a\x50\x78\xe4"s
    "\x2c\0\0\0"s
    "\x07\0\0\0"s
    "\x02\0\0\0"s
    "\x01"s
    "\x02"s
    "\x08"s
    "LIFF.DAT"s
    "\0\0\0\0"s
    "\x08"s
    "LIFG.DAT"s
    "\0\0\0\0"s
    "\x5d\xb6\xe9\x51"s;

void expect_sets(const std::vector<LoggedSet>& live, const std::vector<LoggedSet>& sets) {
    ASSERT_EQ(live.size(), sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(live[i].removal, sets[i].removal);
        EXPECT_EQ(live[i].token, sets[i].token);
        ASSERT_EQ(live[i].files.size(), sets[i].files.size());
        for (size_t f = 0; f < sets[i].files.size(); ++f) {
            EXPECT_EQ(live[i].files[f].path, sets[i].files[f].path);
            EXPECT_EQ(live[i].files[f].record, sets[i].files[f].record);
            EXPECT_EQ(live[i].files[f].base, sets[i].files[f].base);
        }
    }
}

TEST(JournalCodec, CrcIsTheStandardCrc32) {
    EXPECT_EQ(journal_crc32("123456789"), 0xCBF43926u);
}

TEST(JournalCodec, EncodesTheGoldenBytes) {
    EXPECT_EQ(encode_journal_header(7), kHeader);
    EXPECT_EQ(encode_journal_blocks(kSets, 7, 1), kWriteBlock + kRemovalBlock);
}

TEST(JournalCodec, DecodesTheGoldenBytesUpToTheFirstBlockNotLive) {
    // Zeros after the blocks, as in a journal made at its full size.
    const std::string journal = kHeader + kWriteBlock + kRemovalBlock + std::string(64, '\0');
    const JournalContents contents = decode_journal(journal);
    ASSERT_TRUE(contents.ours);
    EXPECT_EQ(contents.version, 3u);
    EXPECT_EQ(contents.generation, 7u);
    EXPECT_EQ(contents.next_sequence, 3u);
    EXPECT_EQ(contents.end, kHeader.size() + kWriteBlock.size() + kRemovalBlock.size());
    expect_sets(contents.live, kSets);
    // A block of another generation, a torn block or a wrong CRC ends what is live.
    std::string older = kHeader + kWriteBlock + kRemovalBlock;
    older[kHeader.size() + kWriteBlock.size() + 4] = '\x06';
    EXPECT_EQ(decode_journal(older).live.size(), 1u);
    EXPECT_EQ(decode_journal(kHeader + kWriteBlock + kRemovalBlock.substr(0, 40)).live.size(), 1u);
    std::string damaged = kHeader + kWriteBlock;
    damaged[damaged.size() - 1] ^= 1;
    EXPECT_EQ(decode_journal(damaged).live.size(), 0u);
    EXPECT_TRUE(decode_journal(damaged).ours);
}

TEST(JournalCodec, ReadsWhatVersion2Wrote) {
    const JournalContents contents = decode_journal(kVersion2);
    ASSERT_TRUE(contents.ours);
    EXPECT_EQ(contents.version, 2u);
    std::vector<LoggedSet> without = kSets;
    for (LoggedSet& set : without) {
        set.token = 0;
        for (LoggedFile& file : set.files) file.base.reset();
    }
    expect_sets(contents.live, without);
    EXPECT_EQ(encode_journal_header(7, 2) + encode_journal_blocks(without, 7, 1, 2), kVersion2);
}

}  // namespace
}  // namespace voldrin
