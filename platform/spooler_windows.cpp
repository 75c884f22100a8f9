// The real printer on Windows: each printout is one document on the user's
// default printer, drawn through GDI and handed to the print spooler; or one
// PDF file in a folder.
//
// The job is the printout's text as the planner prints it (the plain-text
// job of POSIX): lines ending in CR LF; a form feed starts a new page. The whole document is laid
// out before the spooler is asked for anything, and a document that fails part way is aborted
// before its end, so that the spooler prints all of it or none of it.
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

// The page is laid out for 80 columns and for the longest page the planner
// prints (the current vs. proposed illustration with a short column on the
// laser set-up), so that every printout has the same type size.
constexpr int kColumns = 80;
constexpr int kLongestPage = 70;

// The longest single wait for the printing thread: Ctrl-C is seen this soon.
constexpr DWORD kLongestWaitMs = 50;

enum class Outcome { pending, printed, no_printer, fault };

using Page = std::vector<std::wstring>;

// The job's pages of lines (printout_pages). The planner prints single-byte
// characters; each maps to the code point of the same number.
std::vector<Page> pages_of(const std::string& job) {
    std::vector<Page> pages;
    for (const std::vector<std::string>& lines : printout_pages(job)) {
        Page& page = pages.emplace_back();
        for (const std::string& line : lines) {
            std::wstring wide;
            for (char c : line) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
            page.push_back(wide);
        }
    }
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

bool write_whole(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return FlushFileBuffers(file) != 0;
}

}  // namespace

bool spooler_takes_pdf() {
    return false;
}

SpoolResult spool_job(const std::function<std::string()>& make_job,
                      std::chrono::milliseconds timeout, BreakCheck break_requested,
                      const std::function<void()>& while_printing) {
    auto run = std::make_shared<PrintRun>();
    run->pages = pages_of(make_job());
    size_t longest = 0;
    for (const Page& page : run->pages) longest = std::max(longest, page.size());
    run->rows = std::max<int>(kLongestPage, static_cast<int>(longest));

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

// The file is written under a temporary name in the folder, then moved to
// its own name, which fails when that is taken: no file is ever replaced,
// and none appears in part.
SpoolResult write_printout_file(const std::string& folder, const std::string& stem,
                                const std::string& bytes, std::string& written) {
    const std::wstring dir = to_utf16(folder);
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return SpoolResult::failed;
    }
    std::wstring base = dir;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    const std::wstring temporary =
        base + L"." + to_utf16(stem) + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SpoolResult::failed;
    const bool whole = write_whole(file, bytes);
    const bool closed = CloseHandle(file) != 0;
    if (!whole || !closed) {
        DeleteFileW(temporary.c_str());
        return SpoolResult::failed;
    }
    for (int attempt = 1; attempt < 10000; ++attempt) {
        std::wstring name = base + to_utf16(stem);
        if (attempt > 1) name += L"-" + std::to_wstring(attempt);
        name += L".pdf";
        // Without MOVEFILE_REPLACE_EXISTING the move fails on a name taken.
        if (MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
            written = to_utf8(name);
            return SpoolResult::sent;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
    }
    DeleteFileW(temporary.c_str());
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
    std::snprintf(text, sizeof text, "%04u-%02u-%02u-%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute);
    return text;
}

}  // namespace voldrin
