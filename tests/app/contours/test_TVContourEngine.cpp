// The TV contour engine: groups and the working copy, the group store of the
// job files, station and proposal requests over scripted and real terrain,
// patterns from an azimuth database built in code.
#include "app/contours/ContourDialogue.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/TVContourFile.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/modPropagation.h"
#include "components/antenna/antdata/clsManage.h"
#include "components/curves/Model.h"
#include "platform/db/Database.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// KYES-TV Anchorage, antenna 93311: relative field every 10 degrees as filed
// (FCC CDBS / TVStudy baseline of 10/16/2015).
const double kKyesField[36] = {0.987, 1.000, 0.977, 0.900, 0.791, 0.651, 0.506, 0.360, 0.232, 0.179, 0.149, 0.132,
                               0.134, 0.168, 0.196, 0.291, 0.432, 0.579, 0.726, 0.847, 0.943, 1.000, 0.991, 0.966,
                               0.898, 0.796, 0.681, 0.549, 0.430, 0.387, 0.400, 0.481, 0.619, 0.738, 0.851, 0.934};

// One station as a test states it, in plain degrees with east positive; Add turns it into the
// biased columns of the database. A null string leaves the whole row out of its table, which is
// not the same as an empty call sign.
struct TvRow {
    int key;
    int facility;
    QString call;                 // facility row's call sign; null: no facility row
    QString appCall, arn;         // application row; null: none
    double lat, lonEast;
    QVariant antenna;             // null: none
    double erp, rcamsl, chan;
    double rotation = 0;
};

// Replaces the radial terrain lookup by level ground, so the antenna's height above terrain is its
// AMSL height minus groundM on every radial and the expected distances can be taken straight from
// the curves.
ContourTerrain FlatAt(float groundM)
{
    // Starting from the program's own hooks keeps those not replaced here callable.
    ContourTerrain t = ProgramTerrain();
    t.calcRadials = [groundM](double, double, std::int16_t& n, std::array<float, 360>& r, std::int16_t&) {
        r.fill(groundM);
        n = 360;
        return true;
    };
    return t;
}

