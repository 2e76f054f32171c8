#pragma once
// The bytes the process holds on the heap now, for tests that check what
// an operation keeps in memory (counted, not timed): glibc's count of the
// bytes in use, or the sanitizer's when its allocator stands in.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace veltrik::test {

inline std::size_t HeldHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace veltrik::test
