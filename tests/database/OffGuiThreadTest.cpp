// Database work off the GUI thread: the work runs on a thread of the pool
// while the window takes no input, stays open and shows the busy cursor;
// what follows runs on the GUI thread once the work has ended, inside the
// window's error guard, with the work's failure as it was thrown. One run at
// a time; a window gone meanwhile gets no follow-up. The work here waits at
// a gate the test opens, so each state is looked at while the work runs.
#include "DatabaseWork.h"
#include "common/qt/ErrorGuard.h"
#include "database/ItemDatabase.h"
#include "database/qt/DatabaseActions.h"
#include "support/Files.h"
#include "support/Loopback.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/RecordingPrompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace veltrik;
using veltrik::ui::PromptKind;

namespace {

// Held shut until Open (or the end of the test, so that no work is left
// waiting).
struct Gate {
    std::promise<void> Promise;
    std::shared_future<void> Opened = Promise.get_future().share();
    bool IsOpen = false;
    void Open() {
        if (IsOpen) return;
        IsOpen = true;
        Promise.set_value();
    }
    ~Gate() { Open(); }
};

// What a run did, shared by its work and its follow-up (which outlive a
// test that failed halfway).
struct Record {
    int Followed = 0;
    int Worked = 0;
    std::thread::id WorkThread;
    std::string Failure; // what the follow-up was given
};

// Work that waits at the gate; `fail` throws once the gate is open.
std::function<void()> HeldWork(const Gate& gate, const std::shared_ptr<Record>& record,
                               std::function<void()> fail = {}) {
    return [opened = gate.Opened, record, fail] {
        opened.wait();
        record->WorkThread = std::this_thread::get_id();
        ++record->Worked;
        if (fail) fail();
    };
}

// A follow-up that records and rethrows the failure.
std::function<void(std::exception_ptr)> Follow(const std::shared_ptr<Record>& record) {
    return [record](std::exception_ptr failure) {
        ++record->Followed;
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            record->Failure = e.what();
            throw;
        }
    };
}

// A window that counts the close events that reach it.
class CountingWindow : public QWidget {
public:
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++Closes;
        QWidget::closeEvent(event);
    }
};

// A shown window with a field, its run's gate and record.
struct Scene {
    test::RecordingPrompt Prompt;
    CountingWindow Window;
    QLineEdit* Field = new QLineEdit(&Window);
    Gate Held;
    std::shared_ptr<Record> Run = std::make_shared<Record>();
    Scene() { Window.show(); }
};

bool BusyCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BusyCursor;
}

} // namespace

class OffGuiThreadTest : public QObject {
    Q_OBJECT

private slots:
    void theResultComesWhenTheWorkHasEnded() {
        Scene s;
        const auto& record = s.Run;
        const auto result = std::make_shared<std::string>();
        std::string seen;
        ui::RunOffGuiThread(
            s.Field,
            [work = HeldWork(s.Held, record), result] {
                work();
                *result = "501,Red_Potion";
            },
            [record, result, &seen](std::exception_ptr failure) {
                ++record->Followed;
                if (failure) std::rethrow_exception(failure);
                seen = *result;
            });
        // The call returned with the work still running.
        QVERIFY(ui::DatabaseWorking());
        QVERIFY(!s.Window.isEnabled());
        QVERIFY(BusyCursorShown());
        QCoreApplication::processEvents();
        QCOMPARE(record->Followed, 0);

        s.Held.Open();
        QVERIFY(test::DatabaseWorkEnded());
        QCOMPARE(record->Followed, 1);
        QCOMPARE(seen, std::string("501,Red_Potion"));
        QVERIFY(record->WorkThread != std::this_thread::get_id());
        QVERIFY(s.Window.isEnabled());
        QVERIFY(!BusyCursorShown());
        QVERIFY(s.Prompt.Messages.empty());
    }

