/*
 * Tests the building of a licence database from FCC record files: reading the column definitions,
 * splitting records, converting coordinates, merging several daily files and the exit codes of the
 * command. Definitions and Write supply small input files, kept in temporary folders that vanish
 * at the end of a test, so the tests that write files share no state. The last test differs: it
 * opens a database built beforehand and counts rows in it, so it fails until that data has been
 * built.
 */
#include "tools/ulsdb/UlsDb.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace ulsdb;

namespace {

// The field definitions of the kept record types, cut down to the columns
// the search reads (the FCC's file lists many more).
QByteArray Definitions()
{
    QByteArray ddl;
    // Each table opens with the same two columns, so a type's own columns start at index 2. The
    // sizes and indexes expected in the first test count from there.
    const auto table = [&](const char* type, const char* columns) {
        ddl += QByteArray("create table dbo.PUBACC_") + type + "\n(\n" +
               "      record_type               char(2)              null,\n"
               "      unique_system_identifier  numeric(9,0)         not null,\n" +
               columns + ")\n\ngo\n";
    };
    table("HD", "      call_sign  char(10)  null,\n      license_status  char(1)  null\n");
    table("LO", "      location_number int null,\n      lat_degrees int null,\n      lat_minutes int null,\n"
                "      lat_seconds numeric(3,1) null,\n      lat_direction char(1) null,\n"
                "      long_degrees int null,\n      long_minutes int null,\n      long_seconds numeric(3,1) null,\n"
                "      long_direction char(1) null\n");
    for (const char* t : {"AN", "BC", "EM", "EN", "MW", "SH"})
        table(t, "      note varchar(30) null\n");
    // ZZ is defined but is not a type the build keeps; day1.dat holds one such record to show that
    // it is passed over.
    table("ZZ", "      other char(1) null\n");
    return ddl;
}

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a QString. Leaving the function closes the file, so its bytes are
    // written out before the code under test opens it.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(UlsDb, DefinitionsGiveColumnsInOrderWithTheirKind)
{
    const auto defs = ParseDefinitions(Definitions());
    // Two common columns and nine of its own make 11. lat_direction is the fifth of its own, so it
    // stands at index 6.
    ASSERT_EQ(defs.at("LO").size(), 11u);
    EXPECT_EQ(defs.at("LO")[1].name, QStringLiteral("unique_system_identifier"));
    EXPECT_EQ(defs.at("LO")[1].affinity, QStringLiteral("NUMERIC"));
    EXPECT_EQ(defs.at("LO")[6].name, QStringLiteral("lat_direction"));
    EXPECT_EQ(defs.at("LO")[6].affinity, QStringLiteral("TEXT"));
    EXPECT_EQ(defs.at("HD").size(), 4u);
    // A definitions file without a kept record type is refused.
    QByteArray noSh = Definitions();
    // Renaming the table leaves the text well formed, so what is tested is the absence of SH and
    // not a syntax error.
    noSh.replace("PUBACC_SH", "PUBACC_XX");
    EXPECT_THROW(ParseDefinitions(noSh), std::runtime_error);
}

TEST(UlsDb, FieldsAndCoordinates)
{
    // The empty third field must survive, since dropping it would shift the later ones, and the
    // line end must not stick to the last field.
    EXPECT_EQ(SplitRecord("HD|12||A\r\n"), (QStringList{"HD", "12", "", "A"}));
    // West and south come out negative. The third case needs the direction trimmed and read in
    // either letter case: 12 + 30/60 is 12.5, and the s makes it -12.5. In the fourth, blank
    // minutes and seconds count as zero and a blank direction as positive.
    const struct {
        const char *d, *m, *s, *dir;
        double out;
    } cases[] = {{"33", "57", "42.1", "N", 33 + 57 / 60.0 + 42.1 / 3600},
                 {"117", "16", "49.1", "W", -(117 + 16 / 60.0 + 49.1 / 3600)},
                 {"12", "30", "0", " s ", -12.5},
                 {"45", "", "", "", 45.0}};
    for (const auto& c : cases) {
        double v = 0;
        ASSERT_TRUE(DecimalDegrees(c.d, c.m, c.s, c.dir, v)) << c.d;
        EXPECT_NEAR(v, c.out, 1e-12) << c.d;
    }
    double v = 0;
    // Blank degrees, unlike blank minutes or seconds, mean there is no position.
    EXPECT_FALSE(DecimalDegrees("", "1", "2", "N", v));
}

TEST(UlsDb, LaterFilesReplaceALicencesRowsAndLocationsAreDecimal)
{
    QTemporaryDir dir;
    const QString defs = Write(dir, "defs.txt", Definitions());
    const QString day1 = Write(dir, "day1.dat",
                               "HD|1|WAAA|A\r\nLO|1|1|33|57|42.1|N|117|16|49.1|W\r\nLO|1|2|34|0|0|N|117|0|0|W\r\n"
                               "HD|2|WBBB|A\r\nLO|2|1|40|0|0|N|100|0|0|W\r\nZZ|2|x\r\n");
    // Day 2 carries licence 1 again, now with one location; its note field
    // holds a line break; one line belongs to no record.
    const QString day2 = Write(dir, "day2.dat",
                               "garbage before any record\nHD|1|WAAA|L\nLO|1|1|33|0|0|N|117|0|0|W\nAN|1|first\n"
                               "second line\n");
    const QString out = dir.filePath(QStringLiteral("l_MW.db"));
    const BuildSummary s = BuildUlsDatabase(out, defs, {day1, day2});
    // Licence 1 comes from day 2 and licence 2 from day 1, one HD row each. Day 1 has three LO
    // rows; the two of licence 1 give way to the single one of day 2, which leaves 1 + 1 = 2.
    EXPECT_EQ(s.rows.at("HD"), 2);
    EXPECT_EQ(s.rows.at("LO"), 2);
    EXPECT_EQ(s.locations, 2);
    // These are the ZZ record and the garbage line. The line after the AN record is not counted,
    // as it continues that record's note.
    EXPECT_EQ(s.skippedLines, 2);
    db::Database d(out, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT license_status FROM HD WHERE unique_system_identifier = 1"))
                  ->toString(),
              QStringLiteral("L"));
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT note FROM AN"))->toString(), QStringLiteral("first second line"));
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT Lat FROM LatLon WHERE unique_system_identifier = 1"))->toDouble(),
                33.0, 1e-12);
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT Lon FROM LatLon WHERE unique_system_identifier = 2"))->toDouble(),
                -100.0, 1e-12);
    for (const char* t : {"HD", "LO", "AN", "BC", "EM", "EN", "MW", "SH", "LatLon"})
        EXPECT_TRUE(d.TableExists(QLatin1String(t))) << t;
}

