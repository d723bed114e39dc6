// The work behind the database options dialog that needs no window: the four
// database families it watches, the names and dates it shows, and the two
// network jobs (reading the update server's listings, fetching and unpacking
// one archive). The network jobs touch no widget and no global, so the dialog
// runs them on a worker thread and can abandon them through a flag.
#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <atomic>

namespace modOptionsDB {

// One watched family: the folder word of its listing on the update server and
// the prefix of its archive names ("" for the FM master database).
struct Family {
    const char* folderWord;
    const char* prefix;
};
// Rows 0..3: FM master, AM master, antenna structure, airport databases.
const std::array<Family, 4>& Families();

// The newest local file of the row in the database folder ("" when none).
QString LocalFileOf(int row);
// The date a local file's base name carries; the no-date value when none.
QDate LocalDateOf(const QString& filePath);

// "15 Jan 2009": the date as the status rows show it, in English whatever the
// user's locale.
QString DateText(const QDate& date);
// The archive of a family for a date: prefix + "yyyy_Mmm_dd.zip".
QString ArchiveName(const QString& prefix, const QDate& date);
// The server's base address with exactly one "/" at its end ("" stays "").
QString WithSlash(const QString& base);

// The newest archive date listed for each row (the no-date value when the
// listing cannot be fetched or links no suitable archive). Each request is
// bounded by `timeoutSec`; once the server cannot be reached at all, or the
// flag is set, the remaining rows are not asked.
std::array<QDate, 4> FetchOnlineDates(const QString& serverBase, int timeoutSec, const std::atomic<bool>* cancel);

enum class UpdateOutcome { Done, NoConnection, DownloadFailed, UnpackFailed, Cancelled };
struct UpdateResult {
    UpdateOutcome outcome = UpdateOutcome::DownloadFailed;
    QString detail;   // for the error log
};

// Fetches the archive at `url` to `archivePath` and extracts every file of it
// into `folder`. The archive file is removed afterwards whatever happened.
// Nothing is written into the folder unless the whole archive is sound: an
// entry escaping the folder, a damaged archive or an entry whose name is
// already taken in the folder refuses the archive whole (existing databases
// are never overwritten by an update).
UpdateResult DownloadAndUnpack(const QString& url, const QString& archivePath, const QString& folder,
                               int timeoutSec, const std::atomic<bool>* cancel);

}  // namespace modOptionsDB
