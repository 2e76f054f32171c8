/*
 * Sets the application's cursor from files in a temporary "cur" folder and checks what Qt then
 * shows as override cursor and what the Current... functions report. The cursor, the decoded files
 * and the count of decoded pictures belong to the process and carry over from one test to the
 * next. Counts are therefore taken as differences, and each test sets its own cursor before
 * checking. The code under test is expected to keep exactly one entry on Qt's override stack.
 */
#include "common/qt/AppCursor.h"

#include "common/CursorFile.h"

#include "CursorFixtures.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <filesystem>

using namespace veltrik::ui;

// QtTest runs the private slots in the order they are declared, with initTestCase first. Files get
// a new name in each test, because a file once decoded is kept for the rest of the run.
class AppCursorTest : public QObject {
    Q_OBJECT

private:
    veltrik::test::TempDir dir_;

    void Write(const QString& name, const std::string& bytes) {
        veltrik::test::PutFile(dir_ / name.toStdString(), bytes);
    }

    QString PathOf(const QString& name) const { return QString::fromStdString(dir_ / name.toStdString()); }

    // Encodes the picture in memory, so that it can be embedded in a cursor file as well as
    // written to disk.
    static std::string Png(int width, int height, QRgb colour) {
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes.toStdString();
    }

    // The bytes as a gzip file of one stored (uncompressed) deflate block.
    static std::string Gzip(const std::string& data) {
        // CRC-32 as gzip uses it, one bit at a time, with the value inverted before and after.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : data) {
            crc ^= c;
            // 0u - (crc & 1u) is a mask without a branch: a low bit of 1 gives 0xFFFFFFFF and
            // applies the polynomial, a low bit of 0 gives 0 and leaves only the shift.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        // Writes the lowest byte first, so 0x1234 in two bytes becomes 34 12.
        const auto le = [](std::uint32_t v, int bytes) {
            std::string out;
            for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
            return out;
        };
        const auto size = static_cast<std::uint32_t>(data.size());
        // The header needs its length of 10 because it contains NUL bytes. The block stores its
        // size and the complement, for example 0x0010 and 0xFFEF, in 16 bits each, so the data
        // must not exceed 65535 bytes. The checksum and the size follow as the trailer.
        return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + '\x01' + le(size, 2) +
               le(~size & 0xFFFF, 2) + data + le(crc, 4) + le(size, 4);
    }

    // One pixel is enough because the test pictures have a single colour. There must be an
    // override cursor, as the pointer is not checked.
    static QRgb Shown() { return QApplication::overrideCursor()->pixmap().toImage().pixel(0, 0); }

private slots:
    void initTestCase() {
        QVERIFY(QDir(PathOf(QString())).mkdir(QStringLiteral("cur")));
        // The tests name their files relative to the current directory, so this has to happen
        // before the first SetAppCursor.
        dir_.EnterAsCurrentDirectory();
    }

    void missingFileShowsTheArrow() {
        SetAppCursor("cur\\nothing.anis");
        // The requested name is remembered as given, with its backslash, even though nothing could
        // be loaded.
        QCOMPARE(CurrentCursorFile(), std::string("cur\\nothing.anis"));
        QVERIFY(!CurrentCursorLoaded());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    }

    void animatedCursorCyclesItsFrames() {
        using namespace veltrik::test;
        // Two frames with the same hot spot, one red and one green, so the colour of a pixel tells
        // which frame is showing.
        Write(QStringLiteral("cur/anim.anis"),
              Ani({SolidCursor(0xFFFF0000u, 2, 3), SolidCursor(0xFF00FF00u, 2, 3)}, 1, {1, 1}, {}));
        SetAppCursor("cur\\anim.anis");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(CurrentCursorFrameCount(), 2);
        const QCursor* cursor = QApplication::overrideCursor();
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::BitmapCursor);
        QCOMPARE(cursor->hotSpot(), QPoint(2, 3));
        QCOMPARE(cursor->pixmap().toImage().pixel(0, 0), 0xFFFF0000u);
        // The frames follow each other at the file's rate.
        QTRY_COMPARE(CurrentCursorFrame(), 1);
        // QTRY_COMPARE keeps the event loop running until the value fits or time runs out. A plain
        // comparison would never see the next frame, because the animation needs the loop to
        // advance.
        QTRY_COMPARE(QApplication::overrideCursor()->pixmap().toImage().pixel(0, 0), 0xFF00FF00u);
        // One application-wide cursor: the override stack holds one entry.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
        // Puts one entry back in place of the one just removed, so the tests that follow again
        // find a single override.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }

