// Fixed-record files (the control file and the planning data files): record 1
// at the start of the file, read with zero fill, written crash-safe.
#pragma once

#include <string>
#include <vector>

namespace voldrin {

// Reads record 1 of the file: exactly `length` bytes, missing bytes zero. A
// missing file is created empty first. Failure throws FatalError.
std::string read_record(const std::string& path, size_t length);

// One file of a set to write: its path and its new record 1.
struct RecordWrite {
    std::string path;
    std::string record;
};

// Writes record 1 of every file in the set, keeping whatever each old file
// held after its record. All files are first written to temporary files in the
// same directory; only when all are written are they renamed into place, in
// the order given. A failure while writing throws FatalError with no file of
// the set changed (a rename within one directory failing after an earlier one
// succeeded would leave the earlier files new; it does not happen in practice).
//
// With flushed_to_disk each temporary file is also flushed to the disk before the
// renames, so the set survives a power cut too. The control record is written
// without it: its rename alone keeps it whole, and an older record after a
// power cut only changes where the next start resumes.
enum class Durability { flushed_to_disk, rename_only };
void write_records(const std::vector<RecordWrite>& set,
                   Durability durability = Durability::flushed_to_disk);

// Removes the file when it exists. Failure other than "missing" throws.
void remove_file(const std::string& path);

}  // namespace voldrin
