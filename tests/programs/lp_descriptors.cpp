// Stands in for the spooler's `lp`: records the job it reads like the fake
// spooler of the end-to-end tests (lp-jobs/job-N) and the descriptors it was
// started with, one number a line, in lp-descriptors.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

int main() {
    std::set<int> open_fds;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* entry = ::readdir(d)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            int fd = std::stoi(name);
            if (fd != ::dirfd(d)) open_fds.insert(fd);
        }
        ::closedir(d);
    }
    std::ofstream list("lp-descriptors");
    for (int fd : open_fds) list << fd << "\n";

    std::string job((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    ::mkdir("lp-jobs", 0755);
    int n = 1;
    while (::access(("lp-jobs/job-" + std::to_string(n)).c_str(), F_OK) == 0) ++n;
    std::ofstream("lp-jobs/job-" + std::to_string(n), std::ios::binary) << job;
    return 0;
}
