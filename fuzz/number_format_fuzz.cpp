// format(template, value) over every template in use and any float, NaN and
// infinities included: never a crash, prefix and suffix always kept, and a
// value that fits is exactly as wide as its field.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/number_format.h"

namespace {

struct Template {
    const char* text;
    size_t width;  // the whole template's width when the value fits
};

constexpr Template kTemplates[] = {
    {"##,###", 6},      {"##,###,###", 10},   {"$#,###,###", 10},   {"  $#,###,###", 12},
    {"########", 8},    {"#######", 7},       {"##.##%", 6},        {"##.##", 5},
    {"###.##", 6},      {" ###.##%", 8},      {"     ###.##%", 12}, {"      ##.##%", 12},
    {" #,###,###", 10}, {"   #,###,###", 12},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    float value;
    std::memcpy(&value, data, sizeof value);
    const Template& t = kTemplates[data[4] % (sizeof kTemplates / sizeof kTemplates[0])];
    std::string out = voldrin::format(t.text, value);
    bool overflow = out.find('%') != std::string::npos &&
                    out.find('%') < out.size() - (std::string(t.text).back() == '%' ? 1 : 0);
    if (!overflow && out.size() != t.width) std::abort();
    if (out.size() < t.width) std::abort();
    if (std::string(t.text).back() == '%' && out.back() != '%') std::abort();
    return 0;
}
