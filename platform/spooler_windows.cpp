// The real printer on Windows: each printout is one document on the user's
// default printer, drawn through GDI and handed to the print spooler.
//
// The job is the same bytes as on POSIX: lines ending in CR LF; a form feed
// starts a new page. The whole document is laid out before the spooler is
// asked for anything, and a document that fails part way is aborted before
// its end, so that the spooler prints all of it or none of it.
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
#include <memory>
#include <string>
#include <vector>

#include "console/printer.h"
#include "platform/program.h"
#include "console/terminal.h"

namespace voldrin {

namespace {

// Locations reported with a printer failure (those of the POSIX spooler).
constexpr const char* kSpoolerNotStarted = "3C00:0010";
constexpr const char* kSpoolerFailed = "3C00:0020";

// The page is laid out for 80 columns and for the longest page the planner
// prints (the current vs. proposed illustration with a short column on the
// laser set-up), so that every printout has the same type size.
constexpr int kColumns = 80;
constexpr int kLongestPage = 70;

// The longest single wait for the printing thread: Ctrl-C is seen this soon.
constexpr DWORD kLongestWaitMs = 50;

[[noreturn]] void device_timeout() {
    throw FatalError{"Device timeout", kSpoolerNotStarted};
}

[[noreturn]] void device_fault() {
    throw FatalError{"Device fault", kSpoolerFailed};
}

enum class Outcome { pending, printed, no_printer, fault };

using Page = std::vector<std::wstring>;

// The job's pages of lines. Lines end in LF (the CR before it is dropped); a
// form feed ends the page and the line it is in. A page left empty by a form
// feed at the very end is no page.
std::vector<Page> pages_of(const std::string& job) {
    std::vector<Page> pages(1);
    std::wstring line;
    bool open_line = false;
    for (size_t i = 0; i < job.size(); ++i) {
        char c = job[i];
        if (c == '\r' && i + 1 < job.size() && job[i + 1] == '\n') continue;
        if (c == '\n' || c == '\f') {
            if (c == '\n' || open_line) pages.back().push_back(line);
            line.clear();
            open_line = false;
            if (c == '\f') pages.emplace_back();
            continue;
        }
        // The planner prints single-byte characters; each maps to the code
        // point of the same number.
        line += static_cast<wchar_t>(static_cast<unsigned char>(c));
        open_line = true;
    }
    if (open_line) pages.back().push_back(line);
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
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

    // Selects a fixed-pitch font whose cell is `height` device units high;
    // false when none can be made.
    bool select_font(int height) {
        LOGFONTW spec{};
        spec.lfHeight = height;  // positive: the whole cell, leading included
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
        if (!previous || previous == HGDI_ERROR) {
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

// Where the lines go on the page, in device units.
struct Layout {
    int left = 0;
    int top = 0;
    int line_pitch = 0;
    int advance = 0;  // of every character: the columns line up whatever the font
};

// Picks the largest type with which 80 columns and `rows` lines fit the
// printable area, selects it and says where the lines go; false when no
// such type can be made.
bool lay_out(PrinterDc& dc, int rows, Layout& layout) {
    int width = GetDeviceCaps(dc.get(), HORZRES);
    int height = GetDeviceCaps(dc.get(), VERTRES);
    if (width < kColumns || height < rows) return false;
    layout.line_pitch = height / rows;
    int cell = layout.line_pitch;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (cell < 1 || !dc.select_font(cell)) return false;
        // A fixed-pitch font advances every character by the width of one.
        SIZE extent{};
        if (!GetTextExtentPoint32W(dc.get(), L"M", 1, &extent) || extent.cx <= 0) return false;
        int advance = extent.cx;
        if (advance * kColumns <= width) {
            layout.advance = advance;
            layout.left = (width - advance * kColumns) / 2;
            layout.top = 0;
            return true;
        }
        // Too wide for the paper: narrower type, the line pitch unchanged.
        cell = static_cast<int>(static_cast<long long>(cell) * width / (advance * kColumns));
    }
    return false;
}

// A printout on its way: what the printing thread draws and what came of it.
// Shared by the planner and the thread, which may outlive the planner's wait.
struct PrintRun {
    std::vector<Page> pages;
    int rows = 0;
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
    SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    std::vector<INT> advances;
    for (const Page& page : run.pages) {
        if (run.abandoned || StartPage(hdc) <= 0) return false;
        int y = layout.top;
        for (const std::wstring& line : page) {
            size_t end = line.find_last_not_of(L' ');
            if (end != std::wstring::npos) {
                advances.assign(end + 1, layout.advance);
                if (!ExtTextOutW(hdc, layout.left, y, 0, nullptr, line.c_str(),
                                 static_cast<UINT>(end + 1), advances.data())) {
                    return false;
                }
            }
            y += layout.line_pitch;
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
    if (!lay_out(dc, run.rows, layout)) return Outcome::fault;

    t_run = &run;
    SetAbortProc(dc.get(), keep_printing);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"KOVAR";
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
Outcome wait_for(HANDLE thread, PrintRun& run, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (WaitForSingleObject(thread, kLongestWaitMs) != WAIT_TIMEOUT) return run.outcome;
        if (break_requested()) {
            run.abandoned = true;
            take_break_request();  // throws BreakRequested
        }
        if (run.abandoned || Clock::now() >= deadline) {
            run.abandoned = true;
            return Outcome::pending;
        }
    }
}

}  // namespace

void SpoolerPrinter::send(const std::string& job) {
    auto run = std::make_shared<PrintRun>();
    run->pages = pages_of(job);
    size_t longest = 0;
    for (const Page& page : run->pages) longest = std::max(longest, page.size());
    run->rows = std::max<int>(kLongestPage, static_cast<int>(longest));

    auto* shared = new std::shared_ptr<PrintRun>(run);
    HANDLE thread = CreateThread(nullptr, 0, printing_thread, shared, 0, nullptr);
    Outcome outcome;
    if (thread) {
        struct Closer {
            HANDLE handle;
            ~Closer() { CloseHandle(handle); }
        } closer{thread};
        outcome = wait_for(thread, *run, timeout_);
    } else {
        delete shared;
        outcome = print_document(*run);
    }
    switch (outcome) {
        case Outcome::printed:
            return;
        case Outcome::pending:  // the timeout passed
        case Outcome::no_printer:
            device_timeout();
        case Outcome::fault:
            device_fault();
    }
    device_fault();
}

}  // namespace voldrin
