// The ZIP-code centroid report of the FM contour under edit.
#include "app/export/ZipExport.h"

#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The same 10 km on every bearing makes the contour a circle, so whether a centroid is inside
// depends only on its distance from the site.
FMContourInfo Circle10km()
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("WPRO"), 12);
    c.Site = GeoPlace::Nad83(41.82, -71.41);
    c.dBu = 60.0f;
    c.Dist_to_Cont.fill(10.0f);
    return c;
}

TEST(ZipExport, CodesInsideAreListedZeroPaddedUnderTheContourHead)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString zipDb = dir.filePath(QStringLiteral("ZipCents.mdb"));
    {
        // The inner block closes this connection before the export opens the same database.
        db::Database d(zipDb);
        // The codes are integers and so have lost their leading zeros. The first lies on the site,
        // and 501 and 123456 are within about 3 km of it.
        d.Exec(QStringLiteral("CREATE TABLE Zipcodes (Zip INTEGER, Lat REAL, Lon REAL);"
                              "INSERT INTO Zipcodes VALUES (2903, 41.82, -71.41);"
                              "INSERT INTO Zipcodes VALUES (2840, 41.49, -71.31);"     // 37 km away
                              "INSERT INTO Zipcodes VALUES (501, 41.835, -71.395);"
                              "INSERT INTO Zipcodes VALUES (123456, 41.80, -71.42);"));
    }
    const QString out = dir.filePath(QStringLiteral("zips.txt"));
    // The last two arguments differ from the contour's site on purpose; the head expected below
    // shows the site, 41.82 as 41-49-12.
    ASSERT_TRUE(zipexport::ExportCurrentContourZips(out, Circle10km(), zipDb, 41.8, -71.4));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    const QString five(5, QLatin1Char(' '));
    // Codes are padded to five digits, 501 becoming 00501, while the six-digit one is neither cut
    // nor dropped. They are not in numeric order, and 2840 is absent.
    const QStringList expected = {
        QStringLiteral(" Contour ID    dB(uV/m)    Latitude     Longitude"),
        QStringLiteral("WPRO") + five + QStringLiteral("60.0") + five + QStringLiteral("41-49-12") + five +
            QStringLiteral("-71-24-36"),
        QString(),
        QString(55, QLatin1Char('=')),
        QStringLiteral(" Zip Code"),
        QString(12, QLatin1Char('=')),
        QStringLiteral("  02903"),
        QStringLiteral("  00501"),
        QStringLiteral("  123456"),
    };
    // The last line ends in CR LF too, and comparing the whole text also catches anything extra at
    // the end.
    EXPECT_EQ(text.toStdString(), (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toStdString());
}

TEST(ZipExport, AMissingDatabaseIsSaidAndACancelWritesNothing)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    auto msg = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(msg);
    const QString out = dir.filePath(QStringLiteral("zips.txt"));
    EXPECT_FALSE(zipexport::ExportCurrentContourZips(out, Circle10km(), dir.filePath(QStringLiteral("none.mdb")), 41.8,
                                                     -71.4));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Zip Code Database Missing!"));
    EXPECT_FALSE(QFile::exists(out));
    // The second half needs a database that exists, or the call would stop at the missing-database
    // message and never show what an empty path does. The table can stay empty because no report
    // is expected.
    const QString zipDb = dir.filePath(QStringLiteral("ZipCents.mdb"));
    {
        db::Database d(zipDb);
        d.Exec(QStringLiteral("CREATE TABLE Zipcodes (Zip INTEGER, Lat REAL, Lon REAL)"));
    }
    // An empty file name is how a cancelled file question arrives here: the export returns false.
    EXPECT_FALSE(zipexport::ExportCurrentContourZips(QString(), Circle10km(), zipDb, 41.8, -71.4));
    // Still the one message from the first half, so a cancel is silent.
    EXPECT_EQ(msg->asked().size(), 1u);
}

}  // namespace
