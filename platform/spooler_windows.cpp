// The real printer on Windows: each printout is one document on the user's
// default printer, drawn through GDI and handed to the print spooler; or one
// PDF file in a folder.
//
// The job is the printout's pages of lines, laid out by the print layer's
// rule on the printer's own paper and printable area, as a PDF is on a
// destination's. The whole document is laid out before the spooler is asked
// for anything, and a document that fails part way is aborted before its
// end, so that the spooler prints all of it or none of it.
//
// The document is drawn on a thread of its own, so that a spooler that does
// not answer (a printer printed to directly, whose port hangs) cannot hold
// the planner: after the spooler timeout, or at Ctrl-C, the planner goes on
// without that thread and the document is abandoned. GDI's abort procedure,
// which it calls while it hands the pages on, then cancels the document, and
// a document not ended yet is aborted instead.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "platform/utf16_windows.h"

namespace voldrin {

namespace {

// HGDI_ERROR, (HANDLE)-1, without the macro, whose 0xFFFFFFFF changes sign on
// its way to a handle.
const HGDIOBJ kGdiError = reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1));

// The longest single wait for the printing thread: Ctrl-C is seen this soon.
constexpr DWORD kLongestWaitMs = 50;

enum class Outcome { pending, printed, no_printer, fault };

using Page = std::vector<std::wstring>;

// The job's pages of lines. The planner prints single-byte characters; each
// maps to the code point of the same number.
std::vector<Page> wide_pages(const Pages& pages) {
    std::vector<Page> wide;
    for (const std::vector<std::string>& lines : pages) {
        Page& page = wide.emplace_back();
        for (const std::string& line : lines) {
            std::wstring text;
            for (char c : line) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
            page.push_back(text);
        }
    }
    return wide;
}

// The default printer's name; empty when the user has none.
std::wstring default_printer() {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return {};
    name.resize(wcsnlen(name.c_str(), name.size()));
    return name;
}

// A printer device context, deleted when it goes out of scope.
class PrinterDc {
  public:
    explicit PrinterDc(const std::wstring& printer)
        : dc_(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr)) {}
    ~PrinterDc() {
        if (font_) {
            SelectObject(dc_, previous_font_);
            DeleteObject(font_);
        }
        if (dc_) DeleteDC(dc_);
    }
    PrinterDc(const PrinterDc&) = delete;
    PrinterDc& operator=(const PrinterDc&) = delete;

    HDC get() const { return dc_; }

    // Selects a fixed-pitch font whose em (the character height, without
    // the leading a cell adds) is `height` device units; false when none can
    // be made.
    bool select_font(int height) {
        LOGFONTW spec{};
        spec.lfHeight = -height;  // negative: the em, as a PDF's type size
        spec.lfWeight = FW_NORMAL;
        spec.lfCharSet = ANSI_CHARSET;
        spec.lfOutPrecision = OUT_TT_PRECIS;
        spec.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        spec.lfQuality = DEFAULT_QUALITY;
        spec.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        wcscpy(spec.lfFaceName, L"Courier New");
        HFONT font = CreateFontIndirectW(&spec);
        if (!font) return false;
        HGDIOBJ previous = SelectObject(dc_, font);
        if (!previous || previous == kGdiError) {
            DeleteObject(font);
            return false;
        }
        if (font_) {
            DeleteObject(font_);
        } else {
            previous_font_ = previous;
        }
        font_ = font;
        return true;
    }

  private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_font_ = nullptr;
};

// Where the lines go on the page, in device units from the printable
// area's top left.
struct Layout {
    double left = 0;  // of a line's first character
    double first_baseline = 0;
    double line_pitch = 0;
    double advance = 0;  // of every character: the columns line up whatever the font
    int font_height = 0;
};

