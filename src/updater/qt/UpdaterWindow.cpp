#include "updater/qt/UpdaterWindow.h"

#include "common/CursorFiles.h"
#include "common/qt/AppCursor.h"
#include "common/qt/ClickLabel.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "updater/qt/UpdaterBackground.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

#include <string>

namespace veltrik::ui {
namespace {

char LocaleSeparator() {
    const QString point = QLocale::system().decimalPoint();
    const QChar c = point.isEmpty() ? QChar('.') : point.front();
    return c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '.';
}

} // namespace

UpdaterWindow::UpdaterWindow(std::string baseUrl, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), download_(std::make_unique<TDownload>()),
      http_(std::make_unique<CurlClient>()), updater_(*this, std::move(baseUrl)), decimalSeparator_(LocaleSeparator()) {
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Veltrik Updater"));
    if (QFile::exists(QStringLiteral(":/veltrik/icon.svg"))) setWindowIcon(QIcon(QStringLiteral(":/veltrik/icon.svg")));
    setGeometry(214, 117, 300, 200);
    setFixedSize(300, 200);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    background_ = new UpdaterBackground(this);
    background_->setObjectName(QStringLiteral("Image1"));
    background_->setGeometry(0, 0, 300, 200);
    // Text over the picture is light; over the plain white it is black.
    QPalette textPal = background_->palette();
    textPal.setColor(QPalette::WindowText, background_->HasPicture() ? Qt::white : Qt::black);
    background_->setPalette(textPal);

    const auto makeLabel = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* label = new QLabel(text, background_);
        label->setObjectName(QString::fromLatin1(name));
        // The values come from the server (info.txt): plain text only.
        label->setTextFormat(Qt::PlainText);
        // A line of the font with room for its descenders ("Yes").
        label->setGeometry(x, y - 1, w, 19);
        return label;
    };

    closeLabel_ = new ui::ClickLabel(QStringLiteral("X"), background_);
    closeLabel_->setObjectName(QStringLiteral("Label1"));
    QFont bold = closeLabel_->font();
    bold.setBold(true);
    closeLabel_->setFont(bold);
    closeLabel_->setAlignment(Qt::AlignCenter);
    closeLabel_->setGeometry(280, 2, 17, 17);

    // The values reach to the window's edge, room for the longest size text
    // ("1023.99 MB/1023.99 GB").
    constexpr int kLeft = 24, kName = 116, kValue = 142, kWide = 156, kRow = 34, kStep = 20;
    makeLabel("Label2", QStringLiteral("Current Version:"), kLeft, kRow, kName);
    installedValue_ = makeLabel("version", QString(), kValue, kRow, kWide);
    makeLabel("Label3", QStringLiteral("Version on Server:"), kLeft, kRow + kStep, kName);
    serverValue_ = makeLabel("version2", QString(), kValue, kRow + kStep, kWide);
    makeLabel("Label4", QStringLiteral("Update Availble:"), kLeft, kRow + 2 * kStep, kName);
    availableValue_ = makeLabel("update1", QString(), kValue, kRow + 2 * kStep, kWide);
    makeLabel("Label5", QStringLiteral("Download Speed:"), kLeft, kRow + 3 * kStep, kName);
    speedValue_ = makeLabel("speed1", QString(), kValue, kRow + 3 * kStep, kWide);
    makeLabel("Label6", QStringLiteral("Transfer:"), kLeft, kRow + 4 * kStep, kName);
    transferValue_ = makeLabel("Label8", QString(), kValue, kRow + 4 * kStep, kWide);

    progressBar_ = new QProgressBar(background_);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setGeometry(kLeft, kRow + 5 * kStep + 4, 153, 17);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);

    updateLabel_ = new ui::ClickLabel(QStringLiteral("Update"), background_);
    updateLabel_->setObjectName(QStringLiteral("Label7"));
    QFont deco(QStringLiteral("Ink Swipes BRK"));
    deco.setPixelSize(21);
    updateLabel_->setFont(deco);
    updateLabel_->setGeometry(kLeft, kRow + 6 * kStep + 6, 120, 28);
    updateLabel_->hide();

    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("Timer1"));
    progressTimer_->setInterval(1);
    progressTimer_->setTimerType(Qt::PreciseTimer);

    // The labels swap to the clickable cursor while the mouse is over them.
    // "Label1Click", "Label7Click" and "Timer1Timer".
    connect(closeLabel_, &ui::ClickLabel::clicked, this, &UpdaterWindow::OnCloseClicked);
    connect(updateLabel_, &ui::ClickLabel::clicked, this, &UpdaterWindow::OnUpdateClicked);
    connect(progressTimer_, &QTimer::timeout, this, &UpdaterWindow::OnProgressTimer);
}

// "FormDestroy": the download object goes with the window.
UpdaterWindow::~UpdaterWindow() = default;

void UpdaterWindow::SetHttpLimits(const THttpLimits& limits) {
    http_->SetLimits(limits);
    download_->SetLimits(limits);
}

void UpdaterWindow::Start() {
    ui::Guard(this, [] { ui::SetAppCursor(std::string(kNormalCursorFile)); });
    Handle([this] { updater_.CheckForUpdate(); });
    CloseIfAsked();
}

void UpdaterWindow::OnCloseClicked() {
    ui::Guard(this, [this] { close(); });
}

void UpdaterWindow::OnUpdateClicked() {
    Handle([this] { updater_.RunUpdate(); });
    CloseIfAsked();
}

