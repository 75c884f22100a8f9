// Fixed-record files (the control file and the planning data files) in the
// working directory: record 1 at the start of the file, read with zero fill,
// written in place; the names, lengths and the one write of a set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace voldrin {

// The planning data files: LIFA.DAT to LIFE.DAT hold the saved set, LIFF.DAT
// to LIFJ.DAT the working set, file for file in the same layouts.
inline constexpr std::array<const char*, 10> kDataFileNames = {
    "LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT",
    "LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

// The length of record 1 of each data file, in the order of kDataFileNames
// (both sets share the layouts); the control record's is kControlRecordLength.
inline constexpr std::array<size_t, 10> kDataRecordLengths = {140, 140, 98, 44, 112,
                                                              140, 140, 98, 44, 112};

// The journal (its format: journal_codec.h): the set writes since the last
// checkpoint, kept in the directory at a fixed size and written in place.
inline constexpr const char* kJournalFileName = "VOLDRIN.JNL";
inline constexpr uint64_t kJournalSize = 32 * 1024;

// One file of a set to write: its name and its new record 1.
struct RecordWrite {
    std::string path;
    std::string record;
};

}  // namespace voldrin
