// Every column of a TV job's database, as the program's own schema declares
// it (JobSchema's TVJobTables, the tables a new TV job is made of), given each
// value a damaged or edited file can hold, one station's row at a time; then
// the readers a job's open runs over it: the job check, the job's own station
// (its service and heights), the station list and the close-up list. None
// may reach the error trap; the list is built; every other station is listed;
// the station whose row was changed is listed or named (its call sign and
// the field) to the user.
#include "StationListFixture.h"
#include "tests/testmain/BadValueWalk.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include "app/am/jobdb/modAMJobDb.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobTVStation.h"
#include "app/jobs/modDbState.h"

#include <QFile>

#include <set>

using namespace sltest;
using modStationList::BuildOutcome;

namespace badvalues {

constexpr double kSiteLat = 30.5;
constexpr double kSiteLon = -88.25;
constexpr int kJobChannel = 30;

// The stations of the job: the job's own at the site and two neighbours.
struct Station {
    int app;
    int facility;
    int channel;
    double km;
    double bearing;
    const char* call;
};
const Station kStations[] = {{1406915, 721, 30, 0, 0, "WOWN"}, {1200, 812, 31, 80, 90, "WTWO"},
                             {1300, 913, 28, 60, 200, "WTRI"}};

// The values a damaged or edited file can hold in a column.
using testutil::BadValues;
using Bad = testutil::BadValue;

// A plain value of a declared type, for the columns the fixture does not set.
QVariant PlainOf(const QString& type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("int") || t == QLatin1String("byte"))
        return 7;
    if (t == QLatin1String("float") || t == QLatin1String("double"))
        return 12.5;
    if (t == QLatin1String("timestamp"))
        return QStringLiteral("2024-01-02");
    if (t == QLatin1String("bit"))
        return 1;
    return QStringLiteral("A");
}

