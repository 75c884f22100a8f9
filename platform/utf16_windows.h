// Text at the Windows API: the planner's strings are UTF-8 (its names are
// ASCII), the API's wide strings UTF-16. Bytes that are not UTF-8 become
// U+FFFD, and unpaired surrogates likewise, so that neither way fails.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace voldrin {

inline std::wstring to_utf16(std::string_view text) {
    if (text.empty()) return {};
    int size = static_cast<int>(text.size());
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

inline std::string to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    int size = static_cast<int>(text.size());
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace voldrin
