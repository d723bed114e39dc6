// The post-auction channel assignment joined with the 2015 baseline on
// facility id, on hand-made rows of both files.
#include "StationDbFixture.h"

#include "tools/stationdb/Builder.h"
#include "tools/stationdb/Inputs.h"
#include "tools/stationdb/PostAuction.h"
#include "tests/platform/tools/NadconPair.h"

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
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -(118 + 4 / 60.0 + 3 / 3600.0), 34 + 13 / 60.0 + 38 / 3600.0,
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

namespace {

// A baseline row with its distributed-transmission keys: a reference record
// (with an application) or a site (without), non-directional.
std::string dtsRow(const std::string& fac, const std::string& srcKey, const std::string& dtsKey,
                   const std::string& site, const std::string& app, const std::string& latLon,
                   const std::string& heights, const std::string& tilt)
{
    std::string fields = fac + "," + srcKey + "," + dtsKey + "," + site + "," +
                         (app.empty() ? std::string() : "\"BLCDT20100101AAA\"") + "," + app + "," +
                         (app.empty() ? std::string(",,,,") : std::string("US,1,1,\"WDTS\",30")) + ",," +
                         (app.empty() ? std::string(",") : std::string("\"TOWN\",XX")) + "," + latLon + ",," +
                         heights + ",ND,,0," + tilt + ",0,0,1,US,";
    for (int i = 0; i < 36; ++i)
        fields += ",";
    return fields + "\n";
}

}  // namespace

// A distributed-transmission station: its reference record keeps the
// baseline's (no power or height of its own), and each transmitter site is a
// record of its own beside it, numbered 80,000,000 + facility * 10 + site,
// with the assignment's position, heights and power in place of the
// baseline's; a baseline site the assignment no longer lists is gone.
TEST_F(PostAuctionTest, DistributedTransmissionSitesAreRecordsOfTheirOwn)
{
    write("base.csv", baselineHead() + dtsRow("2001", "10", "10", "0", "7001", "40.500000,99.500000", ",,", "") +
                          dtsRow("2001", "11", "10", "1", "", "40.200000,99.300000", "500,210,30", "0.75") +
                          dtsRow("2001", "12", "10", "2", "", "40.800000,99.900000", "450,150,8", "0.5") +
                          // A site whose reference record is none of the file's.
                          dtsRow("2002", "20", "99", "1", "", "41.000000,98.000000", "450,150,8", ""));
    write("post.csv", "FacID,Site,Call,Ch,PC,City,St,Lat,Lon,RCAMSL,HAAT,ERP,DA,AntID,Az\n"
                      "2001,1,WDTS-TV,24,30,TOWN,XX,401212,991848,505,212.5,31.5,ND,,\n"
                      "2001,3,WDTS-TV,24,30,TOWN,XX,410000,1001500,620,0,12,ND,,\n"
                      "2003,,WWRP,4294967301,5,TOWN,XX,400000,990000,300,100,10,ND,,\n"
                      "2004,12,WBAD,20,20,TOWN,XX,400000,990000,300,100,10,ND,,\n");

    // The baseline alone: the reference record and its two sites.
    {
        StationSet base;
        ReadTvBaseline(spath("base.csv"), base);
        std::map<std::int64_t, const TVStation*> byApp;
        for (const TVStation& s : base.tv)
            byApp[s.applicationId] = &s;
        ASSERT_EQ(byApp.size(), 3u);
        EXPECT_TRUE(byApp.at(7001)->dtsParent);
        EXPECT_FALSE(byApp.at(7001)->erp_kw);
        const TVStation& s2 = *byApp.at(80020012);
        EXPECT_TRUE(s2.dtsSite);
        EXPECT_EQ(*s2.siteNumber, 2);
        EXPECT_EQ(*s2.facilityId, 2001);
        EXPECT_EQ(s2.callsign, "WDTS");
        EXPECT_EQ(s2.status, "LIC");
        EXPECT_DOUBLE_EQ(*s2.erp_kw, 8);
        EXPECT_DOUBLE_EQ(*s2.haat_m, 150);
        EXPECT_NEAR(s2.lat, 40.8, 0.001);   // NAD 27 differs from NAD 83 by well under 0.001 degree here
        EXPECT_NEAR(s2.lonW, 99.9, 0.001);
        ASSERT_EQ(base.refused.size(), 1u);
        EXPECT_NE(base.refused[0].reason.find("distributed-transmission site without an application"),
                  std::string::npos);
    }

    BuildInputs in;
    in.tvBaseline = {spath("base.csv")};
    in.tvPostAuction = {spath("post.csv")};
    std::ostringstream progress;
    const StationSet set = ReadInputs(in, progress);
    std::map<std::int64_t, const TVStation*> byApp;
    for (const TVStation& s : set.tv)
        byApp[s.applicationId] = &s;
    ASSERT_EQ(byApp.size(), 3u);
    const TVStation& parent = *byApp.at(7001);
    EXPECT_EQ(parent.channel, 24);
    EXPECT_FALSE(parent.erp_kw);
    EXPECT_FALSE(parent.dtsSite);
    EXPECT_FALSE(byApp.count(80020012));   // site 2: not in the assignment
    const TVStation& s1 = *byApp.at(80020011);
    EXPECT_EQ(*s1.siteNumber, 1);
    EXPECT_EQ(s1.channel, 24);
    EXPECT_EQ(s1.callsign, "WDTS-TV");
    EXPECT_DOUBLE_EQ(*s1.erp_kw, 31.5);
    EXPECT_DOUBLE_EQ(*s1.haat_m, 212.5);
    EXPECT_DOUBLE_EQ(*s1.rcamsl_m, 505);
    EXPECT_DOUBLE_EQ(*s1.tilt_deg, 0.75);   // the baseline's for site 1
    double lon27 = 0, lat27 = 0;
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -(99 + 18 / 60.0 + 48 / 3600.0), 40 + 12 / 60.0 + 12 / 3600.0,
                                                    lon27, lat27));
    EXPECT_NEAR(s1.lat, lat27, 1e-12);
    EXPECT_NEAR(s1.lonW, -lon27, 1e-12);
    const TVStation& s3 = *byApp.at(80020013);
    EXPECT_DOUBLE_EQ(*s3.erp_kw, 12);
    EXPECT_FALSE(s3.haat_m);   // 0 in the assignment: not given
    EXPECT_FALSE(s3.tilt_deg);
    EXPECT_NEAR(s3.lonW, 100.25, 0.001);

    // A channel past int's range is refused, not wrapped onto channel 5; so
    // is a site number no site can have.
    std::ostringstream summary;
    WriteSummary(set, WriteResult{}, summary);
    const std::string text = summary.str();
    for (const char* said : {"post.csv:4: field Ch: TV channel 4294967301 outside 2-69",
                             "post.csv:5: field Site: site 12 outside 1-9"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
}

TEST(DtsSiteNumbers, SitesTakeNumbersOfTheirOwnInTheirRange)
{
    EXPECT_EQ(DtsSiteApplicationId(62442, 4), 80624424);
    EXPECT_EQ(DtsSiteApplicationId(0, 1), 80000001);
    EXPECT_EQ(DtsSiteApplicationId(1999999, 9), 99999999);
    EXPECT_FALSE(DtsSiteApplicationId(2000000, 1));
    EXPECT_FALSE(DtsSiteApplicationId(62442, 0));
    EXPECT_FALSE(DtsSiteApplicationId(62442, 10));
    EXPECT_FALSE(DtsSiteApplicationId(-1, 1));
}
