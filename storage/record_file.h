// Fixed-record files (the control file and the planning data files) in the
// working directory: record 1 at the start of the file, read with zero fill,
// written in place. All access goes through file_system() (common/file_system.h).
//
// Only regular files are read or written (a symlink to one is followed); a
// FIFO, device, socket or directory in a file's place, a file the user may
// not write, and any failure to open other than "does not exist" throw
// FatalError ("Disk full" when that is the cause, else "Path/File access
// error"). Files keep their inode, mode, owner and group, and every byte
// after their record, which is never read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace voldrin {

// The planning data files: LIFA.DAT to LIFE.DAT hold the saved set, LIFF.DAT
// to LIFJ.DAT the working set, file for file in the same layouts.
inline constexpr std::array<const char*, 10> kDataFileNames = {
    "LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT",
    "LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

// The journal: a log of the set writes since the last checkpoint, kept in the
// directory at a fixed size and written in place.
inline constexpr const char* kJournalFileName = "VOLDRIN.JNL";
inline constexpr uint64_t kJournalSize = 32 * 1024;

// Reads record 1 of the file: exactly `length` bytes, missing bytes zero. A
// missing file is created empty first. Reads at most `length` bytes.
std::string read_record(const std::string& path, size_t length);

// One file of a set to write: its name and its new record 1.
struct RecordWrite {
    std::string path;
    std::string record;
};

// Writes record 1 of every file in the set, in the order given, in place.
//
// Before anything changes every existing target is opened for writing and
// checked; a failure there throws with no file changed.
//
// A set of more than one file is atomic and durable: its records are appended
// to the journal VOLDRIN.JNL, which is made durable (fdatasync: the commit
// point); then the files are written in place without waiting for the disk.
// The journal covers them until a checkpoint: a crash or failure after the
// commit point is finished by recover_files() at the next start, so the next
// start sees the whole old set or the whole new one, and after a finished
// write never an older one. A commit waits for one sync: the journal's data.
// The first one in a directory creates the journal at its full size
// (kJournalSize), so that later commits write over its bytes and never change
// its size, and also makes its entry in the directory durable (a second
// sync). A failure before the commit point throws with no file changed.
//
// Checkpoint: when a commit would pass the journal's end, every file its
// records name is made durable (a file the kernel wrote back long ago costs
// next to nothing), then the directory, then the journal starts again in
// place under a new generation, made durable before any old record is
// written over.
//
// A set of one file (the control record) waits for nothing: its record is
// appended to the journal and then written to the file, both without waiting
// for the disk, so that the journal's last word on every file is its newest
// record and no start ever writes an older one over it. A crash may lose the
// two writes, as it may lose any write not yet made durable; the next commit's
// sync makes them durable with it. Where there is no journal yet, the file is
// written alone and the next commit logs it.
//
// In a directory where the journal cannot be created (but the files can be
// written) a set is written in place without that guarantee, each file and
// the files written earlier made durable on their own.
void write_records(const std::vector<RecordWrite>& set);

// Removes the files that exist, in the order given, as one set: through the
// journal, so that a crash part way is finished by the next start and never
// leaves some of them removed and others not; then a checkpoint makes the
// removals durable. Anything but a regular file or a symlink, or a failure
// other than "missing", throws before any file is removed.
void remove_files(const std::vector<std::string>& paths);

// Start-up: redoes the journal's valid prefix (a torn or damaged record ends
// it), giving each file it names its last record there, and writing only a
// file that holds another (a clean start writes nothing); redoes a journal of
// the earlier format (one set, removed once done) and removes it; discards an
// invalid or foreign journal (one naming a file that is not the planner's
// own); and removes temporaries an older version left behind. Silent; a
// failure throws FatalError. Call before the first file is read.
void recover_files();

}  // namespace voldrin
