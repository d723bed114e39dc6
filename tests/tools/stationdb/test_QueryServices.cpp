// FM Query rows of every FM service in both of the FCC's layouts: the current
// one (39 fields, LMS ids, NAD 83) and the older one (37 fields, CDBS numbers,
// NAD 27 as filed); rows the database does not hold are skipped and counted,
// and a row the reader cannot use is refused on its own.
#include "StationDbFixture.h"

#include "app/jobs/StationDbPacker.h"
#include "tools/stationdb/Builder.h"
#include "tools/stationdb/Inputs.h"
#include "tests/platform/tools/NadconPair.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using namespace stationdb;

namespace {

// One query row from its fields 1..n, each padded as the FCC pads them.
std::string row(const std::vector<std::string>& fields)
{
    std::string out = "|";
    for (const std::string& f : fields)
        out += f + "   |";
    return out;
}

struct Service {
    std::string call, service, channel, cls, status, fileNumber, erpH, erpV, haatH, haatV, facility;
    std::string latD, latM, latS, lonD, lonM, lonS, rcamsl, antennaId, rotation, cdbsNumber;
};

// The fields of a row; the older layout stops after the CDBS number, the
// current one adds the LMS application and record ids.
std::vector<std::string> fields(const Service& s, bool older, const std::string& lmsApp = {})
{
    std::vector<std::string> f = {
        s.call, s.channel == "201" ? "88.1  MHz" : "99.3  MHz", s.service, s.channel, s.antennaId == "-" ? "ND" : "DA",
        older ? "-" : "", s.cls, "-", s.status, "OCALA", "FL", "US", s.fileNumber, s.erpH + " kW", s.erpV + " kW",
        s.haatH, s.haatV, s.facility, "N", s.latD, s.latM, s.latS, "W", s.lonD, s.lonM, s.lonS, "A LICENSEE",
        "0.00 km", "0.00 mi", "0.00 deg", s.rcamsl + " m", s.rcamsl + " m", s.antennaId, s.rotation, "-",
        older ? "41. m" : "       m", s.cdbsNumber};
    if (!older) {
        f.push_back(lmsApp);
        f.push_back("ff" + lmsApp.substr(2));
    }
    return f;
}

double dms(const std::string& d, const std::string& m, const std::string& s)
{
    return std::stod(d) + std::stod(m) / 60 + std::stod(s) / 3600;
}

}  // namespace

class QueryServicesTest : public StationDbTest {
protected:
    int run(const std::vector<std::string>& inputs, std::string& err)
    {
        std::vector<std::string> args = {"--date", "2024_Feb_29", "--out", spath("out")};
        args.insert(args.end(), inputs.begin(), inputs.end());
        std::ostringstream e;
        const int status = RunStationDb(args, e);
        err = e.str();
        return status;
    }
    QString unpackedFmd()
    {
        const QString plain = path("fm.sqlite");
        QFile::remove(plain);
        StationDbPacker::Unpack(path("out/2024_Feb_29.fmd"), plain);
        return plain;
    }
};

