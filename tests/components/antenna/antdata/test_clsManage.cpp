/*
 * Builds a source database, has clsManage turn it into azimuth and elevation files, and compares
 * the bytes written with offsets worked out by hand. Such a file is a head of 100 bytes, then one
 * index record of 334 bytes for each antenna, then the points of all antennas in one run. An index
 * record finds its points by a count and the number of its first point. The failure tests check
 * that an existing destination survives and that the error names its cause.
 */
#include "components/antenna/antdata/clsManage.h"
#include "components/antenna/antdata/modAntData.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvxAntData01;

namespace {

// A file that cannot be opened gives an empty array, which then fails the checks on size or
// content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Copies the bytes because a record need not start on a multiple of 4: the second one starts at
// 434.
std::int32_t I32(const QByteArray& b, int at)
{
    std::int32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

float F32(const QByteArray& b, int at)
{
    float v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Holds a source database whose rows each stand for one rule of the builder, such as an id in both
// tables, points out of order or a second make row. Changing a row changes the sizes and offsets
// that the tests expect.
class Builder : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = dir.filePath("src.db");
        db::Database d(source);
        QString ep = "CREATE TABLE elevation_pattern(elevation_antenna_id INTEGER, depression_angle REAL, field_value REAL";
        // Adds 36 columns, field_value0 to field_value350, one for every tenth azimuth.
        for (int a = 0; a < 360; a += 10)
            ep += QStringLiteral(", field_value%1 REAL").arg(a);
        ep += ")";
        d.Exec(QStringLiteral(
            "CREATE TABLE fm_eng_data(antenna_id INTEGER);"
            "CREATE TABLE tv_eng_data(antenna_id INTEGER);"
            "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
            "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, app_service TEXT, standard_ind TEXT);"
            "CREATE TABLE elevation_pattern_addl(elevation_antenna_id INTEGER, azimuth REAL, depression_angle REAL, field_value REAL);"
            "CREATE TABLE elevation_ant_make(elevation_antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, ant_comment TEXT);")
               + ep);
        db::Transaction t(d);  // one write to disk for the whole fixture
        // 30: FM only, 20: TV only, 10: both and without points, 40: points but no record.
        for (int id : {30, 10})
            d.Execute("INSERT INTO fm_eng_data VALUES (?1)", id);
        // A Null id must not become an antenna: the layout test counts three records.
        d.Exec("INSERT INTO fm_eng_data VALUES (NULL)");
        for (int id : {20, 10})
            d.Execute("INSERT INTO tv_eng_data VALUES (?1)", id);
        // The points of 30 are put in as 180, 0, 90, so the file shows whether they were sorted.
        for (auto [id, az, f] : {std::tuple{30, 180.0, 0.3}, {30, 0.0, 1.0}, {30, 90.0, 0.6}, {20, 45.0, 0.9},
                                 {40, 0.0, 0.5}})
            d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", id, az, f);
        // The 70 letters are more than the 60 the model field holds, and the blanks and small
        // letter in " y " must still count as a yes.
        d.Execute("INSERT INTO ant_make VALUES (?1, ?2, ?3, ?4, ?5)", 30, QStringLiteral(" RFSX"),
                  QString(70, QChar('M')), QStringLiteral(" FM "), QStringLiteral(" y "));
        d.Execute("INSERT INTO ant_make VALUES (?1, ?2, ?3, ?4, ?5)", 30, QStringLiteral("XXX"),
                  QStringLiteral("second row"), QStringLiteral("FM"), QStringLiteral("N"));
        d.Exec("INSERT INTO ant_make VALUES (20, 'DIE', '  TFU-28 ', 'DT', NULL)");
        // Elevation: 5 plain (two rows), 6 per azimuth (sum 0, two rows, one extra point).
        d.Exec("INSERT INTO elevation_pattern(elevation_antenna_id, depression_angle, field_value) VALUES (5, 0, 1.0)");
        d.Exec("INSERT INTO elevation_pattern(elevation_antenna_id, depression_angle, field_value) VALUES (5, -1, 0.8)");
        // Antenna 6 has 0 in field_value and its real fields in the 36 columns. Each is 0.5 + a /
        // 1000 - da / 10, so every azimuth can be told apart: 40 at depression 0 holds 0.54.
        for (double da : {0.0, 1.5}) {
            QString cols = "elevation_antenna_id, depression_angle, field_value", vals = QStringLiteral("6, %1, 0").arg(da);
            for (int a = 0; a < 360; a += 10) {
                cols += QStringLiteral(", field_value%1").arg(a);
                vals += QStringLiteral(", %1").arg(0.5 + a / 1000.0 - da / 10);
            }
            d.Exec(QStringLiteral("INSERT INTO elevation_pattern(%1) VALUES (%2)").arg(cols, vals));
        }
        d.Exec("INSERT INTO elevation_pattern_addl VALUES (6, 45, 0.5, 0.77)");
        d.Exec("INSERT INTO elevation_pattern_addl VALUES (5, 45, 0.5, 0.11)");  // plain: not used
        d.Exec("INSERT INTO elevation_ant_make VALUES (6, 'DIE', ' TFU ', NULL)");
        t.Commit();
    }

    QTemporaryDir dir;
    QString source;
};

}  // namespace

