// A console fed a list of answer lines. Output goes to a virtual screen and to
// a transcript; each answer is echoed after its prompt, as typed. When the
// script runs out the next read ends the input (InputEnded).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/virtual_screen.h"

namespace voldrin::test {

class ScriptedConsole : public Console {
  public:
    ScriptedConsole() = default;
    explicit ScriptedConsole(std::vector<std::string> answers);

    void add_answer(std::string answer) { answers_.push_back(std::move(answer)); }
    size_t answers_left() const { return answers_.size(); }

    // The screen as it stands now.
    const VirtualScreen& screen() const { return screen_; }
    // Every screen shown, each captured just before it was cleared, plus the
    // current one last.
    std::vector<std::string> screens() const;
    // All output since the start, clears shown as "\f".
    const std::string& transcript() const { return transcript_; }
    // The largest number of rows any screen used before it was cleared
    // (including the current one); a screen that scrolled counts 26+.
    int most_rows_used() const;
    // Prompts shown, in order.
    const std::vector<std::string>& prompts() const { return prompts_; }
    int clears() const { return clears_; }

  protected:
    void write(std::string_view bytes) override;
    void clear_screen() override;
    std::optional<std::string> read_line() override;
    void wait_for_key() override;

  private:
    std::deque<std::string> answers_;
    VirtualScreen screen_;
    std::vector<std::string> finished_screens_;
    std::vector<int> finished_rows_;
    std::string transcript_;
    std::string pending_prompt_;
    std::vector<std::string> prompts_;
    int clears_ = 0;
};

}  // namespace voldrin::test