    // The busy cursor stays while the animation goes on below it, and the
    // cursor in force comes back after it, as the only override.
    void busyCursorStaysAboveTheAnimation() {
        using namespace veltrik::test;
        Write(QStringLiteral("cur/anim2.anis"),
              Ani({SolidCursor(0xFFFF0000u, 2, 3), SolidCursor(0xFF00FF00u, 2, 3)}, 1, {1, 1}, {}));
        SetAppCursor("cur\\anim2.anis");
        {
            // The block limits how long the busy cursor lasts: it ends when `busy` is destroyed at
            // the closing brace.
            BusyCursor busy;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            const int frame = CurrentCursorFrame();
            QTRY_VERIFY(CurrentCursorFrame() != frame); // the animation goes on
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            SetAppCursor("cur\\nothing.anis"); // a swap while busy waits too
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        // The arrow belongs to the missing file set while busy, so the swap was carried out and
        // merely stayed hidden until now.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }

    void stillCursorAndPlainPicture() {
        Write(QStringLiteral("cur/still.cur"), veltrik::test::SolidCursor(0xFF0000FFu, 1, 1));
        SetAppCursor("cur\\still.cur");
        QVERIFY(CurrentCursorLoaded());
        // A still cursor counts as an animation of one frame.
        QCOMPARE(CurrentCursorFrameCount(), 1);
        QCOMPARE(QApplication::overrideCursor()->hotSpot(), QPoint(1, 1));

        QImage picture(5, 5, QImage::Format_ARGB32);
        picture.fill(0xFF336699u);
        QVERIFY(picture.save(PathOf(QStringLiteral("cur/picture.png"))));
        SetAppCursor("cur\\picture.png");
        QVERIFY(CurrentCursorLoaded());
        // A plain picture works as a cursor too, though it brings no hot spot of its own.
        QCOMPARE(QApplication::overrideCursor()->pixmap().toImage().pixel(2, 2), 0xFF336699u);

        // A cursor whose picture is a PNG.
        Write(QStringLiteral("cur/png.cur"), veltrik::test::IconFile(2, 16, 4, 5, Png(16, 16, 0xFF884422u)));
        SetAppCursor("cur\\png.cur");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(QApplication::overrideCursor()->hotSpot(), QPoint(4, 5));
        QCOMPARE(Shown(), 0xFF884422u);
    }

    void eachFileIsDecodedOncePerRun() {
        using namespace veltrik::test;
        Write(QStringLiteral("cur/two.anis"), Ani({SolidCursor(0xFFFF0000u), SolidCursor(0xFF00FF00u)}, 30, {}, {}));
        Write(QStringLiteral("cur/one.cur"), SolidCursor(0xFF0000FFu));
        // The counter runs for the whole process, so only the growth since this point says
        // anything.
        const std::size_t before = veltrik::DecodedCursorPictures();
        for (int i = 0; i < 50; ++i) {
            SetAppCursor("cur\\two.anis");
            QCOMPARE(CurrentCursorFrameCount(), 2);
            SetAppCursor("cur\\one.cur");
            QCOMPARE(Shown(), 0xFF0000FFu);
        }
        // Two frames of two.anis and one picture of one.cur make 3, although SetAppCursor was
        // called 100 times.
        QCOMPARE(veltrik::DecodedCursorPictures() - before, std::size_t{3});

        // A changed file is read again, once.
        const QString one = PathOf(QStringLiteral("cur/one.cur"));
        const auto time = std::filesystem::last_write_time(one.toStdString());
        Write(QStringLiteral("cur/one.cur"), SolidCursor(0xFFFFFF00u, 0, 0));
        // Moves the time stamp on by ten seconds, since two writes in quick succession could carry
        // the same time and the change would go unnoticed.
        std::filesystem::last_write_time(one.toStdString(), time + std::chrono::seconds(10));
        SetAppCursor("cur\\two.anis");
        SetAppCursor("cur\\one.cur");
        SetAppCursor("cur\\one.cur");
        QCOMPARE(Shown(), 0xFFFFFF00u);
        // Only the changed picture was added, 3 + 1 = 4: the second call for one.cur and the
        // unchanged two.anis were served from memory.
        QCOMPARE(veltrik::DecodedCursorPictures() - before, std::size_t{4});

        // A file that was missing is found when it comes.
        SetAppCursor("cur\\late.cur");
        QVERIFY(!CurrentCursorLoaded());
        // A missing file is not an error and leaves no message, unlike a file that is there but
        // cannot be used.
        QVERIFY(CurrentCursorError().empty());
        Write(QStringLiteral("cur/late.cur"), SolidCursor(0xFF00FFFFu));
        SetAppCursor("cur\\late.cur");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(Shown(), 0xFF00FFFFu);
    }

    void craftedFilesShowTheArrowAndNameTheFile() {
        using namespace veltrik::test;
        Write(QStringLiteral("cur/entries.cur"),
              ManyPictureCursor(65535, 256, Dib32(256, [](int, int) { return 0xFF000000u; })));
        // One frame more than the 64 allowed.
        Write(QStringLiteral("cur/frames.anis"),
              Ani(std::vector<std::string>(65, SolidCursor(0xFFFF0000u)), 5, {}, {}));
        Write(QStringLiteral("cur/pngheader.cur"), IconFile(2, 32, 0, 0, PngHeader(65535, 65535)));
        // Only the width is over the limit of 256, so each side has to be checked by itself.
        Write(QStringLiteral("cur/wide.png"), Png(300, 20, 0xFF000000u));
        // Refused by its header, before the toolkit would allocate the picture.
        Write(QStringLiteral("cur/header.png"), PngHeader(65535, 65535));
        Write(QStringLiteral("cur/huge.anis"), "");
        QFile huge(PathOf(QStringLiteral("cur/huge.anis")));
        // Grows the empty file to one byte over the limit without writing any data; its size alone
        // must get it refused.
        QVERIFY(huge.resize(static_cast<qint64>(veltrik::kMaxCursorFileBytes) + 1));
        const std::vector<std::pair<std::string, std::string>> cases{
            {"entries.cur", "65535 Bilder"},
            {"frames.anis", "mehr als 64 Einzelbilder"},
            {"pngheader.cur", "ein Bild von 65535 x 65535 Pixeln"},
            {"wide.png", "ein Bild von 300 x 20 Pixeln, erlaubt sind 256 x 256."},
            {"header.png", "ein Bild von 65535 x 65535 Pixeln"},
            {"huge.anis", "mehr als"},
        };
        for (const auto& [name, why] : cases) {
            const std::size_t before = veltrik::DecodedCursorPictures();
            SetAppCursor("cur\\" + name);
            QVERIFY2(!CurrentCursorLoaded(), name.c_str());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            const std::string& error = CurrentCursorError();
            // The message names the file with a forward slash although it was set with a
            // backslash.
            QVERIFY2(error.find("Die Cursordatei \"cur/" + name + "\" wird nicht geladen: ") != std::string::npos,
                     error.c_str());
            QVERIFY2(error.find(why) != std::string::npos, error.c_str());
            // At most one picture may be decoded before the refusal, so the 65 frames or 65535
            // entries are not worked through first.
            QVERIFY(veltrik::DecodedCursorPictures() - before <= 1);
        }
    }

    // A compressed SVG would be inflated whole before its size is known: it
    // is refused, where the same picture uncompressed shows.
    void compressedPictureIsRefused() {
        const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                                "<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/></svg>";
        Write(QStringLiteral("cur/picture.svgz"), Gzip(svg));
        Write(QStringLiteral("cur/picture.svg"), svg);
        const std::size_t before = veltrik::DecodedCursorPictures();
        SetAppCursor("cur\\picture.svgz");
        QVERIFY(!CurrentCursorLoaded());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        const std::string& error = CurrentCursorError();
        QVERIFY2(error.find("Die Cursordatei \"cur/picture.svgz\" wird nicht geladen: ein komprimiertes Bild") !=
                     std::string::npos,
                 error.c_str());
        // The count has not moved, so the refusal came before any picture was decoded.
        QCOMPARE(veltrik::DecodedCursorPictures(), before);
        // The refusal above is checked on every system; only the uncompressed counterpart depends
        // on Qt's SVG plugin being installed.
        if (!QImageReader::supportedImageFormats().contains("svg")) QSKIP("no SVG reader installed");
        SetAppCursor("cur\\picture.svg");
        QVERIFY(CurrentCursorLoaded());
        QCOMPARE(Shown(), 0xFFFF0000u);
    }

    void unreadableFileShowsTheArrow() {
        // The length 16 is needed because the text contains NUL bytes. The RIFF size field
        // promises 16 bytes after itself, but only 8 follow.
        Write(QStringLiteral("cur/broken.anis"), std::string("RIFF\x10\0\0\0ACONjunk", 16));
        SetAppCursor("cur\\broken.anis");
        QVERIFY(!CurrentCursorLoaded());
        // The \xE4 shows that the message is in the single-byte code page and not in UTF-8.
        QCOMPARE(CurrentCursorError(),
                 std::string("Die Cursordatei \"cur/broken.anis\" enth\xE4lt keinen Cursor und kein Bild."));
        QCOMPARE(CurrentCursorFrameCount(), 0);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    }

    void shippedCursorsLoad() {
        for (const char* name : {"cursor.anis", "cursor2.anis", "move.anis"}) {
            const QString from = QStringLiteral(VELTRIK_SOURCE_DIR "/resources/cur/") + QString::fromUtf8(name);
            const QString to = PathOf(QStringLiteral("cur/") + QString::fromUtf8(name));
            // QFile::copy does not overwrite, so a file left at the target would make it fail.
            QFile::remove(to);
            QVERIFY(QFile::copy(from, to));
            SetAppCursor(std::string("cur\\") + name);
            QVERIFY2(CurrentCursorLoaded(), name);
            QVERIFY(CurrentCursorFrameCount() > 1);
        }
    }
};

// Provides main with a QApplication, which the override cursor needs. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AppCursorTest)
#include "AppCursorTest.moc"
