// The file seam's contract: the memory file system that every crash table
// relies on and the platform's real file system run through one table of
// operations, and each must answer every call and leave the directory as the
// table says. What a row cannot show on the real file system (what a power
// cut keeps) the memory file system is held to at the table's sync points:
// after the syncs the platform promises to make a change durable, a crash
// that loses everything not durable must leave the directory as it is.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "support/directory_entries.h"
#include "support/in_temp_dir.h"
#include "support/memory_file_system.h"

namespace voldrin {
namespace {

using test::MemoryFileSystem;

// A call and its answer; the Windows file system's where it differs (the
// memory file system answers as POSIX does).
struct Call {
    std::string call;
    std::string answer;
    std::string windows_answer = {};
};

// A row: the directory laid out before ("file NAME DATA [MODE]", "dir NAME",
// "fifo NAME", "symlink NAME TARGET", "link NAME EXISTING"), the calls made
// and what each answers, and the entries left.
//
// Calls, with #N naming an open file:
//   read NAME #N / write NAME #N / create NAME #N   open for that intent
//   pread #N OFFSET COUNT      answers the error and the bytes read
//   pwrite #N OFFSET DATA      answers the error and the count written
//   stat #N / entry NAME       answers the error, the type and the size
//   same #N #M                 "same" when both are one file, else "other"
//   links #N                   the number of names the file has
//   mode NAME                  the permission bits, in octal
//   sync #N / syncdir / close #N / remove NAME
//   temporary FOLDER STEM #N   a printout's temporary file made in the folder
//   syncfile #N                the whole file made durable
//   publish #N NAME            the temporary file #N published as NAME
//   durable                    a sync point: "durable" when a power cut now
//                              keeps everything, else "not durable"
struct Row {
    const char* name;
    std::vector<std::string> layout;
    std::vector<Call> calls;
    std::map<std::string, std::string> leaves;
    bool posix_only = false;         // FIFOs, symlinks, modes and the umask
    bool needs_permissions = false;  // an ordinary user, not root
};

const std::vector<Row> kRows = {
    {"NewFileIsDurableAfterItsDataAndTheDirectoryAreSynced",
     {},
     {{"create A #1", "none"},
      {"pwrite #1 0 hello", "none 5"},
      {"durable", "not durable"},
      {"sync #1", "none"},
      {"durable", "not durable"},  // the entry itself may still be lost
      {"syncdir", "none"},
      {"durable", "durable"},
      {"stat #1", "none regular 5"},
      {"close #1", "none"},
      {"read A #2", "none"},
      {"pread #2 0 100", "none hello"},
      {"pread #2 5 10", "none "},
      {"pread #2 2 2", "none ll"},
      {"close #2", "none"}},
     {{"A", "hello"}}},
    {"WriteInPlaceKeepsTheTailAndGrowsPastTheEnd",
     {"file A abcdefgh"},
     {{"write A #1", "none"},
      {"pwrite #1 2 XY", "none 2"},
      {"pwrite #1 10 end", "none 3"},
      {"stat #1", "none regular 13"},
      {"sync #1", "none"},
      {"durable", "durable"},  // no entry changed
      {"close #1", "none"}},
     {{"A", std::string("abXYefgh\0\0end", 13)}}},
    {"CreateNeverReplacesAnEntry",
     {"file A old", "dir D"},
     {{"create A #1", "exists"}, {"create D #2", "exists"}, {"durable", "durable"}},
     {{"A", "old"}, {"D", "<directory>"}}},
    {"MissingEntriesAreNotFound",
     {},
     {{"read A #1", "not_found"},
      {"write A #2", "not_found"},
      {"entry A", "not_found"},
      {"remove A", "not_found"}},
     {}},
    {"ADirectoryIsNoFile",
     {"dir D"},
     {{"write D #1", "is_directory"},
      {"read D #2", "none", "is_directory"},
      {"stat #2", "none directory", "not open"},
      {"pread #2 0 4", "is_directory ", "not open"},
      {"close #2", "none", "not open"},
      {"entry D", "none directory"},
      {"remove D", "is_directory", "access_denied"}},
     {{"D", "<directory>"}}},
    {"RemovalIsDurableAfterTheDirectorySync",
     {"file A x", "file B y"},
     {{"remove A", "none"},
      {"durable", "not durable"},
      {"syncdir", "none"},
      {"durable", "durable"},
      {"entry A", "not_found"}},
     {{"B", "y"}}},
    {"TwoNamesOfOneFileAreOneFile",
     {"file A shared", "link B A", "file C other"},
     {{"write A #1", "none"},
      {"read B #2", "none"},
      {"read C #3", "none"},
      {"same #1 #2", "same"},
      {"same #1 #3", "other"},
      {"links #1", "2"},
      {"links #3", "1"},
      {"pwrite #1 0 SH", "none 2"},
      {"pread #2 0 6", "none SHared"},
      {"close #1", "none"},
      {"close #2", "none"},
      {"close #3", "none"},
      {"remove A", "none"},
      {"entry B", "none regular 6"}},
     {{"B", "SHared"}, {"C", "other"}},
     true},
    {"ASymlinkIsNeverFollowed",
     {"file T target", "symlink L T", "symlink Dangling missing"},
     {{"entry L", "none symlink 1"},
      {"read L #1", "is_link"},
      {"write L #2", "is_link"},
      {"write Dangling #3", "is_link"},
      {"create Dangling #4", "exists"},
      {"remove L", "none"},
      {"entry T", "none regular 6"}},
     {{"T", "target"}, {"Dangling", "<symlink to missing>"}},
     true},
    {"AFifoOpensAtOnceAndIsNoRegularFile",
     {"fifo F"},
     {{"read F #1", "none"},
      {"stat #1", "none other"},
      {"close #1", "none"},
      {"write F #2", "other"},  // no reader: refused, never waited for
      {"entry F", "none other"}},
     {{"F", "<fifo>"}},
     true},
    {"ACreatedFileHasTheDefaultPermissionsLessTheMask",
     {"file R readonly 0444"},
     {{"create A #1", "none"}, {"close #1", "none"}, {"mode A", "644"}, {"mode R", "444"}},
     {{"A", ""}, {"R", "readonly"}},
     true},
    {"AReadOnlyFileIsNotWritten",
     {"file R readonly 0444"},
     {{"write R #1", "access_denied"}, {"read R #2", "none"}, {"close #2", "none"}},
     {{"R", "readonly"}},
     true,
     true},
    {"APrintoutFileIsPublishedUnderAFreeNameOnly",
     {"file P.pdf old"},
     {{"temporary . P #1", "none"},
      {"pwrite #1 0 new", "none 3"},
      {"syncfile #1", "none"},
      {"close #1", "none"},
      {"publish #1 P.pdf", "exists"},
      {"publish #1 P_2.pdf", "none"},
      {"entry P_2.pdf", "none regular 3"}},
     {{"P.pdf", "old"}, {"P_2.pdf", "new"}}},
    {"ATemporaryFileIsMadeInAFolderOnly",
     {"file F x"},
     {{"temporary F P #1", "other"}, {"temporary Missing P #2", "not_found"}},
     {{"F", "x"}}},
    {"APublishedPrintoutFileHasTheDefaultPermissionsLessTheMask",
     {},
     {{"temporary . P #1", "none"},
      {"close #1", "none"},
      {"publish #1 P.pdf", "none"},
      {"mode P.pdf", "644"}},
     {{"P.pdf", ""}},
     true},
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> all;
    for (std::string w; in >> w;) all.push_back(w);
    return all;
}

const char* error_name(FileError e) {
    switch (e) {
        case FileError::none:
            return "none";
        case FileError::not_found:
            return "not_found";
        case FileError::exists:
            return "exists";
        case FileError::access_denied:
            return "access_denied";
        case FileError::no_space:
            return "no_space";
        case FileError::is_directory:
            return "is_directory";
        case FileError::is_link:
            return "is_link";
        case FileError::busy:
            return "busy";
        case FileError::io:
            return "io";
        case FileError::unsupported:
            return "unsupported";
        case FileError::other:
            return "other";
    }
    return "?";
}

std::string status_text(FileError e, const FileStatus& s) {
    std::string text = error_name(e);
    if (e != FileError::none) return text;
    switch (s.type) {
        case FileType::regular:
            // A size only where it is the file's: a directory's or a
            // symlink's differs between file systems.
            return text + " regular " + std::to_string(s.size);
        case FileType::directory:
            return text + " directory";
        case FileType::symlink:
            return text + " symlink " + std::to_string(s.size > 0 ? 1 : 0);
        case FileType::other:
            return text + " other";
    }
    return text;
}

// The memory file system, laid out as the row says.
class MemoryTarget {
  public:
    void lay_out(const std::vector<std::string>& entry) {
        const std::string& kind = entry[0];
        if (kind == "file") {
            fs_.put(
                entry[1], entry[2],
                entry.size() > 3 ? static_cast<unsigned>(std::stoul(entry[3], nullptr, 8)) : 0644u);
        } else if (kind == "dir") {
            fs_.put_directory(entry[1]);
        } else if (kind == "fifo") {
            fs_.put_fifo(entry[1]);
        } else if (kind == "symlink") {
            fs_.put_symlink(entry[1], entry[2]);
        } else if (kind == "link") {
            fs_.put_hard_link(entry[1], entry[2]);
        }
    }
    FileSystem& fs() { return fs_; }
    std::map<std::string, std::string> listing() const { return fs_.listing(); }
    unsigned mode(const std::string& name) const { return fs_.mode_of(name) & 07777; }
    std::string durable() const {
        MemoryFileSystem crashed(fs_);
        crashed.crash(test::CrashMode::lose_unsynced);
        return crashed.listing() == fs_.listing() ? "durable" : "not durable";
    }

