// Text from outside in the shared window parts: the prompt's message box,
// a label and a tooltip show it as plain text, cut for display.
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"

#include "support/qt/PlainText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <memory>

using namespace veltrik;
using test::HostileTexts;

// Feeds outside text through message boxes, labels and tooltips and checks that it shows as plain
// text, cut to the limits in kMessageLimits. Qt Test runs the private slots as separate tests, and
// messageBoxes once per row that messageBoxes_data adds. The slots share no state: they build
// their own widgets, and most draw their input from HostileTexts. The button tests click a box
// from ui::MakeMessageBox and read the result back with ui::AnswerOf.
class PlainTextUiTest : public QObject {
    Q_OBJECT
private slots:
    void messageBoxes_data();
    void messageBoxes();
    void aShortMessageIsShownWhole();
    void detailsButtonSpeaksGerman();
    void buttonsAnswer();
    void labels();
    void toolTips();
    void picture();
};

void PlainTextUiTest::messageBoxes_data() {
    // Name and type must match the QFETCH in messageBoxes, which looks the column up at run time.
    QTest::addColumn<QString>("message");
    for (const auto& h : HostileTexts()) {
        // Each text goes in twice, bare and in the middle of a sentence, so that messageBoxes can
        // check what follows it.
        QTest::newRow(h.Name) << h.Text;
        // As the updater words a failed entry: the reason after the markup.
        QTest::newRow(qPrintable(QStringLiteral("quoted: %1").arg(QString::fromUtf8(h.Name))))
            << QStringLiteral("\"http://127.0.0.1/veltrik/%1\": HTTP/1.1 404 Not Found").arg(h.Text);
    }
    // 60,000 characters in short words: here the number of lines has to be cut, not a long word.
    QTest::newRow("10,000 lines") << QStringLiteral("Zeile\n").repeated(10000);
}

void PlainTextUiTest::messageBoxes() {
    QFETCH(QString, message);
    for (const auto kind : {ui::PromptKind::Error, ui::PromptKind::Warning, ui::PromptKind::Information}) {
        const test::ShownBox box = test::ShowMessageBox(message, kind);
        // QMessageBox by default guesses the format from the text, so markup would be rendered
        // unless plain text is set for every kind.
        QCOMPARE(box.Format, Qt::PlainText);
    }
    const QString fault = test::MessageBoxFault(message);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const test::ShownBox box = test::ShowMessageBox(message);
    // The first line stays short, whatever the message's first word is.
    const QString firstLine = box.Text.section(QLatin1Char('\n'), 0, 0);
    // The + 1 allows one character beyond the limit for a word that was cut.
    for (const QString& word : firstLine.split(QLatin1Char(' ')))
        QVERIFY2(word.size() <= static_cast<qsizetype>(kMessageLimits.Word) + 1, qPrintable(word));
    // After one overlong word the reason still shows.
    if (message.endsWith(QStringLiteral("Not Found")) && !message.contains(QStringLiteral("lorem")))
        QVERIFY2(box.Text.endsWith(QStringLiteral("404 Not Found")), qPrintable(box.Text));
}

void PlainTextUiTest::aShortMessageIsShownWhole() {
    const QString message = QStringLiteral("Die Datei \u201Econf.ini\u201C fehlt.\nBitte die Ordner angeben.");
    const test::ShownBox box = test::ShowMessageBox(message);
    QCOMPARE(box.Format, Qt::PlainText);
    QCOMPARE(box.Text, message);
    QCOMPARE(box.Details, QString());
}

void PlainTextUiTest::detailsButtonSpeaksGerman() {
    // One word of 1000 characters is long enough to be cut, which gives the box its details
    // button.
    const auto box = ui::MakeMessageBox(nullptr, ui::PromptKind::Error, QStringLiteral("a").repeated(1000),
                                        ui::PromptButtons::YesNo);
    // A child counts as visible only while its parents are shown, so the isVisible check below
    // depends on this call.
    box->show();
    auto* details = box->findChild<QPushButton*>(QStringLiteral("DetailsButton"));
    QVERIFY(details);
    QCOMPARE(details->text(), QStringLiteral("Details\u2026"));
    details->click();
    QApplication::processEvents();
    // Qt's own details button changes its caption when clicked; this one has to keep it.
    QCOMPARE(details->text(), QStringLiteral("Details\u2026"));
    QVERIFY(box->findChild<QTextEdit*>()->isVisible());
    // The details button answers nothing; the box's own buttons still do.
    QCOMPARE(ui::AnswerOf(*box), ui::PromptAnswer::Closed);
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Nein")) b->click();
    QCOMPARE(ui::AnswerOf(*box), ui::PromptAnswer::No);
}

