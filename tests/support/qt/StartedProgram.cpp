/*
 * Enters the temporary folder and writes the settings files there before the windows are created,
 * so that start-up code using relative paths meets this test's files.
 */
#include "support/qt/StartedProgram.h"

#include "support/Files.h"

namespace veltrik::test {

StartedProgram::StartedProgram(const std::string& settingsFile, const std::optional<std::string>& clientFile) {
    Work.EnterAsCurrentDirectory();
    PutFile(Work / "conf.ini", settingsFile);
    if (clientFile) PutFile(Work / "client.ini", *clientFile);
    ui::CreateWindows(Workspace, Windows);
}

QString StartedProgram::Path(std::string_view name) const {
    return QString::fromStdString(name.empty() ? Work.Path() : Work / name);
}

} // namespace veltrik::test
