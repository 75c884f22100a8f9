// The yardstick for the benchmark: a trivial C++ program that prints a line,
// reads one answer line and starts itself again by exec, until it has been
// started the given number of times.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    int left = argc > 1 ? std::atoi(argv[1]) : 1;
    std::cout << "trivial program, " << left << " starts left" << std::endl;
    std::string answer;
    std::getline(std::cin, answer);
    if (left > 1) {
        std::string next = std::to_string(left - 1);
        execl("/proc/self/exe", argv[0], next.c_str(), static_cast<char*>(nullptr));
        return 1;
    }
    return 0;
}
