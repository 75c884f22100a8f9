// The Windows build for the tests that run it under Wine beside the POSIX
// build. The Windows programs are found through VOLDRIN_WINDOWS_BUILD (the
// directory holding VOLDRIN.exe and VOLDRINM.exe) and run with VOLDRIN_WINE
// (default: wine on PATH), in the Wine prefix the environment names
// (WINEPREFIX). Without VOLDRIN_WINDOWS_BUILD these tests are skipped, unless
// VOLDRIN_WINDOWS_REQUIRED is set, as tools/test_windows.sh does.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace voldrin::test {

inline std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The Windows build, or a reason why it cannot run here.
struct WindowsBuild {
    std::string directory;
    std::string wine;
    std::string missing;
};

inline WindowsBuild windows_build() {
    WindowsBuild build{environment("VOLDRIN_WINDOWS_BUILD"), environment("VOLDRIN_WINE"), ""};
    if (build.wine.empty()) build.wine = "wine";
    if (build.directory.empty()) {
        build.missing = "VOLDRIN_WINDOWS_BUILD is not set (tools/test_windows.sh sets it)";
    } else if (!std::filesystem::exists(build.directory + "/VOLDRIN.exe") ||
               !std::filesystem::exists(build.directory + "/VOLDRINM.exe")) {
        build.missing = "no VOLDRIN.exe and VOLDRINM.exe in " + build.directory;
    } else if (build.wine.find('/') == std::string::npos) {
        // The programs run with PATH set to the test's own directory first;
        // Wine is named by its full path.
        std::string found;
        std::string path = environment("PATH");
        for (size_t at = 0; at <= path.size();) {
            size_t colon = std::min(path.find(':', at), path.size());
            std::string candidate = path.substr(at, colon - at) + "/" + build.wine;
            if (::access(candidate.c_str(), X_OK) == 0) {
                found = candidate;
                break;
            }
            at = colon + 1;
        }
        if (found.empty()) build.missing = build.wine + " is not on PATH";
        build.wine = found;
    }
    if (build.missing.empty()) {
        // The first program Wine starts starts Wine's own services too, which
        // would keep that program's output open long after it ended: they
        // are started once here, away from any test's pipes.
        static const bool started =
            std::system(("'" + build.wine + "' cmd /c exit </dev/null >/dev/null 2>&1").c_str()) ==
            0;
        if (!started) build.missing = build.wine + " cannot run cmd /c exit";
    }
    return build;
}

// Skips the Windows side with the reason, or fails where it is required.
#define REQUIRE_WINDOWS_BUILD(build)                                                         \
    do {                                                                                     \
        if (!(build).missing.empty()) {                                                      \
            if (!environment("VOLDRIN_WINDOWS_REQUIRED").empty()) FAIL() << (build).missing; \
            GTEST_SKIP() << (build).missing;                                                 \
        }                                                                                    \
    } while (0)

// The pair copied into `bin` and a script there that runs the Windows module
// under Wine, as a test runs a program: its path.
inline std::string windows_module_runner(const TempDir& bin, const WindowsBuild& build) {
    for (const char* program : {"VOLDRIN.exe", "VOLDRINM.exe"}) {
        std::filesystem::copy_file(build.directory + "/" + program, bin.file(program));
    }
    bin.write("run", "#!/bin/sh\nexec '" + build.wine + "' '" + bin.file("VOLDRINM.exe") + "'\n");
    ::chmod(bin.file("run").c_str(), 0755);
    ::chmod(bin.path().c_str(), 0755);
    return bin.file("run");
}

}  // namespace voldrin::test
