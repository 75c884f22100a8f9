// The file seam on Windows: CreateFileW on names in the working directory
// (never through a symbolic link or junction in a file's place),
// ReadFile and WriteFile at an offset, FlushFileBuffers, DeleteFileW; for
// printout files CreateFileW in their folder and MoveFileExW.
//
// Every file is opened sharing reading, writing and deleting with other
// handles, as a POSIX descriptor would: the session lock's handle on the
// control file (session_lock_windows.cpp) and the record layer's own opens
// never shut each other out. A program that holds a file open without
// sharing makes the open fail at once (a sharing violation, "busy"), and a
// range another program has locked makes the read or write fail at once; no
// call waits for the other program. Names are the file system's: compared
// without regard to case, so that opns.ctr is OPNS.CTR.
#include "platform/file_system_windows.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/file_system.h"
#include "platform/utf16_windows.h"

namespace voldrin {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers do not name.
constexpr DWORD kDiskQuotaExceeded = 1295;

// The most one ReadFile or WriteFile call is asked to move.
constexpr size_t kLargestTransfer = 1u << 30;

FileError error_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return FileError::not_found;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FileError::exists;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return FileError::access_denied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
        case ERROR_FILE_TOO_LARGE:
            return FileError::no_space;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return FileError::busy;
        case ERROR_CRC:
        case ERROR_SEEK:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_NOT_READY:
            return FileError::io;
        default:
            return FileError::other;
    }
}

FileError last_error() {
    return error_of(GetLastError());
}

