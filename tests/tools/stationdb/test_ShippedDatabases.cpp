// The databases the program ships (data/Database), built from the real FCC rows
// in data/stations: what they hold, that the program's checks take them, that a
// new job finds the stations the rows place near its site, that a rebuild
// gives the same tables, and that a fresh user folder gets them with no dialog.
#include "tests/app/jobs/JobsFixture.h"

#include "app/allocation/modMinSep.h"
#include "app/core/modErrorTrap.h"
#include "app/allocation/modPanelState.h"
#include "app/autoscan/ScanQuery.h"
#include "app/autoscan/SepScan.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/NewTVJob.h"
#include "app/jobs/DbSelect.h"
#include "app/database/modSrch.h"
#include "app/jobview/modStationQuery.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/StationDbCheck.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "components/antenna/antdata/AntDataFiles.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsElevation.h"
#include "platform/tools/GeoCalc.h"
#include "tools/stationdb/Builder.h"
#include "tools/stationdb/Inputs.h"
#include "tests/platform/tools/NadconPair.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTextStream>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

using namespace stationdb;
using modPanelState::PanelList;

namespace {

const QString kData = QStringLiteral(ORBALYX_DATA_DIR);
// The shipped set, with TV on its post-auction channels, and the TV database
// of the 2015 baseline beside it.
const QString kDate = QStringLiteral("2025_Oct_29");
const QString kBaselineDate = QStringLiteral("2015_Oct_16");
QString shipped(const QString& ext, const QString& date = kDate) { return kData + "/Database/" + date + "." + ext; }
std::string queryFile() { return (kData + "/stations/fcc-query-fm-am.txt").toStdString(); }
std::string floridaFile() { return (kData + "/stations/fcc-query-fm-fl-2016.txt").toStdString(); }
std::string tvFile() { return (kData + "/stations/tv-baseline-2015.csv").toStdString(); }
std::string postAuctionFile() { return (kData + "/stations/tv-post-auction-parameters.csv").toStdString(); }

// The command lines the shipped files were built with.
std::vector<std::string> shippedInputs()
{
    return {"--query", queryFile(), "--query", floridaFile(), "--tv-baseline", tvFile(), "--tv-post-auction",
            postAuctionFile()};
}

// A query file's rows split on "|" (element k = field k), trimmed.
std::vector<QStringList> queryRows(int fieldCount, const std::string& file = queryFile())
{
    QFile f(QString::fromStdString(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<QStringList> rows;
    QTextStream in(&f);
    while (!in.atEnd()) {
        QStringList parts = in.readLine().split('|');
        if (parts.size() != fieldCount + 2)
            continue;
        for (QString& p : parts)
            p = p.trimmed();
        rows.push_back(parts);
    }
    return rows;
}

// The query's status texts and the codes the databases hold for them.
const std::map<QString, QString> kFMStatusCodes = {
    {"LIC", "LIC"}, {"MOD", "CP MOD"}, {"AMD", "APP"}, {"APP", "APP"}, {"STA", "STA"}};
const std::map<QString, QString> kAMStatusCodes = {{"LIC", "L"}, {"CP", "C"}};

double dms(const QStringList& r, int first) { return r[first].toDouble() + r[first + 1].toDouble() / 60 + r[first + 2].toDouble() / 3600; }

// "0.1    kW" -> 0.1; "-" or "" -> null.
QVariant leading(const QString& field)
{
    const QString head = field.section(' ', 0, 0);
    if (head.isEmpty() || head == "-")
        return {};
    return head.toDouble();
}

// 47 CFR 73.208(c) flat-earth distance, typed in from the rule.
double Fcc73208Km(double lat1, double lon1, double lat2, double lon2)
{
    const double rad = 3.14159265358979323846 / 180.0;
    const double ml = (lat1 + lat2) / 2.0 * rad;
    const double kpdLat = 111.13209 - 0.56605 * std::cos(2 * ml) + 0.00120 * std::cos(4 * ml);
    const double kpdLon = 111.41513 * std::cos(ml) - 0.09455 * std::cos(3 * ml) + 0.00012 * std::cos(5 * ml);
    return std::hypot(kpdLat * (lat1 - lat2), kpdLon * (lon1 - lon2));
}

// The values a query gives, in order.
QStringList column(const QString& file, const QString& sql, const QVariantList& values = {})
{
    db::Database d(file, db::OpenMode::ReadOnly);
    auto st = d.Prepare(sql);
    int i = 0;
    for (const QVariant& v : values)
        st.Bind(++i, v);
    QStringList out;
    while (st.Step())
        out << st.GetText(0);
    return out;
}

// Every row of every table of a database, as text, table by table.
std::map<QString, QStringList> dump(const QString& file)
{
    db::Database d(file, db::OpenMode::ReadOnly);
    std::map<QString, QStringList> out;
    for (const QString& t : d.Tables()) {
        auto st = d.Prepare("SELECT * FROM " + t + " ORDER BY rowid");
        QStringList& rows = out[t];
        while (st.Step()) {
            QStringList v;
            for (int i = 0; i < st.ColumnCount(); ++i)
                v << (st.IsNull(i) ? QStringLiteral("<null>") : st.GetText(i));
            rows << v.join('|');
        }
    }
    return out;
}

}  // namespace

class ShippedTest : public JobsTest {
protected:
    // Every shipped database file in the program's resource folder.
    void shipToResources()
    {
        QDir().mkpath(path("res/Database"));
        const QDir from(kData + "/Database");
        for (const QString& name : from.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(name), path("res/Database/" + name))) << name.toStdString();
    }
    // A fresh user folder, as a first start leaves it: the shipped databases
    // copied, the newest of each service selected and unpacked.
    void freshInstall()
    {
        shipToResources();
        Globals().gDataFile.clear();
        UseShippedStationDatabases();
        ASSERT_TRUE(QFileInfo::exists(DbState().gTVWorkDBPath));
        ASSERT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
    }
    QString unpacked(const QString& packed)
    {
        const QString out = path(QFileInfo(packed).fileName() + QString::number(++n_) + ".sqlite");
        StationDbPacker::Unpack(packed, out);
        return out;
    }
    int n_ = 0;
};

TEST_F(ShippedTest, ARebuildFromTheCopiedSourcesGivesTheSameTablesAndFiles)
{
    struct Build {
        QString date;
        std::vector<std::string> inputs;
        std::vector<const char*> databases;
    };
    const Build builds[] = {{kDate, shippedInputs(), {"fmd", "tvd", "amd"}},
                            {kBaselineDate, {"--query", queryFile(), "--tv-baseline", tvFile()}, {"tvd"}}};
    for (const Build& b : builds) {
        SCOPED_TRACE(b.date.toStdString());
        const QString out = path("rebuild-" + b.date);
        std::vector<std::string> args = {"--date", b.date.toStdString(), "--out", out.toStdString()};
        args.insert(args.end(), b.inputs.begin(), b.inputs.end());
        std::ostringstream err;
        ASSERT_EQ(RunStationDb(args, err), 0) << err.str();
        for (const char* ext : b.databases) {
            SCOPED_TRACE(ext);
            const auto one = dump(unpacked(shipped(ext, b.date)));
            const auto two = dump(unpacked(out + "/" + b.date + "." + ext));
            ASSERT_EQ(one.size(), two.size());
            for (const auto& [table, rows] : one) {
                ASSERT_TRUE(two.count(table)) << table.toStdString();
                EXPECT_EQ(rows, two.at(table)) << table.toStdString();
            }
        }
        // The TV antenna pattern databases: the same bytes but for the build
        // time in the head.
        for (const char* ext : {"azd", "eld"}) {
            SCOPED_TRACE(ext);
            auto bytes = [&](const QString& packed) {
                QFile f(unpacked(packed));
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                QByteArray data = f.readAll();
                if (data.size() >= 88)
                    data.replace(80, 8, QByteArray(8, '\0'));
                return data;
            };
            const QByteArray s = bytes(shipped(ext, b.date)), r = bytes(out + "/" + b.date + "." + ext);
            EXPECT_GE(s.size(), 100);
            EXPECT_EQ(s, r);
        }
    }
    // The query rows give no pattern values: no pattern database is written
    // for them (an empty one would be taken as the database's).
    for (const char* ext : {"pat", "fam"})
        EXPECT_FALSE(QFileInfo::exists(path("rebuild-" + kDate + "/" + kDate + "." + ext))) << ext;
}

// The builder run as the user runs it on a query file, into a folder that
// holds the empty pattern files an earlier build of the same name wrote:
// it writes the FM database, no pattern files, says so, and takes the old
// empty ones away. The program, choosing that database, takes no empty file
// as its pattern database (nor keeps a setting that names one) and asks for
// none.
TEST_F(ShippedTest, AQueryFileBuildWritesNoEmptyPatternDatabaseAndTheProgramAdoptsNone)
{
    const QString out = path("built");
    QDir().mkpath(out);
    const QString date = QStringLiteral("2024_Jun_03");
    for (const char* ext : {"pat", "fam"}) {
        QFile f(out + "/" + date + "." + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QProcess tool;
    tool.start(QStringLiteral(STATIONDB_EXE),
               {"--date", date, "--out", out, "--query", QString::fromStdString(queryFile())});
    ASSERT_TRUE(tool.waitForFinished(180000)) << "the builder did not end";
    const QString said = QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + "/" + date + ".fmd"));
    for (const char* ext : {"pat", "fam"})
        EXPECT_FALSE(QFileInfo::exists(out + "/" + date + "." + ext)) << ext << " " << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("no .pat or .fam written"))) << said.toStdString();

    // An earlier run took the empty file of another such build.
    auto& g = Globals();
    const QString stale = path("old.pat");
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Settings().SaveSetting(g.AppTitle, "Contour", "Con_PatternDatabase", stale);
    {
        QFile f(out + "/" + date + ".pat");   // beside the new database, as the old builder left it
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    msg->Clear();
    QString chosen = out + "/" + date + ".fmd";
    ASSERT_FALSE(GetFMDDialog(true, chosen).isEmpty());
    EXPECT_EQ(Settings().GetSetting(g.AppTitle, "Contour", "Con_PatternDatabase", QString()), QString());
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
    EXPECT_TRUE(dialogs->asked().empty());
}

