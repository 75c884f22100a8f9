#include "print/pdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "print/page_layout.h"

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
    const PageLayout layout = layout_on(*paper_named("letter"));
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

}  // namespace
}  // namespace voldrin
