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
#include <string>
#include <vector>

namespace voldrin {

// The planning data files: LIFA.DAT to LIFE.DAT hold the saved set, LIFF.DAT
// to LIFJ.DAT the working set, file for file in the same layouts.
inline constexpr std::array<const char*, 10> kDataFileNames = {
    "LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT",
    "LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

// The commit record of a set write in progress.
inline constexpr const char* kJournalFileName = "VOLDRIN.JNL";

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
// A set of more than one file is atomic and durable: the new records go to
// the journal VOLDRIN.JNL first, which is made durable (the commit point);
// then the files are written and made durable and the journal is removed. A
// failure before the commit point throws with no file changed; a failure or
// crash after it leaves a journal that recover_files() completes at the next
// start, so the next start sees the whole old set or the whole new one. In a
// directory where the journal cannot be created (but the files can be
// written) the set is written in place without that guarantee.
//
// "Made durable" covers only the files the set touched, never the rest of
// the file system: the journal's data and then its entry in the directory;
// then each file's data, the files written earlier without waiting for the
// disk, and the directory when a file was created. The removal of the journal
// reaches the disk with the next set write's directory sync; should a crash
// bring it back first, the next start writes that set's records again.
//
// A set of one file (the control record) is one write of the record at
// offset 0, without journal and without waiting for the disk. This relies on
// a record that small, written at the start of a file, reaching the disk
// whole or not at all (it lies within one sector). The file is made durable
// with the next write of a larger set, so that once a save has finished no
// power cut brings back an older control record.
void write_records(const std::vector<RecordWrite>& set);

// Removes the files that exist, in the order given, as one set: through the
// journal, so that a crash part way is finished by the next start and never
// leaves some of them removed and others not. Anything but a regular file or
// a symlink, or a failure other than "missing", throws before any file is
// removed.
void remove_files(const std::vector<std::string>& paths);

// Start-up: completes a set write or removal that was committed but not finished (a
// valid journal naming only the planner's own files), discards an invalid or
// foreign journal, and removes temporaries an older version left behind.
// Silent; a failure throws FatalError. Call before the first file is read.
void recover_files();

}  // namespace voldrin
