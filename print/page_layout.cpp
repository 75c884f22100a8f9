/*
 * Finds the paper to print on and places the lines on it. Names, media measurements and locale
 * facts all become a Paper in points through sheet_mm, and sizes that come from outside the table
 * of names must also pass sane_paper. The locale functions try their sources in order until one
 * gives a paper, with A4 at the end. layout_on then turns a paper and a grid of rows and columns
 * into type size, line pitch and starting point.
 */
#include "print/page_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace voldrin {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kPointsPerMm = 72 / 25.4;
// The baseline's depth below the top of a line's band, in line pitches.
constexpr double kAscent = 0.8;

struct NamedPaper {
    const char* name;
    double width_mm;
    double height_mm;
};

constexpr NamedPaper kPapers[] = {
    {"a3", 297, 420},
    {"a4", 210, 297},
    {"a5", 148, 210},
    {"b5", 176, 250},
    {"letter", 215.9, 279.4},
    {"legal", 215.9, 355.6},
    {"executive", 184.15, 266.7},
    {"tabloid", 279.4, 431.8},
    {"ledger", 431.8, 279.4},
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Paper sheet_mm(double width_mm, double height_mm) {
    Paper p;
    p.width = width_mm * kPointsPerMm;
    p.height = height_mm * kPointsPerMm;
    return p;
}

// The size at the end of a PWG name: "_210x297mm", "_8.5x11in".
std::optional<Paper> pwg_size(const std::string& name) {
    // Only what follows the last underscore counts, so "iso_a4_210x297mm" is read as "210x297mm".
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos) return std::nullopt;
    const std::string size = name.substr(underscore + 1);
    const bool mm = size.ends_with("mm");
    const bool in = size.ends_with("in");
    if (!mm && !in) return std::nullopt;
    char* end = nullptr;
    const double w = std::strtod(size.c_str(), &end);
    if (!end || *end != 'x') return std::nullopt;
    const double h = std::strtod(end + 1, &end);
    // The second number must end exactly where the two-letter unit begins, so stray characters
    // between them are refused. The negated comparisons also turn away NaN, which strtod can
    // return.
    if (end != size.c_str() + size.size() - 2 || !(w > 0) || !(h > 0)) return std::nullopt;
    const double unit = mm ? 1 : 25.4;
    return sheet_mm(w * unit, h * unit);
}

std::optional<Paper> if_sane(std::optional<Paper> paper) {
    if (paper && !sane_paper(*paper)) return std::nullopt;
    return paper;
}

}  // namespace

std::optional<Paper> paper_named(std::string_view name) {
    const std::string n = lower(name);
    if (n.empty()) return std::nullopt;
    // A name that carries a size is settled here: if the size is not sane the answer is none, and
    // the table is not tried.
    if (auto pwg = pwg_size(n)) return if_sane(pwg);
    for (const NamedPaper& p : kPapers) {
        if (n == p.name) return sheet_mm(p.width_mm, p.height_mm);
    }
    if (n == "us-letter" || n == "usletter") return paper_named("letter");
    return std::nullopt;
}

bool sane_paper(const Paper& p) {
    // A hundredth of a point either way: sizes converted from millimetres.
    constexpr double kSlack = 0.01;
    const auto side = [](double length) {
        return length >= 3 * kPointsPerInch - kSlack && length <= 20 * kPointsPerInch + kSlack;
    };
    if (!side(p.width) || !side(p.height)) return false;
    // Written as a negated whole so that a NaN margin fails too.
    if (!(p.left >= 0 && p.right >= 0 && p.top >= 0 && p.bottom >= 0)) return false;
    return p.width - p.left - p.right >= p.width / 2 && p.height - p.top - p.bottom >= p.height / 2;
}

std::optional<Paper> paper_of_media(long width, long height, long left, long right, long top,
                                    long bottom) {
    if (width <= 0 || height <= 0) return std::nullopt;
    Paper paper = sheet_mm(static_cast<double>(width) / 100.0, static_cast<double>(height) / 100.0);
    // One margin below 0 discards all four, and Paper's own margins stay; so do they when all are
    // 0. A single 0 beside positive margins is kept. A declared 635 becomes 6.35 mm, or 18 points.
    const bool declared =
        left >= 0 && right >= 0 && top >= 0 && bottom >= 0 && left + right + top + bottom > 0;
    if (declared) {
        paper.left = static_cast<double>(left) / 100.0 * kPointsPerMm;
        paper.right = static_cast<double>(right) / 100.0 * kPointsPerMm;
        paper.top = static_cast<double>(top) / 100.0 * kPointsPerMm;
        paper.bottom = static_cast<double>(bottom) / 100.0 * kPointsPerMm;
    }
    return if_sane(paper);
}

Paper locale_paper(const LocalePaperFacts& facts) {
    if (auto p = paper_named(facts.papersize)) return *p;
    if (auto p = paper_named(facts.paperconf)) return *p;
    // The C library gives whole millimetres (216 x 279 for Letter): the
    // paper within a millimetre of a size is that paper.
    for (const NamedPaper& p : kPapers) {
        if (std::abs(facts.langinfo_width_mm - p.width_mm) <= 1 &&
            std::abs(facts.langinfo_height_mm - p.height_mm) <= 1) {
            return sheet_mm(p.width_mm, p.height_mm);
        }
    }
    // Facts of 0 x 0 fail the sanity check here and so fall through to the Windows name.
    if (auto p = if_sane(sheet_mm(facts.langinfo_width_mm, facts.langinfo_height_mm))) return *p;
    if (auto p = paper_named(facts.windows_paper)) return *p;
    // Dereferenced unchecked, which holds as long as "a4" stays in kPapers.
    return *paper_named("a4");
}

Paper system_locale_paper() {
    LocalePaperFacts facts = locale_paper_facts(false);
    // Tests whether the names give a paper, not just whether they are set: an unknown name also
    // leads to the second query. Where one does, locale_paper returns before it looks at the
    // LC_PAPER size.
    if (!paper_named(facts.papersize) && !paper_named(facts.paperconf)) {
        facts = locale_paper_facts(true);
    }
    return locale_paper(facts);
}

// Rows and columns must be above 0, as both are divided by. Letter with half-inch margins has 540
// x 720 points to fill: 70 rows give a pitch of 10.29, 80 columns would allow type of 11.25, so
// the type is 10.29. With 100 columns the width allows only 9, and the pitch stays 10.29.
PageLayout layout_on(const Paper& paper, int rows, int columns) {
    PageLayout layout;
    layout.page_width = paper.width;
    layout.page_height = paper.height;
    const double width = paper.width - paper.left - paper.right;
    const double height = paper.height - paper.top - paper.bottom;
    layout.line_pitch = height / rows;
    layout.font_size = std::min(layout.line_pitch, width / (columns * kCourierAdvance));
    const double line_width = layout.font_size * kCourierAdvance * columns;
    layout.left = paper.left + (width - line_width) / 2;
    // Heights are measured up from the bottom edge of the sheet, so the top margin and the ascent
    // are subtracted.
    layout.first_baseline = paper.height - paper.top - kAscent * layout.line_pitch;
    return layout;
}

}  // namespace voldrin
