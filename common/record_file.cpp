#include "common/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/program.h"

namespace voldrin {

namespace {

// Locations reported with a file system failure.
constexpr const char* kReadFailed = "1A00:0010";
constexpr const char* kWriteFailed = "1A00:0020";
constexpr const char* kRenameFailed = "1A00:0030";
constexpr const char* kRemoveFailed = "1A00:0040";

[[noreturn]] void fail(const char* location) {
    // The file system failures a user can meet: disk full, write protected.
    throw FatalError{errno == ENOSPC || errno == EFBIG ? "Disk full" : "Path/File access error",
                     location};
}

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string read_all(int fd, bool& ok) {
    std::string data;
    char buf[4096];
    ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            return data;
        }
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

std::string read_record(const std::string& path, size_t length) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(kReadFailed);
    std::string record(length, '\0');
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, record.data() + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            errno = saved;
            fail(kReadFailed);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return record;
}

void write_records(const std::vector<RecordWrite>& set, Durability durability) {
    std::vector<std::string> temporaries;
    auto discard = [&] {
        int saved = errno;
        for (const auto& t : temporaries) ::unlink(t.c_str());
        errno = saved;
    };
    for (const auto& file : set) {
        // Keep what the old file held after its record.
        std::string tail;
        int old_fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (old_fd >= 0) {
            bool ok = false;
            std::string old = read_all(old_fd, ok);
            ::close(old_fd);
            if (!ok) {
                discard();
                fail(kReadFailed);
            }
            if (old.size() > file.record.size()) tail = old.substr(file.record.size());
        }
        std::string temp = file.path + ".tmp";
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            discard();
            fail(kWriteFailed);
        }
        temporaries.push_back(temp);
        bool ok = write_all(fd, file.record) && write_all(fd, tail) &&
                  (durability == Durability::rename_only || ::fsync(fd) == 0);
        int saved = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        if (!ok) {
            errno = saved;
            discard();
            fail(kWriteFailed);
        }
    }
    for (size_t i = 0; i < set.size(); ++i) {
        if (::rename(temporaries[i].c_str(), set[i].path.c_str()) != 0) {
            temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
            discard();
            fail(kRenameFailed);
        }
    }
}

void remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(kRemoveFailed);
}

}  // namespace voldrin