TEST_F(QueryServicesTest, EveryFMServiceOfBothLayoutsComesBackAsItsRowSays)
{
    // Hand-made rows of each written service, values chosen so that no two
    // columns could be swapped unnoticed.
    const Service services[] = {
        {"WAAA-FM", "FM", "224", "C1", "LIC", "BLED   -19860523KB", "98.5", "97.2", "301.0", "299.5", "54321",
         "29", "11", "34.00", "82", "7", "41.00", "347.", "-", "-", "88467"},
        {"W283BX", "FX", "283", "D", "CP MOD", "BMPFT  -20160101ABC", "0.25", "0.011", "61.0", "58.0", "148822",
         "28", "3", "5.50", "81", "49", "12.25", "72.", "43121", "35.", "1655432"},
        {"WZUB-LP", "FL", "201", "L1", "CP", "BNPL   -20131113BLP", "0.0827", "0.", "32.9", "0.0", "193294",
         "28", "32", "23.60", "82", "22", "54.30", "65.", "-", "-", "1579725"},
        {"WSUN-FM3", "FB", "246", "D", "CP", "BNPFTB -20150316ACL", "0.266", "0.8", "0.0", "0.0", "198549",
         "27", "52", "26.00", "82", "38", "22.00", "26.", "121048", "187.", "1673202"},
    };
    std::string text;
    std::vector<std::pair<Service, bool>> written;
    int lmsN = 0;
    for (const bool older : {true, false})
        for (Service s : services) {
            if (!older) {
                s.fileNumber.erase(std::remove(s.fileNumber.begin(), s.fileNumber.end(), ' '), s.fileNumber.end());
                s.latS = s.latS.substr(0, s.latS.size() - 1);   // one decimal in the current layout
                s.lonS = s.lonS.substr(0, s.lonS.size() - 1);
            }
            const std::string lms = "0123456789abcdef0123456789abcd" + std::to_string(10 + lmsN++);
            text += row(fields(s, older, lms)) + "\n";
            written.emplace_back(s, older);
        }
    write("q.txt", text);
    std::string err;
    ASSERT_EQ(run({"--query", spath("q.txt")}, err), 0) << err;
    EXPECT_NE(err.find("refused 0 rows"), std::string::npos) << err;

    db::Database d(unpackedFmd(), db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM fm_data")->toInt(), 8);
    auto st = d.Prepare("SELECT fac_callsign, asd_service, app_service, station_channel, station_class, "
                        "fm_dom_status, file_prefix, app_arn, horiz_erp, vert_erp, haat_horiz_rc_mtr, facility_id, "
                        "lat, lon, rcamsl_horiz_mtr, antenna_id, ant_rotation, da_ind, fac_type FROM fm_data WHERE "
                        "fac_callsign = ?1 AND application_id = ?2");
    lmsN = 0;
    for (const auto& [s, older] : written) {
        SCOPED_TRACE(s.service + (older ? " older layout" : " current layout"));
        const std::string lms = "0123456789abcdef0123456789abcd" + std::to_string(10 + lmsN++);
        st.Reset();
        st.Bind(1, QString::fromStdString(s.call));
        st.Bind(2, older ? std::stoll(s.cdbsNumber) : NumberFromLmsId(lms));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(1).toStdString(), s.service);
        EXPECT_EQ(st.GetText(2).toStdString(), s.service);
        EXPECT_EQ(st.GetInt(3), std::stoi(s.channel));
        EXPECT_EQ(st.GetText(4).toStdString(), s.cls);
        EXPECT_EQ(st.GetText(5).toStdString(), s.status);
        const auto dash = s.fileNumber.find('-');
        auto trimmed = [](std::string t) {
            t.erase(t.find_last_not_of(' ') + 1);
            return t;
        };
        EXPECT_EQ(st.GetText(6).toStdString(), trimmed(s.fileNumber.substr(0, dash)));
        EXPECT_EQ(st.GetText(7).toStdString(), s.fileNumber.substr(dash + 1));
        EXPECT_DOUBLE_EQ(st.GetDouble(8), std::stod(s.erpH));
        EXPECT_DOUBLE_EQ(st.GetDouble(9), std::stod(s.erpV));
        // A station with no horizontal component gives its vertical height; a
        // booster's 0.0 in both is no height given, kept unknown.
        const bool vOnly = std::stod(s.haatH) == 0.0 && std::stod(s.erpH) == 0.0;
        if (s.service == "FB") {
            EXPECT_TRUE(st.IsNull(10));
        } else {
            ASSERT_FALSE(st.IsNull(10));
            EXPECT_DOUBLE_EQ(st.GetDouble(10), std::stod(vOnly ? s.haatV : s.haatH));
        }
        // The facility type the file number's prefix names.
        const std::map<std::string, std::string> facType{{"FM", "ED"}, {"FX", "FT"}, {"FL", "L"}, {"FB", "FTB"}};
        EXPECT_EQ(st.GetText(18).toStdString(), facType.at(s.service));
        EXPECT_EQ(st.GetInt64(11), std::stoll(s.facility));
        const double lat = dms(s.latD, s.latM, s.latS), lonW = dms(s.lonD, s.lonM, s.lonS);
        double lat27 = lat, lon27 = -lonW;
        if (!older) {   // the current layout prints NAD 83; the database keeps NAD 27
            ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -lonW, lat, lon27, lat27));
        }
        EXPECT_EQ(st.GetInt64(12), std::llround(lat27 * 14400));
        EXPECT_EQ(st.GetInt64(13), std::llround(-lon27 * 14400));
        EXPECT_DOUBLE_EQ(st.GetDouble(14), std::stod(s.rcamsl));
        EXPECT_EQ(st.IsNull(15), s.antennaId == "-");
        if (s.antennaId != "-") {
            EXPECT_EQ(st.GetInt64(15), std::stoll(s.antennaId));
            EXPECT_DOUBLE_EQ(st.GetDouble(16), std::stod(s.rotation));
        }
        EXPECT_EQ(st.GetText(17), s.antennaId == "-" ? "N" : "Y");
        EXPECT_FALSE(st.Step());
    }
}