// The engine, the job state and the settings are process-wide, so each test starts from a full
// reset and works on files in its own temporary folder. The engine's questions are answered by the
// fixture: messages collect in told, OK/Cancel prompts in asked, with answerOk as the reply.
class TVContourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetDbState();
        ResetJobHooks();
        ResetContourEngine(true);
        ResetTVContourEngine(true);
        modStationList::ResetForTests();
        // The store is handed over as a raw pointer and stays owned by the fixture, so TearDown
        // has to withdraw it before the fixture goes away.
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scoped = std::make_unique<ScopedMsgBoxService>(msg);
        // An empty hook stands in for ending the program, so code that calls it comes back to the
        // test.
        modErrorTrap::SetEndProgramHook([](int) {});
        Globals().gProgramMode = ModeTV;
        Globals().gCacheFolder = tmp.filePath(QStringLiteral("cache"));
        QDir().mkpath(Globals().gCacheFolder);
        auto& e = TVContourEngine();
        // Ground at 0 m makes an antenna's AMSL height its height above terrain as well.
        e.terrain = FlatAt(0);
        // These lambdas hold this, so they must not outlive the fixture; TearDown resets the
        // engine for that reason. answerOk is read when the question is asked, which lets a test
        // change the reply between two requests.
        e.questions.tell = [this](const QString& t) { told << t; };
        e.questions.askOkCancel = [this](const QString& t) {
            asked << t;
            return answerOk;
        };
        auto group = std::make_shared<TVContourGroup>();
        group->Name = QStringLiteral("Group_1");
        // The group has to be both in the list and set as the current one: the list serves lookups
        // by name, while added contours go to gTVContourGroup.
        e.gTVContourGroups.Add(group, group->Name);
        e.gTVContourGroup = group;
        tvDb = tmp.filePath(QStringLiteral("tv.db"));
        {
            // The inner block ends this connection before the engine opens the same file.
            db::Database d(tvDb);
            d.Exec("CREATE TABLE tv_eng_data(application_id INTEGER, facility_id INTEGER, biased_long REAL,"
                   " biased_lat REAL, antenna_id INTEGER, rcamsl_horiz_mtr REAL, elev_amsl REAL, ant_rotation REAL,"
                   " fac_zone TEXT, effective_erp REAL, station_channel REAL, elevation_antenna_id INTEGER);"
                   "CREATE TABLE facility(facility_id INTEGER, fac_callsign TEXT);"
                   "CREATE TABLE application(application_id INTEGER, fac_callsign TEXT, app_arn TEXT);");
        }
        DbState().gTVWorkDBPath = tvDb;
        DbState().gTVAzimuthDBPath = MakeAzimuthDb();
        // The proposal takes its channel from this view, which is why the job site record below is
        // expected on channel 30.
        modStationList::View().JobChan = 30;
        modStationList::View().jobCentre = GeoPlace::Nad83(44.0f, -72.0f);
    }
    void TearDown() override
    {
        // The hooks that point into the fixture go first, then the terrain readers a test may have
        // installed; the settings pointer is cleared while the store it refers to still exists.
        ResetTVContourEngine(true);
        ResetContourEngine(true);
        modPropagation::ResetTerrainReaders();
        scoped.reset();
        SetSettingsStoreForTesting(nullptr);
        modErrorTrap::SetEndProgramHook({});
        ResetDbState();
    }

    // Builds the azimuth database in two steps: a plain source database with the antenna's 36
    // field values, then the conversion by clsManage into the form the engine opens. Returns the
    // path of the converted file.
    QString MakeAzimuthDb()
    {
        const QString source = tmp.filePath(QStringLiteral("ant.db"));
        {
            db::Database d(source);
            d.Exec("CREATE TABLE fm_eng_data(antenna_id INTEGER);"
                   "CREATE TABLE tv_eng_data(antenna_id INTEGER);"
                   "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
                   "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, app_service TEXT, "
                   "standard_ind TEXT);");
            db::Transaction t(d);
            // The antenna is listed as used by a TV station as well as having its pattern rows.
            d.Execute("INSERT INTO tv_eng_data VALUES (?1)", 93311);
            for (int k = 0; k < 36; ++k)
                d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", 93311, 10.0 * k, kKyesField[k]);
            t.Commit();
        }
        const QString azm = tmp.filePath(QStringLiteral("tv.azm"));
        qvxAntData01::clsManage m;
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns a string.
        EXPECT_TRUE(m.CreateAzimuthDatabase(source, azm));
        return azm;
    }

    // Writes one station into the TV database. Coordinates are stored with a bias that keeps them
    // positive: longitude -72 becomes 180 + 72 = 252 and latitude 44 becomes 134. The two NULLs
    // are the ground elevation and the elevation antenna, so these stations have no elevation
    // pattern.
    void Add(const TvRow& r)
    {
        db::Database d(tvDb);
        d.Execute("INSERT INTO tv_eng_data VALUES (?1,?2,?3,?4,?5,?6,NULL,?7,'1',?8,?9,NULL)", r.key, r.facility,
                  180.0 - r.lonEast, r.lat + 90.0, r.antenna, r.rcamsl, r.rotation, r.erp, r.chan);
        // isNull and not isEmpty: an omitted call sign means no facility row at all, which the
        // naming test relies on.
        if (!r.call.isNull())
            d.Execute("INSERT INTO facility VALUES (?1, ?2)", r.facility, r.call);
        if (!r.appCall.isNull())
            d.Execute("INSERT INTO application VALUES (?1, ?2, ?3)", r.key, r.appCall, r.arn);
    }
    void Contour(const char* key, const QString& value)
    {
        SaveContourSetting(QString::fromLatin1(key), value);
    }
    const std::vector<TVContourInfo>& Held() const { return TVContourEngine().gTVContours; }

    // The curves' distance (km) for one radial.
    static float CurveDistance(float erpKw, float haat, int chan, double dBu, int curve)
    {
        // hat stays at 0 m, so the height passed in counts as height above average terrain. The
        // engine's distances are compared with this result exactly, without a tolerance, so power,
        // height and channel must be given as the same float values the engine arrives at.
        std::array<float, 360> erp{}, hat{}, dist{};
        erp.fill(erpKw);
        modPropagation::CalcDistToContour(erp, curve, dBu, static_cast<std::int16_t>(chan), haat, hat, dist);
        return dist[0];
    }

    // Declared first and so destroyed last: the settings store and the databases lie in this
    // folder.
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scoped;
    QString tvDb;
    QStringList told, asked;
    bool answerOk = true;
};

// A minimal record for the group tests. The key in the ID is 1 for all of them, so the name tells
// records apart and the site decides where they are placed.
TVContourInfo At(double lat, double lon, const char* name)
{
    TVContourInfo r;
    r.ID = MakeContourID(QString::fromLatin1(name), 1);
    r.Site = GeoPlace::Nad83(lat, lon);
    return r;
}

}  // namespace

