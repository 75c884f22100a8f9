// The installed pair runs from any directory and keeps its files there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace voldrin::test {
namespace {

TEST(Install, InstalledPairRunsFromAnotherDirectory) {
    TempDir prefix;
    std::string command = std::string("cmake --install \"") + BUILD_DIR + "\" --prefix \"" +
                          prefix.path() + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(prefix.exists("bin/VOLDRIN"));
    EXPECT_TRUE(prefix.exists("bin/VOLDRINM"));
    EXPECT_TRUE(prefix.exists("share/man/man1/VOLDRIN.1"));

    // REGULAR start, the module, save and leave, then exit from the main menu.
    TempDir data;
    RunOptions options;
    options.input = script({"", "2", "5", "5"});
    RunResult run = run_in(data, prefix.file("bin/VOLDRIN"), options);
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_NE(run.output.find(" You may turn off your system. Thank You."), std::string::npos)
        << run.output;
    EXPECT_TRUE(data.exists("OPNS.CTR"));
    EXPECT_TRUE(data.exists("LIFA.DAT"));
    EXPECT_TRUE(data.exists("LIFE.DAT"));
    EXPECT_FALSE(prefix.exists("bin/OPNS.CTR"));
}

}  // namespace
}  // namespace voldrin::test
