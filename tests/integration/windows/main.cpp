// Entry point of the window-place tests: a private X server with openbox when
// both are installed, the application on it, and the per-user folders in a
// private folder of this run. Without them the tests skip, saying why.
#include "WindowManagerSession.h"
#include "platform/tools/NumericLocale.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The window manager is taken to run once it frames a window of ours.
std::string ProbeFrames()
{
    QWidget probe;
    probe.setGeometry(100, 100, 120, 80);
    probe.show();
    QElapsedTimer t;
    t.start();
    qint64 shown = 0;
    while (t.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (FramedNow(&probe))
            return {};
        // A window mapped before the window manager took the screen may be
        // left unframed: map it again.
        if (t.elapsed() - shown > 2000) {
            probe.hide();
            probe.show();
            shown = t.elapsed();
        }
        QThread::msleep(10);
    }
    return "openbox did not frame a window within 30 s";
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;

    QTemporaryDir home;
    if (home.isValid()) {
        QDir(home.path()).mkpath("config");
        QDir(home.path()).mkpath("data");
        setenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toLocal8Bit().constData(), 1);
    }
    // Declared before the application, so the application goes first.
    std::unique_ptr<WindowManagerSession> session;
    if (!listing)
        session = std::make_unique<WindowManagerSession>();
    if (session && session->Running()) {
        setenv("DISPLAY", session->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        SetWhyNoWindowManager(session ? session->WhyNot() : std::string("test listing only"));
    }
    QApplication app(argc, argv);
    // As the program runs: it ends through its own shutdown. Left on, the last window of one
    // test, destroyed a moment late, posts a quit that ends the next test's first modal loop
    // (the start-up's unpacking of the station databases, which then never opens them).
    QApplication::setQuitOnLastWindowClosed(false);
    FixNumericLocale();
    if (session && session->Running())
        SetWhyNoWindowManager(ProbeFrames());
    return RUN_ALL_TESTS();
}
