// The client's code page in the running program: client.ini at start-up,
// the settings dialog's "Client:", and the client's texts typed into the
// form, generated and appended as the client's bytes.
#include "common/Encoding.h"
#include "common/LineFile.h"
#include "mainwindow/MainWindow.h"
#include "settings/qt/SettingsDialog.h"
#include "support/Corpus.h"
#include "support/Files.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <optional>

using namespace veltrik;
using test::Child;
using test::StartedProgram;
using ui::PromptAnswer;
using ui::PromptKind;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kKoreanName =
    "\xEC\x9D\xB4\xEB\xA6\x84\xEC\x97\x86\xEB\x8A\x94\xEC\xB9\xB4\xEB\x93\x9C"; // 이름없는카드
const char* const kKoreanBytes = "\xC0\xCC\xB8\xA7\xBE\xF8\xB4\xC2\xC4\xAB\xB5\xE5";

QComboBox* ClientBox(StartedProgram& p) { return Child<QComboBox>(p.Windows.SettingsBox.get(), "ComboBox1"); }

// The settings dialog shown, "Client:" set to the page, OK.
void ChooseClient(StartedProgram& p, CodePage page, bool keep) {
    ui::SettingsDialog* dialog = p.Windows.SettingsBox.get();
    dialog->ShowSettings();
    dialog->show();
    ClientBox(p)->setCurrentIndex(static_cast<int>(page));
    Child<QCheckBox>(dialog, "CheckBox1")->setChecked(keep);
    Child<QPushButton>(dialog, "OKButton")->click();
}

void Type(StartedProgram& p, const char* field, const QString& text) {
    Child<QLineEdit>(p.Windows.Main.get(), field)->setText(text);
}

void Generate(StartedProgram& p) { Child<QPushButton>(p.Windows.Main.get(), "Button2")->click(); }

} // namespace

class ClientCodePageUiTest : public QObject {
    Q_OBJECT
private slots:
    void clientIniAtStartUp();
    void theComboAboveOk();
    void koreanResourceNamesOfTheRealTable();
    void aKoreanClientsTextsAreAppendedAsItsBytes();
    void aPageThatCannotHoldTheTypedTextsIsRefused();
    void aPageChosenAfterGeneratingAppendsInThatPage();
    void typedTextIsCheckedAgainstThePageInForce();
    void aSwitchChecksTheTextsAgainstTheNewPageOnly();
};

void ClientCodePageUiTest::clientIniAtStartUp() {
    const struct {
        const char* Name;
        std::optional<std::string> File;
        CodePage Page;
        const char* Message; // nullptr: none
    } cases[] = {
        {"missing", std::nullopt, CodePage::Cp1252, nullptr},
        {"Korean", "ClientCodePage=949\r\n", CodePage::Cp949, nullptr},
        {"Cyrillic, LF", "ClientCodePage=1251\n", CodePage::Cp1251, nullptr},
        {"damaged", std::string("\xFF\xFE\x00garbage", 10), CodePage::Cp1252, "nennt keine Codepage"},
        {"unknown", "ClientCodePage=65001\r\n", CodePage::Cp1252, "unbekannte Codepage \"65001\""},
    };
    for (const auto& c : cases) {
        StartedProgram p(test::kStartedSettingsFile, c.File);
        QCOMPARE(p.Workspace.Config.ClientCodePage, c.Page);
        QCOMPARE(ClientBox(p)->currentIndex(), static_cast<int>(c.Page));
        if (!c.Message) {
            QVERIFY2(p.Prompt.Messages.empty(), c.Name);
            continue;
        }
        QVERIFY2(p.Prompt.Messages.size() == 1, c.Name);
        QCOMPARE(p.Prompt.Messages[0].Kind, PromptKind::Error);
        const QString text = p.Prompt.Messages[0].Text;
        QVERIFY2(text.contains(U(c.Message)) && text.contains(QStringLiteral("client.ini")) &&
                     text.contains(QStringLiteral("es gilt Windows-1252")),
                 qPrintable(text));
    }
}

