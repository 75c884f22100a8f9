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

#include "platform/page.h"
#include "platform/spooler.h"

namespace voldrin {

using PdfPage = std::vector<std::string>;

// The document: each page its lines, top to bottom; an empty or all-blank
// line is only the distance to the next. Bytes of a line are taken as
// UTF-8 where they form it, else as the DOS code page of the data files
// (437); what WinAnsiEncoding has no glyph for prints as "?".
std::string pdf_document(const Pages& pages, const PageLayout& layout, std::string_view title = {});

// A line as the content stream holds it: a PDF string, WinAnsi bytes with
// "(", ")" and "\" escaped and bytes above 126 in octal.
std::string pdf_string(std::string_view line);

// A printout's text as pages of lines. Lines end in LF (the CR before it is
// dropped); a form feed ends the page and the line it is in. A page left
// empty by a form feed at the very end is no page.
Pages pages_of_text(std::string_view text);

}  // namespace voldrin
