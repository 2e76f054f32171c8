#include "mainwindow/LibraryStubs.h"

#ifdef VELTRIK_LIBRARY_STUBS
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// The tables of the stubs (LibraryStubsTable.cpp.in).
extern "C" {
__attribute__((visibility("hidden"))) extern const char* const veltrik_stub_sonames[];
__attribute__((visibility("hidden"))) extern const std::size_t veltrik_stub_library_count;
__attribute__((visibility("hidden"))) extern void* veltrik_stub_handles[];
__attribute__((visibility("hidden"))) extern const char* const veltrik_stub_names[];
__attribute__((visibility("hidden"))) extern const unsigned char veltrik_stub_owners[];
__attribute__((visibility("hidden"))) extern void* veltrik_stub_slots[];

// The first call of stub `index`: loads its library unless loaded, looks
// the function up, puts it into the stub's slot and gives it to the stub.
// Threads calling at once each load and look up; the loader counts the
// loads, and every thread stores the same function.
__attribute__((visibility("hidden"))) void* veltrik_stub_resolve(std::size_t index) noexcept;
}

namespace {

// No library, no call: the program ends as the loader would have ended it
// at start, naming what is missing.
[[noreturn]] void CannotCall(const char* library, const char* function) {
    const char* reason = dlerror();
    std::fprintf(stderr, "Die Bibliothek \"%s\" liefert \"%s\" nicht: %s\n", library, function,
                 reason ? reason : "unbekannter Fehler");
    std::abort();
}

} // namespace

void* veltrik_stub_resolve(std::size_t index) noexcept {
    const unsigned owner = veltrik_stub_owners[index];
    const char* library = veltrik_stub_sonames[owner];
    void* handle = __atomic_load_n(&veltrik_stub_handles[owner], __ATOMIC_ACQUIRE);
    if (!handle) {
        // Global, as a library loaded at start: the connector's plugins find
        // its functions there.
        handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
        if (!handle) CannotCall(library, veltrik_stub_names[index]);
        __atomic_store_n(&veltrik_stub_handles[owner], handle, __ATOMIC_RELEASE);
    }
    void* function = dlsym(handle, veltrik_stub_names[index]);
    if (!function) CannotCall(library, veltrik_stub_names[index]);
    __atomic_store_n(&veltrik_stub_slots[index], function, __ATOMIC_RELEASE);
    return function;
}

namespace veltrik::ui {

std::vector<std::string> StubbedLibraries() {
    return {veltrik_stub_sonames, veltrik_stub_sonames + veltrik_stub_library_count};
}

} // namespace veltrik::ui

#else

namespace veltrik::ui {

std::vector<std::string> StubbedLibraries() { return {}; }

} // namespace veltrik::ui

#endif
