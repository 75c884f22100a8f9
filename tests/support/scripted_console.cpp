/*
 * Stands in for keyboard and display behind the Console interface. Bytes written reach the virtual
 * screen and the transcript, while whatever follows the last newline is held as the prompt that
 * the next line read records. Line reads and key waits take answers from the front of the same
 * queue.
 */
#include "support/scripted_console.h"

namespace voldrin::test {

ScriptedConsole::ScriptedConsole(std::vector<std::string> answers)
    : answers_(answers.begin(), answers.end()) {}

void ScriptedConsole::write(std::string_view bytes) {
    screen_.write(bytes);
    transcript_.append(bytes);
    size_t nl = bytes.rfind('\n');
    if (nl == std::string_view::npos) {
        pending_prompt_.append(bytes);
    } else {
        pending_prompt_.assign(bytes.substr(nl + 1));
    }
}

void ScriptedConsole::clear_screen() {
    finished_screens_.push_back(screen_.text());
    // Read before the clear zeroes the scroll count; 25 rows and 2 scrolls give 27.
    finished_rows_.push_back(screen_.rows_used() + screen_.scrolls());
    screen_.clear();
    transcript_ += '\f';
    pending_prompt_.clear();
    ++clears_;
}

std::optional<std::string> ScriptedConsole::read_line() {
    prompts_.push_back(pending_prompt_);
    pending_prompt_.clear();
    if (answers_.empty()) return std::nullopt;
    std::string answer = answers_.front();
    answers_.pop_front();
    write(answer);
    write("\n");
    return answer;
}

void ScriptedConsole::wait_for_key() {
    // Uses up one answer without echoing it; an empty queue does not end the input here.
    if (!answers_.empty()) answers_.pop_front();
}

std::vector<std::string> ScriptedConsole::screens() const {
    std::vector<std::string> all = finished_screens_;
    all.push_back(screen_.text());
    return all;
}

int ScriptedConsole::most_rows_used() const {
    int most = screen_.rows_used() + screen_.scrolls();
    for (int r : finished_rows_) most = r > most ? r : most;
    return most;
}

}  // namespace voldrin::test
