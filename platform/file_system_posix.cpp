// The file seam on POSIX: open(2), pread(2), pwrite(2), fstat(2), lstat(2),
// the durable sync of a file's data and its write-back started (fdatasync(2)
// and sync_file_range(2) on Linux, F_FULLFSYNC on macOS: port_posix.h), fsync(2)
// of the directory, close(2), unlink(2), rename(2); for printout files
// mkostemp(3), fsync(2) and link(2).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/port_posix.h"

namespace voldrin {

namespace {

// Sorts errno values into the planner's kinds. EFBIG and EDQUOT count as a full disk, and a value
// not listed, such as ENOTDIR, becomes FileError::other.
FileError error_of(int e) {
    switch (e) {
        case ENOENT:
            return FileError::not_found;
        case EEXIST:
            return FileError::exists;
        case EACCES:
        case EPERM:
        case EROFS:
            return FileError::access_denied;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return FileError::no_space;
        case EISDIR:
            return FileError::is_directory;
        case ELOOP:  // O_NOFOLLOW met a symlink
            return FileError::is_link;
        case EBUSY:
        case ETXTBSY:
            return FileError::busy;
        case EIO:
            return FileError::io;
        default:
            return FileError::other;
    }
}

// Runs a call that returns -1 and sets errno on failure, again while a signal
// interrupts it; the result in `result`.
template <typename Call>
FileError retried(Call call, long& result) {
    for (;;) {
        result = static_cast<long>(call());
        // errno is looked at only after a negative result, because a call that succeeds need not
        // reset it. The whole call is repeated after EINTR, so it must be repeatable: pread and
        // pwrite are, as they carry their own offset.
        if (result >= 0) return FileError::none;
        if (errno != EINTR) return error_of(errno);
    }
}

template <typename Call>
FileError retried(Call call) {
    long ignored = 0;
    return retried(call, ignored);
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
        case S_IFLNK:
            s.type = FileType::symlink;
            break;
        // FIFOs, sockets and devices end up here, which is how a caller tells that a name opened
        // without waiting is no regular file.
        default:
            s.type = FileType::other;
            break;
    }
    s.size = static_cast<uint64_t>(st.st_size);
    s.device = static_cast<uint64_t>(st.st_dev);
    s.file_number = static_cast<uint64_t>(st.st_ino);
    s.links = static_cast<uint64_t>(st.st_nlink);
    return s;
}

// FileHandle is pointer-sized to suit every platform; here it holds a descriptor, so narrowing it
// loses nothing.
int fd_of(FileHandle file) {
    return static_cast<int>(file);
}

// A lock of the whole open file (flock): exclusive or shared.
LockResult lock_whole(int fd, bool exclusive) {
    // LOCK_NB makes a conflicting request fail at once with EWOULDBLOCK instead of waiting, which
    // is what separates taken from unavailable.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return LockResult::held;
    return errno == EWOULDBLOCK ? LockResult::taken : LockResult::unavailable;
}

// Holds no state of its own: handles are plain descriptors, and relative names resolve against the
// working directory at the time of the call.
class PosixFileSystem : public FileSystem {
  public:
    FileError open(const std::string& name, OpenIntent intent, FileHandle& file) override {
        // O_NONBLOCK: a FIFO opens at once (and is then refused as not regular).
        // O_NOFOLLOW: a symlink in a planner file's place is refused (ELOOP).
        int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
        // Read by open only together with O_CREAT, so the zero is ignored for the other intents.
        mode_t mode = 0;
        switch (intent) {
            case OpenIntent::read:
                flags |= O_RDONLY;
                break;
            case OpenIntent::write:
                flags |= O_WRONLY;
                break;
            case OpenIntent::lock:
                flags |= O_RDWR;
                break;
            case OpenIntent::lock_read_only:
                flags |= O_RDONLY;
                break;
            case OpenIntent::create:
                flags |= O_WRONLY | O_CREAT | O_EXCL;
                mode = 0666;  // less the umask
                break;
        }
        long fd = -1;
        FileError e = retried([&] { return ::open(name.c_str(), flags, mode); }, fd);
        // On failure the caller's handle keeps its old value, so the returned error must be
        // checked before the handle is used.
        if (e == FileError::none) file = fd;
        return e;
    }

