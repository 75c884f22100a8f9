// What a hand-over passes on to the next program of the session, through
// pass_on_value(): the writes no journal block covers.
#include "storage/record_store_core.h"

namespace voldrin {

// An item is index, colon, length: 27 bytes of the control file alone, with the directory
// uncovered too, give "0:27;d". Nothing uncovered gives an empty text.
std::string RecordStore::Core::describe_uncovered() {
    std::string text;
    for (const auto& [name, length] : uncovered_.files) {
        if (!text.empty()) text += ',';
        text += std::to_string(planner_file_index(name)) + ':' + std::to_string(length);
    }
    if (uncovered_.directory) text += ";d";
    return text;
}

// What describe_uncovered() made; nullopt for any other text.
auto RecordStore::Core::parse_uncovered(std::string_view text) -> std::optional<UncoveredWrites> {
    UncoveredWrites writes;
    // The suffix comes off first, so the loop sees nothing but items; ";d" alone yields the
    // directory flag and no files.
    if (text.size() >= 2 && text.substr(text.size() - 2) == ";d") {
        writes.directory = true;
        text.remove_suffix(2);
    }
    while (!text.empty()) {
        const size_t comma = std::min(text.find(','), text.size());
        const std::string_view item = text.substr(0, comma);
        const size_t colon = item.find(':');
        // A trailing comma is refused here: in "0:27," the comma is at 4 and the size is 5. Past
        // this check the text would run empty and pass as complete.
        if (colon == std::string_view::npos || comma + 1 == text.size()) return std::nullopt;
        size_t index = 0;
        size_t length = 0;
        const char* first = item.data();
        const char* middle = first + colon;
        const char* last = first + item.size();
        auto [index_end, index_error] = std::from_chars(first, middle, index);
        auto [length_end, length_error] = std::from_chars(middle + 1, last, length);
        // from_chars stops quietly at the first character that is no digit, so both end pointers
        // are compared too: "0:27x" fails on the second.
        if (index_error != std::errc{} || index_end != middle || length_error != std::errc{} ||
            length_end != last || index >= kPlannerFileCount || length > kLongestRecord) {
            return std::nullopt;
        }
        writes.files[planner_file_name(index)] = length;
        // The last item has no comma after it, and removing one character more would run past the
        // end.
        text.remove_prefix(comma == text.size() ? comma : comma + 1);
    }
    return writes;
}

// The flag is set last, once the uncovered writes have been either passed on or handed to
// sync_uncovered().
void RecordStore::Core::hand_over_files() {
    WriteUnderWay under_way(*this, kWriteFailed);
    const bool uncovered = !uncovered_.files.empty() || uncovered_.directory;
    if (uncovered && !pass_on_value(kUncoveredWritesName, describe_uncovered())) {
        // The next program cannot learn of them: durable now.
        sync_uncovered(kWriteFailed);
    }
    handed_over_ = true;
}

// Undoes hand_over_files(): the value is withdrawn first, and publish() runs with the flag already
// cleared.
void RecordStore::Core::take_back_files() {
    withdraw_value(kUncoveredWritesName);
    handed_over_ = false;
    publish();
}

}  // namespace voldrin
