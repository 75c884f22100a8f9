// A print scheduler of the test's own (tools/cups.sh start DIR): its own
// configuration, spool, socket and PDF queues in a temporary directory, so
// that a test that prints through CUPS neither asks nor changes the machine's
// print service, and two test runs side by side keep to their own.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/printouts.h"
#include "support/process.h"

namespace voldrin::test {

class PrivateCups {
  public:
    // Starts the scheduler in a temporary directory; stopped by the
    // destructor, or, should the test process be killed, once it has gone.
    PrivateCups() {
        ::chmod(dir_.path().c_str(), 0755);  // open to the filters (user lp)
        const std::string log = dir_.file("start.log");
        const Command started = run_command(
            "VOLDRIN_CUPS_OWNER=" + std::to_string(::getpid()) + " bash " + script() + " start " +
            shell_quoted(scheduler_dir()) + " </dev/null 2>" + shell_quoted(log));
        if (started.status != 0) {
            std::string why = dir_.read("start.log");
            while (!why.empty() && why.back() == '\n') why.pop_back();
            missing_ = (started.status == 77 ? "no private print scheduler here: "
                                             : "the private print scheduler did not start: ") +
                       why;
            return;
        }
        static const std::regex line("export ([A-Z_]+)='?([^'\n]*)'?");
        for (auto it = std::sregex_iterator(started.output.begin(), started.output.end(), line);
             it != std::sregex_iterator(); ++it) {
            environment_.emplace_back((*it)[1], (*it)[2]);
        }
        running_ = true;
    }
    ~PrivateCups() {
        if (running_) {
            run_command("bash " + script() + " stop " + shell_quoted(scheduler_dir()) +
                        " </dev/null >/dev/null 2>&1");
        }
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Why there is no scheduler; empty when it runs.
    const std::string& missing() const { return missing_; }
    // Where a queue (PDF, PDF-Letter, PDF-A4) writes its PDF files.
    std::string pdf_dir(const std::string& queue) const {
        return scheduler_dir() + "/pdf/" + queue;
    }
    // CUPS_SERVER, CUPS_SERVERROOT and LPDEST (the queue PDF) for lp and the
    // planner.
    const std::vector<std::pair<std::string, std::string>>& environment() const {
        return environment_;
    }

  private:
    static std::string script() { return shell_quoted(std::string(SOURCE_DIR) + "/tools/cups.sh"); }
    std::string scheduler_dir() const { return dir_.file("cups"); }

    TempDir dir_;
    bool running_ = false;
    std::string missing_;
    std::vector<std::pair<std::string, std::string>> environment_;
};

// The one scheduler of this test process, started on first use.
inline const PrivateCups& private_cups() {
    static const PrivateCups cups;
    return cups;
}

// The scheduler's environment, set while it lives: lp and the planner
// started meanwhile print there.
class PrivateCupsEnvironment {
  public:
    explicit PrivateCupsEnvironment(const PrivateCups& cups) {
        for (const auto& [name, value] : cups.environment())
            settings_.push_back(std::make_unique<EnvSetting>(name.c_str(), value.c_str()));
    }

  private:
    std::vector<std::unique_ptr<EnvSetting>> settings_;
};

}  // namespace voldrin::test
