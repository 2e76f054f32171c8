#pragma once
// TForm1, the main window: its own title bar with the Border switch, "_" and
// "X", the four labels that open the other windows, the banner, the hidden
// menu, the tray icon, and the notebook whose four pages own the item's
// controls. The window holds no rules: its pages show the workspace's
// records and call its operations.
#include "app/Workspace.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QSystemTrayIcon;
class QTabWidget;

namespace veltrik::ui {

struct AppWindows;
class AmountDialog;
class CreatePage;
class DragArea;
class ExtrasPage;
class ItemFormPage;
class ListWindow;
class ScriptPage;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // With `deferHidden` the pages "Itemscript", "Extras" and "Erstellen",
    // the application cursor, the tray icon and the window icon (which the
    // window system would otherwise take in all its sizes before the window
    // shows) wait for FinishStart (or their first use), so that the window
    // paints the sooner.
    MainWindow(Workspace& workspace, AppWindows& windows, QWidget* parent = nullptr, bool deferHidden = false);
    ~MainWindow() override;

    // The whole item in the form (after a line was read back). Handlers of
    // the boxes do not run while the form is filled.
    void ShowItem();
    // The texts of the last generation on page "Erstellen" (and the SQL
    // statement on page "Extras").
    void ShowTexts();
    // Carries what was typed since into the item; throws VeltrikError naming
    // a field that holds a character Windows-1252 lacks. Runs before the
    // logic reads the item.
    void SyncForm();

    // The "Border" box; a change applies the look at once.
    void SetBorderBox(bool bordered);
    bool Bordered() const { return bordered_; }

    void AttachAmountDialog(AmountDialog* dialog);

    ScriptPage* Scripts() {
        MakePages();
        return scriptPage_;
    }
    QSystemTrayIcon* TrayIcon() {
        FinishStart();
        return tray_;
    }
    // Makes what the start left for later: the three pages, the application
    // cursor, the tray icon and the window icon.
    void FinishStart();

    // Starts the program file given (tests replace it); default:
    // LaunchProgram. A failure throws VeltrikError: the error box shows it,
    // and the program ends all the same.
    using Launcher = std::function<void(const QString& program)>;
    void SetUpdaterLauncher(Launcher launcher) {
        launcher_ = std::move(launcher);
        launcherChecks_ = false;
    }
    // The updater beside the running program: "update" ("update.exe" on Windows).
    static QString UpdaterProgram();
    // Starts a program file detached in the current folder; one that is
    // missing or does not start throws VeltrikError naming it.
    static void LaunchProgram(const QString& program);
    // "UPDATE CHECK": close (writes conf.ini), start the updater, end.
    void StartUpdater();

signals:
    // The window was closed: the program ends.
    void Closed();
    // The look was switched, the window's own colours last: the windows it
    // recolours follow (the start-up code, which owns them, connects them).
    void BorderLookChanged(bool bordered);

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The look switch: frame, sizes, banner, notebook and colours.
    void ApplyBorderLook(bool bordered);
    // Throws VeltrikError naming a program file that is not there.
    static void RequireProgram(const QString& program);
    void BuildChrome();
    void BuildNotebook();
    void BuildMenu();
    void BuildTray();
    void FocusAtStart();
    // The three pages not shown at start, in place of their stand-ins; each
    // use of a page makes them first.
    void MakePages();

    // "Konfiguration": the settings dialog.
    void OnSettingsClicked();
    // "_": into the tray, or minimised where there is none.
    void OnMinimiseClicked();
    // Makes the windows the start left for later, then opens the list.
    void OpenList(std::unique_ptr<ListWindow> AppWindows::*which);
    void SetWindowFrame(bool framed);
    // The top-left corner of the window with its frame, on the screen, and
    // putting it there after a change of the frame.
    QPoint FramePosition() const;
    void PlaceFrame(QPoint at);
    // After a switch of the look (and the first framed show), while the
    // window manager takes the window in: puts the corner back where the
    // switch placed it should the system have put it elsewhere, learns the
    // frame's room once a frame is drawn, and shows the window anew should
    // the system have left it unmapped. Ends once the window has stayed in
    // place for kSteadyChecks checks in a row; a newer watch ends an older
    // one.
    void WatchPlace();
    void CheckPlace(unsigned watch, int checksLeft, int steady, int unshown, int reshows);
    void SetClientSize(int width, int height);
    void SetBackground(bool bordered);
    // Asks once when a list holds unsaved changes; false keeps the program.
    bool ConfirmEnd();

    Workspace& workspace_;
    AppWindows& windows_;
    bool bordered_ = false;
    bool closing_ = false;
    // The room the system frame takes from the client area when the frame
    // comes (and gives back when it goes), as the look's numbers expect it;
    // Qt itself keeps the client size, so the frame change is modelled here
    // and both looks come back to the same sizes.
    static constexpr int kFrameWidth = 5;
    static constexpr int kFrameHeight = 32;
    Launcher launcher_;
    bool launcherChecks_ = true; // the program's own launcher: a missing updater is named first
    // Where the frame's corner was put at the last switch of the look, and
    // the room from that corner to the client area's once a frame was drawn.
    QPoint framePos_;
    std::optional<QPoint> frameOffset_;
    static constexpr int kFrameChecks = 150;  // 10 ms apart
    static constexpr int kSteadyChecks = 25;  // in place so many checks in a row: it stays
    static constexpr int kUnshownChecks = 30; // unmapped so long: shown anew
    static constexpr int kReshows = 3;        // at most so often a watch
    unsigned watch_ = 0;                      // the newest watch
    bool watching_ = false;

    DragArea* titleBar_ = nullptr;
    QCheckBox* border_ = nullptr;
    QLabel* banner_ = nullptr;
    QTabWidget* notebook_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    ItemFormPage* formPage_ = nullptr;
    ScriptPage* scriptPage_ = nullptr;
    ExtrasPage* extrasPage_ = nullptr;
    CreatePage* createPage_ = nullptr;
    bool pagesMade_ = false;
    bool cursorSet_ = false;
    AmountDialog* amount_ = nullptr;
};

} // namespace veltrik::ui
