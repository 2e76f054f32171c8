// The updater window against an HTTP server run inside the test.
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/qt/Prompt.h"
#include "updater/UpdaterWindow.h"

#include <httplib.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrik;
using namespace veltrik::updater;

namespace {

const char* const kAgent = "Mozilla/3.0 (compatible; Indy Library)";
const char* const kAccept = "text/html, */*";

enum class Fault { None, NotFound, Redirect, NotFoundOnGet, RedirectOnGet, Drop, NoLength, Slow, Stall, StallMidBody };

struct Recorded {
    std::string method;
    std::string path;
    httplib::Headers headers;
};

// Serves the files of a folder below "/veltrik/", with faults per file, and
// records every request.
class UpdateServer {
public:
    explicit UpdateServer(std::string root) : root_(std::move(root)) {
        server_.Get(R"(/veltrik/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UpdateServer() {
        released_ = true;
        server_.stop();
        thread_.join();
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/veltrik/"; }
    void SetFault(const std::string& name, Fault fault) {
        std::lock_guard lock(mutex_);
        faults_[name] = fault;
    }
    std::vector<Recorded> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // "METHOD /path" of every request.
    QStringList Sequence() {
        QStringList out;
        for (const auto& r : Requests()) out << QString::fromStdString(r.method + " " + r.path);
        return out;
    }
    void ClearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        Fault fault = Fault::None;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({req.method, req.path, req.headers});
            if (faults_.count(name)) fault = faults_[name];
        }
        const bool get = req.method == "GET";
        if (fault == Fault::Stall) {
            WaitForRelease();  // accepted, never answered
            return;
        }
        if (fault == Fault::NotFound || (fault == Fault::NotFoundOnGet && get)) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        if (fault == Fault::Redirect || (fault == Fault::RedirectOnGet && get)) {
            res.set_redirect(BaseUrl() + "A.txt", 302);
            return;
        }
        std::string body;
        try {
            body = ReadWholeFile(root_ + "/" + name);
        } catch (const std::exception&) {
            res.status = 404;
            return;
        }
        if (name == "info.txt") res.set_header("Set-Cookie", "session=abc; Path=/");
        auto data = std::make_shared<std::string>(std::move(body));
        static constexpr std::size_t kPiece = 65536;
        switch (fault) {
        case Fault::Drop:
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [data](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset >= data->size() / 2) return false;  // connection dropped
                                         sink.write(data->data(), data->size() / 2);
                                         return true;
                                     });
            return;
        case Fault::StallMidBody:
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [this, data](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write(data->data(), data->size() / 2);
                                         WaitForRelease();  // the rest never comes
                                         return false;
                                     });
            return;
        case Fault::NoLength:
            res.set_chunked_content_provider("application/octet-stream",
                                             [data](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= data->size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                                 sink.write(data->data() + offset, std::min(kPiece, data->size() - offset));
                                                 return true;
                                             });
            return;
        case Fault::Slow:
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [data](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         sink.write(data->data() + offset, std::min(kPiece, data->size() - offset));
                                         return true;
                                     });
            return;
        default:
            res.set_content(*data, "application/octet-stream");
        }
    }

    void WaitForRelease() const {
        while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::string root_;
    std::atomic<bool> released_{false};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::vector<Recorded> requests_;
};

class RecordingPrompt : public ui::IPrompt {
public:
    QStringList errors;
    ui::PromptAnswer Message(QWidget*, ui::PromptKind kind, const QString& text, ui::PromptButtons) override {
        if (kind == ui::PromptKind::Error) errors << text;
        else errors << QStringLiteral("(not an error) ") + text;
        return ui::PromptAnswer::Ok;
    }
    int Exec(QDialog&) override { return 0; }
};

std::string Pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 251);
    return s;
}