// Reading the other FM services and the older layout changed nothing in what
// the Nebraska, South Dakota and Kansas rows with the 2015 TV baseline give:
// the packed databases are byte for byte those of the build with facility
// types and distributed-transmission sites, whose SHA-256 sums these are.
TEST_F(ShippedTest, TheNebraskaSouthDakotaKansasBuildIsByteForByteTheEarlierOne)
{
    std::ostringstream err;
    ASSERT_EQ(RunStationDb({"--date", kDate.toStdString(), "--out", path("earlier").toStdString(), "--query",
                            queryFile(), "--tv-baseline", tvFile()},
                           err),
              0)
        << err.str();
    const std::pair<const char*, const char*> sums[] = {
        {"fmd", "49aed45fbbed93a91943e18963590b7be691ff0c49dce98381a559410d42ffd5"},
        {"tvd", "d9eb089f6113682407d91eb532f7455af294cd90f6bbc598eae3f1715366a99c"},
        {"amd", "b67eba586aa9f66b36edd14b118da87007a90defc7ce08a6c79c918b90a0dcc8"},
    };
    for (const auto& [ext, sum] : sums) {
        QFile f(path("earlier/" + kDate + "." + ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext;
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex(), QByteArray(sum)) << ext;
    }
}

TEST_F(ShippedTest, FMDatabaseHoldsEveryQueryStationAsItsRowSays)
{
    const auto rows = queryRows(39);
    ASSERT_EQ(rows.size(), 507u);   // the file's FM rows (its README)
    db::Database d(unpacked(shipped("fmd")), db::OpenMode::ReadOnly);
    // One of the 507 rows repeats another (KOOO, same LMS record): 506 stations.
    const QString theseStates = " AND comm_state IN ('NE', 'SD', 'KS')";
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM fm_data WHERE 1" + theseStates)->toInt(), 506);
    struct Status {
        const char* status;
        int count;
    };
    // The query's MOD (a modified permit) and AMD (an amended application)
    // are written as the codes the program's filters read.
    for (const Status& s : {Status{"LIC", 488}, Status{"CP MOD", 9}, Status{"STA", 5}, Status{"APP", 4}})
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM fm_data WHERE fm_dom_status = ?1" + theseStates, QString(s.status))
                      ->toInt(),
                  s.count)
            << s.status;

    auto st = d.Prepare("SELECT fac_callsign, station_channel, station_class, fm_dom_status, horiz_erp, vert_erp, "
                        "haat_horiz_rc_mtr, lat, lon, facility_id FROM fm_data WHERE application_id = ?1");
    for (const QStringList& r : rows) {
        SCOPED_TRACE(r[1].toStdString() + " " + r[13].toStdString());
        st.Reset();
        st.Bind(1, NumberFromLmsId(r[38].toStdString()));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), r[1]);
        EXPECT_EQ(st.GetInt(1), r[4].toInt());
        EXPECT_EQ(st.GetText(2), r[7]);
        EXPECT_EQ(st.GetText(3), kFMStatusCodes.at(r[9]));
        EXPECT_EQ(st.GetValue(4), leading(r[14]));
        EXPECT_EQ(st.GetValue(5), leading(r[15]));
        // A station without a horizontal component lists 0.0 as its
        // horizontal HAAT: its one antenna height is the vertical one.
        const double haatH = r[16].toDouble();
        const bool vOnly = haatH == 0.0 && leading(r[14]).toDouble() == 0.0;
        EXPECT_DOUBLE_EQ(st.GetDouble(6), vOnly ? r[17].toDouble() : haatH);
        EXPECT_EQ(st.GetInt64(9), r[18].toLongLong());
        // NAD 83 in the row, NAD 27 in the database, through the program's NADCON code.
        double lon27 = 0, lat27 = 0;
        ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -dms(r, 24), dms(r, 20), lon27, lat27));
        EXPECT_EQ(st.GetInt64(7), std::llround(lat27 * 14400));
        EXPECT_EQ(st.GetInt64(8), std::llround(-lon27 * 14400));
    }
}

