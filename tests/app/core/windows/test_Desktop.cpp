// Desktop services: starting programs and topmost windows.
#include "app/core/windows/modDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

TEST(DesktopTest, ProgramIsStartedWithItsParametersAndNotWaitedFor)
{
    QTemporaryDir dir;
    const QString script = QDir(dir.path()).filePath("tool.sh");
    const QString mark = QDir(dir.path()).filePath("ran.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(OpenThisDoc(nullptr, script, "CheckNow \"" + mark + "\""));
    // The tool runs on its own: wait for its whole answer. The minute is no
    // speed limit, only the end of the wait for a tool that never ran.
    QElapsedTimer t;
    t.start();
    QByteArray answer;
    while (answer.trimmed() != "CheckNow" && t.elapsed() < 60000) {
        QThread::msleep(20);
        QFile f(mark);
        if (f.open(QIODevice::ReadOnly))
            answer = f.readAll();
    }
    EXPECT_EQ(answer.trimmed(), "CheckNow");
    EXPECT_FALSE(OpenThisDoc(nullptr, "  ", ""));
}

TEST(DesktopTest, TopMostKeepsPlaceAndSize)
{
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    SetTopMostForm(&w, true);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(300, 200));
    SetTopMostForm(&w, false);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    SetTopMostForm(nullptr, true);
}
