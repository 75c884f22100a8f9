#include "platform/spooler.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace voldrin
