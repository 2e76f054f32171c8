#pragma once
// The one application-wide cursor of both programs.
#include <string>

namespace veltrik::ui {

// Loads the cursor file (a relative name such as "cur\cursor.anis", built
// into a path by BuildPath) and makes it the cursor of the whole application.
// A missing, unreadable or refused file shows the default arrow; nothing fails.
// Each file is decoded once and kept; it is read again only when its size or
// modification time has changed. Giving the cursor in force again lets a
// running animation go on where it is.
void SetAppCursor(const std::string& fileName);

// While one lives, the application shows the busy cursor; the cursor in
// force (its animation, a new file given) shows again when the last goes.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The file last given to SetAppCursor, and whether it could be loaded.
const std::string& CurrentCursorFile();
bool CurrentCursorLoaded();
// Why that file shows the default arrow (empty when it loaded or is missing):
// the message of the refusal or of the failed read, naming the file.
const std::string& CurrentCursorError();

// Frames of the cursor in force (0 for the default arrow) and the index of
// the frame shown now.
int CurrentCursorFrameCount();
int CurrentCursorFrame();

} // namespace veltrik::ui
