// Answer scripts of whole sessions, shared by the end-to-end tests and the
// comparison of the POSIX and Windows builds.
#pragma once

#include <string>
#include <vector>

namespace voldrin::test {

// The answers of entry screens 1 to 5 for one case, confirmed screen by screen.
inline std::vector<std::string> entry_screens(const std::string& personal_insurance) {
    return {"6000",   personal_insurance,
            "50000",  "120000",
            "",  // I(1) .. I(4)
            "10000",  "5000",
            "",  // I(5), I(6)
            "",       "2000",
            "650",    "20000",
            "",  // spouse works, I(8) .. I(10)
            "173200", "311000",
            "20000",  "35000",
            "",  // I(11) .. I(14)
            "122000", "30000",
            "2000",   "15000",
            ""};  // I(15) .. I(18)
}

// The automatic presentation, stage by stage: how many times Return is
// pressed in each.
struct TourStage {
    const char* name;
    int returns;
};
inline constexpr TourStage kTourStages[] = {
    {"start-up: DEMONSTRATION, instructions, presentation offer, menu explanation", 0},
    {"main menu, option 1", 1},
    {"narrative: two pages and the three shareware screens", 5},
    {"main menu, option 2", 1},
    {"module explanation screen", 1},
    {"module screen", 1},
    {"main menu, option 3", 1},
    {"utilities explanation", 1},
    {"utilities, option 2", 1},
    {"total analysis description", 3},
    {"utilities, option 3", 1},
    {"printer instructions", 1},
    {"utilities, option 4", 1},
    {"help summaries", 2},
    {"utilities, option 5", 1},
    {"license agreement", 1},
    {"utilities, back to the main menu", 1},
    {"main menu, option 4", 1},
    {"customer service pages and order prompt", 3},
    {"closing prompt", 1},
};

// The tour's answers from the shell's start up to (not including) the given
// stage; "" for the whole tour.
inline std::vector<std::string> tour_until(const std::string& stage) {
    std::vector<std::string> answers = {"1", "", "1", ""};
    for (const TourStage& s : kTourStages) {
        if (s.name == stage) break;
        for (int i = 0; i < s.returns; ++i) answers.push_back("");
    }
    return answers;
}

}  // namespace voldrin::test
