#include "common/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "common/program.h"
#include "support/in_temp_dir.h"

namespace voldrin {
namespace {

using test::InTempDir;

TEST(RecordFile, ReadCreatesMissingFileAndFillsWithZeros) {
    InTempDir here;
    EXPECT_EQ(read_record("LIFA.DAT", 8), std::string(8, '\0'));
    EXPECT_TRUE(here.dir().exists("LIFA.DAT"));
    EXPECT_EQ(here.dir().read("LIFA.DAT"), "");
    here.dir().write("LIFB.DAT", "abc");
    EXPECT_EQ(read_record("LIFB.DAT", 5), std::string("abc\0\0", 5));
    here.dir().write("LIFC.DAT", "abcdefgh");
    EXPECT_EQ(read_record("LIFC.DAT", 4), "abcd");
}

TEST(RecordFile, WriteKeepsWhatTheOldFileHeldAfterTheRecord) {
    InTempDir here;
    here.dir().write("LIFA.DAT", "oldrecord+tail bytes");
    here.dir().write("LIFB.DAT", "ab");
    write_records({{"LIFA.DAT", "NEWRECORD"}, {"LIFB.DAT", "1234"}, {"LIFC.DAT", "xyz"}});
    EXPECT_EQ(here.dir().read("LIFA.DAT"), "NEWRECORD+tail bytes");
    EXPECT_EQ(here.dir().read("LIFB.DAT"), "1234");
    EXPECT_EQ(here.dir().read("LIFC.DAT"), "xyz");
    for (const char* tmp : {"LIFA.DAT.tmp", "LIFB.DAT.tmp", "LIFC.DAT.tmp"}) {
        EXPECT_FALSE(here.dir().exists(tmp)) << tmp;
    }
}

// Runs body in a child process with a file size limit (root ignores file
// permissions, so a limit is the failure every user meets the same way).
// Returns 0 when body threw FatalError with a text, 1 when it returned, other
// values for anything else.
int in_child_with_file_limit(rlim_t limit, const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        int code = 1;
        try {
            body();
        } catch (const FatalError& e) {
            code = e.text.empty() || e.location.size() != 9 ? 3 : 0;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(RecordFile, FailedWriteLeavesEveryOldFileAsItWas) {
    InTempDir here;
    const std::string old_a = "A-old-record";
    const std::string old_b = "B-old-record-with-tail";
    here.dir().write("LIFA.DAT", old_a);
    here.dir().write("LIFB.DAT", old_b);
    // The first file fits the limit, the second does not.
    int result = in_child_with_file_limit(30, [] {
        write_records(
            {{"LIFA.DAT", "A-new"}, {"LIFB.DAT", std::string(40, 'B')}, {"LIFC.DAT", "C"}});
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(here.dir().read("LIFA.DAT"), old_a);
    EXPECT_EQ(here.dir().read("LIFB.DAT"), old_b);
    EXPECT_FALSE(here.dir().exists("LIFC.DAT"));
    for (const char* tmp : {"LIFA.DAT.tmp", "LIFB.DAT.tmp", "LIFC.DAT.tmp"}) {
        EXPECT_FALSE(here.dir().exists(tmp)) << tmp;
    }
}

TEST(RecordFile, FailedWriteOfAKeptTailAlsoFails) {
    InTempDir here;
    const std::string old = std::string(20, 'r') + std::string(20, 't');
    here.dir().write("LIFA.DAT", old);
    // The record fits; the record plus the kept tail does not.
    EXPECT_EQ(in_child_with_file_limit(30,
                                       [] {
                                           write_records({{"LIFA.DAT", std::string(20, 'n')}});
                                       }),
              0);
    EXPECT_EQ(here.dir().read("LIFA.DAT"), old);
}

TEST(RecordFile, RemoveFile) {
    InTempDir here;
    here.dir().write("LIFA.DAT", "x");
    remove_file("LIFA.DAT");
    EXPECT_FALSE(here.dir().exists("LIFA.DAT"));
    EXPECT_NO_THROW(remove_file("LIFA.DAT"));
    ::mkdir("LIFB.DAT", 0755);
    ::mkdir("LIFB.DAT/inside", 0755);  // a directory that cannot be unlinked
    EXPECT_THROW(remove_file("LIFB.DAT"), FatalError);
}

}  // namespace
}  // namespace voldrin