// PutInGroup returns the 1-based place of the record, or 0 when it is refused. A record goes
// behind the last one of its own site, otherwise to the end. Traced: a1 at 1, b1 at 2, a2 behind
// a1 at 2, c1 at 4, b2 behind b1 (now third) at 4, a3 behind a2 at 3. c1 shares only its latitude
// with the a records and so counts as a new site.
TEST_F(TVContourTest, GroupsKeepTheContoursOfOneSiteTogether)
{
    TVContourGroup g;
    EXPECT_EQ(g.PutInGroup(At(1, 1, "a")), 0);   // no name: nothing stored
    EXPECT_EQ(g.Count(), 0);
    g.Name = QStringLiteral("G");
    struct Step {
        TVContourInfo r;
        int index;
    };
    const Step steps[] = {{At(1, 1, "a1"), 1}, {At(2, 2, "b1"), 2}, {At(1, 1, "a2"), 2},
                          {At(1, 3, "c1"), 4}, {At(2, 2, "b2"), 4}, {At(1, 1, "a3"), 3}};
    for (const Step& s : steps)
        EXPECT_EQ(g.PutInGroup(s.r), s.index) << s.r.ID.toStdString();
    QStringList order;
    for (const TVContourInfo& r : g.Records())
        order << ContourName(r.ID);
    EXPECT_EQ(order, (QStringList{"a1", "a2", "a3", "b1", "b2", "c1"}));

    // The stale record shows that GetGroup replaces the caller's vector and does not append to it,
    // even when the group is empty.
    std::vector<TVContourInfo> out{At(0, 0, "stale")};
    TVContourGroup empty;
    empty.GetGroup(out);
    EXPECT_TRUE(out.empty());
    // Removing from an empty group counts as done, while a place outside a filled group, 0 or 7
    // here, is reported as false and changes nothing.
    EXPECT_TRUE(empty.RemoveFromGroup(1));
    EXPECT_FALSE(g.RemoveFromGroup(0));
    EXPECT_FALSE(g.RemoveFromGroup(7));
    EXPECT_FALSE(g.ReplaceInGroup(At(9, 9, "x"), 7));
    EXPECT_EQ(g.Count(), 6);
    EXPECT_TRUE(g.RemoveFromGroup(6));   // the last record too
    EXPECT_TRUE(g.RemoveFromGroup(1));
    EXPECT_EQ(ContourName(g.Records().front().ID), "a2");
    // Replacing keeps the place: x has a site of its own and still stands first, with no
    // regrouping.
    EXPECT_TRUE(g.ReplaceInGroup(At(9, 9, "x"), 1));
    EXPECT_EQ(ContourName(g.Records().front().ID), "x");
}

// A successful add or delete refreshes the working copy from the group and marks the job as
// changed. The flag is cleared before each step so that the step itself is what sets it.
TEST_F(TVContourTest, AddingAndDeletingRefreshTheWorkingCopyAndMarkTheJob)
{
    AddTVContourSite(At(1, 1, "a1"));
    AddTVContourSite(At(2, 2, "b1"));
    JobFiles().gJobChanged = false;
    AddTVContourSite(At(1, 1, "a2"));   // placed after its site, not at the end
    ASSERT_EQ(Held().size(), 3u);
    EXPECT_EQ(ContourName(Held()[1].ID), "a2");
    // The index is 1-based and follows the record just added, which landed in the middle: place 2
    // is Held()[1].
    EXPECT_EQ(TVContourIndex(), 2);
    EXPECT_TRUE(JobFiles().gJobChanged);
    JobFiles().gJobChanged = false;
    DeleteTVContourSite(3);   // the group's last record
    EXPECT_EQ(Held().size(), 2u);
    EXPECT_TRUE(JobFiles().gJobChanged);
    JobFiles().gJobChanged = false;
    // Place 9 does not exist, so nothing is deleted and the job must not ask to be saved.
    DeleteTVContourSite(9);
    EXPECT_FALSE(JobFiles().gJobChanged);
}

// The number is the highest in use plus one, and gaps are not filled: with 2 and 5 taken the next
// is 6, not 1. A leading asterisk is ignored, a name without a number after the dash is skipped,
// and the match is case-sensitive, so prop-9 does not count.
TEST_F(TVContourTest, ProposalNamesTakeTheNextFreeNumber)
{
    EXPECT_EQ(NextTVPropID(), "Prop-1");
    AddTVContourSite(At(1, 1, "Prop-2"));
    AddTVContourSite(At(2, 2, "*Prop-5"));
    AddTVContourSite(At(3, 3, "*Prop-x"));
    AddTVContourSite(At(4, 4, "prop-9"));
    EXPECT_EQ(NextTVPropID(), "Prop-6");
}

TEST_F(TVContourTest, DepressionAngleOfTheRadioHorizon)
{
    const std::pair<float, float> cases[] = {{100, 0.277f}, {400, 0.554f}, {0, 0}, {-50, 0}};
    for (auto [h, want] : cases)
        EXPECT_NEAR(DepressionAngle(h), want, 1e-5) << h;
}

