// The paper on Windows: printing goes through GDI, which knows the printer's
// paper itself; a PDF file takes the user's locale paper size.
#include <windows.h>

#include <cstdlib>

#include "platform/paper.h"

namespace voldrin {

std::optional<MediaFacts> destination_media() {
    return std::nullopt;
}

LocalePaper locale_paper() {
    LocalePaper paper;
    wchar_t text[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE, text, 8) <= 0) return paper;
    // DMPAPER_ numbers: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5.
    switch (std::wcstol(text, nullptr, 10)) {
        case 1:
            paper.system_paper = "letter";
            break;
        case 5:
            paper.system_paper = "legal";
            break;
        case 8:
            paper.system_paper = "a3";
            break;
        case 9:
            paper.system_paper = "a4";
            break;
        case 11:
            paper.system_paper = "a5";
            break;
        default:
            break;
    }
    return paper;
}

}  // namespace voldrin
