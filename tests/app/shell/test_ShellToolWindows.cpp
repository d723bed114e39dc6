// The main menu's small actions: the close-up's picture on the clipboard,
// nothing without a window, and the documentation Help > Contents finds.
#include "app/map/windows/frmDispZoom.h"
#include "app/shell/ShellToolWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/first-job-3-open.png")));
}

// The Help is a user's: the menus, the installed paths and the per-user
// folders, not the developers' build and test steps; every picture it shows
// lies beside it.
TEST(ShellToolWindows, TheHelpIsWrittenForUsers)
{
    const QString folder = shelltools::DocumentationFolder();
    ASSERT_FALSE(folder.isEmpty());
    QFile f(folder + QStringLiteral("/README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(f.readAll());
    for (const char* developer : {"scripts/", "ccache", "fuzz", "cmake", "tools/censusdb", "app/underlays"})
        EXPECT_FALSE(help.contains(QLatin1String(developer), Qt::CaseInsensitive)) << developer;
    for (const char* user : {"Options > Folders", "Help: Contents", "/usr/share/orbalyx", "/usr/bin/Quellbox01",
                             "~/.local/share/orbalyx/terrain", "~/.local/share/orbalyx/M3", "`globe`", "`fccter`"})
        EXPECT_TRUE(help.contains(QLatin1String(user))) << user;
    const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    int pictures = 0;
    for (auto m = picture.globalMatch(help); m.hasNext(); ++pictures)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + m.next().captured(1))) << pictures;
    EXPECT_GE(pictures, 6);
}
