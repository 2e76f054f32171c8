#include "common/qt/AppCursor.h"

#include "common/CursorFile.h"
#include "common/Path.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace veltrik::ui {
namespace {

// Files kept decoded; the programs use three. Past this many the others are
// dropped, so no caller can make the store grow.
constexpr std::size_t kMaxKeptFiles = 16;

struct Step {
    int Frame = 0;
    int Ms = 0;
};

// What a file looked like when it was read.
struct Stamp {
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Time{};
    bool operator==(const Stamp&) const = default;
};

// One file, decoded: one cursor per step of its animation.
struct Decoded {
    Stamp Seen;
    std::vector<QCursor> Frames;
    std::vector<Step> Steps;
    std::string Error;
    bool Loaded() const { return !Frames.empty(); }
};

// The cursor in force and the files decoded so far, by path.
struct CursorState {
    std::string File;
    std::shared_ptr<const Decoded> InForce;
    std::map<std::string, std::shared_ptr<const Decoded>> Kept;
    std::size_t StepIndex = 0;
    bool Overridden = false;
    int Busy = 0; // BusyCursor objects alive: the cursor in force waits below
    QTimer* Timer = nullptr;
};

CursorState& State() {
    static CursorState state;
    return state;
}

void Show(const QCursor& cursor) {
    auto& s = State();
    if (s.Busy > 0) return; // shown again when the busy cursor goes
    if (!s.Overridden) {
        QApplication::setOverrideCursor(cursor);
        s.Overridden = true;
    } else {
        QApplication::changeOverrideCursor(cursor);
    }
}

std::optional<Stamp> StampOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    Stamp stamp;
    stamp.Size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    stamp.Time = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return stamp;
}

// A picture decoded by the toolkit, within the same size limit as the
// pictures of cursor files: the size is asked from the header first, and the
// reader may not allocate more than such a picture needs.
QImage ReadPicture(const std::string& bytes, const char* format, const std::string& path) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(4); // MiB; a 256 x 256 ARGB picture takes 1/4
    const auto refuseBeyond = [&](QSize size) {
        if (size.width() > kMaxCursorSide || size.height() > kMaxCursorSide)
            RefuseCursorFile(path, "ein Bild von " + std::to_string(size.width()) + " x " +
                                       std::to_string(size.height()) + " Pixeln, erlaubt sind " +
                                       std::to_string(kMaxCursorSide) + " x " + std::to_string(kMaxCursorSide));
    };
    if (const QSize size = reader.size(); size.isValid()) refuseBeyond(size);
    QImage picture = reader.read();
    if (!picture.isNull()) refuseBeyond(picture.size());
    return picture;
}

std::optional<QCursor> ToCursor(const TCursorImage& image, const std::string& path) {
    QImage picture;
    if (!image.Png.empty()) {
        picture = ReadPicture(image.Png, "png", path);
    } else if (image.Width > 0 && image.Height > 0 &&
               image.Pixels.size() == static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) {
        picture = QImage(image.Width, image.Height, QImage::Format_ARGB32);
        for (int y = 0; y < image.Height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < image.Width; ++x)
                line[x] = image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                                       static_cast<std::size_t>(x)];
        }
    }
    if (picture.isNull()) return std::nullopt;
    return QCursor(QPixmap::fromImage(picture), image.HotspotX, image.HotspotY);
}

// The file as cursors: an animated or still Windows cursor, or any picture.
// Each frame is turned into a cursor once, however many steps show it.
bool Decode(const std::string& bytes, const std::string& path, Decoded& into) {
    if (auto file = ParseCursorFile(bytes, path)) {
        std::vector<std::optional<QCursor>> converted(file->Frames.size());
        std::vector<bool> tried(file->Frames.size(), false);
        for (const auto& step : file->Steps) {
            if (!tried[step.Frame]) {
                tried[step.Frame] = true;
                converted[step.Frame] = ToCursor(file->Frames[step.Frame], path);
            }
            if (!converted[step.Frame]) continue;
            into.Steps.push_back(Step{static_cast<int>(into.Frames.size()), JiffiesToMs(step.Jiffies)});
            into.Frames.push_back(*converted[step.Frame]);
        }
        return into.Loaded();
    }
    CheckPictureNotCompressed(bytes, path);
    const QImage picture = ReadPicture(bytes, nullptr, path);
    if (picture.isNull()) return false;
    into.Frames.emplace_back(QPixmap::fromImage(picture), 0, 0);
    into.Steps.push_back(Step{0, 0});
    return true;
}

