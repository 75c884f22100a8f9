// What the system says about the paper a printout goes on. The planner lays
// each printout out on the page itself (console/pdf_paper.h turns these
// facts into a page); here they are only found.
#pragma once

#include <optional>
#include <string>

namespace voldrin {

// A destination's default media, in hundredths of a millimetre as IPP gives
// them. A margin not declared is -1; a size not known is 0, and then `name`
// may still name the media ("iso_a4_210x297mm", "na_letter_8.5x11in").
struct MediaFacts {
    int width = 0;
    int height = 0;
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    std::string name;
};

// The default media of the destination `lp` prints to, chosen as `lp` does:
// LPDEST, then PRINTER, then the user's default (lpoptions), then the print
// service's. Asked of the local print service over IPP (CUPS_SERVER when
// set, else its local socket or localhost:631), within about two seconds.
// Nothing when there is no destination or it does not say.
std::optional<MediaFacts> destination_media();

// The paper the user's locale names. On POSIX: the locale that LC_PAPER
// takes (LC_ALL, LC_PAPER, LANG) as `locale`, and the first name in
// /etc/papersize as `system_paper`. On Windows: the user's locale paper size
// (LOCALE_IPAPERSIZE) as `system_paper` ("letter", "a4", ...). Empty where
// there is none.
struct LocalePaper {
    std::string locale;
    std::string system_paper;
};
LocalePaper locale_paper();

}  // namespace voldrin
