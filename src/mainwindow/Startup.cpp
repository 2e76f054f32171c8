#include "mainwindow/Startup.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "lists/qt/ListWindow.h"
#include "mainwindow/Artwork.h"
#include "mainwindow/MainWindow.h"
#include "scripts/qt/AmountDialog.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/InfoDialog.h"
#include "settings/qt/SettingsDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include <fontconfig/fontconfig.h>

namespace veltrik::ui {

AppWindows::AppWindows() = default;

void AppWindows::MakeDeferred() {
    if (!Deferred) return;
    const std::function<void()> make = std::move(Deferred);
    Deferred = nullptr;
    make();
}

AppWindows::~AppWindows() {
    Amount.reset();
    Created.reset();
    ItemDb2.reset();
    SettingsBox.reset();
    ItemDb.reset();
    Info.reset();
    DataPicker.reset();
    DbPicker.reset();
    Main.reset();
}

namespace {

std::unique_ptr<ListWindow> MakeListWindow(ListKind kind, Workspace& workspace, MainWindow* main) {
    auto window = std::make_unique<ListWindow>(kind, workspace);
    if (main) window->SetBorderLook(main->Bordered());
    return window;
}

// The main window's look switch recolours the two folder pickers, the
// settings dialog and the three lists with it; the amount dialog and the
// "Info" dialog keep their look. Windows not created (yet) are passed over.
void FollowBorderLook(AppWindows& w, bool bordered) {
    if (w.DbPicker) w.DbPicker->SetBorderLook(bordered);
    if (w.DataPicker) w.DataPicker->SetBorderLook(bordered);
    if (w.SettingsBox) w.SettingsBox->SetBorderLook(bordered);
    for (ListWindow* list : {w.ItemDb.get(), w.ItemDb2.get(), w.Created.get()})
        if (list) list->SetBorderLook(bordered);
}

} // namespace

void CreateWindows(Workspace& workspace, AppWindows& w, bool defer) {
    // 1. The main window: application cursor, title bar, tray icon.
    Guard(nullptr, [&] { w.Main = std::make_unique<MainWindow>(workspace, w, nullptr, defer); });
    MainWindow* main = w.Main.get();
    QWidget* parent = main;
    if (main)
        QObject::connect(main, &MainWindow::BorderLookChanged, main,
                         [&w](bool bordered) { FollowBorderLook(w, bordered); });

    // 2. The two folder pickers, the "Info" dialog, the item_db list.
    const auto makePickers = [&workspace, &w, parent] {
        Guard(parent, [&] { w.DbPicker = std::make_unique<FolderPicker>(FolderKind::Db, workspace.Config); });
        Guard(parent, [&] { w.DataPicker = std::make_unique<FolderPicker>(FolderKind::Data, workspace.Config); });
    };
    const auto makeInfoAndItemDb = [&workspace, &w, main, parent] {
        Guard(parent, [&] { w.Info = std::make_unique<InfoDialog>(); });
        Guard(parent, [&] { w.ItemDb = MakeListWindow(ListKind::ItemDb, workspace, main); });
    };
    const auto makeSettingsBox = [&workspace, &w, main] {
        w.SettingsBox = std::make_unique<SettingsDialog>(workspace.Config, w.DbPicker.get(), w.DataPicker.get());
        if (main) w.SettingsBox->SetBorderLook(main->Bordered());
        // The item's client texts and the generated tables go over to the
        // new page, shown on the main window's pages.
        if (main)
            w.SettingsBox->SetClientCodePageHook([&workspace](CodePage page) { workspace.ChangeClientCodePage(page); });
    };

    // 3. The settings dialog reads conf.ini and may ask at once. A conf.ini
    // that cannot be read whole (too short, unreadable) is reported, and the
    // dialog asks as it does without a file. Deferred, the settings are read
    // all the same, and the dialog and its pickers are made now only to ask.
    bool settingsMade = !defer;
    if (!defer) {
        makePickers();
        makeInfoAndItemDb();
        Guard(parent, [&] {
            makeSettingsBox();
            bool ask = true;
            Guard(parent, [&] { ask = w.SettingsBox->LoadAtStart(); });
            if (ask) w.SettingsBox->ExecAtStart();
        });
    } else {
        bool ask = true;
        Guard(parent, [&] { ask = SettingsDialog::LoadSettingsAtStart(workspace.Config, parent); });
        if (ask) {
            settingsMade = true;
            QApplication::setWindowIcon(ProgramIcon());
            makePickers();
            Guard(parent, [&] {
                makeSettingsBox();
                w.SettingsBox->ShowSettings();
                w.SettingsBox->ExecAtStart();
            });
        }
    }
    // "Ja" to ending without folders: nothing more is made, and nothing shown.
    if (w.SettingsBox && w.SettingsBox->EndChosen()) {
        w.EndedAtStart = true;
        return;
    }

    // 4. The item_db2 and created-items lists and the amount dialog; the last
    // two set the "Border" box from the option code.
    const auto makeRest = [&workspace, &w, main, parent] {
        Guard(parent, [&] { w.ItemDb2 = MakeListWindow(ListKind::ItemDb2, workspace, main); });
        Guard(parent, [&] { w.Created = MakeListWindow(ListKind::Created, workspace, main); });
        Guard(parent, [&] {
            w.Amount = std::make_unique<AmountDialog>(workspace.Item, workspace.Script);
            if (main) main->AttachAmountDialog(w.Amount.get());
        });
    };
    const auto setBorder = [&workspace, main, parent] {
        Guard(parent, [&] {
            if (const auto border = workspace.Config.BorderFromCreatedWindow(); border && main)
                main->SetBorderBox(*border);
        });
        Guard(parent, [&] {
            if (const auto border = workspace.Config.BorderFromAmountDialog(); border && main)
                main->SetBorderBox(*border);
        });
    };
    if (defer) {
        // The look is the main window's own and shows at its first paint;
        // the windows come later, in their order.
        setBorder();
        w.Deferred = [makePickers, makeInfoAndItemDb, makeSettingsBox, makeRest, settingsMade, &w, main, parent] {
            if (!settingsMade) {
                makePickers();
                FollowBorderLook(w, main && main->Bordered());
            }
            makeInfoAndItemDb();
            if (!settingsMade)
                Guard(parent, [&] {
                    makeSettingsBox();
                    w.SettingsBox->ShowSettings();
                });
            makeRest();
        };
        return;
    }
    makeRest();
    setBorder();
}

namespace {

// Runs `step` from the round of the event loop after the first paint of
// `widget`, once.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* widget, std::function<void()> step) : QObject(widget), step_(std::move(step)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && step_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), [step = std::move(step_)] { step(); });
            step_ = nullptr;
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> step_;
};

} // namespace

