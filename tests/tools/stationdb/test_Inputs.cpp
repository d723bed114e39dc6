// The builder's readers on hand-made CDBS, LMS and query rows: each case gives
// the expected database row or the expected error naming file, line and field.
#include "StationDbFixture.h"

#include "app/jobs/StationDbPacker.h"
#include "tools/stationdb/Builder.h"
#include "tools/stationdb/CdbsLayouts.h"
#include "tools/stationdb/Inputs.h"
#include "tools/stationdb/Records.h"
#include "tools/stationdb/Statuses.h"
#include "tests/platform/tools/NadconPair.h"

#include <sstream>

using namespace stationdb;

namespace {

// One CDBS record in a table's layout: the named fields set, the rest empty.
std::string cdbsRecord(const std::string& table, const std::map<std::string, std::string>& values, int extra = 0,
                       int keep = -1)
{
    // The table needs a known layout, since the pointer is used unchecked. Fields start out empty
    // and are filled by column position, so the order of names in the map does not matter.
    const CdbsLayout* l = FindCdbsLayout(table);
    std::vector<std::string> fields(l->columns.size());
    for (const auto& [name, v] : values) {
        const auto it = std::find(l->columns.begin(), l->columns.end(), name);
        EXPECT_NE(it, l->columns.end()) << name;
        fields[static_cast<std::size_t>(it - l->columns.begin())] = v;
    }
    // Appended after the layout's last column, so the named fields keep their positions.
    for (int i = 0; i < extra; ++i)
        fields.push_back("appended");
    // Cuts from the end, after any extras were added: keep = 40 leaves the first 40 columns, and a
    // column further on, such as station_channel (the 63rd), is then absent rather than empty.
    if (keep >= 0)
        fields.resize(static_cast<std::size_t>(keep));
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "|" : "") + fields[i];
    // The first bar of the terminator closes the last field, so n fields give n - 1 separators and
    // then |^|. The newline puts each record on its own line, which the line numbers in the
    // expected errors count on.
    return out + "|^|\n";
}

// A current ("C"), licensed FM record that builds without error. Tests copy it and spoil one
// field, so an error can be put down to that field. It has no call sign; the case that checks one
// supplies it through application.dat.
std::map<std::string, std::string> goodFM()
{
    return {{"application_id", "1234"}, {"facility_id", "555"}, {"asd_service", "FM"},
            {"fm_dom_status", "LIC"},   {"station_class", "C1"}, {"station_channel", "250"},
            {"horiz_erp", "100"},       {"vert_erp", "100"},     {"haat_horiz_rc_mtr", "299"},
            {"rcamsl_horiz_mtr", "950"}, {"lat_deg", "41"},      {"lat_dir", "N"},
            {"lat_min", "10"},          {"lat_sec", "20"},       {"lon_deg", "98"},
            {"lon_dir", "W"},           {"lon_min", "20"},       {"lon_sec", "30"},
            {"eng_record_type", "C"},   {"docket_num", "MM 98-1"}};
}

// The -1 start value differs from the 0 (built), 1 (input error) and 2 (command-line error) that
// the tests expect.
struct Outcome {
    int status = -1;
    std::string err;
};

// Positions are integers in 1/14400 degree. The powers and the antenna height stay QVariant so
// that a test can tell a null column from a stored 0.
struct FMRow {
    QString callsign, cls, status;
    qint64 lat = 0, lon = 0;
    int channel = 0;
    QVariant erpH, erpV, haat;
};

}  // namespace

class InputsTest : public StationDbTest {
protected:
    // Runs the builder within the test process and captures its error stream, so a case can check
    // the exit status and the message text together.
    Outcome run(const std::vector<std::string>& args)
    {
        std::ostringstream e;
        Outcome o;
        o.status = RunStationDb(args, e);
        o.err = e.str();
        return o;
    }
    // The date becomes the name of the output file, so it must agree with fmd(). Callers append
    // exactly one input option and its path.
    std::vector<std::string> outArgs() { return {"--date", "2024_Feb_29", "--out", spath("out")}; }
    QString fmd() const { return path("out/2024_Feb_29.fmd"); }