TEST_F(ShippedTest, ConvertedPositionsMatchPositionsWorkedFromTheGrid)
{
    // Same-tower positions taken to NAD 27 with the NADCON CONUS grid by hand
    // (the filed NAD 27 positions are whole seconds; the FM rows lie within
    // about 1 m of the TV records they were checked against).
    struct Case {
        const char* call;
        int latD, latM;
        double latS;
        int lonD, lonM;
        double lonS;
        double tolSec;
    };
    const Case cases[] = {
        {"KLNE-FM", 40, 23, 5.0, 99, 27, 30.0, 0.05},
        {"KXNE-FM", 42, 14, 15.0, 97, 16, 41.0, 0.06},
        {"KPLO-FM", 43, 54, 27.0, 99, 41, 46.0, 0.06},
        {"KMNE-FM", 42, 20, 5.0, 99, 29, 2.0, 0.06},
    };
    StationSet set;
    ReadQueryRows(queryFile(), set);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const auto it = std::find_if(set.fm.begin(), set.fm.end(), [&](const FMStation& s) { return s.callsign == c.call; });
        ASSERT_NE(it, set.fm.end());
        EXPECT_NEAR(it->lat * 3600, c.latD * 3600 + c.latM * 60 + c.latS, c.tolSec);
        EXPECT_NEAR(it->lonW * 3600, c.lonD * 3600 + c.lonM * 60 + c.lonS, c.tolSec);
    }
    // The only rows no grid covers: VON, Nevis (country KN, its day and night
    // rows), kept as printed.
    std::set<long> vonLines;
    for (const AMStation& s : set.am)
        if (s.callsign == "VON") {
            EXPECT_EQ(s.country, "KN");
            vonLines.insert(s.from.line);
        }
    EXPECT_EQ(vonLines.size(), 2u);
    std::set<long> unconverted;
    for (const Refusal& r : set.unconverted)
        unconverted.insert(r.from.line);
    EXPECT_EQ(unconverted, vonLines);
}

// The 2016 Florida query (older layout, NAD 27 as filed): every FM, FX, FL and
// FB row is a station of the FM database with its position as printed; the
// allotment, auxiliary and rule-making rows are counted as skipped.
TEST_F(ShippedTest, FloridaRowsOfEveryWrittenServiceAreInTheFMDatabase)
{
    const auto rows = queryRows(37, floridaFile());
    ASSERT_EQ(rows.size(), 1384u);   // the file's rows (its README)
    std::map<QString, int> perService;
    for (const QStringList& r : rows)
        ++perService[r[3]];
    EXPECT_EQ(perService, (std::map<QString, int>{
                              {"FM", 424}, {"FX", 327}, {"FL", 215}, {"FB", 2}, {"FA", 241}, {"FS", 174}, {"FR", 1}}));
    db::Database d(unpacked(shipped("fmd")), db::OpenMode::ReadOnly);
    for (const char* service : {"FM", "FX", "FL", "FB"})
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM fm_data WHERE comm_state = 'FL' AND asd_service = ?1",
                               QString(service))
                      ->toInt(),
                  perService.at(service))
            << service;
    auto st = d.Prepare("SELECT fac_callsign, asd_service, station_channel, fm_dom_status, lat, lon FROM fm_data "
                        "WHERE application_id = ?1");
    for (std::size_t i = 0; i < rows.size(); i += 7) {   // a sample across the file
        const QStringList& r = rows[i];
        if (!QStringList{"FM", "FX", "FL", "FB"}.contains(r[3]))
            continue;
        SCOPED_TRACE(r[1].toStdString() + " " + r[3].toStdString());
        st.Reset();
        st.Bind(1, r[37].toLongLong());
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), r[1]);
        EXPECT_EQ(st.GetText(1), r[3]);
        EXPECT_EQ(st.GetInt(2), r[4].toInt());
        EXPECT_EQ(st.GetText(3), r[9]);
        EXPECT_EQ(st.GetInt64(4), std::llround(dms(r, 20) * 14400));
        EXPECT_EQ(st.GetInt64(5), std::llround(dms(r, 24) * 14400));
    }
}

