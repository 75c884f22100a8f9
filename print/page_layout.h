// The page a printout is laid out on, for every back end: the paper (its
// size and the margins of the printable area) and where the lines go on it.
// The PDF writer and the Windows printer both place their lines by
// layout_on(); the paper comes from the destination's answer, or from the
// locale.
#pragma once

#include <optional>
#include <string_view>

#include "platform/page.h"
#include "platform/paper.h"

namespace voldrin {

// The paper a media name names: a PWG name with its size in it
// ("iso_a4_210x297mm", "na_letter_8.5x11in"), or a common one ("A4",
// "Letter", "legal", ...), in any case. Half-inch margins.
std::optional<Paper> paper_named(std::string_view name);

// Whether a paper is one to lay a printout out on: each side from 3 to 20
// inches, margins not below 0, and a printable area at least half the
// sheet's width and half its height.
bool sane_paper(const Paper& paper);

// The paper of a size and margins in hundredths of a millimetre, as the
// print service gives them; a margin below 0 is one not declared, and where
// none is declared (or all four are 0) each is half an inch. Nothing when the
// result is not sane_paper.
std::optional<Paper> paper_of_media(long width, long height, long left, long right, long top,
                                    long bottom);

// The locale's paper as the system has it: PAPERSIZE, then the PAPERCONF
// file or /etc/papersize (libpaper's order), then LC_PAPER as the C library
// reports it, then (on Windows) the user's locale paper size, then A4. A
// name not known or a size not sane counts as none.
Paper locale_paper(const LocalePaperFacts& facts);

// The locale's paper as the system has it now (platform/paper.h's facts),
// LC_PAPER's locale loaded only where no name before it gives the paper.
Paper system_locale_paper();

// Type sized so that `rows` lines of `columns` characters fill the printable
// area (the smaller of the two sizes that each would allow), the lines set
// from its top and centred across it.
PageLayout layout_on(const Paper& paper, int rows = 70, int columns = 80);

// The layout of a printout of pages of lines: sized for 70 lines of 80
// columns, the longest page the planner prints and its width, so that every
// printout has the same type size (or for more where a page has more).
template <typename Pages>
PageLayout printout_layout_on(const Paper& paper, const Pages& pages) {
    size_t rows = 70;
    size_t columns = 80;
    for (const auto& page : pages) {
        if (page.size() > rows) rows = page.size();
        for (const auto& line : page) {
            if (line.size() > columns) columns = line.size();
        }
    }
    return layout_on(paper, static_cast<int>(rows), static_cast<int>(columns));
}

}  // namespace voldrin