    // The fm_data rows of the built FM database, by application id.
    std::map<qint64, FMRow> fmRows()
    {
        // The built file is packed, so it is unpacked into a plain SQLite file before it can be
        // queried. Tests call this once per case, hence the removal of the copy left by the case
        // before.
        const QString plain = path("fm.sqlite");
        QFile::remove(plain);
        StationDbPacker::Unpack(fmd(), plain);
        db::Database d(plain, db::OpenMode::ReadOnly);
        // The getters below read by position: column 0 is the map key and columns 1 to 9 fill
        // FMRow in the order of its members. Change the query, the getters and the struct
        // together.
        auto st = d.Prepare("SELECT application_id, fac_callsign, station_class, fm_dom_status, lat, lon, "
                            "station_channel, horiz_erp, vert_erp, haat_horiz_rc_mtr FROM fm_data");
        std::map<qint64, FMRow> rows;
        while (st.Step())
            rows[st.GetInt64(0)] = {st.GetText(1), st.GetText(2), st.GetText(3), st.GetInt64(4), st.GetInt64(5),
                                    st.GetInt(6), st.GetValue(7), st.GetValue(8), st.GetValue(9)};
        return rows;
    }
    // Hidden files are listed too, so a leftover temporary file with a hidden name would also show
    // up in the checks. A directory that does not exist gives an empty list.
    QStringList outFiles() const { return QDir(path("out")).entryList(QDir::Files | QDir::Hidden); }

    // A case that expects an error: the build failed with it and wrote
    // nothing. A case that expects none: the build succeeded.
    bool failedAsExpected(const Outcome& o, const char* error)
    {
        // The result tells the caller to skip its row checks. It is also true when a build that
        // should succeed fails, because there is then no database to open. The checks are EXPECT,
        // as ASSERT cannot be used in a function that returns a value.
        if (!*error) {
            EXPECT_EQ(o.status, 0) << o.err;
            return o.status != 0;
        }
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(error), std::string::npos) << o.err;
        EXPECT_TRUE(outFiles().isEmpty()) << outFiles().join(",").toStdString();
        return true;
    }
};