  private:
    MemoryFileSystem fs_;
};

// The platform's file system in a fresh temporary directory.
class PlatformTarget {
  public:
    PlatformTarget() : mask_(test::set_creation_mask(022)) {}
    ~PlatformTarget() { test::set_creation_mask(mask_); }
    PlatformTarget(const PlatformTarget&) = delete;
    PlatformTarget& operator=(const PlatformTarget&) = delete;

    void lay_out(const std::vector<std::string>& entry) {
        namespace fs = std::filesystem;
        const std::string& kind = entry[0];
        if (kind == "file") {
            here_.dir().write(entry[1], entry[2]);
            if (entry.size() > 3) {
                fs::permissions(entry[1], static_cast<fs::perms>(std::stoul(entry[3], nullptr, 8)));
            }
        } else if (kind == "dir") {
            fs::create_directory(entry[1]);
        } else if (kind == "fifo") {
            ASSERT_TRUE(test::make_fifo(entry[1]));
        } else if (kind == "symlink") {
            fs::create_symlink(entry[2], entry[1]);
        } else if (kind == "link") {
            fs::create_hard_link(entry[2], entry[1]);
        }
    }
    FileSystem& fs() { return platform_file_system(); }
    std::map<std::string, std::string> listing() const {
        return test::directory_listing(here_.dir().path());
    }
    unsigned mode(const std::string& name) const { return test::permission_bits(name); }