    FileError read_at(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t& done) override {
        long n = 0;
        FileError e = retried(
            [&] { return ::pread(fd_of(file), buffer, count, static_cast<off_t>(offset)); }, n);
        // A failed call leaves -1 in n, which as a size_t would be a huge count, so failure
        // reports 0. Asking for 100 bytes at offset 450 of a 500-byte file succeeds with done at
        // 50.
        done = e == FileError::none ? static_cast<size_t>(n) : 0;
        return e;
    }

    FileError write_at(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                       size_t& done) override {
        long n = 0;
        FileError e = retried(
            [&] { return ::pwrite(fd_of(file), buffer, count, static_cast<off_t>(offset)); }, n);
        // A short write is still a success: if done is less than count, the caller has to go on
        // from offset + done.
        done = e == FileError::none ? static_cast<size_t>(n) : 0;
        return e;
    }

    FileError status(FileHandle file, FileStatus& status) override {
        struct stat st {};
        if (::fstat(fd_of(file), &st) != 0) return error_of(errno);
        status = status_of(st);
        return FileError::none;
    }

    FileError entry_status(const std::string& name, FileStatus& status) override {
        struct stat st {};
        // lstat does not follow the last name, so a dangling symlink is found and reported as a
        // symlink rather than as not_found.
        if (::lstat(name.c_str(), &st) != 0) return error_of(errno);
        status = status_of(st);
        return FileError::none;
    }

    FileError sync_data(FileHandle file) override {
        return retried([&] { return port::sync_file_data(fd_of(file)); });
    }

    void start_write_back(FileHandle file) override { port::start_write_back(fd_of(file)); }

