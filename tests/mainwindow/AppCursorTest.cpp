/*
 * Sets the application's cursor from files in a temporary folder and compares the outcome with
 * Qt's override cursor and with the state the cursor code reports: file name, loaded or not, frame
 * count and current frame. The folder is made the current directory before the first test, because
 * the cursor names are relative to it and written with a backslash. The override cursor is shared
 * by the whole application and carries over from test to test, so each test sets a cursor of its
 * own before it looks.
 */
#include "common/qt/AppCursor.h"

#include "CursorFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrik::ui;

class AppCursorTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // A failed QVERIFY in here leaves only this helper: the failure is recorded, but the calling
    // test runs on without its file.
    void Write(const QString& name, const std::string& bytes) {
        QFile f(QDir(dir_.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("cur")));
        QDir::setCurrent(dir_.path());
    }

    void missingFileShowsTheArrow() {
        SetAppCursor("cur\\nothing.anis");
        // The name asked for is kept even though nothing could be loaded from it.
        QCOMPARE(CurrentCursorFile(), std::string("cur\\nothing.anis"));
        QVERIFY(!CurrentCursorLoaded());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    }

    void animatedCursorCyclesItsFrames() {
        using namespace fixtures;
        Write(QStringLiteral("cur/anim.anis"),
              Ani({SolidCursor(0xFFFF0000u, 2, 3), SolidCursor(0xFF00FF00u, 2, 3)}, 1, {1, 1}, {}));
        SetAppCursor("cur\\anim.anis");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(CurrentCursorFrameCount(), 2);
        const QCursor* cursor = QApplication::overrideCursor();
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::BitmapCursor);
        QCOMPARE(cursor->hotSpot(), QPoint(2, 3));
        // No events have been handled since the cursor was set, so a timer can't have moved it on
        // and the first frame, red, must still be showing.
        QCOMPARE(cursor->pixmap().toImage().pixel(0, 0), 0xFFFF0000u);
        // The frames follow each other at the file's rate.
        QTRY_COMPARE(CurrentCursorFrame(), 1);
        // The cursor is fetched anew on each try, as `cursor` was taken before the frame changed.
        // Waiting here also lets the event loop run.
        QTRY_COMPARE(QApplication::overrideCursor()->pixmap().toImage().pixel(0, 0), 0xFF00FF00u);
        // One application-wide cursor: the override stack holds one entry.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
        // Puts an entry back for the one just taken off, so the stack is one deep again for the
        // tests that follow.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }

    void stillCursorAndPlainPicture() {
        Write(QStringLiteral("cur/still.cur"), fixtures::SolidCursor(0xFF0000FFu, 1, 1));
        SetAppCursor("cur\\still.cur");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(CurrentCursorFrameCount(), 1);
        QCOMPARE(QApplication::overrideCursor()->hotSpot(), QPoint(1, 1));

        QImage picture(5, 5, QImage::Format_ARGB32);
        picture.fill(0xFF336699u);
        // PNG keeps colours without loss, so the pixel can be compared exactly.
        QVERIFY(picture.save(QDir(dir_.path()).filePath(QStringLiteral("cur/picture.png"))));
        SetAppCursor("cur\\picture.png");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(QApplication::overrideCursor()->pixmap().toImage().pixel(2, 2), 0xFF336699u);
    }

    void unreadableFileShowsTheArrow() {
        // The length is given because the text holds NULs: 4 + 4 + 4 + 4 = 16 bytes. The RIFF
        // header announces 16 bytes after its first 8, but only 8 follow.
        Write(QStringLiteral("cur/broken.anis"), std::string("RIFF\x10\0\0\0ACONjunk", 16));
        SetAppCursor("cur\\broken.anis");
        QVERIFY(!CurrentCursorLoaded());
        QCOMPARE(CurrentCursorFrameCount(), 0);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    }

    void shippedCursorsLoad() {
        for (const char* name : {"cursor.anis", "cursor2.anis", "move.anis"}) {
            const QString from = QStringLiteral(VELTRIK_SOURCE_DIR "/resources/cur/") + QString::fromUtf8(name);
            const QString to = QDir(dir_.path()).filePath(QStringLiteral("cur/") + QString::fromUtf8(name));
            // QFile::copy does not overwrite, so a file of that name has to go first.
            QFile::remove(to);
            QVERIFY(QFile::copy(from, to));
            SetAppCursor(std::string("cur\\") + name);
            QVERIFY2(CurrentCursorLoaded(), name);
            QVERIFY(CurrentCursorFrameCount() > 1);
        }
    }
};

QTEST_MAIN(AppCursorTest)
#include "AppCursorTest.moc"
