/* A time probe for bench/run.py --where, loaded with LD_PRELOAD into the
 * programs (and the floor): it wraps the libc calls a run makes and, when a
 * process execs or ends, appends one line to the file named by PROBE_LOG:
 *
 *   pid program exec_to_main start_to_end fsync rename files console lp counts
 *
 * in microseconds. exec_to_main is from the execv of the previous program (or
 * PROBE_EXEC_NS, set by the harness just before it spawns the first) to the
 * first code of this one: the kernel's exec and the dynamic loader. start_to_end is the rest of the
 * process's life; the other columns are the parts of it spent in those calls
 * ("files": open, read and write of files, close, unlink; "console": writes
 * to standard output and reads of standard input; "lp": fork or spawn to the end of
 * waitpid). Each wrapped call costs two clock reads.
 *
 * The fsync column is the time with at least one of fsync, fdatasync and
 * syncfs under way: syncs made side by side from several threads count once,
 * as the time the process waits for them.
 *
 * With PROBE_NO_FSYNC set, fsync, fdatasync and syncfs return 0 at once.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum { FSYNC, RENAME, FILES, CONSOLE, LP, KINDS };

static long long g_start, g_exec, g_total[KINDS], g_count[KINDS];
static int g_no_fsync, g_child;

static long long now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void* real(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

__attribute__((constructor)) static void probe_start(void) {
    g_start = now();
    const char* e = getenv("PROBE_EXEC_NS");
    g_exec = e ? atoll(e) : g_start;
    g_no_fsync = getenv("PROBE_NO_FSYNC") != NULL;
}

static void report(void) {
    const char* log = getenv("PROBE_LOG");
    if (!log || g_child) return;
    char exe[256] = "?";
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) exe[n] = '\0';
    const char* name = strrchr(exe, '/') ? strrchr(exe, '/') + 1 : exe;
    char line[512];
    int len = snprintf(line, sizeof line,
                       "%d %s %lld %lld %lld %lld %lld %lld %lld %lld/%lld/%lld/%lld/%lld\n",
                       (int)getpid(), name, (g_start - g_exec) / 1000, (now() - g_start) / 1000,
                       g_total[FSYNC] / 1000, g_total[RENAME] / 1000, g_total[FILES] / 1000,
                       g_total[CONSOLE] / 1000, g_total[LP] / 1000, g_count[FSYNC], g_count[RENAME],
                       g_count[FILES], g_count[CONSOLE], g_count[LP]);
    int (*open_)(const char*, int, ...) = real("open");
    ssize_t (*write_)(int, const void*, size_t) = real("write");
    int (*close_)(int) = real("close");
    int fd = open_(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (write_(fd, line, (size_t)len) < 0) {
        }
        close_(fd);
    }
}

__attribute__((destructor)) static void probe_end(void) {
    report();
}

/* The print job: from the fork to the end of the wait for the spooler; the
 * calls made meanwhile (the job written to the pipe) are part of it. */
static long long g_fork_at;

#define TIMED(kind, call)            \
    long long t0 = now();            \
    __typeof__(call) r = call;       \
    if (!g_fork_at) {                \
        g_total[kind] += now() - t0; \
        g_count[kind]++;             \
    }                                \
    return r

/* A sync: its time counts from the moment the first of those under way
 * began to the moment the last of them ended. */
static int g_syncs_under_way;
static long long g_syncs_began;

#define TIMED_SYNC(call)                                                                  \
    long long t0 = now();                                                                 \
    if (__atomic_fetch_add(&g_syncs_under_way, 1, __ATOMIC_SEQ_CST) == 0) {               \
        __atomic_store_n(&g_syncs_began, t0, __ATOMIC_SEQ_CST);                           \
    }                                                                                     \
    __typeof__(call) r = call;                                                            \
    long long began = __atomic_load_n(&g_syncs_began, __ATOMIC_SEQ_CST);                  \
    if (__atomic_sub_fetch(&g_syncs_under_way, 1, __ATOMIC_SEQ_CST) == 0 && !g_fork_at) { \
        __atomic_fetch_add(&g_total[FSYNC], now() - began, __ATOMIC_SEQ_CST);             \
    }                                                                                     \
    if (!g_fork_at) __atomic_fetch_add(&g_count[FSYNC], 1, __ATOMIC_SEQ_CST);             \
    return r

int fsync(int fd) {
    static int (*f)(int);
    if (g_no_fsync) return 0;
    if (!f) f = real("fsync");
    TIMED_SYNC(f(fd));
}

int fdatasync(int fd) {
    static int (*f)(int);
    if (g_no_fsync) return 0;
    if (!f) f = real("fdatasync");
    TIMED_SYNC(f(fd));
}

int syncfs(int fd) {
    static int (*f)(int);
    if (g_no_fsync) return 0;
    if (!f) f = real("syncfs");
    TIMED_SYNC(f(fd));
}

int rename(const char* a, const char* b) {
    static int (*f)(const char*, const char*);
    if (!f) f = real("rename");
    TIMED(RENAME, f(a, b));
}

int open(const char* path, int flags, ...) {
    static int (*f)(const char*, int, ...);
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (mode_t)va_arg(ap, int);
    va_end(ap);
    if (!f) f = real("open");
    TIMED(FILES, f(path, flags, mode));
}

int close(int fd) {
    static int (*f)(int);
    if (!f) f = real("close");
    TIMED(FILES, f(fd));
}

int unlink(const char* path) {
    static int (*f)(const char*);
    if (!f) f = real("unlink");
    TIMED(FILES, f(path));
}

ssize_t read(int fd, void* buf, size_t size) {
    static ssize_t (*f)(int, void*, size_t);
    if (!f) f = real("read");
    int kind = fd == STDIN_FILENO ? CONSOLE : FILES;
    TIMED(kind, f(fd, buf, size));
}

ssize_t write(int fd, const void* buf, size_t size) {
    static ssize_t (*f)(int, const void*, size_t);
    if (!f) f = real("write");
    int kind = fd == STDOUT_FILENO ? CONSOLE : FILES;
    TIMED(kind, f(fd, buf, size));
}

pid_t fork(void) {
    static pid_t (*f)(void);
    if (!f) f = real("fork");
    g_fork_at = now();
    pid_t pid = f();
    if (pid == 0) g_child = 1;
    return pid;
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    static int (*f)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                    const posix_spawnattr_t*, char* const[], char* const[]);
    if (!f) f = real("posix_spawnp");
    g_fork_at = now();
    return f(pid, file, actions, attributes, argv, envp);
}

pid_t waitpid(pid_t pid, int* status, int options) {
    static pid_t (*f)(pid_t, int*, int);
    if (!f) f = real("waitpid");
    pid_t r = f(pid, status, options);
    if (r > 0 && g_fork_at) {
        g_total[LP] += now() - g_fork_at;
        g_count[LP]++;
        g_fork_at = 0;
    }
    return r;
}

static void before_exec(void) {
    report();
    char at[32];
    snprintf(at, sizeof at, "%lld", now());
    setenv("PROBE_EXEC_NS", at, 1);
}

int execv(const char* path, char* const argv[]) {
    static int (*f)(const char*, char* const[]);
    if (!f) f = real("execv");
    if (!g_child) before_exec();
    return f(path, argv);
}

int execl(const char* path, const char* arg, ...) {
    char* argv[16];
    int n = 0;
    va_list ap;
    va_start(ap, arg);
    argv[n++] = (char*)arg;
    while (n < 15 && (argv[n] = va_arg(ap, char*)) != NULL) n++;
    va_end(ap);
    argv[n] = NULL;
    return execv(path, argv);
}
