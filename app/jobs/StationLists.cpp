/*
 * Finds a key's flag in a comma-separated text file. The two public checks differ only in the
 * setting that names their list; both go through lookup, which logs a failure and answers with an
 * empty string, while LookupListFlag called directly lets its error reach the caller.
 */
#include "app/jobs/StationLists.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QString lookup(const char* settingKey, const char* where, const QString& key)
{
    try {
        const QString path = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Settings"),
                                                   QString::fromLatin1(settingKey), QString());
        return LookupListFlag(path, key);
    } catch (...) {
        bool show = false;
        modErrorTrap::ErrTrap(std::string("Module; modFMdb: ") + where + " Line:4", show, std::current_exception());
        return {};
    }
}

}  // namespace

QString LookupListFlag(const QString& listPath, const QString& key)
{
    // A blank key must stop here, since an empty line in the list yields an empty first field and
    // would match it.
    if (key.trimmed().isEmpty() || listPath.isEmpty() || !QFileInfo(listPath).isFile())
        return {};
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ErrObject(75, "Path/File access error: " + listPath.toStdString(), "modFMdb");
    // ANSI text: Windows-1252, which Latin-1 matches for every printable key.
    QStringDecoder decode(QStringDecoder::Latin1);
    const QString text = decode(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','));
        // The fields are trimmed but the key is not, so " 5" matches nothing; for key "5" the line
        // "5 , Y, x" gives "Y".
        if (fields.value(0).trimmed() == key)
            return fields.value(1).trimmed();
    }
    return {};
}

QString CheckExclude(const QString& key) { return lookup("ExcludeList", "CheckExclude", key); }
QString CheckFIDFlag(const QString& key) { return lookup("FIDFlagList", "CheckFIDFlag", key); }
