// The updater window against an HTTP server run inside the test.
#include "common/DisplayCut.h"
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/qt/Prompt.h"
#include "updater/qt/UpdaterWindow.h"

#include "support/HttpServers.h"
#include "support/TempDir.h"
#include "support/qt/PlainText.h"
#include "support/qt/RecordingPrompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <functional>
#include <set>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrik;
using namespace veltrik;
using namespace veltrik::ui;
using veltrik::test::Fault;
using veltrik::test::RawServer;
using veltrik::test::RecordingPrompt;
using veltrik::test::UpdateServer;

namespace {

// completeRun compares this text and kAccept with the headers of every request it sees, to the
// letter, so a change to what the client sends has to be made here too.
const char* const kAgent = "Mozilla/3.0 (compatible; Indy Library)";
const char* const kAccept = "text/html, */*";

// Hostile answers, each for HEAD and GET of one name.
enum class Hostile {
    EndlessNoLength,   // 200 without a length, endless body
    HugeLength,        // 200 announcing 64 MiB, one endless line
    LongVersion,       // a first line of 65 bytes
    NulVersion,        // a NUL inside the first line
    Drip,              // 100000 bytes announced, one byte every 20 ms
    EndlessBeyondHead, // HEAD gives 1000 bytes, GET has no length and no end
    ErrorEndless,      // GET answers 404 with an endless body
    ChunkZz,           // chunk size "zz"
    ChunkHuge,         // chunk size of 20 hex digits
    ChunkCut,          // the connection closes inside a chunk
    ShortOfHead,       // HEAD gives 200000, GET delivers 100000
    LongerThanHead,    // HEAD gives 100, GET announces 200000
    LengthCut,         // 1000 bytes announced, 10 sent
    NotHttp,           // no HTTP at all
    Stall,             // 100000 bytes announced, nothing sent
    ResetMidBody,      // no length anywhere, a few bytes, then the connection is reset
};

// Builds the route handler for one kind of answer. The handlers run later, after this function has
// returned, so they capture their strings by value. Every one asks c.Head(): a HEAD gets a head
// alone, and the broken part is left to the GET. Where a handler goes on after its head, it does
// so only if Send returned true, since a client that has given up makes further sending pointless.
// The kinds pass through the data tables as int and are cast back in the tests.
RawServer::Handler HostileHandler(Hostile kind) {
    using C = RawServer::Conn;
    // The status line alone, without the blank line that ends a head: each case adds its own
    // headers and the closing "\r\n". `chunked` below is already a finished head.
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    switch (kind) {
    case Hostile::ResetMidBody:
        // Neither HEAD nor GET gives a length here, so a plain close would mean a normal end of
        // the body. The reset is the one sign that the body was cut short, and the client has to
        // report it as an error.
        return [ok](C& c) {
            if (c.Head()) {
                c.Send(ok + "Connection: close\r\n\r\n");
                return;
            }
            // The bytes sent before the reset form a complete list line. With "down.txt" as the
            // target, a client that took the reset for the end of the body would go on to fetch
            // "A.bin", which hostileRun checks did not happen.
            c.Send(ok + "Connection: close\r\n\r\nA.bin\r\n");
            // Gives the bytes time to reach the client first: a reset may make the receiver drop
            // data it has not read yet.
            c.Pause(100);
            // A connect to AF_UNSPEC resets the connection (RST), where a
            // close would end it (FIN).
            sockaddr unspec{};
            unspec.sa_family = AF_UNSPEC;
            ::connect(c.Fd, &unspec, sizeof unspec);
        };
    case Hostile::EndlessNoLength:
        return [ok](C& c) {
            if (c.Send(ok + "Connection: close\r\n\r\n") && !c.Head()) c.Endless();
        };
    case Hostile::HugeLength:
        return [ok](C& c) {
            // The length alone is beyond the limit for texts, so the client can refuse this answer
            // from its head. EndlessNoLength, without a length, can be stopped only by counting
            // the bytes as they arrive.
            if (c.Send(ok + "Content-Length: 67108864\r\n\r\n") && !c.Head()) c.Endless();
        };
    case Hostile::LongVersion:
    case Hostile::NulVersion: {
        // The 65 digits are one more than the 64 bytes a version may have. The second string needs
        // its explicit length of 8 ("4.1", NUL, ".0", CR, LF): built from the literal alone it
        // would end at the NUL and be the harmless "4.1".
        const std::string body =
            kind == Hostile::LongVersion ? std::string(65, '9') + "\r\n" : std::string("4.1\0.0\r\n", 8);
        return [ok, body](C& c) {
            // The announced length matches the body, 67 or 8 bytes, so the framing is correct and
            // the content of the line is the sole reason to refuse the answer.
            if (c.Send(ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") && !c.Head()) c.Send(body);
        };
    }
    case Hostile::Drip:
    case Hostile::Stall:
        return [ok, kind](C& c) {
            // Both kinds announce the same length and then differ in the loop: Drip sends one byte
            // every 20 ms, about 50 bytes a second, so the 100000 bytes would take over half an
            // hour; Stall sends nothing more. The loop ends when Pause returns false or, for Drip,
            // when a byte can no longer be sent.
            if (!c.Send(ok + "Content-Length: 100000\r\n\r\n") || c.Head()) return;
            while (c.Pause(20))
                if (kind == Hostile::Drip && !c.Send("d")) return;
        };
    case Hostile::EndlessBeyondHead:
        // The GET gives no length of its own, so the 1000 bytes from HEAD are the one bound the
        // client has. hostileRun expects the refusal to name that number.
        return [ok](C& c) {
            if (c.Head())
                c.Send(ok + "Content-Length: 1000\r\n\r\n");
            else if (c.Send(ok + "Connection: close\r\n\r\n"))
                c.Endless();
        };
    case Hostile::ErrorEndless:
        // The status already decides the failure. A client that first read the error's body to its
        // end would never come back from this one.
        return [ok](C& c) {
            if (c.Head())
                c.Send(ok + "Content-Length: 1000\r\n\r\n");
            else if (c.Send("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n"))
                c.Endless();
        };
    case Hostile::ChunkZz:
    case Hostile::ChunkHuge:
    case Hostile::ChunkCut: {
        // A good chunk comes first, so the fault shows after five bytes have been delivered and a
        // temporary file may already hold data.
        std::string body = "5\r\nhello\r\n";
        if (kind == Hostile::ChunkZz) body += "zz\r\nmore\r\n0\r\n\r\n";
        // Sixteen hex digits fill 64 bits, so a size of twenty does not fit. A parser that let the
        // number wrap round would go on with a wrong but plausible size.
        if (kind == Hostile::ChunkHuge) body += std::string(20, '1') + "\r\nmore\r\n0\r\n\r\n";
        // The size is hexadecimal: "10" announces 16 bytes, of which 3 are sent before the handler
        // returns.
        if (kind == Hostile::ChunkCut) body += "10\r\nabc";
        return [ok, chunked, body](C& c) {
            if (c.Head())
                c.Send(ok + "Transfer-Encoding: chunked\r\n\r\n");
            else if (c.Send(chunked))
                c.Send(body);
        };
    }
    case Hostile::ShortOfHead:
        // The GET is complete by its own length. Nothing but the comparison with HEAD's 200000
        // shows that half is missing.
        return [ok](C& c) {
            if (c.Head())
                c.Send(ok + "Content-Length: 200000\r\n\r\n");
            else if (c.Send(ok + "Content-Length: 100000\r\n\r\n"))
                c.Send(std::string(100000, 's'));
        };
    case Hostile::LongerThanHead:
        // The GET's announced 200000 is already beyond HEAD's 100, so the refusal needs none of
        // the body.
        return [ok](C& c) {
            if (c.Head())
                c.Send(ok + "Content-Length: 100\r\n\r\n");
            else if (c.Send(ok + "Content-Length: 200000\r\n\r\n"))
                c.Send(std::string(200000, 'l'));
        };
    case Hostile::LengthCut:
        return [ok](C& c) {
            if (c.Send(ok + "Content-Length: 1000\r\n\r\n") && !c.Head()) c.Send("0123456789");
        };
    case Hostile::NotHttp:
        // HEAD is answered properly, so that the run gets as far as the GET and the missing status
        // line is met there.
        return [ok](C& c) {
            if (c.Head())
                c.Send(ok + "Content-Length: 5\r\n\r\n");
            else
                c.Send("SSH-2.0-OpenSSH\r\n");
        };
    }
    // Reached only by a value without a case above, and then the handler is empty; a new kind
    // needs its case in the switch.
    return {};
}

// "METHOD /path" of a server's requests as the window tests compare them.
QStringList Listed(const std::vector<std::string>& requests) {
    QStringList out;
    for (const std::string& r : requests) out << QString::fromStdString(r);
    return out;
}

// Test content in which lost, doubled or shifted bytes show. Position i holds (i * 131 + seed) mod
// 251: with 'a' (97) the bytes begin 97, 228, 108. As 251 is prime, the sequence runs through all
// values from 0 to 250 before it repeats, so 251 bytes or more include NUL, CR, LF and bytes above
// 127, which a transfer that handled the data as text would damage.
std::string Pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 251);
    return s;
}

// The "Cookie:" line of a request's head, without its line end; "" without one.
std::string CookieLine(const std::string& request) {
    // The leading "\r\n" ties the match to the start of a header line. For "GET /
    // HTTP/1.1\r\nCookie: a=1\r\n\r\n" it is found at 14, the line runs from 16 to 27, and the 27
    // - 14 - 2 = 11 characters "Cookie: a=1" are returned. The search minds the case of the
    // header's name.
    const std::size_t at = request.find("\r\nCookie: ");
    if (at == std::string::npos) return {};
    const std::size_t end = request.find("\r\n", at + 2);
    return request.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
}

// The received size a "Transfer:" text shows ("1.5 MB/3 MB"), in bytes.
double TextBytes(const QString& text) {
    const QString received = text.section(QLatin1Char('/'), 0, 0);
    const double number = received.section(QLatin1Char(' '), 0, 0).toDouble();
    const QString unit = received.section(QLatin1Char(' '), 1, 1);
    // The units step by 1024: "1.5 MB" is 1.5 * 1048576 = 1572864 bytes. A unit not listed here,
    // such as "Byte", counts as plain bytes.
    const double scale = unit == QLatin1String("KB")   ? 1024.0
                         : unit == QLatin1String("MB") ? 1048576.0
                         : unit == QLatin1String("GB") ? 1073741824.0
                                                       : 1.0;
    return number * scale;
}

// Calls `painted` after each paint of `widget`.
class PaintWatch : public QObject {
public:
    // Installs itself as an event filter on a widget it does not own. The destructor removes the
    // filter again and so still needs the widget: a PaintWatch has to be declared after the window
    // that holds the widget, which destroys it first.
    PaintWatch(QWidget* widget, std::function<void()> painted) : widget_(widget), painted_(std::move(painted)) {
        widget_->installEventFilter(this);
    }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before the widget does, so the callback reads the state this
        // paint is about to draw from. Paints of other objects are ignored.
        if (watched == widget_ && event->type() == QEvent::Paint) painted_();
        // False passes the event on to the widget; true would swallow it and the widget would no
        // longer draw.
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> painted_;
};

// libcurl sends at most this much of cookies in one request.
constexpr std::size_t kCookieLineBound = 8190 + 16;

// Seven lines, the sixth of them empty. The fourth, index 3 in ReadLineFile's result, is the
// installed version and the one line a finished run changes; completeRun compares the rest byte
// for byte. Tests of failed runs expect the whole text unchanged.
const std::string kConf = "C:\\db\r\nD:\\data\r\n1\r\n4.0.0\r\nextra 4\r\n\r\nextra 6\r\n";

} // namespace

