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

TfrmMain::TfrmMain(std::string baseUrl, QWidget* parent)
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

    image1_ = new UpdaterBackground(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(0, 0, 300, 200);
    // Text over the picture is light; over the plain white it is black.
    QPalette textPal = image1_->palette();
    textPal.setColor(QPalette::WindowText, image1_->HasPicture() ? Qt::white : Qt::black);
    image1_->setPalette(textPal);

    const auto makeLabel = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* label = new QLabel(text, image1_);
        label->setObjectName(QString::fromLatin1(name));
        // The values come from the server (info.txt): plain text only.
        label->setTextFormat(Qt::PlainText);
        // A line of the font with room for its descenders ("Yes").
        label->setGeometry(x, y - 1, w, 19);
        return label;
    };

    label1_ = new ui::ClickLabel(QStringLiteral("X"), image1_);
    label1_->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setGeometry(280, 2, 17, 17);

    // The values reach to the window's edge, room for the longest size text
    // ("1023.99 MB/1023.99 GB").
    constexpr int kLeft = 24, kName = 116, kValue = 142, kWide = 156, kRow = 34, kStep = 20;
    makeLabel("Label2", QStringLiteral("Current Version:"), kLeft, kRow, kName);
    version_ = makeLabel("version", QString(), kValue, kRow, kWide);
    makeLabel("Label3", QStringLiteral("Version on Server:"), kLeft, kRow + kStep, kName);
    version2_ = makeLabel("version2", QString(), kValue, kRow + kStep, kWide);
    makeLabel("Label4", QStringLiteral("Update Availble:"), kLeft, kRow + 2 * kStep, kName);
    update1_ = makeLabel("update1", QString(), kValue, kRow + 2 * kStep, kWide);
    makeLabel("Label5", QStringLiteral("Download Speed:"), kLeft, kRow + 3 * kStep, kName);
    speed1_ = makeLabel("speed1", QString(), kValue, kRow + 3 * kStep, kWide);
    makeLabel("Label6", QStringLiteral("Transfer:"), kLeft, kRow + 4 * kStep, kName);
    label8_ = makeLabel("Label8", QString(), kValue, kRow + 4 * kStep, kWide);

    progressBar1_ = new QProgressBar(image1_);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(kLeft, kRow + 5 * kStep + 4, 153, 17);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);

    label7_ = new ui::ClickLabel(QStringLiteral("Update"), image1_);
    label7_->setObjectName(QStringLiteral("Label7"));
    QFont deco(QStringLiteral("Ink Swipes BRK"));
    deco.setPixelSize(21);
    label7_->setFont(deco);
    label7_->setGeometry(kLeft, kRow + 6 * kStep + 6, 120, 28);
    label7_->hide();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1);
    timer1_->setTimerType(Qt::PreciseTimer);

    // The labels swap to the clickable cursor while the mouse is over them.
    connect(label1_, &ui::ClickLabel::clicked, this, &TfrmMain::Label1Click);
    connect(label7_, &ui::ClickLabel::clicked, this, &TfrmMain::Label7Click);
    connect(timer1_, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
}

// FormDestroy: the download object goes with the window.
TfrmMain::~TfrmMain() = default;

void TfrmMain::SetHttpLimits(const THttpLimits& limits) {
    http_->SetLimits(limits);
    download_->SetLimits(limits);
}

void TfrmMain::FormCreate() {
    ui::Guard(this, [] { ui::SetAppCursor(std::string(kNormalCursorFile)); });
    Handle([this] { updater_.CheckForUpdate(); });
    CloseIfAsked();
}

void TfrmMain::Label1Click() {
    ui::Guard(this, [this] { close(); });
}

void TfrmMain::Label7Click() {
    Handle([this] { updater_.RunUpdate(); });
    CloseIfAsked();
}

