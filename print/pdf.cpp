/*
 * Builds a complete PDF in memory from pages of text lines. pages_of_text cuts plain text into
 * pages, and pdf_document writes the objects one after another, noting the byte offset of each for
 * the cross-reference table at the end. Text goes through pdf_string, which decodes a line to code
 * points, maps them to WinAnsi bytes and escapes those, so the page contents are plain ASCII.
 * Positions and type size come ready-made from the PageLayout.
 */
#include "print/pdf.h"

#include <charconv>
#include <cstdio>

#include "base/utf8.h"

namespace voldrin {

namespace {

// WinAnsiEncoding's bytes 0x80 to 0x9F, by Unicode code point.
constexpr char32_t kWinAnsi80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code page 437's bytes 0x80 to 0xFF, by Unicode code point.
constexpr char32_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The WinAnsi byte of a code point; '?' where it has none.
unsigned char win_ansi(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
    if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
    for (int i = 0; i < 32; ++i) {
        // Unused slots of the table hold 0, so without the test for 0 a NUL character would match
        // the first of them. U+2013, at index 22, gives 0x96.
        if (kWinAnsi80[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
    }
    // Control characters, a tab or a stray carriage return among them, become one blank each and
    // so keep their column.
    if (c < 0x20) return ' ';
    return '?';
}

// The code points of a line: a whole UTF-8 sequence as one, any other byte
// by code page 437.
std::u32string code_points(std::string_view line) {
    std::u32string out;
    for (size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        const auto length = static_cast<size_t>(utf8::sequence_length(lead));
        char32_t c = 0;
        // Near the end of the line substr yields fewer bytes than the lead byte asks for, and the
        // cut sequence is then read byte by byte. On failure only one byte is consumed, so a valid
        // sequence right after a stray byte is still found. Both the pair C3 A9 and a lone 82 come
        // out as é.
        if (length > 1 && utf8::decode(line.substr(i, length), c)) {
            out += c;
            i += length;
        } else {
            out += kCp437[lead - 0x80];
            ++i;
        }
    }
    return out;
}

// Formats a number for PDF syntax with at most two decimals: 595.276 becomes "595.28" and 612
// stays "612". std::to_chars ignores the locale, so the decimal separator is a point, as PDF
// requires. The fixed two decimals guarantee that point, which stops the stripping of zeros before
// it reaches the whole part of 100.00.
std::string number(double value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return "0";
    std::string out(text, end);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    // A tiny negative value rounds to "-0.00" and is stripped down to "-0".
    if (out == "-0") out = "0";
    return out;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::string pdf_string(std::string_view line) {
    std::string out = "(";
    for (char32_t c : code_points(line)) {
        const unsigned char b = win_ansi(c);
        // Unescaped, a parenthesis could end or unbalance the string, and a backslash would start
        // an escape.
        if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x7F) {
            // Room for the backslash, three digits and the terminator. Three digits are written
            // every time, so a digit following in the text is not taken into the escape: 0xE9
            // gives \351.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", b);
            out += octal;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out + ")";
}

// Splits text into lines at line feeds and into pages at form feeds. The result has at least one
// page, which is without lines for empty text.
Pages pages_of_text(std::string_view text) {
    Pages pages(1);
    std::string line;
    bool open_line = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Drops only a carriage return directly before a line feed; others stay in the line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\f') {
            // A line feed ends a line even if it is empty, but a form feed does so only if
            // characters are pending. "A\n\fB" therefore gives a first page of one line, not two.
            if (c == '\n' || open_line) pages.back().push_back(line);
            line.clear();
            open_line = false;
            if (c == '\f') pages.emplace_back();
            continue;
        }
        line += c;
        open_line = true;
    }
    if (open_line) pages.back().push_back(line);
    // A form feed at the very end opens a page that nothing follows; it is dropped so that no
    // blank sheet is printed.
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
}

std::string pdf_document(const Pages& pages, const PageLayout& layout, std::string_view title) {
    // Objects: 1 catalog, 2 page tree, 3 font, 4 document information, then
    // each page and its content stream.
    const size_t count = 4 + 2 * pages.size();
    // Indexed by object number; slot 0 is unused, since object 0 is the free entry that the table
    // writes by itself.
    std::vector<size_t> offsets(count + 1, 0);
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Must be called just before an object's body is appended, because it records the current
    // length of out as the object's offset.
    auto begin = [&](size_t object) {
        offsets[object] = out.size();
        out += std::to_string(object) + " 0 obj\n";
    };
    begin(1);
    out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin(2);
    out += "<< /Type /Pages /Kids [";
    for (size_t i = 0; i < pages.size(); ++i) {
        // Page i is object 5 + 2i and its content stream the next one, so two pages are objects 5
        // and 7 with streams 6 and 8. The page loop below has to use the same numbering.
        out += (i ? " " : "") + std::to_string(5 + 2 * i) + " 0 R";
    }
    out += "] /Count " + std::to_string(pages.size()) + " >>\nendobj\n";
    begin(3);
    out +=
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\n"
        "endobj\n";
    begin(4);
    out += "<< /Producer (VOLDRIN)";
    if (!title.empty()) out += " /Title " + pdf_string(title);
    out += " >>\nendobj\n";
    const std::string media =
        "[0 0 " + number(layout.page_width) + " " + number(layout.page_height) + "]";
    for (size_t i = 0; i < pages.size(); ++i) {
        const size_t page = 5 + 2 * i;
        begin(page);
        out += "<< /Type /Page /Parent 2 0 R /MediaBox " + media +
               " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(page + 1) +
               " 0 R >>\nendobj\n";
        // One line after the other, T* moving down by the line pitch.
        std::string content = "BT\n/F1 " + number(layout.font_size) + " Tf\n" +
                              number(layout.line_pitch) + " TL\n" + number(layout.left) + " " +
                              number(layout.first_baseline) + " Td\n";
        const PdfPage& lines = pages[i];
        // Blank lines at the foot of the page are left out, as nothing after them depends on their
        // position.
        size_t last = lines.size();
        while (last > 0 && blank(lines[last - 1])) --last;
        for (size_t l = 0; l < last; ++l) {
            // Td has already placed the first line, so the move down comes before each later one.
            // A blank line still moves down but draws nothing, which keeps the lines below it in
            // place.
            if (l > 0) content += "T*\n";
            if (!blank(lines[l])) content += pdf_string(lines[l]) + " Tj\n";
        }
        content += "ET\n";
        begin(page + 1);
        // The stream is built in full first because its length in bytes has to be written ahead of
        // it.
        out += "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "endstream\nendobj\n";
    }
    // Taken before the table is appended: startxref must give the offset of the word xref itself.
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n";
    for (size_t object = 1; object <= count; ++object) {
        char entry[24];
        // Each entry must be exactly 20 bytes, as readers find entries by position; the blank
        // before the newline makes up the count.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[object]);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(count + 1) +
           " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace voldrin
