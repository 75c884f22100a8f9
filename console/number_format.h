// Numeric display templates such as "$#,###,###" and "##.##%".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace voldrin {

// Formats one single-precision value with the template: literal prefix, the
// numeric field (width, decimals, grouping, right alignment, "%" overflow),
// literal suffix. Halfway values round away from zero on the exact decimal
// expansion of the float.
std::string format(std::string_view templ, float value);

// Several values with one template, joined without separators (the
// three-column rows: current, proposed, change).
std::string format(std::string_view templ, std::initializer_list<float> values);

}  // namespace voldrin
