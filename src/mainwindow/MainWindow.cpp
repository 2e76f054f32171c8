#include "mainwindow/MainWindow.h"

#include "common/CursorFiles.h"
#include "common/Error.h"
#include "common/Version.h"
#include "common/qt/AppCursor.h"
#include "common/qt/ClickLabel.h"
#include "common/qt/DragArea.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/PromptAsker.h"
#include "common/qt/QtText.h"
#include "common/qt/ScreenPlace.h"
#include "lists/qt/ListWindow.h"
#include "mainwindow/Artwork.h"
#include "mainwindow/CreatePage.h"
#include "mainwindow/ExtrasPage.h"
#include "mainwindow/ItemFormPage.h"
#include "mainwindow/PageLayout.h"
#include "mainwindow/Startup.h"
#include "scripts/qt/ScriptPage.h"
#include "settings/qt/SettingsDialog.h"

#include <QShortcut>
#include <QSignalBlocker>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veltrik::ui {
namespace {

QString Caption() { return QStringLiteral("Kaldo's Veltrik ") + FromBytes(ProgramVersion); }

// The cursor swaps of the mouse handlers, inside the error guard like every
// handler.
void SwapCursor(QWidget* widget, std::string_view file) {
    Guard(widget, [&] { SetAppCursor(std::string(file)); });
}

// A label of the title bar and the label row: red while the mouse is over it.
ClickLabel* ChromeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new ClickLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->SetHoverColours(Qt::black, Qt::red);
    return label;
}

} // namespace

MainWindow::MainWindow(Workspace& workspace, AppWindows& windows, QWidget* parent, bool deferHidden)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), workspace_(workspace), windows_(windows) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(Caption());
    if (!deferHidden) setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    setMouseTracking(true);
    // The fixed place, moved into a screen too small for it.
    setGeometry(QRect(FitOnScreen(QPoint(447, 127), QSize(601, 681)), QSize(601, 681)));
    setFixedSize(601, 681);
    framePos_ = pos();
    launcher_ = &MainWindow::LaunchProgram;

    BuildChrome();
    BuildNotebook();
    BuildMenu();
    // What is typed goes into the item before an operation reads it; what
    // the operations change shows on the pages.
    workspace_.SetFormSync([this] { SyncForm(); });
    workspace_.SetWatch({[this] { ShowItem(); }, [this] { ShowTexts(); }});
    if (!deferHidden) MakePages();
    ShowItem();
    ShowTexts();
    SetBackground(false);

    // Creation: the application cursor, the caption into the title bar, the
    // tray icon (the cursor and the icon wait for FinishStart when deferred).
    titleBar_->setText(windowTitle());
    if (!deferHidden) {
        SetAppCursor(std::string(kNormalCursorFile));
        cursorSet_ = true;
        BuildTray();
    }
    FocusAtStart();
}

void MainWindow::FinishStart() {
    if (!testAttribute(Qt::WA_SetWindowIcon)) setWindowIcon(ProgramIcon());
    MakePages();
    if (!cursorSet_) {
        cursorSet_ = true;
        SetAppCursor(std::string(kNormalCursorFile));
    }
    if (!tray_) BuildTray();
}

void MainWindow::FocusAtStart() {
    // Typing starts in "ID:", the first field of the form; the look switch
    // on the title bar, first among the window's controls, would take Space
    // for a switch of the whole look.
    if (auto* id = findChild<QLineEdit*>(QStringLiteral("Edit16"))) id->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
    workspace_.SetFormSync({});
    workspace_.SetWatch({});
}

