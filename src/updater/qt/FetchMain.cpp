// update-fetch: the updater's download code without a user, for
// bench/updater/throughput.sh.
//
//   update-fetch URL TARGET     fetches one file the way the updater's window
//                               does: HEAD, then GET streamed into a
//                               temporary file beside TARGET, renamed over it
//                               on success, with the same speed meter.
//   update-fetch --window BASE  runs the real window (use the offscreen
//                               platform) in the current directory: the
//                               check, then a click on "Update" in the
//                               running application, which makes a whole
//                               update run against the server at BASE.
//                               A failed check ends it there (exit status 1),
//                               as the window offers no update then.
// Prints the seconds and the peak resident memory; errors go to stderr.
#include "common/Error.h"
#include "common/qt/Prompt.h"
#include "updater/DownloadList.h"
#include "updater/qt/CurlClient.h"
#include "updater/TargetFile.h"
#include "updater/UpdateText.h"
#include "updater/qt/PeakMemory.h"
#include "updater/qt/UpdaterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace {

using veltrik::PeakRssKib;

// Message boxes of the window go to stderr instead.
class StderrPrompt : public veltrik::ui::IPrompt {
public:
    int shown = 0;
    veltrik::ui::PromptAnswer Message(QWidget*, veltrik::ui::PromptKind, const QString& text,
                                      veltrik::ui::PromptButtons) override {
        ++shown;
        std::fprintf(stderr, "update-fetch: %s\n", text.toLocal8Bit().constData());
        return veltrik::ui::PromptAnswer::Ok;
    }
    int Exec(QDialog&) override { return 0; }
};

int RunWindow(const char* baseUrl) {
    using namespace veltrik;
    using namespace veltrik::ui;
    StderrPrompt prompt;
    veltrik::ui::SetPrompt(&prompt);
    UpdaterWindow window(baseUrl);
    window.show();
    window.Start();
    if (prompt.shown > 0) {
        std::fprintf(stderr, "update-fetch: the check failed; no update run\n");
        veltrik::ui::SetPrompt(nullptr);
        return 1;
    }
    // A click on "Update" in the running application, as a user makes it:
    // the press and release reach the label through the event loop.
    QLabel* update = window.findChild<QLabel*>(QStringLiteral("Label7"));
    if (!update || update->isHidden()) {
        std::fprintf(stderr, "update-fetch: no update on offer\n");
        veltrik::ui::SetPrompt(nullptr);
        return 1;
    }
    QElapsedTimer clock;
    QTimer::singleShot(0, update, [&] {
        const QPointF at(update->width() / 2.0, update->height() / 2.0);
        const QPointF global = update->mapToGlobal(at);
        clock.start();
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(update, &press);
        QApplication::sendEvent(update, &release); // returns when the run has ended
        QApplication::quit();
    });
    QApplication::exec();
    if (window.Logic().Busy() || prompt.shown > 0) {
        veltrik::ui::SetPrompt(nullptr);
        return 1;
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("seconds=%.3f peak_rss_kib=%ld\n", seconds, PeakRssKib());
    veltrik::ui::SetPrompt(nullptr);
    return prompt.shown == 0 ? 0 : 1;
}

int RunOne(const char* urlText, const char* target) {
    using namespace veltrik;
    using namespace veltrik::ui;
    CurlClient http;
    SpeedMeter meter;
    std::string speed;
    http.OnWorkBegin = [&] { meter.Begin(TickCount()); };
    http.OnWork = [&](std::int64_t n) {
        if (auto text = meter.Report(TickCount(), n, '.')) speed = *text;
    };
    try {
        const std::string url = urlText;
        QElapsedTimer clock;
        clock.start();
        const std::int64_t total = http.Head(url);
        TargetFile file(target, kDownloadTempTag);
        http.GetStreamed(
            url, [&file](std::string_view piece) { file.Write(piece); }, total >= 0 ? total : Updater::kMaxUnsizedBody);
        const std::int64_t size = file.Size();
        CheckReceivedSize(urlText, size, total, Updater::kMaxUnsizedBody);
        file.Commit();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("bytes=%lld total=%lld seconds=%.3f speed=\"%s\" peak_rss_kib=%ld\n", static_cast<long long>(size),
                    static_cast<long long>(total), seconds, speed.c_str(), PeakRssKib());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "update-fetch: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0) {
        QApplication app(argc, argv);
        return RunWindow(argv[2]);
    }
    if (argc == 3) {
        QCoreApplication app(argc, argv);
        return RunOne(argv[1], argv[2]);
    }
    std::fprintf(stderr, "usage: update-fetch URL TARGET | update-fetch --window BASEURL\n");
    return 2;
}
