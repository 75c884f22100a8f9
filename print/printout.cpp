/*
 * Maps each printout kind to a file name and a job title through a single switch, so the two stay
 * side by side and each public function hands out one half. The views point at string literals and
 * stay valid after the call.
 */
#include "print/printout.h"

namespace voldrin {

namespace {

struct Names {
    std::string_view file;
    std::string_view title;
};

// The switch has no default label, so a compiler that warns of unhandled enumerators reports a
// kind added without names. `other` leaves the switch and gets the generic pair below.
Names names_of(Printout printout) {
    switch (printout) {
        case Printout::current_illustration:
            return {"illustration-current", "KOVAR current situation illustration"};
        case Printout::current_vs_proposed_illustration:
            return {"illustration-current-vs-proposed",
                    "KOVAR current vs. proposed situation illustration"};
        case Printout::data_sheet:
            return {"data-sheet", "KOVAR insurance information data sheet"};
        case Printout::blank_questionnaire_page_1:
            return {"questionnaire-blank-page-1", "KOVAR blank questionnaire, page 1"};
        case Printout::blank_questionnaire_page_2:
            return {"questionnaire-blank-page-2", "KOVAR blank questionnaire, page 2"};
        case Printout::noted_questionnaire_page_1:
            return {"questionnaire-with-figures-page-1",
                    "KOVAR questionnaire with current data noted, page 1"};
        case Printout::noted_questionnaire_page_2:
            return {"questionnaire-with-figures-page-2",
                    "KOVAR questionnaire with current data noted, page 2"};
        case Printout::order_form:
            return {"order-form", "KOVAR registration/order form"};
        case Printout::other:
            break;
    }
    return {"printout", "KOVAR printout"};
}

}  // namespace

// Holds no extension or time: SpoolerPrinter::send puts the time stamp and "-" before it.
std::string_view printout_file_name(Printout printout) {
    return names_of(printout).file;
}

std::string_view printout_title(Printout printout) {
    return names_of(printout).title;
}

}  // namespace voldrin