TEST_F(ShippedTest, AMAndTVDatabasesHoldTheirRows)
{
    {
        const auto rows = queryRows(33);
        ASSERT_EQ(rows.size(), 272u);
        db::Database d(unpacked(shipped("amd")), db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM am_ant_sys")->toInt(), 272);
        // The query's modes as the AM tables' hours codes and antenna modes.
        const std::map<QString, std::pair<QString, QString>> hours = {
            {"DAY", {"D", "D"}}, {"NIG", {"N", "N"}}, {"UNL", {"U", "1"}}, {"CRI", {"C", "C"}}};
        auto st = d.Prepare("SELECT s.hours_operation, s.power, s.ant_dir_ind, s.am_dom_status, e.station_class, "
                            "a.fac_callsign, a.fac_frequency, s.ant_mode, s.tower_count FROM am_ant_sys s JOIN "
                            "am_eng_data e ON e.application_id = s.application_id JOIN application a ON "
                            "a.application_id = s.application_id WHERE s.ant_sys_id = ?1");
        for (std::size_t i = 0; i < rows.size(); i += 17) {   // a sample across the file
            const QStringList& r = rows[i];
            SCOPED_TRACE(r[1].toStdString() + " " + r[5].toStdString());
            st.Reset();
            st.Bind(1, AMNumberFromLmsId(r[33].toStdString()));
            ASSERT_TRUE(st.Step());
            const bool directional = r[15] == "Directional";
            EXPECT_EQ(st.GetText(0), hours.at(r[5]).first);
            EXPECT_EQ(st.GetValue(1), leading(r[14]));
            EXPECT_EQ(st.GetText(2), directional ? "Y" : "N");
            EXPECT_EQ(st.GetText(3), kAMStatusCodes.at(r[9]));
            EXPECT_EQ(st.GetText(5), r[1]);
            EXPECT_DOUBLE_EQ(st.GetDouble(6), leading(r[2]).toDouble());
            EXPECT_EQ(st.GetText(7), (directional ? "DA" : "ND") + hours.at(r[5]).second);
            EXPECT_EQ(st.GetInt(8), directional ? 0 : 1);
        }
        // Every directional mode row of the query, and no other, has no towers.
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM am_ant_sys WHERE ant_dir_ind = 'Y' AND tower_count = 0")->toInt(),
                  90);
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM am_towers")->toInt(), 272 - 90);
        // Every key lies below the keys of an AM job's user stations.
        EXPECT_LT(d.QueryValue("SELECT MAX(ant_sys_id) FROM am_ant_sys")->toLongLong(), 20000000);
        EXPECT_LT(d.QueryValue("SELECT MAX(application_id) FROM am_ant_sys")->toLongLong(), 20000000);
        // KXSP Omaha, 590 kHz, class B, 5 kW non-directional by day and by
        // night: 41 18 55.0 N, 95 59 53.1 W as printed (NAD 83), whose NAD 27
        // position is the whole seconds a filing gives.
        auto kx = d.Prepare("SELECT s.ant_mode, s.power, e.station_class, s.dLat, s.dLon, s.rms_theoretical, "
                            "s.dummy_data_switch, f.fac_status, s.hours_operation FROM am_ant_sys s JOIN application "
                            "a ON a.application_id = s.application_id JOIN am_eng_data e ON e.application_id = "
                            "s.application_id JOIN facility f ON f.facility_id = a.facility_id WHERE a.fac_callsign "
                            "= 'KXSP' ORDER BY s.ant_mode");
        QStringList modes;
        while (kx.Step()) {
            modes << kx.GetText(0) + "/" + kx.GetText(8);
            EXPECT_DOUBLE_EQ(kx.GetDouble(1), 5.0);
            EXPECT_EQ(kx.GetText(2), "B");
            const double latSec = kx.GetDouble(3) * 3600, lonSec = -kx.GetDouble(4) * 3600;
            EXPECT_NEAR(latSec, 41 * 3600 + 18 * 60 + 55.0, 0.6);
            EXPECT_NEAR(lonSec, 95 * 3600 + 59 * 60 + 53.1, 2.0);
            EXPECT_NEAR(latSec, std::round(latSec), 0.06);
            EXPECT_NEAR(lonSec, std::round(lonSec), 0.06);
            EXPECT_DOUBLE_EQ(kx.GetDouble(5), 305.5);
            EXPECT_EQ(kx.GetText(6), "Y");
            EXPECT_EQ(kx.GetText(7), "LICEN");
        }
        EXPECT_EQ(modes, (QStringList{"NDD/D", "NDN/N"}));
        // KMMJ Grand Island, 750 kHz, 10.5 kW directional unlimited: no array.
        auto km = d.Prepare("SELECT s.ant_mode, s.hours_operation, s.ant_dir_ind, s.tower_count, s.power FROM "
                            "am_ant_sys s JOIN application a ON a.application_id = s.application_id WHERE "
                            "a.fac_callsign = 'KMMJ'");
        ASSERT_TRUE(km.Step());
        EXPECT_EQ(km.GetText(0), "DA1");
        EXPECT_EQ(km.GetText(1), "U");
        EXPECT_EQ(km.GetText(2), "Y");
        EXPECT_EQ(km.GetInt(3), 0);
        EXPECT_DOUBLE_EQ(km.GetDouble(4), 10.5);
        EXPECT_FALSE(km.Step());
    }
    {
        db::Database d(unpacked(shipped("tvd", kBaselineDate)), db::OpenMode::ReadOnly);
        // The baseline's first row and a Nebraska station (values from the file).
        struct Case {
            const char* call;
            int channel;
            double erp, haat, rcamsl;
            qint64 antenna;
            double lat83, lonW83;
        };
        const Case cases[] = {{"KYES-TV", 5, 15.0, 277.0, 614.5, 93311, 61.335735, 149.515214}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call);
            auto st = d.Prepare("SELECT e.station_channel, e.effective_erp, e.haat_rc_mtr, e.rcamsl_horiz_mtr, "
                                "e.antenna_id, e.biased_lat, e.biased_long FROM tv_eng_data e JOIN application a "
                                "ON a.application_id = e.application_id WHERE a.fac_callsign = ?1");
            st.Bind(1, QString(c.call));
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.GetInt(0), c.channel);
            EXPECT_DOUBLE_EQ(st.GetDouble(1), c.erp);
            EXPECT_DOUBLE_EQ(st.GetDouble(2), c.haat);
            EXPECT_DOUBLE_EQ(st.GetDouble(3), c.rcamsl);
            EXPECT_EQ(st.GetInt64(4), c.antenna);
            double lon27 = 0, lat27 = 0;
            ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -c.lonW83, c.lat83, lon27, lat27));
            EXPECT_NEAR(st.GetDouble(5), lat27 + 90, 1e-9);
            EXPECT_NEAR(st.GetDouble(6), -lon27 + 180, 1e-9);
        }
        // KLNE-TV's NAD 27 position worked from the grid: 40 23 05.00 N, 99 27 30.00 W.
        auto st = d.Prepare("SELECT e.biased_lat, e.biased_long FROM tv_eng_data e JOIN application a ON "
                            "a.application_id = e.application_id WHERE a.fac_callsign = 'KLNE-TV'");
        ASSERT_TRUE(st.Step());
        EXPECT_NEAR((st.GetDouble(0) - 90) * 3600, 40 * 3600 + 23 * 60 + 5.0, 0.05);
        EXPECT_NEAR((st.GetDouble(1) - 180) * 3600, 99 * 3600 + 27 * 60 + 30.0, 0.05);
        // Channel 6 stations (on their post-auction channels) also go into the
        // FM database for FM studies.
        db::Database fm(unpacked(shipped("fmd")), db::OpenMode::ReadOnly);
        db::Database today(unpacked(shipped("tvd")), db::OpenMode::ReadOnly);
        EXPECT_EQ(fm.QueryValue("SELECT COUNT(*) FROM tv6_data")->toInt(),
                  today.QueryValue("SELECT COUNT(*) FROM tv_eng_data WHERE station_channel = 6")->toInt());
        EXPECT_GT(fm.QueryValue("SELECT COUNT(*) FROM tv6_data")->toInt(), 0);
    }
}

