// Program start on Windows: the standard handles, the executable's directory
// and the hand-over to the other program.
//
// Windows has no exec, so a hand-over cannot replace the running process.
// Instead the first program of a session becomes the session's anchor at its
// first hand-over: it gives the terminal back, starts the next program as its
// child and waits for it. Every later program hands over by writing the next
// program's name into a pipe the anchor gave it and ending; the anchor then
// starts that one. So a session never has more than two planner processes
// (the anchor and the running program), however many hand-overs it makes.
// The anchor reads no input (the running program inherits standard input and
// reads it without read-ahead, so nothing typed or piped is lost), Ctrl-C
// and Ctrl-Break do not end it (the console handler of the terminal layer
// takes them), and it ends with the exit status of the session's last
// program.
//
// A program the anchor started writes into the pipe at every end of its
// own: the next program's name at a hand-over, the end mark when it ends
// the session (at exit, whatever its status). A pipe that closes with
// nothing in it means that the program ended without either, killed or
// crashed: the anchor then puts back the console's modes as it found them,
// which the program had changed, says so on standard error and ends with
// status 1, so that a session that did not end normally never ends with 0.
//
// No program outlives its session: the anchor puts each program it starts
// into a job object that ends them when it is closed, which Windows does
// when the anchor ends, however it ends (Task Manager's End task included).
// Where no job can be had, the program watches the anchor itself and ends
// at once when it is gone. Either way the session's lock goes with it, and
// nothing of the session runs on in the folder.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clean_end.h"
#include "platform/hand_over_values.h"
#include "platform/program.h"
#include "platform/utf16_windows.h"

namespace voldrin {

namespace {

// Names, in the environment of a program the anchor starts, the inherited
// handle of the pipe its hand-over request goes into.
using hand_over::kHandOverPipe;

// The longest program name a hand-over request carries.
constexpr DWORD kMaxRequest = 64;

// What a program started by an anchor writes into the pipe when it ends the
// session: no program's name.
constexpr std::string_view kEndMark = ".";

// Names, in the same environment, an inherited handle of the anchor's own
// process, which the program watches.
using hand_over::kAnchorProcess;

// The write end of the anchor's pipe when this program was started by an
// anchor; null in the first program of a session.
HANDLE g_handover_pipe = nullptr;

// A handle from the environment, by its number; null when there is none.
HANDLE handle_named_by(const char* name) {
    const std::wstring variable_name = to_utf16(name);
    const wchar_t* variable = variable_name.c_str();
    wchar_t value[32];
    DWORD n = ::GetEnvironmentVariableW(variable, value, 32);
    if (n == 0) return nullptr;
    ::SetEnvironmentVariableW(variable, nullptr);
    if (n >= 32) return nullptr;
    wchar_t* end = nullptr;
    unsigned long long number = std::wcstoull(value, &end, 10);
    if (end == value || *end != L'\0' || number == 0) return nullptr;
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
}

// The anchor has ended: this program goes at once, as the job would end it.
DWORD WINAPI watch_anchor(void* anchor) {
    if (::WaitForSingleObject(anchor, INFINITE) == WAIT_OBJECT_0) {
        ::TerminateProcess(::GetCurrentProcess(), kExitFatalError);
    }
    return 0;
}

// Watches the anchor named in the environment, when it is a process that
// still runs (a claim of the environment is checked, not trusted).
void take_anchor() {
    HANDLE anchor = handle_named_by(kAnchorProcess);
    if (!anchor || ::GetProcessId(anchor) == 0 ||
        ::GetProcessId(anchor) == ::GetCurrentProcessId()) {
        return;
    }
    ::SetHandleInformation(anchor, HANDLE_FLAG_INHERIT, 0);
    if (::WaitForSingleObject(anchor, 0) != WAIT_TIMEOUT) {
        ::TerminateProcess(::GetCurrentProcess(), kExitFatalError);
    }
    HANDLE thread = ::CreateThread(nullptr, 0, watch_anchor, anchor, 0, nullptr);
    if (thread) ::CloseHandle(thread);
}

// The job of the session's programs, made by the anchor at its first
// hand-over: closed, it ends every process in it. Null where none can be
// made.
HANDLE session_job() {
    static HANDLE job = [] {
        HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        if (!made) return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits)) {
            ::CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

// The anchor's own process, inheritable, for the programs it starts.
HANDLE anchor_for_children() {
    static HANDLE self = [] {
        HANDLE duplicate = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(),
                               &duplicate, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE,
                               0)) {
            return HANDLE(nullptr);
        }
        return duplicate;
    }();
    return self;
}

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring program_path(std::string_view name) {
    return to_utf16(executable_directory() + "\\" + std::string(name) + ".exe");
}

// A program file is there. A lookup that fails other than with "not found"
// (the system short of resources for a moment) is made again a few times.
bool is_program_file(const std::wstring& path) {
    for (DWORD attempt = 1;; ++attempt) {
        DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        DWORD error = ::GetLastError();
        if (attempt == 3 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return false;
        }
        ::Sleep(50 * attempt);
    }
}

// Writes the end mark into the pipe, once, at the program's exit.
void write_end_mark() {
    if (!g_handover_pipe) return;  // there is no anchor, or the program handed over
    DWORD written = 0;
    ::WriteFile(g_handover_pipe, kEndMark.data(), static_cast<DWORD>(kEndMark.size()), &written,
                nullptr);
    ::CloseHandle(g_handover_pipe);
    g_handover_pipe = nullptr;
}

// Takes over the pipe named in the environment, if an anchor started us. The
// name is removed from the environment and the handle made private, so that
// no process this one starts can hand over in its place. The end mark goes
// into it at exit.
void take_handover_pipe() {
    take_anchor();
    HANDLE handle = handle_named_by(kHandOverPipe);
    if (!handle || ::GetFileType(handle) != FILE_TYPE_PIPE) return;
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    g_handover_pipe = handle;
    std::atexit(write_end_mark);
}

// A missing standard handle is replaced by the null device, so that a
// closed standard input reads as end of input and output goes nowhere.
void ensure_standard_handle(DWORD which, DWORD access) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null);
}

