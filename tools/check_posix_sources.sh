#!/usr/bin/env bash
# Shows that the POSIX files need nothing beyond POSIX.1-2008: compiles every
# *_posix.cpp with -D_POSIX_C_SOURCE=200809L and without _GNU_SOURCE (which
# g++ defines for C++ by default), so that a Linux-only call outside
# platform/port_posix.cpp fails here rather than on the first other system.
# (tools/posix_check_prelude.h declares what the C++ library itself needs.)
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=${CXX:-g++}
status=0
for file in $(git ls-files 'platform/*_posix.cpp' 'storage/*_posix.cpp' 'print/*_posix.cpp' 'console/*_posix.cpp' 'module/*_posix.cpp' 'shell/*_posix.cpp' | grep -v '_test\.cpp$'); do
    if ! "$compiler" -std=c++20 -Wall -Wextra -Werror -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L \
            -include tools/posix_check_prelude.h -I. -fsyntax-only "$file"; then
        echo "$file needs more than POSIX.1-2008" >&2
        status=1
    fi
done
exit $status