TEST_F(ShippedTest, TheProgramsChecksTakeEveryShippedDatabase)
{
    EXPECT_FALSE(testFMD(shipped("fmd")).isEmpty());
    EXPECT_TRUE(DbState().gFMDBHasTV6x);
    EXPECT_FLOAT_EQ(DbState().gFMDBVersion, 1.6f);
    // The TV check unpacks the pattern databases beside the file it is given:
    // a copy, so the source tree stays as it is.
    QDir().mkpath(path("checked"));
    for (const QString& date : {kDate, kBaselineDate}) {
        for (const char* ext : {"tvd", "azd", "eld"})
            ASSERT_TRUE(QFile::copy(shipped(ext, date), path("checked/" + date + "." + ext)));
        EXPECT_FALSE(testTVD(path("checked/" + date + ".tvd")).isEmpty());
        EXPECT_FLOAT_EQ(DbState().gTVDBVersion, 1.6f);
    }
    EXPECT_FALSE(testAMD(shipped("amd")).isEmpty());
    EXPECT_FLOAT_EQ(DbState().gAMDBVersion, 1.6f);
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
}

TEST_F(ShippedTest, NewFMJobAroundANebraskaSiteListsTheQueryStationsInRange)
{
    const QString work = testFMD(shipped("fmd"));
    ASSERT_FALSE(work.isEmpty());
    // Lincoln, Nebraska (NAD 83), 100 km.
    const double siteLat = 40.8136, siteLonW = 96.7026;
    const float range_km = 100;
    const GeoCalc geo(false);
    QStringList expected, borderline;
    std::set<QString> records;
    for (const QStringList& r : queryRows(39)) {
        if (!records.insert(r[39]).second)
            continue;   // the repeated row
        const double km = geo.Distance(siteLat, -siteLonW, dms(r, 20), -dms(r, 24));
        if (std::fabs(km - range_km) < 0.5)
            borderline << r[1];
        else if (km < range_km)
            expected << r[1] + "/" + kFMStatusCodes.at(r[9]);
    }
    ASSERT_GT(expected.size(), 10);
    QString cls = "A";
    NewJobWizardText wizard;
    ASSERT_TRUE(MakeNewJob(100, siteLat, siteLonW, cls, "", "250", path("jobs"), "lincoln.tdb", QFileInfo(work).path(),
                           QFileInfo(work).fileName(), false, wizard));
    db::Database job(path("jobs/lincoln.tdb"), db::OpenMode::ReadOnly);
    auto st = job.Prepare("SELECT fac_callsign, fm_dom_status FROM fm_data WHERE TRIM(fac_callsign) <> ''");
    QStringList got;
    int taken = 0;
    while (st.Step()) {
        ++taken;
        if (!borderline.contains(st.GetText(0)))
            got << st.GetText(0) + "/" + st.GetText(1);
    }
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(wizard.Label10.toInt(), taken);
}

