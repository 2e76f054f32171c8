#pragma once
// TForm1, the main window: its own title bar with the Border switch, "_" and
// "X", the four labels that open the other windows, the banner and the
// notebook with the item form. The window holds no rules: it shows the
// session's records and calls the logic.
#include "mainwindow/Session.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTabWidget;

namespace veltrik::ui {
class FieldSync;
}

namespace veltrik::ui {

struct AppWindows;
class AmountDialog;
class ListWindow;
class ScriptPage;

// A label of the title bar and the label row: red while the mouse is over it,
// with the clickable cursor.
class HoverLabel : public QLabel {
    Q_OBJECT
public:
    HoverLabel(const QString& text, QWidget* parent);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Hidden or minimized under the pointer, the label gets no leave.
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetTextColour(const QColor& colour);
};

// Panel2: the title bar; any mouse button drags the window.
class TitleBar : public QLabel {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A move by hand: where the window's corner lies from the pointer.
    bool dragging_ = false;
    QPoint dragOffset_;
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(Session& session, AppWindows& windows, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The whole item in the form (after a line was read back). Handlers of
    // the boxes do not run while the form is filled.
    void ShowItem();
    // The texts of the last generation on page "Erstellen" (and Edit38).
    void ShowTexts();
    // Carries what was typed since into the item; throws VeltrikError naming
    // a field that holds a character Windows-1252 lacks. Runs before the
    // logic reads the item.
    void SyncForm();

    // The "Border" box; a change applies the look at once.
    void SetBorderBox(bool bordered);
    bool Bordered() const { return bordered_; }
    // The look switch: frame, sizes, banner, notebook and colours.
    void ApplyBorderLook(bool bordered);

    void AttachAmountDialog(AmountDialog* dialog);

    // Colours of a locked field (the menu bar's) and of an editable one.
    static QColor LockedFieldColour();
    static QColor EditableFieldColour();
    ScriptPage* Scripts() const { return scriptPage_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }

    // Starts the program file given (tests replace it); default: startDetached.
    using Launcher = std::function<void(const QString& program)>;
    void SetUpdaterLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // The updater beside the running program: "update" ("update.exe" on Windows).
    static QString UpdaterProgram();
    // "UPDATE CHECK": close (writes conf.ini), start the updater, end.
    void StartUpdater();

signals:
    // The window was closed: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildMainPage();
    QWidget* BuildExtrasPage();
    QWidget* BuildCreatePage();
    void BuildMenu();
    void BuildTray();
    void BindItemFields();

    void Label2Click();
    void Label3Click();
    void OpenList(ListWindow* window);
    void Button2Click();
    bool Generate();
    void Button22Click();
    void Button15Click();
    void Button14Click();
    void ShowDetail(std::size_t row);
    void SetWindowFrame(bool framed);
    void SetClientSize(int width, int height);
    void SetBackground(bool bordered);
    // Asks once when a list holds unsaved changes; false keeps the program.
    bool ConfirmEnd();

    Session& session_;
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

    TitleBar* panel2_ = nullptr;
    QCheckBox* border_ = nullptr;
    QLabel* image1_ = nullptr;
    QTabWidget* notebook_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    ScriptPage* scriptPage_ = nullptr;
    FieldSync* fieldSync_ = nullptr;

    // Page "Haupteigenschaften"
    std::array<QLineEdit*, 13> textEdits_{}; // Edit16 ... Edit28
    std::array<QComboBox*, 5> combos_{};     // ComboBox6 ... ComboBox10
    std::array<QCheckBox*, JobMaskTable.size()> jobs_{};
    std::array<QCheckBox*, EquipLocationTable.size()> locations_{};
    QCheckBox* allJobs_ = nullptr;
    QCheckBox* jobsFromFile_ = nullptr;
    QCheckBox* locationsFromFile_ = nullptr;
    QLineEdit* description_ = nullptr;
    // Page "Extras"
    QLineEdit* unidentifiedDescription_ = nullptr;
    QLineEdit* unidentifiedName_ = nullptr;
    std::array<QCheckBox*, kDetailCount> detailBoxes_{};
    std::array<QLineEdit*, kDetailCount> detailEdits_{};
    QCheckBox* jobsAsHex_ = nullptr;
    std::array<QCheckBox*, 9> dataFileBoxes_{}; // rows of DataFileTable
    QLineEdit* edit38_ = nullptr;
    // Page "Erstellen"
    QLineEdit* edit15_ = nullptr;
    std::array<QPlainTextEdit*, 7> memos_{};
};

} // namespace veltrik::ui
