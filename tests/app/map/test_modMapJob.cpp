/*
 * Checks the life of a map job: loading its Information row, restoring and saving the display
 * choices, and deleting its files on close. The fixture resets the shared globals, map state,
 * panel and settings, then hooks the panel's callbacks to its own row map, range and caption, so
 * no window is needed. Load tests write a one-row database with MakeJob, pass it through
 * ReadInformation and ApplyInformation, and look at MapState. Panel tests must fill the rows
 * first, then load or save, and compare the rows with the stored keys.
 */
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/map/modMapJob.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace mapjob;

namespace {

QString App() { return Globals().AppTitle; }

struct MapJob : ::testing::Test {
    QTemporaryDir dir;
    // The key is (list, row), and a missing key means that the panel has no such row.
    std::map<std::pair<int, int>, bool> rows;  // a panel's station choice rows
    int range = 0;
    QString caption;

    void SetUp() override
    {
        ResetGlobals();
        ResetMapState();
        ResetMapPanel();
        // Keys saved by one test would be read by the next as stored choices and hide the
        // first-run defaults.
        for (const char* k : {"LI", "CP", "AP", "AD", "VA", "DE", "ST", "Pri", "First", "Second", "Third", "IFreq",
                              "TV6", "AllFM", "Xlators", "LPFMs", "Range", "AMRange", "MapScale"})
            Settings().DeleteSetting(App(), "Settings", k);
        Settings().DeleteSection(App(), "TVSettings");
        auto& p = MapPanel();
        // An absent row answers with an empty optional, which keeps "no such row" apart from
        // "switched off".
        p.stationChoice = [this](int list, int row) -> std::optional<bool> {
            const auto it = rows.find({list, row});
            return it == rows.end() ? std::nullopt : std::optional<bool>(it->second);
        };
        p.setStationChoice = [this](int list, int row, bool on) {
            // Only existing rows are written, so loading settings cannot add rows that a test did
            // not set up.
            if (rows.count({list, row}))
                rows[{list, row}] = on;
        };
        p.mapRange = [this] { return range; };
        p.setMapRange = [this](int km) { range = km; };
        p.setRangeCaption = [this](const QString& c) { caption = c; };
    }
    void TearDown() override
    {
        // The callbacks hold a pointer to this fixture, so they must be dropped before it is
        // destroyed.
        ResetMapPanel();
        ResetMapState();
    }
    // Rows 0..rows1-1 of list 1 and 0..rows2-1 of list 2, each as given.
    void PanelRows(int rows1, int rows2, bool on)
    {
        rows.clear();
        for (int r = 0; r < rows1; ++r)
            rows[std::pair(1, r)] = on;
        for (int r = 0; r < rows2; ++r)
            rows[std::pair(2, r)] = on;
    }
    // Writes one site at 40 N with its longitude stored as 75 and returns the database path.
    // Without withClass the table has no TClass and TIClass columns, as the load must cope with
    // both layouts.
    QString MakeJob(const QString& source, double offN, double offW, bool withClass = true)
    {
        const QString path = dir.filePath("job.tdb");
        // Every call uses the same file name, so the old file has to go or CREATE TABLE would
        // fail.
        QFile::remove(path);
        db::Database job(path);
        job.Exec(QStringLiteral("CREATE TABLE Information (Source TEXT, TLat REAL, TLon REAL, TChan INTEGER, %1 "
                                "TFreq REAL, OffSetN REAL, OffSetW REAL, Comments TEXT)")
                     .arg(withClass ? "TClass TEXT, TIClass TEXT," : ""));
        // The INSERT names no columns, so the values must follow the table's order: ten with the
        // class columns, eight without.
        if (withClass)
            job.Execute(QStringLiteral("INSERT INTO Information VALUES (?,?,?,?,?,?,?,?,?,?)"), source, 40.0, 75.0, 250,
                        QStringLiteral("C3"), QStringLiteral("B"), 1230.0, offN, offW, QStringLiteral("note"));
        else
            job.Execute(QStringLiteral("INSERT INTO Information VALUES (?,?,?,?,?,?,?,?)"), source, 40.0, 75.0, 250,
                        1230.0, offN, offW, QStringLiteral("note"));
        return path;
    }
    void Load(const QString& path, int mode)
    {
        // The mode is set in the globals as well as passed on, so code that reads either one sees
        // the same mode.
        Globals().gProgramMode = mode;
        db::Database job(path);
        ApplyInformation(ReadInformation(job, mode), mode);
    }
};

TEST_F(MapJob, OffsetsMoveTheCentreAndStartTheHistory)
{
    struct Case {
        double offN, offW;
        double north, east;  // expected offsets of the centre from the site, km
    };
    // A positive offW moves the centre west, so 10 is expected as -10 km east.
    const Case cases[] = {{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 10, 0, -10}, {0, -10, 0, 10}};
    for (const auto& c : cases) {
        Load(MakeJob("db.fmd", c.offN, c.offW), ModeFM);
        const auto& m = MapState();
        // The site: TLon stored positive west becomes east negative.
        EXPECT_DOUBLE_EQ(m.Site().Lat(), 40.0);
        EXPECT_DOUBLE_EQ(m.Site().Lon(), -75.0);
        double north = 0, west = 0;
        // LatLonToKm gives its second offset positive to the west, hence the change of sign in the
        // east check.
        GeoCalc::Instance().LatLonToKm(m.Site().Lat(), m.Site().Lon(), m.RDQs[0].Lat, m.RDQs[0].Lon, north, west);
        EXPECT_NEAR(north, c.north, 1e-6);
        EXPECT_NEAR(-west, c.east, 1e-6);
        // The centre is compared in float precision, while the history keeps the position as a
        // double.
        EXPECT_FLOAT_EQ(m.Centre().Lat(), static_cast<float>(m.RDQs[0].Lat));
        // The history still has one entry after each further load, so a load starts it afresh and
        // leaves nothing to undo.
        EXPECT_EQ(m.RDQs.size(), 1u);
        EXPECT_EQ(m.RDQcc, 1);
        EXPECT_FALSE(CanUndoRecentre());
    }
}

// FM and TV jobs store the site's longitude positive west; an AM job stores
// it east positive like its stations' dLon. The map works east positive.
TEST_F(MapJob, SiteLongitudeByMode)
{
    const QString path = MakeJob("db.fmd", 0, 0);
    struct Case {
        int mode;
        double lon;
    };
    // The file is the same each time; the mode alone decides whether the stored 75 is negated.
    for (const Case& c : {Case{ModeFM, -75.0}, Case{ModeTV, -75.0}, Case{ModeAM, 75.0}}) {
        Load(path, c.mode);
        EXPECT_DOUBLE_EQ(MapState().Site().Lon(), c.lon) << c.mode;
        EXPECT_FLOAT_EQ(MapState().Centre().Lon(), static_cast<float>(c.lon)) << c.mode;
    }
}

TEST_F(MapJob, ChannelClassAndFrequencyByMode)
{
    const QString path = MakeJob("db.fmd", 0, 0);
    // The marker text shows that a TV load leaves the class alone even though the row holds "C3".
    MapState().JobClass = "keep";
    Load(path, ModeTV);
    EXPECT_EQ(MapState().JobClass, "keep");
    EXPECT_EQ(JobChan(), 250);
    Load(path, ModeFM);
    EXPECT_EQ(MapState().JobClass, "C3");
    EXPECT_EQ(MapState().JobIClass, "B");
    Load(path, ModeAM);
    EXPECT_FLOAT_EQ(MapState().JobFreq, 1230.0f);
    // In AM mode the job's "channel" is its frequency, 1230, and not the 250 of TChan.
    EXPECT_EQ(JobChan(), 1230);
    // A new marker for the table without class columns: it must survive, while the comment proves
    // that the rest of the row was read.
    MapState().JobClass = "A";
    Load(MakeJob("db.fmd", 0, 0, false), ModeFM);  // no class columns: the load completes
    EXPECT_EQ(MapState().JobClass, "A");
    EXPECT_EQ(MapState().JobComments, "note");
}

TEST_F(MapJob, MasterDatabaseAndPatternDescriptions)
{
    const QString master = dir.filePath("stations.fmd");
    // An empty file is enough, since only its presence beside the master database, under the same
    // base name, is needed.
    QFile(dir.filePath("stations.fam")).open(QIODevice::WriteOnly);
    struct Case {
        QString source;
        QString master;
        QString descript;
    };
    // In a source with bars the second part, trimmed of blanks, is the master database; without
    // bars the whole text is.
    const Case cases[] = {
        {master, master, dir.filePath("stations.fam")},
        {"first| " + master + "  |third", master, dir.filePath("stations.fam")},
        {dir.filePath("other.fmd"), dir.filePath("other.fmd"), "NoFile"},
        {"abc", "abc", "NoFile"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SourceMasterDBOf(c.source), c.master);
        Load(MakeJob(c.source, 0, 0), ModeFM);
        EXPECT_EQ(Settings().GetSetting(App(), "Contour", "Con_AntDescript"), c.descript) << c.source.toStdString();
    }
}

TEST_F(MapJob, FirstRunChoicesAndRanges)
{
    // The rows start switched off, so each one found on was set by the load. With no stored keys
    // only row 5 of list 1 and row 6 of list 2 stay off.
    PanelRows(7, 9, false);
    EXPECT_EQ(LoadDisplaySettings(ModeFM), 10);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(rows[std::pair(1, r)], r != 5) << "status row " << r;
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(rows[std::pair(2, r)], r != 6) << "relation row " << r;
    EXPECT_EQ(range, 30);
    EXPECT_FALSE(MapState().AllFM);
    EXPECT_EQ(caption, "Range: 30 km, Clearance: FCC");
    // The clearance text in the caption follows this setting, so it is deleted again before the AM
    // case.
    Settings().SaveSetting(App(), "Map", "gMapOptReduceRadii", "1");
    LoadDisplaySettings(ModeFM);
    EXPECT_EQ(caption, "Range: 30 km, Clearance: -0.5km");
    Settings().DeleteSetting(App(), "Map", "gMapOptReduceRadii");
    LoadDisplaySettings(ModeAM);
    EXPECT_EQ(range, 300);
    EXPECT_EQ(caption, "Range: 300");
}

TEST_F(MapJob, AMAndTVJobsKeepTheirPanelRows)
{
    // An FM job leaves "DE" off and "AllFM" off in the settings.
    PanelRows(7, 9, true);
    // These are the rows saved as "DE" and "AllFM" in FM mode; the same row numbers mean other
    // things on an AM panel.
    rows[std::pair(1, 5)] = false;
    rows[std::pair(2, 6)] = false;
    range = 45;
    SaveDisplaySettings(ModeFM, 12);
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "Range"), "45");
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "MapScale"), "12");

    // An AM panel: row 5 is "Test", row 6 "Deleted", list 2 row 6 "Unlimited".
    PanelRows(9, 11, false);
    rows[std::pair(1, 6)] = false;   // deleted AM stations hidden
    rows[std::pair(2, 6)] = true;    // unlimited hours shown
    LoadDisplaySettings(ModeAM);
    // Had the FM keys been applied by row number, "DE" and "AllFM" would have changed what the AM
    // panel shows.
    EXPECT_FALSE(rows[std::pair(1, 6)]);
    EXPECT_TRUE(rows[std::pair(2, 6)]);
    range = 200;
    SaveDisplaySettings(ModeAM, 9);
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "AMRange"), "200");
    // The FM keys are untouched by the AM job.
    EXPECT_FALSE(SettingsStore::ToBool(Settings().GetSetting(App(), "Settings", "AllFM"), true));
    // The fallback is the opposite of the expected value, so a key that is missing fails the check
    // as well.
    EXPECT_FALSE(SettingsStore::ToBool(Settings().GetSetting(App(), "Settings", "DE"), true));
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "Range"), "45");

    // TV writes its own relation keys only.
    PanelRows(10, 9, false);
    // Row 4 of list 2 is stored as "Fourth" under "TVSettings".
    rows[std::pair(2, 4)] = true;
    SaveDisplaySettings(ModeTV, 3);
    EXPECT_TRUE(SettingsStore::ToBool(Settings().GetSetting(App(), "TVSettings", "Fourth"), false));
    EXPECT_FALSE(SettingsStore::ToBool(Settings().GetSetting(App(), "TVSettings", "15th"), true));
    // The panel's range is still 200 here, so 45 shows that the TV save did not write it to this
    // key.
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "Range"), "45");
    EXPECT_FALSE(SettingsStore::ToBool(Settings().GetSetting(App(), "Settings", "DE"), true));
}

TEST_F(MapJob, ZeroRangeIsWrittenEmpty)
{
    PanelRows(7, 9, true);
    range = 0;
    SaveDisplaySettings(ModeFM, 1);
    // The default "x" tells an empty stored value from a key that was never written.
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "Range", "x"), "");
    EXPECT_EQ(Settings().GetSetting(App(), "Settings", "MapScale"), "1");
}

TEST_F(MapJob, CloseRemovesTheJobCopyAndWorkFiles)
{
    const QString base = dir.filePath("job7");
    QStringList files{base + ".tdb"};
    // One work file is left out on purpose: its absence must not stop the others from being
    // removed.
    for (const char* e : {".mco", ".mst", ".ctr", ".mr1", ".mr2", ".mrr", ".mhy"})  // .mpl absent
        files << base + e;
    for (const QString& f : files)
        ASSERT_TRUE(QFile(f).open(QIODevice::WriteOnly));
    QFile(dir.filePath("keep.txt")).open(QIODevice::WriteOnly);
    // The argument is the .tdb path; the work files are found by putting their extensions on the
    // same base name, so keep.txt is not touched.
    RemoveJobFiles(base + ".tdb");
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("keep.txt")));
}

}  // namespace