class TVBadValueWalk : public StationListTest {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        BuildPristine();
        Globals().gProgramMode = ModeTV;
        auto& v = modStationList::View();
        v.JobName = JobPath();
        v.jobCentre = GeoPlace::Nad83(kSiteLat, kSiteLon);
        v.JobChan = kJobChannel;
        v.JobClass = QStringLiteral("Digital TV");
        modStationList::ChangeStationData();
    }

    // A row of the table with every column filled: the given values, plain
    // ones by declared type for the rest.
    static void Insert(db::Database& d, const std::vector<TableDef>& tables, const QString& table,
                       const std::map<QString, QVariant>& given)
    {
        const TableDef* t = FindTable(tables, table);
        ASSERT_NE(t, nullptr) << table.toStdString();
        QStringList names, marks;
        QVariantList values;
        for (const ColumnDef& c : t->columns) {
            names << c.name;
            marks << QStringLiteral("?%1").arg(names.size());
            const auto it = given.find(c.name);
            values << (it != given.end() ? it->second : PlainOf(c.type));
        }
        db::Statement st = d.Prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(table, names.join(','), marks.join(',')));
        for (int i = 0; i < values.size(); ++i)
            st.Bind(i + 1, values[i]);
        st.Step();
    }

    QString Pristine() const { return tmp.filePath(QStringLiteral("pristine.tdb")); }

    // Every row with every column filled: plain values by type, then the
    // values the readers judge by.
    void BuildPristine()
    {
        db::Database d(Pristine());
        for (const TableDef& t : TVJobTables())
            d.Exec(t.CreateSql());
        auto insert = [&d](const QString& table, const std::map<QString, QVariant>& given) {
            Insert(d, TVJobTables(), table, given);
        };
        insert(QStringLiteral("information"), {{"CDate", QStringLiteral("2024-01-02")},
                                               {"TChan", kJobChannel},
                                               {"TLat", kSiteLat},
                                               {"TLon", -kSiteLon},
                                               {"OffSetN", 0},
                                               {"OffSetW", 0},
                                               {"ScanRange", 100}});
        for (const Station& s : kStations) {
            const Point at = s.km == 0 ? Point{kSiteLat, kSiteLon} : Place(kSiteLat, kSiteLon, s.km, s.bearing);
            const QString call = QString::fromLatin1(s.call);
            insert(QStringLiteral("tv_eng_data"), {{"application_id", s.app},
                                                   {"facility_id", s.facility},
                                                   {"station_channel", s.channel},
                                                   {"biased_lat", at.lat + 90.0},
                                                   {"biased_long", 180.0 - at.lon},
                                                   {"fac_zone", QStringLiteral("2")},
                                                   {"vsd_service", QStringLiteral("DT")},
                                                   {"tv_dom_status", QStringLiteral("LIC")},
                                                   {"effective_erp", 100.0}});
            insert(QStringLiteral("application"), {{"application_id", s.app},
                                                   {"facility_id", s.facility},
                                                   {"station_channel", s.channel},
                                                   {"app_service", QStringLiteral("DT")},
                                                   {"fac_callsign", call}});
            insert(QStringLiteral("facility"), {{"facility_id", s.facility}, {"fac_callsign", call}, {"fac_channel", s.channel}});
            insert(QStringLiteral("fac_party"), {{"facility_id", s.facility}, {"party_id", s.facility}});
            insert(QStringLiteral("party"), {{"party_id", s.facility}, {"party_name", QStringLiteral("Gulf Media")}});
            insert(QStringLiteral("dtv_facility"), {{"facility_id", s.facility}, {"dtv_channel", s.channel}});
            insert(QStringLiteral("gen_app_indicators"), {{"application_id", s.app}});
        }
        insert(QStringLiteral("dtv_allotment"), {{"digital_channel", 30}, {"biased_lat", 120.0}, {"biased_long", 268.0}});
    }

    // The column's value in the station's row of that table (by the key the
    // table has for it); false when the file's schema cannot hold it.
    static bool Change(db::Database& d, const QString& table, const QString& column, const Station& s, const QVariant& v,
                       const std::vector<TableDef>& tables = TVJobTables())
    {
        const TableDef* t = FindTable(tables, table);
        const QStringList names = t->ColumnNames();
        QString where = QStringLiteral("rowid = (SELECT min(rowid) FROM %1)").arg(table);
        if (names.contains(QStringLiteral("application_id")))
            where = QStringLiteral("application_id = %1").arg(s.app);
        else if (names.contains(QStringLiteral("facility_id")))
            where = QStringLiteral("facility_id = %1").arg(s.facility);
        else if (names.contains(QStringLiteral("party_id")))
            where = QStringLiteral("party_id = %1").arg(s.facility);
        try {
            d.Execute(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3;").arg(table, column, where), v);
        } catch (const db::DbError&) {
            return false;  // NOT NULL: no file of this schema holds it
        }
        return true;
    }
    // The station's row of the table gone (a row without its key).
    static void Remove(db::Database& d, const QString& table, const Station& s,
                       const std::vector<TableDef>& tables = TVJobTables())
    {
        const QStringList names = FindTable(tables, table)->ColumnNames();
        if (names.contains(QStringLiteral("application_id")))
            d.Execute(QStringLiteral("DELETE FROM %1 WHERE application_id = ?1;").arg(table), s.app);
        else if (names.contains(QStringLiteral("facility_id")))
            d.Execute(QStringLiteral("DELETE FROM %1 WHERE facility_id = ?1;").arg(table), s.facility);
        else if (names.contains(QStringLiteral("party_id")))
            d.Execute(QStringLiteral("DELETE FROM %1 WHERE party_id = ?1;").arg(table), s.facility);
    }

    // The readers over the job as it now stands; failures name the case.
    void Walk(const std::string& what, const QString& table, const QString& column, const Station& changed)
    {
        SCOPED_TRACE(what);
        msg->Clear();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int) { ++endCalls; });
        modStationList::Current().toldSetAside.clear();
        JobFiles().repairedAtOpen.clear();

        // The job check as the open runs it: it takes the job or refuses it
        // naming what it refuses.
        const bool accepted = ValidTVJobFile(JobPath());
        job.Open(JobPath());
        std::optional<JobTVStation> own;
        EXPECT_NO_THROW(own = FindJobTVStation(job));
        EXPECT_NO_THROW(FindJobTVStationAtSite(job));
        const BuildOutcome list = modStationList::NewData(job);
        View().closeUpCentre = GeoPlace::Nad83(kSiteLat + 0.2, kSiteLon);
        const BuildOutcome closeUp = modCloseUp::NewTVCloseupData(job);

        QStringList said;
        for (const auto& a : msg->asked())
            said << a.text;
        const QString all = said.join(QStringLiteral(" | "));
        EXPECT_TRUE(testutil::NoErrorTrap(all));
        EXPECT_EQ(endCalls, 0);
        if (!accepted) {
            EXPECT_TRUE(all.contains(QStringLiteral("Invalid or Damaged Jobfile!"))) << all.toStdString();
        }
        EXPECT_EQ(list, BuildOutcome::Complete) << all.toStdString();
        EXPECT_EQ(closeUp, BuildOutcome::Complete) << all.toStdString();

        // What is listed is a station: a TV channel and a place on the earth.
        std::set<int> listed;
        db::Statement st =
            job.Prepare(QStringLiteral("SELECT application_id, station_channel, lat83, lon83 FROM tempdisplay;"));
        while (st.Step()) {
            listed.insert(st.GetInt(0));
            EXPECT_FALSE(st.IsNull(1));
            EXPECT_GE(st.GetInt(1), 2) << "application " << st.GetInt(0);
            EXPECT_LE(st.GetInt(1), 69) << "application " << st.GetInt(0);
            EXPECT_LE(std::abs(st.GetDouble(2)), 90.0) << "application " << st.GetInt(0);
            EXPECT_LE(std::abs(st.GetDouble(3)), 180.0) << "application " << st.GetInt(0);
            // ... and the one its row holds as numbers, not one made up for
            // a value that is none.
            db::Statement src = job.Prepare(QStringLiteral(
                "SELECT station_channel, biased_lat - 90.0, 180.0 - biased_long FROM tv_eng_data WHERE application_id = "
                "?1 AND typeof(station_channel) IN ('integer', 'real') AND typeof(biased_lat) IN ('integer', 'real') "
                "AND typeof(biased_long) IN ('integer', 'real');"));
            src.Bind(1, st.GetInt(0));
            if (!src.Step()) {
                ADD_FAILURE() << "application " << st.GetInt(0) << " is listed, but its row holds no such numbers";
                continue;
            }
            EXPECT_EQ(src.GetInt(0), st.GetInt(1));
            EXPECT_NEAR(src.GetDouble(1), st.GetDouble(2), 1e-9);
            EXPECT_NEAR(src.GetDouble(2), st.GetDouble(3), 1e-9);
        }
        for (const Station& s : kStations) {
            if (s.app == changed.app) {
                if (!listed.count(s.app)) {
                    // Left out: the user is told which station and which field.
                    const bool named = all.contains(QLatin1String(s.call)) ||
                                       all.contains(QStringLiteral("application '%1'").arg(s.app));
                    EXPECT_TRUE(named) << "the changed station is neither listed nor named: " << all.toStdString();
                }
                continue;
            }
            EXPECT_TRUE(listed.count(s.app)) << s.call << " is not listed; " << all.toStdString();
        }
        // The job's own station gives the job its service while its place
        // and key stand, whatever else of its row or of another's is damaged.
        const bool placeOrKey = table == QLatin1String("tv_eng_data") &&
                                (column == QLatin1String("biased_lat") || column == QLatin1String("biased_long") ||
                                 column == QLatin1String("application_id"));
        if (table != QLatin1String("information") && !(changed.app == kStations[0].app && placeOrKey)) {
            EXPECT_TRUE(own.has_value());
            if (own) {
                EXPECT_EQ(own->applicationId, kStations[0].app);
            }
        }
        job.Close();
    }

    static modStationList::JobView& View() { return modStationList::View(); }

    int cases = 0;
};

}  // namespace badvalues