std::shared_ptr<const Decoded> Load(const std::string& path, const Stamp& seen) {
    auto decoded = std::make_shared<Decoded>();
    decoded->Seen = seen;
    try {
        if (!Decode(ReadCursorBytes(path), path, *decoded))
            decoded->Error = "Die Cursordatei \"" + path + "\" enth\xE4lt keinen Cursor und kein Bild.";
    } catch (const std::exception& e) {
        decoded->Frames.clear();
        decoded->Steps.clear();
        decoded->Error = e.what();
    }
    return decoded;
}

void Advance() {
    auto& s = State();
    if (!s.InForce || s.InForce->Steps.size() < 2) return;
    s.StepIndex = (s.StepIndex + 1) % s.InForce->Steps.size();
    const Step& step = s.InForce->Steps[s.StepIndex];
    Show(s.InForce->Frames[static_cast<std::size_t>(step.Frame)]);
    s.Timer->start(std::max(step.Ms, 16));
}

void Start(std::shared_ptr<const Decoded> cursor) {
    auto& s = State();
    if (!s.Timer) {
        s.Timer = new QTimer(qApp);
        s.Timer->setSingleShot(true);
        QObject::connect(s.Timer, &QTimer::timeout, qApp, [] { Advance(); });
    }
    s.Timer->stop();
    s.InForce = std::move(cursor);
    s.StepIndex = 0;
    if (!s.InForce || !s.InForce->Loaded()) {
        Show(QCursor(Qt::ArrowCursor));
        return;
    }
    const Step& first = s.InForce->Steps.front();
    Show(s.InForce->Frames[static_cast<std::size_t>(first.Frame)]);
    if (s.InForce->Steps.size() > 1) s.Timer->start(std::max(first.Ms, 16));
}

} // namespace

void SetAppCursor(const std::string& fileName) {
    auto& s = State();
    s.File = fileName;
    std::shared_ptr<const Decoded> cursor;
    try {
        const std::string path = BuildPath(fileName);
        if (const auto seen = StampOf(path)) {
            if (!s.Kept.count(path) && s.Kept.size() >= kMaxKeptFiles) s.Kept.clear();
            auto& kept = s.Kept[path];
            if (!kept || !(kept->Seen == *seen)) kept = Load(path, *seen);
            cursor = kept;
        } else {
            s.Kept.erase(path); // a file that comes back later is read anew
        }
    } catch (const std::exception&) {
        cursor.reset(); // the default arrow
    }
    if (cursor && cursor == s.InForce && cursor->Loaded()) return; // its animation goes on
    Start(std::move(cursor));
}

BusyCursor::BusyCursor() {
    if (State().Busy++ == 0) QApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyCursor::~BusyCursor() {
    auto& s = State();
    if (--s.Busy > 0) return;
    QApplication::restoreOverrideCursor();
    // The cursor in force as it stands now: its animation went on, and a
    // cursor file may have been given meanwhile.
    if (s.InForce && s.InForce->Loaded())
        Show(s.InForce->Frames[static_cast<std::size_t>(s.InForce->Steps[s.StepIndex].Frame)]);
    else if (s.Overridden)
        Show(QCursor(Qt::ArrowCursor));
}

const std::string& CurrentCursorFile() { return State().File; }
bool CurrentCursorLoaded() {
    const auto& s = State();
    return s.InForce && s.InForce->Loaded();
}
const std::string& CurrentCursorError() {
    static const std::string none;
    const auto& s = State();
    return s.InForce ? s.InForce->Error : none;
}
int CurrentCursorFrameCount() {
    const auto& s = State();
    return s.InForce ? static_cast<int>(s.InForce->Frames.size()) : 0;
}
int CurrentCursorFrame() {
    const auto& s = State();
    return s.InForce && !s.InForce->Steps.empty() ? s.InForce->Steps[s.StepIndex].Frame : 0;
}

} // namespace veltrik::ui
