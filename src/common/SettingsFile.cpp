/*
 * Reads settings files under a size limit and holds the checks that a writer runs before it
 * replaces one. The limit works both ways: a file too large to read is refused as a target, and
 * lines that would grow past it are refused before writing. Taking over the file's present lines
 * goes through the same reader, so these checks share one bound.
 */
#include "common/SettingsFile.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "common/LineList.h"
#include "common/Path.h"

#include <sys/stat.h>

namespace veltrik {
namespace {

[[noreturn]] void RefuseOversized(const std::string& path) {
    throw VeltrikError("Die Datei \"" + PathText(path) +
                       "\" ist gr\xF6\xDF"
                       "er als " +
                       std::to_string(kMaxSettingsFileBytes / 1024) +
                       " KiB: sie wird weder gelesen noch \xFC"
                       "berschrieben");
}

} // namespace

std::vector<std::string> ReadSettingsLines(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFileUpTo(path, kMaxSettingsFileBytes);
    if (!bytes) RefuseOversized(path);
    std::vector<std::string> lines = SplitLines(*bytes);
    lines.shrink_to_fit(); // held as long as the program runs
    return lines;
}

void CheckSettingsFileNotOversized(const std::string& path) {
    struct stat st {};
    // c_str() ends at the first NUL, so a path holding one would make stat look at a different
    // file.
    if (path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) > kMaxSettingsFileBytes)
        RefuseOversized(path);
}

void CheckSettingsLinesFit(const std::string& path, const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    // The 2 is the CR LF after each line, the last included: "ab" and "" count 4 + 2 = 6 bytes.
    for (const std::string& line : lines) bytes += line.size() + 2;
    if (bytes > kMaxSettingsFileBytes)
        throw VeltrikError("Die Datei \"" + PathText(path) +
                           "\" w\xFCrde gr\xF6\xDF"
                           "er als " +
                           std::to_string(kMaxSettingsFileBytes / 1024) + " KiB und wird nicht geschrieben");
}

void TakeSettingsFileAsItIsNow(const std::string& path, LineList& lines) {
    // Stays outside the try, whose catch would swallow the refusal and let the caller go on to
    // write.
    CheckSettingsFileNotOversized(path);
    try {
        if (!FileExists(path)) return;
        LineList now;
        now.Assign(ReadSettingsLines(path));
        if (now.Count() > kOptionCodeLine) lines = std::move(now);
    } catch (const VeltrikError&) {
        // Unreadable now: the lines read earlier, as they were.
    }
}

} // namespace veltrik
