/*
 * Builds small job databases with a markers table, exports the markers to a text file and checks
 * its exact bytes, then imports that file into a second job and reads the markers back. The
 * helpers open the database by path for each step and close it on return, so the export and import
 * find the rows already stored.
 */
#include "app/core/modUtils.h"
#include "app/export/MarkerExport.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString MakeJob(const QString& path)
{
    db::Database d(path, db::OpenMode::ReadWriteCreate);
    d.Execute("CREATE TABLE markers (name TEXT, lat INTEGER, lon INTEGER, ShowDot INTEGER, ShowRing INTEGER)");
    return path;
}

void AddMarker(const QString& job, const QString& name, double lat, double lon)
{
    db::Database d(job, db::OpenMode::ReadWrite);
    d.Execute("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing) VALUES (?, ?, ?, 1, 0)", name,
              static_cast<qint64>(lat * 14400), static_cast<qint64>(lon * 14400));
}

}  // namespace

TEST(MarkerExport, LinesFileAndRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString job = MakeJob(dir.filePath(QStringLiteral("job.tdb")));
    const QString out = dir.filePath(QStringLiteral("m.txt"));

    // No marker: no file.
    EXPECT_FALSE(markerexport::ExportMarkerstoLatLonFile(out, job));
    EXPECT_FALSE(QFileInfo::exists(out));

    AddMarker(job, QStringLiteral(" Tower 1 "), 40.5, 75.25);
    AddMarker(job, QStringLiteral("Site, north"), -33.125, -87.2);
    AddMarker(job, QStringLiteral("Whole"), 41, -97);
    EXPECT_FALSE(markerexport::ExportMarkerstoLatLonFile(QStringLiteral("a.tx"), job));   // too short a name
    ASSERT_TRUE(markerexport::ExportMarkerstoLatLonFile(out, job));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Blanks round a name are trimmed, and a comma inside it becomes a semicolon because commas
    // part the fields. That change is lasting: the import below gives back "Site; north".
    EXPECT_EQ(f.readAll(), QByteArray("40.5,75.25,\"Tower 1\",12, 1, 1\r\n"
                                      "-33.125,-87.2,\"Site; north\",12, 1, 1\r\n"
                                      "41,-97,\"Whole\",12, 1, 1\r\n"));

    // Read back into another job: the same markers.
    const QString other = MakeJob(dir.filePath(QStringLiteral("other.tdb")));
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(out.toStdString(), other.toStdString()), 3);
    const auto back = markerexport::ReadJobMarkers(other);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].name, QStringLiteral("Tower 1"));
    EXPECT_FLOAT_EQ(back[0].lat, 40.5f);
    EXPECT_FLOAT_EQ(back[0].lon, 75.25f);
    EXPECT_EQ(back[1].name, QStringLiteral("Site; north"));
    EXPECT_FLOAT_EQ(back[1].lat, -33.125f);
    EXPECT_FLOAT_EQ(back[2].lon, -97.0f);
}