struct Started {
    HANDLE process;
    HANDLE request;  // read end of the pipe the program may hand over through
};

// Starts the program with our standard handles and a fresh hand-over pipe.
bool start_child(const std::wstring& path, Started& started) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    set_session_value(kHandOverPipe, std::to_string(reinterpret_cast<uintptr_t>(write_end)));
    if (HANDLE self = anchor_for_children()) {
        set_session_value(kAnchorProcess, std::to_string(reinterpret_cast<uintptr_t>(self)));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring command_line = L"\"" + path + L"\"";
    // Started suspended, so that it is in the job before it runs.
    BOOL ok = ::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
    clear_session_value(kHandOverPipe);
    clear_session_value(kAnchorProcess);
    ::CloseHandle(write_end);
    if (!ok) {
        ::CloseHandle(read_end);
        return false;
    }
    if (HANDLE job = session_job()) ::AssignProcessToJobObject(job, process.hProcess);
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    started = {process.hProcess, read_end};
    return true;
}

// Starts the program; a start that fails while its file is there is tried
// again a few times, since a start can fail for a moment when the system is
// short of resources (seen under Wine on a loaded machine), and a session
// must not end over it.
bool start_child_retrying(const std::wstring& path, Started& started) {
    for (DWORD attempt = 1;; ++attempt) {
        if (start_child(path, started)) return true;
        if (attempt == 5 || !is_program_file(path)) return false;
        ::Sleep(100 * attempt);
    }
}

// What the program wrote into the pipe before it ended: the next program's
// name, the end mark, or "" when it ended without writing (killed, crashed).
std::string request_of(HANDLE pipe) {
    std::string request;
    char buffer[kMaxRequest];
    DWORD n = 0;
    while (request.size() < kMaxRequest && ::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) &&
           n > 0) {
        request.append(buffer, n);
    }
    return request;
}

// The console's modes of standard input and output, where they are a console.
struct ConsoleModes {
    DWORD input = 0;
    DWORD output = 0;
    bool have_input = false;
    bool have_output = false;
};

ConsoleModes console_modes() {
    ConsoleModes modes;
    modes.have_input = ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &modes.input);
    modes.have_output = ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &modes.output);
    return modes;
}

void put_back(const ConsoleModes& modes) {
    if (modes.have_input) ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), modes.input);
    if (modes.have_output) ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), modes.output);
}

// This program's name: its file's, without the directory and ".exe".
std::string own_name() {
    std::wstring path = module_path();
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (name.size() > 4 && ::lstrcmpiW(name.c_str() + name.size() - 4, L".exe") == 0) {
        name.resize(name.size() - 4);
    }
    return to_utf8(name);
}