HANDLE handle_of(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

OVERLAPPED at_offset(uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

bool is_directory(const std::wstring& name) {
    DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_read_only(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The final path of the open file or directory (links resolved); "" where
// the system cannot say.
std::wstring final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n + 1);
    }
}

class WindowsFileSystem : public FileSystem {
  public:
    FileError open(const std::string& name, OpenIntent intent, FileHandle& file) override {
        std::wstring path = to_utf16(name);
        DWORD access = GENERIC_READ;
        DWORD disposition = OPEN_EXISTING;
        DWORD share = kShareAll;
        switch (intent) {
            case OpenIntent::read:
                break;
            case OpenIntent::write:
                access = GENERIC_WRITE;
                break;
            case OpenIntent::lock:
                // Windows checks every open against the sharing and access of
                // the handles open on the file: another session's lock handle
                // (delete access, deleting not shared) is refused with a
                // sharing violation while this one is open, and the record
                // layer's own opens (deleting shared) never are.
                access = DELETE | GENERIC_READ | GENERIC_WRITE;
                share = FILE_SHARE_READ | FILE_SHARE_WRITE;
                break;
            case OpenIntent::lock_read_only:
                share = FILE_SHARE_READ | FILE_SHARE_WRITE;
                break;
            case OpenIntent::create:
                // Every planner file, the journal too, gets the folder's
                // inherited permissions.
                access = GENERIC_WRITE;
                disposition = CREATE_NEW;  // fails on any entry, a link included
                break;
        }
        // The entry itself, not what a link in its place leads to.
        HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE && intent != OpenIntent::create) {
            FILE_ATTRIBUTE_TAG_INFO tag{};
            if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
                (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                CloseHandle(h);
                // A symbolic link or a junction is refused; another reparse
                // point (a cloud drive's file) is the file itself.
                if (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
                    tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT) {
                    return FileError::is_link;
                }
                h = CreateFileW(path.c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
            }
        }
        if (h == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            // A directory cannot be opened as a file: Windows says access
            // denied where POSIX says what is there.
            if (error == ERROR_ACCESS_DENIED && is_directory(path)) {
                return disposition == CREATE_NEW ? FileError::exists : FileError::is_directory;
            }
            return error_of(error);
        }
        if (intent != OpenIntent::create && !opened_in_working_directory(h, path)) {
            CloseHandle(h);
            return FileError::is_link;
        }
        if ((intent == OpenIntent::write || intent == OpenIntent::lock) && is_read_only(h)) {
            // Windows refuses to open such a file for writing; Wine run by
            // root would write it, so the attribute is checked here too.
            CloseHandle(h);
            return FileError::access_denied;
        }
        file = reinterpret_cast<FileHandle>(h);
        return FileError::none;
    }

    FileError read_at(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t& done) override {
        done = 0;
        OVERLAPPED position = at_offset(offset);
        DWORD n = 0;
        DWORD asked = static_cast<DWORD>(std::min(count, kLargestTransfer));
        if (!ReadFile(handle_of(file), buffer, asked, &n, &position)) {
            // Reading at or past the end of the file.
            if (GetLastError() == ERROR_HANDLE_EOF) return FileError::none;
            return last_error();
        }
        done = n;
        return FileError::none;
    }

    FileError write_at(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                       size_t& done) override {
        done = 0;
        OVERLAPPED position = at_offset(offset);
        DWORD n = 0;
        DWORD asked = static_cast<DWORD>(std::min(count, kLargestTransfer));
        if (!WriteFile(handle_of(file), buffer, asked, &n, &position)) return last_error();
        done = n;
        return FileError::none;
    }

    FileError status(FileHandle file, FileStatus& status) override {
        HANDLE h = handle_of(file);
        status = FileStatus{};
        if (GetFileType(h) != FILE_TYPE_DISK) return FileError::none;  // a device: other
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h, &info)) return last_error();
        status.type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileType::directory
                                                                         : FileType::regular;
        status.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status.device = info.dwVolumeSerialNumber;
        status.file_number =
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        status.links = info.nNumberOfLinks;
        return FileError::none;
    }

    FileError entry_status(const std::string& name, FileStatus& status) override {
        status = FileStatus{};
        WIN32_FIND_DATAW entry{};
        HANDLE search = FindFirstFileExW(to_utf16(name).c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return last_error();
        FindClose(search);
        // Only a symbolic link counts as a link: other reparse points (a
        // cloud drive's files) are the files themselves.
        bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                    entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
        if (link) {
            status.type = FileType::symlink;
        } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            status.type = FileType::directory;
        } else {
            status.type = FileType::regular;
        }
        status.size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        return FileError::none;
    }

    FileError sync_data(FileHandle file) override {
        HANDLE h = handle_of(file);
        if (FlushFileBuffers(h)) return FileError::none;
        if (GetLastError() != ERROR_ACCESS_DENIED) return last_error();
        // FlushFileBuffers wants a handle open for writing; a file opened to
        // be read is flushed through a second handle to it.
        HANDLE writable = ReOpenFile(h, GENERIC_WRITE, kShareAll, 0);
        if (writable == INVALID_HANDLE_VALUE) return last_error();
        FileError e = FlushFileBuffers(writable) ? FileError::none : last_error();
        CloseHandle(writable);
        return e;
    }

    FileError sync_directory() override {
        // NTFS logs the creation and removal of entries in order, and a
        // FlushFileBuffers of a file commits the log up to it; a directory
        // is flushed where the system allows it (Wine passes it to fsync),
        // and is otherwise left to that log.
        HANDLE directory = CreateFileW(L".", GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (directory == INVALID_HANDLE_VALUE) return FileError::none;
        FlushFileBuffers(directory);
        CloseHandle(directory);
        return FileError::none;
    }

    FileError close(FileHandle file) override {
        return CloseHandle(handle_of(file)) ? FileError::none : last_error();
    }

    FileError remove(const std::string& name) override {
        // DeleteFileW removes a symbolic link itself, never its target.
        return DeleteFileW(to_utf16(name).c_str()) ? FileError::none : last_error();
    }

    FileError identify(const std::string& name, FileStatus& status) override {
        // Opening for the attributes alone takes part in no sharing check.
        HANDLE h = CreateFileW(to_utf16(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error();
        FileError e = this->status(reinterpret_cast<FileHandle>(h), status);
        CloseHandle(h);
        return e;
    }

    LockResult lock_byte(FileHandle file, uint64_t offset, bool exclusive) override {
        HANDLE h = handle_of(file);
        if (GetFileType(h) != FILE_TYPE_DISK) return LockResult::unavailable;
        OVERLAPPED at = at_offset(offset);
        DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        if (LockFileEx(h, flags, 0, 1, 0, &at)) return LockResult::held;
        DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
            return LockResult::taken;
        }
        // Where no byte can be locked, a handle opened to lock (delete access,
        // deleting not shared) still keeps Windows sessions apart.
        return exclusive ? LockResult::held : LockResult::unavailable;
    }

    LockResult confirm_byte_lock(FileHandle, uint64_t, bool) override {
        // The byte stays locked by the session's first program, its anchor.
        return LockResult::held;
    }

    FileError open_directory(FileHandle&) override { return FileError::other; }

    LockResult lock_directory(FileHandle, bool) override { return LockResult::unavailable; }

    void pass_on_open_file(FileHandle file, bool pass) override {
        SetHandleInformation(handle_of(file), HANDLE_FLAG_INHERIT, pass ? HANDLE_FLAG_INHERIT : 0);
    }

    bool take_passed_on_file(uint64_t number, FileHandle& file) override {
        if (number == 0) return false;
        HANDLE h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
        if (GetFileType(h) != FILE_TYPE_DISK) return false;
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
        file = reinterpret_cast<FileHandle>(h);
        return true;
    }

    std::string path_in(const std::string& folder, const std::string& name) override {
        if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
        return folder + "\\" + name;
    }

    FileError create_temporary(const std::string& folder, const std::string& stem, FileHandle& file,
                               std::string& path) override {
        const DWORD attributes = GetFileAttributesW(to_utf16(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FileError::other;
        path = path_in(folder, "." + stem + "." + std::to_string(GetCurrentProcessId()) + ".tmp");
        HANDLE h = CreateFileW(to_utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error();
        file = reinterpret_cast<FileHandle>(h);
        return FileError::none;
    }

    FileError publish_file(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING the move fails on a name taken.
        return MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), MOVEFILE_WRITE_THROUGH)
                   ? FileError::none
                   : last_error();
    }

    FileError rename(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING: a name taken is not replaced.
        return MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), 0) ? FileError::none
                                                                            : last_error();
    }
};

}  // namespace

bool opened_in_working_directory(HANDLE file, const std::wstring& name) {
    // The working directory's final path, found again only when it changes.
    static std::wstring directory_name;
    static std::wstring directory_path;
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(length, L'\0');
    current.resize(GetCurrentDirectoryW(length, current.data()));
    if (current != directory_name || directory_path.empty()) {
        HANDLE directory = CreateFileW(L".", FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (directory == INVALID_HANDLE_VALUE) return true;
        directory_path = final_path(directory);
        CloseHandle(directory);
        directory_name = current;
    }
    const std::wstring opened = final_path(file);
    if (opened.empty() || directory_path.empty()) return true;
    const std::wstring expected =
        directory_path + (directory_path.back() == L'\\' ? L"" : L"\\") + name;
    return CompareStringOrdinal(opened.c_str(), static_cast<int>(opened.size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

FileSystem& platform_file_system() {
    static WindowsFileSystem windows;
    return windows;
}

}  // namespace voldrin