TEST_F(ShippedTest, AFreshUserFolderGetsTheShippedDatabasesWithNoQuestion)
{
    auto& g = Globals();
    shipToResources();

    // The work copies of an earlier run are gone at every start: each service
    // opens a database again, FM the remembered one while it is there.
    struct Case {
        const char* name;
        QString dataFile;     // the remembered FM database
        QString userFmd;      // an FM database the user folder held
        QString opened;       // the FM database in use afterwards
    };
    const QString shippedFmd = kDate + ".fmd";
    const Case cases[] = {{"fresh user folder", "", "", shippedFmd},
                          {"a remembered database that is gone", "1999_Jan_01.fmd", "", shippedFmd},
                          {"a remembered database", "2001_Jan_01.fmd", "2001_Jan_01.fmd", "2001_Jan_01.fmd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("db")).removeRecursively();
        QDir().mkpath(path("db"));
        if (!c.userFmd.isEmpty()) {
            const QString base = QFileInfo(c.userFmd).completeBaseName();
            ASSERT_TRUE(QFile::copy(shipped("fmd"), path("db/" + base + ".fmd")));
        }
        g.DatabaseFolder = path("db");
        g.gDataFile = c.dataFile;
        DbState().gFMWorkDBPath.clear();
        DbState().gTVWorkDBPath.clear();
        DbState().gAMWorkDBPath.clear();
        msg->Clear();
        const QString log = QString::fromStdString(modErrorTrap::ErrorLogPath().string());
        const qint64 logged = QFileInfo(log).size();
        UseShippedStationDatabases();
        EXPECT_TRUE(dialogs->asked().empty());
        EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
        // Nor does the log name a pattern file: none ships, none is wanted.
        QFile written(log);
        if (written.open(QIODevice::ReadOnly) && written.seek(logged)) {
            const QString lines = QString::fromLocal8Bit(written.readAll());
            for (const char* ext : {".pat", ".fam"})
                EXPECT_FALSE(lines.contains(QLatin1String(ext), Qt::CaseInsensitive)) << lines.toStdString();
        }
        for (const char* ext : {"tvd", "azd", "eld", "amd"})
            EXPECT_TRUE(QFileInfo::exists(path("db/" + kDate + "." + ext))) << ext;
        // The 2015 TV database comes too, for the user to choose.
        for (const char* ext : {"tvd", "azd", "eld"})
            EXPECT_TRUE(QFileInfo::exists(path("db/" + kBaselineDate + "." + ext))) << ext;
        EXPECT_TRUE(QFileInfo::exists(DbState().gFMWorkDBPath));
        EXPECT_TRUE(QFileInfo::exists(DbState().gTVWorkDBPath));
        EXPECT_TRUE(QFileInfo::exists(DbState().gAMWorkDBPath));
        EXPECT_EQ(DbState().gTVDBPath, path("db/" + kDate + ".tvd"));   // today's channels
        EXPECT_EQ(g.gFMDBPath, path("db/" + c.opened));
        EXPECT_EQ(g.gDataFile, c.opened);
        if (c.userFmd.isEmpty()) {
            // The shipped FM database comes without pattern files: none is
            // copied, and none is taken as the pattern database.
            for (const char* ext : {"pat", "fam"})
                EXPECT_FALSE(QFileInfo::exists(path("db/" + kDate + "." + ext))) << ext;
            EXPECT_EQ(Settings().GetSetting(g.AppTitle, "Contour", "Con_PatternDatabase", QString()), QString());
            EXPECT_EQ(Settings().GetSetting(g.AppTitle, "Contour", "Con_AntDescript", QString()), QString());
        }
    }
    // A folder that already holds a database of each service gets nothing.
    EXPECT_TRUE(ProvideShippedDatabases().isEmpty());
}

TEST_F(ShippedTest, EveryShippedStatusPassesTheProgramsStationFilters)
{
    // FM: one job row per status of the shipped FM database, run through the
    // conditions of the scans and of the station table with every status
    // choice on. A status none of them takes would leave its stations out.
    const QStringList fmStatuses = column(unpacked(shipped("fmd")), "SELECT DISTINCT fm_dom_status FROM fm_data");
    ASSERT_GE(fmStatuses.size(), 4);
    const QString fmJob = path("status-fm.tdb");
    {
        db::Database job(fmJob, db::OpenMode::ReadWriteCreate);
        for (const TableDef& t : FMJobTables())
            job.Exec(t.CreateSql());
        job.Exec("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner')");
        int id = 0;
        for (const QString& s : fmStatuses)
            job.Execute("INSERT INTO fm_data (application_id, fac_callsign, station_channel, station_class, "
                        "fm_dom_status, app_service, asd_service, border_code, party_id) VALUES (?1, 'KTST', 250, "
                        "'A', ?2, 'FM', 'FM', '', 1)",
                        ++id, s);
    }
    autoscan::StationChoices every;
    every.DE = true;
    struct Filter {
        const char* name;
        QString sql;
        QVariantList values;
    };
    std::vector<Filter> filters;
    const std::pair<const char*, autoscan::WhereDialect> dialects[] = {
        {"separation scan", autoscan::WhereDialect::Separation},
        {"contour scan", autoscan::WhereDialect::Contour},
        {"line scan", autoscan::WhereDialect::Line},
        {"translator scan", autoscan::WhereDialect::Translator}};
    for (const auto& [name, dialect] : dialects) {
        const autoscan::Where w = autoscan::BuildWhere(dialect, 250, every, true, true, 0);
        filters.push_back({name, "SELECT fm_dom_status FROM fm_data WHERE " + w.text, w.values});
    }
    modPanelState::PanelState panel;
    panel.gShowDE = true;
    stationquery::MapChoices map;
    map.JobChan = 250;
    const std::array<int, 10> adj = {251, 249, 252, 248, 253, 247, 303, 197, 304, 196};
    filters.push_back({"FM station table",
                       "SELECT fm_dom_status FROM fm_data, party WHERE " +
                           stationquery::ForSqlite(stationquery::BuildFMWhereClause(panel, map, adj)),
                       {}});
    for (const Filter& f : filters) {
        const QStringList taken = column(fmJob, f.sql, f.values);
        for (const QString& s : fmStatuses)
            EXPECT_TRUE(taken.contains(s)) << f.name << " leaves out FM status '" << s.toStdString() << "'";
    }

    // TV: the station table's condition with every status row chosen; an
    // empty status is no status at all.
    const QStringList tvStatuses =
        column(unpacked(shipped("tvd")), "SELECT DISTINCT COALESCE(tv_dom_status, '') FROM tv_eng_data");
    ASSERT_FALSE(tvStatuses.isEmpty());
    EXPECT_FALSE(tvStatuses.contains(QString()));
    const QString tvJob = path("status-tv.tdb");
    {
        db::Database job(tvJob, db::OpenMode::ReadWriteCreate);
        job.Exec("CREATE TABLE tv_eng_data (application_id int, tv_dom_status varchar(6));"
                 "CREATE TABLE application (application_id int, station_channel int);");
        int id = 0;
        for (const QString& s : tvStatuses) {
            job.Execute("INSERT INTO tv_eng_data VALUES (?1, ?2)", ++id, s);
            job.Execute("INSERT INTO application VALUES (?1, 10)", id);
        }
    }
    modPanelState::PanelState tvPanel;
    tvPanel.fillList(PanelList::LbAffected2, modPanelState::PanelRows(PanelList::LbAffected2, ModeTV));
    tvPanel.fillList(PanelList::LbAffected1, modPanelState::PanelRows(PanelList::LbAffected1, ModeTV));
    tvPanel.setRowSelected(PanelList::LbAffected2, 0, true);
    for (int r = 0; r < tvPanel.rowCount(PanelList::LbAffected1); ++r)
        tvPanel.setRowSelected(PanelList::LbAffected1, r, true);
    stationquery::MapChoices tvMap;
    tvMap.JobChan = 10;
    const QStringList tvTaken = column(tvJob, "SELECT t.tv_dom_status FROM tv_eng_data t, application a WHERE " +
                                                  stationquery::ForSqlite(stationquery::BuildTVWhereClause(tvPanel, tvMap)));
    for (const QString& s : tvStatuses)
        EXPECT_TRUE(tvTaken.contains(s)) << "TV station table leaves out status '" << s.toStdString() << "'";
}

TEST_F(ShippedTest, TVStatusesComeFromTheBaselineFileNumbers)
{
    db::Database d(unpacked(shipped("tvd", kBaselineDate)), db::OpenMode::ReadOnly);
    // Lines of the baseline file: a licence (BLCDT), a permit (BPCDT), a
    // Canadian and a Mexican record.
    struct Case {
        const char* call;
        int channel;
        const char* status;
    };
    const Case cases[] = {{"KOLN", 10, "LIC"}, {"WNBC", 28, "CP"}, {"CFRN-TV-4", 0, "LIC"}, {"XHENE", 0, "LIC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        auto st = d.Prepare("SELECT e.tv_dom_status, e.station_channel FROM tv_eng_data e JOIN application a ON "
                            "a.application_id = e.application_id WHERE a.fac_callsign = ?1");
        st.Bind(1, QString(c.call));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), c.status);
        if (c.channel) {
            EXPECT_EQ(st.GetInt(1), c.channel);
        }
    }
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM tv_eng_data WHERE COALESCE(TRIM(tv_dom_status), '') = ''")->toInt(), 0);
    db::Database today(unpacked(shipped("tvd")), db::OpenMode::ReadOnly);
    EXPECT_EQ(
        today.QueryValue("SELECT COUNT(*) FROM tv_eng_data WHERE COALESCE(TRIM(tv_dom_status), '') = ''")->toInt(), 0);
    // The channel 6 stations of the FM database carry the same statuses.
    db::Database fm(unpacked(shipped("fmd")), db::OpenMode::ReadOnly);
    EXPECT_EQ(fm.QueryValue("SELECT COUNT(*) FROM tv6x_data WHERE COALESCE(TRIM(tv_dom_status), '') = ''")->toInt(), 0);
}