// The program the anchor started ended without ending the session or
// handing over: the console as the anchor found it, one line on standard
// error, and status 1.
[[noreturn]] void end_after_abnormal_end(const ConsoleModes& found, const std::string& program,
                                         DWORD status) {
    put_back(found);
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    std::string line;
    // On a console the program may have left the cursor within a line.
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (::GetConsoleScreenBufferInfo(error, &screen) && screen.dwCursorPosition.X != 0) line = "\n";
    char code[16];
    std::snprintf(code, sizeof code, status < 256 ? "%lu" : "0x%08lX",
                  static_cast<unsigned long>(status));
    line += own_name() + ": " + program + " ended abnormally (exit code " + code + ")\n";
    DWORD written = 0;
    ::WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::ExitProcess(kExitFatalError);
}

// The anchor: runs the session's programs one after another until one ends
// without handing over, then ends with its exit status.
[[noreturn]] void anchor_session(HandOverConsole& console, std::string_view first,
                                 std::wstring path) {
    std::string name(first);
    std::string requester;
    // The terminal layer has given the console back as it found it.
    const ConsoleModes found = console_modes();
    // The session lock stays with the anchor; every program it starts
    // inherits its handle (the caller passed it on).
    for (bool first_start = true;; first_start = false) {
        Started started{};
        if (!start_child_retrying(path, started)) {
            if (first_start) {
                throw FatalError(fatal::kStartFailed);
            }
            // Present a moment ago, gone now: the program that asked for it
            // has ended already, so the report is given here in its name.
            console.report_fatal(requester, FatalError(fatal::kStartFailed));
            console.release_terminal();
            run_clean_end_hook();
            ::ExitProcess(kExitFatalError);
        }
        ::WaitForSingleObject(started.process, INFINITE);
        DWORD status = kExitFatalError;
        ::GetExitCodeProcess(started.process, &status);
        ::CloseHandle(started.process);
        std::string next = request_of(started.request);
        ::CloseHandle(started.request);
        if (next == kEndMark) {
            run_clean_end_hook();
            ::ExitProcess(status);
        }
        if (next.empty()) end_after_abnormal_end(found, name, status);
        requester = name;
        name = next;
        path = program_path(name);
    }
}

}  // namespace

void ensure_standard_descriptors() {
    ensure_standard_handle(STD_INPUT_HANDLE, GENERIC_READ);
    ensure_standard_handle(STD_OUTPUT_HANDLE, GENERIC_WRITE);
    ensure_standard_handle(STD_ERROR_HANDLE, GENERIC_WRITE);
    // The bytes written and read are the POSIX build's: no CR LF translation
    // by the C runtime, should anything go through its descriptors.
    for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
    take_handover_pipe();
}

std::string executable_directory() {
    std::wstring exe = module_path();
    size_t slash = exe.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".";
    return to_utf8(std::wstring_view(exe).substr(0, slash));
}

// The anchor starts every program of the session after the first with the
// hand-over pipe.
bool started_by_hand_over() {
    return g_handover_pipe != nullptr ||
           ::GetEnvironmentVariableW(to_utf16(kHandOverPipe).c_str(), nullptr, 0) > 0;
}

// Each program is started by the anchor, from the anchor's environment: a
// value set here would not reach the next one.
bool pass_on_value(const char*, const std::string&) {
    return false;
}

void withdraw_value(const char*) {}

std::optional<std::string> take_passed_on_value(const char*) {
    return std::nullopt;
}

void set_session_value(const char* name, const std::string& value) {
    ::SetEnvironmentVariableW(to_utf16(name).c_str(), to_utf16(value).c_str());
}

void clear_session_value(const char* name) {
    ::SetEnvironmentVariableW(to_utf16(name).c_str(), nullptr);
}

std::optional<std::string> take_session_value(const char* name) {
    const std::wstring variable = to_utf16(name);
    wchar_t value[128];
    DWORD n = ::GetEnvironmentVariableW(variable.c_str(), value, 128);
    if (n == 0 || n >= 128) return std::nullopt;
    ::SetEnvironmentVariableW(variable.c_str(), nullptr);
    return to_utf8(std::wstring_view(value, n));
}

void start_program(HandOverConsole& console, std::string_view name) {
    std::wstring path = program_path(name);
    if (!is_program_file(path)) throw FatalError(fatal::kStartFailed);
    console.release_terminal();
    if (g_handover_pipe) {
        DWORD written = 0;
        ::WriteFile(g_handover_pipe, name.data(), static_cast<DWORD>(name.size()), &written,
                    nullptr);
        ::CloseHandle(g_handover_pipe);
        g_handover_pipe = nullptr;
        ::ExitProcess(kExitNormal);
    }
    anchor_session(console, name, path);
}

}  // namespace voldrin
