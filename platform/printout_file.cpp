// Printout files kept in a folder instead of printed, written through the
// file seam on every platform.
#include <algorithm>
#include <string>

#include "platform/file_system.h"
#include "platform/spooler.h"

namespace voldrin {

namespace {

// The most one write is asked to move.
constexpr size_t kLargestWrite = 1u << 20;

// "<stem>.pdf", or "<stem>_<attempt>.pdf" from the second attempt on.
std::string printout_name(const std::string& stem, int attempt) {
    std::string name = stem;
    if (attempt > 1) {
        name += '_';
        name += std::to_string(attempt);
    }
    return name + ".pdf";
}

// The bytes written whole and made durable.
bool write_durably(FileSystem& fs, FileHandle file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t n = 0;
        const size_t chunk = std::min(bytes.size() - done, kLargestWrite);
        if (fs.write_at(file, done, bytes.data() + done, chunk, n) != FileError::none || n == 0) {
            return false;
        }
        done += n;
    }
    return fs.sync_file(file) == FileError::none;
}

// Where the folder's file system has no links: the file created exclusively
// under its own name, from the attempt given on, and removed again when it
// cannot be written whole.
SpoolResult create_printout_file(FileSystem& fs, const std::string& folder, const std::string& stem,
                                 const std::string& bytes, int attempt, std::string& written) {
    for (; attempt < 10000; ++attempt) {
        const std::string direct = fs.path_in(folder, printout_name(stem, attempt));
        FileHandle out = 0;
        const FileError e = fs.open(direct, OpenIntent::create, out);
        if (e == FileError::exists) continue;
        if (e != FileError::none) return SpoolResult::failed;
        const bool ok = write_durably(fs, out, bytes);
        if (fs.close(out) != FileError::none || !ok) {
            (void)fs.remove(direct);
            return SpoolResult::failed;
        }
        written = direct;
        return SpoolResult::sent;
    }
    return SpoolResult::failed;
}

}  // namespace

// The file is written under a temporary name in the folder, then published
// under its own name, which fails when that is taken: no file is ever
// replaced, and none appears in part. Where the folder's file system has no
// links (FAT on POSIX), the file is created exclusively under its own name
// and removed again when it cannot be written whole.
SpoolResult write_printout_file(const std::string& folder, const std::string& stem,
                                const std::string& bytes, std::string& written) {
    FileSystem& fs = file_system();
    FileHandle file = 0;
    std::string temporary;
    if (fs.create_temporary(folder, stem, file, temporary) != FileError::none) {
        return SpoolResult::failed;
    }
    const bool whole = write_durably(fs, file, bytes);
    const bool closed = fs.close(file) == FileError::none;
    if (!whole || !closed) {
        (void)fs.remove(temporary);
        return SpoolResult::failed;
    }
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string name = fs.path_in(folder, printout_name(stem, attempt));
        const FileError e = fs.publish_file(temporary, name);
        if (e == FileError::none) {
            written = name;
            return SpoolResult::sent;
        }
        if (e == FileError::exists) continue;
        if (e != FileError::unsupported) break;
        (void)fs.remove(temporary);
        return create_printout_file(fs, folder, stem, bytes, attempt, written);
    }
    (void)fs.remove(temporary);
    return SpoolResult::failed;
}

}  // namespace voldrin