void UpdaterWindow::Handle(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    // "X" during a check or a run cuts its request short: the file being
    // received is dropped (the old one stays), nothing more is fetched or
    // recorded, and the window closes as soon as the logic has unwound.
    if (updater_.Busy()) {
        closeAsked_ = true;
        http_->Abort();
        download_->Abort();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void UpdaterWindow::CloseIfAsked() {
    if (closeAsked_ && !updater_.Busy()) {
        closeAsked_ = false;
        close();
    }
}

void UpdaterWindow::OnProgressTimer() {
    ui::Guard(this, [this] {
        // Ticks every millisecond; the display follows at a pace that costs
        // the transfer nothing visible.
        if (TickCount() - shownTick_ >= kShowIntervalMs) ShowTransfer();
    });
}

void UpdaterWindow::ShowTransfer() {
    std::uint64_t begun = 0, ended = 0;
    std::int64_t total = -1;
    bool complete = false;
    {
        std::lock_guard lock(status_.Mutex);
        begun = status_.Begun;
        ended = status_.Ended;
        total = status_.Total;
        complete = status_.Complete;
    }
    // Read after the file's begin, so it is that file's count.
    const std::int64_t size = status_.Received.load();
    const std::uint32_t tick = TickCount();
    shownTick_ = tick;
    if (begun == 0) return;
    const bool newFile = begun != shownFile_;
    if (newFile) {
        shownFile_ = begun;
        totalSize_ = total;
        range_ = ProgressRangeFor(total);
        speed_.Begin(tick);
    }
    // Each look changes the bar at most once.
    const bool receiving = ended != begun;
    const TTransferLook look = LookAtTransfer(range_, receiving, complete, size, totalSize_, decimalSeparator_);
    if (progressBar_->maximum() != look.Maximum) progressBar_->setRange(0, look.Maximum);
    transferValue_->setText(ui::FromBytes(look.TransferText));
    if (!receiving) {
        // The file has ended: "Done", or the size it reached.
        if (look.Done) speedValue_->setText(QStringLiteral("Done"));
        progressBar_->setValue(look.Position);
        return;
    }
    // The bar and "Transfer:" show the same count of bytes. The bar is
    // drawn at once: left to itself it would wait for a change of a whole
    // chunk's width and trail the text in jumps.
    if (!range_.Busy && look.Position != progressBar_->value()) {
        // One paint per look: setValue paints on its own where the change
        // is wide enough, and the repaint would paint once more.
        progressBar_->setUpdatesEnabled(false);
        progressBar_->setValue(look.Position);
        progressBar_->setUpdatesEnabled(true);
        progressBar_->repaint();
    }
    // The speed over the time since the last look; the file's first look
    // only begins the measurement. A failure of the speed display never
    // stops the transfer.
    if (newFile) return;
    try {
        if (const auto text = speed_.Report(tick, size, TickCount(), decimalSeparator_))
            speedValue_->setText(ui::FromBytes(*text));
    } catch (...) {}
}

void UpdaterWindow::DownloadToStrings(const std::string& url, LineList& lines) {
    download_->DownloadToStrings(url, lines);
}

std::int64_t UpdaterWindow::HeadTotalSize(const std::string& url) { return http_->Head(url); }

void UpdaterWindow::HeadAhead(const std::string& url) { http_->HeadAhead(url); }

void UpdaterWindow::GetInto(const std::string& url, TargetFile& file, std::int64_t maxBytes) {
    // On the client's thread: the body is written as it arrives, and the
    // window's timer reads only the count.
    http_->GetStreamed(
        url,
        [this, &file](std::string_view piece) {
            file.Write(piece);
            status_.Received.fetch_add(static_cast<std::int64_t>(piece.size()));
        },
        maxBytes);
}

void UpdaterWindow::TransferStarted(std::int64_t totalSize, const TargetFile&) {
    std::lock_guard lock(status_.Mutex);
    status_.Total = totalSize;
    status_.Received = 0;
    ++status_.Begun;
}

void UpdaterWindow::TransferEnded(bool complete) {
    std::lock_guard lock(status_.Mutex);
    status_.Complete = complete;
    ++status_.Ended;
}

void UpdaterWindow::RunTransfers(const std::function<void()>& work) {
    {
        std::lock_guard lock(status_.Mutex);
        status_.Begun = status_.Ended = 0;
        status_.Received = 0;
    }
    shownFile_ = 0;
    shownTick_ = TickCount() - kShowIntervalMs;
    progressTimer_->start();
    // The display ends on the state of the last file, also when the list
    // failed on it.
    const auto end = [this] {
        progressTimer_->stop();
        ShowTransfer();
    };
    try {
        http_->RunOnWorker(work);
    } catch (...) {
        end();
        throw;
    }
    end();
}

void UpdaterWindow::ShowError(const std::string& text) {
    if (!closeAsked_) ui::ShowError(this, ui::FromBytes(text));
}

void UpdaterWindow::ShowNotice(const std::string& text) {
    if (!closeAsked_) ui::ShowInformation(this, ui::FromBytes(text));
}

void UpdaterWindow::ViewChanged(const TUpdaterView& view) {
    ui::SetPlainText(*installedValue_, ui::FromBytes(view.InstalledVersion));
    ui::SetPlainText(*serverValue_, ui::FromBytes(view.ServerVersion));
    ui::SetPlainText(*availableValue_, ui::FromBytes(view.UpdateAvailable));
    updateLabel_->setVisible(view.UpdateVisible);
}

} // namespace veltrik::ui
