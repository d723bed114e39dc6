#include "tests/integration/windows/CrawlStudy.h"

#include "app/am/AMContourGroup.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourFile.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/TVContourFile.h"
#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawLayer.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <vector>

namespace crawlstudy {
namespace {

QString Digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

// A group's records as its file holds them, without the file's heading
// (which carries the moment it was made).
template <class Record, class Bytes>
QString RecordsDigest(const std::vector<Record>& records, Bytes bytesOf)
{
    const QString path = QStringLiteral("state.ctr");
    const QByteArray all = bytesOf(records, path);
    const qsizetype heading = bytesOf(std::vector<Record>{}, path).size();
    return QStringLiteral("%1 records %2").arg(records.size()).arg(Digest(all.mid(heading)));
}

// Each group by name in collection order.
template <class Groups, class Bytes>
void ContourGroups(const Groups& groups, const QString& service, Bytes bytesOf, std::map<QString, QString>& out)
{
    QStringList names;
    for (int i = 1; i <= groups.Count(); ++i) {
        const auto& g = groups.Item(i);
        if (!g)
            continue;
        names << g->Name;
        out[QStringLiteral("the %1 contour group \"%2\"").arg(service, g->Name)] = RecordsDigest(g->Records(), bytesOf);
    }
    out[QStringLiteral("the %1 contour groups").arg(service)] = names.join(QStringLiteral(", "));
}

// A database's tables, each its rows and a digest of their values, read
// again only when the file (or its write-ahead log) changed.
struct TablesSeen {
    QString stamp;
    std::map<QString, QString> tables;
};

// The files' sizes and times, and the database's change counter (its
// header's 4 bytes at offset 24, counted up by each write to the file): two
// writes within a millisecond leave the time as it was.
QString FileStamp(const QString& path)
{
    QString stamp;
    for (const QString& p : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-journal")}) {
        const QFileInfo f(p);
        if (f.exists())
            stamp += QStringLiteral("%1:%2:%3;").arg(p).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        stamp += QString::fromLatin1(file.read(28).mid(24).toHex());
    return stamp;
}

void Tables(const QString& path, const QString& which, std::map<QString, QString>& out)
{
    static std::map<QString, TablesSeen> seen;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    TablesSeen& s = seen[path];
    const QString stamp = FileStamp(path);
    if (stamp != s.stamp) {
        try {
            std::map<QString, QString> read;
            db::Database d(path, db::OpenMode::ReadOnly);
            for (const QString& table : d.Tables()) {
                // The station list the job's search found (tempdisplay) and
                // the digest it is stored under are found again from the job
                // whenever the station table is refreshed (a window's unload
                // asks for that): what is shown of the job, not what it holds.
                if (table.compare(QLatin1String("tempdisplay"), Qt::CaseInsensitive) == 0 ||
                    table.compare(QLatin1String("station_list_digest"), Qt::CaseInsensitive) == 0)
                    continue;
                db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM ") + db::Database::QuoteIdentifier(table));
                QCryptographicHash h(QCryptographicHash::Sha1);
                long rows = 0;
                while (st.Step()) {
                    ++rows;
                    for (int c = 0; c < st.ColumnCount(); ++c) {
                        const QVariant v = st.GetValue(c);
                        h.addData(v.isNull() ? QByteArrayLiteral("\x01") : v.toString().toUtf8());
                        h.addData(QByteArray(1, '\0'));
                    }
                }
                read[table] = QStringLiteral("%1 rows %2").arg(rows).arg(QString::fromLatin1(h.result().toHex().left(16)));
            }
            s.tables = std::move(read);
            s.stamp = stamp;
        } catch (const std::exception&) {
            // Being written at this moment: what was read before stands,
            // and the file is read again next time.
        }
    }
    for (const auto& [table, rows] : s.tables)
        out[QStringLiteral("the %1's table %2").arg(which, table)] = rows;
}

}  // namespace

std::map<QString, QString> JobModel()
{
    std::map<QString, QString> out;
    ContourGroups(ContourEngine().gContourGroups, QStringLiteral("FM"),
                  [](const std::vector<FMContourInfo>& r, const QString& p) { return ContourFileBytes(r, p, false); }, out);
    ContourGroups(TVContourEngine().gTVContourGroups, QStringLiteral("TV"),
                  [](const std::vector<TVContourInfo>& r, const QString& p) { return TVContourFileBytes(r, p, false); }, out);
    {
        QStringList names;
        for (const auto& g : AMContours().groups) {
            if (!g)
                continue;
            names << g->Name;
            out[QStringLiteral("the AM contour group \"%1\"").arg(g->Name)] = RecordsDigest(
                g->Records(), [](const std::vector<AMContourInfo>& r, const QString& p) { return AMContourFileBytes(r, p, false); });
        }
        out[QStringLiteral("the AM contour groups")] = names.join(QStringLiteral(", "));
    }
    PolyGroupCollection& polys = gPolyGroups();
    for (int i = 1; i <= polys.Count(); ++i) {
        const auto& g = polys.Item(i);
        if (!g)
            continue;
        QByteArray bytes;
        for (const auto& p : g->Polygons) {
            if (!p)
                continue;
            bytes += QByteArray::number(p->ZeroLat(), 'f', 7) + ' ' + QByteArray::number(p->ZeroLon(), 'f', 7) + ':';
            for (const auto& pt : p->RawPoints())
                bytes += QByteArray::number(pt[0]) + ',' + QByteArray::number(pt[1]) + ' ';
            bytes += ';';
        }
        out[QStringLiteral("the polygon group \"%1\"").arg(g->Name)] =
            QStringLiteral("%1 polygons %2").arg(g->Polygons.size()).arg(Digest(bytes));
    }
    Tables(Globals().gJobDBPath, QStringLiteral("job database"), out);
    Tables(Globals().gLocalWorkDBPath, QStringLiteral("local database"), out);
    return out;
}

}  // namespace crawlstudy
