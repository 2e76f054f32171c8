#pragma once
// The main program started for a test: a fresh working folder that is the
// current directory while the fixture lives, a settings file "conf.ini"
// there, a recording prompt, and the nine windows created as at start-up.
// The main window is not shown.
#include "app/Workspace.h"
#include "mainwindow/Startup.h"
#include "support/TempDir.h"
#include "support/qt/RecordingPrompt.h"

#include <QString>

#include <optional>

#include <string>
#include <string_view>

namespace veltrik::test {

// Folders "db" and "data" (relative, so inside the working folder), option
// code "1" (asks nothing at start), version "4.0.0".
inline const std::string kStartedSettingsFile = "db\r\ndata\r\n1\r\n4.0.0\r\n";

struct StartedProgram {
    // With `clientFile`, a "client.ini" of those bytes beside conf.ini.
    explicit StartedProgram(const std::string& settingsFile = kStartedSettingsFile,
                            const std::optional<std::string>& clientFile = std::nullopt);

    // A file or folder in the working folder as Qt takes it; without a
    // name, the working folder.
    QString Path(std::string_view name = {}) const;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Destroyed in reverse: the windows go before the prompt and the folder.
    TempDir Work;
    RecordingPrompt Prompt;
    veltrik::Workspace Workspace;
    ui::AppWindows Windows;
};

} // namespace veltrik::test
