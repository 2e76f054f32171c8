// The settings file "conf.ini": any file is loaded or reported as too short,
// the start-up readers of the option code follow the table, and every write
// (the version on close, the dialog's OK) changes only the lines it names:
// the other lines stay as they were read. A file over 64 KiB is refused,
// fills nothing and is never written over.
//
// Input: one byte of choices (bit 0: "keep", bit 1: "Border", bit 2: press
// OK in the settings dialog at all; '0' to '7' in the seeds), then the file.
// An input of no bytes runs without a file.
#include "FuzzSupport.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "settings/Settings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace veltrik;

std::vector<std::string> WithLine(std::vector<std::string> lines, std::size_t i, std::string text) {
    if (i < lines.size())
        lines[i] = std::move(text);
    else if (i == lines.size())
        lines.push_back(std::move(text));
    return lines;
}

template <typename F>
bool Throws(F&& f) {
    try {
        f();
    } catch (const VeltrikError&) {
        return true;
    }
    return false;
}

void RunWithoutFile(const fs::path& path) {
    Settings settings(path.string());
    VELTRIK_FUZZ_CHECK(settings.LoadSettings());
    VELTRIK_FUZZ_CHECK(!settings.BorderFromCreatedWindow() && !settings.BorderFromAmountDialog());
    settings.WriteVersionOnClose();
    VELTRIK_FUZZ_CHECK(!fs::exists(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path path = veltrik::fuzz::ScratchDir() / "conf.ini";
    std::error_code ec;
    fs::remove(path, ec);
    if (size == 0) {
        RunWithoutFile(path);
        return 0;
    }
    const unsigned choices = data[0];
    const bool keep = choices & 1u, border = choices & 2u, pressOk = choices & 4u;
    const std::string content(veltrik::fuzz::AsText(data + 1, size - 1));
    veltrik::fuzz::PutFile(path, content);
    const std::vector<std::string> lines = SplitLines(content);
    VELTRIK_FUZZ_CHECK(SplitLines(JoinLines(lines)) == lines);

    Settings settings(path.string());
    if (content.size() > kMaxSettingsFileBytes) {
        bool refused = false;
        try {
            settings.LoadSettings();
        } catch (const VeltrikError& e) {
            refused = std::string_view(e.what()).find("64 KiB") != std::string_view::npos;
        }
        VELTRIK_FUZZ_CHECK(refused && settings.SettingsList.Count() == 0 && settings.DbFolder.empty());
        settings.WriteVersionOnClose();
        bool stored = true;
        try {
            settings.StoreSettings("D:\\db", "D:\\data", true, border);
        } catch (const VeltrikError&) {
            stored = false;
        }
        VELTRIK_FUZZ_CHECK(!stored && veltrik::fuzz::GetFile(path) == content);
        return 0;
    }
    bool ask = true, tooShort = false;
    try {
        ask = settings.LoadSettings();
    } catch (const VeltrikError& e) {
        tooShort = true;
        VELTRIK_FUZZ_CHECK(std::string_view(e.what()).find(path.string()) != std::string_view::npos);
    }
    VELTRIK_FUZZ_CHECK(tooShort == (lines.size() < 3));
    VELTRIK_FUZZ_CHECK(settings.SettingsList.Lines() == lines);
    VELTRIK_FUZZ_CHECK(settings.DbFolder == (lines.size() > 0 ? lines[0] : ""));
    VELTRIK_FUZZ_CHECK(settings.DataFolder == (lines.size() > 1 ? lines[1] : ""));

    const std::optional<std::string> code = lines.size() > 2 ? std::optional(lines[2]) : std::nullopt;
    if (!tooShort) VELTRIK_FUZZ_CHECK(ask == (*code == "0" || *code == "3"));
    const std::optional<bool> created = settings.BorderFromCreatedWindow();
    const std::optional<bool> amount = settings.BorderFromAmountDialog();
    if (!code) {
        VELTRIK_FUZZ_CHECK(!created && !amount);
    } else {
        VELTRIK_FUZZ_CHECK(created == (*code == "1"   ? std::optional(true)
                                       : *code == "0" ? std::optional(false)
                                                      : std::nullopt));
        VELTRIK_FUZZ_CHECK(amount == (*code == "2" || *code == "3"));
    }

    // The main window's close: line 4 becomes the program's version, unless
    // the file would grow past the limit.
    std::vector<std::string> expected = lines;
    if (lines.size() >= 3) expected = WithLine(lines, 3, std::string(ProgramVersion));
    if (lines.size() >= 3 && JoinLines(expected).size() > kMaxSettingsFileBytes) {
        VELTRIK_FUZZ_CHECK(Throws([&] { settings.WriteVersionOnClose(); }));
        VELTRIK_FUZZ_CHECK(veltrik::fuzz::GetFile(path) == content);
        return 0;
    }
    settings.WriteVersionOnClose();
    if (lines.size() < 3)
        VELTRIK_FUZZ_CHECK(veltrik::fuzz::GetFile(path) == content);
    else
        VELTRIK_FUZZ_CHECK(ReadLineFile(path.string()) == expected);

    if (!pressOk) return 0;
    const std::string before = veltrik::fuzz::GetFile(path);
    // A file the store would make too large is refused and left as it is.
    try {
        settings.StoreSettings("D:\\db", "D:\\data", keep, border);
    } catch (const VeltrikError& e) {
        VELTRIK_FUZZ_CHECK(keep && std::string_view(e.what()).find("64 KiB") != std::string_view::npos);
    }
    VELTRIK_FUZZ_CHECK(settings.DbFolder == "D:\\db" && settings.DataFolder == "D:\\data");
    if (!keep) {
        VELTRIK_FUZZ_CHECK(veltrik::fuzz::GetFile(path) == before);
        return 0;
    }
    expected = WithLine(expected, 0, "D:\\db");
    expected = WithLine(expected, 1, "D:\\data");
    expected = WithLine(expected, 2, border ? "2" : "1");
    expected = WithLine(expected, 3, std::string(ProgramVersion));
    if (JoinLines(expected).size() > kMaxSettingsFileBytes) {
        VELTRIK_FUZZ_CHECK(veltrik::fuzz::GetFile(path) == before);
        return 0;
    }
    VELTRIK_FUZZ_CHECK(ReadLineFile(path.string()) == expected);
    return 0;
}
