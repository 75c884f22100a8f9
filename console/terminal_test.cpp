#include "console/terminal.h"

#include <gtest/gtest.h>

namespace voldrin {
namespace {

TEST(PrintableEcho, ShowsEveryByteAsPrintableAscii) {
    struct Case {
        std::string answer;
        std::string shown;
    };
    const Case cases[] = {
        {"12.5 z", "12.5 z"},
        {std::string("\0\x1f", 2), "^@^_"},
        {"\x1b]2;X\x07", "^[]2;X^G"},
        {"\x7f", "^?"},
        {"\x80\xe9\xff", "M-^@M-iM-^?"},
        // A script with CR LF line ends: the CR that ends the line stays,
        // one inside the line does not.
        {"5\r", "5\r"},
        {"a\rb", "a^Mb"},
        {"\r\r", "^M\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable_echo(c.answer), c.shown) << c.shown;
}

}  // namespace
}  // namespace voldrin