TEST_F(Builder, AzimuthDatabaseLayout)
{
    const QString out = dir.filePath("x.azm");
    clsManage m;
    ASSERT_TRUE(m.CreateAzimuthDatabase(source, out)) << m.LastError().toStdString();
    const QByteArray b = ReadAll(out);
    // The four points are one of antenna 20 and three of antenna 30. Antenna 40 has a point but no
    // id row, so it adds neither a record nor a point.
    ASSERT_EQ(b.size(), 100 + 3 * 334 + 4 * 8);
    EXPECT_TRUE(b.startsWith("Zorvane, Inc. FM & TV Antenna Azimuth Database.   "));
    EXPECT_EQ(I32(b, 88), 3);
    struct Rec {
        int id, n, first;
    };
    // Records come in order of id, and first counts points from 0 over the whole file. Antenna 20
    // takes point 0, antenna 30 starts at 1, and antenna 10, with no points, has 0 in both places.
    const Rec recs[] = {{10, 0, 0}, {20, 1, 0}, {30, 3, 1}};
    for (int k = 0; k < 3; ++k) {
        const int at = 100 + 334 * k;
        EXPECT_EQ(I32(b, at), recs[k].id);
        EXPECT_EQ(I32(b, at + 4), recs[k].n);
        EXPECT_EQ(I32(b, at + 8), recs[k].first);
    }
    const int r30 = 100 + 2 * 334;
    EXPECT_EQ(b.mid(r30 + 12, 3), QByteArray(" RF"));  // first make row, leading blank kept, cut at 3
    EXPECT_EQ(b.mid(r30 + 15, 60), QByteArray(60, 'M'));
    EXPECT_EQ(b.mid(r30 + 75, 2), QByteArray("FM"));
    EXPECT_EQ(quint8(b[r30 + 77]), 0xFF);
    const int r20 = 100 + 334;
    // The model number loses its leading blanks, while the make above keeps its own.
    EXPECT_EQ(b.mid(r20 + 15, 7), QByteArray("TFU-28 "));
    EXPECT_EQ(b[r20 + 77], 0);  // Null standard_ind
    EXPECT_EQ(b.mid(100 + 12, 3), QByteArray("   "));  // no make row
    // Points of 30 in azimuth order after 20's one point.
    const int pts = 100 + 3 * 334;
    EXPECT_EQ(F32(b, pts), 45.0f);
    const float az30[] = {0, 90, 180};
    // A point is 8 bytes, azimuth first and field 4 bytes later. The 1 skips the point of antenna
    // 20.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(F32(b, pts + 8 * (1 + j)), az30[j]);
    EXPECT_FLOAT_EQ(F32(b, pts + 8 * 3 + 4), 0.3f);

    // Reads the file back through the reading side, so that builder and reader are shown to agree
    // on the layout.
    EXPECT_EQ(A_GetAntPtrn(30, out).size(), 3u);
}

