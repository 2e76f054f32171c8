#include "common/SettingsFile.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "common/LineList.h"

namespace veltrik {

void TakeSettingsFileAsItIsNow(const std::string& path, LineList& lines) {
    try {
        if (!FileExists(path)) return;
        LineList now;
        now.Assign(ReadLineFile(path));
        if (now.Count() > kOptionCodeLine) lines = std::move(now);
    } catch (const VeltrikError&) {
        // Unreadable now: the lines read earlier, as they were.
    }
}

} // namespace veltrik
