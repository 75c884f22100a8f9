// The record layouts of the planning data files: bytes to planning data and
// back, with no file access. Both sets (LIFA..LIFE and LIFF..LIFJ) share them.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "module/planning_data.h"

namespace voldrin::module {

// The five record layouts, named by the file letter of the saved set.
enum class DataFile { a, b, c, d, e };
inline constexpr DataFile kDataFiles[] = {DataFile::a, DataFile::b, DataFile::c, DataFile::d,
                                          DataFile::e};

// Record 1 of every file of a set, indexed by DataFile.
using DataSetRecords = std::array<std::string, 5>;

// The length of record 1 of the layout.
size_t record_length(DataFile file);

// Decodes the five records into data; quantities no file holds stay as they
// are. A record shorter than its length reads as if filled with zero bytes;
// bytes beyond it are ignored. LIFE field 11 is decoded after field 5 and
// becomes its value; field 12 only repeats field 9 and is not used.
void decode_data_set(const DataSetRecords& records, PlanningData& data);

// Encodes data into the five records, each exactly its length, applying the
// rule of every write: LIFE field 11 holds field 5's value, field 12 field 9's.
DataSetRecords encode_data_set(const PlanningData& data);

}  // namespace voldrin::module
