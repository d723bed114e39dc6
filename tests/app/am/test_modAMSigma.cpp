#include "app/am/modAMSigma.h"

#include "../../components/am/groundwave/MapFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

using namespace modAMSigma;
using qvxAMGWave::CondDelta_Type;

namespace {

void PutI32(QByteArray& b, std::int32_t v) { char r[4]; qToLittleEndian(v, r); b.append(r, 4); }
void PutF64(QByteArray& b, double v) { std::uint64_t u; std::memcpy(&u, &v, 8); char r[8]; qToLittleEndian(u, r); b.append(r, 8); }

QByteArray Element(double dist, float v1, float v2)
{
    QByteArray b;
    PutF64(b, dist);
    amtest::PutF(b, v1);
    amtest::PutF(b, v2);
    return b;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(modAMSigma, FileLayoutByHand)
{
    // Radial 0 crosses one boundary at 12.5 km (8 | 15); the others none.
    QByteArray bytes;
    PutI32(bytes, 1);
    bytes += Element(0, 8, 0) + Element(12.5, 15, 8);
    for (int i = 1; i < 72; ++i) {
        PutI32(bytes, 0);
        bytes += Element(0, 4, 0);
    }
    RadialFile file;
    file[0] = {{0, 8, 0}, {12.5, 15, 8}};
    for (std::size_t i = 1; i < 72; ++i)
        file[i] = {{0, 4, 0}};
    EXPECT_EQ(EncodeRadialFile(file), bytes);
    EXPECT_EQ(DecodeRadialFile(bytes, "x.sigma"), file);

    // Counts beyond the length, a negative count, a short or a long file are refused.
    QByteArray beyond = bytes;
    qToLittleEndian<std::int32_t>(5000, beyond.data());
    QByteArray negative = bytes;
    qToLittleEndian<std::int32_t>(-1, negative.data());
    for (const QByteArray& bad : {beyond, negative, bytes.left(bytes.size() - 3), bytes + QByteArray(4, '\0')})
        EXPECT_THROW(DecodeRadialFile(bad, "x.sigma"), std::runtime_error);
}

TEST(modAMSigma, ConstantFileIsWrittenOnce)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Sigma");  // created when missing
    const QString path = MakeConstSigmaFile(folder, 15);
    EXPECT_EQ(QFileInfo(path).fileName(), "0015.0.ConstSigma");
    EXPECT_EQ(QFileInfo(path).size(), 1440);
    for (const Radial& r : ReadRadialFile(path))
        EXPECT_EQ(r, (Radial{{0, 15, 15}}));
    // A cache file that a failure left short is built again.
    QFile f(path);
    ASSERT_TRUE(f.resize(700));
    EXPECT_EQ(MakeConstSigmaFile(folder, 15), path);
    EXPECT_EQ(QFileInfo(path).size(), 1440);
    EXPECT_EQ(ConstSigmaName(5000), "5000.0.ConstSigma");
}

TEST(modAMSigma, MapFileFromAHandMadeMapIsCached)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("M3DATA.BIN"), amtest::MapBytes(amtest::Boundaries()));
    qvxAMGWave::AM am;
    const long parsed = qvxAMGWave::ConductivityMap::ParseCount();
    const QString path = MakeMapSigmaFile(am, dir.filePath("Sigma"), dir.path(), qvxAMGWave::MapKind::M3, -100, 40);
    EXPECT_EQ(QFileInfo(path).fileName(), "GeoW1000000N400000.sigma");
    const RadialFile file = ReadRadialFile(path);
    const Radial& east = file[18];  // 90 degrees: three boundaries
    ASSERT_EQ(east.size(), 4u);
    EXPECT_EQ(east[0].Val1, 8);
    EXPECT_EQ(east[0].Dist, 0);
    EXPECT_LT(east[1].Dist, east[2].Dist);
    EXPECT_EQ(GetCondFromSigmaArray(east, 0), 8);
    EXPECT_EQ(GetCondFromSigmaArray(east, 1), 15);
    EXPECT_EQ(GetCondFromSigmaArray(east, 2), 4);
    EXPECT_EQ(GetCondFromSigmaArray(east, 3), 30);
    EXPECT_THROW(GetCondFromSigmaArray(east, 4), std::out_of_range);
    EXPECT_EQ(file[54].size(), 1u);  // 270 degrees: none
    // The groundwave component's own writer gives the same file byte for byte.
    QString own = dir.filePath("own.sigma");
    ASSERT_EQ(am.MakeSigmaFile(-100, 40, own, dir.path()), 0);
    QFile a(path), b(own);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    const QDateTime written = QFileInfo(path).lastModified();
    EXPECT_EQ(MakeMapSigmaFile(am, dir.filePath("Sigma"), dir.path(), qvxAMGWave::MapKind::M3, -100, 40), path);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_EQ(qvxAMGWave::ConductivityMap::ParseCount(), parsed + 1);
    // No Region 2 map: said, and no file is left.
    EXPECT_THROW(MakeMapSigmaFile(am, dir.filePath("Sigma"), dir.path(), qvxAMGWave::MapKind::R2, -100, 40),
                 std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Sigma/GeoW1000000N400000.R2sigma")));
}

