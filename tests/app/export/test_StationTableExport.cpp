#include "app/core/modUtils.h"
#include "app/export/MarkerExport.h"
#include "app/export/StationTableExport.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stationexport;

namespace {

QByteArray ReadTableExport(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(StationTableExport, CsvKeepsTheTableAndQuotesWhatNeedsIt)
{
    StationTable t;
    t.columns = {QStringLiteral("Call"), QStringLiteral("ERP, kW"), QStringLiteral("Dist"), QStringLiteral("application_id")};
    t.rows = {
        {QStringLiteral("\u00a4WAAA"), 100.0, 12.3456789012345678, 1234},
        {QStringLiteral("\u00bbK\u00bbBB"), QVariant(), 0.1 + 0.2, 5},
        {QStringLiteral("Say \"hi\", there"), -0.5, 30.0, 6},
    };
    const QStringList lines = StationTableCsvLines(t);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Call,\"ERP, kW\",Dist,application_id"));
    EXPECT_EQ(lines[1], QStringLiteral("WAAA,100,12.3456789012346,1234"));   // the hidden mark dropped
    // The highlight mark goes only at the front; an empty value is one blank.
    EXPECT_EQ(lines[2], QStringLiteral("K\u00bbBB, ,0.3,5"));
    EXPECT_EQ(lines[3], QStringLiteral("\"Say \"\"hi\"\", there\",-0.5,30,6"));

    // No rows: the head line alone; no columns: nothing at all.
    EXPECT_EQ(StationTableCsvLines(StationTable{t.columns, {}}), QStringList{lines[0]});
    EXPECT_TRUE(StationTableCsvLines(StationTable{}).isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("t.csv"));
    EXPECT_FALSE(ExportJobToCSV(QStringLiteral("a.cs"), t));   // 4 characters: nothing
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(ExportJobToCSV(out, t));
    QLocale::setDefault(saved);
    EXPECT_EQ(ReadTableExport(out), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

TEST(StationTableExport, LatLonLinesReadBackAsMarkers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString job = dir.filePath(QStringLiteral("job.tdb"));
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Execute("CREATE TABLE tempdisplay (application_id INTEGER, fac_callsign TEXT, lat REAL, lon REAL)");
        d.Execute("INSERT INTO tempdisplay VALUES (11, ' WAAA-FM ', 40.5826123456789, -96.6211)");
        d.Execute("INSERT INTO tempdisplay VALUES (12, '\u00bbKB,B', 41, -97)");
        d.Execute("CREATE TABLE markers (name TEXT, lat INTEGER, lon INTEGER, ShowDot INTEGER, ShowRing INTEGER)");
    }
    // Table order, not database order; a key the job does not hold is left out.
    const std::vector<std::int32_t> keys{12, 99, 11};
    EXPECT_EQ(StationLatLonLines(keys, job), (QStringList{QStringLiteral("41,-97,\"KB;B\",12, 1, 1"),
                                                          QStringLiteral("40.5826123456789,-96.6211,\"WAAA-FM\",12, 1, 1")}));

    const QString out = dir.filePath(QStringLiteral("stations.txt"));
    EXPECT_FALSE(ExportJobGridtoLatLonFile(QStringLiteral("s.tx"), keys, job));
    ASSERT_TRUE(ExportJobGridtoLatLonFile(out, keys, job));
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(out.toStdString(), job.toStdString()), 2);
    const auto markers = markerexport::ReadJobMarkers(job);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].name, QStringLiteral("KB;B"));
    EXPECT_EQ(markers[1].name, QStringLiteral("WAAA-FM"));
    EXPECT_NEAR(markers[1].lat, 40.5826, 1e-4);

    // No station: an empty file. A job without the station list: no line.
    const QString empty = dir.filePath(QStringLiteral("none.txt"));
    ASSERT_TRUE(ExportJobGridtoLatLonFile(empty, {}, job));
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    const QString bare = dir.filePath(QStringLiteral("bare.tdb"));
    db::Database(bare, db::OpenMode::ReadWriteCreate).Execute("CREATE TABLE other (x INTEGER)");
    EXPECT_TRUE(StationLatLonLines(keys, bare).isEmpty());
    EXPECT_ANY_THROW(StationLatLonLines(keys, dir.filePath(QStringLiteral("missing.tdb"))));
}