// WUFT-FM Gainesville as the 2016 Florida query printed it: the filed NAD 27
// position, whose NAD 83 equivalent is the WUFT-TV tower of the 2015 TV
// baseline, 29.709689 N, 82.394274 W.
TEST_F(QueryServicesTest, OlderLayoutPositionsAreTheFiledNad27Ones)
{
    write("q.txt",
          "\n|WUFT-FM     |89.1  MHz |FM |206 |ND  |-                   |C1 |-  |LIC    |GAINESVILLE              |FL "
          "|US |BLED   -19811007AJ  |100.   kW |100.   kW |235.0   |235.0   |66604      |N |29 |42 |34.00 |W |82  |23 "
          "|40.00 |BOARD OF TRUSTEES, UNIVERSITY OF FLORIDA                                    |   0.00 km |   0.00 mi "
          "|  0.00 deg |275.   m|275.0  m|-         |-       |1029807 |220.   m|34983     |\n");
    StationSet set;
    ReadQueryRows(spath("q.txt"), set);
    ASSERT_EQ(set.fm.size(), 1u);
    const FMStation& s = set.fm[0];
    EXPECT_EQ(s.applicationId, 34983);
    EXPECT_EQ(s.filePrefix, "BLED");
    EXPECT_EQ(s.arn, "19811007AJ");
    EXPECT_EQ(*s.asrn, 1029807);
    EXPECT_DOUBLE_EQ(*s.hagH_m, 220.0);
    // Kept as printed: no datum shift on the way in.
    EXPECT_NEAR(s.lat * 3600, 29 * 3600 + 42 * 60 + 34.0, 1e-6);
    EXPECT_NEAR(s.lonW * 3600, 82 * 3600 + 23 * 60 + 40.0, 1e-6);
    EXPECT_TRUE(set.unconverted.empty());
    double lon83 = 0, lat83 = 0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -s.lonW, s.lat, lon83, lat83));
    const double north_m = (lat83 - 29.709689) * 110800.0;   // metres per degree near 29.7 N
    const double east_m = (lon83 - -82.394274) * 96800.0;
    EXPECT_LT(std::hypot(north_m, east_m), 0.1);
}