using badvalues::TVBadValueWalk;

TEST_F(TVBadValueWalk, EveryColumnOfTheSchemaWithEachBadValueCostsAtMostItsRow)
{
    using namespace badvalues;
    for (const TableDef& t : TVJobTables()) {
        if (t.name == QLatin1String("markers"))
            continue;  // the drawing layer's, read by the map's markers
        for (const Station& s : kStations) {
            for (const ColumnDef& c : t.columns) {
                for (const Bad& b : BadValues()) {
                    QFile::remove(JobPath());
                    ASSERT_TRUE(QFile::copy(Pristine(), JobPath()));
                    {
                        db::Database d(JobPath(), db::OpenMode::ReadWrite);
                        if (!Change(d, t.name, c.name, s, b.value))
                            continue;
                    }
                    ++cases;
                    Walk((t.name + QLatin1Char('.') + c.name).toStdString() + " " + b.name + " in " + s.call, t.name,
                         c.name, s);
                    if (HasFatalFailure())
                        return;
                }
            }
            // The station's row of this table gone.
            // (Without its engineering row a station is not in the job at all.)
            if (t.name == QLatin1String("information") || t.name == QLatin1String("dtv_allotment") ||
                t.name == QLatin1String("tv_eng_data"))
                continue;
            QFile::remove(JobPath());
            ASSERT_TRUE(QFile::copy(Pristine(), JobPath()));
            {
                db::Database d(JobPath(), db::OpenMode::ReadWrite);
                Remove(d, t.name, s);
            }
            ++cases;
            Walk(t.name.toStdString() + " row missing for " + s.call, t.name, QString(), s);
        }
    }
    // Every declared column of every table met its values.
    EXPECT_GT(cases, 1000);
}

