// Test entry point shared by every test executable: a QApplication exists for
// the whole run (windows, fonts and painters need one), headless, and the
// per-user settings and data folders point into a private folder of this run so
// that no test reads or writes the real user's files.
#include "platform/tools/NumericLocale.h"

#include <QApplication>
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
    QApplication app(argc, argv);
    FixNumericLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
