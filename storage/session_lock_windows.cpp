// The session lock on Windows: a handle of OPNS.CTR opened with delete
// access that shares reading and writing but not deleting. Windows checks
// every open of a file against the sharing modes and access of the handles
// already open on it, so:
// - another session's lock handle (delete access, deleting not shared) is
//   refused with a sharing violation for as long as this one is open;
// - the session's own opens of the control file ask for reading or writing
//   only and share deleting (file_system_windows.cpp), so the lock never
//   stands in their way: it locks no byte of the file.
// The handle is the lock; the file object lives as long as any handle to it,
// in any process. It crosses a hand-over by inheritance: before the
// session's anchor (program_windows.cpp) starts the programs of the session,
// it makes the handle inheritable and names it in an environment variable;
// each program checks that the handle it got is still the control file and
// keeps it, private. Every process of the session holds the lock, so it
// lasts as long as any of them. When the last one ends, however it ends,
// Windows closes the handle and nothing is left behind.
#include "storage/session_lock.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string>

#include "storage/control_record.h"

namespace voldrin {

namespace {

// Names the handle that carries the lock across a hand-over.
constexpr const wchar_t* kHandOverVariable = L"VOLDRIN_SESSION_LOCK_HANDLE";

// The handle holding the lock, null while none is held.
HANDLE held_handle = nullptr;

// Whether the anchor of the session passed it on: every program after the
// session's first one.
bool taken_over = false;

std::wstring control_file_name() {
    std::wstring name;
    for (const char* c = kControlFileName; *c; ++c) name += static_cast<wchar_t>(*c);
    return name;
}

// Opens the control file as the lock, creating it empty where it is missing.
SessionLock open_lock(HANDLE& lock) {
    lock = CreateFileW(control_file_name().c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
        if (GetFileType(lock) == FILE_TYPE_DISK) return SessionLock::held;
        CloseHandle(lock);
        return SessionLock::unavailable;
    }
    lock = nullptr;
    // Another session's lock handle; anything else (a read-only control file,
    // which cannot be opened for deleting, a directory the user may not
    // write, a directory in the file's place) leaves the session without a
    // lock, and the record layer reports the file where it matters.
    return GetLastError() == ERROR_SHARING_VIOLATION ? SessionLock::taken
                                                     : SessionLock::unavailable;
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

void pass_session_lock_on() {
    if (!held_handle) return;
    SetHandleInformation(held_handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::wstring number = std::to_wstring(reinterpret_cast<uintptr_t>(held_handle));
    SetEnvironmentVariableW(kHandOverVariable, number.c_str());
}

void keep_session_lock() {
    if (!held_handle) return;
    SetEnvironmentVariableW(kHandOverVariable, nullptr);
    SetHandleInformation(held_handle, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace voldrin
