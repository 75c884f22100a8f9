#include "console/number_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace voldrin {

namespace {

struct Field {
    std::string_view prefix;
    std::string_view suffix;
    int width = 0;     // "#" and "," before the point
    int decimals = 0;  // "#" after the point
    bool grouping = false;
};

Field parse_template(std::string_view t) {
    Field f;
    size_t start = t.find('#');
    if (start == std::string_view::npos) {
        f.prefix = t;
        return f;
    }
    // A "," directly before the first "#" would belong to the prefix; the
    // templates in use never have one.
    f.prefix = t.substr(0, start);
    size_t i = start;
    while (i < t.size() && (t[i] == '#' || t[i] == ',')) {
        if (t[i] == ',') f.grouping = true;
        ++f.width;
        ++i;
    }
    if (i + 1 < t.size() && t[i] == '.' && t[i + 1] == '#') {
        ++i;
        while (i < t.size() && t[i] == '#') {
            ++f.decimals;
            ++i;
        }
    }
    f.suffix = t.substr(i);
    return f;
}

// Splits round(|value| * 10^decimals), given as its decimal digits, into the
// integer digits (no leading zeros, empty for 0) and `decimals` decimal digits.
void split_digits(std::string digits, int decimals, std::string& int_digits,
                  std::string& dec_digits) {
    size_t dec = static_cast<size_t>(decimals);
    if (digits.size() < dec + 1) digits.insert(0, dec + 1 - digits.size(), '0');
    dec_digits = digits.substr(digits.size() - dec);
    digits.resize(digits.size() - dec);
    size_t nz = digits.find_first_not_of('0');
    int_digits = nz == std::string::npos ? std::string() : digits.substr(nz);
}

// The same rounding on the float's exact binary value with integers, for every
// value whose scaled magnitude fits in 128 bits (all the figures a user can
// type); false for the rest. A float is m * 2^e with an integer m < 2^24, so
// |value| * 10^d is m * 10^d shifted by e, and half away from zero means a
// remainder of at least half the divisor rounds up.
bool round_magnitude_exactly(float value, int decimals, std::string& int_digits,
                             std::string& dec_digits) {
    if (decimals < 0 || decimals > 18) return false;
    // The fields of the IEEE single: a subnormal has no implicit leading bit.
    const auto bits = std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu;
    const auto biased_exponent = static_cast<int>(bits >> 23);
    uint32_t mantissa = bits & 0x7FFFFFu;
    int shift = -149;
    if (biased_exponent > 0) {
        mantissa |= 0x800000u;
        shift = biased_exponent - 150;
    }
    unsigned __int128 power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * power;  // < 2^84
    unsigned __int128 rounded = 0;
    if (shift >= 0) {
        if (shift > 40) return false;
        rounded = scaled << shift;
    } else if (-shift < 120) {
        int s = -shift;
        rounded = scaled >> s;
        unsigned __int128 remainder = scaled - (rounded << s);
        if (remainder >= (static_cast<unsigned __int128>(1) << (s - 1))) ++rounded;
    }  // else below 2^-35: rounds to 0
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rounded % 10)));
        rounded /= 10;
    } while (rounded != 0);
    split_digits(std::move(digits), decimals, int_digits, dec_digits);
    return true;
}

// The magnitude of the value rounded to `decimals` places, half away from
// zero, worked on the exact decimal expansion of the float. Returns the
// integer digits and the decimal digits.
void round_magnitude(float value, int decimals, std::string& int_digits, std::string& dec_digits) {
    if (round_magnitude_exactly(value, decimals, int_digits, dec_digits)) return;
    // The rest (beyond 2^64): on the exact decimal expansion, which has at
    // most 149 decimals and which printf prints exactly.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.160f", std::fabs(static_cast<double>(value)));
    std::string s(buf);
    size_t point = s.find('.');
    std::string digits = s.substr(0, point) + s.substr(point + 1);
    size_t keep = point + static_cast<size_t>(decimals);
    bool round_up = digits[keep] >= '5';
    digits.resize(keep);
    if (round_up) {
        int k = static_cast<int>(keep) - 1;
        while (k >= 0 && digits[static_cast<size_t>(k)] == '9')
            digits[static_cast<size_t>(k--)] = '0';
        if (k >= 0) {
            ++digits[static_cast<size_t>(k)];
        } else {
            digits.insert(digits.begin(), '1');
        }
    }
    split_digits(std::move(digits), decimals, int_digits, dec_digits);
}

std::string group(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string exponential(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6E", static_cast<double>(value));
    return buf;
}

std::string format_field(const Field& f, float value) {
    if (std::isnan(value) || std::isinf(value)) {
        // Not a figure: shown in the overflow form, never a crash.
        std::string shown =
            "%" + std::string(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"));
        size_t field = static_cast<size_t>(f.width + (f.decimals > 0 ? 1 + f.decimals : 0));
        if (shown.size() < field) shown.insert(0, field - shown.size(), ' ');
        return shown;
    }
    std::string int_digits, dec_digits;
    round_magnitude(value, f.decimals, int_digits, dec_digits);
    bool negative = std::signbit(value) && value != 0.0f;
    std::string integer = f.grouping ? group(int_digits) : int_digits;
    int sign_width = negative ? 1 : 0;
    if (integer.empty() && (f.decimals == 0 || f.width - sign_width >= 1)) integer = "0";
    std::string left = (negative ? "-" : "") + integer;
    int needed = static_cast<int>(left.size());
    std::string body = left;
    if (f.decimals > 0) body += "." + dec_digits;
    if (needed <= f.width) return std::string(static_cast<size_t>(f.width - needed), ' ') + body;
    if (needed - f.width > 4) return "%" + exponential(value);
    return "%" + body;
}

}  // namespace

std::string format(std::string_view templ, float value) {
    Field f = parse_template(templ);
    return std::string(f.prefix) + format_field(f, value) + std::string(f.suffix);
}

std::string format(std::string_view templ, std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out += format(templ, v);
    return out;
}

}  // namespace voldrin
