// The one home of the POSIX calls whose best form differs between systems,
// and of the small I/O steps every POSIX file shares. Where Linux (or macOS)
// has a call of its own it is used; elsewhere a portable form built from
// POSIX.1-2008 alone does the same, so that the _posix files build and run
// on any POSIX system. Every function but executable_path() is
// async-signal-safe and none throws.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace voldrin::port {

// Milliseconds on a clock that never goes back (CLOCK_MONOTONIC).
long long monotonic_ms() noexcept;

// Writes all `size` bytes, again after a signal or a short write; false when
// the descriptor fails or takes nothing.
bool write_all(int fd, const void* data, size_t size) noexcept;

// A pipe whose two ends close on exec (and do not block, when asked):
// pipe2 where there is one, else pipe and fcntl. false, with errno, on failure.
bool close_on_exec_pipe(int fds[2], bool nonblocking) noexcept;

// A socket that closes on exec and whose sends never raise SIGPIPE; -1, with
// errno, on failure.
int close_on_exec_socket(int domain, int type, int protocol) noexcept;

// send() on a socket from close_on_exec_socket(), without SIGPIPE where the
// other end has gone (MSG_NOSIGNAL, or the socket's SO_NOSIGPIPE).
ssize_t send_without_sigpipe(int fd, const void* data, size_t size) noexcept;

// Marks every descriptor from 3 up close-on-exec, whoever opened it, so that
// a program started next gets the standard ones only (close_range where
// there is one, else each descriptor up to the limit).
void close_others_on_exec() noexcept;

// Has a program that posix_spawn starts with these actions get the standard
// descriptors only: by the spawn's own action where the C library has one
// (glibc 2.34 on), else by close_others_on_exec() here.
void spawn_with_standard_descriptors_only(posix_spawn_file_actions_t& actions) noexcept;

// Creates a new file from a mkstemp pattern (its name ending in "XXXXXX",
// which becomes the name made), opened for writing and closed on exec; -1,
// with errno, on failure. Its permissions are 0600.
int make_temporary_file(std::string& pattern) noexcept;

// Makes the file's data (and its size) durable: fdatasync where that is a
// durability guarantee, F_FULLFSYNC on macOS (whose fsync and fdatasync
// leave the data in the drive's cache), fsync elsewhere. 0, or -1 with errno.
int sync_file_data(int fd) noexcept;

// Starts writing the file's data back without waiting (sync_file_range on
// Linux); nothing where the system has no such call.
void start_write_back(int fd) noexcept;

// Remembers how the program was started (argv[0]), for executable_path()
// where the system cannot tell it otherwise. Keeps the pointer.
void note_program_name(const char* argv0) noexcept;

// The running program's file: /proc/self/exe where there is one, else the
// program name it was started by (argv[0]): as given when it has a slash,
// else the first executable of that name on PATH. "" when none is found.
std::string executable_path();

// Whether the next program started by exec finds its own file without the
// path in its argv[0] (true where /proc/self/exe tells it).
bool program_finds_itself() noexcept;

}  // namespace voldrin::port