TEST(modAMSigma, UserRowsMergeWithTheM3Radial)
{
    RadialFile m3 = ConstantRadials(8);
    // Bearing 90 on the map: 8 | 15 at 10 km, 15 | 4 at 30 km.
    m3[18] = {{0, 8, 0}, {10, 8, 15}, {30, 4, 15}};
    const auto rows = ParseUserCsv("Bearing,Dist,Cond\n90,0,15\n90,20,M3\n\n45.2,0,3\n");
    const RadialFile out = MergeUserRadials(m3, rows);
    // (0, 15, 15), then the hand-over at the first map crossing at 20 km or
    // beyond: from the user's 15 to the map's 15 needs no element; then the map.
    EXPECT_EQ(out[18], (Radial{{0, 15, 15}, {30, 4, 15}}));
    EXPECT_EQ(out[9], (Radial{{0, 3, 3}}));  // 45.2 belongs to bearing 45; no M3 row: the user's to the end
    EXPECT_EQ(out[0], m3[0]);
    // A hand-over where the conductivities differ gets a transition element.
    const RadialFile out2 = MergeUserRadials(m3, ParseUserCsv("90,0,2\n90,5,M3\n"));
    EXPECT_EQ(out2[18], (Radial{{0, 2, 2}, {10, 8, 2}, {10, 8, 15}, {30, 4, 15}}));

}

TEST(modAMSigma, UserCsvRefusalsNameTheLine)
{
    struct Case { const char* text; const char* line; const char* cause; };
    const Case cases[] = {
        {"0,0,15\n0,abc,4\n", "Line 2 ", "does not read"},
        {"0,0\n", "Line 1 ", "does not read"},
        {"Bearing,Dist,Cond\n0,0,15\n0,12,-3\n", "Line 3 ", "no conductivity from 0.1 to 5000 mS/m"},
        {"0,0,15\n0,12,0.05\n", "Line 2 ", "no conductivity from 0.1 to 5000 mS/m"},
        {"0,0,5000.5\n", "Line 1 ", "no conductivity from 0.1 to 5000 mS/m"},
        {"0,0,wet\n", "Line 1 ", "no conductivity"},
        {"5,0,15\n5,10,", "Line 2 ", "no conductivity"},  // a last line cut after its comma
        {"5,0,15\n5,1", "Line 2 ", "does not read"},      // ... or in its distance
        {"10,0,15\n10,0,4\n", "Line 2 ", "not beyond the 0 km of line 1"},
        {"10,0,15\n10,20,4\n10,12,8\n", "Line 3 ", "not beyond the 20 km of line 2"},
        // ... also with another bearing's rows between.
        {"45,0,15\n45,20,4\n50,0,4\n45,20,8\n", "Line 4 ", "not beyond the 20 km of line 2"},
        {"30,0,15\n30,8,M3\n30,20,4\n", "Line 3 ", "follows the M3 row of the bearing 30 on line 2"},
        {"0,0,15\n47,0,4\n", "Line 2 ", "the bearing 47: the radials are 0, 5"},
        {"2.5,0,4\n", "Line 1 ", "the bearing 2.5"},  // half to even: 2
        {"357.6,0,4\n", "Line 1 ", "the bearing 357.6"},
        {"-5,0,4\n", "Line 1 ", "the bearing -5"},
        // Far beyond an int: refused, not converted.
        {"4533333333333.2,0,15\n", "Line 1 ", "the bearing 4533333333333.2"},
        // A row with a slip in its bearing is refused, not taken for a
        // heading: on the first line (it has numbers) and on any later one.
        {"O,0,15\n5,0,4\n", "Line 1 ", "conductivity (the line reads \"O,0,15\")"},
        {"Bearing,Dist,Cond\n0,0,15\n\nO,5,4\n", "Line 4 ", "conductivity (the line reads \"O,5,4\")"},
        {"Bearing,Dist,Cond\r\nBearing,Dist,Cond\r\n", "Line 2 ", "conductivity (the line reads \"Bearing,Dist,Cond\")"},
        {"\xEF\xBB\xBF" "10,0,15\n10,x,4\n", "Line 2 ", "conductivity (the line reads \"10,x,4\")"},
    };
    for (const Case& c : cases) {
        try {
            ParseUserCsv(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.line, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
    // Sound files: the nearest whole degree; bearings in any order, a
    // bearing's rows with others between them.
    const auto rows = ParseUserCsv("355,0,8\n0.4,0,4\n4.6,0,15\n355,2,9\n5.4,3.5,M3\n");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].bearing, 0);
    EXPECT_EQ(rows[2].bearing, 5);
    EXPECT_EQ(rows[4].bearing, 5);
    EXPECT_EQ(rows[3].bearing, 355);
    EXPECT_EQ(rows[3].line, 4);

    // A file saved with the UTF-8 byte order mark and no heading keeps its
    // first row (0 degrees, 15 mS/m from the site) and reads as without it.
    const QByteArray plain = "0,0,15\r\n0,30,2\r\n90,0,4\r\n";
    for (const QByteArray& text : {plain, QByteArray("\xEF\xBB\xBF") + plain}) {
        const auto got = ParseUserCsv(text);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].bearing, 0);
        EXPECT_EQ(got[0].dist_km, 0.0f);
        EXPECT_EQ(got[0].sigma, 15.0f);
        EXPECT_EQ(got[0].line, 1);
        EXPECT_EQ(got[2].bearing, 90);
    }
}

