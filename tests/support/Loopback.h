#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system picks, for the
// tests' own servers.
#include <string>

namespace veltrik::test {

struct TLoopbackListener {
    int Fd = -1;
    int Port = 0;
    std::string Error; // empty when listening
};

TLoopbackListener ListenOnLoopback(int backlog = 8);

} // namespace veltrik::test