TEST_F(ShippedTest, SalinaScanClearancesComeFromTheModifiedPermit)
{
    const QString work = testFMD(shipped("fmd"));
    ASSERT_FALSE(work.isEmpty());
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    ASSERT_TRUE(modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", {}).ok());
    // Salina, Kansas (NAD 83).
    const double siteLat = 38.8403, siteLonW = 97.6114;
    QString cls = "A";
    NewJobWizardText wizard;
    ASSERT_TRUE(MakeNewJob(250, siteLat, siteLonW, cls, "", "250", path("jobs"), "salina.tdb", QFileInfo(work).path(),
                           QFileInfo(work).fileName(), false, wizard));
    db::Database job(path("jobs/salina.tdb"), db::OpenMode::ReadWrite);
    autoscan::SepScanInput in;
    in.lat = siteLat;
    in.lon = -siteLonW;
    in.cls = 4;   // A
    in.intlCls = -1;
    in.analysisFlags = [] { return 1; };
    in.xlators = [] { return true; };
    in.lpfms = [] { return true; };
    in.tv6 = [] { return false; };
    const autoscan::SepScanResult r = autoscan::ScanChannels(job, in, {});
    std::map<int, double> shown;
    for (const QString& item : r.items)
        shown[item.section('\t', 0, 0).toInt()] = item.section('\t', 1).toDouble();

    // KJDM Lindsborg, channel 269, class C3: its licence and its modified
    // permit, as the query rows place them.
    std::map<QString, std::pair<double, double>> kjdm;
    for (const QStringList& row : queryRows(39))
        if (row[1] == "KJDM")
            kjdm[row[9]] = {dms(row, 20), dms(row, 24)};
    ASSERT_TRUE(kjdm.count("LIC") && kjdm.count("MOD"));
    // 47 CFR 73.207(b)(1) Table 1, A to C3: co-channel 142 km, 200 kHz 89 km.
    const std::pair<int, double> cases[] = {{268, 89}, {269, 142}, {270, 89}};
    for (const auto& [channel, sep] : cases) {
        SCOPED_TRACE(channel);
        const auto& [modLat, modLonW] = kjdm.at("MOD");
        const auto& [licLat, licLonW] = kjdm.at("LIC");
        const double fromMod = Fcc73208Km(siteLat, siteLonW, modLat, modLonW) - sep;
        const double fromLic = Fcc73208Km(siteLat, siteLonW, licLat, licLonW) - sep;
        ASSERT_TRUE(shown.count(channel));
        EXPECT_NEAR(shown.at(channel), fromMod, 0.015);
        EXPECT_GT(std::fabs(shown.at(channel) - fromLic), 0.04);   // the licence's clearance is 0.07 km larger
    }
    modMinSep::ResetForTests();
}

// The TV database unpacks with its antenna patterns: the baseline's published
// relative fields of two directional antennas come back through the azimuth
// database, and an antenna it does not hold is omnidirectional.
TEST_F(ShippedTest, TheTVDatabaseUnpacksWithItsAntennaPatterns)
{
    QDir().mkpath(path("work"));
    Globals().gFMWorkFolder = path("work");
    const QString copy = path("tv/" + kDate + ".tvd");
    QDir().mkpath(path("tv"));
    for (const char* ext : {"tvd", "azd", "eld"})
        ASSERT_TRUE(QFile::copy(shipped(ext), path("tv/" + kDate + "." + ext)));
    ASSERT_FALSE(testTVD(copy, {}).isEmpty());
    const QString azm = DbState().gTVAzimuthDBPath;
    ASSERT_TRUE(QFileInfo::exists(azm));
    ASSERT_TRUE(QFileInfo::exists(DbState().gTVElevationDBPath));

    struct Case {
        int id;
        float az;
        double field;
    };
    const Case cases[] = {
        {93311, 10, 1.000},   {93311, 110, 0.132},   {93311, 5, 0.9935}, {93311, 355, 0.9605},  // KYES-TV
        {1000769, 45, 1.000}, {1000769, 205, 0.492},                                            // WJAR
        {424242, 123, 1.0},
    };
    for (const Case& c : cases) {
        qvxAntData01::clsAzimuth a;
        a.setA_DataSource(azm);
        a.setA_Ant_ID(c.id);
        a.setAzimuth_Angle(c.az);
        EXPECT_NEAR(a.A_Field(), c.field, 1e-6) << c.id << " at " << c.az;
    }
    // The baseline carries no elevation patterns: the database is its head.
    qvxAntData01::clsElevation e;
    e.setE_DataSource(DbState().gTVElevationDBPath);
    e.setE_Ant_ID(93311);
    EXPECT_EQ(e.E_Field(), 1.0);
}

// The post-auction channel assignment as the program ships it: facility id ->
// (call sign, channel, pre-auction channel, latitude, longitude west).
struct Assigned {
    QString call;
    int channel = 0, before = 0;
    double lat = 0, lonW = 0;
};
std::map<qint64, Assigned> postAuction()
{
    QFile f(QString::fromStdString(postAuctionFile()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<qint64, Assigned> out;
    QTextStream in(&f);
    in.readLine();
    auto ddmmss = [](const QString& t) {
        const int v = std::abs(t.toInt());
        return (v / 10000 + (v / 100 % 100) / 60.0 + (v % 100) / 3600.0) * (t.startsWith('-') ? -1 : 1);
    };
    while (!in.atEnd()) {
        // City names with a comma are quoted: count the fields from both ends.
        const QString line = in.readLine();
        const QStringList head = line.section('"', 0, 0).split(',');
        const QStringList tail = line.section('"', -1).split(',');
        const QStringList all = line.contains('"') ? head.mid(0, 5) + QStringList{""} + tail.mid(1) : line.split(',');
        out.emplace(all[0].toLongLong(), Assigned{all[2], all[3].toInt(), all[4].toInt(), ddmmss(all[7]), ddmmss(all[8])});
    }
    return out;
}

TEST_F(ShippedTest, AFreshInstallsTVSearchFindsStationsOnTheirPostAuctionChannels)
{
    freshInstall();
    // KCBS-TV Los Angeles moved from channel 43 to 31; WBRC Birmingham from
    // 50 to 29; KOLN Lincoln stayed on 10.
    const std::pair<const char*, int> cases[] = {{"KCBS-TV", 31}, {"WBRC", 29}, {"KOLN", 10}};
    for (const auto& [call, channel] : cases) {
        SCOPED_TRACE(call);
        ASSERT_EQ(modSrch::FillTVResult(DbState().gTVWorkDBPath, modSrch::TVSearchQuery({call, "", "", "", ""})), 1);
        db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT [Station Channel] FROM tmpTVDisplay")->toInt(), channel);
    }
}

TEST_F(ShippedTest, ATVJobNearLittletonNewHampshireListsItsStationsOnTheirPostAuctionChannels)
{
    freshInstall();
    // Littleton, New Hampshire (NAD 83).
    const double siteLat = 44.3062, siteLonW = 71.7701;
    NewJobWizardText wizard;
    ASSERT_TRUE(MakeNewTVJob(100, siteLat, siteLonW, "30", path("jobs"), "littleton.tdb", false, wizard));
    const auto assigned = postAuction();
    db::Database job(path("jobs/littleton.tdb"), db::OpenMode::ReadOnly);
    auto st = job.Prepare("SELECT facility_id, station_channel FROM tv_eng_data");
    std::set<qint64> listed;
    int moved = 0;
    while (st.Step()) {
        const auto it = assigned.find(st.GetInt64(0));
        if (it == assigned.end())
            continue;   // a Canadian station, on its own channel
        SCOPED_TRACE(it->second.call.toStdString());
        EXPECT_EQ(st.GetInt(1), it->second.channel);
        listed.insert(it->first);
        moved += it->second.channel != it->second.before;
    }
    // Every assigned station inside the job's search box (whole degrees; a
    // station within a second of its edge is left to the datum) is in the
    // job, and several of them moved channel in the repack: WLED-TV 48 -> 23,
    // WVTB 18 -> 28, WFFF-TV 43 -> 16.
    const BiasedBox box = TVSearchBox(siteLat, siteLonW, 100);
    auto inside = [](double v, double low, double high) { return v > low + 0.001 && v < high - 0.001; };
    std::set<qint64> near;
    for (const auto& [facility, a] : assigned)
        if (inside(a.lat, box.N2 - 90.0, box.N1 - 90.0) && inside(a.lonW, box.E2 - 180.0, box.E1 - 180.0))
            near.insert(facility);
    ASSERT_GE(near.size(), 5u);
    for (const qint64 facility : near)
        EXPECT_TRUE(listed.count(facility)) << assigned.at(facility).call.toStdString();
    EXPECT_GE(moved, 3);
}

// The post-auction file's distributed-transmission sites, read here on their
// own: every site row is a record of the TV database under its own number,
// with the row's power, height and site number, beside its station's
// reference record on the same channel.
TEST_F(ShippedTest, DistributedTransmissionSitesShipWithTheirPowerAndHeight)
{
    QFile f(QString::fromStdString(postAuctionFile()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    in.readLine();   // the header
    struct Site {
        qint64 facility, site;
        int channel;
        double erp, haat;
    };
    std::vector<Site> sites;
    std::set<qint64> facilities;
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(',');
        if (p.size() < 15 || p[1].isEmpty())
            continue;
        sites.push_back({p[0].toLongLong(), p[1].toLongLong(), p[3].toInt(), p[11].toDouble(), p[10].toDouble()});
        facilities.insert(p[0].toLongLong());
    }
    ASSERT_EQ(sites.size(), 39u);
    ASSERT_EQ(facilities.size(), 15u);

    db::Database d(unpacked(shipped("tvd")), db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM tv_eng_data WHERE site_number > 0")->toInt(), 39);
    auto st = d.Prepare("SELECT e.facility_id, e.site_number, e.station_channel, e.effective_erp, e.haat_rc_mtr, "
                        "a.fac_callsign FROM tv_eng_data e JOIN application a ON a.application_id = e.application_id "
                        "WHERE e.application_id = ?1");
    for (const Site& s : sites) {
        SCOPED_TRACE(std::to_string(s.facility) + " site " + std::to_string(s.site));
        st.Reset();
        st.Bind(1, 80000000 + s.facility * 10 + s.site);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetInt64(0), s.facility);
        EXPECT_EQ(st.GetInt64(1), s.site);
        EXPECT_EQ(st.GetInt(2), s.channel);
        EXPECT_DOUBLE_EQ(st.GetDouble(3), s.erp);
        if (s.haat == 0) {
            EXPECT_TRUE(st.IsNull(4));
        } else {
            EXPECT_DOUBLE_EQ(st.GetDouble(4), s.haat);
        }
        EXPECT_FALSE(st.GetText(5).isEmpty());
        // The station's reference record, on the same channel.
        EXPECT_GE(d.QueryValue("SELECT COUNT(*) FROM tv_eng_data WHERE facility_id = ?1 AND "
                               "COALESCE(site_number, 0) = 0 AND station_channel = ?2",
                               s.facility, s.channel)
                      ->toInt(),
                  1);
    }
}

// The Florida translators and boosters printed with a HAAT of 0.0 in both
// polarizations (189 FX and 2 FB rows) hold no height; no FM row of those
// services keeps a 0.
TEST_F(ShippedTest, TranslatorsWithoutAHeightHoldNone)
{
    int printedZero = 0;
    for (const QStringList& r : queryRows(37, floridaFile()))
        if ((r[3] == "FX" || r[3] == "FB") && r[16].toDouble() == 0.0 && r[17].toDouble() == 0.0)
            ++printedZero;
    EXPECT_EQ(printedZero, 191);
    db::Database d(unpacked(shipped("fmd")), db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM fm_data WHERE app_service IN ('FX', 'FB') AND "
                           "haat_horiz_rc_mtr IS NULL")
                  ->toInt(),
              191);
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM fm_data WHERE app_service IN ('FX', 'FB') AND "
                           "haat_horiz_rc_mtr = 0")
                  ->toInt(),
              0);
}
