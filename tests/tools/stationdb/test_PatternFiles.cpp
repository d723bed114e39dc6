// The FCC pattern files written beside the FM database: byte layouts built by
// hand, and the patterns a CDBS dump gives.
#include "StationDbFixture.h"

#include "tools/stationdb/CdbsLayouts.h"
#include "tools/stationdb/Inputs.h"
#include "tools/stationdb/PatternFiles.h"

using namespace stationdb;

namespace {

// The relative field of azimuth `az` in a pattern record (10 bits per value).
double fieldAt(const QByteArray& rec, int az)
{
    const int g = az / 4, k = az % 4;
    std::uint64_t v = 0;
    for (int b = 0; b < 5; ++b)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(rec[4 + 5 * g + b])) << (8 * b);
    return static_cast<double>((v >> (10 * k)) & 0x3FF) / 1000.0;
}

}  // namespace

TEST(PatternFiles, RecordsHaveTheirByteLayout)
{
    std::array<float, 360> f{};
    f.fill(1.0f);
    f[0] = 1.0f;
    f[1] = 0.5f;
    f[2] = 0.25f;
    f[3] = 0.125f;
    f[4] = 0.0625f;   // an exact half thousandth goes to the even one: 62
    f[5] = 0.1875f;   // 188
    f[6] = 1.5f;      // above the 10-bit range: held at 1.023
    const QByteArray rec = PatternRecord(0x01020304, f);
    ASSERT_EQ(rec.size(), 454);
    EXPECT_EQ(rec.left(4), QByteArray::fromHex("04030201"));
    // q = 1000, 500, 250, 125 packed four to five bytes.
    EXPECT_EQ(rec.mid(4, 5), QByteArray::fromHex("E8D3A74F1F"));
    EXPECT_DOUBLE_EQ(fieldAt(rec, 4), 0.062);
    EXPECT_DOUBLE_EQ(fieldAt(rec, 5), 0.188);
    EXPECT_DOUBLE_EQ(fieldAt(rec, 6), 1.023);
    EXPECT_DOUBLE_EQ(fieldAt(rec, 359), 1.0);

    const QByteArray desc = DescriptionRecord(7, "DIELECTRIC", "DCR-M4");
    ASSERT_EQ(desc.size(), 67);
    EXPECT_EQ(desc.left(4), QByteArray::fromHex("07000000"));
    EXPECT_EQ(desc.mid(4, 3), "DIE");
    EXPECT_EQ(desc.mid(7), QByteArray("DCR-M4").append(QByteArray(54, ' ')));

    std::map<std::int32_t, Pattern> none;
    EXPECT_TRUE(PatternFileBytes(none).isEmpty());
    EXPECT_TRUE(DescriptionFileBytes(none).isEmpty());
}

class CdbsPatternTest : public StationDbTest {};

TEST_F(CdbsPatternTest, AntennaPatternRowsOfTheStationsBecomeCompletePatterns)
{
    auto rec = [](const std::string& table, const std::map<std::string, std::string>& v) {
        const auto& cols = FindCdbsLayout(table)->columns;
        std::string out;
        for (std::size_t i = 0; i < cols.size(); ++i)
            out += (i ? "|" : "") + (v.count(cols[i]) ? v.at(cols[i]) : std::string());
        return out + "|^|\n";
    };
    std::map<std::string, std::string> fm{{"application_id", "1"}, {"station_channel", "230"}, {"lat_deg", "40"},
                                          {"lat_dir", "N"},        {"lon_deg", "100"},        {"lon_dir", "W"},
                                          {"antenna_id", "4321"}};
    write("cdbs/fm_eng_data.dat", rec("fm_eng_data", fm));
    // Points at 0, 90, 180 and 270 degrees (one written as 360.2, read as 0), and
    // a pattern of an antenna no station uses.
    write("cdbs/ant_pattern.dat",
          rec("ant_pattern", {{"antenna_id", "4321"}, {"azimuth", "90"}, {"field_value", "0.5"}}) +
              rec("ant_pattern", {{"antenna_id", "4321"}, {"azimuth", "360.2"}, {"field_value", "1"}}) +
              rec("ant_pattern", {{"antenna_id", "4321"}, {"azimuth", "180"}, {"field_value", "0.3"}}) +
              rec("ant_pattern", {{"antenna_id", "4321"}, {"azimuth", "270"}, {"field_value", "0.5"}}) +
              rec("ant_pattern", {{"antenna_id", "9"}, {"azimuth", "0"}, {"field_value", "1"}}));
    write("cdbs/ant_make.dat", rec("ant_make", {{"antenna_id", "4321"}, {"ant_make", "SHI"}, {"ant_model_num", "6810"}}));
    StationSet set;
    ReadCdbsDump(spath("cdbs"), set);
    ASSERT_EQ(set.patterns.size(), 1u);
    const Pattern& p = set.patterns.at(4321);
    EXPECT_EQ(p.make, "SHI");
    EXPECT_EQ(p.model, "6810");
    struct Case {
        int az;
        float field;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{45, 0.75f}, Case{90, 0.5f}, Case{135, 0.4f}, Case{180, 0.3f},
                          Case{270, 0.5f}, Case{315, 0.75f}})
        EXPECT_NEAR(p.field[c.az], c.field, 1e-6) << c.az;
}
