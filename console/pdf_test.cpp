#include "console/pdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "console/pdf_paper.h"
#include "console/printer.h"

namespace voldrin {
namespace {

// Each text as the content stream holds it: the PDF string's bytes
// (WinAnsi) with the escapes a reader undoes.
TEST(PdfWriter, LinesBecomeWinAnsiStrings) {
    const struct {
        const char* line;
        const char* string;
    } cases[] = {
        {"CAPITAL NEEDS PLANNING", "(CAPITAL NEEDS PLANNING)"},
        {"   IRA's and 401(k)'s", "(   IRA's and 401\\(k\\)'s)"},  // a straight quote
        {"C:\\KOVAR\\", "(C:\\\\KOVAR\\\\)"},
        {"Jos\xC3\xA9 M\xC3\xBCller", "(Jos\\351 M\\374ller)"},             // UTF-8
        {"Jos\x82 M\x81ller", "(Jos\\351 M\\374ller)"},                     // code page 437
        {"\xE2\x82\xAC 5 \xE2\x80\x94 \xC2\xBD", "(\\200 5 \\227 \\275)"},  // WinAnsi's own
        {"\xE2\x94\x80\xB3 \xE0", "(?? ?)"},  // box drawing and alpha: no glyph
        {"Caf\xC3", "(Caf?)"},                // a cut UTF-8 byte, by code page 437: a box corner
        {"tab\there", "(tab here)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(pdf_string(c.line), c.string);
    }
}

TEST(PdfWriter, TextBecomesPagesOfLines) {
    EXPECT_EQ(pages_of_text("A\r\n\r\n  B\r\n"), (std::vector<PdfPage>{{"A", "", "  B"}}));
    EXPECT_EQ(pages_of_text("A\r\n\fB"), (std::vector<PdfPage>{{"A"}, {"B"}}));
    EXPECT_EQ(pages_of_text("A\r\n\f"), (std::vector<PdfPage>{{"A"}}));
}

// The document's structure: every object where the cross-reference table
// says, each line once in its page's stream in order, blank lines only as
// the distance between lines, and a stream length that is right.
TEST(PdfWriter, DocumentHoldsEachLineOnceInOrderWithACorrectTable) {
    const PdfLayout layout = layout_on(*paper_named("letter"));
    const std::string pdf =
        pdf_document({{"FIRST", "", "   ", "SECOND (2)"}, {"", "THIRD"}}, layout, "KOVAR test");
    ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n"));
    ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
    const size_t startxref = pdf.rfind("startxref\n");
    const size_t xref = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    const std::regex entry("([0-9]{10}) 00000 n \n");
    int object = 1;
    for (auto it = std::sregex_iterator(pdf.begin() + static_cast<long>(xref), pdf.end(), entry);
         it != std::sregex_iterator(); ++it, ++object) {
        const std::string head = std::to_string(object) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(std::stoul((*it)[1]), head.size(), head), 0) << head;
    }
    EXPECT_EQ(object, 9);  // catalog, pages, font, information, two pages and streams
    const std::regex stream("<< /Length ([0-9]+) >>\nstream\n");
    std::vector<std::string> contents;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream);
         it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position() + it->length());
        const std::string content = pdf.substr(at, std::stoul((*it)[1]));
        EXPECT_EQ(pdf.compare(at + content.size(), 10, "endstream\n"), 0);
        contents.push_back(content);
    }
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_NE(contents[0].find("(FIRST) Tj\nT*\nT*\nT*\n(SECOND \\(2\\)) Tj\nET\n"),
              std::string::npos)
        << contents[0];
    EXPECT_NE(contents[1].find("Td\nT*\n(THIRD) Tj\nET\n"), std::string::npos) << contents[1];
    EXPECT_NE(pdf.find("/BaseFont /Courier /Encoding /WinAnsiEncoding"), std::string::npos);
}

// Paper by media name, as print services and /etc/papersize give it, and by
// locale.
TEST(PdfPaper, MediaNamesAndLocales) {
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
    for (const char* name : {"", "iso_a4_0x297mm", "custom_1x", "bogus"}) {
        EXPECT_FALSE(paper_named(name)) << name;
    }
    const struct {
        const char* locale;
        const char* system_paper;
        double width;
    } locales[] = {
        {"en_US.UTF-8", "a4", 612},
        {"es_MX", "", 612},
        {"fr_CA.UTF-8@euro", "", 612},
        {"de_DE.UTF-8", "letter", 595.28},
        {"en_GB", "", 595.28},
        {"C.UTF-8", "letter", 612},
        {"POSIX", "", 595.28},
        {"", "letter", 612},
        {"", "", 595.28},
        {"", "bogus", 595.28},
    };
    for (const auto& l : locales) {
        SCOPED_TRACE(std::string(l.locale) + " / " + l.system_paper);
        EXPECT_NEAR(paper_without_destination({l.locale, l.system_paper}).width, l.width, 0.01);
    }
}

// A destination's own margins, or half an inch where it declares none; the
// type fills its printable area with 70 lines of 80 columns, about 10 points
// on Letter and 11 on A4 with half-inch margins.
TEST(PdfPaper, LayoutFillsThePrintableArea) {
    const struct {
        MediaFacts media;
        double font_size;
    } cases[] = {
        {{21590, 27940, 635, 635, 1270, 1270, ""}, 10.29},  // Letter, 1/4" and 1/2"
        {{21000, 29700, 635, 635, 1270, 1270, ""}, 11.0},   // A4, 1/4" and 1/2"
        {{21590, 27940, 0, 0, 0, 0, ""}, 10.29},            // none declared: 1/2"
        {{0, 0, -1, -1, -1, -1, "iso_a4_210x297mm"}, 10.9},
        {{21000, 29700, 423, 423, 423, 423, ""}, 11.68},  // 1/6"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font_size);
        const auto paper = paper_of(c.media);
        ASSERT_TRUE(paper);
        const PdfLayout l = layout_on(*paper);
        EXPECT_NEAR(l.font_size, c.font_size, 0.01);
        EXPECT_GE(l.left, paper->left - 0.01);
        EXPECT_LE(l.left + 80 * 0.6 * l.font_size, paper->width - paper->right + 0.01);
        EXPECT_LE(l.first_baseline + 0.8 * l.font_size, paper->height - paper->top + 0.01);
        EXPECT_GE(l.first_baseline - 69 * l.line_pitch - 0.157 * l.font_size, paper->bottom - 0.01);
    }
    EXPECT_FALSE(paper_of(MediaFacts{}));
}

TEST(PdfPrintout, NameComesFromThePrintoutsTitle) {
    EXPECT_EQ(printout_name("\r\n      CAPITAL NEEDS PLANNING\r\n"), "illustration");
    EXPECT_EQ(printout_name("  INSURANCE INFORMATION DATA\r\n"), "data-sheet");
    EXPECT_EQ(printout_name("CAPITAL NEEDS QUESTIONNAIRE\r\nPage 1 of 2 Pages\r\n"),
              "questionnaire-page-1");
    EXPECT_EQ(printout_name("CAPITAL NEEDS QUESTIONNAIRE\r\nPage 2 of 2 Pages\r\n"),
              "questionnaire-page-2");
    EXPECT_EQ(printout_name("| KOVAR - REGISTRATION/ORDER FORM |\r\n"), "order-form");
    EXPECT_EQ(printout_name("LINE ONE\r\n"), "printout");
}

}  // namespace
}  // namespace voldrin
