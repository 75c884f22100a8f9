// Bin directories holding one real program and a stand-in for the other:
// each program looks for the other in its own directory and starts it there.
// Header only: the program paths come from the test binary's build.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace voldrin::test {

// VOLDRINM copied beside a stand-in VOLDRIN that only says it was started.
class ModuleBin {
  public:
    ModuleBin() {
        std::filesystem::copy_file(VOLDRINM_BIN, bin_.file("VOLDRINM"));
        std::filesystem::copy_file(std::string(TEST_PROGRAMS_DIR) + "/shell_stand_in",
                                   bin_.file("VOLDRIN"));
    }
    std::string module() const { return bin_.file("VOLDRINM"); }

  private:
    TempDir bin_;
};

// VOLDRIN copied alone or, when a script is given, beside a VOLDRINM
// stand-in that runs it, so the shell starts the stand-in (or finds nothing).
class ShellBin {
  public:
    explicit ShellBin(const std::string& module_script = "") {
        std::filesystem::copy_file(VOLDRIN_BIN, bin_.file("VOLDRIN"));
        if (!module_script.empty()) {
            bin_.write("VOLDRINM", "#!/bin/sh\n" + module_script);
            ::chmod(bin_.file("VOLDRINM").c_str(), 0755);
        }
    }
    std::string shell() const { return bin_.file("VOLDRIN"); }

  private:
    TempDir bin_;
};

}  // namespace voldrin::test
