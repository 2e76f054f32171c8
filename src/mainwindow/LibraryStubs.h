#pragma once
// The shared libraries a program linked with veltrik_library_stubs
// (LibraryStubs.cmake) loads at the first call of one of their functions
// instead of at its start.
#include <string>
#include <vector>

namespace veltrik::ui {

// Their sonames, in the order the build named them; empty where the
// libraries are loaded at start (no stubs for the processor).
std::vector<std::string> StubbedLibraries();

} // namespace veltrik::ui
