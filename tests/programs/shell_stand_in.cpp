// Stands in for VOLDRIN in the module's end-to-end tests: it only shows that
// the module started the program of that name, and ends.
#include <cstdio>

int main() {
    std::fputs("SHELL STARTED\n", stdout);
    return 0;
}