namespace badvalues {

// The FM job's stations: three FM stations (with their owners), a channel 6
// TV station and an AM station.
struct FMStation {
    int app;
    const char* table;
    int channel;
    double km;
    double bearing;
    const char* call;
};
// (Channel 253, with channel 6 chosen, lists the channel 6 station:
// 47 CFR 73.207(c).)
const FMStation kFMStations[] = {{1001, "fm_data", 253, 50, 0, "KONE"},
                                 {1002, "fm_data", 254, 60, 90, "KTWO"},
                                 {1003, "fm_data", 251, 40, 200, "KTRI"},
                                 {1004, "tv6_data", 6, 70, 300, "KSIX"},
                                 {1005, "am_data", 0, 20, 120, "KAMX"}};

// The same walk over an FM job's schema (FMJobTables): the job check, the
// station list with channel 6 chosen, and the close-up list.
class FMBadValueWalk : public TVBadValueWalk {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        db::Database d(Pristine());
        for (const TableDef& t : FMJobTables())
            d.Exec(t.CreateSql());
        Insert(d, FMJobTables(), QStringLiteral("information"),
               {{"CDate", QStringLiteral("2024-01-02")}, {"TChan", 253}, {"TLat", kSiteLat}, {"TLon", -kSiteLon},
                {"TClass", QStringLiteral("A")}, {"OffSetN", 0}, {"OffSetW", 0}, {"ScanRange", 100}});
        for (const FMStation& s : kFMStations) {
            const Point at = Place(kSiteLat, kSiteLon, s.km, s.bearing);
            const std::map<QString, QVariant> place{{"application_id", s.app},
                                                    {"party_id", s.app},
                                                    {"lat", LatUnits(at.lat)},
                                                    {"lon", LonUnits(at.lon)},
                                                    {"fac_callsign", QString::fromLatin1(s.call)}};
            auto row = place;
            if (QLatin1String(s.table) == QLatin1String("fm_data")) {
                row.insert({{"station_channel", s.channel}, {"station_class", QStringLiteral("A")},
                            {"border_code", QStringLiteral(" ")}, {"app_service", QStringLiteral("FM")},
                            {"asd_service", QStringLiteral("FM")}, {"fm_dom_status", QStringLiteral("LIC")},
                            {"intl_class", QStringLiteral("A")}, {"horiz_erp", 6.0}, {"haat_horiz_rc_mtr", 100.0}});
            } else if (QLatin1String(s.table) == QLatin1String("tv6_data")) {
                row.insert({{"fac_zone", QStringLiteral("1")}});
                Insert(d, FMJobTables(), QStringLiteral("tv6x_data"),
                       {{"application_id", s.app}, {"vsd_service", QStringLiteral("DT")}, {"effective_erp", 10.0}});
            } else {
                row.insert({{"ant_mode", QStringLiteral("DAN")}});
            }
            Insert(d, FMJobTables(), QString::fromLatin1(s.table), row);
            Insert(d, FMJobTables(), QStringLiteral("party"), {{"party_id", s.app}, {"party_name", QStringLiteral("Plains Radio")}});
        }
        d.Close();
        ProposeFM(kSiteLat, kSiteLon, 253, QStringLiteral("A"), QStringLiteral("A"));
        modStationList::View().tv6Selected = true;
    }

