// Test entry point shared by every test executable: an application object
// exists for the whole run, headless: a QApplication for the tests of windows
// (built with ORBALYX_TESTMAIN_WIDGETS), a QGuiApplication for the engines'
// (fonts, images and painters need one; widgets they must not), and the
// per-user settings and data folders point into a private folder of this run so
// that no test reads or writes the real user's files.
#include "platform/tools/NumericLocale.h"

#ifdef ORBALYX_TESTMAIN_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    if (home.isValid()) {
        QDir(home.path()).mkpath("config");
        QDir(home.path()).mkpath("data");
        setenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toLocal8Bit().constData(), 1);
    }
#ifdef ORBALYX_TESTMAIN_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    FixNumericLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
