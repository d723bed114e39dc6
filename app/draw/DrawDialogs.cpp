#include "app/draw/DrawDialogs.h"

#include "app/core/modFormState.h"
#include "app/draw/DrawHost.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/Dialogs.h"

namespace DrawDialogs {

namespace {

QString AskSave(const QString& title, const QString& filter, const QString& suffix, const QString& mruKey,
                const QString& defaultName)
{
    FileDialogOptions o;
    o.title = title;
    o.filter = filter;
    o.defaultSuffix = suffix;
    o.fileName = defaultName;
    o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(mruKey.toStdString()));
    o.parent = modUtilForm::MainWindow();
    const auto path = CurrentDialogService().GetSaveFileName(o);
    return path ? *path : QString();
}

}  // namespace

QString GetGEODialog(const QString& defaultName)
{
    if (DrawHost().getGEODialog)
        return DrawHost().getGEODialog(defaultName);
    return AskSave(QStringLiteral("Save GEO File"), QStringLiteral("Maptitude Polygon File (*.geo)|*.geo"),
                   QStringLiteral("geo"), QStringLiteral("GEODialog"), defaultName);
}

QString GetKMLDialog()
{
    if (DrawHost().getKMLDialog)
        return DrawHost().getKMLDialog();
    return AskSave(QStringLiteral("Save KML File"), QStringLiteral("Keyhole Markup Language (*.kml)|*.kml"),
                   QStringLiteral("kml"), QStringLiteral("KMLDialog"), QString());
}


}  // namespace DrawDialogs