    void WalkFM(const std::string& what, const FMStation& changed)
    {
        SCOPED_TRACE(what);
        msg->Clear();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int) { ++endCalls; });
        modStationList::Current().toldSetAside.clear();
        JobFiles().repairedAtOpen.clear();
        const bool accepted = ValidJobFile(JobPath());
        job.Open(JobPath());
        const BuildOutcome list = modStationList::NewData(job);
        View().closeUpCentre = GeoPlace::Nad83(kSiteLat + 0.2, kSiteLon);
        const BuildOutcome closeUp = modCloseUp::NewFMCloseupData(job);

        QStringList said;
        for (const auto& a : msg->asked())
            said << a.text;
        const QString all = said.join(QStringLiteral(" | "));
        EXPECT_TRUE(testutil::NoErrorTrap(all));
        EXPECT_EQ(endCalls, 0);
        if (!accepted) {
            EXPECT_TRUE(all.contains(QStringLiteral("Invalid or Damaged Jobfile!"))) << all.toStdString();
        }
        EXPECT_EQ(list, BuildOutcome::Complete) << all.toStdString();
        EXPECT_EQ(closeUp, BuildOutcome::Complete) << all.toStdString();

        // Listed: by its key, or by its call sign where the key was changed.
        std::set<int> listed;
        QStringList calls;
        db::Statement st = job.Prepare(
            QStringLiteral("SELECT application_id, station_channel, lat, lon, service, fac_callsign FROM tempdisplay;"));
        while (st.Step()) {
            listed.insert(st.GetInt(0));
            calls << st.GetText(5).trimmed();
            EXPECT_LE(std::abs(st.GetDouble(2)), 90.0) << "application " << st.GetInt(0);
            EXPECT_LE(std::abs(st.GetDouble(3)), 180.0) << "application " << st.GetInt(0);
            if (st.GetText(4) == QLatin1String("FM")) {
                EXPECT_GE(st.GetInt(1), 200) << "application " << st.GetInt(0);
                EXPECT_LE(st.GetInt(1), 300) << "application " << st.GetInt(0);
            }
        }
        for (const FMStation& s : kFMStations) {
            if (s.app == changed.app) {
                if (!listed.count(s.app) && !calls.contains(QLatin1String(s.call))) {
                    const bool named = all.contains(QLatin1String(s.call)) ||
                                       all.contains(QStringLiteral("application '%1'").arg(s.app));
                    EXPECT_TRUE(named) << "the changed station is neither listed nor named: " << all.toStdString();
                }
                continue;
            }
            EXPECT_TRUE(listed.count(s.app)) << s.call << " is not listed; " << all.toStdString();
        }
        job.Close();
    }
};

}  // namespace badvalues