// Each button of the box answers for itself, with or without details.
void PlainTextUiTest::buttonsAnswer() {
    const struct {
        ui::PromptButtons Buttons;
        const char* Button; // nullptr: the box is closed
        ui::PromptAnswer Answer;
    } cases[] = {
        {ui::PromptButtons::Ok, "OK", ui::PromptAnswer::Ok},
        {ui::PromptButtons::YesNo, "Ja", ui::PromptAnswer::Yes},
        {ui::PromptButtons::YesNo, "Nein", ui::PromptAnswer::No},
        {ui::PromptButtons::YesNoCancel, "Abbrechen", ui::PromptAnswer::Cancel},
        {ui::PromptButtons::YesNoCancel, nullptr, ui::PromptAnswer::Closed},
    };
    for (const auto& c : cases)
        for (const QString& text : {QStringLiteral("kurz"), QStringLiteral("lang ").repeated(100)}) {
            const auto box = ui::MakeMessageBox(nullptr, ui::PromptKind::Warning, text, c.Buttons);
            box->show();
            // A caption that matches no button clicks nothing, the answer stays Closed and the
            // comparison fails, so the German captions are tested too.
            for (QAbstractButton* b : box->buttons())
                if (c.Button && b->text() == QString::fromUtf8(c.Button)) b->click();
            QCOMPARE(ui::AnswerOf(*box), c.Answer);
        }
}

void PlainTextUiTest::labels() {
    for (const auto& h : HostileTexts()) {
        QLabel label;
        ui::SetPlainText(label, h.Text);
        // Showing and grabbing makes the label paint itself before it is examined; the picture is
        // dropped.
        label.show();
        (void)label.grab();
        const QString fault = test::PlainLabelFault(label, h.Text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(label.text().size() <= static_cast<qsizetype>(kMessageLimits.Characters) + 1);
    }
}

void PlainTextUiTest::toolTips() {
    for (const auto& h : HostileTexts()) {
        const QString tip = ui::PlainToolTip(h.Text);
        // Qt takes it for rich text, so the escapes are undone on showing ...
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        // ... and what shows is the cut text itself, no image, no table.
        QCOMPARE(shown.toPlainText(), ui::Shown(h.Text));
        // A QTextDocument holds an image as this character and a table as a child frame of its
        // root, so the two checks catch markup that came through.
        QVERIFY(!shown.toPlainText().contains(QChar::ObjectReplacementCharacter));
        QCOMPARE(shown.rootFrame()->childFrames().size(), 0);
    }
    // An empty text must not become empty markup, since Qt shows no tooltip only for an empty
    // string.
    QCOMPARE(ui::PlainToolTip(QString()), QString());
    QTextDocument lines;
    // HTML folds runs of spaces and turns a line break into a space, so both must be kept by the
    // markup.
    lines.setHtml(ui::PlainToolTip(QStringLiteral("a  b\nc")));
    QCOMPARE(lines.toPlainText(), QStringLiteral("a  b\nc"));
}

// The box as the user sees it, saved when VELTRIK_PICTURE_DIR names a folder.
void PlainTextUiTest::picture() {
    const QString folder = qEnvironmentVariable("VELTRIK_PICTURE_DIR");
    if (folder.isEmpty()) QSKIP("VELTRIK_PICTURE_DIR not set");
    const QString messages[] = {
        QStringLiteral("\"http://127.0.0.1/veltrik/x%1\": HTTP/1.1 404 <h1><font color=red>PWNED</font></h1>")
            .arg(QStringLiteral("<table><tr><td>").repeated(10000)),
        QStringLiteral("<img src=/dev/zero>"),
    };
    int n = 0;
    for (const QString& message : messages) {
        const auto box = ui::MakeMessageBox(nullptr, ui::PromptKind::Error, message, ui::PromptButtons::Ok);
        box->show();
        QApplication::processEvents();
        // n rises here only, so the details picture below shares its number: message1.png, then
        // message1-details.png.
        QVERIFY(box->grab().save(QStringLiteral("%1/message%2.png").arg(folder).arg(++n)));
        // A box without details has no such button, so a null result just skips the second
        // picture.
        if (auto* details = box->findChild<QPushButton*>(QStringLiteral("DetailsButton"))) {
            details->click();
            QApplication::processEvents();
            QVERIFY(box->grab().save(QStringLiteral("%1/message%2-details.png").arg(folder).arg(n)));
        }
    }
}

// Supplies main with a QApplication, which the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PlainTextUiTest)
#include "PlainTextUiTest.moc"
