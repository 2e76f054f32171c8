// The settings dialog and the two folder pickers, driven through their widgets.
#include "settings/qt/FolderPicker.h"
#include "settings/qt/SettingsDialog.h"
#include "support/Files.h"
#include "support/HeldBytes.h"
#include "support/TempDir.h"
#include "support/qt/RecordingPrompt.h"

#include "common/Error.h"
#include "common/Path.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace veltrik;
using veltrik::test::RecordingPrompt;

namespace {

QByteArray ReadAll(const QString& path) { return QByteArray::fromStdString(test::GetFile(path.toStdString())); }

void WriteAll(const QString& path, const QByteArray& bytes) { test::PutFile(path.toStdString(), bytes.toStdString()); }

// The settings of one run of the program: conf.ini in a fresh folder, the
// two pickers and the settings dialog over them.
struct Fixture {
    test::TempDir dir;
    QString conf = QString::fromStdString(dir / "conf.ini");
    Settings settings{conf.toStdString()};
    RecordingPrompt prompt;
    std::unique_ptr<ui::FolderPicker> dbPicker = std::make_unique<ui::FolderPicker>(FolderKind::Db, settings);
    std::unique_ptr<ui::FolderPicker> dataPicker = std::make_unique<ui::FolderPicker>(FolderKind::Data, settings);
    std::unique_ptr<ui::SettingsDialog> dialog =
        std::make_unique<ui::SettingsDialog>(settings, dbPicker.get(), dataPicker.get());

    // The start-up step on the file as it is now.
    void Load() {
        try {
            dialog->LoadAtStart();
        } catch (const VeltrikError&) {}
    }
    template <typename T>
    T* Find(QWidget* in, const char* name) {
        return in->findChild<T*>(QString::fromLatin1(name));
    }
};

// Clicks a check box on its box, whatever the length of its caption.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

} // namespace

class SettingsDialogUiTest : public QObject {
    Q_OBJECT

private slots:
    void okStoresOnlyWhatIsKept_data() {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("border");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("asksNext");
        const QByteArray kept = "db\r\ndata\r\n1\r\n3.9\r\nfive\r\n";
        QTest::newRow("no file, not kept") << QByteArray() << false << false << QByteArray("<missing>") << true;
        QTest::newRow("no file, not kept, Border") << QByteArray() << false << true << QByteArray("<missing>") << true;
        QTest::newRow("kept file, not kept, Border") << kept << false << true << kept << false;
        QTest::newRow("code 0 file, not kept")
            << QByteArray("db\ndata\n0\n") << false << false << QByteArray("db\ndata\n0\n") << true;
        QTest::newRow("kept file, kept") << kept << true << false << QByteArray("D\r\nA\r\n1\r\n4.0.0\r\nfive\r\n")
                                         << false;
        QTest::newRow("no file, kept, Border")
            << QByteArray() << true << true << QByteArray("D\r\nA\r\n2\r\n4.0.0\r\n") << false;
    }

    void okStoresOnlyWhatIsKept() {
        QFETCH(QByteArray, before);
        QFETCH(bool, keep);
        QFETCH(bool, border);
        QFETCH(QByteArray, after);
        QFETCH(bool, asksNext);
        Fixture f;
        if (!before.isEmpty()) WriteAll(f.conf, before);
        f.Load();
        f.prompt.OnExec = [&](QDialog& shown) {
            for (const auto& [name, text] : {std::pair{"Edit1", "D"}, std::pair{"Edit2", "A"}}) {
                auto* edit = f.Find<QLineEdit>(&shown, name);
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(text));
            }
            if (keep) ClickBox(f.Find<QCheckBox>(&shown, "CheckBox1"));
            if (border) ClickBox(f.Find<QCheckBox>(&shown, "CheckBox2"));
            QTest::mouseClick(f.Find<QPushButton>(&shown, "OKButton"), Qt::LeftButton);
        };
        QCOMPARE(ui::ExecDialog(*f.dialog), int(QDialog::Accepted));
        QVERIFY(f.prompt.Messages.empty());
        QCOMPARE(ReadAll(f.conf), after);
        // The typed folders hold for this run, stored or not.
        QCOMPARE(f.settings.DbFolder, std::string("D"));
        QCOMPARE(f.settings.DataFolder, std::string("A"));
        // Opened again in the same run: the folders in force, the boxes as left.
        f.dialog->ShowSettings();
        QCOMPARE(f.Find<QLineEdit>(f.dialog.get(), "Edit1")->text(), QStringLiteral("D"));
        QCOMPARE(f.Find<QCheckBox>(f.dialog.get(), "CheckBox1")->isChecked(), keep);
        QCOMPARE(f.Find<QCheckBox>(f.dialog.get(), "CheckBox2")->isChecked(), border);

