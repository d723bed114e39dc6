// The main menu's small actions: the close-up's picture on the clipboard,
// nothing without a window, and the documentation Help > Contents finds.
#include "app/map/windows/frmDispZoom.h"
#include "app/shell/ShellToolWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ShellToolWindows, CopyMapPutsTheShownPictureOnTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(shelltools::CopyJobMapToClipboard());   // no job map open
    EXPECT_FALSE(shelltools::CopyCloseUpToClipboard());  // no close-up either
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    frmDispZoom zoom;
    QImage rough(37, 21, QImage::Format_RGB32);
    rough.fill(QColor(200, 30, 60));
    rough.setPixelColor(3, 17, Qt::blue);   // off-centre, so a flipped copy differs
    zoom.ShowRough(rough);
    ASSERT_TRUE(shelltools::CopyCloseUpToClipboard());
    const QImage got = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(got, rough);
}

TEST(ShellToolWindows, TheDocumentationIsFoundBesideTheData)
{
    const QString folder = shelltools::DocumentationFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/README.md")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/doc/first-job-3-open.png")));
}
