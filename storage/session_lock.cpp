// The session lock's policy, through the file seam's locks
// (platform/file_system.h): two locks, taken together.
//
// - A lock of the folder itself, which a copy, a rename or a removal of
//   OPNS.CTR cannot replace: while a session holds it no second session runs
//   on the folder's figures, whatever happens to the control file's name (an
//   editor or a sync tool that writes a copy and renames it over the file).
//   Where the folder cannot be locked (Windows, a network file system whose
//   flock is no lock of a directory) the control file's lock alone keeps
//   sessions apart, as long as its name stays; on Windows its handle does not
//   share deleting, so no Windows program can remove or rename it meanwhile.
// - A lock of one byte of OPNS.CTR, far past the record, opened to lock (on
//   Windows also a sharing lock: delete access, deleting not shared), the
//   same byte in both builds: Wine carries a Windows byte-range lock out as
//   an fcntl lock of the same byte, and Samba's POSIX locking does so for a
//   share, so a session of the Windows build under Wine or on a Samba share
//   and a session of the POSIX build in the same folder refuse each other.
//   Byte-range locks on Windows are mandatory, and the record layer never
//   reads or writes that far, so its reads and writes pass untouched.
//
// The locks belong to the open files: they end with the session's last
// program however that ends, a kill included, and leave nothing behind to
// clean up. The open files cross each hand-over (kept open across the exec;
// inherited from the anchor on Windows), their numbers and the session's
// token in a session value (platform/program.h) that the next program takes
// out of its environment at once, so that nothing else the programs start
// (the print spooler) sees them. The next program checks that they are still
// the folder and the control file and confirms the locks on them, which
// succeeds for the open files holding them and for no other, so no other
// session can slip in between; a control file replaced meanwhile is locked
// anew.
#include "storage/session_lock.h"

#include <charconv>
#include <chrono>
#include <random>
#include <string>
#include <string_view>

#include "platform/hand_over_values.h"
#include "platform/program.h"
#include "storage/control_record.h"

namespace voldrin {

namespace {

// The session value that carries the lock across a hand-over.
using hand_over::kSessionLock;

// The byte locked, far past the record: on a file system whose byte-range
// locks are mandatory (an SMB share) the session's own reads and writes of
// the record pass untouched.
constexpr uint64_t kLockedByte = 0x40000000;

// What this program holds of the session.
struct HeldLock {
    FileSystem* fs = nullptr;
    bool file_open = false;  // the control file's lock
    FileHandle file = 0;
    bool folder_open = false;  // the folder's, where it is locked
    FileHandle folder = 0;
    bool exclusive = true;           // false where the control file is write-protected
    bool taken_over = false;         // passed on by the previous program of the session
    bool made_control_file = false;  // this program created the control file to lock it
    uint64_t token = 0;              // the session's; 0 until known
};
HeldLock held;

// A new session's token: a number no other session of the folder has.
uint64_t new_token() {
    uint64_t token = 0;
    try {
        std::random_device device;
        token = (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
    }
    token ^= static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) *
             0x9E3779B97F4A7C15u;
    token ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
             << 7;
    return token == 0 ? 1 : token;
}

// Whether the open file is the entry of that name, of the type.
bool is_entry(FileSystem& fs, FileHandle file, const std::string& name, FileType type) {
    FileStatus open_file, entry;
    return fs.status(file, open_file) == FileError::none && open_file.type == type &&
           fs.identify(name, entry) == FileError::none && entry.type == type &&
           same_file(open_file, entry);
}

// The control file opened to lock it: for reading and writing, for reading
// only where it is write-protected, created where it is missing (as the
// record layer creates its files: never through a link, with the user's
// default permissions). `result` says why not when it cannot be: another
// session's lock on Windows (taken), or anything else (unavailable: the
// record layer then reports the file where it matters).
bool open_control_file(FileSystem& fs, FileHandle& file, bool& exclusive, SessionLock& result) {
    result = SessionLock::unavailable;
    const std::string name = kControlFileName;
    // A second try when another session creates the file between the two opens.
    for (int attempt = 0; attempt < 2; ++attempt) {
        exclusive = true;
        FileError e = fs.open(name, OpenIntent::lock, file);
        if (e == FileError::not_found) {
            FileHandle made = 0;
            e = fs.open(name, OpenIntent::create, made);
            if (e == FileError::exists) continue;
            if (e != FileError::none) return false;
            held.made_control_file = true;
            (void)fs.close(made);
            e = fs.open(name, OpenIntent::lock, file);
        }
        if (e == FileError::access_denied) {
            exclusive = false;
            e = fs.open(name, OpenIntent::lock_read_only, file);
        }
        if (e == FileError::busy) result = SessionLock::taken;
        if (e != FileError::none) return false;
        FileStatus status;
        if (fs.status(file, status) != FileError::none || status.type != FileType::regular) {
            (void)fs.close(file);
            return false;
        }
        return true;
    }
    return false;
}

// Takes the folder's lock besides the control file's; false when another
// session holds it. A folder that cannot be locked is left unlocked.
bool lock_folder(FileSystem& fs, bool exclusive) {
    FileHandle folder = 0;
    if (fs.open_directory(folder) != FileError::none) return true;
    const LockResult result = fs.lock_directory(folder, exclusive);
    if (result == LockResult::held) {
        held.folder = folder;
        held.folder_open = true;
        return true;
    }
    (void)fs.close(folder);
    return result != LockResult::taken;
}

SessionLock session_lock_of(LockResult result) {
    switch (result) {
        case LockResult::held:
            return SessionLock::held;
        case LockResult::taken:
            return SessionLock::taken;
        case LockResult::unavailable:
            break;
    }
    return SessionLock::unavailable;
}

// Lets go of whatever is held, after a refusal.
void let_go() {
    if (held.file_open) (void)held.fs->close(held.file);
    if (held.folder_open) (void)held.fs->close(held.folder);
    held.file_open = held.folder_open = false;
}

// Takes the locks of a session's first program.
SessionLock lock_afresh(FileSystem& fs) {
    FileHandle file = 0;
    bool exclusive = true;
    SessionLock opened = SessionLock::unavailable;
    if (!open_control_file(fs, file, exclusive, opened)) return opened;
    SessionLock result = session_lock_of(fs.lock_byte(file, kLockedByte, exclusive));
    if (result != SessionLock::held) {
        (void)fs.close(file);
        return result;
    }
    held.file = file;
    held.file_open = true;
    held.exclusive = exclusive;
    if (!lock_folder(fs, exclusive)) {
        let_go();
        return SessionLock::taken;
    }
    return SessionLock::held;
}

struct PassedOn {
    bool file = false;
    FileHandle file_handle = 0;
    bool folder = false;
    FileHandle folder_handle = 0;
    uint64_t token = 0;
};

// What the previous program of the session passed on, the open files still
// the control file and the folder; nothing when no value was passed on, or
// neither is (open files that are not ours are left alone).
bool passed_on(FileSystem& fs, PassedOn& passed) {
    const std::optional<std::string> value = take_session_value(kSessionLock);
    if (!value) return false;
    std::string_view text = *value;
    uint64_t numbers[3] = {};
    bool present[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return false;
        const std::string_view item = text.substr(0, comma);
        if (item != "-") {
            auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), numbers[i]);
            if (error != std::errc{} || end != item.data() + item.size()) return false;
            present[i] = true;
        }
        text.remove_prefix(i < 2 ? comma + 1 : comma);
    }
    if (!present[2] || numbers[2] == 0) return false;
    passed.token = numbers[2];
    passed.folder = present[1] && fs.take_passed_on_file(numbers[1], passed.folder_handle) &&
                    is_entry(fs, passed.folder_handle, ".", FileType::directory);
    passed.file = present[0] && fs.take_passed_on_file(numbers[0], passed.file_handle);
    if (passed.file && !is_entry(fs, passed.file_handle, kControlFileName, FileType::regular)) {
        // The folder is ours, and so was this control file, replaced since.
        if (passed.folder) (void)fs.close(passed.file_handle);
        passed.file = false;
    }
    return passed.file || passed.folder;
}

