// The page a printout is laid out on: the paper's size and the margins of
// the printer's printable area, from what the system says about them
// (platform/paper.h), and where the lines go on it.
#pragma once

#include <optional>
#include <string_view>

#include "console/pdf.h"
#include "platform/paper.h"

namespace voldrin {

// A sheet of paper and its printable area's margins, in points.
struct Paper {
    double width = 0;
    double height = 0;
    double left = 36;
    double right = 36;
    double top = 36;
    double bottom = 36;
};

// The paper a media name names: a PWG name with its size in it
// ("iso_a4_210x297mm", "na_letter_8.5x11in"), or a common one ("A4",
// "Letter", "legal", ...), in any case. Half-inch margins.
std::optional<Paper> paper_named(std::string_view name);

// The paper of a locale's territory ("en_US.UTF-8" is Letter, "de_DE" A4);
// nothing for a locale without one (C, POSIX).
std::optional<Paper> paper_of_locale(std::string_view locale);

// A destination's paper: its size and its own margins where it declares
// them (all four zero counts as none declared), else half an inch.
std::optional<Paper> paper_of(const MediaFacts& media);

// With no destination to ask: the locale's paper, then the system's
// (/etc/papersize, Windows' locale paper size), then A4.
Paper paper_without_destination(const LocalePaper& locale);

// Type sized so that `rows` lines of `columns` Courier characters fill the
// printable area (the smaller of the two sizes that each would allow),
// the lines set from its top and centred across it.
PdfLayout layout_on(const Paper& paper, int rows = 70, int columns = 80);

}  // namespace voldrin