// The printer's paper and printable area in points. Margins of 0 all round
// are none declared, and half an inch each, as for a PDF.
Paper printer_paper(HDC dc, double dpi_x, double dpi_y) {
    const double width = GetDeviceCaps(dc, HORZRES);
    const double height = GetDeviceCaps(dc, VERTRES);
    double physical_width = GetDeviceCaps(dc, PHYSICALWIDTH);
    double physical_height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    if (physical_width < width || physical_height < height) {
        physical_width = width;
        physical_height = height;
    }
    const double offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const double offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    Paper paper;
    paper.width = physical_width * 72 / dpi_x;
    paper.height = physical_height * 72 / dpi_y;
    const double left = offset_x * 72 / dpi_x;
    const double top = offset_y * 72 / dpi_y;
    const double right = (physical_width - offset_x - width) * 72 / dpi_x;
    const double bottom = (physical_height - offset_y - height) * 72 / dpi_y;
    if (left > 0 || top > 0 || right > 0 || bottom > 0) {
        paper.left = left;
        paper.top = top;
        paper.right = right > 0 ? right : 0;
        paper.bottom = bottom > 0 ? bottom : 0;
    }
    return paper;
}

// Lays the pages out on the printer's paper by the print layer's rule,
// selects the type and says where the lines go; false when no such type can
// be made.
bool lay_out(PrinterDc& dc, const Pages& pages, LayoutRule rule, Layout& layout) {
    const double dpi_x = GetDeviceCaps(dc.get(), LOGPIXELSX);
    const double dpi_y = GetDeviceCaps(dc.get(), LOGPIXELSY);
    if (dpi_x <= 0 || dpi_y <= 0 || !rule) return false;
    const Paper paper = printer_paper(dc.get(), dpi_x, dpi_y);
    const PageLayout page = rule(paper, pages);
    const double offset_x = GetDeviceCaps(dc.get(), PHYSICALOFFSETX);
    const double offset_y = GetDeviceCaps(dc.get(), PHYSICALOFFSETY);
    layout.left = page.left * dpi_x / 72 - offset_x;
    layout.first_baseline = (page.page_height - page.first_baseline) * dpi_y / 72 - offset_y;
    layout.line_pitch = page.line_pitch * dpi_y / 72;
    layout.advance = page.font_size * kCourierAdvance * dpi_x / 72;
    layout.font_height = static_cast<int>(page.font_size * dpi_y / 72 + 0.5);
    if (layout.font_height < 1 || layout.advance <= 0) return false;
    return dc.select_font(layout.font_height);
}

// A printout on its way: what the printing thread draws and what came of it.
// Shared by the planner and the thread, which may outlive the planner's wait.
struct PrintRun {
    Pages lines;
    std::vector<Page> pages;
    LayoutRule rule = nullptr;
    std::wstring title;
    std::atomic<bool> abandoned{false};
    std::atomic<Outcome> outcome{Outcome::pending};
};

// The run the printing thread works on, for its abort procedure.
thread_local PrintRun* t_run = nullptr;

// Called by GDI while it spools: FALSE cancels the document.
BOOL CALLBACK keep_printing(HDC, int) {
    return t_run && !t_run->abandoned.load() ? TRUE : FALSE;
}