// Takes one station through the whole path: database row, chosen contours, terrain, curves, group.
// One request builds a record per chosen level, and both stand next to each other behind the
// contour of the other site.
TEST_F(TVContourTest, StationRequestBuildsAdjacentComputedContours)
{
    Add({5001, 77, "WAAA-TV", {}, {}, 44.0, -72.0, QVariant(), 100, 400, 30});
    Contour("Con_TVContours", "36");   // bits 2 and 5: 48 and 41 dBu
    Contour("Con_TRes", "2");
    AddTVContourSite(At(10, 10, "other"));
    JobFiles().gJobChanged = false;
    const TVContourRecords got = GetTVContourInfo(5001);
    // The request returns the new records and also files them, so the working copy holds three
    // with the earlier one.
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(Held().size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        const TVContourInfo& r = Held()[i];
        EXPECT_EQ(ContourName(r.ID), "WAAA-TV");
        // The TV database's NAD 27 site, centred as the job is, in NAD 83.
        const GeoPlace site = GeoPlace::Nad27(44.0, -72.0).ToNad83();
        EXPECT_NEAR(r.Site.Lat(), site.Lat(), 1e-9);
        EXPECT_NEAR(r.Site.Lon(), site.Lon(), 1e-9);
        EXPECT_EQ(r.ant, "Omni");
        EXPECT_EQ(r.mERP, 100.0f);
        EXPECT_EQ(r.Tres, 2);
        EXPECT_EQ(r.numRads, 360);
        // The zone column holds '1' and the record counts from 0.
        EXPECT_EQ(r.Zone, 0);
        // Omni over flat terrain: the curves' distance all round.
        const float want = CurveDistance(100, 400, 30, r.dBu, 2);
        // Without this the two comparisons below would also pass if the curves gave 0 km on both
        // sides.
        EXPECT_GT(want, 20.0f);
        EXPECT_EQ(r.Dist_to_Cont[0], want);
        EXPECT_EQ(r.Dist_to_Cont[200], want);
    }
    // The records come in the order of the bits in Con_TVContours: 4 + 32 = 36 sets bit 2 (48 dBu)
    // before bit 5 (41 dBu).
    EXPECT_EQ(Held()[1].dBu, 48.0f);
    EXPECT_EQ(Held()[2].dBu, 41.0f);
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_TRUE(TVContourEngine().gContourListChanged);
}

// The four rows cover the order in which a name is found: the facility's call sign, then the
// application's, with NEW treated as no name and replaced by the application's ARN, and Unknown
// when neither table has a row. Key 3 shows that a real call sign is kept although an ARN is
// present.
TEST_F(TVContourTest, ContourNamesFromFacilityAndApplication)
{
    Add({1, 11, "NEW", "NEW", "BLCDT20200101AAA", 40, -100, QVariant(), 1, 100, 20});
    Add({2, 12, {}, {}, {}, 41, -100, QVariant(), 1, 100, 20});
    Add({3, 13, {}, "KXYZ-LD", "X", 42, -100, QVariant(), 1, 100, 20});
    Add({4, 14, {}, "NEW", "BNPDTL20210101BBB", 43, -100, QVariant(), 1, 100, 20});
    const std::pair<int, const char*> cases[] = {
        {1, "BLCDT20200101AAA"}, {2, "Unknown"}, {3, "KXYZ-LD"}, {4, "BNPDTL20210101BBB"}};
    for (auto [key, name] : cases) {
        const auto r = GCITV_ContourInfoByKey(key);
        ASSERT_TRUE(r) << key;
        EXPECT_EQ(r->ID, MakeContourID(QString::fromLatin1(name), key)) << key;
    }
}

TEST_F(TVContourTest, AStationTheDatabaseLacksBuildsNothingAndIsNamed)
{
    // A contour is chosen on purpose: the empty result then comes from the missing station and not
    // from an empty choice.
    Contour("Con_TVContours", "32");
    const TVContourRecords got = GetTVContourInfo(4242);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(Held().empty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains("4242"));
}

// The station has a directional antenna but there is no database to read its pattern from, so the
// engine asks. Cancel builds nothing; OK goes on with a full field in all directions, while the
// record still names the filed antenna.
TEST_F(TVContourTest, WithoutAnAzimuthDatabaseCancelEndsAndOkGoesOmni)
{
    Add({7, 70, "KYES-TV", {}, {}, 61.336, -149.513, 93311, 15, 614.5, 5});
    Contour("Con_TVContours", "8");   // 28 dBu service, low VHF
    DbState().gTVAzimuthDBPath.clear();
    answerOk = false;
    EXPECT_TRUE(GetTVContourInfo(7).empty());
    EXPECT_TRUE(Held().empty());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(DbState().gTVWorkDBPath, tvDb);   // the cancelled open keeps the database
    answerOk = true;
    const TVContourRecords got = GetTVContourInfo(7);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ant, "93311");
    // The filed field is 1.000 at 10 degrees and 0.132 at 110, so the distances can be equal only
    // if the pattern was not applied.
    EXPECT_EQ(got[0].Dist_to_Cont[10], got[0].Dist_to_Cont[110]);   // omni
}

