/*
 * Works out the sheet a printout goes on, in points, and how a grid of text rows and columns fills
 * it. The sheet comes from dimensions or a name reported for a medium, or else from the locale and
 * a system paper name. Lookups that can't tell return nullopt, which lets the caller try its next
 * source. The resulting Paper then goes to layout_on, which yields the PdfLayout that pdf_document
 * takes.
 */
#include "console/pdf_paper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace voldrin {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kPointsPerMm = 72 / 25.4;
// Courier's advance is 600/1000 of its size.
constexpr double kCourierAdvance = 0.6;
// The baseline's depth below the top of a line's band, in sizes.
constexpr double kAscent = 0.8;

struct NamedPaper {
    const char* name;
    double width_mm;
    double height_mm;
};

// Names must be lower case, since paper_named lowers its input before comparing.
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

// Territories whose paper is Letter (glibc's LC_PAPER for them); all others
// use A4.
constexpr const char* kLetterTerritories[] = {"US", "CA", "MX", "PH", "CL", "CO", "VE",
                                              "CR", "GT", "PA", "SV", "NI", "DO", "PR"};

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char cast matters because tolower is undefined for negative values other than
    // EOF.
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
    // The last underscore counts, as the name may hold others: "na_letter_8.5x11in" leaves
    // "8.5x11in", which becomes 215.9 by 279.4 mm.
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
    // The second number must end exactly where the two-letter unit starts, so stray characters
    // between them reject the name.
    if (end != size.c_str() + size.size() - 2 || w <= 0 || h <= 0 || w > 5000 || h > 5000) {
        return std::nullopt;
    }
    const double unit = mm ? 1 : 25.4;
    return sheet_mm(w * unit, h * unit);
}

}  // namespace

std::optional<Paper> paper_named(std::string_view name) {
    const std::string n = lower(name);
    if (n.empty()) return std::nullopt;
    if (auto pwg = pwg_size(n)) return pwg;
    for (const NamedPaper& p : kPapers) {
        if (n == p.name) return sheet_mm(p.width_mm, p.height_mm);
    }
    if (n == "us-letter" || n == "usletter") return paper_named("letter");
    return std::nullopt;
}

std::optional<Paper> paper_of_locale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const size_t underscore = locale.find('_');
    // A locale such as "C" names no territory and leaves the choice to the caller.
    if (underscore == std::string_view::npos) return std::nullopt;
    std::string_view territory = locale.substr(underscore + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
    if (territory.size() != 2) return std::nullopt;
    for (const char* t : kLetterTerritories) {
        if (territory == t) return paper_named("letter");
    }
    return paper_named("a4");
}

std::optional<Paper> paper_of(const MediaFacts& media) {
    std::optional<Paper> paper;
    // Dimensions are in hundredths of a millimetre: 21000 is 210 mm, about 595.3 points. The name
    // counts only if either one is missing.
    if (media.width > 0 && media.height > 0) {
        paper = sheet_mm(media.width / 100.0, media.height / 100.0);
    } else {
        paper = paper_named(media.name);
    }
    if (!paper) return std::nullopt;
    // One negative margin, or four zeros, means undeclared, and the Paper keeps the margins it was
    // created with.
    const bool declared = media.left >= 0 && media.right >= 0 && media.top >= 0 &&
                          media.bottom >= 0 &&
                          media.left + media.right + media.top + media.bottom > 0;
    if (declared) {
        paper->left = media.left / 100.0 * kPointsPerMm;
        paper->right = media.right / 100.0 * kPointsPerMm;
        paper->top = media.top / 100.0 * kPointsPerMm;
        paper->bottom = media.bottom / 100.0 * kPointsPerMm;
        // Margins that leave no page are no margins.
        if (paper->left + paper->right >= paper->width / 2 ||
            paper->top + paper->bottom >= paper->height / 2) {
            // Half an inch, 36 points, on all four sides, even if only one pair was too large.
            paper->left = paper->right = paper->top = paper->bottom = kPointsPerInch / 2;
        }
    }
    return paper;
}

Paper paper_without_destination(const LocalePaper& locale) {
    if (auto p = paper_of_locale(locale.locale)) return *p;
    if (auto p = paper_named(locale.system_paper)) return *p;
    // Dereferenced unchecked, so "a4" must stay in kPapers.
    return *paper_named("a4");
}

PdfLayout layout_on(const Paper& paper, int rows, int columns) {
    PdfLayout layout;
    layout.page_width = paper.width;
    layout.page_height = paper.height;
    const double width = paper.width - paper.left - paper.right;
    const double height = paper.height - paper.top - paper.bottom;
    layout.line_pitch = height / rows;
    // The tighter limit wins. With 540 by 720 points usable, 60 rows allow 12 and 80 columns allow
    // 11.25, so the size is 11.25. Both counts must be above zero.
    layout.font_size = std::min(layout.line_pitch, width / (columns * kCourierAdvance));
    const double line_width = layout.font_size * kCourierAdvance * columns;
    layout.left = paper.left + (width - line_width) / 2;
    // PDF y grows upwards, hence the subtraction from the top edge.
    layout.first_baseline = paper.height - paper.top - kAscent * layout.line_pitch;
    return layout;
}

}  // namespace voldrin
