// Included first by tools/check_posix_sources.sh. The C++ library (C++20's
// atomic waits, reached through <memory>) calls two functions of the GNU C
// library beyond POSIX.1-2008, which the library's headers declare only with
// _GNU_SOURCE. They are declared here, for the C++ library alone, so that
// the check speaks of the planner's own calls.
#pragma once

#include <pthread.h>
#include <time.h>

extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                                      const struct timespec*) noexcept;
extern "C" long syscall(long, ...) noexcept;
