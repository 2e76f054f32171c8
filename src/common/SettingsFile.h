#pragma once
// The settings file both programs share, in the current directory: its name
// and what each line holds (indices from 0).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

class LineList;

inline constexpr std::string_view kSettingsFileName = "conf.ini";

inline constexpr std::size_t kDbFolderLine = 0;
inline constexpr std::size_t kDataFolderLine = 1;
inline constexpr std::size_t kOptionCodeLine = 2;
// The installed version: the main program writes its own, the updater the
// server's after a complete update.
inline constexpr std::size_t kVersionLine = 3;

// conf.ini and client.ini hold a few short lines. A larger file is none of
// them (a file served or copied in their place): it is refused before it is
// read whole, the program goes on as without it and never writes over it.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// The lines of conf.ini or client.ini. Throws VeltrikError naming the file
// when it cannot be read or holds more than kMaxSettingsFileBytes; such a
// file is read no further than one byte past the limit.
std::vector<std::string> ReadSettingsLines(const std::string& path);
// Throws VeltrikError naming the file when a file at `path` holds more than
// kMaxSettingsFileBytes: nothing may write over a file that was not read.
void CheckSettingsFileNotOversized(const std::string& path);

// Throws VeltrikError naming the file when the lines, written with CR LF,
// would make it larger than kMaxSettingsFileBytes: the programs would refuse
// their own file at the next start. Nothing is written then.
void CheckSettingsLinesFit(const std::string& path, const std::vector<std::string>& lines);

// Before a write of the settings file from lines read earlier: the file's
// lines as they are now, when it still holds folders and option code, so
// that what the other program (or a second run) stored since stays. A file
// gone, cut short or unreadable leaves `lines` as they are; a file now over
// kMaxSettingsFileBytes throws VeltrikError (CheckSettingsFileNotOversized).
void TakeSettingsFileAsItIsNow(const std::string& path, LineList& lines);

// The client's code page lies in a file of its own beside conf.ini, which
// the updater shares: one line "ClientCodePage=949" (a number of
// CodePageTable, src/common/Encoding.h); other lines are kept as they are.
inline constexpr std::string_view kClientFileName = "client.ini";
inline constexpr std::string_view kClientCodePageKey = "ClientCodePage=";

} // namespace veltrik