using badvalues::FMBadValueWalk;

TEST_F(FMBadValueWalk, EveryColumnOfTheSchemaWithEachBadValueCostsAtMostItsRow)
{
    using namespace badvalues;
    int walked = 0;
    for (const TableDef& t : FMJobTables()) {
        if (t.name == QLatin1String("markers") || t.name == QLatin1String("places"))
            continue;  // the map's own layers
        for (const FMStation& s : kFMStations) {
            // Each station's own rows: its table, its channel 6 extras, its
            // owner; the job's information row once.
            const bool own = t.name == QLatin1String(s.table) || t.name == QLatin1String("party") ||
                             (t.name == QLatin1String("tv6x_data") && QLatin1String(s.table) == QLatin1String("tv6_data")) ||
                             (t.name == QLatin1String("information") && s.app == kFMStations[0].app);
            if (!own)
                continue;
            const Station key{s.app, s.app, s.channel, s.km, s.bearing, s.call};
            for (const ColumnDef& c : t.columns) {
                for (const Bad& b : BadValues()) {
                    QFile::remove(JobPath());
                    ASSERT_TRUE(QFile::copy(Pristine(), JobPath()));
                    {
                        db::Database d(JobPath(), db::OpenMode::ReadWrite);
                        if (!Change(d, t.name, c.name, key, b.value, FMJobTables()))
                            continue;
                    }
                    ++walked;
                    WalkFM((t.name + QLatin1Char('.') + c.name).toStdString() + " " + b.name + " in " + s.call, s);
                    if (HasFatalFailure())
                        return;
                }
            }
            // The station's owner gone (its own row gone is no station).
            if (t.name != QLatin1String("party"))
                continue;
            QFile::remove(JobPath());
            ASSERT_TRUE(QFile::copy(Pristine(), JobPath()));
            {
                db::Database d(JobPath(), db::OpenMode::ReadWrite);
                Remove(d, t.name, key, FMJobTables());
            }
            ++walked;
            WalkFM(std::string("party row missing for ") + s.call, s);
        }
    }
    EXPECT_GT(walked, 500);
}

