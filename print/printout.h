// The printouts of the pair, by kind. The screen that prints one says which
// it is; the kind names its file and its job.
#pragma once

#include <string_view>

namespace voldrin {

enum class Printout {
    current_illustration,              // the current situation illustration
    current_vs_proposed_illustration,  // the current vs. proposed situation illustration
    data_sheet,                        // the insurance information data sheet
    blank_questionnaire_page_1,        // the blank questionnaire
    blank_questionnaire_page_2,
    noted_questionnaire_page_1,  // the questionnaire with current data noted
    noted_questionnaire_page_2,
    order_form,  // the registration/order form
    other,       // anything else (a test's)
};

// The name of the printout's files: "illustration-current",
// "questionnaire-blank-page-1", ...: each printout's its own.
std::string_view printout_file_name(Printout printout);

// The title of the printout's job, as print queues and PDF readers show it:
// "KOVAR current situation illustration", ...
std::string_view printout_title(Printout printout);

}  // namespace voldrin