const std::string kConf = "C:\\db\r\nD:\\data\r\n1\r\n4.0.0\r\nextra 4\r\n\r\nextra 6\r\n";

} // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> served_;
    std::unique_ptr<UpdateServer> server_;
    RecordingPrompt prompt_;
    QString oldDir_;

    void Serve(const std::string& name, const std::string& body) {
        WriteFileAtomically(served_->filePath(QString::fromStdString(name)).toStdString(), body);
    }
    std::unique_ptr<TfrmMain> OpenWindow() {
        auto w = std::make_unique<TfrmMain>(server_->BaseUrl());
        w->SetDecimalSeparator('.');
        w->show();
        w->FormCreate();
        return w;
    }
    static QString Text(TfrmMain& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
    static bool UpdateShown(TfrmMain& w) { return !w.findChild<QLabel*>("Label7")->isHidden(); }
    static void ClickUpdate(TfrmMain& w) { QTest::mouseClick(w.findChild<QLabel*>("Label7"), Qt::LeftButton); }
    static QStringList PartFiles() {
        QStringList parts;
        for (const auto& e : fs::recursive_directory_iterator("."))
            if (e.path().string().find(".part") != std::string::npos) parts << QString::fromStdString(e.path());
        return parts;
    }

private slots:
    void init() {
        work_ = std::make_unique<QTemporaryDir>();
        served_ = std::make_unique<QTemporaryDir>();
        QVERIFY(work_->isValid() && served_->isValid());
        oldDir_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work_->path()));
        fs::create_directory("other");
        WriteFileAtomically("conf.ini", kConf);
        server_ = std::make_unique<UpdateServer>(served_->path().toStdString());
        Serve("info.txt", "4.1.0\r\nnot read\r\n");
        prompt_.errors.clear();
        ui::SetPrompt(&prompt_);
    }
    void cleanup() {
        ui::SetPrompt(nullptr);
        server_.reset();
        QDir::setCurrent(oldDir_);
        work_.reset();
        served_.reset();
    }

    void completeRun() {
        const std::string a = Pattern(70000, 'a');
        const std::string b = Pattern(1234, 'b');
        Serve("A.bin", a);
        Serve("B.bin", b);
        Serve("down.txt", "A.bin\r\n\r\nB.bin**one**two\r\n");
        WriteFileAtomically("A.bin", "the old A");
        auto w = OpenWindow();
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.0.0"));
        QCOMPARE(Text(*w, "version2"), QStringLiteral("4.1.0"));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("Yes"));
        QVERIFY(UpdateShown(*w));
        ClickUpdate(*w);
        QCOMPARE(prompt_.errors, QStringList());
        QCOMPARE(server_->Sequence(), (QStringList{"GET /veltrik/info.txt", "GET /veltrik/down.txt",
                                                   "HEAD /veltrik/A.bin", "GET /veltrik/A.bin",
                                                   "HEAD /veltrik/B.bin", "GET /veltrik/B.bin",
                                                   "GET /veltrik/info.txt"}));
        for (const auto& r : server_->Requests()) {
            QCOMPARE(QString::fromStdString(r.headers.find("User-Agent")->second), QString::fromLatin1(kAgent));
            QCOMPARE(QString::fromStdString(r.headers.find("Accept")->second), QString::fromLatin1(kAccept));
            QCOMPARE(r.headers.count("User-Agent"), 1u);
        }
        // The download object keeps the cookie of "info.txt".
        const auto down = server_->Requests()[1];
        QVERIFY(down.headers.count("Cookie"));
        QVERIFY(down.headers.find("Cookie")->second.find("session=abc") != std::string::npos);
        QVERIFY(ReadWholeFile("A.bin") == a);
        QVERIFY(ReadWholeFile("other/B.bin") == b);
        QVERIFY(!fs::exists("B.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")),
                 QString::fromStdString("C:\\db\r\nD:\\data\r\n1\r\n4.1.0\r\nextra 4\r\n\r\nextra 6\r\n"));
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.1.0"));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("No"));
        QVERIFY(!UpdateShown(*w));
        QCOMPARE(Text(*w, "speed1"), QStringLiteral("Done"));
        QCOMPARE(Text(*w, "Label8"), QStringLiteral("Done"));
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        QCOMPARE(bar->maximum(), 1234);
        QCOMPARE(bar->value(), 1234);
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
        QCOMPARE(PartFiles(), QStringList());
    }

    void versions_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("update");
        QTest::newRow("equal") << "4.0.0" << "No";
        QTest::newRow("newer") << "4.0.1" << "Yes";
        QTest::newRow("older") << "3.9.9" << "Yes";
        QTest::newRow("trailing space") << "4.0.0 " << "Yes";
        QTest::newRow("case") << "4.0.0A" << "Yes";
    }
    void versions() {
        QFETCH(QString, server);
        QFETCH(QString, update);
        Serve("info.txt", server.toStdString() + "\n");
        auto w = OpenWindow();
        QCOMPARE(Text(*w, "version2"), server);
        QCOMPARE(Text(*w, "update1"), update);
        QCOMPARE(UpdateShown(*w), update == "Yes");
        QCOMPARE(prompt_.errors, QStringList());
    }

    void emptyDownloadList() {
        Serve("down.txt", "");
        auto w = OpenWindow();
        ClickUpdate(*w);
        QCOMPARE(server_->Sequence(),
                 (QStringList{"GET /veltrik/info.txt", "GET /veltrik/down.txt", "GET /veltrik/info.txt"}));
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("No"));
        QCOMPARE(prompt_.errors, QStringList());
    }

    void failedEntry_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fetched");  // whether a GET of the entry was sent
        QTest::newRow("404") << int(Fault::NotFound) << "Bad.bin" << "404" << false;
        QTest::newRow("302") << int(Fault::Redirect) << "Bad.bin" << "302" << false;
        QTest::newRow("404 on GET") << int(Fault::NotFoundOnGet) << "Bad.bin" << "404" << true;
        QTest::newRow("302 on GET") << int(Fault::RedirectOnGet) << "Bad.bin" << "302" << true;
        QTest::newRow("dropped mid-body") << int(Fault::Drop) << "Bad.bin" << "Bad.bin" << true;
        QTest::newRow("escaping entry") << int(Fault::None) << "..\\Bad.bin" << "\"..\\Bad.bin\"" << false;
        QTest::newRow("missing folder") << int(Fault::None) << "sub\\Bad.bin" << "sub/Bad.bin" << false;
    }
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
        server_->ClearRequests();
        ClickUpdate(*w);
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY2(prompt_.errors[0].contains(message), qPrintable(prompt_.errors[0]));
        const QStringList seq = server_->Sequence();
        QVERIFY(!seq.join(' ').contains("C.bin"));
        QCOMPARE(seq.contains("GET /veltrik/Bad.bin"), fetched);
        QCOMPARE(seq.last().startsWith("GET /veltrik/info.txt"), false);  // no check after a failed run
        QVERIFY(ReadWholeFile("A.bin") == "alpha");
        QVERIFY(ReadWholeFile("Bad.bin") == old);
        QVERIFY(!fs::exists("C.bin"));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("Yes"));
        QVERIFY(UpdateShown(*w));
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
        QCOMPARE(PartFiles(), QStringList());
        QVERIFY(!w->Updater().Busy());
    }

    // The window lives during a transfer: the timer shows the size, a second
    // "Update" does nothing, and "X" closes the window once the run is over.
    void progressDuringTransfer_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<bool>("busy");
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
        QStringList sizeTexts;
        QStringList speedTexts;
        bool sawBusy = false, sawTimer = false, clicked = false, visibleAfterX = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString size = Text(*w, "Label8");
            if (size.isEmpty() || size == "Done") return;
            sizeTexts << size;
            speedTexts << Text(*w, "speed1");
            sawBusy = sawBusy || bar->maximum() == 0;
            sawTimer = sawTimer || w->findChild<QTimer*>("Timer1")->isActive();
            if (!clicked) {
                clicked = true;
                ClickUpdate(*w);
                QTest::mouseClick(w->findChild<QLabel*>("Label1"), Qt::LeftButton);
                visibleAfterX = w->isVisible();
            }
        });
        watch.start();
        ClickUpdate(*w);
        watch.stop();
        QCOMPARE(prompt_.errors, QStringList());
        QVERIFY(clicked);
        QVERIFY(visibleAfterX);
        QVERIFY(!w->isVisible());  // closed once the run had ended
        QVERIFY(sawTimer);
        QCOMPARE(sawBusy, busy);
        QVERIFY(!sizeTexts.isEmpty());
        for (const QString& s : sizeTexts) QVERIFY2(s.endsWith(totalText), qPrintable(s));
        bool sawSpeed = false;
        for (const QString& s : speedTexts) sawSpeed = sawSpeed || s.endsWith(" KB/s");
        QVERIFY(sawSpeed);
        QCOMPARE(server_->Sequence().count("GET /veltrik/down.txt"), 1);
        QVERIFY(ReadWholeFile("other/big.bin") == body);
        QCOMPARE(Text(*w, "Label8"), QStringLiteral("Done"));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(QString::fromStdString(ReadLineFile("conf.ini")[3]), QStringLiteral("4.1.0"));
    }

    // A server that stops sending fails the request with a text that says so,
    // after the client's transfer timeout.
    void stalledServer_data() {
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
        THttpClient client;
        client.SetTransferTimeout(300);
        QString text;
        std::int64_t received = 0;
        try {
            if (head) client.Head(url);
            else client.GetStreamed(url, [&](QByteArrayView chunk) { received += chunk.size(); });
        } catch (const VeltrikError& e) {
            text = QString::fromLocal8Bit(e.what());
        }
        QVERIFY2(text.contains("no data from the server for 0.3 seconds"), qPrintable(text));
        QVERIFY2(text.contains(url), qPrintable(text));
        if (fault == int(Fault::StallMidBody)) QCOMPARE(received, std::int64_t{100000});
    }

    void infoFails() {
        server_->SetFault("info.txt", Fault::NotFound);
        auto w = OpenWindow();
        QCOMPARE(prompt_.errors.size(), 2);
        QVERIFY2(prompt_.errors[0].contains("404") && prompt_.errors[0].contains("info.txt"),
                 qPrintable(prompt_.errors[0]));
        QVERIFY2(prompt_.errors[1].contains("0"), qPrintable(prompt_.errors[1]));
        QCOMPARE(Text(*w, "version"), QStringLiteral("4.0.0"));
        QCOMPARE(Text(*w, "version2"), QString());
        QCOMPARE(Text(*w, "update1"), QString());
        QVERIFY(!UpdateShown(*w));
    }

    void downFails() {
        server_->SetFault("down.txt", Fault::Redirect);
        Serve("A.bin", "alpha");
        auto w = OpenWindow();
        ClickUpdate(*w);
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY2(prompt_.errors[0].contains("302"), qPrintable(prompt_.errors[0]));
        QCOMPARE(server_->Sequence(), (QStringList{"GET /veltrik/info.txt", "GET /veltrik/down.txt"}));
        QCOMPARE(QString::fromStdString(ReadWholeFile("conf.ini")), QString::fromStdString(kConf));
        QCOMPARE(Text(*w, "update1"), QStringLiteral("Yes"));
        QVERIFY(UpdateShown(*w));
    }

    void settingsFile_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("missing") << false << "conf.ini" << 0;
        QTest::newRow("three lines") << true << "3" << 1;
    }
    void settingsFile() {
        QFETCH(bool, present);
        QFETCH(QString, message);
        QFETCH(int, requests);
        fs::remove("conf.ini");
        if (present) WriteFileAtomically("conf.ini", "a\r\nb\r\n1\r\n");
        auto w = OpenWindow();
        QCOMPARE(prompt_.errors.size(), 1);
        QVERIFY2(prompt_.errors[0].contains(message), qPrintable(prompt_.errors[0]));
        QCOMPARE(server_->Requests().size(), static_cast<std::size_t>(requests));
        for (const char* name : {"version", "version2", "update1", "speed1", "Label8"})
            QCOMPARE(Text(*w, name), QString());
        QVERIFY(!UpdateShown(*w));
        QCOMPARE(fs::exists("conf.ini"), present);
    }

    void windowLayout() {
        auto w = std::make_unique<TfrmMain>(server_->BaseUrl());
        QCOMPARE(w->windowTitle(), QStringLiteral("Veltrik Updater"));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->geometry(), QRect(214, 117, 300, 200));
        const std::pair<const char*, const char*> labels[] = {
            {"Label1", "X"}, {"Label2", "Current Version:"}, {"Label3", "Version on Server:"},
            {"Label4", "Update Availble:"}, {"Label5", "Download Speed:"}, {"Label6", "Transfer:"},
            {"Label7", "Update"}, {"Label8", ""}, {"version", ""}, {"version2", ""}, {"update1", ""},
            {"speed1", ""}};
        for (const auto& [name, text] : labels) {
            auto* label = w->findChild<QLabel*>(name);
            QVERIFY2(label, name);
            QCOMPARE(label->text(), QString::fromLatin1(text));
        }
        QVERIFY(w->findChild<QLabel*>("Label7")->isHidden());
        QCOMPARE(w->findChild<QLabel*>("Label7")->font().pixelSize(), 21);
        QCOMPARE(w->findChild<QProgressBar*>("ProgressBar1")->size(), QSize(153, 17));
        QCOMPARE(w->findChild<QWidget*>("Image1")->geometry(), QRect(0, 0, 300, 200));
        QCOMPARE(w->findChild<QTimer*>("Timer1")->interval(), 1);
        QVERIFY(!w->findChild<QTimer*>("Timer1")->isActive());
    }
};

QTEST_MAIN(TestUpdaterWindow)
#include "UpdaterWindowTest.moc"
