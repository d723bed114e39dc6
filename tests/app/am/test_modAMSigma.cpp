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

    for (const char* bad : {"0,0,15\n0,abc,4\n", "0,0\n", "0,0,-3\n", "0,0,wet\n"}) {
        try {
            ParseUserCsv(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Line "), std::string::npos) << bad;
        }
    }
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
