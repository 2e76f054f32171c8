// update-fetch URL TARGET: fetches one file the way the updater's window
// does (HEAD, then GET streamed into a temporary file beside TARGET, renamed
// over it on success, with the same speed measurement), without a window.
// Prints the bytes, the seconds, the last speed text and the peak resident
// memory. Used by bench/updater/throughput.sh.
#include "updater/HttpClient.h"
#include "updater/TargetFile.h"
#include "updater/UpdateText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace {

long PeakRssKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: update-fetch URL TARGET\n");
        return 2;
    }
    using namespace veltrik::updater;
    try {
        THttpClient http;
        SpeedMeter meter;
        std::string speed;
        http.OnWorkBegin = [&] { meter.Begin(TickCount()); };
        http.OnWork = [&](std::int64_t n) {
            if (auto text = meter.Report(TickCount(), n, '.')) speed = *text;
        };
        const QString url = QString::fromLocal8Bit(argv[1]);
        QElapsedTimer clock;
        clock.start();
        const std::int64_t total = http.Head(url);
        TTargetFile file(argv[2]);
        http.GetStreamed(url, [&file](QByteArrayView chunk) {
            file.Write(std::string_view(chunk.data(), static_cast<std::size_t>(chunk.size())));
        });
        const std::int64_t size = file.Size();
        file.Commit();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("bytes=%lld total=%lld seconds=%.3f speed=\"%s\" peak_rss_kib=%ld\n",
                    static_cast<long long>(size), static_cast<long long>(total), seconds, speed.c_str(),
                    PeakRssKib());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "update-fetch: %s\n", e.what());
        return 1;
    }
}
