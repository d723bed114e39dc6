// Markers: units, the ring radius box, the duplicate test and the Add
// Markers window in both datums.
#include "app/draw/windows/frmMarkerAdd.h"
#include "app/draw/modMarkers.h"

#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "tests/app/draw/DrawTestSupport.h"
#include "tests/platform/tools/NadconPair.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>

using namespace modMarkers;

namespace {

// Gives each test a job database with an empty markers table and points the global job path at it,
// which is where the window stores its markers. Positions are whole numbers in marker units, and
// the ring radius is in hundredths of a kilometre.
class MarkerTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        db = Path(QStringLiteral("job.tdb"));
        db::Database d(db);
        d.Exec(QStringLiteral("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, "
                              "ShowDot Bit, ShowRing Bit, RingRadius int)"));
        Globals().gJobDBPath = db;
    }
    void TearDown() override
    {
        // The job path and the hooks are global and would outlive the test, so a later window
        // could still ask this test's job site for a position.
        Globals().gJobDBPath.clear();
        Hooks() = {};
        DrawTest::TearDown();
    }
    int Rows()
    {
        // Opens the file afresh and read-only, so the count is of what has really been stored.
        db::Database d(db, db::OpenMode::ReadOnly);
        return d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM markers"))->toInt();
    }
    QString db;
};

TEST(Markers, Units)
{
    // A unit is 1/14400 degree, a quarter of a second of arc: 30.5 * 14400 = 439200 and -84.25 *
    // 14400 = -1213200. West and south stay negative.
    EXPECT_EQ(MarkerUnits(30.5), 439200);
    EXPECT_EQ(MarkerUnits(-84.25), -1213200);
}

TEST_F(MarkerTest, DuplicatesCompareNamesExactlyButWithoutCase)
{
    // A marker is a duplicate when name, without regard to case, and position both match. The rows
    // build on each other, so their order matters: "TOWER" at 100 is refused because of the
    // "Tower" before it, but is added at 101. Quotes, brackets and wildcard signs must count as
    // plain letters.
    struct Case {
        const char* name;
        std::int32_t lat;
        bool added;
    } cases[] = {
        {"50x off", 100, true},
        {"50% off", 100, true},    // "%" is no wildcard
        {"Tower", 100, true},
        {"TOWER", 100, false},     // the same name in other letters
        {"TOWER", 101, true},      // another position
        {"O'Brien", 100, true},
        {"o'brien", 100, false},
        {"[x]*?#", 100, true},
        {"[x]*?#", 100, false},
    };
    for (const Case& c : cases) {
        Marker m;
        m.name = QString::fromLatin1(c.name);
        m.lat = c.lat;
        m.lon = -5;
        EXPECT_EQ(AddMarker(db, m), c.added) << c.name;
    }
    EXPECT_EQ(Rows(), 6);
    // A database that is not there throws. Returning false would look the same as a duplicate.
    EXPECT_THROW(AddMarker(Path(QStringLiteral("missing.tdb")), Marker{}), std::exception);
}

TEST_F(MarkerTest, WindowAddsAtTheMapCentreAndStaysOpenOnADuplicate)
{
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(30.5, -84.25)); };
    auto* w = new frmMarkerAdd;
    // The text picks where the position comes from: here the map centre hook, in the NAD-27 test
    // the job site hook.
    w->Form_Load(QStringLiteral("MarkerAtMapCenter"));
    EXPECT_EQ(w->frameLocation->title(), QStringLiteral("Location NAD-83"));
    w->tbxName->setText(QStringLiteral("  Tower  "));
    w->tbxRingRad->setText(QStringLiteral("5"));
    w->cmdOK_Click();
    // A successful OK ends the window, so w is not touched after this point.
    EXPECT_EQ(frmMarkerAdd::Instance(), nullptr);
    EXPECT_EQ(jobChanged, 1);
    {
        db::Database d(db, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT name, lat, lon, RingRadius FROM markers"));
        ASSERT_TRUE(st.Step());
        // The spaces typed around the name are dropped before it is stored.
        EXPECT_EQ(st.GetValue(0).toString(), QStringLiteral("Tower"));
        EXPECT_EQ(st.GetValue(1).toInt(), 439200);
        EXPECT_EQ(st.GetValue(2).toInt(), -1213200);
        // 5 km is stored as 500 hundredths.
        EXPECT_EQ(st.GetValue(3).toInt(), 500);
    }
    auto* again = new frmMarkerAdd;
    again->Form_Load(QStringLiteral("MarkerAtMapCenter"));
    again->tbxName->setText(QStringLiteral("TOWER"));
    again->tbxRingRad->setText(QStringLiteral("5"));
    again->cmdOK_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Duplicate Record!"));
    EXPECT_EQ(frmMarkerAdd::Instance(), again);   // the typed name is not lost
    EXPECT_EQ(again->tbxName->text(), QStringLiteral("TOWER"));
    EXPECT_EQ(Rows(), 1);
    again->close();
}

