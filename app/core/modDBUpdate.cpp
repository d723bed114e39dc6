/*
 * Compares the dates in local database file names with those of archives linked on a server's
 * listing pages. For each family the newest local file is dated first, then the listing is
 * downloaded to memory and scanned line by line for its newest link. One failed connection ends
 * the online part for the families still to come, while their local dates are still filled in. The
 * start-up check turns the four results into a single question to the user.
 */
#include "app/core/modDBUpdate.h"

#include "app/core/modDatedNames.h"
#include "app/core/modDownload.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>

namespace {
// Listing pages are small; anything larger is not a listing.
constexpr qint64 kMaxListingBytes = 4 * 1024 * 1024;

// The closing mark is searched for only after the opening one, so an earlier tag on the line
// cannot end the link. Either mark missing gives an empty string, which the caller skips.
QString firstLink(const QString& line)
{
    static const QString start = QStringLiteral("href=\"");
    static const QString end = QStringLiteral("\">");
    const int a = line.indexOf(start);
    if (a < 0)
        return {};
    const int from = a + start.size();
    const int b = line.indexOf(end, from);
    if (b < 0)
        return {};
    return line.mid(from, b - from);
}

// An empty address stays empty rather than becoming "/", because DatabaseUpdateStatus takes empty
// to mean that there is no server to ask.
QString withSlash(const QString& base)
{
    QString b = base.trimmed();
    if (!b.isEmpty() && !b.endsWith(QLatin1Char('/')))
        b += QLatin1Char('/');
    return b;
}

struct Family {
    const char* listing;
    const char* prefix;
};
// The order must match the cases of localFileOf, since one index selects both. The last two
// families share a listing page and are told apart by prefix alone.
constexpr std::array<Family, 4> kFamilies{{{"Orbalyx-FM/", ""},
                                           {"Orbalyx-AM/", "AM_"},
                                           {"Orbalyx-opt/", "ASR_"},
                                           {"Orbalyx-opt/", "AIR_"}}};

QString localFileOf(int row)
{
    switch (row) {
    case 0: return GetLatestDB(QStringLiteral("fmd"), false);
    case 1: return GetLatestDB(QStringLiteral("amd"), false);
    case 2: return GetLatestDB(QStringLiteral("rtr"), false);
    default: return GetLatestAirportDB();
    }
}

DownloadOptions listingOptions()
{
    DownloadOptions o;
    o.noCache = true;
    o.maxBytes = kMaxListingBytes;
    // Connecting gets at most 5 seconds, or less when the configured total is shorter, so an
    // absent server does not hold up the caller for the full time.
    o.connectTimeoutSec = std::min(5, Globals().gDownloadTimeoutSec);
    o.totalTimeoutSec = Globals().gDownloadTimeoutSec;
    return o;
}

// The listing's newest date; `reached` tells whether the server answered at all.
QDate latestOnline(const QString& listingUrl, const QString& prefix, bool* reached)
{
    // A number from 0 to 99999 makes the address differ between calls, so that a cache on the way
    // is unlikely to answer with an old page.
    const QString url = listingUrl + QStringLiteral("?rndkey=") +
                        QString::number(QRandomGenerator::global()->bounded(100000));
    DownloadResult r;
    const auto page = DownloadToMemory(url, listingOptions(), &r);
    // Set before the failure branch: a server that answers with an error status still counts as
    // reached, and the next family is asked.
    if (reached)
        *reached = r.connected;
    if (!page) {
        bool show = false;
        const ErrObject err(53, "Listing not received: " + url.toStdString() + " (" + r.error.toStdString() + ")",
                            "modUtils");
        modErrorTrap::ErrTrap("Module; modUtils: WhatIsLatestOnlineDB Line:4", show, err);
        return NoDateValue();
    }
    return LatestDateInListing(*page, prefix);
}
} // namespace

QDate LatestDateInListing(const QByteArray& page, const QString& prefix)
{
    // Starting from the no-date value means that only later dates can win and that an empty page
    // returns it unchanged.
    QDate best = NoDateValue();
    const QList<QByteArray> lines = page.split('\n');
    for (const QByteArray& raw : lines) {
        QString link = firstLink(QString::fromUtf8(raw));
        if (link.isEmpty())
            continue;
        if (!prefix.isEmpty()) {
            const int at = link.indexOf(prefix);
            if (at < 0)
                continue;
            // "AM_2011_Jan_05.zip" becomes "2011_Jan_05.zip", the 15 characters tested next.
            // Anything before the prefix, such as a path, is dropped too; without a prefix the
            // link must be the bare name.
            link = link.mid(at + prefix.size());
        }
        if (link.size() != 15 || !link.endsWith(QLatin1String(".zip")) || link.indexOf(QLatin1Char('_')) != 4)
            continue;
        // A name of the right shape but with an impossible date is logged and comes back as the
        // no-date value, which cannot beat best.
        const QDate d = GetDateValueFromFileName(link);
        if (d > best)
            best = d;
    }
    return best;
}

QDate WhatIsLatestOnlineDB(const QString& listingUrl, const QString& prefix)
{
    return latestOnline(listingUrl, prefix, nullptr);
}

std::array<DatabaseFamilyStatus, 4> DatabaseUpdateStatus(const QString& serverBase)
{
    std::array<DatabaseFamilyStatus, 4> rows{};
    const QString base = withSlash(serverBase);
    bool reachable = !base.isEmpty();
    for (int i = 0; i < 4; ++i) {
        auto& row = rows[i];
        row.localFile = localFileOf(i);
        // With no local file the name is empty and the no-date value results, so any archive dated
        // after it counts as newer.
        row.localDate = GetDateValueFromFileName(QFileInfo(row.localFile).completeBaseName());
        row.onlineDate = NoDateValue();
        if (reachable) {
            bool reached = true;
            row.onlineDate = latestOnline(base + QLatin1String(kFamilies[i].listing),
                                          QLatin1String(kFamilies[i].prefix), &reached);
            reachable = reached;
        }
        // Without an online answer this compares the no-date value with a local date that is never
        // earlier, so the row stays false.
        row.newer = row.onlineDate > row.localDate;
    }
    return rows;
}

bool CheckDatabaseUpdateStatus()
{
    const QString base = Globals().gUpdateServerURL;
    if (base.trimmed().isEmpty())
        return false;
    const auto rows = DatabaseUpdateStatus(base);
    const bool anyNewer = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.newer; });
    if (!anyNewer)
        return false;
    if (MsgBox(QStringLiteral("There are New Databases Available.\r\nDo you wish to update now?"),
               vbYesNo + vbQuestion, QStringLiteral("Database Update:")) == vbYes) {
        // The command runs only if a main window exists; the function returns true after either
        // answer.
        if (auto* w = MainWindow())
            w->RunItem(QStringLiteral("dbOptions"));
    }
    return true;
}