        Settings next(f.conf.toStdString());
        bool asks = true;
        try {
            asks = next.LoadSettings();
        } catch (const VeltrikError&) {}
        QCOMPARE(asks, asksNext);
    }

    // A conf.ini and a client.ini over 64 KiB at start-up: each is reported
    // in German, the dialog starts as without them (empty fields, it asks,
    // Windows-1252), and OK with "keep" writes over neither.
    void oversizedSettingsFilesAreLeftAlone() {
        Fixture f;
        QByteArray conf = "db\r\ndata\r\n1\r\n3.9\r\n";
        conf.append(QByteArray(64 * 1024, 'x'));
        QByteArray client = "ClientCodePage=949\r\n";
        client.append(QByteArray(64 * 1024, 'y'));
        const QString clientPath = QString::fromStdString(f.dir / "client.ini");
        WriteAll(f.conf, conf);
        WriteAll(clientPath, client);
        bool asks = false;
        try {
            f.dialog->LoadAtStart();
        } catch (const VeltrikError& e) {
            asks = true; // the start-up asks as it does without a file
            QVERIFY2(QString::fromLatin1(e.what()).contains(QStringLiteral("als 64 KiB")), e.what());
            QVERIFY2(QString::fromLatin1(e.what()).contains(QStringLiteral("conf.ini")), e.what());
        }
        QVERIFY(asks);
        QCOMPARE(f.prompt.Messages.size(), std::size_t{1}); // client.ini, reported on its own
        QVERIFY2(f.prompt.Messages[0].Text.contains(QStringLiteral("client.ini")) &&
                     f.prompt.Messages[0].Text.contains(QStringLiteral("gr\u00F6\u00DFer als 64 KiB")),
                 qPrintable(f.prompt.Messages[0].Text));
        QCOMPARE(f.Find<QLineEdit>(f.dialog.get(), "Edit1")->text(), QString());
        QCOMPARE(f.settings.ClientCodePage, CodePage::Cp1252);
        f.prompt.Messages.clear();
        f.prompt.OnExec = [&](QDialog& shown) {
            ClickBox(f.Find<QCheckBox>(&shown, "CheckBox1"));
            QTest::mouseClick(f.Find<QPushButton>(&shown, "OKButton"), Qt::LeftButton);
        };
        ui::ExecDialog(*f.dialog);
        QCOMPARE(f.prompt.Messages.size(), std::size_t{2}); // neither file is written
        QVERIFY(ReadAll(f.conf) == conf);
        QVERIFY(ReadAll(clientPath) == client);
    }

    void pickerOpensAtTheFolderOfItsField_data() {
        QTest::addColumn<QString>("which");  // "db" or "data"
        QTest::addColumn<QString>("field");  // below the tree folder (the test's home folder: f38)
        QTest::addColumn<QString>("action"); // "", "pick f05", "clear"
        QTest::addColumn<QString>("shown");  // the folder the tree opens at
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("after"); // the field after OK
        QTest::newRow("db, its folder") << "db"
                                        << "f37/inner"
                                        << ""
                                        << "f37/inner" << true << "f37/inner";
        QTest::newRow("data, its folder") << "data"
                                          << "f38"
                                          << ""
                                          << "f38" << true << "f38";
        QTest::newRow("another folder picked") << "db"
                                               << "f37/inner"
                                               << "pick f05"
                                               << "f37/inner" << true << "f05";
        QTest::newRow("selection cleared") << "data"
                                           << "f37"
                                           << "clear"
                                           << "f37" << true << "f37";
        QTest::newRow("missing folder") << "db"
                                        << "f37/gone/deeper"
                                        << ""
                                        << "f37" << false << "f37/gone/deeper";
        QTest::newRow("empty field") << "data"
                                     << ""
                                     << ""
                                     << "f38" << false << "";
    }

    void pickerOpensAtTheFolderOfItsField() {
        QFETCH(QString, which);
        QFETCH(QString, field);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(bool, selected);
        QFETCH(QString, after);
        Fixture f;
        // Enough folders that the one asked for lies below the tree's first screen.
        const QString tree = QString::fromStdString(f.dir / "tree");
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir().mkpath(tree + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/f37/inner")));
        const auto full = [&](const QString& relative) {
            return relative.isEmpty() ? QString() : tree + QLatin1Char('/') + relative;
        };
        // An empty field opens the tree at the home folder.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", full(QStringLiteral("f38")).toLocal8Bit());
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });

        const bool db = which == QLatin1String("db");
        f.dialog->show();
        QLineEdit* edit = f.Find<QLineEdit>(f.dialog.get(), db ? "Edit1" : "Edit2");
        edit->setText(full(field));
        QLineEdit* other = f.Find<QLineEdit>(f.dialog.get(), db ? "Edit2" : "Edit1");
        other->setText(QStringLiteral("untouched"));

        QString shownPath, selectedPath, pickerName;
        bool inView = false, isSelected = false;
        f.prompt.OnExec = [&](QDialog& dialog) {
            auto& picker = static_cast<ui::FolderPicker&>(dialog);
            pickerName = picker.objectName();
            auto* view = f.Find<QTreeView>(&picker, "ShellTreeView1");
            shownPath = picker.ShownPath();
            const QModelIndex current = view->currentIndex();
            isSelected = view->selectionModel()->isSelected(current);
            // The folders around it are read in the background; it stays in view.
            inView = QTest::qWaitFor(
                [&] { return view->viewport()->rect().contains(view->visualRect(view->currentIndex())); });
            // Later loads may shift the rows; the picker brings it back (on a
            // busy machine that can take a while, so wait for it again).
            QTest::qWait(100);
            inView = inView && QTest::qWaitFor([&] {
                         return view->viewport()->rect().contains(view->visualRect(view->currentIndex()));
                     });
            // The user's own ways: Ctrl and a click take the selection away, a
            // click selects.
            if (action == QLatin1String("clear"))
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  view->visualRect(view->currentIndex()).center());
            if (action.startsWith(QLatin1String("pick "))) {
                const QModelIndex target = static_cast<QFileSystemModel*>(view->model())->index(full(action.mid(5)));
                view->scrollTo(target);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(target).center());
            }
            selectedPath = picker.SelectedPath();
            QTest::mouseClick(f.Find<QPushButton>(&picker, "OKButton"), Qt::LeftButton);
        };
        QTest::mouseClick(f.Find<QPushButton>(f.dialog.get(), db ? "Button1" : "Button2"), Qt::LeftButton);

        QCOMPARE(f.prompt.Dialogs.size(), 1);
        QCOMPARE(pickerName, db ? QStringLiteral("TAboutBox") : QStringLiteral("TAboutBox1"));
        QCOMPARE(shownPath, full(shown));
        QCOMPARE(isSelected, selected);
        QVERIFY(inView);
        if (action.isEmpty()) QCOMPARE(selectedPath, selected ? full(shown) : QString());
        QCOMPARE(edit->text(), full(after));
        QCOMPARE(QString::fromStdString(db ? f.settings.DbFolder : f.settings.DataFolder), full(after));
        QCOMPARE(other->text(), QStringLiteral("untouched"));
        QVERIFY(f.prompt.Messages.empty());
    }

    void pickerFollowsTheFieldFromOneOpeningToTheNext() {
        Fixture f;
        const QString a = QString::fromStdString(f.dir / "a"), b = QString::fromStdString(f.dir / "b");
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        f.dialog->show();
        auto* edit = f.Find<QLineEdit>(f.dialog.get(), "Edit1");
        auto* button = f.Find<QPushButton>(f.dialog.get(), "Button1");
        QStringList shown;
        f.prompt.OnExec = [&](QDialog& dialog) {
            shown << static_cast<ui::FolderPicker&>(dialog).ShownPath();
            QTest::mouseClick(f.Find<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
        };
        edit->setText(a);
        QTest::mouseClick(button, Qt::LeftButton);
        // Typed by hand between two openings.
        edit->setText(b);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shown, (QStringList{a, b}));
        QCOMPARE(edit->text(), b);
    }

    // Folders whose names Windows-1252 cannot hold, picked in the tree or
    // typed: the folder the program then uses, in this run and stored.
    void folderOfAnyNameIsTheFolderUsed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typed"); // else picked in the tree
        QTest::newRow("Cyrillic, picked") << QStringLiteral("Иван") << false;
        QTest::newRow("Greek, picked") << QStringLiteral("Ωmega") << false;
        QTest::newRow("Japanese, picked") << QStringLiteral("サーバー") << false;
        // "Jürgen" as archives made on a Mac name it: u and a combining diaeresis.
        QTest::newRow("decomposed umlaut, picked") << QStringLiteral("Jürgen") << false;
        QTest::newRow("Cyrillic, typed") << QStringLiteral("Иван") << true;
        QTest::newRow("umlaut, typed") << QStringLiteral("Jürgen") << true;
    }
    void folderOfAnyNameIsTheFolderUsed() {
        QFETCH(QString, name);
        QFETCH(bool, typed);
        Fixture f;
        const QString folder = QString::fromStdString(f.dir.Path()) + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(folder));
        f.dialog->show();
        if (typed) {
            f.Find<QLineEdit>(f.dialog.get(), "Edit1")->setText(folder);
        } else {
            f.prompt.OnExec = [&](QDialog& dialog) {
                auto& picker = static_cast<ui::FolderPicker&>(dialog);
                QVERIFY(picker.SelectPath(folder));
                QCOMPARE(picker.SelectedPath(), folder);
                QTest::mouseClick(f.Find<QPushButton>(&picker, "OKButton"), Qt::LeftButton);
            };
            QTest::mouseClick(f.Find<QPushButton>(f.dialog.get(), "Button1"), Qt::LeftButton);
        }
        const QString used = folder + QStringLiteral("/item_db.txt");
        QCOMPARE(QString::fromStdString(BuildPath(f.settings.DbFolder, "\\item_db.txt")), used);
        // Confirmed with the box checked: stored so, and read so next time.
        f.prompt.OnExec = [&](QDialog& shown) {
            ClickBox(f.Find<QCheckBox>(&shown, "CheckBox1"));
            QTest::mouseClick(f.Find<QPushButton>(&shown, "OKButton"), Qt::LeftButton);
        };
        ui::ExecDialog(*f.dialog);
        QVERIFY(f.prompt.Messages.empty());
        QCOMPARE(f.Find<QLineEdit>(f.dialog.get(), "Edit1")->text(), folder);
        Settings next(f.conf.toStdString());
        next.LoadSettings();
        QCOMPARE(QString::fromStdString(BuildPath(next.DbFolder, "\\item_db.txt")), used);
    }

    // A settings file costs memory in proportion to its size: a file of 60 KB
    // of empty lines (the most lines per byte) is held in less than 24 times
    // its size. An item of the hidden list per line took some 100 times.
    void longSettingsFileIsHeldInProportion() {
        Fixture f;
        const QByteArray head = "C:\\db\r\nD:\\data\r\n1\r\n4.0.0\r\n";
        WriteAll(f.conf, head);
        f.Load();
        QCOMPARE(f.settings.SettingsList.Count(), 4u);
        const std::size_t before = test::HeldHeapBytes();
        QByteArray file = head;
        for (int i = 0; i < 30000; ++i) file += "\r\n";
        WriteAll(f.conf, file);
        f.Load();
        const std::size_t after = test::HeldHeapBytes();
        QCOMPARE(f.settings.SettingsList.Count(), 30004u);
        const std::size_t held = after > before ? after - before : 0;
        QVERIFY2(held < 24 * static_cast<std::size_t>(file.size()),
                 qPrintable(QStringLiteral("%1 bytes held for a file of %2").arg(held).arg(file.size())));
        // Still every line in the hidden list.
        QCOMPARE(f.Find<QAbstractItemView>(f.dialog.get(), "ListBox1")->model()->rowCount(), 30004);
    }

    // conf.ini written by hand on Linux holds its folder in UTF-8, which the
    // program's file access takes as it is: the field and the picker show
    // that folder.
    void utf8FolderOfConfIniIsShownAsTheFolderUsed() {
        Fixture f;
        const QString folder = QString::fromStdString(f.dir.Path()) + QStringLiteral("/Jürgen");
        QVERIFY(QDir().mkpath(folder));
        WriteAll(f.conf, folder.toUtf8() + "\r\n/srv/data\r\n1\r\n4.0.0\r\n");
        f.Load();
        QCOMPARE(QString::fromStdString(BuildPath(f.settings.DbFolder, "\\item_db.txt")),
                 folder + QStringLiteral("/item_db.txt"));
        QCOMPARE(f.Find<QLineEdit>(f.dialog.get(), "Edit1")->text(), folder);
        QString shown;
        f.prompt.OnExec = [&](QDialog& dialog) {
            shown = static_cast<ui::FolderPicker&>(dialog).ShownPath();
            QTest::mouseClick(f.Find<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
        };
        f.dialog->show();
        QTest::mouseClick(f.Find<QPushButton>(f.dialog.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(shown, folder);
        QCOMPARE(f.Find<QLineEdit>(f.dialog.get(), "Edit1")->text(), folder);
    }
};

QTEST_MAIN(SettingsDialogUiTest)
#include "SettingsDialogUiTest.moc"
