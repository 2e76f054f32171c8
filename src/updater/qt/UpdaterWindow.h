#pragma once
// The updater's one window: versions, speed, size and progress of a run, and
// the "Update" action. All rules are in Updater; this class binds them to
// the controls and to the HTTP clients (libcurl, on worker threads).
#include "updater/qt/Download.h"
#include "updater/qt/CurlClient.h"
#include "updater/UpdateText.h"
#include "updater/Updater.h"

#include <QLabel>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QProgressBar;
class QTimer;

namespace veltrik::ui {
class ClickLabel;
}

namespace veltrik::ui {

class UpdaterBackground;

class UpdaterWindow : public QWidget, private IUpdaterPort {
    Q_OBJECT
public:
    explicit UpdaterWindow(std::string baseUrl, QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    // Sets the cursor and checks for an update ("FormCreate"); run once the
    // window exists.
    void Start();

    Updater& Logic() { return updater_; }
    // The separator of the size and speed texts (the system's by default).
    void SetDecimalSeparator(char sep) { decimalSeparator_ = sep; }
    // Timeouts and the low-speed limit of both HTTP clients.
    void SetHttpLimits(const THttpLimits& limits);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCloseClicked();
    void OnUpdateClicked();
    void OnProgressTimer();
    // Brings the bar, the size and the speed text to what the transfer
    // thread last told of.
    void ShowTransfer();
    void CloseIfAsked();
    // Runs a step of the logic; its failure is shown unless the window is
    // closing (a request cut short by "X" is no error to report).
    void Handle(const std::function<void()>& step);

    // IUpdaterPort
    void DownloadToStrings(const std::string& url, LineList& lines) override;
    std::int64_t HeadTotalSize(const std::string& url) override;
    void HeadAhead(const std::string& url) override;
    void GetInto(const std::string& url, TargetFile& file, std::int64_t maxBytes) override;
    void TransferStarted(std::int64_t totalSize, const TargetFile& file) override;
    void TransferEnded(bool complete) override;
    void RunTransfers(const std::function<void()>& work) override;
    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ViewChanged(const TUpdaterView& view) override;

    std::unique_ptr<TDownload> download_;
    std::unique_ptr<CurlClient> http_;
    Updater updater_;
    SpeedMeter speed_;
    TProgressRange range_;
    std::int64_t totalSize_ = -1;

    // The files of a download list are fetched on the HTTP client's thread,
    // which tells of them here; the window's timer reads it and shows it at
    // most every kShowIntervalMs, so neither a file nor a read costs a
    // hand-over between the threads or a repaint.
    struct TransferStatus {
        std::mutex Mutex;
        std::uint64_t Begun = 0; // files begun in this run
        std::uint64_t Ended = 0;
        std::int64_t Total = -1; // of the file begun last
        bool Complete = false;   // how the file that ended last ended
        std::atomic<std::int64_t> Received{0};
    };
    static constexpr std::uint32_t kShowIntervalMs = 40;
    TransferStatus status_;
    std::uint64_t shownFile_ = 0; // the file of status_ that the bar's range is for
    std::uint32_t shownTick_ = 0; // when the display was brought up to date
    char decimalSeparator_;
    bool closeAsked_ = false;

    UpdaterBackground* background_;
    ui::ClickLabel* closeLabel_;
    QLabel* installedValue_;
    QLabel* serverValue_;
    QLabel* availableValue_;
    QLabel* speedValue_;
    QLabel* transferValue_;
    QProgressBar* progressBar_;
    ui::ClickLabel* updateLabel_;
    QTimer* progressTimer_;
};

} // namespace veltrik::ui