    // The failure reaches the follow-up as the work threw it (its type
    // too), and rethrown there it is shown in the window's error box; the
    // window takes input again.
    void aFailureReachesTheErrorBox() {
        const struct {
            const char* Name;
            std::function<void()> Fail;
            std::string Shown;
        } cases[] = {
            {"VeltrikError", [] { throw VeltrikError("Nichts geschrieben:\nZeile 2: keine Itemzeile"); },
             "Nichts geschrieben:\nZeile 2: keine Itemzeile"},
            {"DatabaseError",
             [] { throw DatabaseError(DatabaseError::Kind::Refused, "Table 'item_db2' is read only"); },
             "Table 'item_db2' is read only"},
            {"PasswordWanted",
             [] { throw PasswordWanted("Access denied for user 'veltrik'@'localhost' (using password: NO)"); },
             "Access denied for user 'veltrik'@'localhost' (using password: NO)"},
        };
        for (const auto& c : cases) {
            test::RecordingPrompt prompt;
            QWidget window;
            window.show();
            Gate gate;
            const auto record = std::make_shared<Record>();
            std::string kind;
            auto follow = Follow(record);
            ui::RunOffGuiThread(&window, HeldWork(gate, record, c.Fail), [follow, &kind](std::exception_ptr failure) {
                try {
                    follow(failure);
                } catch (const PasswordWanted&) {
                    kind = "PasswordWanted";
                    throw;
                } catch (const DatabaseError&) {
                    kind = "DatabaseError";
                    throw;
                } catch (const VeltrikError&) {
                    kind = "VeltrikError";
                    throw;
                }
            });
            gate.Open();
            QVERIFY2(test::DatabaseWorkEnded(), c.Name);
            QCOMPARE(record->Followed, 1);
            QCOMPARE(kind, std::string(c.Name));
            QCOMPARE(prompt.Texts(PromptKind::Error), QStringList{QString::fromStdString(c.Shown)});
            QVERIFY2(window.isEnabled(), c.Name);
        }
    }

    // While work runs, a second run, from another window too, is refused
    // and its work never runs; a follow-up may start the next run (as the
    // password asked after a refused connection does).
    void oneRunAtATime() {
        test::RecordingPrompt prompt;
        QWidget first, second;
        first.show();
        second.show();
        Gate gate;
        const auto record = std::make_shared<Record>();
        const auto next = std::make_shared<Record>();
        ui::RunOffGuiThread(&first, HeldWork(gate, record), [record, next, &first](std::exception_ptr failure) {
            Follow(record)(failure);
            ui::RunOffGuiThread(
                &first, [next] { ++next->Worked; }, Follow(next));
        });
        const auto refused = std::make_shared<Record>();
        const bool started = ui::Guard(&second, [&] {
            ui::RunOffGuiThread(
                &second, [refused] { ++refused->Worked; }, Follow(refused));
        });
        QVERIFY(!started);
        QCOMPARE(prompt.Texts(PromptKind::Error),
                 QStringList{QStringLiteral("Die Datenbank arbeitet noch am letzten Auftrag.")});
        QVERIFY(second.isEnabled());

        gate.Open();
        QVERIFY(test::DatabaseWorkEnded());
        QCOMPARE(record->Followed, 1);
        QCOMPARE(next->Worked, 1);
        QCOMPARE(next->Followed, 1);
        QCOMPARE(refused->Worked, 0);
        QCOMPARE(refused->Followed, 0);
        QVERIFY(first.isEnabled());

        // After the end the other window's run goes.
        ui::RunOffGuiThread(
            &second, [refused] { ++refused->Worked; }, Follow(refused));
        QVERIFY(test::DatabaseWorkEnded());
        QCOMPARE(refused->Followed, 1);
        QCOMPARE(prompt.Texts(PromptKind::Error).size(), 1);
    }

    // A close while the work runs is refused before the window hears of it
    // (no question asked); once the work has ended and its result is in,
    // the window closes.
    void aCloseWaitsForTheEndOfTheWork() {
        Scene s;
        ui::RunOffGuiThread(s.Field, HeldWork(s.Held, s.Run), Follow(s.Run));
        QVERIFY(!s.Window.close());
        QVERIFY(s.Window.isVisible());
        QCOMPARE(s.Window.Closes, 0);
        QVERIFY(s.Prompt.Messages.empty());

        s.Held.Open();
        QVERIFY(test::DatabaseWorkEnded());
        QCOMPARE(s.Run->Followed, 1);
        QVERIFY(s.Window.close());
        QCOMPARE(s.Window.Closes, 1);
    }

