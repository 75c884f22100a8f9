// The journal decoder takes any file content (a start reads whatever lies in
// the journal's place): it never fails, and what it finds live encodes back to
// the very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/journal_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const voldrin::JournalContents contents = voldrin::decode_journal(bytes);
    if (!contents.ours) {
        if (!contents.live.empty() || (contents.blank && contents.unknown_version)) std::abort();
        return 0;
    }
    if (contents.end > size || contents.next_sequence != contents.live.size() + 1) std::abort();
    // In the version it was read in (the current one, or an earlier one a
    // released build wrote).
    const std::string again =
        voldrin::encode_journal_header(contents.generation, contents.version) +
        voldrin::encode_journal_blocks(contents.live, contents.generation, 1, contents.version);
    if (again.size() != contents.end || bytes.substr(0, again.size()) != again) std::abort();
    return 0;
}
