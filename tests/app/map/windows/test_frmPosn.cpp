// The recentre window: offset colours and text, the proposed centre with an
// explicit "no point" state, the job centre from the job database.
#include "app/map/windows/frmPosn.h"

#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Database.h"
#include "tests/app/map/MapTestSupport.h"
#include "tests/testmain/PublishedPairs.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace modRecenter;

namespace {

TEST(Recenter, OffsetColourAndText)
{
    struct Case {
        const char* shown;
        std::int32_t colour;
    } cases[] = {{"044.0", kWhite}, {"044.1", kYellow}, {"060.0", kYellow}, {"060.1", kRed},
                 {"000.0", kWhite}, {"abc", kWhite},    {"", kWhite}};
    for (const Case& c : cases)
        EXPECT_EQ(OffsetColour(QString::fromLatin1(c.shown)), c.colour) << c.shown;
    EXPECT_EQ(OffsetText(5.234), QStringLiteral("005.2"));
    EXPECT_EQ(OffsetText(61.06), QStringLiteral("061.1"));
    EXPECT_EQ(OffsetText(1234.5), QStringLiteral("1234.5"));
}

TEST(Recenter, PickedPointIsUsedWholeEvenOnTheEquator)
{
    // A point at latitude 0 is a point, not "none": no mixing with the centre.
    EXPECT_EQ(NewCentre(GeoPlace::Nad83(0.0, 12.5), GeoPlace::Nad83(35, -100)).Place(), GeoPlace::Nad83(0.0, 12.5));
    EXPECT_EQ(NewCentre(std::nullopt, GeoPlace::Nad83(35, -100)).Place(), GeoPlace::Nad83(35, -100));
}

class PosnTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        path = QDir(dir.path()).filePath(QStringLiteral("job.tdb"));
        db::Database d(path);
        d.Exec(QStringLiteral("CREATE TABLE Information (TLat float, TLon float, ScanRange int)"));
        // An FM job: the longitude is stored positive west.
        d.Execute(QStringLiteral("INSERT INTO Information VALUES (?1, ?2, ?3)"), 35.0, 100.0, 320);
        Globals().gProgramMode = ModeFM;
        MapState().SetCentre(GeoPlace::Nad83(35.0f, -99.5f));   // about 45.6 km east of the site
        MapState().clickPoint.reset();
    }
    void TearDown() override
    {
        Globals().gJobDBPath.clear();
        Globals().gProgramMode = ModeNone;
        MapState().clickPoint.reset();
        MapTest::TearDown();
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(PosnTest, FillsFromTheJobAndClearsThePickOnClose)
{
    Globals().gJobDBPath = path;
    MapState().clickPoint = GeoPlace::Nad83(36.0, -101.0);
    auto* w = new frmPosn;
    w->Form_Load();
    EXPECT_EQ(w->fraNew->title(), QStringLiteral("New Map Center NAD-83"));
    EXPECT_EQ(w->tbxScanRange->text(), QStringLiteral("320"));
    EXPECT_EQ(w->tbxOffset->text().left(3), QStringLiteral("045"));
    EXPECT_EQ(w->OffsetBackColour(), kYellow);
    EXPECT_EQ(w->NewCentre().Place(), GeoPlace::Nad83(36.0, -101.0));
    EXPECT_NEAR(w->QVXLatLonJ->LatDDeg(), 35.0, 1e-9);
    EXPECT_TRUE(w->cmdRecenter->isEnabled());
    w->cmdExit_Click();
    EXPECT_FALSE(MapState().clickPoint.has_value());
    EXPECT_EQ(frmPosn::Instance(), nullptr);
}

// The job centre as the window shows it and the offset from the map centre,
// for sites west and east of Greenwich in each storage convention. A site
// read with the wrong sign lands in the other hemisphere, thousands of km
// from the map centre next to it.
TEST_F(PosnTest, JobCentreKeepsItsHemisphere)
{
    struct Case {
        int mode;
        double storedLon;      // as the job's Information table keeps it
        double lat, eastLon;   // the site, east positive
        double mapLat, mapLon; // the map's centre
        const char* offset;    // km, as shown
    } cases[] = {
        // KNTK's neighbourhood: stored 96.6211 (west) in an FM job; map 10 km north.
        {ModeFM, 96.6211, 40.5826, -96.6211, 40.6726, -96.6211, "010.0"},
        // A TV site east of Greenwich is stored negative.
        {ModeTV, -13.4125, 52.5210, 13.4125, 52.5210, 13.4125, "000.0"},
        // AM jobs keep the longitude signed east positive.
        {ModeAM, -96.6586, 40.8194, -96.6586, 40.8194, -96.6586, "000.0"},
        {ModeAM, 18.0686, 59.3293, 18.0686, 59.3293, 18.0686, "000.0"},
    };
    for (const Case& c : cases) {
        {
            db::Database d(path);
            d.Execute(QStringLiteral("UPDATE Information SET TLat = ?1, TLon = ?2"), c.lat, c.storedLon);
        }
        Globals().gJobDBPath = path;
        Globals().gProgramMode = c.mode;
        MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(c.mapLat), static_cast<float>(c.mapLon)));
        const auto centre = ReadJobCentre(path, c.mode);
        ASSERT_TRUE(centre.has_value());
        EXPECT_NEAR(centre->site.Lon(), c.eastLon, 1e-9) << c.mode << " " << c.storedLon;
        auto* w = new frmPosn;
        w->Form_Load();
        EXPECT_NEAR(w->QVXLatLonJ->LonDDeg(), c.eastLon, 1e-6) << c.mode << " " << c.storedLon;
        EXPECT_NEAR(w->QVXLatLonJ->LatDDeg(), c.lat, 1e-6);
        EXPECT_EQ(w->tbxOffset->text(), QString::fromLatin1(c.offset)) << c.mode << " " << c.storedLon;
        w->close();
    }
}