void ClientCodePageUiTest::theComboAboveOk() {
    StartedProgram p;
    ui::SettingsDialog* dialog = p.Windows.SettingsBox.get();
    QComboBox* box = ClientBox(p);
    QCOMPARE(box->count(), static_cast<int>(CodePageTable.size()));
    QCOMPARE(box->itemText(1), QStringLiteral("949 Koreanisch"));
    auto* caption = Child<QLabel>(dialog, "Label2");
    QCOMPARE(caption->text(), QStringLiteral("Client:"));
    // A row of its own between the boxes and OK, in line with the folder
    // fields; OK keeps the dialog's margin of 8 to the lower edge.
    const QRect ok = Child<QPushButton>(dialog, "OKButton")->geometry();
    const QRect keep = Child<QCheckBox>(dialog, "CheckBox1")->geometry();
    const QRect edit = Child<QLineEdit>(dialog, "Edit1")->geometry();
    QVERIFY(box->geometry().top() > keep.bottom());
    QVERIFY(box->geometry().bottom() < ok.top());
    QCOMPARE(caption->x(), edit.x() - 40);
    QCOMPARE(box->geometry().left(), edit.left());
    QCOMPARE(box->geometry().right(), edit.right());
    QCOMPARE(dialog->height() - 1 - ok.bottom(), 8);
    QCOMPARE(ok.top() - box->geometry().bottom() - 1, 8);
    QCOMPARE(dialog->height(), 213 + box->height());

    // Not kept: in force for the run, no client.ini.
    ChooseClient(p, CodePage::Cp932, false);
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp932);
    QVERIFY(!QFile::exists(p.Path("client.ini")));
    // Kept: client.ini holds it, conf.ini none of it.
    ChooseClient(p, CodePage::Cp949, true);
    QCOMPARE(test::GetFile(p.Work / "client.ini"), std::string("ClientCodePage=949\r\n"));
    QVERIFY(test::GetFile(p.Work / "conf.ini").find("949") == std::string::npos);
    QVERIFY(p.Prompt.Messages.empty());
}

// Every Korean entry of the real table typed into "Resname:" and generated
// gives the file's line.
void ClientCodePageUiTest::koreanResourceNamesOfTheRealTable() {
    const std::string path = test::CorpusFile("client_pt_crlf/idnum2itemresnametable.txt");
    if (!std::filesystem::exists(path)) QSKIP("no corpus");
    StartedProgram p;
    int korean = 0;
    for (const std::string& line : ReadLineFile(path)) {
        const std::size_t hash = line.find('#');
        if (line.starts_with("//") || hash == std::string::npos || !line.ends_with('#')) continue;
        const std::string name = line.substr(hash + 1, line.size() - hash - 2);
        const std::string utf8 = DecodeText(CodePage::Cp949, name);
        if (utf8 == name) continue;
        ++korean;
        Type(p, "Edit16", QString::fromStdString(line.substr(0, hash)));
        Type(p, "Edit28", QString::fromStdString(utf8));
        Generate(p);
        QVERIFY2(p.Prompt.Messages.empty(), line.c_str());
        QCOMPARE(p.Workspace.Texts.IdNum2ItemResNameTable, line + "\r\n");
        QCOMPARE(p.Workspace.Texts.Num2ItemResNameTable, line + "\r\n");
        const QString shown = Child<QPlainTextEdit>(p.Windows.Main.get(), "Memo3")->toPlainText();
        QVERIFY2(shown.contains(QString::fromStdString(utf8)), qPrintable(shown));
    }
    QCOMPARE(korean, 300);
}