// The ground is set to 614.5 - 277 = 337.5 m so that the height above terrain is 277 m on all
// radials, which leaves the pattern as the only cause of differences between them.
TEST_F(TVContourTest, KyesPatternShapesTheContourAndTurnsWithTheRotation)
{
    // Filed antenna 614.5 m AMSL, HAAT 277 m on every radial.
    TVContourEngine().terrain = FlatAt(614.5f - 277.0f);
    Contour("Con_TVContours", "8");
    for (const int rotation : {0, 90}) {
        // Called without an argument here, the reset has to leave the terrain hook in place: it
        // was set before the loop, and the expected distances depend on its 337.5 m ground.
        ResetTVContourEngine();
        auto group = std::make_shared<TVContourGroup>();
        group->Name = QStringLiteral("G") + QString::number(rotation);
        TVContourEngine().gTVContourGroup = group;
        // Rows of the earlier pass remain in the database, so each rotation needs its own
        // application key: 21488 and 21578.
        const int key = 21488 + rotation;
        Add({key, 21488, "KYES-TV", {}, {}, 61.336277, -149.512999, 93311, 15, 614.5, 5, double(rotation)});
        const TVContourRecords got = GetTVContourInfo(key);
        ASSERT_EQ(got.size(), 1u) << rotation;
        const auto& d = got[0].Dist_to_Cont;
        // The field reaches 1.000 at 10 and again at 210 degrees, and max_element returns the
        // first of equals. With 0 and 90 degrees that is the lobe from 10; a rotation that carries
        // 210 past north, such as 200, would find the other one first.
        const auto longest = std::max_element(d.begin(), d.end()) - d.begin();
        const auto shortest = std::min_element(d.begin(), d.end()) - d.begin();
        EXPECT_EQ(longest, (10 + rotation) % 360) << rotation;
        EXPECT_EQ(shortest, (110 + rotation) % 360) << rotation;
        // 15 kW x 0.132^2 = 0.26 kW towards the minimum.
        EXPECT_EQ(d[static_cast<std::size_t>(shortest)], CurveDistance(15.0f * 0.132f * 0.132f, 277, 5, 28, 2));
        EXPECT_EQ(d[static_cast<std::size_t>(longest)], CurveDistance(15.0f, 277, 5, 28, 2));
    }
}

// The proposal's ERP is the TV engine's: the job centre makes no record of a
// power outside it and names it, never holding it to 1000 kW.
TEST_F(TVContourTest, TheProposalRefusesAnErpOutsideTheEnginesByName)
{
    struct Case {
        float erpKw;
        bool taken;
    };
    // Both limits belong to the range: 0.001 and 1000 kW are taken, while 1000.5, 0 and negative
    // powers throw.
    const Case cases[] = {{1000, true}, {0.001f, true}, {1000.5f, false}, {0, false}, {-15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erpKw);
        // The hook refers to the loop's case and is set anew on each pass, so it must not be
        // called after the loop.
        TVContourEngine().questions.jobCentre = [&c] {
            TVJobCentreInput in;
            in.siteAmsl = 120;
            in.antAmsl = 300;
            in.erpKw = c.erpKw;
            in.pattern.fill(1.0f);
            return std::optional<TVJobCentreInput>(in);
        };
        if (c.taken) {
            const std::optional<TVContourInfo> r = GCITV_JobCenter();
            ASSERT_TRUE(r);
            EXPECT_FLOAT_EQ(r->mERP, c.erpKw);
            continue;
        }
        try {
            GCITV_JobCenter();
            ADD_FAILURE() << "taken";
        } catch (const std::out_of_range& e) {
            // Only the start of the message is compared: it has to name the quantity and repeat
            // the value as entered, and the wording after that is free to change.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("The proposed ERP (kW) %1 is not").arg(static_cast<double>(c.erpKw))))
                << e.what();
        }
    }
}

// A record's channel is one the curves hold a band for: another gives no
// distance, so the engine refuses it by the record's name and leaves it as it was.
TEST_F(TVContourTest, AChannelTheCurvesDoNotHoldIsRefusedByName)
{
    TVContourEngine().terrain = FlatAt(100.0f);
    struct Case {
        std::int16_t chan;
        bool taken;
    };
    // Channels 2 to 83 are accepted, a wider range than the bands of GetTVBand, which end at 69.
    // 83 and 84 pin the upper edge, 1 and 2 the lower.
    const Case cases[] = {{2, true}, {83, true}, {30, true}, {84, false}, {1, false}, {0, false}, {250, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chan);
        TVContourInfo r = At(40, -100, "KTEST");
        r.Chan = c.chan;
        r.mERP = 15;
        r.dBu = 41;
        r.Ant_AMSL = 400;
        r.ant = QStringLiteral("Omni");
        // The terrain under the radials is filled in directly, since no station request has run;
        // the antenna stands 400 - 100 = 300 m above it.
        r.Radial_HAT.fill(100.0f);
        if (c.taken) {
            Proc_DistToContour(false, r);
            EXPECT_GT(r.Dist_to_Cont[0], 0.0f);
            continue;
        }
        const TVContourInfo before = r;
        try {
            Proc_DistToContour(false, r);
            ADD_FAILURE() << "taken";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("KTEST: the channel %1 is not").arg(c.chan)))
                << e.what();
        }
        // The channel has to be checked before any distance is written, so that a refused record
        // keeps the distances it had.
        EXPECT_EQ(r.Dist_to_Cont, before.Dist_to_Cont);
    }
}