TEST_F(InputsTest, CdbsRecordsGiveRowsOrNameTheFault)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> change;   // on top of goodFM()
        int extra;                                   // trailing fields appended
        int keep;                                    // fields kept (-1 all)
        const char* error;                           // "" when the row is built
    };
    // The record with a line break shows that a record ends at |^| and not at the newline. Extra
    // trailing columns are accepted and an empty power is allowed, but a missing column is an
    // error that gives both the number of fields found and the position wanted.
    const Case cases[] = {
        {"plain", {}, 0, -1, ""},
        {"line break inside a free-text field", {{"docket_num", "MM\r\n98-1"}}, 0, -1, ""},
        {"extra trailing columns", {}, 3, -1, ""},
        {"empty ERP field", {{"vert_erp", ""}}, 0, -1, ""},
        {"bad number", {{"lat_deg", "4x"}}, 0, -1, "fm_eng_data.dat:2: field lat_deg: '4x' is not a number"},
        {"short record", {}, 0, 40, "fm_eng_data.dat:2: field station_channel: short record: 40 fields, this is field 63"},
        {"bad hemisphere", {{"lon_dir", "X"}}, 0, -1, "field lon_dir: hemisphere 'X' is not W or E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directories are cleared for each case. Otherwise the database of an earlier
        // successful case would still be in out, and the check that a failed build wrote nothing
        // would fail.
        QDir(path("cdbs")).removeRecursively();
        QDir(path("out")).removeRecursively();
        std::map<std::string, std::string> v = goodFM();
        for (const auto& [k, x] : c.change)
            v[k] = x;
        // A first record of another application, so the case's record is on line 2.
        std::map<std::string, std::string> other = goodFM();
        other["application_id"] = "99";
        other["docket_num"] = "";
        write("cdbs/fm_eng_data.dat", cdbsRecord("fm_eng_data", other) + cdbsRecord("fm_eng_data", v, c.extra, c.keep));
        // Joined to the engineering record by application_id. The call sign KTST expected below
        // comes from here, and only application 1234 has an entry.
        write("cdbs/application.dat",
              cdbsRecord("application", {{"application_id", "1234"}, {"fac_callsign", "KTST"}, {"comm_city", "ORD"},
                                         {"comm_state", "NE"}, {"app_arn", "20200101AAA"}, {"file_prefix", "BLH"}}));
        std::vector<std::string> args = outArgs();
        args.insert(args.end(), {"--cdbs", spath("cdbs")});
        const Outcome o = run(args);
        if (failedAsExpected(o, c.error))
            continue;
        const auto rows = fmRows();
        // Looked up by id, not by the number of rows, because application 99 is in the dump as
        // well.
        ASSERT_EQ(rows.count(1234), 1u);
        const FMRow& r = rows.at(1234);
        EXPECT_EQ(r.callsign, "KTST");
        EXPECT_EQ(r.cls, "C1");
        EXPECT_EQ(r.status, "LIC");
        EXPECT_EQ(r.channel, 250);
        // 41 10 20 N, 98 20 30 W in 1/14400 degree, NAD 27 as read.
        EXPECT_EQ(r.lat, 592880);
        // A degree is 14400 units, a minute 240 and a second 4, with west positive: 98 * 14400 +
        // 20 * 240 + 30 * 4 = 1416120. In the same way the latitude is 41 * 14400 + 10 * 240 + 20
        // * 4 = 592880.
        EXPECT_EQ(r.lon, 1416120);
        EXPECT_DOUBLE_EQ(r.erpH.toDouble(), 100.0);
        // An empty field must reach the database as null, not as a power of 0.
        EXPECT_EQ(r.erpV.isNull(), v["vert_erp"].empty());
        EXPECT_DOUBLE_EQ(r.haat.toDouble(), 299.0);
    }
}

TEST_F(InputsTest, CdbsArchivedAndRepeatedRecordsAreRefusedWithReasons)
{
    std::map<std::string, std::string> archived = goodFM();
    archived["application_id"] = "7";
    archived["eng_record_type"] = "A";
    write("cdbs/fm_eng_data.dat",
          cdbsRecord("fm_eng_data", goodFM()) + cdbsRecord("fm_eng_data", goodFM()) + cdbsRecord("fm_eng_data", archived));
    StationSet set;
    ReadCdbsDump(spath("cdbs"), set);
    ASSERT_EQ(set.fm.size(), 1u);
    ASSERT_EQ(set.refused.size(), 2u);
    EXPECT_EQ(set.refused[0].from.line, 2);
    EXPECT_EQ(set.refused[0].reason, "another engineering record of the same application (application 1234)");
    EXPECT_EQ(set.refused[1].reason, "archived engineering record");
}