TEST_F(Builder, ElevationDatabaseLayout)
{
    const QString out = dir.filePath("x.ele");
    clsManage m;
    ASSERT_TRUE(m.CreateElevationDatabase(source, out)) << m.LastError().toStdString();
    const QByteArray b = ReadAll(out);
    // Antenna 5 has 2 points, and antenna 6 has 36 azimuths at 2 depression angles and 1 extra
    // point. That makes 75 points of 12 bytes.
    ASSERT_EQ(b.size(), 100 + 2 * 334 + (2 + 2 * 36 + 1) * 12);
    EXPECT_TRUE(b.startsWith("Zorvane, Inc. TV Antenna Elevation Database."));
    EXPECT_EQ(I32(b, 100), 5);
    EXPECT_EQ(I32(b, 104), 2);
    EXPECT_EQ(I32(b, 100 + 334), 6);
    EXPECT_EQ(I32(b, 100 + 334 + 4), 73);
    EXPECT_EQ(I32(b, 100 + 334 + 8), 2);
    EXPECT_EQ(b.mid(100 + 334 + 15, 4), QByteArray("TFU "));
    EXPECT_EQ(b.mid(100 + 334 + 79, 3), QByteArray("   "));  // Null comment: blanks
    const int pts = 100 + 2 * 334;
    // A plain pattern is written with azimuth -1. Its second point has depression -1 and still
    // follows 0, so these rows are not sorted by angle.
    EXPECT_EQ(F32(b, pts), -1.0f);
    EXPECT_EQ(F32(b, pts + 12 + 4), -1.0f);  // rows in source order
    const int per = pts + 2 * 12;
    // All 36 azimuths of one depression angle come before the next angle. Point 4 is therefore
    // azimuth 40, point 36 is the first at 1.5 degrees, and point 72 is the extra one at azimuth
    // 45.
    EXPECT_EQ(F32(b, per + 12 * 4), 40.0f);
    EXPECT_FLOAT_EQ(F32(b, per + 12 * 4 + 8), 0.54f);
    EXPECT_EQ(F32(b, per + 12 * 36 + 4), 1.5f);
    EXPECT_EQ(F32(b, per + 12 * 72), 45.0f);
    EXPECT_FLOAT_EQ(F32(b, per + 12 * 72 + 8), 0.77f);
}

TEST_F(Builder, NoIdsGiveTheHeadAlone)
{
    {
        db::Database d(source);
        // Only the tables that supply ids are emptied. The points and make rows stay, and must not
        // bring an antenna into the file by themselves.
        d.Exec("DELETE FROM fm_eng_data; DELETE FROM tv_eng_data; DELETE FROM elevation_pattern;");
    }
    clsManage m;
    ASSERT_TRUE(m.CreateAzimuthDatabase(source, dir.filePath("h.azm")));
    ASSERT_TRUE(m.CreateElevationDatabase(source, dir.filePath("h.ele")));
    for (const char* f : {"h.azm", "h.ele"}) {
        const QByteArray b = ReadAll(dir.filePath(f));
        ASSERT_EQ(b.size(), 100);
        EXPECT_EQ(I32(b, 88), 0);
    }
}

TEST_F(Builder, FailuresNameTheCauseAndLeaveTheDestination)
{
    // The old contents are there so that a failed build can be seen to leave them alone.
    const QString out = dir.filePath("keep.azm");
    {
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write("old contents");
    }
    struct Case {
        const char* sql;
        const char* named;
    };
    const Case cases[] = {
        {"DROP TABLE ant_make", "ant_make"},
        {"ALTER TABLE ant_pattern DROP COLUMN field_value", "field_value"},
        {"INSERT INTO ant_pattern VALUES (20, NULL, 0.5)", "azimuth"},
    };
    for (const Case& c : cases) {
        // Each case spoils the source in its own way, so it is built anew. The file has to go
        // first, because CREATE TABLE fails on a table that already exists.
        QFile::remove(source);
        SetUp();
        // The temporary Database object is gone at the end of this statement, before the builder
        // is given the path.
        db::Database(source).Exec(c.sql);
        clsManage m;
        EXPECT_FALSE(m.CreateAzimuthDatabase(source, out)) << c.sql;
        EXPECT_TRUE(m.LastError().contains(c.named)) << m.LastError().toStdString();
        EXPECT_EQ(ReadAll(out), QByteArray("old contents"));
    }
    clsManage m;
    EXPECT_FALSE(m.CreateElevationDatabase(dir.filePath("absent.db"), dir.filePath("n.ele")));
    // A source that does not exist must fail without leaving a new destination file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("n.ele")));
}
