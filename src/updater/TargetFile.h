#pragma once
// A file being received goes through the common atomic file. Its name comes
// from the update server: a link in its place is replaced, never written
// through, so no download reaches a file outside the program's folder.
// It is not synced (a sync each would cost a list of many small files most
// of its time, and curl does not sync either): the system writes it back as
// it writes back any program's download. A run cut short leaves the marker
// of an unfinished run, written synced before the first download, and the
// next start offers the update again.
#include "common/AtomicFile.h"

#include <string>
#include <string_view>
#include <utility>

namespace veltrik {
class TargetFile : public AtomicFile {
public:
    explicit TargetFile(std::string targetPath, std::string_view tempTag = kTempTag)
        : AtomicFile(std::move(targetPath), tempTag, AtomicFile::Links::Replace, AtomicFile::Durability::Unsynced) {}
};
} // namespace veltrik