// The proposal's site and antenna are the site elevation dialog's heights:
// the job centre makes no record of one outside them and names it.
TEST_F(TVContourTest, TheProposalRefusesASiteOrAntennaHeightOutsideTheSiteDialogsByName)
{
    struct Case {
        float siteAmsl, antAmsl;
        const char* named;   // nullptr: taken
    };
    // The limits are inclusive: -500 to 9000 m for the site, -500 to 10000 m for the antenna. The
    // NaN case matters because NaN compares false with both limits, so a test for below or above
    // would let it through. With -520 and -510 both heights are out of range and the site is the
    // one named, which fixes the order of the checks.
    const Case cases[] = {
        {9000, 10000, nullptr},
        {-500, -500, nullptr},
        {9000.5f, 9100, "The proposed site elevation (m) 9000.5 is not"},
        {-500.5f, 100, "The proposed site elevation (m) -500.5 is not"},
        {std::nanf(""), 100, "The proposed site elevation (m) nan is not"},
        {120, 10000.5f, "The proposed antenna AMSL (m) 10000.5 is not"},
        {-520, -510, "The proposed site elevation (m) -520 is not"},
        {-480, -500.5f, "The proposed antenna AMSL (m) -500.5 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.siteAmsl) + " / " + std::to_string(c.antAmsl));
        TVContourEngine().questions.jobCentre = [&c] {
            TVJobCentreInput in;
            in.siteAmsl = c.siteAmsl;
            in.antAmsl = c.antAmsl;
            in.erpKw = 50;
            in.pattern.fill(1.0f);
            return std::optional<TVJobCentreInput>(in);
        };
        if (!c.named) {
            const std::optional<TVContourInfo> r = GCITV_JobCenter();
            ASSERT_TRUE(r);
            EXPECT_FLOAT_EQ(r->Site_AMSL, c.siteAmsl);
            EXPECT_FLOAT_EQ(r->Ant_AMSL, c.antAmsl);
            continue;
        }
        try {
            GCITV_JobCenter();
            ADD_FAILURE() << "taken";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromLatin1(c.named))) << e.what();
        }
    }
}

// The special keys do not look up a station. The job site key returns a record built from the job
// centre's input and the terrain under it, without storing it; the two edit keys return nothing
// once their dialog was cancelled.
TEST_F(TVContourTest, JobSiteRecordAndCancelledEdits)
{
    TVContourEngine().terrain = FlatAt(123.0f);
    TVContourEngine().questions.jobCentre = [] {
        TVJobCentreInput in;
        in.siteAmsl = 120;
        in.antAmsl = 300;
        in.erpKw = 50;
        in.pattern.fill(1.0f);
        return std::optional<TVJobCentreInput>(in);
    };
    const TVContourRecords site = GetTVContourInfo(kTVJobSiteKey);
    ASSERT_EQ(site.size(), 1u);
    EXPECT_EQ(site[0].Color, TVRgb(255, 255, 255));
    EXPECT_EQ(site[0].Radial_HAT[77], 123.0f);
    // The record carries the terrain of each radial, but no contour has been computed for it, so
    // the distance stays 0.
    EXPECT_EQ(site[0].Dist_to_Cont[77], 0.0f);
    EXPECT_EQ(site[0].ID, MakeContourID("*Prop-1", -999));
    EXPECT_EQ(site[0].Chan, 30);
    EXPECT_TRUE(Held().empty());

    AddTVContourSite(At(1, 1, "a"));
    TVContourEngine().gEditResult = QStringLiteral("Cancel");
    EXPECT_TRUE(GetTVContourInfo(kTVEditedKey).empty());
    TVContourEngine().gTVMultiEditResult = QStringLiteral("Cancel");
    EXPECT_TRUE(GetTVContourInfo(kTVMultiEditedKey).empty());
    // A cancelled edit must leave the held record uncomputed too.
    EXPECT_EQ(Held()[0].Dist_to_Cont[0], 0.0f);
}

// A terrain lookup that returns false ends the request for that station: no record is returned or
// filed, since distances without terrain would be wrong, and the last message names the station.
TEST_F(TVContourTest, FailedTerrainFilesNoContourAndSaysSo)
{
    Add({5001, 77, "WAAA-TV", {}, {}, 44.0, -72.0, QVariant(), 100, 400, 30});
    Contour("Con_TVContours", "32");
    TVContourEngine().terrain.calcRadials = [](double, double, std::int16_t&, std::array<float, 360>&,
                                               std::int16_t&) { return false; };
    EXPECT_TRUE(GetTVContourInfo(5001).empty());
    EXPECT_TRUE(Held().empty());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().contains("WAAA-TV"));
}

