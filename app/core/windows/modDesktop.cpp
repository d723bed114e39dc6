#include "app/core/windows/modDesktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWidget>

bool OpenThisDoc(QWidget* owner, const QString& fileOrAddress, const QString& parameters)
{
    (void)owner;
    const QString target = fileOrAddress.trimmed();
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters));
    const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void SetTopMostForm(QWidget* form, bool topMost)
{
    if (!form || form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost)
        return;
    // Changing a window flag hides the window; it is shown again where it was,
    // without taking the focus from the window that has it.
    const bool visible = form->isVisible();
    const QRect geometry = form->geometry();
    const bool noActivate = form->testAttribute(Qt::WA_ShowWithoutActivating);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    form->setGeometry(geometry);
    if (visible) {
        form->setAttribute(Qt::WA_ShowWithoutActivating, true);
        form->show();
        form->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}