TEST(modAMSigma, AUserFileCoveringEveryRadialNeedsNoMap)
{
    QTemporaryDir dir;
    QByteArray whole = "Bearing,Dist,Cond\r\n";
    for (int b = 0; b < 360; b += 5)
        whole += QByteArray::number(b) + ",0,10\r\n" + QByteArray::number(b) + ",20,5\r\n";
    const QString csv = dir.filePath("whole.csv");
    WriteFile(csv, whole);
    int asked = 0;
    const auto noMap = [&]() -> QString {
        ++asked;
        throw MissingMap("No M3DATA.BIN in /maps");
    };
    const QString path = MakeUserSigmaFile(noMap, csv);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(path, dir.filePath("whole.usrsigma"));
    const RadialFile file = ReadRadialFile(path);
    EXPECT_EQ(file[17], (Radial{{0, 10, 10}, {20, 10, 5}}));  // 85 degrees
    EXPECT_TRUE(BearingsLeftToMap(ParseUserCsv(whole)).empty());

    // Bearings 15 and 355 left out and an M3 row on 40: the map is asked for
    // and its absence names them.
    QByteArray partial;
    for (int b = 0; b < 360; b += 5)
        if (b != 15 && b != 355)
            partial += QByteArray::number(b) + (b == 40 ? ",0,M3\n" : ",0,10\n");
    EXPECT_EQ(BearingsLeftToMap(ParseUserCsv(partial)), (std::vector<int>{15, 40, 355}));
    const QString part = dir.filePath("part.csv");
    WriteFile(part, partial);
    try {
        MakeUserSigmaFile(noMap, part);
        ADD_FAILURE();
    } catch (const MissingMap& e) {
        EXPECT_NE(std::string(e.what()).find("No M3DATA.BIN in /maps"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("leaves the bearings 15, 40 and 355 to the map"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(asked, 1);
    // With the map, the left-out bearings are the map's.
    RadialFile m3 = ConstantRadials(8);
    m3[3] = {{0, 8, 8}, {12, 8, 2}};
    const QString m3File = dir.filePath("site.sigma");
    WriteRadialFile(m3File, m3);
    const RadialFile merged = ReadRadialFile(MakeUserSigmaFile([&] { return m3File; }, part));
    EXPECT_EQ(merged[3], m3[3]);
    EXPECT_EQ(merged[4], (Radial{{0, 10, 10}}));
    // A refused file names itself and the line.
    WriteFile(part, "0,0,10\n0,0,5\n");
    try {
        MakeUserSigmaFile(noMap, part);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("part.csv: Line 2 "), std::string::npos) << e.what();
    }
    EXPECT_EQ(BearingsText({5}), "5");
    EXPECT_EQ(BearingsText({5, 10, 15, 20}), "5, 10, 15 and 20");
    EXPECT_EQ(BearingsText({0, 5, 10, 15, 20}), "0, 5, 10 and 2 more");
}

#include "app/am/modConductivity.h"

TEST(modConductivity, ReadOutOfTheMapAtAPoint)
{
    QTemporaryDir dir;
    EXPECT_EQ(modConductivity::GetM3ValueAtPoint(40, -100, dir.path()), std::nullopt);  // no map
    WriteFile(dir.filePath("M3DATA.BIN"), amtest::MapBytes(amtest::Boundaries()));
    const auto v = modConductivity::GetM3ValueAtPoint(40, -99.25, dir.path());
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(modConductivity::ConductivityText(v), "Conductivity = 15mS/m");
    EXPECT_EQ(modConductivity::ConductivityText(modConductivity::GetM3ValueAtPoint(10, 10, dir.path())), "???");
}
