#pragma once
// The one application-wide cursor of both programs.
#include <string>

namespace veltrik::ui {

// Loads the cursor file (a relative name such as "cur\cursor.anis", built
// into a path by BuildPath) and makes it the cursor of the whole application.
// A missing or unreadable file shows the default arrow; nothing fails.
// The file is read at every call; when it holds the same bytes as the cursor
// in force, a running animation goes on where it is.
void SetAppCursor(const std::string& fileName);

// The file last given to SetAppCursor, and whether it could be loaded.
const std::string& CurrentCursorFile();
bool CurrentCursorLoaded();

// Frames of the cursor in force (0 for the default arrow) and the index of
// the frame shown now.
int CurrentCursorFrameCount();
int CurrentCursorFrame();

} // namespace veltrik::ui