TEST_F(MarkerTest, Nad27IsShownAndNad83Stored)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                                          QStringLiteral("NAD-27"));
    Hooks().jobSite = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(38.9, -77.0)); };
    double lon27 = 0, lat27 = 0;
    // The expected position is worked out from the shift grids directly, so the window's boxes are
    // compared with a value that did not pass through the window.
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -77.0, 38.9, lon27, lat27));
    EXPECT_GT(std::abs(lat27 - 38.9) + std::abs(lon27 + 77.0), 1e-5);   // the grids moved it
    auto* w = new frmMarkerAdd;
    w->Form_Load(QStringLiteral("MarkerAtJobCenter"));
    EXPECT_EQ(w->frameLocation->title(), QStringLiteral("Location NAD-27"));
    EXPECT_NEAR(w->QVXLatLon1->LatDDeg(), lat27, 1e-9);
    EXPECT_NEAR(w->QVXLatLon1->LonDDeg(), lon27, 1e-9);
    w->tbxName->setText(QStringLiteral("Site"));
    w->tbxRingRad->setText(QStringLiteral("0"));
    w->cmdOK_Click();
    db::Database d(db, db::OpenMode::ReadOnly);
    // Back in NAD-83 within the rounding of the stored units.
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT lat FROM markers"))->toInt(), 38.9 * 14400, 1.0);
    // -77.0 * 14400 = -1108800. The boxes hold NAD-27 degrees, so OK has to shift them back first,
    // and one unit of tolerance covers the rounding.
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT lon FROM markers"))->toInt(), -77.0 * 14400, 1.0);
}

}  // namespace

// OK with a ring radius the map cannot draw (negative, past 420 km, no
// number, an empty box while the ring is shown): refused naming the box, no
// marker stored, the window open with what was typed (no silent clamp to
// 420 or sign dropped); the range's ends are taken as typed, and a ring not
// shown needs no radius.
TEST_F(MarkerTest, OkRefusesARingRadiusOutOfRangeAndStoresNothing)
{
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(30.5, -84.25)); };
    struct Case {
        const char* typed;
        bool ring;
        int stored;   // -1: refused
    };
    // The upper limit itself is taken, 420 km as 42000, while 420.01 is refused. With the ring
    // off, a readable radius is still stored ("+95" as 9500), and text that is no number gives 0
    // without a message.
    const Case cases[] = {{"-5", true, -1},  {"", true, -1},     {"nan", true, -1}, {"1e309", true, -1},
                          {"420.01", true, -1}, {"500", true, -1}, {"0", true, 0},  {"420", true, 42000},
                          {"12.345", true, 1234}, {"", false, 0},
                          // the whole text or nothing: no head of it is a radius
                          {"2OOO", true, -1}, {"00x10", true, -1}, {"5abc", true, -1}, {"+95", true, 9500},
                          {" \t95 ", true, 9500}, {"1e-400", true, -1}, {"1e400", true, -1}, {"12,5", true, -1},
                          {"5abc", false, 0}, {"+95", false, 9500}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Questions add up over the rows, so the list is emptied for the count of one to hold for
        // this row.
        msg->Clear();
        auto* w = new frmMarkerAdd;
        w->Form_Load(QStringLiteral("MarkerAtMapCenter"));
        w->show();
        // Every row uses the same map centre, so a repeated name would be refused as a duplicate
        // and hide the result of the radius check.
        w->tbxName->setText(QStringLiteral("Mark %1").arg(n++));
        w->ckRing->setChecked(c.ring);
        w->tbxRingRad->setText(QString::fromLatin1(c.typed));
        const int before = Rows();
        w->cmdOK->click();
        if (c.stored < 0) {
            ASSERT_EQ(msg->asked().size(), 1u);
            // A comma may bring a message about the decimal point instead of the one that starts
            // with the box's name, so "12,5" passes with either.
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Ring Radius (km)")) ||
                        (QString::fromLatin1(c.typed).contains(QLatin1Char(',')) &&
                         msg->asked()[0].text.contains(QStringLiteral("decimal point"))))
                << msg->asked()[0].text.toStdString();
            EXPECT_EQ(Rows(), before);
            // Stops the test if the window has gone, because the next lines use w again.
            ASSERT_EQ(frmMarkerAdd::Instance(), w);
            EXPECT_EQ(w->tbxRingRad->text(), QString::fromLatin1(c.typed));
            // A refused window stays open and must be closed here, before the next row makes its
            // own; an accepted one has been ended by OK.
            w->close();
        } else {
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_EQ(Rows(), before + 1);
            db::Database d(db, db::OpenMode::ReadOnly);
            // n was already raised when the name was typed, so n - 1 is this row's marker: the
            // first row is "Mark 0".
            EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT RingRadius FROM markers WHERE name = ?1"),
                                   QStringLiteral("Mark %1").arg(n - 1))
                          ->toInt(),
                      c.stored);
        }
    }
}
