// The session lock on Windows is two locks on OPNS.CTR, taken together:
//
// - A handle opened with delete access (and reading and writing, for the
//   byte-range lock below) that shares reading and writing but not
//   deleting. Windows checks every open of a file against the sharing
//   modes and access of the handles already open on it, so another session's
//   lock handle (delete access, deleting not shared) is refused with a
//   sharing violation for as long as this one is open. The session's own
//   opens of the control file ask for reading or writing only and share
//   deleting (file_system_windows.cpp), so it never stands in their way.
// - A byte-range lock (LockFileEx) on that handle, of the byte the POSIX
//   build locks (session_lock_posix.cpp), far past the record: exclusive, or
//   shared where the control file is write-protected, as there. Wine carries
//   a Windows byte-range lock out as an fcntl lock of the same byte, and
//   Samba's POSIX locking does so for a share, so a session of the Windows
//   build under Wine or on a Samba share and a session of the POSIX build in
//   the same folder refuse each other. Byte-range locks on Windows are
//   mandatory, and the record layer never reads or writes that far, so its
//   reads and writes pass untouched.
//
// The handle crosses a hand-over by inheritance: before the session's anchor
// (program_windows.cpp) starts the programs of the session, it makes the
// handle inheritable and names it in an environment variable; each program
// checks that the handle it got is still the control file and keeps it,
// private. Every process of the session holds the handle, so the sharing
// lock lasts as long as any of them. The byte-range lock belongs to the
// process that took it, the first of the session, which is the anchor for
// the rest of the session. When a lock's last holder ends, however it ends,
// Windows lets it go and nothing is left behind.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <random>
#include <string>

#include "platform/file_system_windows.h"
#include "platform/utf16_windows.h"
#include "storage/control_record.h"
#include "storage/session_lock.h"

namespace voldrin {

namespace {

// Names the handle that carries the lock across a hand-over, and the
// session's token.
constexpr const wchar_t* kHandOverVariable = L"VOLDRIN_SESSION_LOCK_HANDLE";
constexpr const wchar_t* kTokenVariable = L"VOLDRIN_SESSION_TOKEN";

// The session's token; 0 until known.
uint64_t token = 0;

// The handle holding the lock, null while none is held.
HANDLE held_handle = nullptr;

// Whether the anchor of the session passed it on: every program after the
// session's first one.
bool taken_over = false;

// Whether this program created the control file to lock it.
bool made_control_file = false;

std::wstring control_file_name() {
    return to_utf16(kControlFileName);
}

// The byte the POSIX build locks.
constexpr DWORD kLockedByte = 0x40000000;

// Takes the byte-range lock on the open control file: exclusive, or shared
// when the file is write-protected.
SessionLock lock_byte(HANDLE file, bool exclusive) {
    OVERLAPPED at{};
    at.Offset = kLockedByte;
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(file, flags, 0, 1, 0, &at)) return SessionLock::held;
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION
               ? SessionLock::taken
               : SessionLock::unavailable;
}

// Whether the file opened as `name` is a link in its place (a symlink or a
// junction) or a file outside the working directory.
bool is_link_in_place(HANDLE lock, const std::wstring& name) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return (GetFileInformationByHandleEx(lock, FileAttributeTagInfo, &tag, sizeof tag) &&
            (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
             tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT)) ||
           !opened_in_working_directory(lock, name);
}

