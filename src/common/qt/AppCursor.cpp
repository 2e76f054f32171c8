#include "common/qt/AppCursor.h"

#include "common/CursorFile.h"
#include "common/LineFile.h"
#include "common/Path.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace veltrik::ui {
namespace {

struct Step {
    int Frame = 0;
    int Ms = 0;
};

// The cursor in force: its frames as cursors and the steps of its animation.
struct CursorState {
    std::string File;
    std::string Bytes;
    bool Loaded = false;
    std::vector<QCursor> Frames;
    std::vector<Step> Steps;
    std::size_t StepIndex = 0;
    bool Overridden = false;
    QTimer* Timer = nullptr;
};

CursorState& State() {
    static CursorState state;
    return state;
}

void Show(const QCursor& cursor) {
    auto& s = State();
    if (!s.Overridden) {
        QApplication::setOverrideCursor(cursor);
        s.Overridden = true;
    } else {
        QApplication::changeOverrideCursor(cursor);
    }
}

std::optional<QCursor> ToCursor(const TCursorImage& image) {
    QImage picture;
    if (!image.Png.empty()) {
        picture = QImage::fromData(reinterpret_cast<const uchar*>(image.Png.data()),
                                   static_cast<int>(image.Png.size()), "PNG");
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
bool Decode(const std::string& bytes, std::vector<QCursor>& frames, std::vector<Step>& steps) {
    if (auto file = ParseCursorFile(bytes)) {
        std::vector<std::optional<QCursor>> converted;
        for (const auto& image : file->Frames) converted.push_back(ToCursor(image));
        for (const auto& step : file->Steps) {
            if (!converted[step.Frame]) continue;
            steps.push_back(Step{static_cast<int>(frames.size()), JiffiesToMs(step.Jiffies)});
            frames.push_back(*converted[step.Frame]);
        }
        return !frames.empty();
    }
    QImage picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        return false;
    frames.emplace_back(QPixmap::fromImage(picture), 0, 0);
    steps.push_back(Step{0, 0});
    return true;
}

void Advance() {
    auto& s = State();
    if (s.Steps.size() < 2) return;
    s.StepIndex = (s.StepIndex + 1) % s.Steps.size();
    const Step& step = s.Steps[s.StepIndex];
    Show(s.Frames[static_cast<std::size_t>(step.Frame)]);
    s.Timer->start(std::max(step.Ms, 16));
}

} // namespace

void SetAppCursor(const std::string& fileName) {
    auto& s = State();
    std::string bytes;
    bool readable = false;
    try {
        const std::string path = BuildPath(fileName);
        if (FileExists(path)) {
            bytes = ReadWholeFile(path);
            readable = true;
        }
    } catch (const std::exception&) {
        readable = false; // an unreadable file shows the default arrow
    }
    if (readable && s.Loaded && bytes == s.Bytes) {
        s.File = fileName;
        return; // the same cursor: its animation goes on
    }

    if (!s.Timer) {
        s.Timer = new QTimer(qApp);
        s.Timer->setSingleShot(true);
        QObject::connect(s.Timer, &QTimer::timeout, qApp, [] { Advance(); });
    }
    s.Timer->stop();
    s.File = fileName;
    s.Frames.clear();
    s.Steps.clear();
    s.StepIndex = 0;
    s.Loaded = readable && Decode(bytes, s.Frames, s.Steps);
    s.Bytes = s.Loaded ? std::move(bytes) : std::string();
    if (!s.Loaded) {
        s.Frames.clear();
        s.Steps.clear();
        Show(QCursor(Qt::ArrowCursor));
        return;
    }
    Show(s.Frames[static_cast<std::size_t>(s.Steps.front().Frame)]);
    if (s.Steps.size() > 1) s.Timer->start(std::max(s.Steps.front().Ms, 16));
}

const std::string& CurrentCursorFile() { return State().File; }
bool CurrentCursorLoaded() { return State().Loaded; }
int CurrentCursorFrameCount() { return static_cast<int>(State().Frames.size()); }
int CurrentCursorFrame() {
    const auto& s = State();
    return s.Steps.empty() ? 0 : s.Steps[s.StepIndex].Frame;
}

} // namespace veltrik::ui
