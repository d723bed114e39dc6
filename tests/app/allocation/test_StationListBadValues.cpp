// Every column of a TV job's database, as the program's own schema declares
// it (JobSchema's TVJobTables, the tables a new TV job is made of), given each
// value a damaged or edited file can hold, one station's row at a time; then
// the readers a job's open runs over it: the job check, the job's own station
// (its service and heights), the station list and the close-up list. None
// may reach the error trap; the list is built; every other station is listed;
// the station whose row was changed is listed or named (its call sign and
// the field) to the user.
#include "StationListFixture.h"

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

// The values a damaged or edited file can hold in a column, whatever its
// declared type (SQLite keeps what it is given: a text stays a text in an
// int column unless it reads as a number).
struct Bad {
    const char* name;
    QVariant value;
};
const std::vector<Bad>& BadValues()
{
    static const std::vector<Bad> v{{"NULL", QVariant()},
                                    {"empty", QVariant(QStringLiteral(""))},
                                    {"zero", QVariant(0)},
                                    {"negative", QVariant(-1)},
                                    {"out of range", QVariant(1e300)},
                                    {"text", QVariant(QStringLiteral("abc"))},
                                    {"long text", QVariant(QString(300, QLatin1Char('x')))}};
    return v;
}

// A plain value of a declared type, for the columns the fixture does not set.
QVariant PlainOf(const QString& type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("int"))
        return 7;
    if (t == QLatin1String("float"))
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
        v.joblat = kSiteLat;
        v.joblon = kSiteLon;
        v.JobChan = kJobChannel;
        v.JobClass = QStringLiteral("Digital TV");
        modStationList::ChangeStationData();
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
            const TableDef* t = FindTable(TVJobTables(), table);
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
    static bool Change(db::Database& d, const QString& table, const QString& column, const Station& s, const QVariant& v)
    {
        const TableDef* t = FindTable(TVJobTables(), table);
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
    static void Remove(db::Database& d, const QString& table, const Station& s)
    {
        const QStringList names = FindTable(TVJobTables(), table)->ColumnNames();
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
        View().gCntrLat = kSiteLat + 0.2;
        View().gCntrLon = kSiteLon;
        const BuildOutcome closeUp = modCloseUp::NewTVCloseupData(job);

        QStringList said;
        for (const auto& a : msg->asked())
            said << a.text;
        const QString all = said.join(QStringLiteral(" | "));
        for (const char* trap : {"Error Number", "Attempt to Continue", "could not be built", "Invalid use of Null"})
            EXPECT_FALSE(all.contains(QLatin1String(trap))) << all.toStdString();
        EXPECT_EQ(modErrorTrap::ErrorRate(), 0) << "the error trap ran; " << all.toStdString();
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