// With the windows set to show NAD 27, each box shows its place's NAD 27
// figures and the new centre stays the place that was picked, whichever datum
// the pick was given in: figures of one datum read as the other would move
// the map tens of metres. Judged against published pairs, not our own grids.
TEST_F(PosnTest, InNad27ItShowsAndRecentresOnThePublishedPlace)
{
    storedflags::Write(storedflags::kDatumNAD83, false);
    const published::Pair& site = published::kPairs[1];
    const published::Pair& picked = published::kPairs[0];
    {
        db::Database d(path);
        d.Execute(QStringLiteral("UPDATE Information SET TLat = ?1, TLon = ?2"), site.at83.lat, -site.at83.lon);
    }
    Globals().gJobDBPath = path;
    const double kDeg = 2e-6;   // about 0.2 m
    for (const GeoPlace& pick : {GeoPlace::Nad83(picked.at83.lat, picked.at83.lon),
                                 GeoPlace::Nad27(picked.at27.lat, picked.at27.lon)}) {
        SCOPED_TRACE(pick.GetDatum() == Datum::NAD27 ? "picked in NAD 27" : "picked in NAD 83");
        MapState().clickPoint = pick;
        auto* w = new frmPosn;
        w->Form_Load();
        EXPECT_EQ(w->fraNew->title(), QStringLiteral("New Map Center NAD-27"));
        EXPECT_NEAR(w->QVXLatLonM->LatDDeg(), picked.at27.lat, kDeg);
        EXPECT_NEAR(w->QVXLatLonM->LonDDeg(), picked.at27.lon, kDeg);
        EXPECT_NEAR(w->QVXLatLonJ->LatDDeg(), site.at27.lat, kDeg);
        EXPECT_NEAR(w->QVXLatLonJ->LonDDeg(), site.at27.lon, kDeg);
        EXPECT_EQ(w->NewCentre().Place().GetDatum(), Datum::NAD83);
        EXPECT_NEAR(w->NewCentre().Lat(), picked.at83.lat, kDeg);
        EXPECT_NEAR(w->NewCentre().Lon(), picked.at83.lon, kDeg);
        w->close();
    }
    storedflags::Write(storedflags::kDatumNAD83, true);
}

TEST_F(PosnTest, WithoutAJobTheButtonsStayDisabled)
{
    auto* w = new frmPosn;
    w->Form_Load();
    EXPECT_FALSE(w->cmdRecenter->isEnabled());
    EXPECT_FALSE(w->cmdJobCenter->isEnabled());
    w->cmdRecenter_Click();   // nothing to act on: no recentre to (0, 0)
    EXPECT_EQ(MapState().Centre().Lat(), 35.0f);
    w->close();
}

}  // namespace
