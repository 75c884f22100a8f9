// The file system on Windows through the C runtime's descriptors, always in
// binary mode. (Placeholder until the Win32 file seam replaces it.)
#include "common/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

namespace voldrin {

namespace {

FileStatus status_of(const struct _stati64& st) {
    FileStatus s;
    switch (st.st_mode & _S_IFMT) {
        case _S_IFREG:
            s.type = FileType::regular;
            break;
        case _S_IFDIR:
            s.type = FileType::directory;
            break;
        case _S_IFCHR:
            s.type = FileType::character_device;
            break;
        default:
            s.type = FileType::other;
            break;
    }
    s.size = static_cast<uint64_t>(st.st_size);
    s.mode = static_cast<mode_t>(st.st_mode & 0777);
    s.device = static_cast<dev_t>(st.st_dev);
    return s;
}

PosixFileSystem& posix_file_system() {
    static PosixFileSystem system;
    return system;
}

FileSystem* g_current = nullptr;

long at_offset(int fd, uint64_t offset) {
    return ::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0 ? -errno : 0;
}

}  // namespace

int PosixFileSystem::open(const std::string& name, int flags, mode_t mode) {
    int fd = ::_open(name.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode & (_S_IREAD | _S_IWRITE));
    return fd >= 0 ? fd : -errno;
}

long PosixFileSystem::pread(int fd, void* buffer, size_t count, uint64_t offset) {
    if (long r = at_offset(fd, offset); r < 0) return r;
    int n = ::_read(fd, buffer, static_cast<unsigned>(count));
    return n >= 0 ? n : -errno;
}

long PosixFileSystem::pwrite(int fd, const void* buffer, size_t count, uint64_t offset) {
    if (long r = at_offset(fd, offset); r < 0) return r;
    int n = ::_write(fd, buffer, static_cast<unsigned>(count));
    return n >= 0 ? n : -errno;
}

int PosixFileSystem::fstat(int fd, FileStatus& status) {
    struct _stati64 st {};
    if (::_fstati64(fd, &st) != 0) return -errno;
    status = status_of(st);
    return 0;
}

int PosixFileSystem::lstat(const std::string& name, FileStatus& status) {
    struct _stati64 st {};
    if (::_stati64(name.c_str(), &st) != 0) return -errno;
    status = status_of(st);
    return 0;
}

// A descriptor open for reading only cannot be flushed on Windows; what
// was written to the file through others has been flushed through them.
int PosixFileSystem::sync_data(int fd) {
    if (::_commit(fd) == 0 || errno == EBADF) return 0;
    return -errno;
}

// Windows makes a directory's entries durable with the files themselves.
int PosixFileSystem::sync_directory() { return 0; }

int PosixFileSystem::sync_file_system(int) { return -ENOSYS; }

int PosixFileSystem::close(int fd) { return ::_close(fd) == 0 ? 0 : -errno; }

int PosixFileSystem::unlink(const std::string& name) {
    return ::_unlink(name.c_str()) == 0 ? 0 : -errno;
}

FileSystem& file_system() { return g_current ? *g_current : posix_file_system(); }

FileSystemOverride::FileSystemOverride(FileSystem& replacement) : previous_(g_current) {
    g_current = &replacement;
}

FileSystemOverride::~FileSystemOverride() { g_current = previous_; }

}  // namespace voldrin
