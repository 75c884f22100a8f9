// The session's record store: every read and write of the planner's files
// in the working directory, through the file system it is given, with the
// journal that keeps a set whole. Made once in the main() both programs share
// and handed to the screens that save.
//
// Only regular files are read or written, never through a symlink: a
// symlink, FIFO, device, socket or directory in a file's place, a file the
// user may not write, and any failure to open other than "does not exist" throw
// FatalError ("Disk full" when that is the cause, else "Path/File access
// error"). Files keep their inode, mode, owner and group, and every byte
// after their record, which is never read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "storage/record_file.h"

namespace voldrin {

class RecordStore {
  public:
    explicit RecordStore(FileSystem& fs);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Reads record 1 of the file: exactly `length` bytes, missing bytes zero. A
    // missing file is created empty first. Reads at most `length` bytes.
    std::string read_record(const std::string& path, size_t length);

    // Writes record 1 of every file in the set, in the order given, in place.
    //
    // Before anything changes every existing target is opened for writing and
    // checked: a target that is one file with another of the planner's files
    // (OPNS.CTR, the data files, the journal) under another name, by a hard link,
    // is refused, since a write of one would change the other. A failure there
    // throws with no file changed.
    //
    // A set of more than one file is atomic and durable: its records are appended
    // to the journal VOLDRIN.JNL, which is made durable (fdatasync: the commit
    // point); then the files are written in place without waiting for the disk.
    // From the commit point on the set is done: a crash or failure after it is
    // finished by recover_files() at the next start, so the next start sees the
    // whole old set or the whole new one, and after a finished write never an
    // older one. A commit waits for one sync: the journal's data. The first one in
    // a directory creates the journal at its full size (kJournalSize), with the
    // permissions of a data file, so that later commits write over its bytes and
    // never change its size, and also makes its entry in the directory durable (a
    // second sync). A failure before the commit point throws with no file changed.
    //
    // Checkpoint: every file written since the last one is made durable (a file
    // the kernel wrote back long ago costs next to nothing), then the directory
    // where an entry was made, then the journal is emptied in place by a header of
    // a new generation, made durable before any old block is written over. That
    // happens at the clean end of a session (end_session_files()), when a commit
    // would pass the journal's end, after a removal, and at a start that found
    // live blocks.
    //
    // A set of one file (the control record) waits for nothing: its record is
    // appended to the journal and then written to the file, both without waiting
    // for the disk, so that the journal's last word on every file is its newest
    // record and no start ever writes an older one over it; a record equal to the
    // journal's last word on the file is not appended again. A crash may lose the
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

    // The start of a session (its first program): when the journal holds live
    // blocks, the last session crashed, and its sets are finished where they
    // were written over the files the folder holds: every data file they name is
    // its record from before that session first wrote it, one of the new ones,
    // or a mix of them that a cut-short write can leave. Each file they name then
    // gets its last record there (only a file that holds another is written),
    // and a checkpoint makes that durable, so that no later start redoes them.
    // A journal that does not apply (its blocks were written over other files: a
    // copy of another folder's journal, files put back or replaced since) and
    // one that is not the planner's (damaged, naming another file, larger than
    // any journal) is set aside as VOLDRIN.JNL.not-applied-YYYYMMDD-HHMMSS and
    // the files are read as they are; one of a version this build does not know
    // is left untouched and the start refused ("Path/File access error"). After
    // a clean end this reads the journal alone and writes nothing. Silent; a
    // failure throws FatalError. Call before the first file is read. The blocks
    // this program appends carry the session's token.
    void recover_files(uint64_t session_token = 0);

    // The start of the next program of a session, after a hand-over: the
    // previous program did not crash, so nothing is redone and no data file is
    // read; the journal, and what the previous program passed on, tell which
    // files the session has written since the last checkpoint, for its end. A
    // start whose token is not the one the live blocks carry did not come from
    // their session: it recovers as recover_files() does.
    void resume_files(uint64_t session_token = 0);

    // An entry this program made in the directory outside the record layer (the
    // session lock's control file): made durable by the end of the session.
    void note_new_entry();

    // Just before this program hands the session over: what no journal block
    // covers is passed on to the next program, which makes it durable with its
    // own writes (or made durable here where programs cannot pass values on),
    // and the clean end of the session is left to the next program. When the
    // hand-over fails, take_back_files() makes it this program's again.
    void hand_over_files();
    void take_back_files();

    // Makes the journal, empty, where there is none yet and nothing is in its
    // place, so that the first save of a directory finds it made: created at its
    // full size and made durable, with its entry in the directory. For a time in
    // which the program would only wait (a printout with the spooler). Does
    // nothing while a write is under way or the session is ending; a failure
    // leaves no journal, silently (the save makes it then and reports what
    // fails). The end of the session may run meanwhile.
    void prepare_journal();

  private:
    struct Core;
    std::unique_ptr<Core> core_;
};

// The clean end of the session: the checkpoint, so that after it the folder's
// files are the whole truth and no start gives any of them a journal record.
// Runs from a termination signal's handler too: it uses only open, fstat,
// fdatasync, pwrite and close, allocates nothing and takes no lock. During a
// set write it does nothing (the next start finishes the set, as after a
// crash); a failure leaves the blocks live for the next start. A test file
// system may throw through it.
void end_session_files();

}  // namespace voldrin
