#include "print/page_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/spooler.h"
#include "print/destination.h"
#include "print/printout.h"

namespace voldrin {
namespace {

// Paper by media name, as print services, PAPERSIZE and /etc/papersize give
// it.
TEST(PageLayout, PaperByName) {
    const struct {
        const char* name;
        double width;
        double height;
    } media[] = {
        {"a4", 595.28, 841.89},
        {"A4", 595.28, 841.89},
        {"Letter", 612, 792},
        {"iso_a4_210x297mm", 595.28, 841.89},
        {"na_letter_8.5x11in", 612, 792},
        {"na_legal_8.5x14in", 612, 1008},
        {"legal", 612, 1008},
        {"a5", 419.53, 595.28},
    };
    for (const auto& m : media) {
        SCOPED_TRACE(m.name);
        const auto paper = paper_named(m.name);
        ASSERT_TRUE(paper);
        EXPECT_NEAR(paper->width, m.width, 0.01);
        EXPECT_NEAR(paper->height, m.height, 0.01);
        EXPECT_EQ(paper->left, 36);
    }
    for (const char* name : {"", "iso_a4_0x297mm", "custom_1x", "bogus", "custom_1x1mm",
                             "custom_30x30in", "om_tiny_70x297mm"}) {
        EXPECT_FALSE(paper_named(name)) << name;
    }
}

// A paper outside sane bounds counts as no paper: a side below 3 or above 20
// inches, a margin below 0, or margins that leave less than half the sheet.
TEST(PageLayout, PaperOutsideSaneBoundsIsNone) {
    const struct {
        long width, height, left, right, top, bottom;
        bool sane;
    } cases[] = {
        {21590, 27940, 635, 635, 1270, 1270, true},  // Letter, 1/4" and 1/2"
        {21000, 29700, -1, -1, -1, -1, true},        // A4, margins not declared
        {7620, 7620, 0, 0, 0, 0, true},              // 3 in square
        {50800, 50800, 0, 0, 0, 0, true},            // 20 in square
        {7619, 27940, 0, 0, 0, 0, false},            // below 3 in
        {21590, 50801, 0, 0, 0, 0, false},           // above 20 in
        {1, 1, 0, 0, 0, 0, false},                   // 1 x 1 hundredth of a millimetre
        {0, 27940, -1, -1, -1, -1, false},
        {21590, 27940, 5395, 5395, 1270, 1270, true},   // just over half the width left
        {21590, 27940, 5400, 5500, 1270, 1270, false},  // less than half
        {21590, 27940, 635, 635, 7000, 7000, false},    // less than half the height
        {21590, 27940, 635, 635, 1270, -5, true},       // one not declared: half inch each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     std::to_string(c.left) + "/" + std::to_string(c.right) + "/" +
                     std::to_string(c.top) + "/" + std::to_string(c.bottom));
        EXPECT_EQ(paper_of_media(c.width, c.height, c.left, c.right, c.top, c.bottom).has_value(),
                  c.sane);
    }
    EXPECT_FALSE(sane_paper(Paper{612, 792, -1, 36, 36, 36}));
}

// The locale's paper in libpaper's order: PAPERSIZE, the PAPERCONF file (or
// /etc/papersize), then LC_PAPER's size, then the Windows locale's, then A4;
// what is not known or not sane is passed over.
TEST(PageLayout, LocalePaperOrder) {
    const struct {
        LocalePaperFacts facts;
        double width;
    } cases[] = {
        {{"letter", "a4", 210, 297, "a4"}, 612},
        {{"", "letter", 210, 297, ""}, 612},
        {{"bogus", "letter", 210, 297, ""}, 612},
        {{"", "", 216, 279, ""}, 612},     // glibc's Letter for en_US, es_BO, ...
        {{"", "", 250, 353, ""}, 708.66},  // B4: no name, a sane size
        {{"", "", 210, 297, "letter"}, 595.28},
        {{"", "bogus", 1, 1, ""}, 595.28},  // no sane size: A4
        {{"", "", 0, 0, "legal"}, 612},     // Windows
        {{"", "", 0, 0, ""}, 595.28},
        {{"A5", "", 0, 0, ""}, 419.53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facts.papersize + " / " + c.facts.paperconf + " / " +
                     std::to_string(c.facts.langinfo_width_mm) + " / " + c.facts.windows_paper);
        const Paper paper = locale_paper(c.facts);
        EXPECT_NEAR(paper.width, c.width, 0.01);
        EXPECT_EQ(paper.left, 36);  // half an inch all round
    }
}

// The one page rule both back ends lay pages out by: 70 lines of 80 columns
// fill the printable area, about 10 points on Letter and 11 on A4 with
// half-inch margins; centred across it and set from its top.
TEST(PageLayout, LinesFillThePrintableArea) {
    const struct {
        Paper paper;
        int rows;
        int columns;
        double font_size;
    } cases[] = {
        {*paper_of_media(21590, 27940, 635, 635, 1270, 1270), 70, 80, 10.29},  // Letter
        {*paper_of_media(21000, 29700, 635, 635, 1270, 1270), 70, 80, 11.0},   // A4
        {*paper_of_media(21590, 27940, 0, 0, 0, 0), 70, 80, 10.29},  // none declared: 1/2"
        {*paper_named("a4"), 70, 80, 10.9},
        {*paper_of_media(21000, 29700, 423, 423, 423, 423), 70, 80, 11.68},  // 1/6"
        {*paper_named("letter"), 70, 100, 9},  // a wider page: the width decides
        {*paper_named("letter"), 90, 80, 8},   // a longer page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font_size);
        const Paper& paper = c.paper;
        const PageLayout l = layout_on(paper, c.rows, c.columns);
        EXPECT_NEAR(l.font_size, c.font_size, 0.01);
        EXPECT_EQ(l.page_width, paper.width);
        EXPECT_EQ(l.page_height, paper.height);
        const double line_width = c.columns * 0.6 * l.font_size;
        EXPECT_GE(l.left, paper.left - 0.01);
        EXPECT_NEAR(l.left - paper.left, paper.width - paper.right - (l.left + line_width), 0.01);
        EXPECT_LE(l.first_baseline + 0.8 * l.font_size, paper.height - paper.top + 0.01);
        EXPECT_GE(l.first_baseline - (c.rows - 1) * l.line_pitch - 0.157 * l.font_size,
                  paper.bottom - 0.01);
    }
    // A printout is laid out for at least 70 lines of 80 columns: every one
    // has the same type.
    const Paper letter = *paper_named("letter");
    EXPECT_EQ(printout_layout_on(letter, Pages{{"A", "B"}}).font_size,
              layout_on(letter, 70, 80).font_size);
    EXPECT_EQ(printout_layout_on(letter, Pages{std::vector<std::string>(75, "x")}).line_pitch,
              layout_on(letter, 75, 80).line_pitch);
}

// The paper helper's answer: the destination's media and whether it takes
// a PDF; what is not sane or not well formed is no answer.
TEST(DestinationAnswer, ReadsMediaAndFormat) {
    const struct {
        const char* text;
        double width;  // 0: no paper
        double left;
        bool pdf;
    } cases[] = {
        {"media 21590 27940 635 635 1270 1270\npdf yes\n", 612, 18, true},
        {"media 21000 29700 -1 -1 -1 -1\npdf yes\n", 595.28, 36, true},
        {"pdf no\n", 0, 0, false},
        {"media 21590 27940 635 635 1270 1270\npdf no\n", 612, 18, false},
        {"media 1 1 0 0 0 0\npdf yes\n", 0, 0, true},  // absurd: no answer
        {"media 21590 27940 635 635\n", 0, 0, true},   // cut short
        {"media 21590 x 0 0 0 0\n", 0, 0, true},
        {"media 21590 27940 0 0 0 0 extra\n", 0, 0, true},
        {"", 0, 0, true},
        {"other 1\r\nmedia 21590 27940 0 0 0 0\r\n", 612, 36, true},
        {"media 99999999999999999999 27940 0 0 0 0\n", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DestinationAnswer a = read_destination_answer(c.text);
        EXPECT_EQ(a.takes_pdf, c.pdf);
        ASSERT_EQ(a.paper.has_value(), c.width != 0);
        if (a.paper) {
            EXPECT_NEAR(a.paper->width, c.width, 0.01);
            EXPECT_NEAR(a.paper->left, c.left, 0.01);
        }
    }
}

// Every printout has a file name and a job title of its own.
TEST(Printouts, EachHasItsOwnNameAndTitle) {
    const Printout all[] = {Printout::current_illustration,
                            Printout::current_vs_proposed_illustration,
                            Printout::data_sheet,
                            Printout::blank_questionnaire_page_1,
                            Printout::blank_questionnaire_page_2,
                            Printout::noted_questionnaire_page_1,
                            Printout::noted_questionnaire_page_2,
                            Printout::order_form};
    for (const Printout a : all) {
        EXPECT_TRUE(printout_title(a).starts_with("KOVAR "));
        for (const Printout b : all) {
            if (a == b) continue;
            EXPECT_NE(printout_file_name(a), printout_file_name(b));
            EXPECT_NE(printout_title(a), printout_title(b));
        }
    }
}

}  // namespace
}  // namespace voldrin
