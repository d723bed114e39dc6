#include "app/core/modUtils.h"
#include "app/export/MarkerExport.h"
#include "app/export/StationTableExport.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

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
    StationTable headOnly;
    headOnly.columns = t.columns;
    EXPECT_EQ(StationTableCsvLines(headOnly), QStringList{lines[0]});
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
    EXPECT_EQ(StationLatLonLines(keys, job),
              (QStringList{QString::fromLatin1(kLatLonHead), QStringLiteral("41,-97,\"KB;B\",12, 1, 1"),
                           QStringLiteral("40.5826123456789,-96.6211,\"WAAA-FM\",12, 1, 1")}));
    EXPECT_TRUE(QString::fromLatin1(kLatLonHead).contains(QLatin1String("NAD 83")));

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

// A TV job's station list keeps its NAD 83 site under lat83/lon83 beside the
// NAD 27 one: the file holds the NAD 83 figures, which the markers read back.
TEST(StationTableExport, ATVJobsStationsAreWrittenAtTheirNad83Sites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString job = dir.filePath(QStringLiteral("job.tdb"));
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Execute("CREATE TABLE tempdisplay (application_id INTEGER, fac_callsign TEXT, lat83 REAL, lon83 REAL, "
                  "lat27 REAL, lon27 REAL)");
        // WLED-TV: 44 21 10.0 N, 71 44 13.0 W in NAD 83; its NAD 27 longitude 71 44 15 W.
        d.Execute("INSERT INTO tempdisplay VALUES (7, 'WLED-TV', 44.3527778, -71.7369444, 44.3527, -71.7375)");
        d.Execute("CREATE TABLE markers (name TEXT, lat INTEGER, lon INTEGER, ShowDot INTEGER, ShowRing INTEGER)");
    }
    EXPECT_EQ(StationLatLonLines({7}, job), (QStringList{QString::fromLatin1(kLatLonHead),
                                                          QStringLiteral("44.3527778,-71.7369444,\"WLED-TV\",12, 1, 1")}));
    const QString out = dir.filePath(QStringLiteral("tv.txt"));
    ASSERT_TRUE(ExportJobGridtoLatLonFile(out, {7}, job));
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(out.toStdString(), job.toStdString()), 1);
}

// DMS text of the station tables to decimal degrees, hand-worked:
// 40 + 34/60 + 58/3600 = 40.5827778; south and west negative; the seconds'
// decimals set the precision written.
TEST(StationTableExport, DmsTextToDecimalDegrees)
{
    struct Case {
        const char* text;
        bool reads;
        double degrees;
        int decimals;
    };
    const Case cases[] = {
        {"N40:34:58", true, 40.5827778, 4},    {"W96:37:16", true, -96.6211111, 4},
        {"W 96:37:16.3", true, -96.6211944, 5}, {"S 1:02:03", true, -1.0341667, 4},
        {"E 7:30:00.25", true, 7.5000694, 6},   {"N40:60:00", false, 0, 0},
        {"E181:00:00", false, 0, 0},            {"N91:00:00", false, 0, 0},
        {"40:34:58", false, 0, 0},              {"KNTK", false, 0, 0},
    };
    for (const Case& c : cases) {
        int decimals = -1;
        const auto d = DmsDegrees(QString::fromLatin1(c.text), decimals);
        ASSERT_EQ(d.has_value(), c.reads) << c.text;
        if (!d)
            continue;
        EXPECT_NEAR(*d, c.degrees, 5e-8) << c.text;
        EXPECT_EQ(decimals, c.decimals) << c.text;
    }
}

// Unknowns stay empty and single-precision values lose their noise; large
// whole numbers (keys) keep every digit.
TEST(StationTableExport, CellsOfUnknownsAndSinglePrecision)
{
    EXPECT_EQ(TableCell(-9999.0), QStringLiteral(" "));
    EXPECT_EQ(TableCell(QStringLiteral("-9,999.")), QStringLiteral(" "));
    EXPECT_EQ(TableCell(static_cast<double>(71.1f)), QStringLiteral("71.1"));
    EXPECT_EQ(TableCell(static_cast<double>(0.35f)), QStringLiteral("0.35"));
    EXPECT_EQ(TableCell(16777217.0), QStringLiteral("16777217"));
    EXPECT_EQ(TableCell(33554436.0), QStringLiteral("33554436"));  // exact in single precision too
    EXPECT_EQ(TableCell(12.3456789012345678), QStringLiteral("12.3456789012346"));
    EXPECT_EQ(TableCell(-9998.5), QStringLiteral("-9998.5"));
}

TEST(StationTableExport, AnAMTableSpellsOutItsStatusAndQAndKeepsExactPositions)
{
    StationTable t;
    t.columns = {QStringLiteral("Callsign"), QStringLiteral("Status"), QStringLiteral("Q Factor"),
                 QStringLiteral("Latitude (NAD27)"), QStringLiteral("Longitude (NAD27)")};
    // KFOR's site to 0.1 second: 40 49 15.3 N, 96 37 55.4 W, shown to whole
    // seconds in the table.
    const double lat = 40 + 49 / 60.0 + 15.3 / 3600.0, lon = -(96 + 37 / 60.0 + 55.4 / 3600.0);
    t.rows = {{QStringLiteral("KFOR"), QStringLiteral("Licen"), QStringLiteral("-9,999."), QStringLiteral("N40:49:15"),
               QStringLiteral("W096:37:55")},
              {QStringLiteral("KXYZ"), QStringLiteral("CP"), 12.5, QStringLiteral("N41:00:00"),
               QStringLiteral("W097:00:00")}};
    t.am = true;
    t.exactDegrees.insert(QStringLiteral("Latitude (NAD27)"), {lat, std::nan("")});
    t.exactDegrees.insert(QStringLiteral("Longitude (NAD27)"), {lon, std::nan("")});
    const QStringList lines = StationTableCsvLines(t);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("KFOR,Licensed,None,N40:49:15,40.820917,W096:37:55,-96.632056"));
    // Without a known position the DMS text gives its own four places.
    EXPECT_EQ(lines[2], QStringLiteral("KXYZ,CP,12.5,N41:00:00,41.0000,W097:00:00,-97.0000"));
    // An FM table keeps its words and its blank for an unknown number.
    t.am = false;
    EXPECT_EQ(StationTableCsvLines(t)[1], QStringLiteral("KFOR,Licen, ,N40:49:15,40.820917,W096:37:55,-96.632056"));
}