void ClientCodePageUiTest::aKoreanClientsTextsAreAppendedAsItsBytes() {
    StartedProgram p(test::kStartedSettingsFile, std::string("ClientCodePage=949\r\n"));
    QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")) && QDir(p.Path()).mkdir(QStringLiteral("data")));
    Type(p, "Edit16", QStringLiteral("4442"));
    Type(p, "Edit18", U("\xEB\xB9\xA8\xEA\xB0\x84 \xED\x8F\xAC\xEC\x85\x98")); // 빨간 포션
    Type(p, "Edit28", U(kKoreanName));
    Child<QLineEdit>(p.Windows.Main.get(), "Edit40")->setText(U("\xEC\x9D\xB4")); // 이
    for (const char* box : {"CheckBox9", "CheckBox11", "CheckBox12", "CheckBox14"})
        Child<QCheckBox>(p.Windows.Main.get(), box)->setChecked(true);
    Generate(p);
    QVERIFY(p.Prompt.Messages.empty());
    p.Prompt.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    Child<QPushButton>(p.Windows.Main.get(), "Button14")->click();
    QVERIFY(!p.Prompt.Messages.empty());
    QVERIFY2(p.Prompt.Messages.back().Kind == PromptKind::Information, qPrintable(p.Prompt.Messages.back().Text));
    // Each entry and the line end the append adds.
    QCOMPARE(test::GetFile(p.Work / "data/idnum2itemresnametable.txt"),
             "4442#" + std::string(kKoreanBytes) + "#\r\n\r\n");
    QCOMPARE(test::GetFile(p.Work / "data/idnum2itemdisplaynametable.txt"),
             std::string("4442#\xBB\xA1\xB0\xA3 \xC6\xF7\xBC\xC7#\r\n\r\n"));
    QCOMPARE(test::GetFile(p.Work / "data/num2itemdisplaynametable.txt"), std::string("4442#\xC0\xCC#\r\n\r\n"));
    // The server's line is Windows-1252: the Korean name has no bytes there.
    QCOMPARE(test::GetFile(p.Work / "db/item_db2.txt").substr(0, 16), std::string("4442,,?? ??,0,,,"));
    // The memos show the human text.
    QVERIFY(Child<QPlainTextEdit>(p.Windows.Main.get(), "Memo2")
                ->toPlainText()
                .contains(U("\xEB\xB9\xA8\xEA\xB0\x84 \xED\x8F\xAC\xEC\x85\x98")));
    // Shown again after a reset of the pages, the field keeps the Korean text.
    p.Windows.Main->ShowItem();
    QCOMPARE(Child<QLineEdit>(p.Windows.Main.get(), "Edit18")->text(),
             U("\xEB\xB9\xA8\xEA\xB0\x84 \xED\x8F\xAC\xEC\x85\x98"));
    QCOMPARE(Child<QLineEdit>(p.Windows.Main.get(), "Edit28")->text(), U(kKoreanName));
}

void ClientCodePageUiTest::aPageThatCannotHoldTheTypedTextsIsRefused() {
    StartedProgram p(test::kStartedSettingsFile, std::string("ClientCodePage=949\r\n"));
    Child<QLineEdit>(p.Windows.Main.get(), "Edit1")->setText(U("\xEC\x84\xA4\xEB\xAA\x85")); // 설명
    ChooseClient(p, CodePage::Cp1251, true);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    const QString text = p.Prompt.Messages[0].Text;
    QVERIFY2(text.contains(QStringLiteral("Item Description:")) && text.contains(QStringLiteral("U+C124")) &&
                 text.contains(QStringLiteral("Windows-1251")),
             qPrintable(text));
    // The old page stays in force, and in client.ini.
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp949);
    QCOMPARE(test::GetFile(p.Work / "client.ini"), std::string("ClientCodePage=949\r\n"));
    p.Windows.SettingsBox->ShowSettings();
    QCOMPARE(ClientBox(p)->currentIndex(), static_cast<int>(CodePage::Cp949));
    QCOMPARE(Child<QLineEdit>(p.Windows.Main.get(), "Edit1")->text(), U("\xEC\x84\xA4\xEB\xAA\x85"));

    // A text both pages hold goes over to the new one.
    Child<QLineEdit>(p.Windows.Main.get(), "Edit1")->setText(QStringLiteral("Heal 10"));
    Type(p, "Edit18", U("\xE0\xB8\xA2"));
    QVERIFY(p.Prompt.Messages.size() == 1);
    Generate(p); // Thai in a Korean client: refused
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(2));
    QVERIFY2(p.Prompt.Messages[1].Text.contains(QStringLiteral("CP949")), qPrintable(p.Prompt.Messages[1].Text));
    Type(p, "Edit18", QStringLiteral("Potion"));
    ChooseClient(p, CodePage::Cp1251, true);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(2));
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp1251);
    Type(p, "Edit18", U("\xD0\x97\xD0\xB5"));
    Generate(p);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(2));
    QCOMPARE(p.Workspace.Texts.IdNum2ItemDisplayNameTable, std::string("#\xC7\xE5#\r\n"));
    QCOMPARE(p.Workspace.Texts.IdNum2ItemDescTable.substr(0, 10), std::string("#\r\nHeal 10"));
}

