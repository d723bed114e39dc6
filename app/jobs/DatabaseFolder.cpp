#include "app/jobs/DatabaseFolder.h"

#include "app/core/modDatedNames.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/TextNumber.h"
#include "platform/tools/XmlStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <cmath>
#include <vector>

namespace {

bool isDatedArchiveName(const QString& s)
{
    return s.size() == 15 && s.endsWith(QLatin1String(".zip")) && s.indexOf(QLatin1Char('_')) == 4;
}

}  // namespace

QString ReadFromXML(const QString& file, const QString& key)
{
    try {
        if (!QFileInfo(file).isFile())
            throw ErrObject(53, "File not found: " + file.toStdString(), "modUtils.ReadFromXML");
        XmlStore store;
        store.Load(file);
        return store.GetValue(key);
    } catch (...) {
        bool show = false;
        modErrorTrap::ErrTrap("Module; modUtils: ReadFromXML Line:1", show, std::current_exception());
        return {};
    }
}

QString NewestDatabase(const QString& searchText, const QString& listFile)
{
    try {
        const QString countKey = QStringLiteral("Data/Zorvane/count");
        const QString countText = ReadFromXML(listFile, countKey).trimmed();
        // The count is one number as a whole, halves to even; none (an empty count) is no entry.
        // A count that only begins with a number ("2abc") is told, not read as its head.
        const textnumber::Reading count = textnumber::Read(countText.toStdString());
        if (!count.ok() && count.fault != textnumber::Fault::Empty)
            throw ErrObject(13,
                            QStringLiteral("Type mismatch: %1 \"%2\" %3")
                                .arg(countKey, countText, QString::fromStdString(textnumber::Said(count.fault)))
                                .toStdString(),
                            "frmMain.NewestDatabase");
        const double n = std::nearbyint(count.value);
        if (n < 1)
            return {};
        if (n > 32767)
            throw ErrObject(6, "Overflow", "frmMain.NewestDatabase");
        struct Entry {
            QString link;
            QDate date;
        };
        std::vector<Entry> list;
        for (int i = 1; i <= static_cast<int>(n); ++i) {
            const QString link = ReadFromXML(listFile, QStringLiteral("Data/Zorvane/link%1").arg(i));
            if (!searchText.isEmpty()) {
                if (link.contains(searchText))
                    list.push_back({link, GetDateValueFromFileName(link.right(15))});
            } else if (isDatedArchiveName(link)) {
                list.push_back({link, GetDateValueFromFileName(link)});
            }
        }
        // Stable: entries of equal date keep their list order, so the later
        // one ends last.
        std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
        return list.empty() ? QString() : list.back().link;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmMain:NewestDatabase:2", show, std::current_exception());
        return {};
    }
}

void CleanupDatabaseFolder()
{
    int step = 1;
    try {
        const QString dbFolder = Globals().DatabaseFolder;
        if (dbFolder.isEmpty() || !QDir(dbFolder).exists())
            throw ErrObject(76, "Path not found: " + dbFolder.toStdString(), "frmMain.CleanupDatabaseFolder");
        const QString archive = QDir(dbFolder).filePath(QStringLiteral("archive"));
        FileTools::CheckFolder(archive);
        step = 2;
        const QStringList endings{QStringLiteral(".fmd"), QStringLiteral("_Structure.rtr"),
                                  QStringLiteral("_Airport.mdb"), QStringLiteral(".amd")};
        for (const QString& ending : endings) {
            QString newest = GetLatestDB(ending, false);
            if (newest.isEmpty()) {
                const QString archived = GetLatestDB(ending, true);
                if (!archived.isEmpty() && QFileInfo(archived).isFile()) {
                    const QString back = QDir(dbFolder).filePath(QFileInfo(archived).fileName());
                    FileTools::MoveFile(archived, back, false);
                    newest = back;
                }
            }
            if (newest.isEmpty())
                continue;
            const QDate cutoff = GetDateValueFromFileName(QFileInfo(newest).fileName().left(11));
            const bool fm = ending == QLatin1String(".fmd");
            const QString endingLower = ending.toLower();
            // Listed first, moved after: each file present at the start is examined once.
            const QFileInfoList files = QDir(dbFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QFileInfo& f : files) {
                try {
                    const QString ext = f.suffix().toLower();
                    bool member = false;
                    if (fm)
                        member = (ext == QLatin1String("fmd") || ext == QLatin1String("pat") ||
                                  ext == QLatin1String("fam")) &&
                                 !f.fileName().contains(QLatin1String("StdFMAnt"));
                    else
                        member = endingLower.contains(ext);
                    if (!member)
                        continue;
                    // Only issues named by the program's own dated naming move;
                    // a file of the user's without a date stays where it is.
                    if (!ParseDatedName(f.fileName()).isValid())
                        continue;
                    if (!(GetDateValueFromFileName(f.fileName().left(11)) < cutoff))
                        continue;
                    // An issue already archived is kept as it is: nothing in
                    // the archive is deleted to make room for a second copy.
                    const QString target = QDir(archive).filePath(f.fileName());
                    if (QFileInfo::exists(target))
                        continue;
                    FileTools::MoveFile(f.filePath(), target, false);
                } catch (const std::exception&) {
                    // The file stays where it is; the scan goes on.
                }
            }
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmMain:CleanupDatabaseFolder:" + std::to_string(step), show, std::current_exception());
    }
}
