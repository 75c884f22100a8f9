/*
 * Carries file operations to the kernel and turns each outcome into one number, 0 or more on
 * success and -errno on failure. Opens, transfers and syncs go through one retry loop, while
 * status queries are translated from the kernel's stat into the program's own FileStatus. Callers
 * reach all this through file_system(), which gives the current override if there is one and
 * otherwise a single shared POSIX object. An override lasts as long as its FileSystemOverride
 * lives.
 */
#include "common/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace voldrin {

namespace {

// The result of a call that sets errno on failure, as >= 0 or -errno.
template <typename Call>
long retried(Call call) {
    for (;;) {
        long result = static_cast<long>(call());
        if (result >= 0) return result;
        // EINTR means a signal arrived before the call did its work, so the same call is made
        // again; a short transfer is a success and is returned as it stands.
        if (errno != EINTR) return -errno;
    }
}

FileStatus status_of(const struct stat& st) {
    FileStatus s;
    switch (st.st_mode & S_IFMT) {
        case S_IFREG:
            s.type = FileType::regular;
            break;
        case S_IFDIR:
            s.type = FileType::directory;
            break;
        case S_IFIFO:
            s.type = FileType::fifo;
            break;
        case S_IFCHR:
            s.type = FileType::character_device;
            break;
        case S_IFBLK:
            s.type = FileType::block_device;
            break;
        case S_IFSOCK:
            s.type = FileType::socket;
            break;
        case S_IFLNK:
            s.type = FileType::symlink;
            break;
        default:
            s.type = FileType::other;
            break;
    }
    s.size = static_cast<uint64_t>(st.st_size);
    s.mode = st.st_mode & 07777;
    s.uid = st.st_uid;
    s.gid = st.st_gid;
    s.device = st.st_dev;
    return s;
}

PosixFileSystem& posix_file_system() {
    static PosixFileSystem posix;
    return posix;
}

FileSystem* g_current = nullptr;

}  // namespace

int PosixFileSystem::open(const std::string& name, int flags, mode_t mode) {
    return static_cast<int>(retried([&] { return ::open(name.c_str(), flags, mode); }));
}

long PosixFileSystem::pread(int fd, void* buffer, size_t count, uint64_t offset) {
    return retried([&] { return ::pread(fd, buffer, count, static_cast<off_t>(offset)); });
}

long PosixFileSystem::pwrite(int fd, const void* buffer, size_t count, uint64_t offset) {
    return retried([&] { return ::pwrite(fd, buffer, count, static_cast<off_t>(offset)); });
}

int PosixFileSystem::fstat(int fd, FileStatus& status) {
    struct stat st {};
    // On failure the caller's status keeps its old contents.
    if (::fstat(fd, &st) != 0) return -errno;
    status = status_of(st);
    return 0;
}

int PosixFileSystem::lstat(const std::string& name, FileStatus& status) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return -errno;
    status = status_of(st);
    return 0;
}

int PosixFileSystem::sync_data(int fd) {
    return static_cast<int>(retried([&] { return ::fdatasync(fd); }));
}

int PosixFileSystem::sync_directory() {
    int fd =
        static_cast<int>(retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd < 0) return fd;
    // The result is held until the descriptor is closed, so a failed sync still closes it and its
    // error is what the caller gets.
    int result = static_cast<int>(retried([&] { return ::fsync(fd); }));
    ::close(fd);
    return result;
}

int PosixFileSystem::sync_file_system(int fd) {
#ifdef __linux__
    return static_cast<int>(retried([&] { return ::syncfs(fd); }));
#else
    (void)fd;
    return -ENOSYS;
#endif
}

int PosixFileSystem::close(int fd) {
    // A close interrupted by a signal has still released the descriptor.
    if (::close(fd) != 0 && errno != EINTR) return -errno;
    return 0;
}

int PosixFileSystem::unlink(const std::string& name) {
    return ::unlink(name.c_str()) == 0 ? 0 : -errno;
}

FileSystem& file_system() {
    return g_current ? *g_current : posix_file_system();
}

// Overrides nest by remembering the one before: with A in force, B replaces it and its end brings
// A back. They must therefore end in the reverse order of their making.
FileSystemOverride::FileSystemOverride(FileSystem& replacement) : previous_(g_current) {
    g_current = &replacement;
}

FileSystemOverride::~FileSystemOverride() {
    g_current = previous_;
}

}  // namespace voldrin
