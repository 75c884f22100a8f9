// VOLDRINM copied beside a stand-in VOLDRIN that only says it was started:
// the module looks for the shell in its own directory and starts it on the
// way out. Header only: the program paths come from the test binary's build.
#pragma once

#include <filesystem>
#include <string>

#include "support/process.h"

namespace voldrin::test {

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

}  // namespace voldrin::test
