// The journal VOLDRIN.JNL on the disk: its bytes and what they say, with no
// file access (the protocol that writes and reads it is record_file.cpp).
//
// Words used here and in record_file.cpp:
//   - a record is what a planner file holds at its start (record 1 of the
//     control file or of a data file), and nothing else;
//   - a logged set is one set write (or removal) as the journal keeps it: the
//     files with their new records, or the files removed;
//   - a block is the bytes of one logged set in the journal.
//
// Layout (integers little-endian):
//
//   offset  size  the header
//   0       8     magic "VOLJNL" and the format's version, two digits: "03"
//   8       4     generation (never 0)
//   12      4     CRC-32 of bytes 0-11
//
//   offset  size  each block, the first at 16, each next one right after
//   +0      4     size of the block in bytes, these four and the CRC included
//   +4      4     generation: the header's, or the block is not live
//   +8      4     sequence: 1 for the first block after the header, then 2, ...
//   +12     8     the token of the session that wrote it
//   +20     1     kind: 0 records written, 1 files removed
//   +21     1     number of files, 1 to 11
//   +22     ...   per file: name length (1 byte), name, record length (4),
//                 record (a removal's is empty), base length (4; 0xFFFFFFFF:
//                 none), base: what the file held as its record before the
//                 session first wrote it since the last checkpoint (at most
//                 the record's length; only in the first block of the
//                 generation that names the file)
//   +size-4 4     CRC-32 of the block's bytes before it
//
// Version 02, which earlier builds wrote, is read too: its blocks have no
// token and no bases (+12 kind, +13 count, +14 the files, each without base
// length and base). A journal whose magic has any other version is of a build
// that this one does not know: it is left as it is (it may hold a committed
// save that only that build can finish).
//
// What is live: the blocks of the header's generation numbered 1, 2, ...
// from offset 16 on, each whole with its CRC right, up to the first that is
// not (zeros, a torn block, a block of an older generation left from before
// the journal was last started afresh). Nothing else is read. A live block
// names only planner files (OPNS.CTR, LIFA.DAT to LIFJ.DAT), each record with
// exactly its file's record length; one that names anything else, or holds a
// record of another length, means the file is not a journal of this planner.
//
// When blocks are live: from the commit that appended them until the next
// checkpoint, which makes every file they name durable and then writes a
// header of the next generation, so that none of them is live any more. A
// session checkpoints when it ends cleanly, when the journal is full, and
// right after a removal (so that no block ever follows a removal in its
// generation); a start that finds live blocks (a crash ended the last
// session) redoes them and checkpoints at once. After a clean end a journal
// holds no live block.
//
// The two sizes: kJournalSize is the size at which the planner creates the
// journal and the most a commit fills (the next one after that checkpoints
// first, and starts the blocks again at offset 16); kJournalLimit is the
// largest file read as a journal at all. A file larger than that cannot be
// one the planner wrote and is not read; one between the two is read as any
// other (a larger journal size in some later build must not make this one
// drop its live blocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/record_file.h"

namespace voldrin {

inline constexpr uint64_t kJournalHeaderSize = 16;
inline constexpr uint64_t kJournalLimit = 64 * 1024;

// The planner's own files: the only ones a journal may name, the control
// file first.
inline constexpr size_t kPlannerFileCount = 11;
const char* planner_file_name(size_t index);
// The index of the planner file of that name; kPlannerFileCount when none.
size_t planner_file_index(std::string_view name);
// The length of the planner file's record: every record a block holds for it
// has exactly that length.
size_t planner_record_length(size_t index);

// The version the planner writes, and the earliest it reads.
inline constexpr uint32_t kJournalVersion = 3;
inline constexpr uint32_t kEarliestJournalVersion = 2;

// One file of a logged set.
struct LoggedFile {
    std::string path;
    std::string record;               // a removal's is empty
    std::optional<std::string> base;  // the file's record before the session first wrote it
};

// One set write or removal as the journal keeps it.
struct LoggedSet {
    bool removal = false;
    std::vector<LoggedFile> files;
    uint64_t token = 0;  // of the session that wrote it (0 in a version 02 block)
};

// What a journal's bytes say.
struct JournalContents {
    bool ours = false;  // a valid header, and every live block names planner files only
    // A header with the planner's magic and a version this build does not read.
    bool unknown_version = false;
    // No byte but zeros in the header (or no bytes at all): a journal whose
    // making was cut short, which holds nothing.
    bool blank = false;
    uint32_t version = kJournalVersion;
    uint32_t generation = 0;
    uint32_t next_sequence = 1;         // of the block a commit appends next
    uint64_t end = kJournalHeaderSize;  // where that block goes
    std::vector<LoggedSet> live;        // in order
};

uint32_t journal_crc32(std::string_view bytes);

// The header of the generation, into `out` (no allocation: a signal handler
// writes it). Of the current version; another one only for tests.
void encode_journal_header(uint32_t generation, char (&out)[kJournalHeaderSize],
                           uint32_t version = kJournalVersion) noexcept;
std::string encode_journal_header(uint32_t generation, uint32_t version = kJournalVersion);

// The blocks of the sets, numbered on from `sequence`, in the format of the
// version (version 02 leaves out the tokens and the bases).
std::string encode_journal_blocks(const std::vector<LoggedSet>& sets, uint32_t generation,
                                  uint32_t sequence, uint32_t version = kJournalVersion);

// Reads a whole journal file (any bytes).
JournalContents decode_journal(std::string_view bytes);

}  // namespace voldrin
