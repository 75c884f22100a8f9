// The paper on Windows: printing goes through GDI, which knows the printer's
// paper itself; a PDF file takes the user's locale paper size. There is no
// paper helper.
#include <windows.h>

#include <cstdlib>

#include "platform/paper.h"

namespace voldrin {

LocalePaperFacts locale_paper_facts(bool) {
    LocalePaperFacts facts;
    wchar_t text[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE, text, 8) <= 0) return facts;
    // DMPAPER_ numbers: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5.
    switch (std::wcstol(text, nullptr, 10)) {
        case 1:
            facts.windows_paper = "letter";
            break;
        case 5:
            facts.windows_paper = "legal";
            break;
        case 8:
            facts.windows_paper = "a3";
            break;
        case 9:
            facts.windows_paper = "a4";
            break;
        case 11:
            facts.windows_paper = "a5";
            break;
        default:
            break;
    }
    return facts;
}

PaperQuery::PaperQuery() = default;
PaperQuery::~PaperQuery() = default;

std::string PaperQuery::answer(std::chrono::milliseconds, bool (*)()) {
    return {};
}

}  // namespace voldrin
