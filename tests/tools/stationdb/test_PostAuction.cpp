// The post-auction channel assignment joined with the 2015 baseline on
// facility id, on hand-made rows of both files.
#include "StationDbFixture.h"

#include "tools/stationdb/Builder.h"
#include "tools/stationdb/PostAuction.h"

#include <cmath>
#include <sstream>

using namespace stationdb;

namespace {

// The baseline's column names (run information and group captions first, as
// the FCC's export has them), then rows of the named columns.
std::string baselineHead()
{
    std::string names = "FacID,SrcKey,DTSKey,Site,FileNumber,AppID,Country,D,U,Call,Ch,FromCh,City,St,Lat,Lon,DTSDist,"
                        "RCAMSL,HAAT,ERP,DA,AntID,Rot,Tilt,Offset,Mask,Type,InCountry,";
    for (int az = 0; az < 360; az += 10)
        names += "," + std::to_string(az);
    return "tvstudy v1.3.2\nDatabase\nCDBS\nStudy\nStart\n,,Stations,Antenna,ExtraFVs\n" + names + ",,Az,FV\n";
}

std::string baselineRow(const std::string& fac, const std::string& app, const std::string& country,
                        const std::string& call, const std::string& ch, const std::string& latLon,
                        const std::string& heights, const std::string& antenna, const std::string& type,
                        const std::string& pattern = {})
{
    std::string fields = fac + ",1,,0,\"BLCDT20100101AAA\"," + app + "," + country + ",1,1,\"" + call + "\"," + ch +
                         ",,\"TOWN\",XX," + latLon + ",," + heights + "," + antenna + ",0.5,0,0," + type + "," +
                         country + ",";
    if (pattern.empty())
        for (int i = 0; i < 36; ++i)
            fields += ",";
    else
        fields += "," + pattern;
    return fields + "\n";
}

std::string pattern()
{
    std::string p;
    for (int az = 0; az < 360; az += 10)
        p += (az ? "," : "") + std::to_string(0.3 + 0.7 * std::fabs(std::cos((az - 40) * 3.14159265358979 / 360)));
    return p;
}

}  // namespace

class PostAuctionTest : public StationDbTest {};