void MainWindow::BuildChrome() {
    // The title bar, which drags the window.
    titleBar_ = new DragArea(this);
    titleBar_->setObjectName(QStringLiteral("Panel2"));
    titleBar_->setAlignment(Qt::AlignCenter);
    titleBar_->setFont(Bold(titleBar_->font()));
    titleBar_->SetMoveCursor(std::string(kMoveCursorFile));
    titleBar_->setAutoFillBackground(true);
    QPalette titleColours = titleBar_->palette();
    titleColours.setColor(QPalette::Window, QColor(0xE4, 0xE8, 0xF0));
    titleBar_->setPalette(titleColours);
    titleBar_->setGeometry(0, 0, 601, 17);

    // The Border switch, "_" and "X" on the title bar.
    border_ = new QCheckBox(QStringLiteral("Border"), this);
    border_->setObjectName(QStringLiteral("CheckBox21"));
    border_->setGeometry(3, 0, 70, 17);
    border_->setMouseTracking(true);
    border_->installEventFilter(this);
    auto* minimiseLabel = ChromeLabel("Label3", QStringLiteral("_"), this);
    QFont big = Bold(font());
    big.setPointSize(big.pointSize() + 5);
    minimiseLabel->setFont(big);
    // The line of the large font is taller than the title bar: it starts
    // above the window, so that the stroke sits low in the bar, wholly
    // inside the label.
    minimiseLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    minimiseLabel->setGeometry(562, -8, 16, 25);
    auto* closeLabel = ChromeLabel("Label7", QStringLiteral("X"), this);
    closeLabel->setFont(Bold(font()));
    closeLabel->setAlignment(Qt::AlignCenter);
    closeLabel->setGeometry(582, 0, 16, 17);

    // The label row below the title bar.
    struct LabelRow {
        const char* Name;
        const char* Text;
        int X;
    };
    const std::array<LabelRow, 4> labels{{
        {"Label2", "Konfiguration", 8},
        {"Label4", "item_db", 110},
        {"Label6", "item_db2", 180},
        {"Label8", "Erstellte Items", 262},
    }};
    std::array<ClickLabel*, 4> row{};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        row[i] = ChromeLabel(labels[i].Name, QString::fromUtf8(labels[i].Text), this);
        row[i]->setFont(Bold(font()));
        row[i]->move(labels[i].X, 17);
        row[i]->adjustSize();
        // A pixel more each way: the stroke of "_" reaches just past the line.
        row[i]->resize(row[i]->width() + 1, row[i]->height() + 1);
    }

    // The banner.
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("Image1"));
    banner_->setGeometry(0, 32, 600, 150);
    banner_->setPixmap(BannerPixmap(devicePixelRatioF()));

    connect(border_, &QCheckBox::toggled, this, [this](bool on) { Guard(this, [&] { ApplyBorderLook(on); }); });
    // "Label3Click", "Label7Click", "Label2Click"
    connect(minimiseLabel, &ClickLabel::clicked, this, [this] { Guard(this, [&] { OnMinimiseClicked(); }); });
    connect(closeLabel, &ClickLabel::clicked, this, [this] { Guard(this, [&] { close(); }); });
    connect(row[0], &ClickLabel::clicked, this, [this] { Guard(this, [&] { OnSettingsClicked(); }); });
    connect(row[1], &ClickLabel::clicked, this, [this] { Guard(this, [&] { OpenList(&AppWindows::ItemDb); }); });
    connect(row[2], &ClickLabel::clicked, this, [this] { Guard(this, [&] { OpenList(&AppWindows::ItemDb2); }); });
    connect(row[3], &ClickLabel::clicked, this, [this] { Guard(this, [&] { OpenList(&AppWindows::Created); }); });
}

void MainWindow::BuildNotebook() {
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName(QStringLiteral("TabbedNotebook1"));
    notebook_->setGeometry(12, 176, 577, 497);
    formPage_ = new ItemFormPage(workspace_);
    notebook_->addTab(formPage_, QStringLiteral("Haupteigenschaften"));
    // Stand-ins for the pages not shown at start, until MakePages.
    for (const char* title : {"Itemscript", "Extras", "Erstellen"})
        notebook_->addTab(new QWidget, QString::fromUtf8(title));
    // A click on a tab makes the pages before the page changes; a change by
    // the keyboard makes them right after.
    connect(notebook_, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index > 0) Guard(this, [&] { MakePages(); });
    });
    connect(
        notebook_, &QTabWidget::currentChanged, this,
        [this](int index) {
            if (index > 0) Guard(this, [&] { MakePages(); });
        },
        Qt::QueuedConnection);
    auto* newItem = new QShortcut(QKeySequence::New, this);
    connect(newItem, &QShortcut::activated, this, [this] {
        MakePages();
        createPage_->NewItem();
    });
    notebook_->raise();

    // Hidden fields of the line reader.
    for (const char* name : {"Edit41", "Edit42"}) {
        auto* hidden = new QLineEdit(this);
        hidden->setObjectName(QString::fromUtf8(name));
        hidden->setVisible(false);
    }
}

