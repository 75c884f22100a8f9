// The five data file decoders take any file content, and a load, save, load
// round trip gives back the same quantities, bit for bit (NaN included).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/record_file.h"
#include "module/data_files.h"

namespace {

constexpr const char* kSavedFiles[] = {"LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT"};

bool same_bits(const voldrin::module::PlanningData& a, const voldrin::module::PlanningData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The data files are written in a directory of the target's own, removed at exit.
char g_directory[] = "/tmp/voldrin-fuzz-XXXXXX";

void remove_directory() {
    for (const char* name : kSavedFiles) ::unlink((std::string(g_directory) + "/" + name).c_str());
    ::rmdir(g_directory);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!mkdtemp(g_directory) || chdir(g_directory) != 0) std::abort();
    std::atexit(remove_directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is cut into five pieces, one file each (a piece may be empty,
    // short or longer than its record); byte i of the input goes to file i % 5.
    std::string files[5];
    for (size_t i = 0; i < size; ++i) files[i % 5] += static_cast<char>(data[i]);
    for (int f = 0; f < 5; ++f) {
        voldrin::write_records({{kSavedFiles[f], files[f]}});
        ::truncate(kSavedFiles[f], static_cast<off_t>(files[f].size()));
    }

    using voldrin::module::DataSet;
    using voldrin::module::PlanningData;
    PlanningData first;
    std::memset(&first, 0, sizeof first);
    voldrin::module::read_data_set(first, DataSet::saved);
    voldrin::module::write_data_set(first, DataSet::saved);
    PlanningData second;
    std::memset(&second, 0, sizeof second);
    voldrin::module::read_data_set(second, DataSet::saved);
    if (!same_bits(first, second)) std::abort();
    return 0;
}
