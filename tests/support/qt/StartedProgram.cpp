#include "support/qt/StartedProgram.h"

#include "support/Files.h"

namespace veltrik::test {

StartedProgram::StartedProgram(const std::string& settingsFile) {
    Work.EnterAsCurrentDirectory();
    PutFile(Work / "conf.ini", settingsFile);
    ui::CreateWindows(Session, Windows);
}

QString StartedProgram::Path(std::string_view name) const {
    return QString::fromStdString(name.empty() ? Work.Path() : Work / name);
}

} // namespace veltrik::test