TEST_F(InputsTest, LmsRecordsAreMappedByTheirHeaderNames)
{
    const std::string app = "AAAA0000000000000000000000000001";
    struct Case {
        const char* name;
        std::string location;   // the app_location record after its header
        std::string facility;   // the application_facility record
        double latSec;          // the seconds of latitude the location gives
        const char* error;
    };
    // Holds a line break inside the licensee name and an eleventh value under a header of ten
    // names; both must be accepted. Its KLMS stands under a header name the reader does not use
    // for the call sign: the row is expected to carry KLMS-FM from application.dat.
    const std::string goodFacility =
        "KLMS|250|" + app + "|777|OMAHA|NE|US|SOME\r\nLICENSEE|C1|Y|extra|^|\n";
    // Empty seconds count as 0. The short record stops after LOC1, its sixth field, so the degrees
    // of longitude, the seventh column of the header, are the first value found missing.
    const Case cases[] = {
        {"plain", "41|N|10|20|" + app + "|LOC1|98|W|20|30|1|^|\n", goodFacility, 20, ""},
        {"empty seconds", "41|N|10||" + app + "|LOC1|98|W|20|30|1|^|\n", goodFacility, 0, ""},
        {"bad number", "41|N|1o|20|" + app + "|LOC1|98|W|20|30|1|^|\n", goodFacility, 0,
         "app_location.dat:2: field aloc_lat_mm: '1o' is not a number"},
        {"short record", "41|N|10|20|" + app + "|LOC1|^|\n", goodFacility, 0,
         "app_location.dat:2: field aloc_long_deg: short record: 6 fields, this is field 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("lms")).removeRecursively();
        QDir(path("out")).removeRecursively();
        // The five files form one chain: the application id leads to the facility and the
        // location, LOC1 leads from the location to the antenna, and ANT1 from the antenna to its
        // powers. Change a key in one file and the others must follow.
        write("lms/app_location.dat",
              "aloc_lat_deg|aloc_lat_dir|aloc_lat_mm|aloc_lat_ss|aloc_aapp_application_id|aloc_loc_record_id|"
              "aloc_long_deg|aloc_long_dir|aloc_long_mm|aloc_long_ss|aloc_loc_seq_id|^|\n" +
                  c.location);
        write("lms/application_facility.dat",
              "aapp_callsign_unused|afac_channel|afac_application_id|afac_facility_id|afac_community_city|"
              "afac_community_state_code|country_code|licensee_name|station_class_code|active_ind|^|\n" +
                  c.facility);
        // This header ends in a plain CRLF without |^|, unlike the others, and must still be read.
        // The rotation is empty in the record.
        write("lms/app_antenna.dat",
              "aant_aloc_loc_record_id|aant_antenna_record_id|aant_rc_amsl|aant_rc_haat|aant_rotation_deg\r\n"
              "LOC1|ANT1|900.5|150.0||^|\n");
        write("lms/app_antenna_frequency.dat",
              "aafq_aant_antenna_record_id|aafq_horiz_erp_kw|aafq_vert_erp_kw|^|\nANT1|50|45|^|\n");
        write("lms/application.dat", "aapp_application_id|aapp_callsign|aapp_file_num|^|\n" + app +
                                         "|KLMS-FM|BLH-20200101AAB|^|\n");
        std::vector<std::string> args = outArgs();
        args.insert(args.end(), {"--lms", spath("lms")});
        const Outcome o = run(args);
        if (failedAsExpected(o, c.error))
            continue;
        const auto rows = fmRows();
        ASSERT_EQ(rows.size(), 1u);
        const FMRow& r = rows.begin()->second;
        // The dump writes this id in capitals and the test in small letters: the number made from
        // an id must not depend on case.
        EXPECT_EQ(rows.begin()->first, NumberFromLmsId("aaaa0000000000000000000000000001"));
        EXPECT_EQ(r.callsign, "KLMS-FM");
        EXPECT_EQ(r.cls, "C1");
        EXPECT_EQ(r.channel, 250);
        EXPECT_DOUBLE_EQ(r.erpH.toDouble(), 50.0);
        EXPECT_DOUBLE_EQ(r.erpV.toDouble(), 45.0);
        EXPECT_DOUBLE_EQ(r.haat.toDouble(), 150.0);
        // NAD 83 in the dump: the database holds the NADCON shift back to NAD 27.
        const double lat83 = 41 + 10 / 60.0 + c.latSec / 3600.0;
        const double lonW83 = 98 + 20 / 60.0 + 30 / 3600.0;
        double lonE27 = 0, lat27 = 0;
        // The conversion takes and returns longitude before latitude, with east positive. The
        // database counts west as positive, so the sign is turned on the way in and again in the
        // check of r.lon below.
        ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -lonW83, lat83, lonE27, lat27));
        EXPECT_EQ(r.lat, std::llround(lat27 * 14400));
        EXPECT_EQ(r.lon, std::llround(-lonE27 * 14400));
        // One second is 4 units, so this check fails if the NAD 83 longitude was stored without
        // the shift.
        EXPECT_NE(r.lon, std::llround(lonW83 * 14400));   // the shift is ~1" here, > 1 unit
    }
}