void TfrmMain::Handle(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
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

void TfrmMain::CloseIfAsked() {
    if (closeAsked_ && !updater_.Busy()) {
        closeAsked_ = false;
        close();
    }
}

void TfrmMain::Timer1Timer() {
    ui::Guard(this, [this] {
        // Ticks every millisecond; the display follows at a pace that costs
        // the transfer nothing visible.
        if (TickCount() - shownTick_ >= kShowIntervalMs) ShowTransfer();
    });
}

void TfrmMain::ShowTransfer() {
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
    // The bar: busy while a file of unknown length comes, full for a file
    // that is complete, else where the bytes are. Each look changes it at
    // most once.
    const bool receiving = ended != begun;
    const int maximum = range_.Busy ? (receiving ? 0 : 1) : range_.Maximum;
    int position = range_.Busy ? 0 : range_.Position(size);
    if (!receiving && complete) position = maximum;
    if (progressBar1_->maximum() != maximum) progressBar1_->setRange(0, maximum);
    if (!receiving) {
        // The file has ended: "Done", or the size it reached.
        if (complete) {
            label8_->setText(QStringLiteral("Done"));
            speed1_->setText(QStringLiteral("Done"));
        } else {
            label8_->setText(ui::FromBytes(SizeText(size, totalSize_, decimalSeparator_)));
        }
        progressBar1_->setValue(position);
        return;
    }
    // The bar and "Transfer:" show the same count of bytes. The bar is
    // drawn at once: left to itself it would wait for a change of a whole
    // chunk's width and trail the text in jumps.
    label8_->setText(ui::FromBytes(SizeText(size, totalSize_, decimalSeparator_)));
    if (!range_.Busy && position != progressBar1_->value()) {
        progressBar1_->setValue(position);
        progressBar1_->repaint();
    }
    // The speed over the time since the last look; the file's first look
    // only begins the measurement. A failure of the speed display never
    // stops the transfer.
    if (newFile) return;
    try {
        if (const auto text = speed_.Report(tick, size, TickCount(), decimalSeparator_))
            speed1_->setText(ui::FromBytes(*text));
    } catch (...) {}
}

void TfrmMain::DownloadToStrings(const std::string& url, LineList& lines) { download_->DownloadToStrings(url, lines); }

std::int64_t TfrmMain::HeadTotalSize(const std::string& url) { return http_->Head(url); }

void TfrmMain::GetInto(const std::string& url, TargetFile& file, std::int64_t maxBytes) {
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

void TfrmMain::TransferStarted(std::int64_t totalSize, const TargetFile&) {
    std::lock_guard lock(status_.Mutex);
    status_.Total = totalSize;
    status_.Received = 0;
    ++status_.Begun;
}

void TfrmMain::TransferEnded(bool complete) {
    std::lock_guard lock(status_.Mutex);
    status_.Complete = complete;
    ++status_.Ended;
}

void TfrmMain::RunTransfers(const std::function<void()>& work) {
    {
        std::lock_guard lock(status_.Mutex);
        status_.Begun = status_.Ended = 0;
        status_.Received = 0;
    }
    shownFile_ = 0;
    shownTick_ = TickCount() - kShowIntervalMs;
    timer1_->start();
    // The display ends on the state of the last file, also when the list
    // failed on it.
    const auto end = [this] {
        timer1_->stop();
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

void TfrmMain::ShowError(const std::string& text) {
    if (!closeAsked_) ui::ShowError(this, ui::FromBytes(text));
}

void TfrmMain::ShowNotice(const std::string& text) {
    if (!closeAsked_) ui::ShowInformation(this, ui::FromBytes(text));
}

void TfrmMain::ViewChanged(const TUpdaterView& view) {
    ui::SetPlainText(*version_, ui::FromBytes(view.Version));
    ui::SetPlainText(*version2_, ui::FromBytes(view.Version2));
    ui::SetPlainText(*update1_, ui::FromBytes(view.Update1));
    label7_->setVisible(view.UpdateVisible);
}

} // namespace veltrik::ui