    // The window, or the widget the run was started from, destroyed while
    // the work runs: the work ends all the same, nothing follows, and the
    // next run goes.
    void aWidgetGoneDuringTheWorkGetsNoFollowUp() {
        for (const bool wholeWindow : {true, false}) {
            test::RecordingPrompt prompt;
            auto window = std::make_unique<QWidget>();
            auto* field = new QLineEdit(window.get());
            window->show();
            Gate gate;
            const auto record = std::make_shared<Record>();
            ui::RunOffGuiThread(field, HeldWork(gate, record), Follow(record));
            if (wholeWindow)
                window.reset();
            else
                delete field;

            gate.Open();
            QVERIFY(test::DatabaseWorkEnded());
            QCOMPARE(record->Worked, 1);
            QCOMPARE(record->Followed, 0);
            QVERIFY(prompt.Messages.empty());
            QVERIFY(!BusyCursorShown());
            if (window) QVERIFY(window->isEnabled());

            // The next run goes, also one started from no window at all.
            const auto next = std::make_shared<Record>();
            ui::RunOffGuiThread(
                wholeWindow ? nullptr : window.get(), [next] { ++next->Worked; }, Follow(next));
            QVERIFY(test::DatabaseWorkEnded());
            QCOMPARE(next->Followed, 1);
        }
    }

    // "Aus Datenbank laden" from a server that takes the connection and
    // says nothing: the list window waits without input and refuses to
    // close (asking nothing); when the server goes, its error is shown and
    // the list is as it was.
    void aPullFromASilentServer() {
        test::ListWindowFixture f;
        const std::string line = "501,Red_Potion,Red Potion,0,50,,70,,,,,,,,,,,,,{},{},{}";
        test::PutFile(f.dir / "item_db2.txt", line + "\r\n");
        f.MakeWindow(ListKind::ItemDb2, [] {});
        QVERIFY(f.window->Open());
        // Connections wait in the queue of a socket that accepts none.
        test::TLoopbackListener silent = test::ListenOnLoopback();
        QCOMPARE(silent.Error, std::string());
        const std::string conf = f.dir / "my.cnf";
        test::PutFile(conf, "[client]\nhost=127.0.0.1\nport=" + std::to_string(silent.Port) +
                                "\nuser=veltrik\npassword=x\ndatabase=veltrik\n[veltrik]\n");
        ::chmod(conf.c_str(), 0600);
        ui::SetDatabaseOptionFile(conf);
        struct Reset {
            int& Fd;
            ~Reset() {
                if (Fd >= 0) ::close(Fd);
                ui::SetDatabaseOptionFile(std::nullopt);
            }
        } reset{silent.Fd};

        test::ContextMenu(*f.window, QStringLiteral("PullAction"));
        QVERIFY(ui::DatabaseWorking());
        QVERIFY(!f.window->isEnabled());
        QVERIFY(!f.window->close());
        QVERIFY(f.window->isVisible());
        QVERIFY(f.prompt.Messages.empty());

        // The server goes: the waiting connection is reset.
        ::close(silent.Fd);
        silent.Fd = -1;
        QVERIFY(test::DatabaseWorkEnded());
        const QStringList errors = f.prompt.Texts(PromptKind::Error);
        QCOMPARE(errors.size(), 1);
        // Refused or reset, as the connector had reached the queue or not.
        QVERIFY2(errors[0].startsWith(QStringLiteral("Keine Verbindung zur Datenbank")), qPrintable(errors[0]));
        QCOMPARE(f.window->List().Lines(), std::vector<std::string>{line});
        QVERIFY(!f.window->List().Unsaved());
        QVERIFY(f.window->isEnabled());
        f.prompt.Answers = {ui::PromptAnswer::No};
        QVERIFY(f.window->close());
    }
};

QTEST_MAIN(OffGuiThreadTest)
#include "OffGuiThreadTest.moc"