TEST_F(InputsTest, QueryRowsGiveRowsOrNameTheFault)
{
    // KCFD as the FCC FM Query prints it (fields padded with blanks).
    const std::string head = "|KCFD        |88.1  MHz |FM |201 |ND  |                    |A  |-  |LIC    |CRAWFORD"
                             "                 |NE |US |BLED-20170426ABT    |";
    const std::string tail = "|-63.0   |-63.0   |176723     |N |42 |41 |5.3   |W |103 |24 |53.4  |SOUTHERN CULTURAL "
                             "FOUNDATION  |   0.00 km |   0.00 mi |  0.00 deg |1136.  m|1136.0 m|-         |-       |-"
                             "       |       m|201704267 |127ce577f0c942b8a1a9c1b6063ebeb7   |9c584ccbd16c40309f37c1b6063ebeb7   |";
    struct Case {
        const char* name;
        std::string row;
        const char* error;
    };
    // Leaving out one power gives 38 fields and adding one gives 40. Neither is an accepted count,
    // so the row is refused as a whole instead of being read with its later fields moved by one.
    const Case cases[] = {
        {"plain", head + "0.1    kW |0.1    kW " + tail, ""},
        {"empty vertical ERP", head + "0.1    kW |          " + tail, ""},
        {"bad number", head + "0.x    kW |0.1    kW " + tail, "q.txt:2: field erp_h: '0.x' is not a number"},
        {"wrong unit", head + "0.1    MW |0.1    kW " + tail, "q.txt:2: field erp_h: expected a number in kW"},
        {"short record", head + "0.1    kW " + tail, "q.txt:2: field service: expected an FM row of 39 or 37 fields"},
        {"extra field", head + "0.1    kW |0.1 kW|0.1    kW " + tail, "q.txt:2: field service: expected an FM row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("out")).removeRecursively();
        write("q.txt", "\n" + c.row + "\n");
        std::vector<std::string> args = outArgs();
        args.insert(args.end(), {"--query", spath("q.txt")});
        const Outcome o = run(args);
        if (failedAsExpected(o, c.error))
            continue;
        const auto rows = fmRows();
        ASSERT_EQ(rows.size(), 1u);
        const FMRow& r = rows.begin()->second;
        EXPECT_EQ(r.callsign, "KCFD");
        EXPECT_EQ(r.cls, "A");
        EXPECT_EQ(r.channel, 201);
        EXPECT_DOUBLE_EQ(r.erpH.toDouble(), 0.1);
        // Only that case leaves the vertical power blank. The blanks used as padding must read as
        // null there, not as 0 or a bad number.
        EXPECT_EQ(r.erpV.isNull(), std::string(c.name) == "empty vertical ERP");
        // A height below the average terrain is valid, so the sign has to survive.
        EXPECT_DOUBLE_EQ(r.haat.toDouble(), -63.0);
    }
}

TEST_F(InputsTest, QueryStatusesAreWrittenAsTheProgramsCodes)
{
    // The FM Query's short forms spelled out: MOD a modified permit, AMD an
    // amended application; a text the program cannot classify is refused.
    const std::string tail = "|CRAWFORD                 |NE |US |0000167545          |0.1    kW |0.1    kW |-63.0   "
                             "|-63.0   |176723     |N |42 |41 |5.3   |W |103 |24 |53.4  |SOUTHERN CULTURAL "
                             "FOUNDATION  |   0.00 km |   0.00 mi |  0.00 deg |1136.  m|1136.0 m|-         |-       |-"
                             "       |       m|201704267 |127ce577f0c942b8a1a9c1b6063ebeb7   |9c584ccbd16c40309f37c1b6063ebeb7   |";
    struct Case {
        const char* status;
        const char* written;   // "" refused
    };
    const Case cases[] = {{"LIC", "LIC"}, {"CP", "CP"}, {"MOD", "CP MOD"}, {"AMD", "APP"},
                          {"APP", "APP"}, {"STA", "STA"}, {"XYZ", ""},        {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Pads the status with blanks to the column's seven characters, so "LIC" becomes "LIC" and
        // four blanks, and the empty status becomes seven blanks.
        const std::string row = "|KCFD        |88.1  MHz |FM |201 |ND  |                    |A  |-  |" +
                                (std::string(c.status) + "       ").substr(0, 7) + tail;
        write("q.txt", row + "\n");
        // A new set for each case, so the counts below concern this one row.
        StationSet set;
        ReadQueryRows(spath("q.txt"), set);
        if (*c.written == 0) {
            EXPECT_TRUE(set.fm.empty());
            ASSERT_EQ(set.refused.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the reason begins with these words.
            EXPECT_EQ(set.refused[0].reason.rfind("unknown status", 0), 0u) << set.refused[0].reason;
            continue;
        }
        ASSERT_EQ(set.fm.size(), 1u);
        EXPECT_EQ(set.fm[0].status, QString::fromLatin1(c.written));
    }
}

TEST_F(InputsTest, StatusCodesPerServiceAndFromFilePrefixes)
{
    struct Case {
        StatusService service;
        const char* text;
        const char* prefix;
        const char* code;   // "" none
    };
    // Text is matched without regard to case or outer blanks, and the file prefix is used where
    // the text is empty. The codes depend on the service: OPER is valid for TV but not for FM, and
    // AM has single letters, so LIC becomes L and STA has no code. A prefix such as BNPH settles
    // nothing.
    const Case cases[] = {
        {StatusService::FM, " lic ", "", "LIC"},    {StatusService::FM, "CP MOD", "", "CP MOD"},
        {StatusService::FM, "RSV", "", "RSV"},      {StatusService::FM, "VAC", "", "VAC"},
        {StatusService::FM, "OPER", "", ""},        {StatusService::FM, "", "BLH", "LIC"},
        {StatusService::FM, "", "BMPH", "CP"},      {StatusService::FM, "", "", ""},
        {StatusService::FM, "", "BNPH", ""},        {StatusService::TV, "OPER", "", "OPER"},
        {StatusService::TV, "MOD", "", "CP MOD"},   {StatusService::TV, "", "BLCDT", "LIC"},
        {StatusService::TV, "", "BPCDT", "CP"},     {StatusService::TV, "LICENSED", "", ""},
        {StatusService::AM, "LIC", "", "L"},        {StatusService::AM, "CP", "", "C"},
        {StatusService::AM, "AMD", "", "A"},        {StatusService::AM, "s", "", "S"},
        {StatusService::AM, "STA", "", ""},         {StatusService::AM, "", "BML", "L"},
        {StatusService::AM, "", "BP", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.prefix);
        const auto got = SettleStatus(c.service, QString::fromLatin1(c.text), QString::fromLatin1(c.prefix));
        // The message dereferences the optional, which is sound because the streamed part is
        // evaluated only when the check fails, that is, when there is a value.
        if (*c.code == 0)
            EXPECT_FALSE(got.has_value()) << got->toStdString();
        else
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.code));
    }
}

TEST_F(InputsTest, CommandLineFaultsAndTruncatedDumps)
{
    // Status 2 marks a faulty command line, as opposed to 1 for input that cannot be read. The
    // cases are an option without its value, no date, a day that February does not have, and an
    // unknown option.
    EXPECT_EQ(run({"--query"}).status, 2);
    EXPECT_EQ(run({"--out", spath("out")}).status, 2);
    EXPECT_EQ(run({"--out", spath("out"), "--date", "2024_Feb_30", "--query", "x"}).status, 2);
    EXPECT_EQ(run({"--out", spath("out"), "--frobnicate", "x"}).status, 2);
    // The assignment names channels only: the baseline gives the rest.
    EXPECT_EQ(run({"--out", spath("out"), "--tv-post-auction", "x"}).status, 2);

    write("cdbs/fm_eng_data.dat", cdbsRecord("fm_eng_data", goodFM()) + "1|2|3");
    std::vector<std::string> args = outArgs();
    args.insert(args.end(), {"--cdbs", spath("cdbs")});
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("fm_eng_data.dat:2: record not ended by |^|"), std::string::npos) << o.err;
}

