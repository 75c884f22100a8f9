#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace voldrin {
namespace {

struct Case {
    const char* templ;
    float value;
    const char* expected;
};

// Every template the planner uses, with the figures it shows, and the rules
// at their edges: rounding on the exact float, sign, -0, fill, overflow.
TEST(NumberFormat, TemplatesAndTheirEdges) {
    const Case cases[] = {
        // The templates in use.
        {"##,###", 2500, " 2,500"},
        {"##,###,###", 304545.3f, "   304,545"},
        {"$#,###,###", 228409, "$  228,409"},
        {"  $#,###,###", 150000, "  $  150,000"},
        {"########", 6000, "    6000"},
        {"#######", 1500, "   1500"},
        {"##.##%", 5.2f, " 5.20%"},
        {"##.##", 10, "10.00"},
        {"###.##", 35, " 35.00"},
        {" ###.##%", 28, "  28.00%"},
        {"     ###.##%", 6.5f, "       6.50%"},
        {"      ##.##%", 6.5f, "       6.50%"},
        {" #,###,###", 1200, "     1,200"},
        {"   #,###,###", 1200, "       1,200"},
        // Zero, sign at the digits, "$" at the left edge.
        {"$#,###,###", 0, "$        0"},
        {"##.##%", 0, " 0.00%"},
        {"$#,###,###", -228409, "$ -228,409"},
        {"$#,###,###", -0.0f, "$        0"},
        {"##.##", -0.0f, " 0.00"},
        // Halfway away from zero, on the exact expansion of the float.
        {"##.##", 0.125f, " 0.13"},
        {"##", 2.5f, " 3"},
        {"##", -2.5f, "-3"},
        {"##", 1.5f, " 2"},
        {"##.##", 1.005f, " 1.00"},  // 1.00499999523...
        {"##.##", 2.675f, " 2.67"},  // 2.67499995232...
        {"##.##", 0.755f, " 0.75"},  // 0.75499999523...
        {"##.##", 1.115f, " 1.12"},  // 1.11500000953...
        {"##.##", 0.995f, " 1.00"},  // 0.99500000476..., carries
        {"$#,###,###", 999999.5f, "$1,000,000"},
        {"##,###", 999.5f, " 1,000"},
        // Negative values that round to zero keep their sign.
        {"##,###", -0.4f, "    -0"},
        {"##,###", -0.6f, "    -1"},
        {"##.##", -0.004f, "-0.00"},
        // No integer position left after the sign: no leading 0.
        {"#.##", -0.5f, "-.50"},
        {"#.##", 0.5f, "0.50"},
        {"##.##%", 0.75f, " 0.75%"},
        // Grouping wherever the "," stands.
        {"#######,#", 1234567, "1,234,567"},
        {"##,###,###", 1234567, " 1,234,567"},
        // Overflow: the field grows behind a "%".
        {"$#,###,###", 12345678, "$%12,345,678"},
        {"##,###", 123456, "%123,456"},
        {"##,###", -12500, "%-12,500"},
        {"##.##%", 100, "%100.00%"},
        // 123456789 is not a single-precision value (it is stored as
        // 123456792); the same overflow with a figure a float holds exactly:
        {"#######", 12345678, "%12345678"},
        {"##", 123456, "%123456"},  // four positions short: still digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format(c.templ, c.value), c.expected) << c.templ << " with " << c.value;
    }
}

TEST(NumberFormat, MoreThanFourPositionsShortShowsExponentialForm) {
    std::string shown = format("##", 1234567);
    ASSERT_EQ(shown.substr(0, 1), "%");
    EXPECT_NE(shown.find('E'), std::string::npos) << shown;
    EXPECT_FLOAT_EQ(std::stof(shown.substr(1)), 1234567.0f) << shown;
    EXPECT_EQ(format("$##", -1234567).substr(0, 3), "$%-") << format("$##", -1234567);
}

TEST(NumberFormat, SeveralValuesWithOneTemplateAreJoined) {
    EXPECT_EQ(format("  $#,###,###", {400000, 550000, 150000}),
              "  $  400,000  $  550,000  $  150,000");
    EXPECT_EQ(format("##.##%", {6.5f, -1.25f}), " 6.50%-1.25%");
}

TEST(NumberFormat, NotAFigureNeverBreaksTheLayout) {
    EXPECT_EQ(format("$#,###,###", std::nanf("")).size(), 10u);
    EXPECT_EQ(format("##.##%", INFINITY).substr(0, 1), " ");
}

}  // namespace
}  // namespace voldrin
