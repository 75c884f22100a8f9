// A printer that keeps each printout as a list of lines (CR LF removed).
#pragma once

#include <string>
#include <vector>

#include "print/printer.h"

namespace voldrin::test {

class CapturePrinter : public Printer {
  public:
    // Every printout sent, each as its lines.
    std::vector<std::vector<std::string>> jobs;
    // The raw bytes of every printout.
    std::vector<std::string> raw_jobs;
    // Which printout each was.
    std::vector<Printout> printouts;

  protected:
    void send(const std::string& job, Printout printout) override {
        raw_jobs.push_back(job);
        printouts.push_back(printout);
        std::vector<std::string> lines;
        size_t start = 0;
        for (;;) {
            size_t end = job.find("\r\n", start);
            if (end == std::string::npos) {
                if (start < job.size()) lines.push_back(job.substr(start));
                break;
            }
            lines.push_back(job.substr(start, end - start));
            start = end + 2;
        }
        jobs.push_back(lines);
    }
};

}  // namespace voldrin::test
