/*
 * Checks the report window three ways: as pixels on the screen, as a PDF written by PrintToPdf,
 * and as the file question that Ctrl+P raises. The tests work in temporary folders and count the
 * files there, so a stray or leftover file shows up as a failure. The key test also sets the
 * program-wide job path and file question start, and resets both once the question has been seen.
 */
#include "components/am/skywave/windows/frmRMSReport.h"

#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "tests/testmain/FileQuestionSeen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using amengines::frmRMSReport;

// The page: a black border half an inch in from the edges of an 11 by 8.5
// inch sheet and the heading centred at the top, on white.
TEST(frmRMSReport, ShowsThePageWithoutPrinting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    // The working folder is moved to the empty one so that a file written under a relative path
    // would be found. It is moved back before the temporary folder is removed.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    frmRMSReport w;
    w.show();
    const QImage img = w.grab().toImage();
    QDir::setCurrent(before);
    // Opening writes nothing anywhere it could reach.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    EXPECT_EQ(w.windowTitle(), "RMS Report");
    ASSERT_EQ(img.size(), QSize(733, 566));
    // Turns inches on the 11 by 8.5 sheet into pixels of the grabbed image: 0.5 inch across is 0.5
    // / 11 * 733, pixel 33.
    const auto x = [&](double in) { return int(in / 11 * img.width()); };
    const auto y = [&](double in) { return int(in / 8.5 * img.height()); };
    // Looks at a 3 by 3 block, because rounding inches to whole pixels can miss a thin line by
    // one.
    auto darkNear = [&](int px, int py) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(img.pixel(px + dx, py + dy)) < 64)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkNear(x(0.5), y(4)));   // left border
    EXPECT_TRUE(darkNear(x(10.5), y(4)));  // right border
    EXPECT_TRUE(darkNear(x(5), y(8)));     // bottom border
    EXPECT_EQ(qGray(img.pixel(x(5.5), y(5))), 255);  // inside the page
    EXPECT_EQ(qGray(img.pixel(x(0.2), y(4))), 255);  // outside the border
    // Counts dark pixels instead of comparing an image, so the test does not hang on one font. The
    // band starts at 0.55 inch to keep the top border at 0.5 out of the count.
    int headingInk = 0;
    for (int px = x(3); px < x(8); ++px)
        for (int py = y(0.55); py < y(0.9); ++py)
            headingInk += qGray(img.pixel(px, py)) < 128;
    EXPECT_GT(headingInk, 20);
}

TEST(frmRMSReport, PrintsALandscapeLetterPdfOnRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    frmRMSReport w;
    const QString path = dir.filePath(QStringLiteral("rms.pdf"));
    // An older file stands at the path, so printing must replace it; the single file counted at
    // the end shows that nothing was left beside it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();

    QString reason;
    ASSERT_TRUE(w.PrintToPdf(path, &reason)) << reason.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Letter turned landscape: 11 by 8.5 inches, 792 by 612 points.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 792.000000 612.000000]"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(frmRMSReport, APdfThatCannotBeWrittenLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    frmRMSReport w;
    // An empty path, a path in a folder that does not exist, and a path that is itself a folder.
    // The missing folder must not be created either, which is why folders are counted below.
    struct Case {
        QString path;
    } cases[] = {{QString()}, {dir.filePath(QStringLiteral("missing/rms.pdf"))}, {dir.path()}};
    for (const Case& c : cases) {
        QString reason;
        EXPECT_FALSE(w.PrintToPdf(c.path, &reason)) << c.path.toStdString();
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// Ctrl+P with a job open asks where to put the PDF in the job's folder,
// proposing the job's name, as the program's other saves do.
TEST(frmRMSReport, PrintByTheKeyAsksInTheJobsFolderWithTheJobsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Jobs/Watertown")));
    const QString job = dir.filePath(QStringLiteral("Jobs/Watertown/Watertown.fmj"));
    QFile(job).open(QIODevice::WriteOnly);
    Globals().gJobFilePath = job;
    modFileDialogs::StartEveryFileQuestionInTheJobsFolder();
    frmRMSReport w;
    w.show();
    w.activateWindow();
    // Activation arrives through the event loop, and the shortcut needs an active window, so
    // events are run until it comes or 200 rounds have passed.
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &w);
    const FileQuestionSeen seen = SeeFileQuestion([&] { QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier); });
    // Both globals are reset before the checks below, since a failed ASSERT returns at once and
    // would leave them set for later tests.
    SetFileQuestionStart(nullptr);
    Globals().gJobFilePath.clear();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder.toStdString(), QFileInfo(job).absolutePath().toStdString());
    EXPECT_EQ(seen.name.toStdString(), "Watertown.pdf");
    // Asking alone must not write the PDF.
    EXPECT_TRUE(QDir(QFileInfo(job).absolutePath()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}