namespace badvalues {

// The AM job's antenna systems: the job is on 1000 kHz; co-channel, first
// and second adjacent neighbours, each with its application, facility,
// owner and rows of engineering, towers and augmentation.
struct AMStation {
    int sys;
    int app;
    int facility;
    double kHz;
    double km;
    double bearing;
    const char* call;
};
const AMStation kAMStations[] = {{501, 51, 5001, 1000, 120, 10, "WAMA"},
                                 {502, 52, 5002, 1010, 70, 140, "WAMB"},
                                 {503, 53, 5003, 980, 40, 250, "WAMC"}};

// The walk over an AM job's own database, its tables and columns as the
// database itself declares them (made by the program's AM job schema): the
// job check, the station list and the close-up list.
class AMBadValueWalk : public TVBadValueWalk {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        QFile::remove(Pristine());
        modAMJobDb::CreateEmptyAMJobDB(Pristine());
        db::Database d(Pristine(), db::OpenMode::ReadWrite);
        tables = TablesOf(d);
        Insert(d, tables, QStringLiteral("Information"),
               {{"cdate", QStringLiteral("2024-01-02")}, {"TFreq", 1000}, {"TLat", kSiteLat}, {"TLon", -kSiteLon},
                {"OffSetN", 0}, {"OffSetW", 0}, {"ScanRange", 100}});
        for (const AMStation& s : kAMStations) {
            const Point at = Place(kSiteLat, kSiteLon, s.km, s.bearing, true);
            const QString call = QString::fromLatin1(s.call);
            Insert(d, tables, QStringLiteral("am_ant_sys"),
                   {{"ant_sys_id", s.sys}, {"application_id", s.app}, {"dLat", at.lat}, {"dLon", at.lon},
                    {"am_dom_status", QStringLiteral("L")}, {"hours_operation", QStringLiteral("U")},
                    {"ant_mode", QStringLiteral("DAN")}, {"power", 5.0}, {"tower_count", 1}, {"aug_count", 1}});
            Insert(d, tables, QStringLiteral("am_towers"), {{"ant_sys_id", s.sys}, {"tower_num", 1}});
            Insert(d, tables, QStringLiteral("am_augs"), {{"ant_sys_id", s.sys}, {"aug_id", 1}});
            Insert(d, tables, QStringLiteral("application"),
                   {{"application_id", s.app}, {"facility_id", s.facility}, {"fac_frequency", s.kHz},
                    {"fac_callsign", call}});
            Insert(d, tables, QStringLiteral("am_eng_data"),
                   {{"application_id", s.app}, {"facility_id", s.facility}, {"station_class", QStringLiteral("B")}});
            Insert(d, tables, QStringLiteral("intl_tracking"), {{"application_id", s.app}});
            Insert(d, tables, QStringLiteral("amcmnts"), {{"application_id", s.app}});
            Insert(d, tables, QStringLiteral("facility"),
                   {{"facility_id", s.facility}, {"fac_callsign", call}, {"fac_frequency", s.kHz}});
            Insert(d, tables, QStringLiteral("fac_party"), {{"facility_id", s.facility}, {"party_id", s.facility}});
            Insert(d, tables, QStringLiteral("party"), {{"party_id", s.facility}, {"party_name", QStringLiteral("Delta Radio")}});
        }
        d.Close();
        Globals().gProgramMode = ModeAM;
        auto& v = modStationList::View();
        v.JobName = JobPath();
        v.jobCentre = GeoPlace::Nad83(static_cast<float>(kSiteLat), static_cast<float>(kSiteLon));
        v.JobFreq = 1000;
        // Every status, relation and hours choice: the list selects all three.
        v.amStatus.fill(true);
        v.amAffected2.fill(true);
        modStationList::ChangeStationData();
    }

    // The tables and columns the file itself declares.
    static std::vector<TableDef> TablesOf(db::Database& d)
    {
        std::vector<TableDef> out;
        db::Statement names = d.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';"));
        while (names.Step()) {
            TableDef t;
            t.name = names.GetText(0);
            db::Statement cols = d.Prepare(QStringLiteral("PRAGMA table_info(%1);").arg(t.name));
            while (cols.Step())
                t.columns.push_back({cols.GetText(1), cols.GetText(2)});
            out.push_back(std::move(t));
        }
        return out;
    }

    // The station's row of the table, by the first key it has for it.
    static QString RowOf(const TableDef& t, const AMStation& s)
    {
        const QString row = testutil::RowByKeys(t.ColumnNames(), {{"ant_sys_id", s.sys},
                                                                  {"application_id", s.app},
                                                                  {"facility_id", s.facility},
                                                                  {"party_id", s.facility}});
        return row.isEmpty() ? QStringLiteral("rowid = (SELECT min(rowid) FROM %1)").arg(t.name) : row;
    }

