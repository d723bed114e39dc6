#include "app/dbeditor/modOptionsDB.h"

#include "app/core/modDBUpdate.h"
#include "app/core/modDatedNames.h"
#include "app/core/modDownload.h"
#include "platform/tools/Archiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>

namespace modOptionsDB {

namespace {
// Listing pages are small; anything larger is not a listing.
constexpr qint64 kMaxListingBytes = 4 * 1024 * 1024;

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}
}  // namespace

const std::array<Family, 4>& Families()
{
    static const std::array<Family, 4> rows{
        {{"Orbalyx-FM", ""}, {"Orbalyx-AM", "AM_"}, {"Orbalyx-opt", "ASR_"}, {"Orbalyx-opt", "AIR_"}}};
    return rows;
}

QString LocalFileOf(int row)
{
    switch (row) {
    case 0: return GetLatestDB(QStringLiteral("fmd"), false);
    case 1: return GetLatestDB(QStringLiteral("amd"), false);
    case 2: return GetLatestDB(QStringLiteral("rtr"), false);
    default: return GetLatestAirportDB();
    }
}

QDate LocalDateOf(const QString& filePath)
{
    if (filePath.isEmpty())
        return NoDateValue();
    return GetDateValueFromFileName(QFileInfo(filePath).completeBaseName());
}

QString DateText(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy"));
}

QString ArchiveName(const QString& prefix, const QDate& date)
{
    return prefix + QLocale::c().toString(date, QStringLiteral("yyyy_MMM_dd")) + QStringLiteral(".zip");
}

QString WithSlash(const QString& base)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b.isEmpty() ? b : b + QLatin1Char('/');
}

std::array<QDate, 4> FetchOnlineDates(const QString& serverBase, int timeoutSec, const std::atomic<bool>* cancel)
{
    std::array<QDate, 4> dates;
    dates.fill(NoDateValue());
    const QString base = WithSlash(serverBase);
    if (base.isEmpty())
        return dates;
    DownloadOptions o;
    o.noCache = true;
    o.maxBytes = kMaxListingBytes;
    o.totalTimeoutSec = std::max(timeoutSec, 1);
    o.connectTimeoutSec = std::min(o.totalTimeoutSec, 5);
    o.cancel = cancel;
    for (int i = 0; i < 4; ++i) {
        if (cancelled(cancel))
            break;
        // A random key so no cache on the way answers with an old page.
        const QString url = base + QLatin1String(Families()[i].folderWord) + QStringLiteral("/?rndkey=") +
                            QString::number(QRandomGenerator::global()->bounded(100000));
        DownloadResult r;
        const auto page = DownloadToMemory(url, o, &r);
        if (page)
            dates[i] = LatestDateInListing(*page, QLatin1String(Families()[i].prefix));
        else if (!r.connected)
            break;   // the server is not there: do not wait for it three more times
    }
    return dates;
}

UpdateResult DownloadAndUnpack(const QString& url, const QString& archivePath, const QString& folder,
                               int timeoutSec, const std::atomic<bool>* cancel)
{
    UpdateResult result;
    QFile::remove(archivePath);
    DownloadOptions o;
    // Archives are large: the whole transfer may take ten listing time-outs.
    o.connectTimeoutSec = std::clamp(timeoutSec, 1, 10);
    o.totalTimeoutSec = std::max(timeoutSec, 1) * 10;
    o.cancel = cancel;
    const DownloadResult d = DownloadToFile(url, archivePath, o);
    if (!d.ok) {
        result.detail = url + QStringLiteral(": ") + d.error;
        if (cancelled(cancel))
            result.outcome = UpdateOutcome::Cancelled;
        else if (d.error == QLatin1String("Error opening Internet connection"))
            result.outcome = UpdateOutcome::NoConnection;
        else
            result.outcome = UpdateOutcome::DownloadFailed;
        return result;
    }
    if (cancelled(cancel)) {
        QFile::remove(archivePath);
        result.outcome = UpdateOutcome::Cancelled;
        return result;
    }
    try {
        Archiver zip;
        const QDir into(folder);
        for (const ArchiveEntry& e : zip.List(archivePath)) {
            if (!e.isFolder && QFileInfo::exists(into.filePath(e.name)))
                throw std::runtime_error("already in the database folder: " + e.name.toStdString());
        }
        zip.Unpack(archivePath, folder);
        result.outcome = UpdateOutcome::Done;
    } catch (const std::exception& e) {
        result.outcome = UpdateOutcome::UnpackFailed;
        result.detail = archivePath + QStringLiteral(": ") + QString::fromStdString(e.what());
    }
    QFile::remove(archivePath);
    return result;
}

}  // namespace modOptionsDB