TEST(UlsDb, AFailedBuildKeepsTheEarlierDatabase)
{
    QTemporaryDir dir;
    const QString defs = Write(dir, "defs.txt", Definitions());
    // The earlier file holds plain text, so comparing its bytes at the end shows whether the
    // failed build touched it.
    const QString out = Write(dir, "l_MW.db", "earlier");
    std::ostringstream o, e;
    EXPECT_EQ(RunUlsDb({out.toStdString(), defs.toStdString(), dir.filePath("missing.zip").toStdString()}, o, e), 1);
    EXPECT_NE(e.str().find("missing.zip"), std::string::npos) << e.str();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".part")));
    EXPECT_EQ(RunUlsDb({out.toStdString()}, o, e), 2);
}

// The shipped licence database, built from the FCC's daily files of 21-27
// August 2015: its 944-952 MHz licences as the source notes count them.
TEST(UlsDb, ShippedLicenceDatabaseHoldsTheStlBand)
{
    const QString path = QStringLiteral(ORBALYX_BUILT_DATA_DIR "/uls/l_MW.db");
    ASSERT_TRUE(QFileInfo::exists(path));
    db::Database d(path, db::OpenMode::ReadOnly);
    // A licence can have several EM rows, hence DISTINCT. BETWEEN includes both 944 and 952.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(DISTINCT unique_system_identifier) FROM EM WHERE "
                                          "frequency_assigned BETWEEN 944 AND 952"))->toInt(),
              92);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM EM JOIN HD USING (unique_system_identifier) WHERE "
                                          "HD.call_sign = 'WHB686' AND frequency_assigned = 951.5 AND "
                                          "emission_code = '500KF8W'"))->toInt() > 0,
              true);
    EXPECT_GT(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM LatLon"))->toInt(), 0);
}

}  // namespace
