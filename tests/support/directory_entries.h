// The entries of a real directory as the memory file system lists them, and
// the few kinds of entry a test lays out that the standard library cannot
// make on every platform.
#pragma once

#include <map>
#include <string>

namespace voldrin::test {

// Every entry of the directory: a regular file's data, "<directory>",
// "<fifo>", "<device>" or "<symlink to TARGET>" (MemoryFileSystem::listing()).
std::map<std::string, std::string> directory_listing(const std::string& directory);

// True where FIFOs, symlinks and POSIX permissions exist (not on Windows).
bool has_posix_entries();

// A FIFO at `path`; false where the platform has none (Windows).
bool make_fifo(const std::string& path);

// The permission bits of the entry at `path` (a symlink followed).
unsigned permission_bits(const std::string& path);

// True when permissions hold for this user (not root, who may write a
// read-only file).
bool permissions_apply();

// Sets the file creation mask and returns the one before (a no-op on Windows).
unsigned set_creation_mask(unsigned mask);

}  // namespace voldrin::test
