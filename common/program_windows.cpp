// Program start on Windows: the standard handles, the executable's directory
// and the hand-over to the other program.
#include "common/program.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/console.h"

namespace voldrin {

namespace {

// Location reported when the other program cannot be started.
constexpr const char* kStartFailed = "2B00:0010";

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    // The first call only measures. The length passed leaves out the terminating null, so n counts
    // none either and the string comes out exactly as long as its text.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n proves
        // it whole; otherwise the buffer doubles, from 260 to 520 characters and on.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

void ensure_standard_descriptors() {
    // The bytes written and read are the POSIX build's: no CR LF translation.
    for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
}

std::string executable_directory() {
    std::wstring exe = module_path();
    size_t slash = exe.find_last_of(L"\\/");
    // An empty path, from a failed lookup, also has no separator and ends up as the current
    // directory.
    if (slash == std::wstring::npos) return ".";
    return narrow(exe.substr(0, slash));
}

void start_program(Console& console, std::string_view name) {
    console.release_terminal();
    std::wstring path = widen(executable_directory() + "\\" + std::string(name) + ".exe");
    // The quotes keep a path with spaces as one argument. CreateProcessW may write into its
    // command line, so it gets a string that can be changed.
    std::wstring command_line = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &process)) {
        throw FatalError{"File not found", kStartFailed};
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // This process stays until the new program has ended and then exits with its status, so
    // whoever waits for this one sees the outcome of the whole chain.
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::ExitProcess(status);
}

}  // namespace voldrin