    void WalkAM(const std::string& what, const AMStation& changed)
    {
        SCOPED_TRACE(what);
        msg->Clear();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int) { ++endCalls; });
        modStationList::Current().toldSetAside.clear();
        EXPECT_NO_THROW(modAMJobDb::ValidAMJobFile(JobPath()));
        job.Open(JobPath());
        const BuildOutcome list = modStationList::NewData(job);
        View().closeUpCentre = GeoPlace::Nad83(kSiteLat + 0.2, kSiteLon);
        const BuildOutcome closeUp = modCloseUp::NewAMCloseupData(job);

        QStringList said;
        for (const auto& a : msg->asked())
            said << a.text;
        const QString all = said.join(QStringLiteral(" | "));
        EXPECT_TRUE(testutil::NoErrorTrap(all));
        EXPECT_EQ(endCalls, 0);
        EXPECT_EQ(list, BuildOutcome::Complete) << all.toStdString();
        EXPECT_EQ(closeUp, BuildOutcome::Complete) << all.toStdString();

        // Each listed system at the place its row holds as numbers.
        std::set<int> listed;
        db::Statement st = job.Prepare(QStringLiteral("SELECT ant_sys_id, lat27, lon27, frequency FROM tempdisplay;"));
        while (st.Step()) {
            listed.insert(st.GetInt(0));
            db::Statement src = job.Prepare(QStringLiteral(
                "SELECT dLat, dLon FROM am_ant_sys WHERE ant_sys_id = ?1 AND typeof(dLat) IN ('integer', 'real') AND "
                "typeof(dLon) IN ('integer', 'real') AND abs(dLat) <= 90 AND abs(dLon) <= 180;"));
            src.Bind(1, st.GetInt(0));
            if (!src.Step()) {
                ADD_FAILURE() << "system " << st.GetInt(0) << " is listed, but its row holds no such place";
                continue;
            }
            EXPECT_NEAR(src.GetDouble(0), st.GetDouble(1), 1e-9);
            EXPECT_NEAR(src.GetDouble(1), st.GetDouble(2), 1e-9);
            EXPECT_GE(st.GetDouble(3), 530.0) << "system " << st.GetInt(0);
            EXPECT_LE(st.GetDouble(3), 1710.0) << "system " << st.GetInt(0);
        }
        for (const AMStation& s : kAMStations) {
            if (s.sys == changed.sys) {
                if (!listed.count(s.sys)) {
                    const bool named = all.contains(QLatin1String(s.call)) ||
                                       all.contains(QStringLiteral("application '%1'").arg(s.app)) ||
                                       all.contains(QStringLiteral("antenna system '%1'").arg(s.sys));
                    EXPECT_TRUE(named) << "the changed station is neither listed nor named: " << all.toStdString();
                }
                continue;
            }
            EXPECT_TRUE(listed.count(s.sys)) << s.call << " is not listed; " << all.toStdString();
        }
        job.Close();
    }

    std::vector<TableDef> tables;
};

}  // namespace badvalues

using badvalues::AMBadValueWalk;

TEST_F(AMBadValueWalk, EveryColumnOfTheFileWithEachBadValueCostsAtMostItsRow)
{
    using namespace badvalues;
    int walked = 0;
    for (const TableDef& t : tables) {
        if (t.name == QLatin1String("markers"))
            continue;  // the drawing layer's
        for (const AMStation& s : kAMStations) {
            if (t.name == QLatin1String("Information") && s.sys != kAMStations[0].sys)
                continue;
            auto walk = [&](const std::string& what, const QString& sql, const QVariant& v) {
                if (!testutil::EditedCopy(Pristine(), JobPath(), sql, v, sql.startsWith(QLatin1String("UPDATE"))))
                    return;
                ++walked;
                WalkAM(what + " in " + s.call, s);
            };
            for (const ColumnDef& c : t.columns)
                for (const Bad& b : BadValues()) {
                    walk((t.name + QLatin1Char('.') + c.name).toStdString() + " " + b.name,
                         QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3;").arg(t.name, c.name, RowOf(t, s)), b.value);
                    if (HasFatalFailure())
                        return;
                }
            // The station's row of this table gone (its antenna system's is
            // no station).
            if (t.name != QLatin1String("Information") && t.name != QLatin1String("am_ant_sys"))
                walk(t.name.toStdString() + " row missing",
                     QStringLiteral("DELETE FROM %1 WHERE %2;").arg(t.name, RowOf(t, s)), QVariant());
        }
    }
    EXPECT_GT(walked, 1000);
}