// Runs the groups through the functions the job files use: list the names, write each group,
// clear, read back, select. The group named Deleted is listed like any other, and it is the
// writer's part to leave it out.
TEST_F(TVContourTest, GroupsAreSavedAndReopenedWithTheJob)
{
    const ContourGroupStore s = TVContourGroupStore();
    AddTVContourSite(At(1, 1, "a"));
    AddTVContourSite(At(2, 2, "b"));
    auto deleted = AddTVContourGroup(QStringLiteral("Deleted"));
    deleted->PutInGroup(At(3, 3, "gone"));
    AddTVContourGroup(QStringLiteral("Empty"));
    // Refused names: not a file name, or taken in another case.
    for (const char* bad : {"a/b", "", "group_1", "x:y"})
        EXPECT_THROW(AddTVContourGroup(QString::fromLatin1(bad)), std::invalid_argument) << bad;

    const QStringList names = s.groupNames();
    EXPECT_EQ(names, (QStringList{"Group_1", "Deleted", "Empty"}));
    const QString folder = tmp.filePath(QStringLiteral("work"));
    QDir().mkpath(folder);
    // The job files write every group but "Deleted".
    for (const QString& n : names)
        if (n != QLatin1String("Deleted"))
            s.writeGroup(n, folder + "/" + n + ".ctr");
    EXPECT_FALSE(QFileInfo::exists(folder + "/Deleted.ctr"));
    // A damaged file among them.
    QFile bad(folder + "/Broken.ctr");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Starts from a valid file with no records and changes the record count, so the header reads
    // well and the failure comes from the missing data.
    QByteArray head = TVContourFileBytes({}, QStringLiteral("x"), false);
    head[466] = '\x05';   // five records that are not there
    bad.write(head);
    bad.close();

    // Clearing empties the working copy along with the groups, so whatever is held afterwards must
    // come from the files.
    s.clear();
    EXPECT_TRUE(Held().empty());
    for (const QString& n : {QStringLiteral("Group_1"), QStringLiteral("Empty"), QStringLiteral("Broken")})
        s.readFile(folder + "/" + n + ".ctr", n);
    // The damaged file adds no group and does not disturb the others; it is reported once, by its
    // file name.
    EXPECT_EQ(s.groupNames(), (QStringList{"Group_1", "Empty"}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front(), "Broken.ctr is not a TV contour file this program can read.");
    s.selectGroup(QStringLiteral("Group_1"));
    ASSERT_EQ(Held().size(), 2u);
    // Compares the whole record with a freshly made one, so a field lost or altered on the way
    // through the file would show up.
    EXPECT_EQ(Held()[1], At(2, 2, "b"));
    s.selectGroup(QStringLiteral("Empty"));
    EXPECT_TRUE(Held().empty());
}

// Checks the engine on real terrain against a filed value and not only against itself. It is
// skipped where the shipped database or terrain tile is absent.
TEST_F(TVContourTest, WledOverTheShippedTileMatchesItsFiledHaatAndTheCurves)
{
    const QString packed = QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.tvd");
    if (!QFileInfo::exists(packed) || !QFileInfo::exists(QStringLiteral(ORBALYX_DATA_DIR "/terrain/N44W072.hgt")))
        GTEST_SKIP() << "no shipped TV database or tile";
    // The shipped row of WLED-TV, Littleton NH (facility 69328, application 1510493).
    auto reader = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(reader->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    // The reader is installed under number 2, the terrain resolution that Con_TRes selects below.
    // SetUp put in flat ground, so the program's own terrain hooks have to be restored as well.
    modPropagation::SetTerrainReader(2, reader);
    TVContourEngine().terrain = ProgramTerrain();
    // The shipped coordinates are biased already, and the bias is taken off here because Add puts
    // it on again: 134.35 - 90 is about 44.35 north, 180 - 251.74 about -71.74.
    Add({1510493, 69328, "WLED-TV", {}, {}, 134.352722596259 - 90, 180 - 251.73741639462 , QVariant(), 108,
         744.2, 48});
    Contour("Con_TVContours", "32");   // 41 dBu F(50,90)
    Contour("Con_TRes", "2");
    const TVContourRecords got = GetTVContourInfo(1510493);
    ASSERT_EQ(got.size(), 1u) << told.join(" | ").toStdString();
    const TVContourInfo& r = got[0];
    // The filed figure is compared with the mean over eight radials, 45 degrees apart. An antenna
    // at 744.2 m with 390.8 m above average terrain means ground of about 353 m on average.
    double sum = 0;
    for (int a = 0; a < 360; a += 45)
        sum += r.Ant_AMSL - r.Radial_HAT[static_cast<std::size_t>(a)];
    EXPECT_NEAR(sum / 8, 390.8, 10.0);   // the filed HAAT
    for (int a = 0; a < 360; ++a) {
        const float haat = r.Ant_AMSL - r.Radial_HAT[static_cast<std::size_t>(a)];
        // Each radial must use its own height; with the mean height used for all of them the
        // distances would not match here.
        EXPECT_EQ(r.Dist_to_Cont[static_cast<std::size_t>(a)], CurveDistance(108, haat, 48, 41, 2)) << a;
    }
    EXPECT_NEAR(r.Dist_to_Cont[0], 87, 12);
}

// The power of a radial is the ERP times the square of the field at that radial's depression
// angle, and the angle follows from the antenna's height over the terrain there. With the pattern
// turned by 90 degrees, this also shows that terrain is looked up by true azimuth.
TEST_F(TVContourTest, ElevationPatternAtEachRadialsDepressionAngle)
{
    // An elevation pattern of 1.0 at the horizontal falling linearly to 0.6
    // at 2 degrees below it, the same on every azimuth.
    const QString source = tmp.filePath(QStringLiteral("ele.db"));
    {
        db::Database d(source);
        // The table has a general field value and one column for every ten degrees of azimuth. The
        // rows below fill just the general one, which makes the pattern the same all round.
        QString ep = "CREATE TABLE elevation_pattern(elevation_antenna_id INTEGER, depression_angle REAL, field_value REAL";
        for (int a = 0; a < 360; a += 10)
            ep += QStringLiteral(", field_value%1 REAL").arg(a);
        d.Exec(QStringLiteral("CREATE TABLE fm_eng_data(antenna_id INTEGER); CREATE TABLE tv_eng_data(antenna_id INTEGER);"
                              "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
                              "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT,"
                              " app_service TEXT, standard_ind TEXT);"
                              "CREATE TABLE elevation_pattern_addl(elevation_antenna_id INTEGER, azimuth REAL,"
                              " depression_angle REAL, field_value REAL);"
                              "CREATE TABLE elevation_ant_make(elevation_antenna_id INTEGER, ant_make TEXT,"
                              " ant_model_num TEXT, ant_comment TEXT);") +
               ep + ")");
        d.Exec("INSERT INTO elevation_pattern(elevation_antenna_id, depression_angle, field_value) VALUES (5, 0, 1.0)");
        d.Exec("INSERT INTO elevation_pattern(elevation_antenna_id, depression_angle, field_value) VALUES (5, 2, 0.6)");
    }
    const QString ele = tmp.filePath(QStringLiteral("tv.ele"));
    qvxAntData01::clsManage m;
    ASSERT_TRUE(m.CreateElevationDatabase(source, ele));
    DbState().gTVElevationDBPath = ele;
    const QString job = tmp.filePath(QStringLiteral("job.tdb"));
    {
        // The station's elevation antenna is looked up by application key in the job's database,
        // apart from the pattern database. An id of 0 stands for no elevation antenna.
        db::Database d(job);
        d.Exec("CREATE TABLE tv_eng_data(application_id INTEGER, elevation_antenna_id INTEGER)");
        d.Exec("INSERT INTO tv_eng_data VALUES (5001, 5), (5002, 0)");
    }
    Globals().gJobDBPath = job;

    TVContourInfo r;
    r.ID = MakeContourID(QStringLiteral("WAAA-TV"), 5001);
    r.ant = QStringLiteral("Omni");
    r.mERP = 100;
    r.Ant_AMSL = 400;
    r.ant_rot = 90;
    // Terrain at 0 m on true azimuths 0-179, 300 m on 180-359.
    for (int a = 0; a < 360; ++a)
        r.Radial_HAT[static_cast<std::size_t>(a)] = a < 180 ? 0.0f : 300.0f;
    r.UseDepAngle = true;
    // The field falls by 0.4 over 2 degrees, so 0.2 per degree, and the angle is 0.0277 times the
    // root of the height. At 400 m: 0.554 degrees, field 0.889, 79.1 kW; at 100 m: 0.277 degrees,
    // field 0.945, 89.2 kW.
    auto field = [](float haat) { return 1.0f - 0.2f * 0.0277f * std::sqrt(haat); };
    bool used = false;
    const auto erp = TVErpPerRadial(r, used);
    EXPECT_TRUE(used);
    // Each radial's own height: 400 m on true azimuth 0 (its antenna-frame
    // index 270 lies over the 300 m terrain), 100 m on 200.
    EXPECT_NEAR(erp[0], 100 * field(400) * field(400), 0.05);
    // If the antenna-frame index were used for the terrain, the two results would change places:
    // 200 - 90 = 110 lies over the ground at 0 m and would give the 400 m power.
    EXPECT_NEAR(erp[200], 100 * field(100) * field(100), 0.05);
    struct Case {
        const char* what;
        int key;
        bool dep;
        bool withDb;
    };
    // Each case removes one of the three conditions for using the pattern: a station with an
    // elevation antenna, the record's request for it, and a database to read it from.
    const Case cases[] = {{"no elevation antenna", 5002, true, true},
                          {"not asked for", 5001, false, true},
                          {"no elevation database", 5001, true, false}};
    for (const Case& c : cases) {
        TVContourInfo s = r;
        s.ID = MakeContourID(QStringLiteral("WAAA-TV"), c.key);
        s.UseDepAngle = c.dep;
        DbState().gTVElevationDBPath = c.withDb ? ele : QString();
        // used is still true from the call above, so the function must set it to false itself; the
        // power then stays at the full 100 kW.
        const auto e = TVErpPerRadial(s, used);
        EXPECT_FALSE(used) << c.what;
        EXPECT_EQ(e[0], 100.0f) << c.what;
    }
}
