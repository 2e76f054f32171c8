// conf.ini's and client.ini's texts, whatever markup they hold, in the
// settings dialog and in the messages about them: plain text, cut for
// display; the folder fields keep the whole text.
#include "common/DisplayCut.h"
#include "common/Error.h"
#include "common/qt/QtText.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/SettingsDialog.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "support/qt/PlainText.h"
#include "support/qt/RecordingPrompt.h"

#include <QLineEdit>
#include <QAbstractItemView>
#include <QTest>

#include <memory>
#include <string>

using namespace veltrik;

class SettingsPlainTextUiTest : public QObject {
    Q_OBJECT
private slots:
    void textsOfTheFiles_data();
    void textsOfTheFiles();
};

void SettingsPlainTextUiTest::textsOfTheFiles_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    for (const char* place : {"client code page", "db folder", "data folder", "later line"})
        for (const auto& h : test::HostileTexts())
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(place), QString::fromUtf8(h.Name))))
                << QString::fromUtf8(place) << h.Text;
}

void SettingsPlainTextUiTest::textsOfTheFiles() {
    QFETCH(QString, place);
    QFETCH(QString, text);
    // A settings file over 64 KiB is refused whole at start-up (the
    // settings' own tests); this one holds as much of the text as fits.
    const std::string bytes = ui::ToBytes(text).substr(0, 60 * 1024);
    test::TempDir dir;
    const std::string db = place == "db folder" ? bytes : std::string("db");
    const std::string data = place == "data folder" ? bytes : std::string("data");
    test::PutFile(dir / "conf.ini",
                  db + "\r\n" + data + "\r\n1\r\n4.0.0\r\n" + (place == "later line" ? bytes : std::string("five")) + "\r\n");
    if (place == "client code page") test::PutFile(dir / "client.ini", "ClientCodePage=" + bytes + "\r\n");
    Settings settings{dir / "conf.ini"};
    test::RecordingPrompt prompt;
    ui::FolderPicker dbPicker(FolderKind::Db, settings);
    ui::FolderPicker dataPicker(FolderKind::Data, settings);
    ui::SettingsDialog dialog(settings, &dbPicker, &dataPicker);
    try {
        dialog.LoadAtStart();
    } catch (const VeltrikError& e) {
        prompt.Messages.push_back({ui::PromptKind::Error, ui::FromBytes(e.what()), ui::PromptButtons::Ok});
    }
    dialog.show();
    (void)dialog.grab();
    const QString labels = test::LabelsFault(dialog);
    QVERIFY2(labels.isEmpty(), qPrintable(labels));
    // The folder fields are edited, not cut for display (a line edit holds
    // at most 32,767 characters), and the settings keep the whole folder.
    QVERIFY(ui::FromFolderText(db).startsWith(dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text()));
    QVERIFY(ui::FromFolderText(data).startsWith(dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text()));
    QVERIFY(settings.DbFolder == db);
    QVERIFY(settings.DataFolder == data);
    const auto* lines = dialog.findChild<QAbstractItemView*>(QStringLiteral("ListBox1"))->model();
    QVERIFY(lines->rowCount() > 0);
    for (int i = 0; i < lines->rowCount(); ++i)
        QVERIFY(lines->data(lines->index(i, 0)).toString().size() <= qsizetype(kCellLimits.Characters) + 1);
    if (place == "client code page") QVERIFY(!prompt.Messages.empty());
    for (const auto& m : prompt.Messages) {
        const QString fault = test::MessageBoxFault(m.Text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

QTEST_MAIN(SettingsPlainTextUiTest)
#include "SettingsPlainTextUiTest.moc"
