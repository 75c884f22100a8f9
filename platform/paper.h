// What the system says about the paper a printout goes on. The print layer
// decides from these facts (print/page_layout.h, print/destination.h); here
// they are only found.
#pragma once

#include <chrono>
#include <string>

namespace voldrin {

// The locale's paper, as the system has it. On POSIX: PAPERSIZE; the first
// name in the file PAPERCONF names, else in /etc/papersize; LC_PAPER's size
// in millimetres as the C library reports it (nl_langinfo on glibc, 0 where
// it does not). On Windows: the user's locale paper size (LOCALE_IPAPERSIZE)
// as a name ("letter", "a4", ...). Empty where there is none. LC_PAPER's
// size (loading the locale) only `with_locale_size`.
struct LocalePaperFacts {
    std::string papersize;
    std::string paperconf;
    double langinfo_width_mm = 0;
    double langinfo_height_mm = 0;
    std::string windows_paper;
};
LocalePaperFacts locale_paper_facts(bool with_locale_size);

// What the destination `lp` prints to says about itself, asked by the paper
// helper: a small program beside the planner, linked with the printing
// system's own client library, that finds the destination as `lp` does and
// writes what it learned as lines of text (print/destination.h reads them).
// The helper is started when the query is made, so that it runs while `lp`
// starts, and ended (with its process group) when the query goes.
class PaperQuery {
  public:
    PaperQuery();
    ~PaperQuery();
    PaperQuery(const PaperQuery&) = delete;
    PaperQuery& operator=(const PaperQuery&) = delete;

    // The helper's whole answer once it has ended well within `limit` of the
    // query's start; "" when there is no helper, it failed, or it did not
    // answer in time, or when `stop` says so first (Ctrl-C).
    std::string answer(std::chrono::milliseconds limit, bool (*stop)());

  private:
    long long started_ms_ = 0;
    int pid_ = -1;
    int output_ = -1;
};

}  // namespace voldrin
