// The record layer on the real Windows file system: what the memory file
// system cannot imitate, the read-only attribute, sharing modes and names
// that differ only in case.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/program.h"
#include "storage/control_record.h"
#include "storage/record_file.h"
#include "support/in_temp_dir.h"
#include "support/test_records.h"

namespace voldrin {
namespace {

using test::InTempDir;

// Runs `call` and returns the text of the FatalError it throws ("" when none).
template <typename Call>
std::string fatal_text(Call call) {
    try {
        call();
    } catch (const FatalError& error) {
        return error.text;
    }
    return "";
}

TEST(RecordFileWindows, NamesAreComparedWithoutRegardToCase) {
    InTempDir here;
    here.dir().write("opns.ctr", "lower case");
    EXPECT_EQ(voldrin::test::test_records().read_record(kControlFileName, 5), "lower");
    voldrin::test::test_records().write_records({{kControlFileName, "UPPER"}, {"LIFA.DAT", "new"}});
    EXPECT_EQ(here.dir().read("opns.ctr"), "UPPER case");
    EXPECT_EQ(voldrin::test::test_records().read_record("lifa.dat", 3), "new");
    voldrin::test::test_records().remove_files({"LIFA.DAT"});
    EXPECT_FALSE(here.dir().exists("lifa.dat"));
}

TEST(RecordFileWindows, ReadOnlyFileStopsTheSetBeforeAnythingChanges) {
    InTempDir here;
    here.dir().write("LIFA.DAT", "old a");
    here.dir().write("LIFB.DAT", "old b");
    ASSERT_TRUE(SetFileAttributesW(L"LIFB.DAT", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(fatal_text([] {
                  voldrin::test::test_records().write_records(
                      {{"LIFA.DAT", "new a"}, {"LIFB.DAT", "new b"}});
              }),
              "Path/File access error");
    EXPECT_EQ(here.dir().read("LIFA.DAT"), "old a");
    EXPECT_EQ(here.dir().read("LIFB.DAT"), "old b");
    EXPECT_FALSE(here.dir().exists(kJournalFileName));
    // The control record alone, too.
    here.dir().write("OPNS.CTR", "ctr");
    ASSERT_TRUE(SetFileAttributesW(L"OPNS.CTR", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(fatal_text([] {
                  voldrin::test::test_records().write_records({{kControlFileName, "new"}});
              }),
              "Path/File access error");
    EXPECT_EQ(here.dir().read("OPNS.CTR"), "ctr");
    SetFileAttributesW(L"LIFB.DAT", FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(L"OPNS.CTR", FILE_ATTRIBUTE_NORMAL);
}

TEST(RecordFileWindows, FileHeldWithoutSharingIsReportedAtOnce) {
    InTempDir here;
    here.dir().write("LIFA.DAT", "old a");
    here.dir().write("LIFC.DAT", "old c");
    // Another program's handle that shares nothing.
    HANDLE held = CreateFileW(L"LIFC.DAT", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fatal_text([] { voldrin::test::test_records().read_record("LIFC.DAT", 5); }),
              "Path/File access error");
    EXPECT_EQ(fatal_text([] {
                  voldrin::test::test_records().write_records(
                      {{"LIFA.DAT", "new a"}, {"LIFC.DAT", "new c"}});
              }),
              "Path/File access error");
    CloseHandle(held);
    EXPECT_EQ(here.dir().read("LIFA.DAT"), "old a");
    EXPECT_EQ(here.dir().read("LIFC.DAT"), "old c");
    // Once it lets go, the set goes through.
    voldrin::test::test_records().write_records({{"LIFA.DAT", "new a"}, {"LIFC.DAT", "new c"}});
    EXPECT_EQ(here.dir().read("LIFC.DAT"), "new c");
    // The journal stays for the next commit.
    EXPECT_TRUE(here.dir().exists(kJournalFileName));
}

}  // namespace
}  // namespace voldrin