TEST_F(InputsTest, FileNumbersSplitIntoPrefixAndNumber)
{
    struct Case {
        const char* in;
        const char* prefix;
        const char* arn;
    };
    // The prefix is what stands before the dash. Without a dash the whole text is the number, a
    // lone dash gives two empty parts, and outer blanks are dropped.
    const Case cases[] = {{"BLED-20170426ABT", "BLED", "20170426ABT"}, {"0000179701", "", "0000179701"},
                          {"-", "", ""}, {"  BMLH-19990707KE ", "BMLH", "19990707KE"}};
    for (const Case& c : cases) {
        QString p, a;
        SplitFileNumber(c.in, p, a);
        EXPECT_EQ(p, c.prefix) << c.in;
        EXPECT_EQ(a, c.arn) << c.in;
    }
}

TEST_F(InputsTest, DegreesMinutesSecondsAndHemispheres)
{
    struct Case {
        const char *deg, *min, *sec, *dir;
        bool longitude;
        double expected;     // degrees, north and west positive
        const char* error;   // "" when read
    };
    // Exactly 60 seconds is accepted and carried, so 44 1 60.0 equals 44 2 0, while 60.1 seconds
    // or 60 minutes is refused. Empty seconds count as 0, but empty degrees are an error. South
    // and east come out negative: 33 30 0 S is -33.5. The longitude flag chooses which hemisphere
    // letters are allowed.
    const Case cases[] = {
        {"44", "1", "60.0", "N", false, 44 + 2 / 60.0, ""},   // printed after a rounding, as in KOTA's rows
        {"44", "1", "", "N", false, 44 + 1 / 60.0, ""},
        {"33", "30", "0", "S", false, -33.5, ""},
        {"103", "11", "16.6", "W", true, 103 + 11 / 60.0 + 16.6 / 3600, ""},
        {"10", "0", "0", "E", true, -10.0, ""},
        {"44", "1", "60.1", "N", false, 0, "field s: seconds out of range"},
        {"44", "60", "0", "N", false, 0, "field m: minutes out of range"},
        {"91", "0", "0", "N", false, 0, "field d: degrees out of range"},
        {"", "1", "2", "N", false, 0, "field d: empty, a value is required"},
        {"44", "1", "2", "W", false, 0, "field h: hemisphere 'W' is not N or S"},
    };
    // The names are free to choose, since DmsToDegrees is told which columns to read; they come
    // back as the field names in the errors.
    const Columns cols({"d", "m", "s", "h"});
    const std::string file = "x.dat";
    for (const Case& c : cases) {
        const Record r(file, 3, {c.deg, c.min, c.sec, c.dir}, cols);
        if (*c.error) {
            try {
                DmsToDegrees(r, "d", "m", "s", "h", c.longitude);
                // Reached only if nothing was thrown, so a bad value that is read without
                // complaint fails the test.
                ADD_FAILURE() << c.error;
            } catch (const InputError& e) {
                EXPECT_EQ(e.line, 3);
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            continue;
        }
        // The tolerance covers only the rounding of differently ordered sums; a wrong second would
        // be off by about 0.0003 degree.
        EXPECT_NEAR(DmsToDegrees(r, "d", "m", "s", "h", c.longitude), c.expected, 1e-12);
    }
}

TEST_F(InputsTest, AFailedBuildLeavesAnEarlierDatabaseAsItWas)
{
    // Any bytes will do for the earlier file, because the test compares contents and never opens
    // it as a database.
    write("out/2024_Feb_29.fmd", "earlier");
    std::map<std::string, std::string> bad = goodFM();
    bad["application_id"] = "1235";
    // The letter O twice, not zeros. The record before it is good, so this also shows that one
    // unreadable record stops the whole build.
    bad["horiz_erp"] = "1OO";
    write("cdbs/fm_eng_data.dat", cdbsRecord("fm_eng_data", goodFM()) + cdbsRecord("fm_eng_data", bad));
    std::vector<std::string> args = outArgs();
    args.insert(args.end(), {"--cdbs", spath("cdbs")});
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("fm_eng_data.dat:2: field horiz_erp: '1OO' is not a number"), std::string::npos) << o.err;
    // An exact list: the earlier file is still there, and no partial or hidden file was left
    // beside it.
    EXPECT_EQ(outFiles(), QStringList{"2024_Feb_29.fmd"});
    QFile f(fmd());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier");
}