// Each test gets an empty work folder as the current directory, a folder to serve from, and an
// UpdateServer on it, all made by init(). Relative paths in the tests therefore mean the updater's
// own folder. Tests that need exact control over the bytes sent run a RawServer of their own
// instead. A check or a run is over when Start() or ClickUpdate() returns, with events handled in
// between, so the results can be compared right after the call; what has to happen during a
// transfer is driven by a QTimer.
class TestUpdaterWindow : public QObject {
    Q_OBJECT

private:
    // The current directory while a test runs; the updater reads conf.ini and stores files here.
    // served_ is the server's side, and keeping the two apart shows that a file really came over
    // HTTP.
    std::unique_ptr<test::TempDir> work_;
    std::unique_ptr<test::TempDir> served_;
    std::unique_ptr<UpdateServer> server_;
    // Takes the messages in place of dialogs, which would wait for a user. One object serves all
    // tests, so init() empties it.
    RecordingPrompt prompt_;

    // Puts a file where server_ finds it; the window asks for it as "/veltrik/" and the name. It
    // writes to served_, while WriteFileAtomically with a bare name writes to the updater's
    // folder.
    void Serve(const std::string& name, const std::string& body) { WriteFileAtomically(*served_ / name, body); }
    // Every message shown: an error as its text, any other kind marked.
    QStringList Shown() const {
        // The prefix makes a notice differ from an error of the same text, so an error list never
        // matches by accident. An empty list means that nothing at all was shown.
        QStringList out;
        for (const auto& m : prompt_.Messages)
            out << (m.Kind == ui::PromptKind::Error ? m.Text : QStringLiteral("(not an error) ") + m.Text);
        return out;
    }
    std::unique_ptr<UpdaterWindow> OpenWindow() { return OpenWindowAt(server_->BaseUrl()); }
    // The separator is fixed so that size and speed texts do not depend on the locale, and the
    // limits are set before Start() so that the first request already obeys them. With `check`
    // true the window comes back with its check finished or failed. closeDuringRun passes false,
    // because its timer has to be running before the check begins.
    std::unique_ptr<UpdaterWindow> OpenWindowAt(const std::string& base, const THttpLimits& limits = {}, bool check = true) {
        auto w = std::make_unique<UpdaterWindow>(base);
        w->SetDecimalSeparator('.');
        w->SetHttpLimits(limits);
        w->show();
        if (check) w->Start();
        return w;
    }
    // Waits until the raw server has finished every connection, so its
    // byte counts are final.
    static bool Idle(RawServer& raw, const std::string& name) {
        // Two readings 50 ms apart that agree are taken as the end of sending. A single false is
        // no failure: the tests call this through QTRY_VERIFY, which asks again until it holds or
        // time runs out.
        const std::int64_t before = raw.Sent(name);
        QTest::qWait(50);
        return raw.Sent(name) == before;
    }
    // The label must exist under that object name, since the pointer is used without a look.
    static QString Text(UpdaterWindow& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
    // A run whose entry "Bad.bin" the test makes fail: the folder holds an
    // old "Bad.bin" (returned), the raw server the version 4.1.0, the list
    // and the files "A.bin" and "C.bin"; "Bad.bin" is left to the test.
    static std::string ServeFailingRun(RawServer& raw, const std::string& list) {
        // Written under a relative name, so it lands in the updater's folder and stands for the
        // installed file. Callers compare "Bad.bin" with the returned bytes to show that a failed
        // download did not touch it.
        const std::string old = Pattern(5000, 'o');
        WriteFileAtomically("Bad.bin", old);
        raw.Serve("info.txt", "4.1.0\r\n");
        raw.Serve("down.txt", list);
        raw.Serve("A.bin", "alpha");
        raw.Serve("C.bin", "charlie");
        return old;
    }
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false
    // whenever the window around it is not shown.
    static bool UpdateShown(UpdaterWindow& w) { return !w.findChild<QLabel*>("Label7")->isHidden(); }
    // mouseClick delivers the click directly, so the run it starts has ended when this returns.
    static void ClickUpdate(UpdaterWindow& w) { QTest::mouseClick(w.findChild<QLabel*>("Label7"), Qt::LeftButton); }
    // Searches the work folder and its sub-folders for names the updater uses while a download is
    // incomplete. Tests expect none left, whether a run succeeds, fails or is closed.
    static QStringList PartFiles() {
        QStringList parts;
        for (const auto& e : fs::recursive_directory_iterator("."))
            if (e.path().string().find(".part") != std::string::npos) parts << QString::fromStdString(e.path());
        return parts;
    }

private slots:
    void initTestCase() {
        // The servers of the tests are reached directly, whatever proxy the
        // environment names.
        qputenv("no_proxy", "127.0.0.1,localhost");
    }
    // The order counts: the current directory has to be the new folder before any relative name is
    // written, and served_ has to exist before the server is given its path.
    void init() {
        work_ = std::make_unique<test::TempDir>();
        served_ = std::make_unique<test::TempDir>();
        work_->EnterAsCurrentDirectory();
        // The target folder of entries that carry "**"; completeRun finds "B.bin" here and not
        // beside conf.ini.
        fs::create_directory("other");
        WriteFileAtomically("conf.ini", kConf);
        server_ = std::make_unique<UpdateServer>(served_->Path());
        // The version is the first line alone; the second is there to show that it does not end up
        // in the "version2" label.
        Serve("info.txt", "4.1.0\r\nnot read\r\n");
        prompt_.Messages.clear();
        ui::SetPrompt(&prompt_);
    }
    // Runs after a failed test too. The prompt is taken away first, then the server stops before
    // the folder it serves is removed.
    void cleanup() {
        ui::SetPrompt(nullptr);
        server_.reset();
        work_.reset();
        served_.reset();
    }

    // The reference run: check, list, files, record, second check. It pins the exact order of
    // requests and the state every label, the bar and the timer are left in, which the failure
    // tests then contrast with.
    void completeRun() {
        const std::string a = Pattern(70000, 'a');
        const std::string b = Pattern(1234, 'b');
        Serve("A.bin", a);
        Serve("B.bin", b);
        // Three things in one list: a plain entry, an empty line that must be skipped, and an
        // entry whose "**" sends it to the folder "other", whatever follows the mark.
        Serve("down.txt", "A.bin\r\n\r\nB.bin**one**two\r\n");
        WriteFileAtomically("A.bin", "the old A");
        auto w = OpenWindow();
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.0.0"));
        QCOMPARE(Text(*w, "version2"), QStringLiteral("4.1.0"));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("Yes"));
        QVERIFY(UpdateShown(*w));
        ClickUpdate(*w);
        QCOMPARE(Shown(), QStringList());
        // Each file is asked for with HEAD, for its size, and then with GET. The last "info.txt"
        // is the check that follows a successful run; it is what turns "update1" to "No" and hides
        // the button.
        QCOMPARE(
            Listed(server_->Sequence()),
            (QStringList{"GET /veltrik/info.txt", "GET /veltrik/down.txt", "HEAD /veltrik/A.bin", "GET /veltrik/A.bin",
                         "HEAD /veltrik/B.bin", "GET /veltrik/B.bin", "GET /veltrik/info.txt"}));
        for (const auto& r : server_->Requests()) {
            QCOMPARE(QString::fromStdString(r.Headers.find("User-Agent")->second), QString::fromLatin1(kAgent));
            QCOMPARE(QString::fromStdString(r.Headers.find("Accept")->second), QString::fromLatin1(kAccept));
            // The look-up above compares a single value; the count rules out a second User-Agent
            // header beside it.
            QCOMPARE(r.Headers.count("User-Agent"), 1u);
        }
        // The download object keeps the cookie of "info.txt".
        const auto down = server_->Requests()[1];
        QVERIFY(down.Headers.count("Cookie"));
        QVERIFY(down.Headers.find("Cookie")->second.find("session=abc") != std::string::npos);
        QVERIFY(ReadWholeFile("A.bin") == a);
        QVERIFY(ReadWholeFile("other/B.bin") == b);
        // The "**" entry must be stored in the other folder instead of here, not in both.
        QVERIFY(!fs::exists("B.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")),
                 QString::fromStdString("C:\\db\r\nD:\\data\r\n1\r\n4.1.0\r\nextra 4\r\n\r\nextra 6\r\n"));
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.1.0"));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("No"));
        QVERIFY(!UpdateShown(*w));
        QCOMPARE(Text(*w, "speed1"), QStringLiteral("Done"));
        QCOMPARE(Text(*w, "Label8"), QStringLiteral("Done"));
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        // The bar counts one file at a time, so it is left at the size of the last one, the 1234
        // bytes of "B.bin".
        QCOMPARE(bar->maximum(), 1234);
        QCOMPARE(bar->value(), 1234);
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
        QCOMPARE(PartFiles(), QStringList());
    }

    // The rule is difference, not order: the older "3.9.9" is offered as readily as "4.0.1", and a
    // trailing blank or an added letter also counts as another version. Only the identical text
    // gives "No".
    void versions_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("update");
        QTest::newRow("equal") << "4.0.0"
                               << "No";
        QTest::newRow("newer") << "4.0.1"
                               << "Yes";
        QTest::newRow("older") << "3.9.9"
                               << "Yes";
        QTest::newRow("trailing space") << "4.0.0 "
                                        << "Yes";
        QTest::newRow("case") << "4.0.0A"
                              << "Yes";
    }
    void versions() {
        QFETCH(QString, server);
        QFETCH(QString, update);
        // A bare line feed ends the line here, where other tests use CR LF; both must leave the
        // version without its line end.
        Serve("info.txt", server.toStdString() + "\n");
        auto w = OpenWindow();
        QCOMPARE(Text(*w, "version2"), server);
        QCOMPARE(Text(*w, "update1"), update);
        QCOMPARE(UpdateShown(*w), update == "Yes");
        QCOMPARE(Shown(), QStringList());
    }

    // A list without entries is a successful run with nothing to fetch: the new version is
    // recorded and the closing check is made, so the update is no longer on offer.
    void emptyDownloadList() {
        Serve("down.txt", "");
        auto w = OpenWindow();
        ClickUpdate(*w);
        QCOMPARE(Listed(server_->Sequence()),
                 (QStringList{"GET /veltrik/info.txt", "GET /veltrik/down.txt", "GET /veltrik/info.txt"}));
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("No"));
        QCOMPARE(Shown(), QStringList());
    }

    void failedEntry_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fetched"); // whether a GET of the entry was sent
        // Refused at the HEAD, so no GET goes out. The rows with a fault on GET answer HEAD
        // properly and have `fetched` true.
        QTest::newRow("404") << int(Fault::NotFound) << "Bad.bin"
                             << "404" << false;
        // The redirect is followed, to a name the server does not have.
        QTest::newRow("302 to a missing file") << int(Fault::Redirect) << "Bad.bin"
                                               << "404" << false;
        QTest::newRow("404 on GET") << int(Fault::NotFoundOnGet) << "Bad.bin"
                                    << "404" << true;
        QTest::newRow("302 on GET to a missing file") << int(Fault::RedirectOnGet) << "Bad.bin"
                                                      << "404" << true;
        QTest::newRow("dropped mid-body") << int(Fault::Drop) << "Bad.bin"
                                          << "Bad.bin" << true;
        // Refused before anything is fetched, A.bin too.
        QTest::newRow("escaping entry") << int(Fault::None) << "..\\Bad.bin"
                                        << "\"..\\Bad.bin\"" << false;
        // Differs from "conf.ini" in case alone: a list must not be able to replace the settings
        // file under any spelling of its name.
        QTest::newRow("settings file") << int(Fault::None) << "Conf.Ini"
                                       << "\"Conf.Ini\"" << false;
        // The leading ".\" must not hide the name either. The expected text has no quotation mark,
        // which failedEntry() allows for when it decides whether an entry was refused by its name.
        QTest::newRow("updater's settings file") << int(Fault::None) << ".\\update.ini"
                                                 << "settings files" << false;
        // "sub" is not among the folders init() makes. The name itself is acceptable, so "A.bin"
        // arrives first and the run fails when it comes to this entry.
        QTest::newRow("missing folder") << int(Fault::None) << "sub\\Bad.bin"
                                        << "sub/Bad.bin" << false;
    }
    // One list, good, bad, good, run against every fault. What the rows share: one message, the
    // old "Bad.bin" intact, "C.bin" never asked for, no version recorded and the update still on
    // offer.
    void failedEntry() {
        QFETCH(int, fault);
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(bool, fetched);
        const std::string old = Pattern(50000, 'o');
        WriteFileAtomically("Bad.bin", old);
        Serve("A.bin", "alpha");
        Serve("C.bin", "charlie");
        Serve("Bad.bin", Pattern(200000, 'n'));
        Serve("sub\\Bad.bin", Pattern(200000, 'n'));
        server_->SetFault("Bad.bin", static_cast<Fault>(fault));
        Serve("down.txt", "A.bin\r\n" + entry.toStdString() + "\r\nC.bin\r\n");
        auto w = OpenWindow();
        // Forgets the check's "info.txt", so the list of requests starts with the run and its last
        // entry tells whether a second check was made.
        server_->ClearRequests();
        ClickUpdate(*w);
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(message), qPrintable(Shown()[0]));
        const QStringList seq = Listed(server_->Sequence());
        QVERIFY(!seq.join(' ').contains("C.bin"));
        QCOMPARE(seq.contains("GET /veltrik/Bad.bin"), fetched);
        QCOMPARE(seq.last().startsWith("GET /veltrik/info.txt"), false); // no check after a failed run
        // An entry refused by its name stops the run before the first fetch.
        const bool refusedByName = message.startsWith('"') || message == "settings files";
        // Names are judged for the whole list before the first request for a file, so a bad second
        // entry also keeps the good first one from being fetched. A failure of the transfer comes
        // too late for that, and "A.bin" stays.
        QCOMPARE(seq.join(' ').contains("A.bin"), !refusedByName);
        if (refusedByName)
            QVERIFY(!fs::exists("A.bin"));
        else
            QVERIFY(ReadWholeFile("A.bin") == "alpha");
        // This holds even for the connection dropped mid-body: the installed file may be replaced
        // only by a complete download.
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QVERIFY(!fs::exists("C.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("Yes"));
        QVERIFY(UpdateShown(*w));
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
        QCOMPARE(PartFiles(), QStringList());
        QVERIFY(!w->Logic().Busy());
    }

    // The window lives during a transfer: the timer shows the size and a
    // second "Update" does nothing.
    void progressDuringTransfer_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<bool>("busy");
        // The body of 3145728 bytes is 3 * 1048576, shown as "3 MB". Without a length the total
        // reads "Fehler" and the bar shows that it is busy.
        QTest::newRow("3 MB") << int(Fault::Slow) << "/3 MB" << false;
        QTest::newRow("no length") << int(Fault::NoLength) << "/Fehler" << true;
    }
    void progressDuringTransfer() {
        QFETCH(int, fault);
        QFETCH(QString, totalText);
        QFETCH(bool, busy);
        const std::string body = Pattern(3145728, 'z');
        Serve("big.bin", body);
        Serve("down.txt", "big.bin**\r\n");
        server_->SetFault("big.bin", static_cast<Fault>(fault));
        auto w = OpenWindow();
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        // The value the bar was last drawn with.
        int drawn = -1;
        // setValue() changes the value at once but the picture only at the next paint. Recording
        // the value at each paint lets the test compare what the user sees, not what the bar
        // already knows.
        PaintWatch paints(bar, [&] { drawn = bar->value(); });
        QStringList sizeTexts;
        QStringList speedTexts;
        QStringList trailing;
        bool sawBusy = false, sawTimer = false, clicked = false;
        // Fires inside the event handling that goes on during the transfer. If the window blocked
        // until the file was there, no sample would be taken and `clicked` would stay false.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString size = Text(*w, "Label8");
            // Before the first size and after the last there is nothing to measure; "Done" would
            // be read as 0 bytes.
            if (size.isEmpty() || size == "Done") return;
            sizeTexts << size;
            speedTexts << Text(*w, "speed1");
            // A maximum of 0 is how a QProgressBar is put in its busy state, without a percentage.
            // The position test below would divide by it, hence its own condition.
            sawBusy = sawBusy || bar->maximum() == 0;
            if (bar->maximum() > 0) {
                // As drawn, the bar is where the text is: both from the
                // same count of bytes.
                const double barPoints = 100.0 * drawn / bar->maximum();
                // With "1.5 MB/3 MB" the text stands at 50 percent, and a bar drawn at 1572864 of
                // 3145728 does too. Up to one point of difference is accepted. Until the first
                // paint `drawn` is -1, which comes out as about 0 percent.
                const double textPoints = 100.0 * TextBytes(size) / 3145728.0;
                if (std::abs(barPoints - textPoints) > 1.0)
                    trailing << QStringLiteral("%1 with the bar at %2%").arg(size).arg(barPoints, 0, 'f', 1);
            }
            sawTimer = sawTimer || w->findChild<QTimer*>("Timer1")->isActive();
            if (!clicked) {
                // Set before the click: should the click handle events itself, a further tick of
                // this timer finds the flag and does not click again.
                clicked = true;
                ClickUpdate(*w);
            }
        });
        watch.start();
        ClickUpdate(*w);
        watch.stop();
        QCOMPARE(Shown(), QStringList());
        QVERIFY(clicked);
        QVERIFY(w->isVisible());
        QVERIFY(sawTimer);
        // Compared both ways: a transfer of known size must at no sampled moment look busy, and
        // one of unknown size must do so at least once.
        QCOMPARE(sawBusy, busy);
        QVERIFY(!sizeTexts.isEmpty());
        for (const QString& s : sizeTexts) QVERIFY2(s.endsWith(totalText), qPrintable(s));
        QVERIFY2(trailing.isEmpty(), qPrintable(trailing.join(QStringLiteral("; "))));
        // One sample with a speed is enough, since a sample may be taken before there is a speed
        // to show.
        bool sawSpeed = false;
        for (const QString& s : speedTexts) sawSpeed = sawSpeed || s.endsWith(" KB/s");
        QVERIFY(sawSpeed);
        // The click made during the transfer reached the window but started no second run.
        QCOMPARE(Listed(server_->Sequence()).count("GET /veltrik/down.txt"), 1);
        QVERIFY(ReadWholeFile("other/big.bin") == body);
        QCOMPARE(Text(*w, "Label8"), QStringLiteral("Done"));
        QCOMPARE(bar->value(), bar->maximum());
        // Rules out a bar left in its busy state, where the value and a maximum of 0 could agree
        // as well.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
    }

    // A server that stops sending fails the request with a text that says so,
    // once the low-speed limit's time has passed.
    void stalledServer_data() {
        // `head` chooses the request that meets the stall. The same fault serves the first two
        // rows, so that the limit is shown to hold for HEAD and for GET.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("head");
        QTest::newRow("no answer to HEAD") << int(Fault::Stall) << true;
        QTest::newRow("no answer to GET") << int(Fault::Stall) << false;
        QTest::newRow("body stops halfway") << int(Fault::StallMidBody) << false;
    }
    void stalledServer() {
        QFETCH(int, fault);
        QFETCH(bool, head);
        Serve("big.bin", Pattern(200000, 's'));
        server_->SetFault("big.bin", static_cast<Fault>(fault));
        const QString url = QString::fromStdString(server_->BaseUrl() + "big.bin");
        CurlClient client;
        // The second and third values are the rate and the number of seconds the expected message
        // names: less than 1024 bytes a second for 1 second. The request is made on the client
        // itself, without a window, so the whole text of the error can be read.
        client.SetLimits(THttpLimits{5000, 1024, 1, 0});
        QString text;
        std::int64_t received = 0;
        try {
            if (head)
                client.Head(url.toStdString());
            else
                client.GetStreamed(url.toStdString(), [&](std::string_view piece) {
                    // Counts what was handed over before the failure, which lets the row with the
                    // half body show that its first 100000 of 200000 bytes did arrive.
                    received += static_cast<std::int64_t>(piece.size());
                });
        } catch (const VeltrikError& e) {
            // If nothing is thrown, `text` stays empty and the comparison below fails, so a
            // request that wrongly succeeds does not pass.
            text = QString::fromLocal8Bit(e.what());
        }
        QVERIFY2(text.contains("fewer than 1024 bytes a second from the server for 1 seconds"), qPrintable(text));
        QVERIFY2(text.contains(url), qPrintable(text));
        if (fault == int(Fault::StallMidBody)) QCOMPARE(received, std::int64_t{100000});
    }

    // A server that sets 100 new cookies of 600 bytes with every answer: every
    // request succeeds, and none carries a "Cookie:" line beyond libcurl's
    // bound for it, nor a head that grows with the cookies set.
    void cookieFlood() {
        RawServer raw;
        std::mutex mutex;
        std::vector<std::string> requests;
        raw.Route("c.txt", [&](RawServer::Conn& c) {
            std::size_t answer = 0;
            {
                // The route runs on the server's side while the test goes on, so the list of
                // requests is guarded wherever both can reach it.
                std::lock_guard lock(mutex);
                // The number of requests so far becomes part of each cookie's name, "a0_0" to
                // "a39_99". No cookie replaces another, and 4000 have been sent by the end.
                answer = requests.size();
                requests.push_back(c.Request);
            }
            std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
            // An answer stays just under the limits that brokenAnswers sees enforced: about 100
            // header lines of at most 629 bytes, some 62900 in all, against 128 lines and 65536
            // bytes. Longer or more cookies would make the answer itself be refused and the test
            // would no longer be about cookies.
            for (int i = 0; i < 100; ++i)
                head += "Set-Cookie: a" + std::to_string(answer) + "_" + std::to_string(i) + "=" +
                        std::string(600, 'v') + "; Path=/\r\n";
            c.Send(head + "\r\nok");
        });
        CurlClient client;
        const std::string url = raw.BaseUrl() + "c.txt";
        constexpr int kAnswers = 40;
        for (int i = 0; i < kAnswers; ++i) {
            try {
                QCOMPARE(QString::fromStdString(client.Get(url, -1)), QStringLiteral("ok"));
            } catch (const VeltrikError& e) {
                // Names the number of the request, since a failure that comes with growing cookies
                // would show only after several answers.
                QFAIL(qPrintable(QStringLiteral("request %1: %2").arg(i).arg(QString::fromLocal8Bit(e.what()))));
            }
        }
        std::lock_guard lock(mutex);
        QCOMPARE(requests.size(), std::size_t{kAnswers});
        // Nothing had been set before the first request, so it carries no cookies; the loop starts
        // at 1 for that reason.
        QCOMPARE(CookieLine(requests[0]), std::string());
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const std::string line = CookieLine(requests[i]);
            // Without this a client that sent no cookies at all would pass the size limits below.
            QVERIFY2(!line.empty(), qPrintable(QString::number(i)));
            QVERIFY2(line.size() <= kCookieLineBound, qPrintable(QString::number(line.size())));
            QVERIFY2(requests[i].size() < kCookieLineBound + 1024, qPrintable(QString::number(requests[i].size())));
        }
    }

    // A HEAD sent ahead is the HEAD that follows: its answer read then, its
    // failure thrown then; any other request in between drops it, and so
    // does the end of the work, and the requests after it are answered as
    // without it. Off the worker, sending ahead does nothing.
    void headSentAhead_data() {
        QTest::addColumn<QStringList>("steps"); // "ahead NAME", "head NAME", "get NAME"
        // One result for each "head" and "get" step: the length HEAD gave, the body, or an error.
        // "ahead" adds none of its own, as its failure is kept for the HEAD that follows.
        QTest::addColumn<QStringList>("results");
        // What the server must have seen, in order. A leading "?" marks a request that may or may
        // not have reached it.
        QTest::addColumn<QStringList>("sequence");
        QTest::addColumn<bool>("onWorker");
        // A single HEAD in the sequence for two steps: the "head" step took the answer to the one
        // sent ahead, the 5 bytes of "aaaaa", and asked nothing again.
        QTest::newRow("answered ahead") << QStringList{"ahead a.txt", "head a.txt", "get b.txt"}
                                        << QStringList{"5", "bbb"}
                                        << QStringList{"HEAD /veltrik/a.txt", "GET /veltrik/b.txt"} << true;
        QTest::newRow("dropped by another request")
            << QStringList{"ahead c.txt", "get b.txt", "head a.txt"} << QStringList{"bbb", "5"}
            << QStringList{"?HEAD /veltrik/c.txt", "GET /veltrik/b.txt", "HEAD /veltrik/a.txt"} << true;
        QTest::newRow("dropped by a HEAD of another name")
            << QStringList{"ahead c.txt", "head b.txt", "head a.txt"} << QStringList{"3", "5"}
            << QStringList{"?HEAD /veltrik/c.txt", "HEAD /veltrik/b.txt", "HEAD /veltrik/a.txt"} << true;
        QTest::newRow("an error answer ahead")
            << QStringList{"ahead none.txt", "head none.txt", "head a.txt"} << QStringList{"error 404", "5"}
            << QStringList{"HEAD /veltrik/none.txt", "HEAD /veltrik/a.txt"} << true;
        // The route closes the connection without an answer. The error has to appear at the "head"
        // step and not at "ahead", and the GET after it must work.
        QTest::newRow("no answer ahead") << QStringList{"ahead gone.txt", "head gone.txt", "get b.txt"}
                                         << QStringList{"error gone.txt", "bbb"}
                                         << QStringList{"HEAD /veltrik/gone.txt", "GET /veltrik/b.txt"} << true;
        // The first GET leaves a connection that the server closes once another request arrives on
        // it. Each HEAD sent ahead is then repeated on a new connection, and the sequence shows it
        // once, since the arrival on the closing connection is swallowed by the route.
        QTest::newRow("closed at the next request")
            << QStringList{"get k.txt", "ahead k.txt", "head k.txt", "ahead k.txt", "head k.txt"}
            << QStringList{"ok", "2", "2"}
            << QStringList{"GET /veltrik/k.txt", "HEAD /veltrik/k.txt", "HEAD /veltrik/k.txt"} << true;
        // Run directly on the calling thread, "ahead" sends nothing, so "c.txt" has no counterpart
        // here and the HEAD comes after the GET, where its own step stands.
        QTest::newRow("off the worker") << QStringList{"ahead a.txt", "get b.txt", "head a.txt"}
                                        << QStringList{"bbb", "5"}
                                        << QStringList{"GET /veltrik/b.txt", "HEAD /veltrik/a.txt"} << false;
    }
    void headSentAhead() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, results);
        QFETCH(QStringList, sequence);
        QFETCH(bool, onWorker);
        RawServer raw;
        raw.Serve("a.txt", "aaaaa");
        raw.Serve("b.txt", "bbb");
        raw.Serve("c.txt", "cccc");
        raw.Route("gone.txt", [](RawServer::Conn&) {}); // closed unanswered
        // Answers one request and then waits for a byte of the next, so the connection looks
        // reusable until the client uses it.
        raw.Route("k.txt", [](RawServer::Conn& c) {
            if (!c.Send(c.Head() ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"
                                 : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"))
                return;
            char byte = 0;
            ::recv(c.Fd, &byte, 1, 0); // the next request: closed unanswered
        });
        CurlClient client;
        QStringList got;
        // The same steps serve both cases: handed to RunOnWorker they run on the client's thread,
        // called directly they run here.
        const auto run = [&] {
            for (const QString& step : steps) {
                // Everything after the first blank is the name; the word before it chooses the
                // call.
                const std::string name = step.section(' ', 1).toStdString();
                const std::string url = raw.BaseUrl() + name;
                try {
                    if (step.startsWith("ahead"))
                        client.HeadAhead(url);
                    else if (step.startsWith("head"))
                        got << QString::number(client.Head(url));
                    else
                        got << QString::fromStdString(client.Get(url, -1));
                } catch (const VeltrikError& e) {
                    const QString text = QString::fromLocal8Bit(e.what());
                    // Every failure must name its address. In this lambda a failed check leaves
                    // the lambda alone; the test goes on and the shortened results then differ as
                    // well.
                    QVERIFY2(text.contains(QString::fromStdString(url)), qPrintable(text));
                    got << (text.contains("404") ? QStringLiteral("error 404")
                                                 : QStringLiteral("error ") + QString::fromStdString(name));
                }
            }
        };
        if (onWorker)
            client.RunOnWorker(run);
        else
            run();
        QCOMPARE(got, results);
        // What follows the work finds the handle free.
        QCOMPARE(QString::fromStdString(client.Get(raw.BaseUrl() + "b.txt", -1)), QStringLiteral("bbb"));
        // The extra GET just made is taken off the end before the comparison with the row's
        // sequence, which does not list it.
        QStringList seen = Listed(raw.Sequence());
        QCOMPARE(seen.takeLast(), QStringLiteral("GET /veltrik/b.txt"));
        // A HEAD dropped before its answer ("?" in the table) may or may not
        // have reached the server, on a connection of its own; every other
        // request did, once, in order.
        // A connection dropped before its request went out shows as " ".
        seen.removeAll(QStringLiteral(" "));
        QStringList required;
        for (const QString& request : sequence) {
            if (request.startsWith('?'))
                seen.removeOne(request.mid(1));
            else
                required << request;
        }
        QCOMPARE(seen, required);
    }

    // A server that keeps each connection open after its answer but closes
    // it, unanswered, once the next request arrives on it: every request is
    // asked again on a new connection and succeeds, however often.
    void connectionClosedAtTheNextRequest() {
        RawServer raw;
        raw.Route("k.txt", [](RawServer::Conn& c) {
            if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")) return;
            char byte = 0;
            ::recv(c.Fd, &byte, 1, 0); // the next request: closed unanswered
        });
        CurlClient client;
        const std::string url = raw.BaseUrl() + "k.txt";
        // Forty requests on one handle, far beyond the five retries libcurl allows a handle by
        // itself. The client must therefore do the asking again without using up that count.
        for (int i = 0; i < 20; ++i) {
            try {
                QCOMPARE(QString::fromStdString(client.Get(url, -1)), QStringLiteral("ok"));
                QCOMPARE(client.Head(url), std::int64_t{2});
            } catch (const VeltrikError& e) {
                QFAIL(qPrintable(QStringLiteral("request %1: %2").arg(i).arg(QString::fromLocal8Bit(e.what()))));
            }
        }
    }

    // What ordinary servers do with cookies keeps working: the cookies of
    // the answers before, in the request after them, each answer's
    // Set-Cookie headers given one a line.
    void cookiesOfOrdinaryServers_data() {
        // One string for each answer, its cookies parted by line feeds. `sent` lists the pairs
        // expected in the request after the last answer.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("kept") << QStringList{"a=1; Path=/"} << QStringList{"a=1"};
        QTest::newRow("two answers") << QStringList{"a=1; Path=/", "b=2; Path=/"} << QStringList{"a=1", "b=2"};
        QTest::newRow("replaced") << QStringList{"a=1; Path=/", "a=2; Path=/"} << QStringList{"a=2"};
        // An expiry in the past deletes: the second answer takes "a" away, and "b" from the first
        // must survive it.
        QTest::newRow("removed") << QStringList{"a=1; Path=/\nb=2; Path=/",
                                                "a=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}
                                 << QStringList{"b=2"};
        // With its value of 4000 characters this cookie is kept and sent beside "a=1". The next
        // row's value of 4096, with its name, is over what libcurl accepts for one cookie, and
        // must be dropped without harm to "a=1".
        const QString large = "b=" + QString(4000, 'x');
        QTest::newRow("large cookie kept")
            << QStringList{"a=1; Path=/", large + "; Path=/"} << QStringList{"a=1", large};
        QTest::newRow("oversized cookie ignored")
            << QStringList{"a=1; Path=/", "b=" + QString(4096, 'x') + "; Path=/"} << QStringList{"a=1"};
        // 30 cookies of 200 bytes in one answer, as a heavy real site sets them.
        QStringList thirty;
        QStringList pairs;
        for (int i = 0; i < 30; ++i) {
            // Four characters of name and sign plus 196 of value give 200. All thirty with their
            // separators come to 30 * 200 + 29 * 2 = 6058 characters, which fits in one Cookie
            // line, so none may be missing.
            const QString pair = QStringLiteral("c%1=").arg(i, 2, 10, QChar('0')) + QString(196, QChar('a' + i % 26));
            thirty << pair + "; Path=/";
            pairs << pair;
        }
        QTest::newRow("30 cookies of 200 bytes") << QStringList{thirty.join('\n')} << pairs;
    }
    void cookiesOfOrdinaryServers() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, sent);
        RawServer raw;
        std::mutex mutex;
        std::vector<std::string> requests;
        raw.Route("c.txt", [&](RawServer::Conn& c) {
            std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
            {
                std::lock_guard lock(mutex);
                // The number of requests seen so far picks the answer's cookies. The request after
                // the last answer finds no entry and gets a reply that sets nothing.
                if (requests.size() < static_cast<std::size_t>(answers.size()))
                    for (const QString& cookie : answers[static_cast<qsizetype>(requests.size())].split('\n'))
                        head += "Set-Cookie: " + cookie.toStdString() + "\r\n";
                requests.push_back(c.Request);
            }
            c.Send(head + "\r\nok");
        });
        CurlClient client;
        const std::string url = raw.BaseUrl() + "c.txt";
        // One round more than there are answers: the cookies of the last answer show up only in
        // the request that follows it.
        for (qsizetype i = 0; i <= answers.size(); ++i)
            QCOMPARE(QString::fromStdString(client.Get(url, -1)), QStringLiteral("ok"));
        std::lock_guard lock(mutex);
        const QString line = QString::fromStdString(CookieLine(requests.back()));
        QVERIFY2(line.startsWith("Cookie: "), qPrintable(line));
        // Skips the 8 characters of "Cookie: ". Both lists are then sorted, because the order of
        // cookies within the line is not part of what is tested.
        QStringList got = line.mid(8).split("; ");
        got.sort();
        sent.sort();
        QCOMPARE(got, sent);
    }

    // Hostile answers to "info.txt": refused with an error that names it,
    // nothing on offer, nothing recorded, and the reading stops early.
    void hostileCheck_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The limit for a text is 1048576 bytes, 1 MiB. This row runs into it while reading; the
        // next is refused by its announced length, which is why its message names 67108864.
        QTest::newRow("endless") << int(Hostile::EndlessNoLength) << "longer than the 1048576 bytes allowed";
        QTest::newRow("64 MiB announced") << int(Hostile::HugeLength) << "67108864 bytes is longer than the 1048576";
        QTest::newRow("version of 65 bytes") << int(Hostile::LongVersion) << "longer than 64 bytes";
        QTest::newRow("NUL in the version") << int(Hostile::NulVersion) << "control character";
        QTest::newRow("broken chunk") << int(Hostile::ChunkZz) << "malformed chunked body";
    }
    void hostileCheck() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        RawServer raw;
        raw.Route("info.txt", HostileHandler(static_cast<Hostile>(kind)));
        raw.Serve("down.txt", "A.bin\r\n");
        raw.Serve("A.bin", "alpha");
        auto w = OpenWindowAt(raw.BaseUrl());
        QVERIFY(!Shown().isEmpty());
        // The first message has to carry the reason; a failed check may show another after it, as
        // infoFails sees.
        QVERIFY2(Shown()[0].contains(message) && Shown()[0].contains("info.txt"), qPrintable(Shown()[0]));
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.0.0"));
        QCOMPARE(Text(*w, "version2"), QString());
        QVERIFY(!UpdateShown(*w));
        // The button is hidden, so the run is started past it. It has to refuse by throwing, and
        // the sequence below, still one request long, shows that it asked the server for nothing.
        QVERIFY_THROWS_EXCEPTION(VeltrikError, w->Logic().RunUpdate());
        QCOMPARE(Listed(raw.Sequence()), QStringList{"GET /veltrik/info.txt"});
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(!fs::exists("A.bin"));
        QTRY_VERIFY(Idle(raw, "info.txt"));
        // The bound is 32 MiB, half of what the larger answer announces. It lies well above the 1
        // MiB limit, because a server can go on filling the socket buffers for a while after the
        // client has stopped reading.
        QVERIFY2(raw.Sent("info.txt") < (32 << 20), qPrintable(QString::number(raw.Sent("info.txt"))));
    }

    // Hostile answers during a run: the run ends with one error naming the
    // file, the old file stays, nothing after it is fetched, nothing is
    // recorded, no temporary file is left.
    void hostileRun_data() {
        // The name whose answer is replaced. With "down.txt" the run fails before any file; with
        // "Bad.bin" the entry before it has already been stored.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("endless down.txt") << "down.txt" << int(Hostile::EndlessNoLength) << "1048576 bytes allowed";
        QTest::newRow("broken chunk in down.txt") << "down.txt" << int(Hostile::ChunkZz) << "malformed chunked body";
        // About 50 bytes a second against a demanded 1024: data keeps coming, but too slowly. The
        // stall has none at all and must end in the same message.
        QTest::newRow("drip") << "Bad.bin" << int(Hostile::Drip)
                              << "fewer than 1024 bytes a second from the server for 1 seconds";
        QTest::newRow("stall") << "Bad.bin" << int(Hostile::Stall)
                               << "fewer than 1024 bytes a second from the server for 1 seconds";
        // The 1048576 here is not the limit for texts but the one hostileRun() sets with
        // SetMaxUnsizedBody for files whose size nobody announced.
        QTest::newRow("endless without length")
            << "Bad.bin" << int(Hostile::EndlessNoLength) << "longer than the 1048576 bytes allowed";
        QTest::newRow("endless beyond HEAD's length")
            << "Bad.bin" << int(Hostile::EndlessBeyondHead) << "longer than the 1000 bytes allowed";
        QTest::newRow("404 with an endless body")
            << "Bad.bin" << int(Hostile::ErrorEndless) << "HTTP/1.1 404 Not Found";
        QTest::newRow("chunk size zz") << "Bad.bin" << int(Hostile::ChunkZz) << "malformed chunked body";
        QTest::newRow("chunk size of 20 hex digits")
            << "Bad.bin" << int(Hostile::ChunkHuge) << "malformed chunked body";
        QTest::newRow("chunk cut short") << "Bad.bin" << int(Hostile::ChunkCut) << "before the end of the chunked body";
        // Both sizes are in the message because the GET is complete by itself: 100000 received and
        // 100000 announced.
        QTest::newRow("GET shorter than HEAD")
            << "Bad.bin" << int(Hostile::ShortOfHead) << "received 100000 bytes where HEAD announced 200000";
        QTest::newRow("GET longer than HEAD")
            << "Bad.bin" << int(Hostile::LongerThanHead) << "200000 bytes is longer than the 100 bytes allowed";
        QTest::newRow("length cut short") << "Bad.bin" << int(Hostile::LengthCut) << "after 10 of 1000 bytes";
        QTest::newRow("not HTTP") << "Bad.bin" << int(Hostile::NotHttp) << "not an HTTP answer";
        QTest::newRow("reset mid-body") << "Bad.bin" << int(Hostile::ResetMidBody) << "reset";
        QTest::newRow("reset mid-body of down.txt") << "down.txt" << int(Hostile::ResetMidBody) << "reset";
    }
    void hostileRun() {
        QFETCH(QString, target);
        QFETCH(int, kind);
        QFETCH(QString, message);
        RawServer raw;
        const std::string old = ServeFailingRun(raw, "A.bin\r\nBad.bin\r\nC.bin\r\n");
        // Comes after ServeFailingRun, so that for "down.txt" the hostile route takes the place of
        // the list served there.
        raw.Route(target.toStdString(), HostileHandler(static_cast<Hostile>(kind)));
        auto w = OpenWindowAt(raw.BaseUrl(), THttpLimits{5000, 1024, 1, 60000});
        // Lowered to 1 MiB, so an endless file is cut off quickly and the error names a known
        // number.
        w->Logic().SetMaxUnsizedBody(1 << 20);
        // The check has to pass cleanly first, otherwise there would be no update to click and the
        // failure counted below could be the wrong one.
        QCOMPARE(Shown(), QStringList());
        ClickUpdate(*w);
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(message) && Shown()[0].contains(target), qPrintable(Shown()[0]));
        const QString sequence = Listed(raw.Sequence()).join(' ');
        QVERIFY2(!sequence.contains("C.bin"), qPrintable(sequence));
        // A list that failed must not be acted on, not even on the part that arrived. A list that
        // came whole lets "A.bin" through before "Bad.bin" stops the run.
        QCOMPARE(sequence.contains("A.bin"), target == "Bad.bin");
        QCOMPARE(fs::exists("A.bin"), target == "Bad.bin");
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QVERIFY(!fs::exists("C.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(UpdateShown(*w));
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
        QCOMPARE(PartFiles(), QStringList());
        QVERIFY(!w->Logic().Busy());
        QTRY_VERIFY(Idle(raw, target.toStdString()));
        QVERIFY2(raw.Sent(target.toStdString()) < (32 << 20),
                 qPrintable(QString::number(raw.Sent(target.toStdString()))));
    }

    // Broken answers to GET, as a whole transfer: the entry fails naming
    // the file, the old file stays, nothing after it is fetched or recorded.
    void brokenAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        // An empty message means that any wording will do: contains() with an empty text is true,
        // and the test then only asks that the error names "Bad.bin".
        QTest::addColumn<QString>("message");
        const std::string ok = "HTTP/1.1 200 OK\r\n";
        const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        std::string manyHeaders = ok;
        for (int i = 0; i < 2000; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
        // Only 100 lines, below the limit of 128, but about 400000 bytes. `manyHeaders` is the
        // other way round, short lines in excess, so each limit is met by itself.
        std::string bigHeaders = ok;
        for (int i = 0; i < 100; ++i) bigHeaders += "X-" + std::to_string(i) + ": " + std::string(4000, 'v') + "\r\n";
        std::string interims;
        for (int i = 0; i < 2000; ++i) interims += "HTTP/1.1 100 Continue\r\n\r\n";
        const auto row = [](const char* name, const std::string& bytes, const char* message) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes) << QString::fromLatin1(message);
        };
        row("empty chunk size", chunked + "\r\n", "malformed chunked body");
        row("negative chunk size", chunked + "-5\r\nhello\r\n0\r\n\r\n", "malformed chunked body");
        // After the 2 announced bytes "he" the parser finds "ll" where the line end of the chunk
        // belongs, and must not take the rest as data.
        row("chunk data longer than its size", chunked + "2\r\nhello\r\n0\r\n\r\n", "malformed chunked body");
        // The data is whole but the chunk of size 0 that ends the body never comes. In the next
        // row that chunk is there and the blank line after the trailer is missing; both count as
        // cut short.
        row("no last chunk", chunked + "5\r\nhello\r\n", "before the end of the chunked body");
        row("trailer cut short", chunked + "0\r\nX: 1\r\n", "before the end of the chunked body");
        // However many zeros, the value stays 0 and never overflows, so it takes a limit on the
        // length of the line to stop this one.
        row("endless chunk size line", chunked + std::string(200000, '0'), "malformed chunked body");
        row("conflicting lengths", ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", "conflicting");
        row("length not a number", ok + "Content-Length: 3x\r\n\r\nabc", "invalid Content-Length");
        row("negative length", ok + "Content-Length: -1\r\n\r\n", "");
        row("other transfer coding", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
            "unsupported transfer coding");
        row("nothing", "", "");
        row("headers cut short", ok + "Content-Length: 3\r\n", "");
        row("endless status line", std::string(200000, 'H'), "");
        row("endless header line", ok + "X: " + std::string(200000, 'v'), "");
        row("too many headers", manyHeaders + "\r\n", "more than 128 header lines");
        row("header block too big", bigHeaders + "\r\n", "");
        // Each line of 40000 would fit by itself; together they pass 65536, so the limit has to be
        // on the whole block.
        row("header block over 64 KiB",
            ok + "X: " + std::string(40000, 'v') + "\r\nY: " + std::string(40000, 'v') + "\r\n\r\n",
            "header block longer than 65536 bytes");
        row("endless interim answers", interims + ok + "\r\n", "too many interim answers");
        row("switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", "");
    }
    void brokenAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        RawServer raw;
        const std::string old = ServeFailingRun(raw, "Bad.bin\r\nC.bin\r\n");
        // HEAD gives no length, so the GET is judged by its own framing and no mismatch with HEAD
        // can hide the fault meant by the row. The handler keeps its own copy of the answer.
        raw.Route("Bad.bin", [get = answer.toStdString()](RawServer::Conn& c) {
            c.Send(c.Head() ? std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") : get);
        });
        auto w = OpenWindowAt(raw.BaseUrl(), THttpLimits{5000, 1024, 2, 60000});
        ClickUpdate(*w);
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(message) && Shown()[0].contains("Bad.bin"), qPrintable(Shown()[0]));
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QVERIFY(!fs::exists("C.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(UpdateShown(*w));
        QCOMPARE(PartFiles(), QStringList());
    }

    // An entry is asked for under the name it is stored under: a backslash
    // names a sub-folder on the server as it does here, and a list written
    // in UTF-8 asks for the UTF-8 name it stores.
    void entryAskedForAsStored_data() {
        // Byte arrays and not strings, because the rows are about the exact bytes of a name and a
        // QString column would convert them.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("sub-folder") << QByteArray("sub\\c.txt") << QByteArray("sub/c.txt") << QByteArray("sub/c.txt");
        // Blanks and brackets are escaped for the request alone: "%20" and "%5B" go to the server,
        // the plain characters into the file name.
        QTest::newRow("blanks and brackets")
            << QByteArray("C d [1].txt") << QByteArray("C%20d%20%5B1%5D.txt") << QByteArray("C d [1].txt");
        // The byte E4 is "ä" in Windows-1252, and C3 A4 is the same letter in UTF-8. This row and
        // the next therefore ask for one address and store one name, although their lists differ.
        QTest::newRow("Windows-1252 list")
            << QByteArray("Tr\xE4nke.txt") << QByteArray("Tr%C3%A4nke.txt") << QByteArray("Tr\xC3\xA4nke.txt");
        QTest::newRow("UTF-8 list") << QByteArray("Tr\xC3\xA4nke.txt") << QByteArray("Tr%C3%A4nke.txt")
                                    << QByteArray("Tr\xC3\xA4nke.txt");
    }
    void entryAskedForAsStored() {
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, asked);
        QFETCH(QByteArray, stored);
        // Needed by the first row, since a folder that is missing makes its entry fail instead of
        // being made.
        fs::create_directory("sub");
        RawServer raw;
        raw.Serve("info.txt", "4.1.0\r\n");
        raw.Serve("down.txt", entry.toStdString() + "\r\n");
        // Served under the escaped name alone: a request with any other spelling is answered 404
        // and the run fails.
        raw.Serve(asked.toStdString(), "the served file");
        auto w = OpenWindowAt(raw.BaseUrl());
        ClickUpdate(*w);
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(QString::fromStdString(ReadWholeFile(stored.toStdString())), QStringLiteral("the served file"));
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
    }

    // Answers that are well framed in the less common ways are taken whole.
    void wellFramedAnswers_data() {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("get");
        QTest::addColumn<QString>("body");
        // Chunks of 4 and 3 bytes give the 7 of the body. The extension "x=y" and the trailer line
        // must be passed over and not stored.
        QTest::newRow("chunks with extension and trailer")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nabcd\r\n3\r\nefg\r\n0\r\nX-T: 1\r\n\r\n"
            << "abcdefg";
        // No length and no chunks: here the close of the connection is the regular end, where for
        // an announced length it would be an error.
        QTest::newRow("no length, until the connection closes") << "HTTP/1.1 200 OK\r\n\r\n"
                                                                << "HTTP/1.0 200 OK\r\n\r\nto the end"
                                                                << "to the end";
        // Two bytes count, "hi"; the four after them must not reach the file. The header's name is
        // in lower case here, which has to make no difference.
        QTest::newRow("bytes after the body are not the body") << "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"
                                                               << "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhiXXXX"
                                                               << "hi";
        QTest::newRow("empty body") << "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                    << "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                    << "";
        // "00A" is 10, the number of letters from "a" to "j". The row also has the coding written
        // "Chunked" and lines that end in a bare line feed.
        QTest::newRow("upper-case hex, leading zeros, bare LF")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            << "HTTP/1.1 200 OK\nTransfer-Encoding: Chunked\n\n00A;name=x\nabcdefghij\n0\nX-Sum: 1\n\n"
            << "abcdefghij";
        QTest::newRow("chunked wins over a length")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            << "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n"
            << "z";
        // Repeating the same length, in a list or in a second header, is harmless. brokenAnswers
        // has the counterpart with 3 and 4, which is refused.
        QTest::newRow("same length twice") << "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n"
                                           << "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\nContent-Length: 3\r\n\r\nabc"
                                           << "abc";
        // A few interim answers are skipped until the final one; the 2000 of them in brokenAnswers
        // are refused.
        QTest::newRow("two interim answers") << "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n"
                                             << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 "
                                                "200 OK\r\nContent-Length: 1\r\n\r\n!"
                                             << "!";
        QTest::newRow("interim answer first")
            << "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n"
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nxyz"
            << "xyz";
    }
    void wellFramedAnswers() {
        QFETCH(QString, head);
        QFETCH(QString, get);
        QFETCH(QString, body);
        // Something to be replaced. In the row with the empty body this shows that the file
        // becomes empty and is not simply left alone.
        WriteFileAtomically("F.bin", "old");
        RawServer raw;
        raw.Serve("info.txt", "4.1.0\r\n");
        raw.Serve("down.txt", "F.bin\r\n");
        raw.Route("F.bin",
                  [h = head.toStdString(), g = get.toStdString()](RawServer::Conn& c) { c.Send(c.Head() ? h : g); });
        auto w = OpenWindowAt(raw.BaseUrl());
        ClickUpdate(*w);
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(QString::fromStdString(ReadWholeFile("F.bin")), body);
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
    }

    // "X" during a check or a run ends the request at once and closes the
    // window: the old file stays, no temporary file is left, nothing after
    // it is fetched or recorded, and no error is shown.
    void closeDuringRun_data() {
        // The answers used here do not end by themselves within the test's time, so the click on
        // "X" always comes while the request is open.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::newRow("during the check") << "info.txt" << int(Hostile::Drip);
        QTest::newRow("during down.txt") << "down.txt" << int(Hostile::Drip);
        QTest::newRow("during a file") << "Bad.bin" << int(Hostile::Drip);
        QTest::newRow("during a stalled check") << "info.txt" << int(Hostile::Stall);
        QTest::newRow("during a stalled file") << "Bad.bin" << int(Hostile::Stall);
    }
    void closeDuringRun() {
        QFETCH(QString, target);
        QFETCH(int, kind);
        RawServer raw;
        const std::string old = ServeFailingRun(raw, "A.bin\r\nBad.bin\r\nC.bin\r\n");
        // A temporary file from an earlier run that was killed. PartFiles() must be empty at the
        // end, so the updater has to clear it away, also in the rows that never get past the
        // check.
        WriteFileAtomically("Bad.bin.update.part0badf00d", "left by a killed run");
        raw.Route(target.toStdString(), HostileHandler(static_cast<Hostile>(kind)));
        // Limits far beyond the test's patience: only "X" can end the drip.
        auto w = OpenWindowAt(raw.BaseUrl(), THttpLimits{60000, 1, 600, 600000}, false);
        const QString request = "GET /veltrik/" + target;
        QElapsedTimer sinceX;
        bool fired = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            // Waits until the server has seen the GET for the target, so the click meets the
            // request in progress and not an earlier one.
            if (fired || !Listed(raw.Sequence()).contains(request)) return;
            // Has to be set before the wait below: qWait handles events, this timer fires again in
            // the meantime, and without the flag it would click a second time.
            fired = true;
            QTest::qWait(30); // some bytes of the drip arrive
            sinceX.start();
            // "Label1" is the "X" of the frameless window; the click is delivered while Start() or
            // the run is still on the stack below.
            QTest::mouseClick(w->findChild<QLabel*>("Label1"), Qt::LeftButton);
        });
        watch.start();
        w->Start();
        // With "info.txt" as the target the window is already closed here. The other targets need
        // a finished check and the click that starts the run.
        if (target != "info.txt") {
            QVERIFY(UpdateShown(*w));
            ClickUpdate(*w);
        }
        watch.stop();
        // Valid only if the timer got as far as the click, so a run that ended for another reason
        // does not pass.
        QVERIFY(sinceX.isValid());
        // The limits set above would let the transfer go on for minutes; ending within 10 seconds
        // can only come from the click.
        QVERIFY2(sinceX.elapsed() < 10000, qPrintable(QString::number(sinceX.elapsed())));
        QVERIFY(!w->isVisible());
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(Listed(raw.Sequence()).last(), request); // nothing asked after it
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QVERIFY(!fs::exists("C.bin"));
        QCOMPARE(PartFiles(), QStringList());
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(!w->Logic().Busy());
        // The next start tells of a run cut short in its files, and offers
        // the update again.
        const bool cutInItsFiles = target == "Bad.bin";
        // The marker file is left only by a run stopped while it was storing files. During the
        // check or the list nothing in the folder has changed yet, so there is nothing to tell of.
        QCOMPARE(fs::exists(kUnfinishedRunFileName), cutInItsFiles);
        // Replaces the dripping answer, if that was the target, so that the next window's check
        // can finish.
        raw.Serve("info.txt", "4.1.0\r\n");
        auto next = OpenWindowAt(raw.BaseUrl());
        // The notice carries the mark of Shown(), because it is no error. The list had been empty
        // until now, so it holds the messages of the second window alone.
        QCOMPARE(Shown(), cutInItsFiles ? QStringList{QStringLiteral("(not an error) ") +
                                                      QString::fromLatin1(kUnfinishedRunNotice)}
                                        : QStringList());
        QVERIFY(UpdateShown(*next));
    }

    // Redirects are followed, at most five, and only to http or https: the
    // file is taken from where the last one points, else the entry fails as
    // any other, the old file stays and nothing is recorded.
    void redirects_data() {
        // The number of redirects in the chain, not of requests: with 5 there are six addresses,
        // the last being the file.
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("last");    // where the last redirect points; empty: the served file
        QTest::addColumn<QString>("message"); // empty: the file is taken
        QTest::newRow("one") << 1 << QString() << QString();
        QTest::newRow("five") << 5 << QString() << QString();
        QTest::newRow("six") << 6 << QString() << "more than 5 redirects";
        QTest::newRow("to ftp") << 1 << "ftp://127.0.0.1/x"
                                << "ftp";
        QTest::newRow("to a local file") << 2 << "file:///etc/passwd"
                                         << "file";
        // One route that points at itself: "self" is replaced in redirects() by the address of the
        // route. The limit of five is all that ends the loop.
        QTest::newRow("to itself") << 1 << "self"
                                   << "more than 5 redirects";
    }
    void redirects() {
        QFETCH(int, hops);
        QFETCH(QString, last);
        QFETCH(QString, message);
        RawServer raw;
        const std::string old = ServeFailingRun(raw, "Bad.bin\r\nC.bin\r\n");
        raw.Serve("real.bin", "the real file");
        // Builds the chain one route at a time. With 3 hops: "Bad.bin" points to "hop1", that to
        // "hop2", and that to "real.bin" or to the row's own target.
        for (int i = 0; i < hops; ++i) {
            const std::string name = i == 0 ? "Bad.bin" : "hop" + std::to_string(i);
            std::string next = raw.BaseUrl() + "hop" + std::to_string(i + 1);
            if (i + 1 == hops) next = last.isEmpty() ? raw.BaseUrl() + "real.bin" : last.toStdString();
            if (last == "self") next = raw.BaseUrl() + name;
            raw.Route(name, [next](RawServer::Conn& c) {
                c.Send("HTTP/1.1 302 Found\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n");
            });
        }
        auto w = OpenWindowAt(raw.BaseUrl());
        ClickUpdate(*w);
        if (message.isEmpty()) {
            QVERIFY2(Shown().isEmpty(), qPrintable(Shown().join(QStringLiteral("; "))));
            QCOMPARE(QString::fromStdString(ReadWholeFile("Bad.bin")), QStringLiteral("the real file"));
            QCOMPARE(QString::fromStdString(ReadWholeFile("C.bin")), QStringLiteral("charlie"));
            QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
            // One GET reaches the file, although the HEAD before it was led along the same chain.
            QCOMPARE(Listed(raw.Sequence()).count("GET /veltrik/real.bin"), 1);
            return;
        }
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(message) && Shown()[0].contains("Bad.bin"), qPrintable(Shown()[0]));
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QVERIFY(!fs::exists("C.bin"));
        // A chain that is too long must be given up before its end is asked for, even with HEAD.
        QVERIFY(!Listed(raw.Sequence()).join(' ').contains("real.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QCOMPARE(PartFiles(), QStringList());
    }

    // Chains of redirects whose every answer's connection the server closes,
    // unanswered, at the next request on it: each hop is asked again on a
    // new connection, and the files arrive, however often that happens in
    // one list (libcurl gives up after five such retries on its handle, here
    // in the middle of a chain).
    void redirectsOverConnectionsClosedAtTheNextRequest() {
        RawServer raw;
        raw.Serve("info.txt", "4.1.0\r\n");
        std::string list;
        // Three files with three redirects each, asked for with HEAD and GET: 3 * 2 * 4 = 24
        // requests, so more than five closed connections come together in one run.
        for (int f = 0; f < 3; ++f) list += "F" + std::to_string(f) + ".bin\r\n";
        raw.Serve("down.txt", list);
        // Makes a handler that gives one answer, waits for a byte of the next request and returns,
        // which closes the connection. The answer has a length, so the client has no reason to
        // expect the close.
        const auto closingAfter = [](std::string answer) {
            return [answer](RawServer::Conn& c) {
                if (!c.Send(answer)) return;
                char byte = 0;
                ::recv(c.Fd, &byte, 1, 0);
            };
        };
        for (int f = 0; f < 3; ++f) {
            const std::string file = "F" + std::to_string(f);
            for (int i = 0; i < 3; ++i) {
                // For "F0" the chain is "F0.bin", "F0hop1", "F0hop2", "F0real": three redirects,
                // within the five allowed, so that nothing but the closed connections can cause a
                // failure.
                const std::string name = i == 0 ? file + ".bin" : file + "hop" + std::to_string(i);
                const std::string next = i == 2 ? file + "real" : file + "hop" + std::to_string(i + 1);
                raw.Route(name, closingAfter("HTTP/1.1 302 Found\r\nLocation: " + raw.BaseUrl() + next +
                                             "\r\nContent-Length: 0\r\n\r\n"));
            }
            raw.Route(file + "real", closingAfter("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" + file + "!!"));
        }
        auto w = OpenWindowAt(raw.BaseUrl());
        ClickUpdate(*w);
        QVERIFY2(Shown().isEmpty(), qPrintable(Shown().join(QStringLiteral("; "))));
        for (int f = 0; f < 3; ++f) {
            const std::string file = "F" + std::to_string(f);
            QCOMPARE(QString::fromStdString(ReadWholeFile(file + ".bin")), QString::fromStdString(file + "!!"));
        }
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
    }

    // https: the certificate and the host name are checked (against the
    // system's store, here a private certificate); a redirect may stay on
    // https but never goes down to http.
    void httpsChecksAndRedirects() {
        test::TempDir certs;
        std::string cert, key;
        // Without a certificate there is nothing to test, and that is the machine's lack, so the
        // test is skipped and not failed.
        if (!test::MakeTestCertificate(certs.Path(), cert, key)) QSKIP("openssl could not make a certificate");
        test::TlsServer tls(cert, key);
        RawServer plain;
        plain.Serve("plain.txt", "over http");
        tls.Serve("a.txt", "over https");
        tls.Redirect("up.txt", tls.BaseUrl() + "a.txt");
        tls.Redirect("down.txt", plain.BaseUrl() + "plain.txt");
        // A new client for every call, so that neither a certificate accepted before nor an open
        // connection can help the next request. The outcome comes back as text, an error with a
        // prefix.
        const auto get = [&](const std::string& url, bool trusted) {
            CurlClient client;
            if (trusted) client.SetCertificateFile(cert);
            try {
                return QString::fromStdString(client.Get(url, -1));
            } catch (const VeltrikError& e) {
                return QStringLiteral("error: ") + QString::fromLocal8Bit(e.what());
            }
        };
        QCOMPARE(get(tls.BaseUrl() + "a.txt", true), QStringLiteral("over https"));
        QCOMPARE(get(tls.BaseUrl() + "up.txt", true), QStringLiteral("over https"));
        // Same address and same server as the first request, but without the certificate named to
        // the client; it must be refused for that reason.
        const QString untrusted = get(tls.BaseUrl() + "a.txt", false);
        QVERIFY2(untrusted.startsWith("error: ") && untrusted.contains("certificate") && untrusted.contains("a.txt"),
                 qPrintable(untrusted));
        // The certificate names 127.0.0.1, not localhost.
        const QString otherName = get(tls.BaseUrl("localhost") + "a.txt", true);
        QVERIFY2(otherName.startsWith("error: "), qPrintable(otherName));
        const QString down = get(tls.BaseUrl() + "down.txt", true);
        QVERIFY2(down.startsWith("error: ") && down.contains("redirect refused") && down.contains("down.txt"),
                 qPrintable(down));
        // The refusal must come before the request: the http server may not even be asked.
        QVERIFY(!Listed(plain.Sequence()).join(' ').contains("plain.txt"));
    }

    // A proxy is taken from the environment as libcurl takes it: the
    // request for a host of its own goes to the proxy named by http_proxy,
    // which is never looked up here.
    void proxyFromTheEnvironment() {
        RawServer proxy;
        // A client asks a proxy with the full address in the request line, so the route is named
        // by that and not by a path.
        proxy.Route("http://update.invalid/veltrik/p.txt",
                    [](RawServer::Conn& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nvia proxy!"); });
        // Cuts "veltrik/" off the end of the server's address, which leaves the host and port that
        // http_proxy should name.
        const std::string proxyUrl = proxy.BaseUrl().substr(0, proxy.BaseUrl().size() - std::string("veltrik/").size());
        // Set before the client is made and used, and for this process as a whole.
        qputenv("http_proxy", QByteArray::fromStdString(proxyUrl));
        CurlClient client;
        QString got;
        try {
            got = QString::fromStdString(client.Get("http://update.invalid/veltrik/p.txt", -1));
        } catch (const VeltrikError& e) {
            got = QString::fromLocal8Bit(e.what());
        }
        // Comes before the comparisons, since a failing QCOMPARE leaves the function at once and
        // the later tests would then run with the proxy still set.
        qunsetenv("http_proxy");
        QCOMPARE(got, QStringLiteral("via proxy!"));
        QCOMPARE(Listed(proxy.Sequence()), QStringList{"GET http://update.invalid/veltrik/p.txt"});
    }

    // "info.txt" and "down.txt" end within the texts' deadline, however
    // steadily the server drips them.
    void textDeadline_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("info.txt") << "info.txt";
        QTest::newRow("down.txt") << "down.txt";
    }
    void textDeadline() {
        QFETCH(QString, target);
        RawServer raw;
        raw.Serve("info.txt", "4.1.0\r\n");
        raw.Serve("down.txt", "A.bin\r\n");
        raw.Serve("A.bin", "alpha");
        // Put in place after the ordinary routes, so it replaces the one of the target.
        raw.Route(target.toStdString(), HostileHandler(Hostile::Drip));
        // The drip of 50 bytes a second passes the low-speed limit of 1.
        auto w = OpenWindowAt(raw.BaseUrl(), THttpLimits{5000, 1, 30, 1500});
        // For "info.txt" the deadline has already struck inside OpenWindowAt, and there is no
        // update to click.
        if (target == "down.txt") ClickUpdate(*w);
        QCOMPARE(Shown().isEmpty(), false);
        // The last of the limits, 1500 milliseconds, comes back in the message as 1.5 seconds.
        QVERIFY2(Shown()[0].contains("not complete within 1.5 seconds") && Shown()[0].contains(target),
                 qPrintable(Shown()[0]));
        QVERIFY(!fs::exists("A.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
    }

    // One connection serves the entries of a run where the server keeps it
    // open: the files' requests come from one client port, the texts' from
    // another.
    void oneConnectionForTheList() {
        std::string list;
        for (int i = 0; i < 40; ++i) {
            const std::string name = "k" + std::to_string(i) + ".bin";
            // Sizes from 1000 to 1039, so that the answers on the shared connection differ in
            // length and one read too far or too short would upset the next.
            Serve(name, Pattern(1000 + static_cast<std::size_t>(i), 'k'));
            list += name + "\r\n";
        }
        Serve("down.txt", list);
        auto w = OpenWindow();
        ClickUpdate(*w);
        QCOMPARE(Shown(), QStringList());
        // The client's port tells connections apart: a new connection gets another port, so a set
        // with one entry means that one connection was used throughout.
        std::set<int> filePorts, textPorts;
        int fileRequests = 0;
        for (const auto& r : server_->Requests()) {
            if (r.Path.ends_with(".bin")) {
                filePorts.insert(r.RemotePort);
                ++fileRequests;
            } else {
                textPorts.insert(r.RemotePort);
            }
        }
        // Forty files with a HEAD and a GET each. Checked first, as one port would prove little if
        // requests were missing.
        QCOMPARE(fileRequests, 80);
        QCOMPARE(filePorts.size(), std::size_t{1});
        QCOMPARE(textPorts.size(), std::size_t{1});
        QVERIFY(ReadWholeFile("k39.bin") == Pattern(1039, 'k'));
    }

    // A long list of small files: the display follows at its own pace, not
    // once per file, so the bar and the size text are drawn a bounded number
    // of times for the run's length however many files it has; the end
    // shows the last file's state.
    void longListIsShownAtABoundedPace() {
        RawServer raw;
        raw.Serve("info.txt", "4.1.0\r\n");
        std::string list;
        // Files of 100 bytes arrive much faster than the display's pace, so drawing once per file
        // would go far over the bound.
        for (int i = 0; i < 400; ++i) {
            const std::string name = "p" + std::to_string(i) + ".bin";
            raw.Serve(name, Pattern(100, 'p'));
            list += name + "\r\n";
        }
        raw.Serve("down.txt", list);
        auto w = OpenWindowAt(raw.BaseUrl());
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        int barPaints = 0, textPaints = 0;
        PaintWatch barWatch(bar, [&] { ++barPaints; });
        PaintWatch textWatch(w->findChild<QLabel*>("Label8"), [&] { ++textPaints; });
        QElapsedTimer clock;
        // Started right before the click, because the bound on the paints is worked out from the
        // time the run took.
        clock.start();
        ClickUpdate(*w);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(Shown(), QStringList());
        QVERIFY(ReadWholeFile("p399.bin") == Pattern(100, 'p'));
        // One look every 40 ms at most, one at the end, and the paints
        // after the click that are still pending.
        const qint64 bound = elapsed / 40 + 4;
        // For a run of 1000 ms the bound is 25 + 4 = 29 paints, against 400 files.
        QVERIFY2(barPaints <= bound, qPrintable(QStringLiteral("%1 paints in %2 ms").arg(barPaints).arg(elapsed)));
        QVERIFY2(textPaints <= bound, qPrintable(QStringLiteral("%1 paints in %2 ms").arg(textPaints).arg(elapsed)));
        QCOMPARE(Text(*w, "Label8"), QStringLiteral("Done"));
        QCOMPARE(Text(*w, "speed1"), QStringLiteral("Done"));
        // The last file's size: the pace may leave out files in between but not the final state.
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 100);
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
    }

    // Work run on the client's thread makes its requests there, without a
    // hand-over; what it throws reaches the caller unchanged, and work run
    // from within such work runs in place.
    void workOnTheClientsThread() {
        Serve("A.bin", Pattern(3000, 'a'));
        const std::string url = server_->BaseUrl() + "A.bin";
        CurlClient client;
        const std::thread::id caller = std::this_thread::get_id();
        // Filled on the client's thread and read here without a lock, which works because
        // RunOnWorker returns only when the work is done.
        std::set<std::thread::id> threads;
        std::int64_t length = 0;
        std::string body;
        client.RunOnWorker([&] {
            threads.insert(std::this_thread::get_id());
            length = client.Head(url);
            client.GetStreamed(url, [&](std::string_view piece) {
                threads.insert(std::this_thread::get_id());
                body.append(piece);
            });
            // Called from the client's own thread. If it were queued like work from outside, it
            // would wait for the work it is part of and never return.
            client.RunOnWorker([&] { threads.insert(std::this_thread::get_id()); });
        });
        // One thread for the work, for the pieces of the body and for the nested work; the next
        // line shows that it is not the caller's.
        QCOMPARE(threads.size(), std::size_t{1});
        QVERIFY(*threads.begin() != caller);
        QCOMPARE(length, std::int64_t{3000});
        QVERIFY(body == Pattern(3000, 'a'));
        QCOMPARE(Listed(server_->Sequence()), (QStringList{"HEAD /veltrik/A.bin", "GET /veltrik/A.bin"}));
        QString text;
        try {
            // The exception is thrown on the client's thread and has to arrive here with its type
            // and text.
            client.RunOnWorker([&] { client.Head(server_->BaseUrl() + "missing.bin"); });
        } catch (const VeltrikError& e) {
            text = QString::fromLocal8Bit(e.what());
        }
        QVERIFY2(text.contains("404") && text.contains("missing.bin"), qPrintable(text));
        // The client is whole after it: a request from this thread works.
        QCOMPARE(client.Head(url), std::int64_t{3000});
    }

    // The fetch driver runs no update after a failed check.
    void fetchDriverStopsAfterAFailedCheck() {
        // Runs the driver as a process of its own against this test's server and folder, so its
        // exit code and error output can be checked as a script would see them.
        server_->SetFault("info.txt", Fault::NotFound);
        Serve("down.txt", "A.bin\r\n");
        Serve("A.bin", "alpha");
        QProcess driver;
        // Makes the driver find the conf.ini that init() wrote.
        driver.setWorkingDirectory(QString::fromStdString(work_->Path()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the driver open its window on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // In a build with AddressSanitizer a leak report at the end would bring its own exit code
        // in place of the driver's, which is compared below.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        driver.setProcessEnvironment(env);
        driver.start(QStringLiteral(VELTRIK_UPDATE_FETCH), {"--window", QString::fromStdString(server_->BaseUrl())});
        // Blocks this thread until the driver ends; the server has to answer from another one
        // meanwhile.
        QVERIFY(driver.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(driver.readAllStandardError());
        QCOMPARE(driver.exitCode(), 1);
        QVERIFY2(err.contains("404") && err.contains("no update run"), qPrintable(err));
        QCOMPARE(Listed(server_->Sequence()), QStringList{"GET /veltrik/info.txt"});
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(!fs::exists("A.bin"));
    }

    // Only a 200 is the file: any other answer to HEAD or to GET fails the
    // entry as a 404 does; the old file stays and nothing is recorded.
    void onlyA200IsAFile_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("onHead");
        QTest::addColumn<QString>("message");
        // Each status is tried on HEAD and on GET, ten rows in all. The last has the code 200 but
        // an unknown version, so the number alone is not enough.
        const std::pair<const char*, const char*> answers[] = {
            {"HTTP/1.1 204 No Content", "204"},
            {"HTTP/1.1 206 Partial Content", "206"},
            {"HTTP/1.1 299 Fine", "299"},
            {"HTTP/9.9 299 Fine", "unknown HTTP version"},
            {"HTTP/9.9 200 OK", "unknown HTTP version"},
        };
        for (const auto& [status, message] : answers)
            for (bool onHead : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 to %2").arg(status, onHead ? "HEAD" : "GET")))
                    << status << onHead << message;
    }
    void onlyA200IsAFile() {
        QFETCH(QString, status);
        QFETCH(bool, onHead);
        QFETCH(QString, message);
        RawServer raw;
        const std::string old = ServeFailingRun(raw, "Bad.bin\r\nC.bin\r\n");
        // "the whole file" has 14 characters, so where this head is used the length is correct and
        // the odd answer is the one fault.
        const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n";
        // A 206 answers with two of the file's 14 bytes, a 204 with none.
        const std::string odd = status.toStdString() + "\r\nContent-Length: 2\r\nContent-Range: bytes 0-1/14\r\n\r\n";
        // The odd status goes to one of the two methods and a correct answer to the other, so the
        // failure can be put down to the method named in the row.
        raw.Route("Bad.bin", [ok, odd, onHead](RawServer::Conn& c) {
            if (c.Head())
                c.Send(onHead ? odd : ok);
            else
                c.Send(onHead ? ok + "the whole file" : odd + "th");
        });
        auto w = OpenWindowAt(raw.BaseUrl());
        ClickUpdate(*w);
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(message) && Shown()[0].contains("Bad.bin"), qPrintable(Shown()[0]));
        const QString sequence = Listed(raw.Sequence()).join(' ');
        // A HEAD that is not a 200 ends the entry, and no GET follows.
        QCOMPARE(sequence.contains("GET /veltrik/Bad.bin"), !onHead);
        QVERIFY2(!sequence.contains("C.bin"), qPrintable(sequence));
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(UpdateShown(*w));
        QCOMPARE(PartFiles(), QStringList());
    }

    // A list of many good entries with a bad last one: nothing is fetched.
    void badLastEntryAfterManyGoodOnes() {
        std::string list;
        for (int i = 0; i < 300; ++i) {
            const std::string name = "g" + std::to_string(i) + ".bin";
            Serve(name, "new");
            list += name + "\r\n";
        }
        WriteFileAtomically("g0.bin", "old");
        // The entry goes into "sub" and up twice, so it ends at "x" beside the updater's folder.
        // Counting steps is needed to see that, as it does not start with "..".
        Serve("down.txt", list + "sub\\..\\..\\x\r\n");
        auto w = OpenWindow();
        server_->ClearRequests();
        ClickUpdate(*w);
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains("line 301"), qPrintable(Shown()[0]));
        // The list is the only thing asked for: all names are looked at before the first file is
        // fetched.
        QCOMPARE(Listed(server_->Sequence()), QStringList{"GET /veltrik/down.txt"});
        QVERIFY(ReadWholeFile("g0.bin") == "old");
        QVERIFY(!fs::exists("g1.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QVERIFY(UpdateShown(*w));
    }

    // A conf.ini over 64 KiB: the check is refused with one message before
    // any request, and the file is left byte for byte.
    void oversizedSettingsFile() {
        std::string big = kConf;
        // 65537 bytes, one more than the 64 KiB allowed. The first lines are still those of a
        // valid file, so the size is the only reason to refuse it.
        big.resize(64 * 1024 + 1, 'x');
        WriteFileAtomically("conf.ini", big);
        auto w = OpenWindow();
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains("conf.ini") && Shown()[0].contains("64 KiB"), qPrintable(Shown()[0]));
        QVERIFY(server_->Requests().empty());
        QVERIFY(!UpdateShown(*w));
        QVERIFY(ReadWholeFile("conf.ini") == big);
    }

    // A failed check shows two messages, the request's failure first. The installed version is
    // shown all the same, since it comes from conf.ini, but the server's version and the verdict
    // stay empty.
    void infoFails() {
        server_->SetFault("info.txt", Fault::NotFound);
        auto w = OpenWindow();
        QCOMPARE(Shown().size(), 2);
        QVERIFY2(Shown()[0].contains("404") && Shown()[0].contains("info.txt"), qPrintable(Shown()[0]));
        QVERIFY2(Shown()[1].contains("0"), qPrintable(Shown()[1]));
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.0.0"));
        QCOMPARE(Text(*w, "version2"), QString());
        QCOMPARE(Text(*w, "update1"), QString());
        QVERIFY(!UpdateShown(*w));
    }

    void downFails() {
        // Redirected to "A.txt", which the server does not have.
        server_->SetFault("down.txt", Fault::Redirect);
        Serve("A.bin", "alpha");
        auto w = OpenWindow();
        ClickUpdate(*w);
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains("404") && Shown()[0].contains("down.txt"), qPrintable(Shown()[0]));
        // The redirect was followed, and the 404 came from "A.txt". The error still names
        // "down.txt", the file the run asked for.
        QCOMPARE(Listed(server_->Sequence()),
                 (QStringList{"GET /veltrik/info.txt", "GET /veltrik/down.txt", "GET /veltrik/A.txt"}));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("Yes"));
        QVERIFY(UpdateShown(*w));
    }

    void settingsFile_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("message");
        // Without a file the check stops before any request. With three lines the server is asked
        // once, and the missing fourth line then ends the check.
        QTest::addColumn<int>("requests");
        QTest::newRow("missing") << false << "conf.ini" << 0;
        QTest::newRow("three lines") << true << "3" << 1;
    }
    void settingsFile() {
        QFETCH(bool, present);
        QFETCH(QString, message);
        QFETCH(int, requests);
        // Takes away the conf.ini that init() wrote, so the row alone decides what is there.
        fs::remove("conf.ini");
        if (present) WriteFileAtomically("conf.ini", "a\r\nb\r\n1\r\n");
        auto w = OpenWindow();
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(message), qPrintable(Shown()[0]));
        QCOMPARE(server_->Requests().size(), static_cast<std::size_t>(requests));
        // None of the value labels may be filled halfway, not even with the server's version in
        // the row where it was fetched.
        for (const char* name : {"version", "version2", "update1", "speed1", "Label8"})
            QCOMPARE(Text(*w, name), QString());
        QVERIFY(!UpdateShown(*w));
        // A missing settings file must not be made by a failed check.
        QCOMPARE(fs::exists("conf.ini"), present);
    }

    // Text from the server and from conf.ini, whatever markup it holds, is
    // shown as plain text: in the labels, cut to what they can show, and in
    // the error boxes, the whole text in their details.
    void outsideTextIsPlain_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        // Every place where text from outside is shown, combined with every sample text.
        for (const char* place : {"server version", "current version", "reason phrase", "download entry"})
            for (const auto& h : test::HostileTexts())
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(place), QString::fromUtf8(h.Name))))
                    << QString::fromUtf8(place) << h.Text;
    }
    void outsideTextIsPlain() {
        QFETCH(QString, place);
        QFETCH(QString, text);
        const std::string bytes = text.toStdString();
        RawServer raw;
        raw.Serve("info.txt", place == "server version" ? bytes + "\r\n" : std::string("4.1.0\r\n"));
        // The text takes the fourth line, where the installed version is read from.
        if (place == "current version") WriteFileAtomically("conf.ini", "C:\\db\r\nD:\\data\r\n1\r\n" + bytes + "\r\n");
        if (place == "reason phrase")
            raw.Route("info.txt", [bytes](RawServer::Conn& c) {
                c.Send("HTTP/1.1 404 " + bytes + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            });
        // Names the server does not route are answered 404.
        raw.Serve("down.txt", bytes + "\r\n");
        auto w = OpenWindowAt(raw.BaseUrl());
        // The other places show their text during the check, which OpenWindowAt has already made.
        if (place == "download entry") ClickUpdate(*w);
        for (const char* name : {"version", "version2", "update1", "speed1", "Label8"}) {
            const auto* label = w->findChild<QLabel*>(name);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The text may be one character longer than the limit on characters.
            QVERIFY2(label->text().size() <= qsizetype(kMessageLimits.Characters) + 1, name);
        }
        (void)w->grab();
        // Only the two versions have a label of their own; for the other places the text can
        // appear in an error box alone.
        const char* shownBy = place == "server version" ? "version2" : place == "current version" ? "version" : nullptr;
        // An empty label means that the text was refused as a version, and then the reason must
        // have been given in a message.
        if (shownBy && Text(*w, shownBy) != QString()) {
            const QString fault = test::PlainLabelFault(*w->findChild<QLabel*>(shownBy), text);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        } else {
            // Refused, or failed: the reason is in an error box.
            QVERIFY(!Shown().isEmpty());
        }
        // Below the limit on a version's length nothing may be cut or changed; comparing the whole
        // text shows that markup is kept as typed.
        if (place == "server version" && text.size() < 64) QCOMPARE(Text(*w, "version2"), text);
        for (const auto& m : prompt_.Messages) {
            const QString fault = test::MessageBoxFault(m.Text);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // The window as built, neither shown nor started, so these are the values before any check.
    void windowLayout() {
        auto w = std::make_unique<UpdaterWindow>(server_->BaseUrl());
        QCOMPARE(w->windowTitle(), QStringLiteral("Veltrik Updater"));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->geometry(), QRect(214, 117, 300, 200));
        // The object names are what the other tests find the labels by. The texts are compared to
        // the letter, so a caption changed in the window has to be changed here too.
        const std::pair<const char*, const char*> labels[] = {{"Label1", "X"},
                                                              {"Label2", "Current Version:"},
                                                              {"Label3", "Version on Server:"},
                                                              {"Label4", "Update Availble:"},
                                                              {"Label5", "Download Speed:"},
                                                              {"Label6", "Transfer:"},
                                                              {"Label7", "Update"},
                                                              {"Label8", ""},
                                                              {"version", ""},
                                                              {"version2", ""},
                                                              {"update1", ""},
                                                              {"speed1", ""}};
        for (const auto& [name, text] : labels) {
            auto* label = w->findChild<QLabel*>(name);
            QVERIFY2(label, name);
            QCOMPARE(label->text(), QString::fromLatin1(text));
        }
        // The button appears only after a check that found another version.
        QVERIFY(w->findChild<QLabel*>("Label7")->isHidden());
        QCOMPARE(w->findChild<QLabel*>("Label7")->font().pixelSize(), 21);
        QCOMPARE(w->findChild<QProgressBar*>("ProgressBar1")->size(), QSize(153, 17));
        QCOMPARE(w->findChild<QWidget*>("Image1")->geometry(), QRect(0, 0, 300, 200));
        QCOMPARE(w->findChild<QTimer*>("Timer1")->interval(), 1);
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
    }
};

// Supplies main() with the application object the widgets need. The include after it brings in the
// code moc generates for the class, which is defined in this source file and not in a header.
QTEST_MAIN(TestUpdaterWindow)
#include "UpdaterWindowTest.moc"
