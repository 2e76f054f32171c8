#pragma once
// A file being received goes through the common atomic file.
#include "common/AtomicFile.h"

namespace veltrik {
using TargetFile = veltrik::AtomicFile;
} // namespace veltrik