// The program lists an FM station numbered 100,000,001 or above as one the
// user added or edited ("ED"); a number made up for a real station stays
// below that, whatever the id.
TEST(LmsNumbers, StayBelowTheNumbersOfUserStations)
{
    // Includes the largest 32-digit hexadecimal id, which would be far out of range if it were not
    // reduced.
    for (const char* id : {"aaaa0000000000000000000000000001", "ffffffffffffffffffffffffffffffff",
                           "8398cd3e4e764888a268c1b6063ebeb7", "00000000000000000000000000000000", ""}) {
        const std::int64_t n = NumberFromLmsId(id);
        EXPECT_GE(n, 10000000) << id;
        EXPECT_LE(n, 100000000) << id;
    }
    // Ids that differ only in their last digit must not share a number, as the number serves as
    // the application id of the row.
    EXPECT_NE(NumberFromLmsId("aaaa0000000000000000000000000001"), NumberFromLmsId("aaaa0000000000000000000000000002"));
}

TEST(FacilityTypes, TheFilePrefixNamesTheFacilityType)
{
    struct Case {
        const char* prefix;
        const char* type;   // "": none
    };
    // The whole prefix has to fit, not just its ending: BED and BLZH give nothing although they
    // end in ED and H. In BL the L belongs to the leading part, so no type is left, whereas BLL
    // gives L. FTB must not be cut to FT. Case and outer blanks are ignored.
    const Case cases[] = {
        {"BLED", "ED"}, {"BMLED", "ED"}, {"BPED", "ED"},   {"BNPED", "ED"},   {"BLH", "H"},      {"BMPH", "H"},
        {"BALH", "H"},  {"BLL", "L"},    {"BNPL", "L"},    {"BMJPL", "L"},    {"BPFT", "FT"},    {"BLFT", "FT"},
        {"BMPFTB", "FTB"}, {"BNPFTB", "FTB"}, {"blh ", "H"}, {"", ""},        {"B", ""},         {"BH", ""},
        {"BED", ""},    {"0000179701", ""}, {"RM", ""},    {"BL", ""},        {"BLCDT", ""},     {"BLZH", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(FacilityTypeFromFilePrefix(QString::fromLatin1(c.prefix)).value_or(QString()), c.type);
    }
}

TEST(FacilityTypes, AFacilitysRecordsShareTheTypeOneOfThemGives)
{
    StationSet set;
    auto add = [&set](std::int64_t app, std::optional<std::int64_t> facility, const char* type) {
        FMStation s;
        s.applicationId = app;
        s.facilityId = facility;
        s.facType = QString::fromLatin1(type);
        set.fm.push_back(s);
    };
    // The typed record comes after the untyped one for facility 500 and before it for 700, so
    // filling must work in both directions. A record without a facility number has nothing to
    // share and stays empty.
    add(1, 500, "");     // an LMS filing: no prefix
    add(2, 500, "ED");   // the same facility's CDBS licence
    add(3, 600, "");     // no record of 600 types it
    add(4, std::nullopt, "");
    add(5, 700, "H");
    add(6, 700, "");
    FillFacilityTypes(set);
    // In the order the records were added, which filling must not change.
    const char* expected[] = {"ED", "ED", "", "", "H", "H"};
    for (std::size_t i = 0; i < set.fm.size(); ++i)
        EXPECT_EQ(set.fm[i].facType, expected[i]) << i;
}
