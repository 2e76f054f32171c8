#include <cstdio>

int main() {
    std::fputs("usage: veltrik-cli generate [FILE]\n       veltrik-cli read [--item FILE] [--each-line]\n", stderr);
    return 2;
}