void MainWindow::MakePages() {
    if (pagesMade_) return;
    pagesMade_ = true;
    scriptPage_ = new ScriptPage(workspace_.Item, workspace_.Script, workspace_.Heal);
    extrasPage_ = new ExtrasPage(workspace_);
    createPage_ = new CreatePage(
        workspace_, {[this] { return extrasPage_->ChosenDataFiles(); }, [this] { formPage_->ResetCommands(); }});
    scriptPage_->SetAmountDialog(amount_);
    scriptPage_->SetBeforeAmount([this] { windows_.MakeDeferred(); });
    connect(createPage_, &CreatePage::UpdateCheckClicked, this, &MainWindow::StartUpdater);

    // The pages take the stand-ins' places; the page shown stays.
    const int current = notebook_->currentIndex();
    const QSignalBlocker blocker(notebook_);
    const std::array<std::pair<QWidget*, const char*>, 3> pages{
        {{scriptPage_, "Itemscript"}, {extrasPage_, "Extras"}, {createPage_, "Erstellen"}}};
    for (int i = 0; i < 3; ++i) {
        QWidget* standIn = notebook_->widget(i + 1);
        notebook_->removeTab(i + 1);
        notebook_->insertTab(i + 1, pages[static_cast<std::size_t>(i)].first,
                             QString::fromUtf8(pages[static_cast<std::size_t>(i)].second));
        delete standIn;
    }
    notebook_->setCurrentIndex(current);

    extrasPage_->ShowItem();
    scriptPage_->ShowScripts();
    createPage_->ShowTexts();
    extrasPage_->ShowSqlStatement(workspace_.Texts);
}

void MainWindow::BuildMenu() {
    // The main menu's two top entries are hidden, so it never shows: its two
    // menus are kept without a menu bar, which would only load the style's
    // icons at every start. Their entries do what the labels do.
    auto* program = new QMenu(QStringLiteral("&Programm"), this);
    program->setObjectName(QStringLiteral("Programm1"));
    auto* view = new QMenu(QStringLiteral("Ansicht"), this);
    view->setObjectName(QStringLiteral("Ansicht1"));
    auto add = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, [this, run] { Guard(this, run); });
    };
    add(program, "Configuration1", QStringLiteral("Configuration"), [this] { OnSettingsClicked(); });
    add(program, "Beenden1", QStringLiteral("Be&enden"), [this] { close(); });
    add(view, "itemdbFenster1", QStringLiteral("item_db Fenster"), [this] { OpenList(&AppWindows::ItemDb); });
    add(view, "itemdb2Fenster1", QStringLiteral("item_db2 Fenster"), [this] { OpenList(&AppWindows::ItemDb2); });
    add(view, "Erstellteitems1", QStringLiteral("Erstellte items"), [this] { OpenList(&AppWindows::Created); });
    program->menuAction()->setVisible(false);
    view->menuAction()->setVisible(false);
}

void MainWindow::BuildTray() {
    tray_ = new QSystemTrayIcon(ProgramIcon(), this);
    tray_->setObjectName(QStringLiteral("CoolTrayIcon1"));
    tray_->setToolTip(QStringLiteral("Veltrik"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Traymenu"));
    QAction* exit = menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, [this] { Guard(this, [&] { close(); }); });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
        Guard(this, [&] {
            showNormal();
            raise();
            activateWindow();
        });
    });
    // On X the icon is shown even without a notification area: the toolkit
    // docks it once one comes up (a panel started after the program, or
    // restarted). Elsewhere it has no such watch and only warns.
    if (QSystemTrayIcon::isSystemTrayAvailable() || QGuiApplication::platformName() == QLatin1String("xcb"))
        tray_->show();
}

// ---------------------------------------------------------------- the pages

void MainWindow::ShowItem() {
    formPage_->ShowItem();
    // Pages not made yet show the item once they are.
    if (!pagesMade_) return;
    extrasPage_->ShowItem();
    scriptPage_->ShowScripts();
}

void MainWindow::ShowTexts() {
    if (!pagesMade_) return;
    createPage_->ShowTexts();
    extrasPage_->ShowSqlStatement(workspace_.Texts);
}

void MainWindow::SyncForm() {
    // Each page carries all of its fields over; the first refused field, in
    // the pages' order, is thrown, and the scripts wait until it is mended.
    std::optional<VeltrikError> refused;
    const auto carry = [&refused](auto&& syncFields) {
        try {
            syncFields();
        } catch (const VeltrikError& error) {
            if (!refused) refused.emplace(error);
        }
    };
    carry([this] { formPage_->SyncFields(); });
    // Pages not made yet hold nothing typed.
    if (pagesMade_) carry([this] { extrasPage_->SyncFields(); });
    if (refused) throw *refused;
    if (pagesMade_) scriptPage_->SyncScripts();
}