BackgroundStep::BackgroundStep(void (*step)()) : thread_(step) {}

BackgroundStep::~BackgroundStep() { Wait(); }

void BackgroundStep::Wait() {
    if (thread_.joinable()) thread_.join();
}

void ReadFontConfiguration() { FcInit(); }

void PrepareFirstPaint() {
    // The C library's converters of Windows-1252, which the form's first
    // caption loads; a failure is the main thread's to report when it
    // converts.
    try {
        Cp1252ToUtf8("\xE4");
        Utf8ToCp1252("\xC3\xA4");
    } catch (const VeltrikError&) {
    }
    // Asked for a format, the toolkit first loads every reader of its
    // plugins to ask whether it reads that format too.
    QBuffer nothing;
    if (nothing.open(QIODevice::ReadOnly)) {
        QImageReader reader(&nothing, "png");
        reader.canRead();
    }
    // The group boxes are drawn from the style's one picture, which the
    // first paint reads, keyed by its time (the time zone is read for it).
    const QString groupBox = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    QFileInfo(groupBox).lastModified();
    QImage(groupBox).isNull();
    // A translucent fill this tall is split among the painter's helper
    // threads, which the first such fill of the window (the notebook's
    // frame) would otherwise start.
    QImage canvas(64, 512, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), QColor(0, 0, 0, 128));
}

bool StartProgram(Workspace& workspace, AppWindows& windows, const std::function<void(MainWindow&)>& beforeShow) {
    // The windows take the program's icon from the application, which gets
    // it after the main window's first paint (or before the settings ask).
    CreateWindows(workspace, windows, true);
    if (!windows.Main || windows.EndedAtStart) {
        windows.Deferred = nullptr;
        return false;
    }
    EndWhenMainWindowCloses(*windows.Main);
    // Filters installed later see the paint first.
    new AfterFirstPaint(windows.Main.get(), [&windows] {
        Guard(windows.Main.get(), [&] { windows.Main->FinishStart(); });
        QApplication::setWindowIcon(ProgramIcon());
        windows.MakeDeferred();
    });
    if (beforeShow) beforeShow(*windows.Main);
    windows.Main->show();
    return true;
}

void EndWhenMainWindowCloses(MainWindow& main) {
    // Only the main window's close ends the program, not the last window shut.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // exit() leaves the event loop without the close round that quit() makes
    // over every open window.
    QObject::connect(
        &main, &MainWindow::Closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace veltrik::ui