// "ERSTELLEN" for a Windows-1252 client, then the client is set to CP949:
// the entries appended afterwards are CP949 bytes ("\xB0" alone would be a
// lead byte there, swallowing the closing "#").
void ClientCodePageUiTest::aPageChosenAfterGeneratingAppendsInThatPage() {
    StartedProgram p;
    QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")) && QDir(p.Path()).mkdir(QStringLiteral("data")));
    Type(p, "Edit16", QStringLiteral("30001"));
    Type(p, "Edit18", U("10\xC2\xB0"));
    Child<QCheckBox>(p.Windows.Main.get(), "CheckBox11")->setChecked(true);
    Generate(p);
    QVERIFY(p.Prompt.Messages.empty());
    ChooseClient(p, CodePage::Cp949, false);
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp949);
    p.Prompt.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    Child<QPushButton>(p.Windows.Main.get(), "Button14")->click();
    QCOMPARE(test::GetFile(p.Work / "data/idnum2itemdisplaynametable.txt"), std::string("30001#10\xA1\xC6#\r\n\r\n"));
    // The page shows the entry as the new client reads it.
    QVERIFY(Child<QPlainTextEdit>(p.Windows.Main.get(), "Memo2")->toPlainText().contains(U("10\xC2\xB0")));
}

// Typed (keys, an input method, a paste), a character the page in force
// lacks is refused at once, named with its field; the field keeps what it
// held. Text both pages hold is typed as ever.
void ClientCodePageUiTest::typedTextIsCheckedAgainstThePageInForce() {
    StartedProgram p(test::kStartedSettingsFile, std::string("ClientCodePage=949\r\n"));
    QWidget* main = p.Windows.Main.get();
    main->show();
    auto* name = Child<QLineEdit>(main, "Edit18");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Trank f"));
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_Udiaeresis, U("\xC3\xBC"), Qt::NoModifier); // ü
    QCOMPARE(name->text(), QStringLiteral("Trank f"));
    QCOMPARE(name->cursorPosition(), 7);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    QCOMPARE(p.Prompt.Messages[0].Kind, PromptKind::Error);
    const QString refused = p.Prompt.Messages[0].Text;
    QVERIFY2(refused.contains(QStringLiteral("\"Name:\"")) && refused.contains(QStringLiteral("U+00FC")) &&
                 refused.contains(QStringLiteral("CP949")),
             qPrintable(refused));
    QTest::keyClicks(name, QStringLiteral("r Anf"));
    QCOMPARE(name->text(), QStringLiteral("Trank fr Anf"));

    // A paste in the middle that holds one lacking character is refused
    // whole, the cursor where it was; Korean from an input method is taken.
    name->setCursorPosition(6);
    name->insert(U("\xEB\xB9\xA8\xC3\xA4"));
    QCOMPARE(name->text(), QStringLiteral("Trank fr Anf"));
    QCOMPARE(name->cursorPosition(), 6);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(2));
    QVERIFY2(p.Prompt.Messages[1].Text.contains(QStringLiteral("U+00E4")), qPrintable(p.Prompt.Messages[1].Text));
    name->insert(U("\xEB\xB9\xA8"));
    QInputMethodEvent commit;
    commit.setCommitString(U("\xEC\x9D\xB4"));
    QApplication::sendEvent(name, &commit);
    QCOMPARE(name->text(), U("Trank \xEB\xB9\xA8\xEC\x9D\xB4"
                             "fr Anf"));
    // Characters outside the basic plane are whole characters to the check.
    name->setCursorPosition(0);
    name->insert(U("\xF0\x9F\x98\x80"));
    QCOMPARE(name->text(), U("Trank \xEB\xB9\xA8\xEC\x9D\xB4"
                             "fr Anf"));
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(3));
    QVERIFY2(p.Prompt.Messages[2].Text.contains(QStringLiteral("U+1F600")), qPrintable(p.Prompt.Messages[2].Text));

    // A server field is checked against the server's page, whatever the
    // client's: "@item Name:" takes ü and refuses Korean.
    auto* serverName = Child<QLineEdit>(main, "Edit17");
    serverName->insert(U("Trank f\xC3\xBCr"));
    QCOMPARE(serverName->text(), U("Trank f\xC3\xBCr"));
    serverName->insert(U("\xEB\xB9\xA8"));
    QCOMPARE(serverName->text(), U("Trank f\xC3\xBCr"));
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(4));
    QVERIFY2(p.Prompt.Messages[3].Text.contains(QStringLiteral("Windows-1252")), qPrintable(p.Prompt.Messages[3].Text));

    // What was typed is generated as typed.
    Type(p, "Edit16", QStringLiteral("501"));
    Generate(p);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(4));
    QCOMPARE(p.Workspace.Texts.IdNum2ItemDisplayNameTable,
             "501#" +
                 EncodeText(CodePage::Cp949, "Trank \xEB\xB9\xA8\xEC\x9D\xB4"
                                             "fr Anf") +
                 "#\r\n");
}

