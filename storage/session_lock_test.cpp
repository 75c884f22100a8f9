// The session lock's policy on the memory file system: the control file
// created where it is missing, and a session refused while another open file
// holds the control file's byte or the folder.
#include "storage/session_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage/control_record.h"
#include "support/memory_file_system.h"

namespace voldrin {
namespace {

using test::MemoryFileSystem;

// Another session's locks, as its open files hold them.
void lock_byte_elsewhere(MemoryFileSystem& fs) {
    // The handle is not closed here, so the lock outlives this helper and still stands when the
    // test calls lock_session(). A failed ASSERT leaves only the helper, not the test that called
    // it.
    FileHandle other = 0;
    ASSERT_EQ(fs.open(kControlFileName, OpenIntent::lock, other), FileError::none);
    // The offset has to equal kLockedByte of the platform sources: a lock on another byte would
    // not conflict, and the session would be granted.
    ASSERT_EQ(fs.lock_byte(other, 0x40000000, true), LockResult::held);
}

// Leaves the control file's byte free, so a refusal can come only from the folder's lock.
void lock_folder_elsewhere(MemoryFileSystem& fs) {
    FileHandle other = 0;
    ASSERT_EQ(fs.open_directory(other), FileError::none);
    ASSERT_EQ(fs.lock_directory(other, true), LockResult::held);
}

TEST(SessionLock, TakenOnlyWhereNoOtherSessionHoldsTheFolderOrTheControlFile) {
    struct Case {
        std::string name;
        std::function<void(MemoryFileSystem&)> lay_out;
        SessionLock expected;
        // Checked whatever the result: without locks the session is unavailable, yet the flag is
        // true, because the file is created before a lock is tried.
        bool made_control_file;
    };
    const Case cases[] = {
        {"a fresh folder: the control file made", [](MemoryFileSystem&) {}, SessionLock::held,
         true},
        {"a control file there",
         [](MemoryFileSystem& fs) { fs.put(kControlFileName, std::string(27, '\0')); },
         SessionLock::held, false},
        {"another session holds the control file's byte",
         [](MemoryFileSystem& fs) {
             // Put there first, so that lock_session() finds the file and the expected flag is
             // false.
             fs.put(kControlFileName, "");
             lock_byte_elsewhere(fs);
         },
         SessionLock::taken, false},
        {"another session holds the folder (its control file replaced since)",
         [](MemoryFileSystem& fs) {
             fs.put(kControlFileName, "");
             lock_folder_elsewhere(fs);
         },
         SessionLock::taken, false},
        {"a write-protected control file: a shared lock",
         [](MemoryFileSystem& fs) { fs.put(kControlFileName, "", 0444); }, SessionLock::held,
         false},
        {"a symlink in the control file's place: no lock, the record layer refuses it",
         [](MemoryFileSystem& fs) { fs.put_symlink(kControlFileName, "/elsewhere"); },
         SessionLock::unavailable, false},
        {"a file system without locks", [](MemoryFileSystem& fs) { fs.locks_available = false; },
         SessionLock::unavailable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        c.lay_out(fs);
        // The lock's state belongs to the process, not to fs: a lock left held would answer for
        // this case. The created flag has to be cleared too, as the first case expects true and
        // the second false.
        release_session_lock();
        EXPECT_EQ(lock_session(fs), c.expected);
        EXPECT_EQ(session_lock_made_control_file(), c.made_control_file);
        if (c.made_control_file) {
            EXPECT_EQ(fs.data(kControlFileName), "");
        }
        // Done while fs still exists; it is destroyed at the end of each pass.
        release_session_lock();
    }
}

TEST(SessionLock, TwoSharedLocksOfAWriteProtectedControlFileGoTogether) {
    MemoryFileSystem fs;
    fs.put(kControlFileName, "", 0444);
    FileHandle other = 0;
    ASSERT_EQ(fs.open(kControlFileName, OpenIntent::lock_read_only, other), FileError::none);
    // Shared, like the lock the session takes on a file of mode 0444; an exclusive lock on either
    // side would make the two conflict.
    ASSERT_EQ(fs.lock_byte(other, 0x40000000, false), LockResult::held);
    release_session_lock();
    EXPECT_EQ(lock_session(fs), SessionLock::held);
    release_session_lock();
}

}  // namespace
}  // namespace voldrin
