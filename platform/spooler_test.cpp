#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace voldrin {
namespace {

using std::chrono::milliseconds;

// The spooler's time limit goes on after Ctrl-Z and fg with the time that
// was left: a slice of the wait that held a stop counts no more than a
// slice the program ran through.
TEST(SpoolerTimeLeft, StoppedTimeDoesNotCount) {
    const struct {
        long left, slice;
        bool stopped;
        long expected;
    } cases[] = {
        {30000, 50, false, 29950},
        {30000, 0, false, 30000},
        {30000, 20000, true, 29950},  // stopped for 20 s: only a slice's worth counts
        {30000, 30, true, 29970},     // a short slice counts as it was
        {10000, 20000, false, 0},     // running: all of it counts, never below 0
        {40, 50, false, 0},
        {30000, -5, false, 30000},  // a clock that went back counts nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.slice) + " " +
                     std::to_string(c.stopped));
        EXPECT_EQ(
            time_left(milliseconds(c.left), milliseconds(c.slice), c.stopped, milliseconds(50)),
            milliseconds(c.expected));
    }
}

// A printout file is written whole under a name of its own or not at all:
// a name taken is never replaced, and a failure anywhere on the way leaves
// nothing of the new file behind, with links or without (FAT).
TEST(PrintoutFile, IsWholeUnderAFreeNameOrNotThereAtAll) {
    using test::CallKind;
    const std::map<std::string, std::string> before = {{"out", "<directory>"},
                                                       {"out/S.pdf", "old"}};
    const struct {
        const char* name;
        bool hard_links;
        CallKind failing;  // any: no failure
        SpoolResult result;
        const char* written;
    } cases[] = {
        {"published", true, CallKind::any, SpoolResult::sent, "out/S_2.pdf"},
        {"made where there are no links", false, CallKind::any, SpoolResult::sent, "out/S_2.pdf"},
        {"temporary not made", true, CallKind::open, SpoolResult::failed, ""},
        {"write fails", true, CallKind::write, SpoolResult::failed, ""},
        {"sync fails", true, CallKind::sync, SpoolResult::failed, ""},
        {"publish fails", true, CallKind::rename, SpoolResult::failed, ""},
        {"write fails without links", false, CallKind::write, SpoolResult::failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryFileSystem fs;
        fs.put_directory("out");
        fs.put("out/S.pdf", "old");
        fs.hard_links = c.hard_links;
        // Without links the second write is the one to the file's own name.
        if (c.failing != CallKind::any) {
            fs.fail_call(!c.hard_links && c.failing == CallKind::write ? 2 : 1, FileError::io,
                         c.failing);
        }
        FileSystemOverride use(fs);
        std::string written;
        EXPECT_EQ(write_printout_file("out", "S", "%PDF", written), c.result);
        std::map<std::string, std::string> after = before;
        if (c.result == SpoolResult::sent) after[c.written] = "%PDF";
        EXPECT_EQ(fs.listing(), after);
        EXPECT_EQ(written, c.written);
    }
    test::MemoryFileSystem fs;
    FileSystemOverride use(fs);
    std::string written;
    EXPECT_EQ(write_printout_file("missing", "S", "%PDF", written), SpoolResult::failed);
    EXPECT_TRUE(fs.listing().empty());
}

}  // namespace
}  // namespace voldrin