  private:
    test::InTempDir here_;
    unsigned mask_;
};

template <typename Target>
class FileSystemContract : public ::testing::Test {};

using Targets = ::testing::Types<MemoryTarget, PlatformTarget>;
class TargetNames {
  public:
    template <typename T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryTarget> ? "Memory" : "Platform";
    }
};
TYPED_TEST_SUITE(FileSystemContract, Targets, TargetNames);

// Runs a row's calls on the target and returns each call's answer.
template <typename Target>
std::vector<std::string> run_calls(Target& target, const Row& row,
                                   const std::vector<std::string>& expected) {
    FileSystem& fs = target.fs();
    std::map<std::string, FileHandle> open;
    std::map<std::string, std::string> temporary_paths;
    std::vector<std::string> answers;
    for (size_t i = 0; i < row.calls.size(); ++i) {
        const std::vector<std::string> w = words(row.calls[i].call);
        const std::string& call = w[0];
        std::string answer;
        // A call on a file that did not open answers so and is not made.
        const bool on_files = call == "pread" || call == "pwrite" || call == "stat" ||
                              call == "links" || call == "same" || call == "sync" ||
                              call == "close" || call == "syncfile";
        if (on_files && (!open.count(w[1]) || (call == "same" && !open.count(w[2])))) {
            answers.push_back("not open");
            continue;
        }
        if (call == "read" || call == "write" || call == "create") {
            const OpenIntent intent = call == "read"    ? OpenIntent::read
                                      : call == "write" ? OpenIntent::write
                                                        : OpenIntent::create;
            FileHandle file = -1;
            FileError e = fs.open(w[1], intent, file);
            if (e == FileError::none) open[w[2]] = file;
            answer = error_name(e);
        } else if (call == "temporary") {
            FileHandle file = -1;
            std::string path;
            FileError e = fs.create_temporary(w[1], w[2], file, path);
            if (e == FileError::none) {
                open[w[3]] = file;
                temporary_paths[w[3]] = path;
            }
            answer = error_name(e);
        } else if (call == "syncfile") {
            answer = error_name(fs.sync_file(open.at(w[1])));
        } else if (call == "publish") {
            answer = error_name(fs.publish_file(temporary_paths.at(w[1]), fs.path_in(".", w[2])));
        } else if (call == "pread") {
            std::string buffer(std::stoul(w[3]), '\0');
            size_t done = 0;
            FileError e =
                fs.read_at(open.at(w[1]), std::stoull(w[2]), buffer.data(), buffer.size(), done);
            answer = std::string(error_name(e)) + " " + buffer.substr(0, done);
        } else if (call == "pwrite") {
            size_t done = 0;
            FileError e =
                fs.write_at(open.at(w[1]), std::stoull(w[2]), w[3].data(), w[3].size(), done);
            answer = std::string(error_name(e)) + " " + std::to_string(done);
        } else if (call == "stat") {
            FileStatus s;
            FileError e = fs.status(open.at(w[1]), s);
            answer = status_text(e, s);
        } else if (call == "entry") {
            FileStatus s;
            FileError e = fs.entry_status(w[1], s);
            answer = status_text(e, s);
        } else if (call == "same") {
            FileStatus a, b;
            EXPECT_EQ(fs.status(open.at(w[1]), a), FileError::none);
            EXPECT_EQ(fs.status(open.at(w[2]), b), FileError::none);
            answer = a.device == b.device && a.file_number == b.file_number ? "same" : "other";
        } else if (call == "links") {
            FileStatus s;
            const FileError e = fs.status(open.at(w[1]), s);
            answer = e == FileError::none ? std::to_string(s.links) : error_name(e);
        } else if (call == "mode") {
            std::ostringstream octal;
            octal << std::oct << target.mode(w[1]);
            answer = octal.str();
        } else if (call == "sync") {
            answer = error_name(fs.sync_data(open.at(w[1])));
        } else if (call == "syncdir") {
            answer = error_name(fs.sync_directory());
        } else if (call == "close") {
            answer = error_name(fs.close(open.at(w[1])));
            open.erase(w[1]);
        } else if (call == "remove") {
            answer = error_name(fs.remove(w[1]));
        } else if (call == "durable") {
            // The real file system cannot show what a power cut keeps: what
            // the platform promises is that its syncs make what they cover
            // durable, and the table's sync points say where that is
            // everything. The memory file system is held to them.
            if constexpr (std::is_same_v<Target, MemoryTarget>) {
                answer = target.durable();
            } else {
                answer = expected[i];
            }
        } else {
            ADD_FAILURE() << "no such call: " << call;
        }
        answers.push_back(answer);
    }
    for (const auto& [name, file] : open) (void)fs.close(file);
    return answers;
}

TYPED_TEST(FileSystemContract, AnswersEveryCallAndLeavesTheDirectoryAsTheTableSays) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        if (std::is_same_v<TypeParam, PlatformTarget> &&
            ((row.posix_only && !test::has_posix_entries()) ||
             (row.needs_permissions && !test::permissions_apply()))) {
            continue;
        }
        TypeParam target;
        for (const std::string& entry : row.layout) target.lay_out(words(entry));
        const bool windows = !test::has_posix_entries();
        std::vector<std::string> table;
        for (const Call& c : row.calls) {
            const bool differs =
                windows && std::is_same_v<TypeParam, PlatformTarget> && !c.windows_answer.empty();
            table.push_back(differs ? c.windows_answer : c.answer);
        }
        const std::vector<std::string> got = run_calls(target, row, table);
        // Each answer beside its call, so that a difference names the call.
        std::vector<std::string> expected, answers;
        for (size_t i = 0; i < row.calls.size(); ++i) {
            expected.push_back(row.calls[i].call + " -> " + table[i]);
            answers.push_back(row.calls[i].call + " -> " + (i < got.size() ? got[i] : ""));
        }
        EXPECT_EQ(answers, expected);
        EXPECT_EQ(target.listing(), row.leaves);
    }
}

}  // namespace
}  // namespace voldrin
