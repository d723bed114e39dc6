#include "platform/tools/ProgramIcon.h"

#include "platform/tools/ResourcePath.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

QIcon ProgramIcon()
{
    const QDir icons(QString::fromStdString((ResourceFolder() / "icons").string()));
    QIcon icon;
    for (const char* name : {"orbalyx-128.png", "orbalyx-48.png"}) {
        // Read here rather than left to QIcon, which takes a missing or damaged
        // file as an icon and shows nothing.
        const QPixmap pixmap(icons.filePath(QString::fromLatin1(name)));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

bool InstallProgramIcon()
{
    if (!QGuiApplication::windowIcon().isNull())
        return true;
    const QIcon icon = ProgramIcon();
    if (icon.isNull())
        return false;
    QGuiApplication::setWindowIcon(icon);
    return true;
}
