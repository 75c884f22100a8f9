/*
 * Checks that a short number is padded after the dollar sign.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

namespace voldrin {
namespace {

TEST(NumberFormat, Placeholder) { EXPECT_EQ(format("$#,###,###", 228409.0f), "$  228,409"); }

}  // namespace
}  // namespace voldrin