    FileError sync_directory() override {
        long fd = -1;
        FileError e = retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }, fd);
        if (e != FileError::none) return e;
        // The outcome of fsync is turned into a FileError before the descriptor is closed, so that
        // close cannot overwrite the errno it came from.
        e = retried([&] { return ::fsync(static_cast<int>(fd)); });
        ::close(static_cast<int>(fd));
        return e;
    }

    FileError close(FileHandle file) override {
        // A close interrupted by a signal has still released the descriptor.
        if (::close(fd_of(file)) != 0 && errno != EINTR) return error_of(errno);
        return FileError::none;
    }

    FileError remove(const std::string& name) override {
        return ::unlink(name.c_str()) == 0 ? FileError::none : error_of(errno);
    }

    FileError identify(const std::string& name, FileStatus& status) override {
        return entry_status(name, status);
    }

    LockResult lock_byte(FileHandle file, uint64_t offset, bool exclusive) override {
        const int fd = fd_of(file);
#ifdef F_OFD_SETLK
        // Zeroed whole because l_pid must be 0 for an open file description lock. Otherwise fcntl
        // fails with EINVAL, which below is taken for a kernel without such locks.
        struct flock byte;
        std::memset(&byte, 0, sizeof byte);
        // A write lock needs a descriptor open for writing. An exclusive request on a file opened
        // with lock_read_only therefore fails with EBADF and comes back as unavailable, not taken.
        byte.l_type = exclusive ? F_WRLCK : F_RDLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = static_cast<off_t>(offset);
        byte.l_len = 1;
        // The lock belongs to the open file description, not the process, so it survives exec as
        // long as the descriptor does, and closing another descriptor opened separately on the
        // same file does not drop it.
        if (::fcntl(fd, F_OFD_SETLK, &byte) == 0) return LockResult::held;
        if (errno == EAGAIN || errno == EACCES) return LockResult::taken;
        // ENOLCK (a network file system without a lock manager), EOPNOTSUPP and
        // the like: no lock here. EINVAL is a kernel without OFD locks.
        if (errno != EINVAL) return LockResult::unavailable;
#else
        (void)offset;
#endif
        // The fallback covers the whole file and ignores the offset. Two open files holding
        // exclusive locks on bytes 0 and 1 get along above, but here the second is told taken.
        return lock_whole(fd, exclusive);
    }

    LockResult confirm_byte_lock(FileHandle file, uint64_t offset, bool exclusive) override {
        // A repeated request on the open file that already holds the lock conflicts with nothing
        // and succeeds; through a separately opened file it would meet the holder's lock.
        return lock_byte(file, offset, exclusive);
    }

    FileError open_directory(FileHandle& directory) override {
        long fd = -1;
        FileError e = retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }, fd);
        if (e == FileError::none) directory = fd;
        return e;
    }

    LockResult lock_directory(FileHandle directory, bool exclusive) override {
        return lock_whole(fd_of(directory), exclusive);
    }

    // Files are opened here with O_CLOEXEC, so this must be called with true before the exec that
    // is to keep one open. FD_CLOEXEC is the only descriptor flag, so writing 0 clears nothing
    // else.
    void pass_on_open_file(FileHandle file, bool pass) override {
        ::fcntl(fd_of(file), F_SETFD, pass ? 0 : FD_CLOEXEC);
    }

    bool take_passed_on_file(uint64_t number, FileHandle& file) override {
        // Refuses the standard streams (0 to 2) and anything above 1048576. The upper bound also
        // keeps the cast to int exact: 4294967301 would otherwise turn into descriptor 5.
        if (number <= STDERR_FILENO || number > 1u << 20) return false;
        const int fd = static_cast<int>(number);
        // F_GETFD fails when the number names no open descriptor. One that is open arrived without
        // close-on-exec, so the flag is set again to keep it from leaking into the next program
        // started.
        if (::fcntl(fd, F_GETFD) == -1) return false;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        file = fd;
        return true;
    }

    std::string path_in(const std::string& folder, const std::string& name) override {
        return folder + "/" + name;
    }

    // Sets the permissions after creation with fchmod, which ignores the umask, so the mask is
    // taken off by hand: 022 gives 0644. The mask can only be read by setting another, hence the
    // two umask calls.
    FileError create_temporary(const std::string& folder, const std::string& stem, FileHandle& file,
                               std::string& path) override {
        struct stat about {};
        // stat follows symlinks, unlike the opens of planner files, so a link to a folder is
        // accepted as the printout folder.
        if (::stat(folder.c_str(), &about) != 0) return error_of(errno);
        if (!S_ISDIR(about.st_mode)) return FileError::other;
        // Stem "list" in folder "out" gives "out/.list.XXXXXX", whose six X's are the part
        // replaced. The caller's path is overwritten even when the creation then fails.
        path = path_in(folder, "." + stem + ".XXXXXX");
        const int fd = port::make_temporary_file(path);
        if (fd < 0) return error_of(errno);
        // mkostemp makes the file 0600: the user's default permissions instead.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        file = fd;
        return FileError::none;
    }

    FileError sync_file(FileHandle file) override {
        // EINVAL: a file system that cannot sync.
        if (::fsync(fd_of(file)) == 0 || errno == EINVAL) return FileError::none;
        return error_of(errno);
    }

    FileError publish_file(const std::string& from, const std::string& to) override {
        // link fails with EEXIST when the target name is taken, where rename would silently
        // replace it. The file is whole under its new name from the first moment, and briefly has
        // both names.
        if (::link(from.c_str(), to.c_str()) != 0) {
            const int e = errno;
            // Checked before error_of, which would report EPERM as access_denied. From link it can
            // mean that the file system has no hard links, and the caller needs to tell that
            // apart.
            if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == EMLINK) {
                return FileError::unsupported;
            }
            return error_of(e);
        }
        ::unlink(from.c_str());
        return FileError::none;
    }

    FileError rename(const std::string& from, const std::string& to) override {
        struct stat st {};
        // rename replaces an existing file without complaint, so the target is looked up first.
        // lstat makes even a dangling symlink count as taken.
        if (::lstat(to.c_str(), &st) == 0) return FileError::exists;
        return ::rename(from.c_str(), to.c_str()) == 0 ? FileError::none : error_of(errno);
    }
};

}  // namespace

FileSystem& platform_file_system() {
    // Built on the first call and shared by every later one, so the reference stays valid until
    // the program's static objects are destroyed.
    static PosixFileSystem posix;
    return posix;
}

}  // namespace voldrin