// Opens the control file as the lock, creating it empty where it is missing,
// and locks its byte.
SessionLock open_lock(HANDLE& lock) {
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const std::wstring name = control_file_name();
    bool writable = true;
    // Opened if it is there, else created new: never created through a link
    // (a dangling one refuses the creation); a second try when another
    // session creates it between the two.
    for (int attempt = 0; attempt < 2; ++attempt) {
        lock = CreateFileW(name.c_str(), DELETE | GENERIC_READ | GENERIC_WRITE, kShared, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
        if (lock != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) break;
        lock = CreateFileW(name.c_str(), DELETE | GENERIC_READ | GENERIC_WRITE, kShared, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (lock != INVALID_HANDLE_VALUE) made_control_file = true;
        if (lock != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (lock == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
        lock = nullptr;
        return SessionLock::unavailable;  // a dangling link: the record layer refuses it
    }
    if (lock == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A write-protected control file, which cannot be opened for
        // deleting either: the byte-range lock alone, shared. (A directory
        // in the file's place, or a directory the user may not read, fails
        // here too and leaves the session without a lock.)
        writable = false;
        lock = CreateFileW(name.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    if (lock != INVALID_HANDLE_VALUE && is_link_in_place(lock, name)) {
        // A link in the control file's place: no lock, and the record layer
        // refuses the file.
        CloseHandle(lock);
        lock = nullptr;
        return SessionLock::unavailable;
    }
    if (lock == INVALID_HANDLE_VALUE) {
        lock = nullptr;
        // Another session's lock handle; anything else (a directory the user
        // may not write) leaves the session without a lock, and the record
        // layer reports the file where it matters.
        return GetLastError() == ERROR_SHARING_VIOLATION ? SessionLock::taken
                                                         : SessionLock::unavailable;
    }
    SessionLock result = SessionLock::unavailable;
    if (GetFileType(lock) == FILE_TYPE_DISK) {
        result = lock_byte(lock, writable);
        // Where no byte can be locked, the sharing lock alone still keeps
        // Windows sessions apart.
        if (result == SessionLock::unavailable && writable) result = SessionLock::held;
    }
    if (result != SessionLock::held) {
        CloseHandle(lock);
        lock = nullptr;
    }
    return result;
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// The handle the previous program of the session passed on, when it is still
// the control file of this directory; null otherwise. The variable is gone
// afterwards.
HANDLE passed_on_handle() {
    wchar_t value[32];
    DWORD length = GetEnvironmentVariableW(kHandOverVariable, value, 32);
    if (length == 0) return nullptr;
    SetEnvironmentVariableW(kHandOverVariable, nullptr);
    if (length >= 32) return nullptr;
    wchar_t* end = nullptr;
    unsigned long long number = std::wcstoull(value, &end, 10);
    if (end == value || *end != L'\0' || number == 0) return nullptr;
    HANDLE passed = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
    if (GetFileType(passed) != FILE_TYPE_DISK) return nullptr;
    // Opening for the attributes alone takes part in no sharing check.
    HANDLE named = CreateFileW(control_file_name().c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return nullptr;
    bool ours = same_file(passed, named);
    CloseHandle(named);
    if (!ours) return nullptr;  // not ours: left alone
    SetHandleInformation(passed, HANDLE_FLAG_INHERIT, 0);
    wchar_t text[32];
    length = GetEnvironmentVariableW(kTokenVariable, text, 32);
    SetEnvironmentVariableW(kTokenVariable, nullptr);
    if (length > 0 && length < 32) token = std::wcstoull(text, nullptr, 10);
    return passed;
}

}  // namespace

SessionLock lock_session() {
    if (held_handle) return SessionLock::held;
    if (HANDLE passed = passed_on_handle()) {
        held_handle = passed;
        taken_over = true;
        return SessionLock::held;
    }
    HANDLE lock = nullptr;
    SessionLock result = open_lock(lock);
    if (result == SessionLock::held) held_handle = lock;
    return result;
}

bool session_handed_over() {
    return taken_over;
}

bool session_lock_made_control_file() {
    return made_control_file;
}

uint64_t session_token() {
    if (token == 0) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        try {
            std::random_device device;
            token = (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (...) {
        }
        token ^= static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15u;
        token ^= static_cast<uint64_t>(GetCurrentProcessId()) << 20;
        if (token == 0) token = 1;
    }
    return token;
}

void pass_session_lock_on() {
    if (!held_handle) return;
    SetHandleInformation(held_handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::wstring number = std::to_wstring(reinterpret_cast<uintptr_t>(held_handle));
    SetEnvironmentVariableW(kHandOverVariable, number.c_str());
    SetEnvironmentVariableW(kTokenVariable, std::to_wstring(session_token()).c_str());
}

void keep_session_lock() {
    if (!held_handle) return;
    SetEnvironmentVariableW(kHandOverVariable, nullptr);
    SetEnvironmentVariableW(kTokenVariable, nullptr);
    SetHandleInformation(held_handle, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace voldrin
