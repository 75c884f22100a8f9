// The record layer on the real POSIX file system: inodes, modes, links and
// FIFOs that the memory file system only imitates.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/program.h"
#include "storage/record_file.h"
#include "support/in_temp_dir.h"
#include "support/test_records.h"

namespace voldrin {
namespace {

using test::InTempDir;

TEST(RecordFile, ReadCreatesMissingFileAndFillsWithZeros) {
    InTempDir here;
    EXPECT_EQ(voldrin::test::test_records().read_record("LIFA.DAT", 8), std::string(8, '\0'));
    EXPECT_TRUE(here.dir().exists("LIFA.DAT"));
    EXPECT_EQ(here.dir().read("LIFA.DAT"), "");
    here.dir().write("LIFB.DAT", "abc");
    EXPECT_EQ(voldrin::test::test_records().read_record("LIFB.DAT", 5), std::string("abc\0\0", 5));
    here.dir().write("LIFC.DAT", "abcdefgh");
    EXPECT_EQ(voldrin::test::test_records().read_record("LIFC.DAT", 4), "abcd");
}

TEST(RecordFile, WriteInPlaceKeepsTailInodeAndMode) {
    InTempDir here;
    here.dir().write("LIFA.DAT", "oldrecord+tail bytes");
    here.dir().write("LIFB.DAT", "ab");
    ::chmod("LIFA.DAT", 0600);
    struct stat before {};
    ::stat("LIFA.DAT", &before);
    voldrin::test::test_records().write_records(
        {{"LIFA.DAT", "NEWRECORD"}, {"LIFB.DAT", "1234"}, {"LIFC.DAT", "xyz"}});
    EXPECT_EQ(here.dir().read("LIFA.DAT"), "NEWRECORD+tail bytes");
    EXPECT_EQ(here.dir().read("LIFB.DAT"), "1234");
    EXPECT_EQ(here.dir().read("LIFC.DAT"), "xyz");
    struct stat after {};
    ::stat("LIFA.DAT", &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    // The journal stays, at its fixed size, with the permissions of a new
    // data file (0666 less the umask), so that a group sharing the folder
    // can use it in turn.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_EQ(::stat(kJournalFileName, &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(static_cast<uint64_t>(after.st_size), kJournalSize);
}

TEST(RecordFile, RemoveFiles) {
    InTempDir here;
    here.dir().write("LIFA.DAT", "x");
    ASSERT_EQ(::symlink("/nonexistent", "LIFB.DAT"), 0);
    voldrin::test::test_records().remove_files(
        {"LIFA.DAT", "LIFB.DAT", "LIFE.DAT"});  // a link goes, never its target
    EXPECT_FALSE(here.dir().exists("LIFA.DAT"));
    EXPECT_FALSE(here.dir().exists("LIFB.DAT"));
    EXPECT_TRUE(here.dir().exists(kJournalFileName));
    EXPECT_NO_THROW(voldrin::test::test_records().remove_files({"LIFA.DAT"}));
    // Anything else in a file's place stops the removal before any file goes.
    here.dir().write("LIFA.DAT", "x");
    ::mkdir("LIFC.DAT", 0755);
    ::mkfifo("LIFD.DAT", 0644);
    EXPECT_THROW(voldrin::test::test_records().remove_files({"LIFA.DAT", "LIFC.DAT"}), FatalError);
    EXPECT_THROW(voldrin::test::test_records().remove_files({"LIFA.DAT", "LIFD.DAT"}), FatalError);
    EXPECT_TRUE(here.dir().exists("LIFA.DAT"));
}

}  // namespace
}  // namespace voldrin