void MainWindow::AttachAmountDialog(AmountDialog* dialog) {
    amount_ = dialog;
    if (scriptPage_) scriptPage_->SetAmountDialog(dialog);
}

// ---------------------------------------------------------------- handlers

void MainWindow::OnSettingsClicked() {
    windows_.MakeDeferred();
    if (!windows_.SettingsBox) throw VeltrikError("Das Fenster \"Ordner Einstellungen\" fehlt.");
    windows_.SettingsBox->ShowSettings();
    ExecDialog(*windows_.SettingsBox);
}

void MainWindow::OnMinimiseClicked() {
    FinishStart();
    // Without a notification area a hidden window could not come back.
    if (QSystemTrayIcon::isSystemTrayAvailable() && tray_ && tray_->isVisible())
        hide();
    else
        showMinimized();
}

void MainWindow::OpenList(std::unique_ptr<ListWindow> AppWindows::*which) {
    windows_.MakeDeferred();
    ListWindow* window = (windows_.*which).get();
    if (!window) throw VeltrikError("Das Listenfenster fehlt.");
    window->Open();
}

QString MainWindow::UpdaterProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("/update.exe");
#else
    const QString name = QStringLiteral("/update");
#endif
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + name);
}

void MainWindow::RequireProgram(const QString& program) {
    if (!QFileInfo(program).isFile())
        throw VeltrikError(ToBytes(QStringLiteral("Das Update-Programm \"%1\" fehlt.").arg(program)));
}

void MainWindow::LaunchProgram(const QString& program) {
    RequireProgram(program);
    if (!QProcess::startDetached(program, {}, QDir::currentPath()))
        throw VeltrikError(
            ToBytes(QStringLiteral("Das Update-Programm \"%1\" l\u00E4sst sich nicht starten.").arg(program)));
}

void MainWindow::StartUpdater() {
    const QString program = UpdaterProgram();
    // A missing updater is named while the window still shows: once closed,
    // the program's end would take the box away.
    const bool found = Guard(this, [&] {
        if (launcherChecks_) RequireProgram(program);
    });
    // The close writes conf.ini (a failure is reported there) before the
    // updater can read it.
    // Abbrechen at the question about unsaved lists keeps the program.
    if (!close()) return;
    if (found)
        Guard(this, [&] {
            if (launcher_) launcher_(program);
        });
    if (!closing_) emit Closed(); // the program ends in any case
}

bool MainWindow::ConfirmEnd() {
    // A save that fails is shown, and the program stays with its lines; so
    // it does when a merge's question was cancelled.
    bool ends = false;
    const bool ok = Guard(this, [&] { ends = workspace_.ConfirmEnd(PromptAsker(this)); });
    return ok && ends;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_ && !ConfirmEnd()) {
        event->ignore();
        return;
    }
    if (!closing_) {
        closing_ = true;
        Guard(this, [&] { workspace_.Config.WriteVersionOnClose(); });
        if (tray_) tray_->hide();
        emit Closed();
    }
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown framed for the first time (a start in the bordered look).
    if (bordered_ && !frameOffset_ && !watching_) WatchPlace();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // Only the window's own free area; moves over controls keep the cursor.
    if (!childAt(event->position().toPoint())) SwapCursor(this, kNormalCursorFile);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == border_ && event->type() == QEvent::MouseMove) SwapCursor(this, kClickCursorFile);
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the look

void MainWindow::SetBorderBox(bool bordered) { border_->setChecked(bordered); }

void MainWindow::SetClientSize(int width, int height) { setFixedSize(std::max(width, 1), std::max(height, 1)); }

QPoint MainWindow::FramePosition() const {
    // Without a frame the window is its client area. With one, the system
    // tells the frame's corner once it has drawn the frame; until then (and
    // where a platform draws none) it is where the last switch put it.
    if (windowFlags().testFlag(Qt::FramelessWindowHint)) return geometry().topLeft();
    const QRect frame = frameGeometry();
    if (frame == geometry()) return framePos_;
    // While the system takes the window into its frame, Qt may for a moment
    // hold the client's place inside the frame as its place on the screen.
    if (frameOffset_ && geometry().topLeft() == *frameOffset_) return framePos_;
    return frame.topLeft();
}