TEST_F(PostAuctionTest, StationsTakeTheirAssignedChannelsAndTheBaselineFillsTheRest)
{
    write("base.csv", baselineHead() +
                          baselineRow("1001", "5001", "US", "WAAA", "43", "34.227222,118.067500", "1800,940,400,DA",
                                      "900,10", "1", pattern()) +
                          baselineRow("1002", "5002", "US", "WBBB-CD", "50", "33.488889,86.799444", "600,120,15,ND",
                                      ",", "3") +
                          baselineRow("1003", "5003", "US", "WCCC", "22", "40.100000,99.200000", "500,200,50,ND", ",",
                                      "1") +
                          baselineRow("1004", "5004", "CA", "CFAA", "14", "45.300000,75.700000", "400,300,80,ND", ",",
                                      "1") +
                          baselineRow("1006", "5006", "US", "WEEE", "17", "41.500000,81.600000", "400,300,80,ND", ",",
                                      "1"));
    write("post.csv", "\xEF\xBB\xBF"
                      "FacID,Site,Call,Ch,PC,City,St,Lat,Lon,RCAMSL,HAAT,ERP,DA,AntID,Az\n"
                      "1001,,WAAA-TV,31,43,LOS ANGELES,CA,341338,1180403,1844,950.9,426,DA,900,35\n"
                      "1002,,WBBB-CD,29,50,\"BIRMINGHAM, ETC.\",AL,332919,864758,614.9,0,6.2,ND,,\n"
                      "1005,,WDDD,20,20,SOMEWHERE,OH,400000,830000,300,150,10,ND,,\n"
                      "1006,,WEEE,17,17,CLEVELAND,OH,412957,813547,390,310,75,DA,777,120\n"
                      "1007,,WFFF,x,20,SOMEWHERE,OH,400000,830000,300,150,10,ND,,\n");
    BuildInputs in;
    in.tvBaseline = {spath("base.csv")};
    in.tvPostAuction = {spath("post.csv")};
    std::ostringstream progress;
    const StationSet set = ReadInputs(in, progress);

    std::map<std::int64_t, const TVStation*> byFacility;
    for (const TVStation& s : set.tv)
        byFacility[*s.facilityId] = &s;
    // WCCC left the air: only in the baseline, a US station, so left out.
    ASSERT_EQ(byFacility.size(), 4u);
    EXPECT_FALSE(byFacility.count(1003));

    // Moved 43 -> 31, with the assignment's site, heights, power and antenna.
    const TVStation& a = *byFacility.at(1001);
    EXPECT_EQ(a.channel, 31);
    EXPECT_EQ(a.callsign, "WAAA-TV");
    EXPECT_EQ(a.applicationId, 5001);
    EXPECT_EQ(a.status, "LIC");
    EXPECT_DOUBLE_EQ(*a.erp_kw, 426);
    EXPECT_DOUBLE_EQ(*a.haat_m, 950.9);
    EXPECT_DOUBLE_EQ(*a.rcamsl_m, 1844);
    EXPECT_EQ(*a.antennaId, 900);
    EXPECT_DOUBLE_EQ(*a.rotation_deg, 35);
    EXPECT_DOUBLE_EQ(*a.tilt_deg, 0.5);   // from the baseline
    double lon27 = 0, lat27 = 0;
    ASSERT_TRUE(DatumShift::Instance().Nad83ToNad27(-(118 + 4 / 60.0 + 3 / 3600.0), 34 + 13 / 60.0 + 38 / 3600.0,
                                                    lon27, lat27));
    EXPECT_NEAR(a.lat, lat27, 1e-12);
    EXPECT_NEAR(a.lonW, -lon27, 1e-12);
    EXPECT_TRUE(set.tvPatterns.count(900));

    // A Class A row without its HAAT keeps the baseline's; its city holds a comma.
    const TVStation& b = *byFacility.at(1002);
    EXPECT_EQ(b.channel, 29);
    EXPECT_DOUBLE_EQ(*b.haat_m, 120);
    EXPECT_DOUBLE_EQ(*b.erp_kw, 6.2);
    EXPECT_EQ(b.city, "BIRMINGHAM, ETC.");
    EXPECT_EQ(b.service, "DC");
    EXPECT_FALSE(b.antennaId);

    // A Canadian station is outside the assignment and keeps its channel.
    EXPECT_EQ(byFacility.at(1004)->channel, 14);
    EXPECT_EQ(set.tvKeptOtherCountries, 1);
    EXPECT_EQ(set.tvMoved, 2);

    std::ostringstream summary;
    WriteSummary(set, WriteResult{}, summary);
    const std::string text = summary.str();
    for (const char* said :
         {"2 stations moved channel; 1 stations of other countries kept", "1 US stations of the baseline without",
          "  WCCC (facility 1003, channel 22)", "1 post-auction stations without a baseline record",
          "  WDDD (facility 1005, channel 20)", "  WEEE (antenna 777)", "post.csv:6: field Ch: 'x' is not a whole number"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
}

TEST(PostAuctionPositions, DegreesMinutesSecondsRunTogether)
{
    struct Case {
        const char* text;
        double degrees;   // NaN: refused
    };
    const double no = std::nan("");
    const Case cases[] = {
        {"612009", 61 + 20 / 60.0 + 9 / 3600.0}, {"1493055", 149 + 30 / 60.0 + 55 / 3600.0},
        {"-1451014", -(145 + 10 / 60.0 + 14 / 3600.0)},   // Guam, east of Greenwich
        {"95959", 9 + 59 / 60.0 + 59 / 3600.0},
        {"570260", 57 + 3 / 60.0},   // 60 seconds, as the FCC rounds some positions
        {"336075", no}, {"337560", no}, {"33a759", no},
        {"", no}, {"1234", no}, {"12345678", no},
    };
    for (const Case& c : cases) {
        const auto v = DdmmssToDegrees(QString::fromLatin1(c.text));
        if (std::isnan(c.degrees)) {
            EXPECT_FALSE(v) << c.text;
        } else {
            ASSERT_TRUE(v) << c.text;
            EXPECT_NEAR(*v, c.degrees, 1e-12) << c.text;
        }
    }
}
