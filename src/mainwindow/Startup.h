#pragma once
// The nine windows of the main program, created once at start-up in a fixed
// order and living until it ends.
#include "app/Workspace.h"

#include <functional>
#include <memory>
#include <thread>

namespace veltrik::ui {

class AmountDialog;
class FolderPicker;
class InfoDialog;
class ListWindow;
class MainWindow;
class SettingsDialog;

struct AppWindows {
    AppWindows();
    ~AppWindows(); // destroys the windows in the reverse order of creation
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    std::unique_ptr<MainWindow> Main;            // TForm1
    std::unique_ptr<FolderPicker> DbPicker;      // TAboutBox
    std::unique_ptr<FolderPicker> DataPicker;    // TAboutBox1
    std::unique_ptr<InfoDialog> Info;            // TAboutBox2
    std::unique_ptr<ListWindow> ItemDb;          // TForm4
    std::unique_ptr<SettingsDialog> SettingsBox; // TAboutBox3
    std::unique_ptr<ListWindow> ItemDb2;         // TForm8
    std::unique_ptr<ListWindow> Created;         // TForm7
    std::unique_ptr<AmountDialog> Amount;        // TAboutBox4
    // The settings dialog of the start was left with "Ja" to ending the
    // program: the windows after it were not made.
    bool EndedAtStart = false;

    // The windows a start left for later (StartProgram makes them once the
    // main window has been painted first): made now if they are not yet.
    // Every use of such a window calls this first.
    void MakeDeferred();
    // What MakeDeferred runs; empty once run.
    std::function<void()> Deferred;
};

// Creates the nine windows in their order. Each creation step is guarded: its
// failure is shown in the error box and start-up goes on with the next one.
// The settings dialog shows itself modally when the settings say so; left
// with "Ja" to ending without folders, the creation stops there
// (EndedAtStart). The main window is not shown; the caller shows it.
// With `defer`, the "Info" dialog, the three lists and the amount dialog are
// not made yet but left in windows.Deferred, for after the first paint; so
// are the settings dialog and its two folder pickers unless the settings
// ask at start (conf.ini is read at once either way). The main window's
// look is set from the option code all the same.
void CreateWindows(Workspace& workspace, AppWindows& windows, bool defer = false);

// Ends the event loop once the main window has closed. The other windows are
// not asked to close: ending the program asks nothing about the open lists
// and saves none of them (and a list that cannot be saved cannot keep the
// program running without its main window).
void EndWhenMainWindowCloses(MainWindow& main);

// A step of the start that needs no window, run on a thread of its own while
// the main thread goes on: connecting to the window system leaves the
// processor waiting for much of its time, and the windows are built on the
// other processor. Wait() joins it; so does the destructor.
class BackgroundStep {
public:
    explicit BackgroundStep(void (*step)());
    ~BackgroundStep();
    BackgroundStep(const BackgroundStep&) = delete;
    BackgroundStep& operator=(const BackgroundStep&) = delete;
    void Wait();

private:
    std::thread thread_;
};

// Reads the desktop's font configuration, which the first text the windows
// measure needs. Started before the QApplication and waited for before the
// first window is built, so that the toolkit finds it read.
void ReadFontConfiguration();

// Does ahead what building and first painting the main window would do
// first: loads the text converters and the toolkit's picture readers
// (which the first picture read from a file loads all of), reads the
// style's group-box picture, and starts the painter's helper threads. Uses
// no font. Needs the QApplication; its step must end before the
// QApplication does.
void PrepareFirstPaint();

// The program's start: the application icon, the windows, the end with the
// main window, and the main window shown (`beforeShow` sees it first).
// False when there is no main window, or the start was ended in the
// settings dialog (EndedAtStart).
bool StartProgram(Workspace& workspace, AppWindows& windows, const std::function<void(MainWindow&)>& beforeShow = nullptr);

} // namespace veltrik::ui
