/*
 * Checks the command line parser and the usage text without starting a program. A table drives
 * parse_command_line through good and bad argument lists in both styles, and each result is
 * compared field by field. The two usage texts are then searched for words they must hold and, for
 * Windows, words they must not.
 */
#include "console/command_line.h"

#include <gtest/gtest.h>

namespace voldrin {
namespace {

TEST(CommandLine, OptionsAndTheirErrors) {
    // The two text columns hold only the start of the expected output, so a change further down in
    // the usage text does not break the table. An empty string means that nothing at all may be
    // written there.
    const struct {
        std::vector<std::string> arguments;
        bool windows;
        bool run;
        int status;
        const char* out_starts;
        const char* err_starts;
        const char* print_to;
    } cases[] = {
        {{}, false, true, 0, "", "", ""},
        {{"--help"}, false, false, 0, "Usage: VOLDRIN [--print-to DIR]\n", "", ""},
        {{"-h"}, false, false, 0, "Usage: VOLDRIN", "", ""},
        {{"/?"}, true, false, 0, "Usage: VOLDRIN", "", ""},
        {{"/?"}, false, false, 2, "", "VOLDRIN: unexpected argument /?\nUsage: VOLDRIN", ""},
        {{"--version"}, false, false, 0, "VOLDRIN 3.0\n", "", ""},
        {{"--print-to", "out"}, false, true, 0, "", "", "out"},
        {{"--print-to=C:\\My Printouts"}, true, true, 0, "", "", "C:\\My Printouts"},
        {{"--print-to"}, false, false, 2, "", "VOLDRIN: option --print-to needs a folder\n", ""},
        {{"--print-to="}, false, false, 2, "", "VOLDRIN: option --print-to needs a folder\n", ""},
        {{"--bogus"}, false, false, 2, "", "VOLDRIN: unknown option --bogus\nUsage:", ""},
        {{"/x"}, true, false, 2, "", "VOLDRIN: unknown option /x\n", ""},
        {{"figures"}, false, false, 2, "", "VOLDRIN: unexpected argument figures\n", ""},
        {{"--print-to", "out", "--help"}, false, false, 0, "Usage:", "", ""},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& a : c.arguments) name += a + " ";
        // Names the argument list in a failure message, since all the cases share the same checks
        // below.
        SCOPED_TRACE(name);
        const CommandLine got = parse_command_line("VOLDRIN", c.arguments, c.windows);
        EXPECT_EQ(got.run, c.run);
        EXPECT_EQ(got.status, c.status);
        EXPECT_TRUE(got.out.starts_with(c.out_starts)) << got.out;
        EXPECT_TRUE(got.err.starts_with(c.err_starts)) << got.err;
        // Every text starts with "", so the checks above would pass on unexpected output. These
        // two make an empty column mean empty output.
        EXPECT_EQ(got.out.empty(), std::string(c.out_starts).empty());
        EXPECT_EQ(got.err.empty(), std::string(c.err_starts).empty());
        EXPECT_EQ(got.print_to, c.print_to);
    }
    // The help names what a user of each build needs, and nothing the
    // build does not read.
    const std::string help = usage_text("VOLDRINM", false);
    for (const char* word : {"--print-to", "LPDEST", "PRINTER", "VOLDRIN_PRINT_TO",
                             "VOLDRIN_PRINT_FORMAT", "current directory", "man VOLDRIN"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    const std::string windows_help = usage_text("VOLDRIN", true);
    for (const char* word :
         {"--print-to", "/?", "VOLDRIN_PRINT_TO", "default Windows printer", "current folder"}) {
        EXPECT_NE(windows_help.find(word), std::string::npos) << word;
    }
    // The blanks and the bracket matter: a bare "lp" would be found inside "--help", which the
    // Windows text does contain.
    for (const char* word : {"lp(", " lp ", "LPDEST", "PRINTER ", "VOLDRIN_PRINT_FORMAT", "man "}) {
        EXPECT_EQ(windows_help.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace voldrin