// Takes over the locks passed on: confirmed on the same open files; a
// control file whose name leads to another file now is locked anew.
SessionLock take_over(FileSystem& fs, const PassedOn& passed) {
    bool exclusive = true;
    if (passed.file) {
        FileHandle probe = 0;
        // Write-protected: the lock was shared.
        if (fs.open(kControlFileName, OpenIntent::write, probe) == FileError::access_denied) {
            exclusive = false;
        } else if (probe != 0) {
            (void)fs.close(probe);
        }
    }
    if (passed.folder) {
        if (fs.lock_directory(passed.folder_handle, exclusive) != LockResult::held) {
            (void)fs.close(passed.folder_handle);
            if (passed.file) (void)fs.close(passed.file_handle);
            return SessionLock::taken;
        }
        held.folder = passed.folder_handle;
        held.folder_open = true;
    }
    FileHandle file = passed.file_handle;
    LockResult result = LockResult::held;
    if (passed.file) {
        result = fs.confirm_byte_lock(file, kLockedByte, exclusive);
    } else {
        SessionLock opened = SessionLock::unavailable;
        if (!open_control_file(fs, file, exclusive, opened)) {
            if (opened == SessionLock::taken) {
                let_go();
                return SessionLock::taken;
            }
            // The folder's lock holds the session on its own.
            held.taken_over = true;
            held.token = passed.token;
            return SessionLock::held;
        }
        result = fs.lock_byte(file, kLockedByte, exclusive);
    }
    if (result == LockResult::unavailable && held.folder_open) result = LockResult::held;
    if (result != LockResult::held) {
        (void)fs.close(file);
        let_go();
        return session_lock_of(result);
    }
    held.file = file;
    held.file_open = true;
    held.exclusive = exclusive;
    held.taken_over = true;
    held.token = passed.token;
    return SessionLock::held;
}

}  // namespace

SessionLock lock_session(FileSystem& fs) {
    if (held.file_open || held.folder_open) return SessionLock::held;
    held.fs = &fs;
    PassedOn passed;
    if (passed_on(fs, passed)) return take_over(fs, passed);
    return lock_afresh(fs);
}

bool session_handed_over() {
    return held.taken_over;
}

bool session_lock_made_control_file() {
    return held.made_control_file;
}

uint64_t session_token() {
    if (held.token == 0) held.token = new_token();
    return held.token;
}

void pass_session_lock_on() {
    if (!held.file_open && !held.folder_open) return;
    std::string value;
    if (held.file_open) {
        held.fs->pass_on_open_file(held.file, true);
        value += std::to_string(static_cast<uint64_t>(held.file));
    } else {
        value += "-";
    }
    value += ",";
    if (held.folder_open) {
        held.fs->pass_on_open_file(held.folder, true);
        value += std::to_string(static_cast<uint64_t>(held.folder));
    } else {
        value += "-";
    }
    value += "," + std::to_string(session_token());
    set_session_value(kSessionLock, value);
}

void release_session_lock() {
    let_go();
    held = HeldLock{};
}

void keep_session_lock() {
    if (!held.file_open && !held.folder_open) return;
    clear_session_value(kSessionLock);
    if (held.file_open) held.fs->pass_on_open_file(held.file, false);
    if (held.folder_open) held.fs->pass_on_open_file(held.folder, false);
}

}  // namespace voldrin
