// Opening the item_db window on a 200,000-line file against LoadList alone,
// in one run. The file repeats the corpus item_db.txt. Prints both medians
// and their ratio; exits with 1 when opening takes more than twice as long.
#include "common/LineFile.h"
#include "common/Path.h"
#include "lists/ItemList.h"
#include "lists/qt/ListWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace veltrik;

namespace {

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter runs before the viewport handles the event, so the flag is set just ahead of
        // the drawing itself. Passing the event on to the base class leaves it unconsumed, and the
        // list still paints.
        if (event->type() == QEvent::Paint) Painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Takes a copy, so sorting leaves the caller's run order alone. Needs at least one value; seven
// runs give index 3, the fourth smallest, and an even count would give the upper of the two middle
// values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication is constructed, since that is when Qt picks its platform
    // plugin. A value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t wanted = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;

    const std::string corpus = VELTRIK_CORPUS_DIR "/item_db.txt";
    if (!FileExists(corpus)) {
        std::printf("skipped: %s is missing\n", corpus.c_str());
        // A missing corpus counts as a skip, not a failure, hence status 0.
        return 0;
    }
    const std::vector<std::string> source = ReadLineFile(corpus);
    std::vector<std::string> lines;
    lines.reserve(wanted);
    while (lines.size() < wanted) lines.push_back(source[lines.size() % source.size()]);

    // Deletes the folder when main returns, so it has to outlive every run that loads from it.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    WriteLineFile(BuildPath(folder, "\\item_db.txt"), lines);
    std::printf("file: %zu lines\n", lines.size());


    constexpr int kRuns = 7;
    std::vector<double> loadTimes, openTimes, openCallTimes, refreshTimes;
    for (int run = 0; run < kRuns; ++run) {
        {
            ItemList list(ListKind::ItemDb);
            QElapsedTimer timer;
            timer.start();
            list.LoadList(folder);
            loadTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        {
            // The window exists from start-up on; opening is what the user waits for.
            Workspace workspace;
            workspace.Config.DbFolder = folder;
            ui::ListWindow window(ListKind::ItemDb, workspace);
            PaintWatch watch;
            // A list view draws its rows on its viewport, so the paint event is watched there.
            // Installed before Open() so that no early paint is missed.
            window.findChild<QListView*>(QStringLiteral("ListBox1"))->viewport()->installEventFilter(&watch);
            QElapsedTimer timer;
            timer.start();
            if (!window.Open()) {
                std::printf("the window did not open\n");
                // Status 2 keeps a failed opening apart from status 1, which means too slow.
                return 2;
            }
            // The timer runs on from here, so this time is contained in the one taken after the
            // first paint.
            openCallTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            // windowHandle() is null until the native window exists, so it is tested before
            // isExposed().
            while (!(watch.Painted && window.windowHandle() && window.windowHandle()->isExposed()))
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            openTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            // The view alone: showing the same lines anew, laid out.
            timer.restart();
            window.Refresh();
            // Forces the layout now; the view would otherwise put it off to the event loop,
            // outside the timed span.
            window.findChild<QListView*>(QStringLiteral("ListBox1"))->doItemsLayout();
            refreshTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            window.hide();
        }
    }
    const double load = Median(loadTimes);
    const double open = Median(openTimes);
    const double ratio = open / load;
    std::printf("LoadList alone:                 %9.2f ms (median of %d)\n", load, kRuns);
    std::printf("  of which Open() returning:    %9.2f ms\n", Median(openCallTimes));
    std::printf("open item_db window, 1st paint: %9.2f ms (median of %d)\n", open, kRuns);
    std::printf("view reset and layout alone:    %9.2f ms\n", Median(refreshTimes));
    std::printf("ratio: %.2f (limit 2.00) %s\n", ratio, ratio <= 2.0 ? "OK" : "TOO SLOW");
    // Medians of 100 ms and 200 ms give exactly 2.0 and still pass; 201 ms gives 2.01 and status
    // 1.
    return ratio <= 2.0 ? 0 : 1;
}
