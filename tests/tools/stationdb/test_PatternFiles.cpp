// The FCC pattern files written beside the FM database from a CDBS dump's
// antenna pattern rows.
#include "StationDbFixture.h"

#include "app/terrain/patterns/AntPatterns.h"
#include "tools/stationdb/Builder.h"
#include "tools/stationdb/CdbsLayouts.h"
#include "tools/stationdb/Inputs.h"

#include <sstream>

using namespace stationdb;

namespace {

// Columns not named in the map are written empty. A name that is no column of the layout is
// dropped without notice, so spell names exactly as the layout does.
std::string rec(const std::string& table, const std::map<std::string, std::string>& v)
{
    const auto& cols = FindCdbsLayout(table)->columns;
    std::string out;
    for (std::size_t i = 0; i < cols.size(); ++i)
        out += (i ? "|" : "") + (v.count(cols[i]) ? v.at(cols[i]) : std::string());
    return out + "|^|\n";
}

// Only the fields these tests need. The antenna number is what ties a station to its rows in
// ant_pattern.
std::string fmStation(const char* appId, const char* antenna)
{
    return rec("fm_eng_data", {{"application_id", appId}, {"station_channel", "230"}, {"lat_deg", "40"},
                               {"lat_dir", "N"}, {"lon_deg", "100"}, {"lon_dir", "W"}, {"antenna_id", antenna},
                               {"fm_dom_status", "LIC"}});
}

// One row for each azimuth; rows with the same antenna number together make up a pattern.
std::string point(const char* antenna, const char* az, const char* field)
{
    return rec("ant_pattern", {{"antenna_id", antenna}, {"azimuth", az}, {"field_value", field}});
}

}  // namespace

class PatternFilesTest : public StationDbTest {};

TEST_F(PatternFilesTest, AntennaPatternRowsOfTheStationsBecomeThePatternFiles)
{
    // The stations name their antennas in the order 4321, 77, 5, which differs from the ascending
    // order expected in the file.
    write("cdbs/fm_eng_data.dat", fmStation("1", "4321") + fmStation("2", "77") + fmStation("3", "5"));
    // 4321: points at 0, 90, 180, 270 (0 written as 360.2); 77: no value at
    // azimuth 0, so no complete pattern; 9: an antenna no station uses; 5: one
    // point, the same field all round.
    write("cdbs/ant_pattern.dat", point("4321", "90", "0.5") + point("4321", "360.2", "1") +
                                      point("4321", "180", "0.3") + point("4321", "270", "0.5") +
                                      point("77", "90", "0.5") + point("9", "0", "1") + point("5", "0", "0.8"));
    write("cdbs/ant_make.dat", rec("ant_make", {{"antenna_id", "4321"}, {"ant_make", "SHI"}, {"ant_model_num", "6810"}}));
    std::ostringstream err;
    // The incomplete pattern of antenna 77 is reported but does not fail the build.
    ASSERT_EQ(RunStationDb({"--date", "2024_Mar_01", "--out", spath("out"), "--cdbs", spath("cdbs")}, err), 0)
        << err.str();
    EXPECT_NE(err.str().find("1 x pattern gives no value at azimuth 0"), std::string::npos) << err.str();

    QFile pat(path("out/2024_Mar_01.pat"));
    ASSERT_TRUE(pat.open(QIODevice::ReadOnly));
    const QByteArray bytes = pat.readAll();
    // Each record takes 454 bytes, so this count also shows that 77 and 9 were left out. It must
    // hold before the records are read at fixed offsets.
    ASSERT_EQ(bytes.size(), 2 * 454);   // 5 and 4321, in ascending number
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    std::int32_t first = 0, second = 0;
    const AntPattern p5 = antpat::UnpackAntPatRecord({data, 454}, &first);
    const AntPattern p = antpat::UnpackAntPatRecord({data + 454, 454}, &second);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 4321);
    EXPECT_FLOAT_EQ(p5[0], 0.8f);
    EXPECT_FLOAT_EQ(p5[359], 0.8f);
    struct Case {
        int az;
        float field;
    };
    // Values between points are interpolated linearly: 45 lies midway between 1 and 0.5, giving
    // 0.75, and 135 between 0.5 and 0.3, giving 0.4. 315 checks the step across north, from 0.5 at
    // 270 back to 1 at 0.
    for (const Case& c : {Case{0, 1.0f}, Case{45, 0.75f}, Case{90, 0.5f}, Case{135, 0.4f}, Case{180, 0.3f},
                          Case{270, 0.5f}, Case{315, 0.75f}})
        EXPECT_NEAR(p[static_cast<std::size_t>(c.az)], c.field, 0.0005) << c.az;

    std::int32_t n = 4321;
    std::string make, model;
    modPropagation::GetAntDescript(path("out/2024_Mar_01.fam"), n, make, model);
    EXPECT_EQ(n, 4321);
    EXPECT_EQ(make, "SHI");
    // The model comes back padded with blanks to 60 characters, the make without padding.
    EXPECT_EQ(model, "6810" + std::string(56, ' '));
}
