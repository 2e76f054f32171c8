#pragma once
// A file being received goes through the common atomic file. Its name comes
// from the update server: a link in its place is replaced, never written
// through, so no download reaches a file outside the program's folder.
#include "common/AtomicFile.h"

#include <string>
#include <string_view>
#include <utility>

namespace veltrik {
class TargetFile : public AtomicFile {
public:
    explicit TargetFile(std::string targetPath, std::string_view tempTag = kTempTag)
        : AtomicFile(std::move(targetPath), tempTag, AtomicFile::Links::Replace) {}
};
} // namespace veltrik
