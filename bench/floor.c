/* The yardstick for the typical run: the smallest program that does the work
 * no implementation of the planner can avoid. Plain C, dynamically linked
 * against libc only, like any ordinary program.
 *
 *   floor STARTS WORK
 *
 * Each start writes one screen (80 by 25 characters, one write) and reads one
 * answer line (byte by byte, so that the next start finds the rest of the
 * input), then starts itself again by exec until it has been started STARTS
 * times. The start numbered WORK (counting down, as STARTS does) also sends
 * one print job of the typical printout's size through `lp` found on PATH and
 * makes one small file durable: written to a new name, fsynced, renamed over
 * the old one, and the directory fsynced.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

enum { SCREEN = 80 * 25, JOB = 2400, RECORD = 540 };

static void die(const char* what) {
    perror(what);
    exit(1);
}

static void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) die("write");
        data += n;
        size -= (size_t)n;
    }
}

static void read_answer(void) {
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
}

static void print_job(void) {
    static char job[JOB];
    int data[2];
    int status = 0;
    memset(job, '-', sizeof job);
    if (pipe(data) != 0) die("pipe");
    pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(data[0], STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        close(data[0]);
        close(data[1]);
        execlp("lp", "lp", (char*)NULL);
        _exit(127);
    }
    close(data[0]);
    write_all(data[1], job, sizeof job);
    close(data[1]);
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("lp");
}

static void durable_file(void) {
    static char record[RECORD];
    memset(record, 'x', sizeof record);
    int fd = open("FLOOR.NEW", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) die("open");
    write_all(fd, record, sizeof record);
    if (fsync(fd) != 0 || close(fd) != 0) die("fsync");
    if (rename("FLOOR.NEW", "FLOOR.DAT") != 0) die("rename");
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) die("fsync .");
}

int main(int argc, char** argv) {
    static char screen[SCREEN];
    if (argc != 3) {
        fprintf(stderr, "usage: floor STARTS WORK\n");
        return 2;
    }
    int left = atoi(argv[1]);
    int work = atoi(argv[2]);
    memset(screen, ' ', sizeof screen);
    screen[0] = '\f';
    write_all(STDOUT_FILENO, screen, sizeof screen);
    read_answer();
    if (left == work) {
        print_job();
        durable_file();
    }
    if (left > 1) {
        char next[16];
        snprintf(next, sizeof next, "%d", left - 1);
        execl("/proc/self/exe", argv[0], next, argv[2], (char*)NULL);
        die("exec");
    }
    return 0;
}
