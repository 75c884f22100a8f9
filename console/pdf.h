// The planner's own PDF writer: pages of fixed-pitch text, nothing else.
//
// It writes what a printout needs and stops there: one base-14 font
// (Courier, not embedded, WinAnsiEncoding), one uncompressed content stream
// a page holding each printed line as one string, in order, a catalog, a
// page tree and a cross-reference table (ISO 32000-1, PDF 1.4). No images,
// no embedded fonts, no compression, no other fonts or colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voldrin {

// Where the lines go, in points (1/72 inch) from the page's lower left.
struct PdfLayout {
    double page_width = 0;
    double page_height = 0;
    double font_size = 0;
    double line_pitch = 0;
    double left = 0;            // x of each line's first column
    double first_baseline = 0;  // y of the first line's baseline
};

using PdfPage = std::vector<std::string>;

// The document: each page its lines, top to bottom; an empty or all-blank
// line is only the distance to the next. Bytes of a line are taken as
// UTF-8 where they form it, else as the DOS code page of the data files
// (437); what WinAnsiEncoding has no glyph for prints as "?".
std::string pdf_document(const std::vector<PdfPage>& pages, const PdfLayout& layout,
                         std::string_view title = {});

// A line as the content stream holds it: a PDF string, WinAnsi bytes with
// "(", ")" and "\" escaped and bytes above 126 in octal.
std::string pdf_string(std::string_view line);

// A printout's text (lines ending in CR LF or LF, a form feed between
// pages) as pages of lines.
std::vector<PdfPage> pages_of_text(std::string_view text);

}  // namespace voldrin
