#include "module/questionnaire_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace voldrin::module {
namespace {

// Each section numbers its total's terms and its illustration rows 1 to n,
// so that a new row cannot take a place twice or leave one empty.
TEST(QuestionnaireLines, SectionPlacesAreOneToN) {
    for (IllustrationSection section :
         {IllustrationSection::capital, IllustrationSection::death_expenses}) {
        const std::vector<const QuestionnaireLine*> terms = total_terms(section);
        const std::vector<const QuestionnaireLine*> rows = illustration_rows(section);
        ASSERT_EQ(terms.size(), rows.size());
        for (size_t i = 0; i < terms.size(); ++i) {
            EXPECT_EQ(terms[i]->total_term, static_cast<int>(i + 1)) << terms[i]->code;
            EXPECT_EQ(rows[i]->illustration_row, static_cast<int>(i + 1)) << rows[i]->code;
            EXPECT_NE(terms[i]->figure, nullptr) << terms[i]->code;
        }
    }
}

TEST(QuestionnaireLines, CodesAreUniqueAndFound) {
    std::set<std::string> codes;
    for (const QuestionnaireLine& line : questionnaire_lines()) {
        EXPECT_TRUE(codes.insert(std::string(line.code)).second) << line.code;
        EXPECT_EQ(parse_line_code(line.code), line.id) << line.code;
        EXPECT_EQ(&questionnaire_line(line.id), &line) << line.code;
        // A committed entered value needs an entered value to commit, a line
        // counted in a total a figure.
        if (line.committed_on_save) {
            EXPECT_NE(line.entered, nullptr) << line.code;
        }
        if (line.life_insurance || line.other_income) {
            EXPECT_NE(line.figure, nullptr) << line.code;
        }
    }
    EXPECT_EQ(parse_line_code("i4"), LineId::mortgage_insurance);
    EXPECT_EQ(parse_line_code("f2"), LineId::tax_bracket);
    for (const char* none : {"I19", "I0", "I", "", "4", "I(4)", "I4 ", "j4"}) {
        EXPECT_EQ(parse_line_code(none), std::nullopt) << none;
    }
}

}  // namespace
}  // namespace voldrin::module