// The report's case both ways: on 949 "Trank für Anfänger" cannot be typed;
// after the switch to 1252 it can, and a switch back to 949 is refused for
// the new page's lack alone, the old page staying in force with the text.
void ClientCodePageUiTest::aSwitchChecksTheTextsAgainstTheNewPageOnly() {
    const QString german = U("Trank f\xC3\xBCr Anf\xC3\xA4nger");
    StartedProgram p(test::kStartedSettingsFile, std::string("ClientCodePage=949\r\n"));
    QWidget* main = p.Windows.Main.get();
    main->show();
    auto* name = Child<QLineEdit>(main, "Edit18");
    auto* description = Child<QLineEdit>(main, "Edit1");
    name->insert(german);
    QCOMPARE(name->text(), QString());
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    description->insert(U("\xEC\x84\xA4\xEB\xAA\x85")); // 설명, typed under 949
    p.Prompt.Messages.clear();

    // 949 to 1252: the Korean description is refused by 1252, not the page
    // it was typed in.
    ChooseClient(p, CodePage::Cp1252, true);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    QVERIFY2(p.Prompt.Messages[0].Text.contains(QStringLiteral("Windows-1252")) &&
                 !p.Prompt.Messages[0].Text.contains(QStringLiteral("CP949")),
             qPrintable(p.Prompt.Messages[0].Text));
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp949);
    description->selectAll();
    description->insert(QStringLiteral("Heilt 10"));
    ChooseClient(p, CodePage::Cp1252, true);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp1252);
    QCOMPARE(test::GetFile(p.Work / "client.ini"), std::string("ClientCodePage=1252\r\n"));

    // Under 1252 the name is typed, and generated.
    name->insert(german);
    QCOMPARE(name->text(), german);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    Generate(p);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(1));
    QCOMPARE(p.Workspace.Texts.IdNum2ItemDisplayNameTable, std::string("#Trank f\xFCr Anf\xE4nger#\r\n"));

    // 1252 to 949, the name typed but not yet generated nor carried over:
    // refused for CP949's lack, 1252 and the texts stay.
    name->setCursorPosition(0);
    name->insert(QStringLiteral("Neuer "));
    ChooseClient(p, CodePage::Cp949, true);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(2));
    const QString refused = p.Prompt.Messages[1].Text;
    QVERIFY2(refused.contains(QStringLiteral("U+00FC")) && refused.contains(QStringLiteral("CP949")),
             qPrintable(refused));
    QCOMPARE(p.Workspace.Config.ClientCodePage, CodePage::Cp1252);
    QCOMPARE(test::GetFile(p.Work / "client.ini"), std::string("ClientCodePage=1252\r\n"));
    QCOMPARE(name->text(), QStringLiteral("Neuer ") + german);
    Generate(p);
    QCOMPARE(p.Prompt.Messages.size(), std::size_t(2));
    QCOMPARE(p.Workspace.Texts.IdNum2ItemDisplayNameTable, std::string("#Neuer Trank f\xFCr Anf\xE4nger#\r\n"));
}

QTEST_MAIN(ClientCodePageUiTest)
#include "ClientCodePageUiTest.moc"