// Draws the pages into the open document; false on the first failure, or
// when the planner has stopped waiting.
bool draw(PrinterDc& dc, const PrintRun& run, const Layout& layout) {
    HDC hdc = dc.get();
    SetBkMode(hdc, TRANSPARENT);
    SetTextAlign(hdc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    // Each character at its own column, rounded once: no rounding adds up
    // along a line.
    const auto column_x = [&](size_t column) {
        return static_cast<int>(layout.left + static_cast<double>(column) * layout.advance + 0.5);
    };
    std::vector<INT> advances;
    for (const Page& page : run.pages) {
        if (run.abandoned || StartPage(hdc) <= 0) return false;
        for (size_t row = 0; row < page.size(); ++row) {
            const std::wstring& line = page[row];
            size_t end = line.find_last_not_of(L' ');
            if (end == std::wstring::npos) continue;
            advances.resize(end + 1);
            for (size_t c = 0; c <= end; ++c) advances[c] = column_x(c + 1) - column_x(c);
            const int y = static_cast<int>(layout.first_baseline +
                                           static_cast<double>(row) * layout.line_pitch + 0.5);
            if (!ExtTextOutW(hdc, column_x(0), y, 0, nullptr, line.c_str(),
                             static_cast<UINT>(end + 1), advances.data())) {
                return false;
            }
        }
        if (EndPage(hdc) <= 0) return false;
    }
    return !run.abandoned;
}

Outcome print_document(PrintRun& run) {
    std::wstring printer = default_printer();
    if (printer.empty()) return Outcome::no_printer;
    PrinterDc dc(printer);
    if (!dc.get()) return Outcome::no_printer;
    Layout layout;
    if (!lay_out(dc, run.lines, run.rule, layout)) return Outcome::fault;

    t_run = &run;
    SetAbortProc(dc.get(), keep_printing);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = run.title.c_str();
    if (StartDocW(dc.get(), &document) <= 0) return Outcome::fault;
    if (!draw(dc, run, layout)) {
        // Nothing of a document that failed part way is printed.
        AbortDoc(dc.get());
        return Outcome::fault;
    }
    return EndDoc(dc.get()) > 0 ? Outcome::printed : Outcome::fault;
}

DWORD WINAPI printing_thread(void* parameter) {
    std::unique_ptr<std::shared_ptr<PrintRun>> run(
        static_cast<std::shared_ptr<PrintRun>*>(parameter));
    (*run)->outcome = print_document(**run);
    return 0;
}

// Waits for the printing thread until it is done, the timeout has passed or
// Ctrl-C is pressed; in the last two cases the run is abandoned.
Outcome wait_for(HANDLE thread, PrintRun& run, std::chrono::milliseconds timeout,
                 BreakCheck break_requested, bool& interrupted) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (WaitForSingleObject(thread, kLongestWaitMs) != WAIT_TIMEOUT) return run.outcome;
        if (break_requested && break_requested()) {
            run.abandoned = true;
            interrupted = true;
            return Outcome::pending;
        }
        if (run.abandoned || Clock::now() >= deadline) {
            run.abandoned = true;
            return Outcome::pending;
        }
    }
}

}  // namespace

SpoolResult spool_job(const SpoolJob& job, std::chrono::milliseconds timeout,
                      BreakCheck break_requested, const std::function<void()>& while_printing) {
    auto run = std::make_shared<PrintRun>();
    run->lines = job.pages;
    run->pages = wide_pages(job.pages);
    run->rule = job.layout_rule;
    run->title = to_utf16(job.title.empty() ? std::string("KOVAR") : job.title);

    auto* shared = new std::shared_ptr<PrintRun>(run);
    HANDLE thread = CreateThread(nullptr, 0, printing_thread, shared, 0, nullptr);
    Outcome outcome;
    bool interrupted = false;
    if (thread) {
        struct Closer {
            HANDLE handle;
            ~Closer() { CloseHandle(handle); }
        } closer{thread};
        if (while_printing) while_printing();
        outcome = wait_for(thread, *run, timeout, break_requested, interrupted);
    } else {
        delete shared;
        outcome = print_document(*run);
        if (while_printing) while_printing();
    }
    if (interrupted) return SpoolResult::interrupted;
    switch (outcome) {
        case Outcome::printed:
            return SpoolResult::sent;
        case Outcome::pending:  // the timeout passed
            return SpoolResult::timed_out;
        case Outcome::no_printer:
            return SpoolResult::not_started;
        case Outcome::fault:
            break;
    }
    return SpoolResult::failed;
}

std::string print_folder() {
    const DWORD size = GetEnvironmentVariableW(L"VOLDRIN_PRINT_TO", nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"VOLDRIN_PRINT_TO", value.data(), size);
    value.resize(n);
    return to_utf8(value);
}

void set_print_folder(const std::string& folder) {
    SetEnvironmentVariableW(L"VOLDRIN_PRINT_TO", to_utf16(folder).c_str());
}

std::string print_folder_problem(const std::string& folder) {
    const std::wstring path = to_utf16(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "does not exist";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "is not a folder";
    // The folder's access list decides: a file made there and removed as
    // its handle closes.
    const std::wstring probe =
        path + L"\\~voldrin-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "cannot be written";
    CloseHandle(file);
    return "";
}

std::string local_time_stamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    return text;
}

}  // namespace voldrin