void MainWindow::SetWindowFrame(bool framed) {
    // As on the system the look's numbers were made for, the outer size stays
    // when the frame comes or goes: the client area gives or takes its room.
    const QSize client = size();
    if (framed) {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        SetClientSize(client.width() - kFrameWidth, client.height() - kFrameHeight);
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        SetClientSize(client.width() + kFrameWidth, client.height() + kFrameHeight);
    }
}

void MainWindow::PlaceFrame(QPoint at) {
    // Qt counts the old frame's room until the system reports the new one,
    // so the window is placed by its client area: the corner itself without
    // a frame, the corner plus the frame's room (as the system drew it last
    // time) with one; a window that never had a frame is placed by the
    // frame's corner, where the system then puts it.
    if (windowFlags().testFlag(Qt::FramelessWindowHint))
        setGeometry(QRect(at, size()));
    else if (frameOffset_)
        setGeometry(QRect(at + *frameOffset_, size()));
    else
        move(at);
    framePos_ = at;
}

void MainWindow::WatchPlace() {
    watching_ = true;
    CheckPlace(++watch_, kFrameChecks, 0, 0, 0);
}

void MainWindow::CheckPlace(unsigned watch, int checksLeft, int steady, int unshown, int reshows) {
    // A watch of an earlier switch must not move the window the newer one
    // placed: openbox, mapping the window anew, may then leave it unmapped or
    // put it elsewhere.
    if (watch != watch_) return;
    if (!isVisible() || isMinimized() || checksLeft <= 0) {
        watching_ = false;
        return;
    }
    const QWindow* handle = windowHandle();
    if (handle && !handle->isExposed()) {
        // openbox may pass over a window mapped while it still lets go of
        // the window's old frame: the window is shown anew.
        steady = 0;
        if (++unshown >= kUnshownChecks && reshows < kReshows) {
            unshown = 0;
            ++reshows;
            hide();
            show();
        }
    } else {
        unshown = 0;
        bool inPlace = false;
        bool frameKnown = true;
        if (!bordered_) {
            // A window manager may take the window out of its frame and map
            // it anew at a place of its choosing (openbox: the screen's corner).
            inPlace = geometry().topLeft() == framePos_;
        } else if (const QRect frame = frameGeometry(); frame != geometry()) {
            // The frame is drawn: its room is kept for the next switch, and
            // the corner is put right if the frame came elsewhere (the first
            // frame of a window that was shown without one, or a late answer
            // of the system to the switch's own placing).
            frameOffset_ = geometry().topLeft() - frame.topLeft();
            inPlace = frame.topLeft() == framePos_;
        } else {
            frameKnown = false;
        }
        if (inPlace) {
            if (++steady >= kSteadyChecks) {
                watching_ = false;
                return;
            }
        } else {
            steady = 0;
            if (frameKnown) move(framePos_);
        }
    }
    QTimer::singleShot(10, this, [this, watch, checksLeft, steady, unshown, reshows] {
        CheckPlace(watch, checksLeft - 1, steady, unshown, reshows);
    });
}

void MainWindow::SetBackground(bool bordered) {
    const QColor face = QApplication::palette().color(QPalette::Button);
    QPalette p = palette();
    p.setColor(QPalette::Window, bordered ? face : QColor(Qt::white));
    setPalette(p);
}

void MainWindow::ApplyBorderLook(bool bordered) {
    // The frame change hides the window; it shows again with its final size
    // only, so the system never sees (and reports back) the size between.
    const bool visible = isVisible();
    // The frame's top-left corner stays where it is.
    const QPoint at = FramePosition();
    bordered_ = bordered;
    if (bordered) {
        notebook_->move(notebook_->x(), 32);
        SetClientSize(width(), 537);
        SetWindowFrame(true);
        SetClientSize(width() + 5, height() + 35);
        banner_->hide();
    } else {
        banner_->show();
        notebook_->move(notebook_->x(), 176);
        SetClientSize(width(), 681);
        SetWindowFrame(false);
        SetClientSize(width() - 5, height() - 32);
    }
    PlaceFrame(at);
    if (visible) {
        show();
        WatchPlace();
    }
    SetBackground(bordered);
    emit BorderLookChanged(bordered);
}

} // namespace veltrik::ui
