// The tray icon on an X display whose notification area comes up after the
// program: a session that starts its panel late, or a panel restarted. A
// small notification area of the test's own (the X system tray protocol:
// owner of the selection _NET_SYSTEM_TRAY_S<screen>, announced by a MANAGER
// message on the root window) appears once the main window is up; the icon
// must ask it to be docked, and "_" must then hide the window.
// Runs under openbox on a virtual X display (skipped on other platforms).
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include "mainwindow/MainWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace veltrik::test;
using namespace veltrik::ui;

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A notification area on a connection of its own: it owns the selection and
// records the dock requests sent to it.
class FakeTray {
public:
    FakeTray() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
        root_ = screens.data->root;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        opcode_ = Atom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
        selection_ = Atom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        ok_ = opcode_ != XCB_ATOM_NONE && selection_ != XCB_ATOM_NONE;
    }
    ~FakeTray() {
        if (connection_) xcb_disconnect(connection_);
    }
    FakeTray(const FakeTray&) = delete;
    FakeTray& operator=(const FakeTray&) = delete;

    bool Ok() const { return ok_; }

    // Takes the selection and tells every client so.
    void Appear() {
        xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager;
        std::memset(&manager, 0, sizeof manager);
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root_;
        manager.type = Atom(connection_, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection_;
        manager.data.data32[2] = window_;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(connection_);
    }

    // Whether a client asked to dock a window here (opcode 0,
    // SYSTEM_TRAY_REQUEST_DOCK), reading what has arrived so far.
    bool DockRequested() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == opcode_ && message->data.data32[1] == 0) docked_ = true;
            }
            std::free(event);
        }
        return docked_;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_atom_t opcode_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    bool ok_ = false;
    bool docked_ = false;
};

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void aNotificationAreaStartedLaterGetsTheIcon() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X display");
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("the display has a notification area already");
        StartedProgram program;
        auto& w = program.Windows;
        w.Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Main.get()));

        FakeTray tray;
        QVERIFY(tray.Ok());
        tray.Appear();
        QTRY_VERIFY(tray.DockRequested());
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());

        // Now "_" hides, and the icon brings the window back.
        QTest::mouseClick(Child<QLabel>(w.Main.get(), "Label3"), Qt::LeftButton);
        QTRY_VERIFY(!w.Main->isVisible());
        emit w.Main->TrayIcon()->activated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY(w.Main->isVisible());
    }
};

QTEST_MAIN(TrayTest)
#include "TrayTest.moc"
