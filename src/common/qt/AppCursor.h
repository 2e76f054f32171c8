#pragma once
// The one application-wide cursor of both programs.
#include <string>

namespace veltrik::ui {

// Loads the cursor file (a relative name such as "cur\cursor.anis", built
// into a path by BuildPath) and makes it the cursor of the whole application.
// A missing or unreadable file shows the default arrow; nothing fails.
void SetAppCursor(const std::string& fileName);

// The file last given to SetAppCursor, and whether it could be loaded.
const std::string& CurrentCursorFile();
bool CurrentCursorLoaded();

} // namespace veltrik::ui