TEST_F(QueryServicesTest, RowsTheDatabaseDoesNotHoldAreSkippedAndBadRowsRefusedOneByOne)
{
    Service fm{"WAAA-FM", "FM", "224", "C1", "LIC", "BLED   -19860523KB", "98.5", "97.2", "301.0", "299.5", "54321",
               "29", "11", "34.00", "82", "7", "41.00", "347.", "-", "-", "88467"};
    auto variant = [&](const char* service, const char* number, const char* erp) {
        Service s = fm;
        s.service = service;
        s.cdbsNumber = number;
        s.erpH = erp;
        return row(fields(s, true));
    };
    const std::string lines[] = {
        variant("FM", "100", "98.5"),      // 1 written
        variant("FA", "101", "-     "),    // 2 an allotment: skipped
        variant("FS", "102", "98.5"),      // 3 an auxiliary antenna: skipped
        variant("FM", "103", "9x.5"),      // 4 bad number
        "|WBBB |FM |224 |",                // 5 wrong shape
        variant("FQ", "104", "98.5"),      // 6 unknown service
        "WCCC no bars",                    // 7 not a row
        variant("FM", "100", "98.5"),      // 8 its number already taken
        variant("FX", "105", "0.25"),      // 9 written
        variant("FA", "106", "-     "),    // 10 skipped
        "|WDDD        |98.5  MHz |FM |253 |ND  ",   // 11 cut short after its fifth field
    };
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    write("q.txt", text);
    std::string err;
    ASSERT_EQ(run({"--query", spath("q.txt")}, err), 0) << err;
    db::Database d(unpackedFmd(), db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT GROUP_CONCAT(application_id) FROM (SELECT application_id FROM fm_data ORDER BY "
                           "application_id)")
                  ->toString(),
              "100,105");
    for (const char* said : {"skipped 2 FA rows (FM allotments)", "skipped 1 FS rows (auxiliary antennas)",
                             "q.txt:4: field erp_h: '9x.5' is not a number",
                             "q.txt:5: field service: expected an FM row of 39 or 37 fields or an AM row of 33, found 3",
                             "q.txt:6: field service: expected an FM row", "q.txt:7: not a query row: a query row starts and ends with |",
                             "q.txt:11: query row cut short: 5 fields begun, the last without its closing |",
                             "1 x application number already taken", "refused 6 rows", "5 x malformed row"})
        EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
}

// A translator's or booster's height printed as 0.0 is none given: unknown,
// or the other polarization's where that one has a height. A full-power
// station's 0 or negative HAAT is a real height and kept.
TEST_F(QueryServicesTest, TranslatorHeightsPrintedAsZeroAreUnknown)
{
    Service base{"W283BX", "FX", "283", "D", "LIC", "BLFT   -20160101ABC", "0.25", "0.011", "0.0", "0.0", "148822",
                 "28", "3", "5.50", "81", "49", "12.25", "72.", "-", "-", "1655432"};
    struct Case {
        const char* service;
        const char* haatH;
        const char* haatV;
        const char* number;
        double expected;   // NaN: NULL
    };
    const double unknown = std::nan("");
    const Case cases[] = {
        {"FX", "0.0", "0.0", "501", unknown}, {"FB", "0.0", "0.0", "502", unknown}, {"FX", "0.0", "41.6", "503", 41.6},
        {"FX", "-12.0", "0.0", "504", -12.0}, {"FM", "0.0", "0.0", "505", 0.0},     {"FM", "-63.0", "-63.0", "506", -63.0},
    };
    std::string text;
    for (const Case& c : cases) {
        Service s = base;
        s.service = c.service;
        s.haatH = c.haatH;
        s.haatV = c.haatV;
        s.cdbsNumber = c.number;
        if (s.service == "FM")
            s.fileNumber = "BLH    -20160101ABC";
        text += row(fields(s, true)) + "\n";
    }
    write("q.txt", text);
    std::string err;
    ASSERT_EQ(run({"--query", spath("q.txt")}, err), 0) << err;
    db::Database d(unpackedFmd(), db::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT haat_horiz_rc_mtr, fac_type FROM fm_data WHERE application_id = ?1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        st.Reset();
        st.Bind(1, std::stoll(c.number));
        ASSERT_TRUE(st.Step());
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(st.IsNull(0));
        } else {
            ASSERT_FALSE(st.IsNull(0));
            EXPECT_DOUBLE_EQ(st.GetDouble(0), c.expected);
        }
        EXPECT_EQ(st.GetText(1), std::string(c.service) == "FM" ? "H" : "FT");
    }
}
