// The updater's window as drawn, with every value shown: each label fits,
// overlaps no other, and stands out from the picture behind it (also at
// QT_SCALE_FACTOR=2).
#include "support/qt/Look.h"

#include "updater/qt/UpdaterBackground.h"
#include "updater/qt/UpdaterWindow.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace veltrik::ui;
using namespace veltrik::test;

namespace {

// The window after a run, its values as long as they get. It never checks
// (no request leaves the test).
void ShowValues(UpdaterWindow& window, const QString& speed, const QString& size) {
    const std::pair<const char*, QString> values[] = {{"version", QStringLiteral("4.0.0")},
                                                      {"version2", QStringLiteral("4.1.0")},
                                                      {"update1", QStringLiteral("Yes")},
                                                      {"speed1", speed},
                                                      {"Label8", size}};
    for (const auto& [name, text] : values) window.findChild<QLabel*>(QString::fromLatin1(name))->setText(text);
    window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->setValue(60);
    window.findChild<QLabel*>(QStringLiteral("Label7"))->show();
}

} // namespace

class UpdaterLookTest : public QObject {
    Q_OBJECT

private slots:
    void labelsFitAndStandOut_data() {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("size");
        QTest::newRow("done") << "Done"
                              << "Done";
        QTest::newRow("short") << "0.50 KB/s"
                               << "12 Byte/1 KB";
        QTest::newRow("long") << "123456.78 KB/s"
                              << "1023.99 MB/1023.99 GB";
    }
    void labelsFitAndStandOut() {
        QFETCH(QString, speed);
        QFETCH(QString, size);
        QVERIFY(QFile::exists(QString::fromLatin1(UpdaterBackground::kPictureResource)));
        UpdaterWindow window("http://127.0.0.1:9/");
        ShowValues(window, speed, size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const std::vector<TCaption> captions = Captions(&window);
        QCOMPARE(captions.size(), std::size_t(12)); // "X", five names, five values, "Update"
        const QImage background = GrabWithoutText(&window, captions);
        QStringList faults = LayoutFaults(&window, captions);
        for (const TCaption& caption : captions) {
            const double contrast = WorstContrast(&window, background, caption);
            if (contrast < 4.5) faults << Describe(caption) + QStringLiteral(" %1:1").arg(contrast, 0, 'f', 2);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void measureCatchesWhiteTextOnALightPatch() {
        // The measure sees a label drawn on a light patch: white text on the
        // old khaki arrow's colour falls far short.
        QVERIFY(ContrastRatio(Qt::white, QColor(0xC8, 0xB0, 0x6A)) < 4.5);
        UpdaterWindow window("http://127.0.0.1:9/");
        ShowValues(window, QStringLiteral("Done"), QStringLiteral("Done"));
        auto* value = window.findChild<QLabel*>(QStringLiteral("version2"));
        value->setAutoFillBackground(true);
        QPalette khaki = value->palette();
        khaki.setColor(QPalette::Window, QColor(0xC8, 0xB0, 0x6A));
        value->setPalette(khaki);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::vector<TCaption> captions = Captions(&window);
        const QImage background = GrabWithoutText(&window, captions);
        for (const TCaption& caption : captions)
            if (caption.Widget == value) QVERIFY(WorstContrast(&window, background, caption) < 4.5);
    }
};

QTEST_MAIN(UpdaterLookTest)
#include "UpdaterLookTest.moc"
