/*
 * Drives the range and bearing window through its own boxes and buttons, and through Comm, then
 * checks box texts, working values, field colours and questions asked. The fixture resets the
 * shared values, writes known settings and installs a scripted message box service, so a question
 * is recorded in box_ instead of waiting for a person. A test that needs another earth model
 * writes it before building the window. Numbers are compared twice over: as the text shown, which
 * is rounded and in display units, and as the working values, which stay in kilometres. Later
 * tests swap in a logging profile tool and type key by key to reach the checks Calculate makes.
 */
#include "app/core/StoredFlags.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "components/tools/rngbear/Comm.h"
#include "components/tools/rngbear/frmRngBear.h"
#include "components/tools/rngbear/modRngBear.h"
#include "platform/tools/Nad83Place.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/ProfileTool.h"
#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"
#include "platform/ui/MsgBox.h"
#include "tests/platform/tools/NadconPair.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Stores under modRngBear::ClientTitle(), the same title the saved-position test reads back with.
void SetSetting(const char* section, const char* key, const QString& value)
{
    SettingsStore::instance().SaveSetting(modRngBear::ClientTitle(), QString::fromLatin1(section),
                                          QString::fromLatin1(key), value);
}

// The two members are built before SetUp and destroyed after TearDown, so the scripted service is
// already in place when a window opens and still there when the last one is unloaded.
class RngBearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared values outlive the Comm objects that set them, so without this a location or
        // datum from one test would show up in the next.
        modRngBear::ResetShared();
        SetSetting("Settings", "DispUnits", QStringLiteral("0"));
        SetSetting("AMMap", "FlatEarth", QStringLiteral("True"));
        SetSetting("Profile", "SaveLastPosn", QStringLiteral("False"));
        // An empty hook takes the place of ending the program, so a trapped failure comes back to
        // the test and can be checked.
        ComponentErrTrap::SetEndProgramHook([](int) {});
    }
    void TearDown() override
    {
        // The window is shared by all Comm objects, so a temporary one can unload what a test
        // opened through ShowForm.
        Comm().UnloadForm();
        ComponentErrTrap::ResetForTests();
    }
    std::shared_ptr<ScriptedMsgBoxService> box_ = std::make_shared<ScriptedMsgBoxService>();
    // Must stay below box_: members are initialised in order of declaration and this one takes the
    // pointer.
    ScopedMsgBoxService scoped_{box_};
};

// As the user types: the box's text selected and replaced key by key.
void Type(QLineEdit* e, const QString& text)
{
    // The event is sent straight to the box, so the window need not be shown or active. It also
    // tells the window which box the user is in, even when the text to type is empty.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(e, &in);
    e->selectAll();
    // Backspace on the selected text empties the box, so typing "" leaves it empty. Key events
    // also make Qt emit textEdited, which setText does not.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(e, &del);
    for (const QChar c : text) {
        // Key code 0 is enough here, since QLineEdit inserts the text the event carries.
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &k);
    }
}

}  // namespace

// 47 CFR 73.208(c) worked by hand: ML = mean latitude,
// KPD_lat = 111.13209 - 0.56605 cos 2ML + 0.00120 cos 4ML,
// KPD_lon = 111.41513 cos ML - 0.09455 cos 3ML + 0.00012 cos 5ML.
TEST_F(RngBearTest, FlatEarthRangeAndBearingsFollowTheRule)
{
    struct Case {
        double latA, lonA, latB, lonB;
        double range_km, ab, ba;
    };
    // Third row: mean latitude 41 gives KPD_lat 111.0522 and KPD_lon 84.1375. Two degrees each way
    // are 222.104 km north and 168.275 km east, so the range is 278.65 km and the bearing
    // atan(168.275 / 222.104) = 37.149 degrees. The reverse is that plus 180.
    const Case cases[] = {
        {40, -75, 41, -75, 111.0424, 0, 180},      // 1 degree x KPD_lat(40.5)
        {40, -75, 40, -76, 85.3961, 270, 90},      // 1 degree x KPD_lon(40)
        {40, -75, 42, -73, 278.6517, 37.149, 217.149},
    };
    frmRngBear w;
    ASSERT_TRUE(w.FlatEarth());
    for (const Case& c : cases) {
        double range = 0, ab = 0, ba = 0;
        // Results sit between the inputs: range and the bearing from A follow point A, the bearing
        // from B comes last.
        w.CalcRngBrng(c.latA, c.lonA, range, ab, c.latB, c.lonB, ba);
        EXPECT_NEAR(range, c.range_km, 0.0005);
        EXPECT_NEAR(ab, c.ab, 0.001);
        EXPECT_NEAR(ba, c.ba, 0.001);
    }
}

TEST_F(RngBearTest, GreatCircleIsTheHaversineDistance)
{
    // Replaces the fixture's flat-earth choice before the window is built.
    SetSetting("AMMap", "FlatEarth", QStringLiteral("False"));
    frmRngBear w;
    EXPECT_FALSE(w.FlatEarth());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Lat/Lon/Bearing Calculator Great Circle Method."));
    double range = 0, ab = 0, ba = 0;
    // One degree along a meridian on the IUGG mean sphere: R pi / 180.
    w.CalcRngBrng(40, -75, range, ab, 41, -75, ba);
    // About 111.195 km, against 111.042 km by the flat-earth rule for the same points, so the
    // tolerance tells the two methods apart.
    EXPECT_NEAR(range, 6371.0088 * M_PI / 180.0, 1e-6);
    // Haversine between 0N 0E and 60N 90E: the central angle is exactly 90 degrees.
    w.CalcRngBrng(0, 0, range, ab, 60, 90, ba);
    // A quarter of a great circle, about 10007.56 km. Calling the calculation directly involves no
    // box or its limits.
    EXPECT_NEAR(range, 6371.0088 * M_PI / 2.0, 1e-6);
}

TEST_F(RngBearTest, CalculateFillsRangeAndBearingsFromTwoLocations)
{
    frmRngBear w;
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.QVXLatLonB->UserSetPosition(41, -75);
    w.cmdCalc->click();
    // The 111.0424 km of the rule, cut to the two decimals of the range box.
    EXPECT_EQ(w.Range->text(), QStringLiteral("111.04"));
    EXPECT_EQ(w.Azimuth[0]->text(), QStringLiteral("0."));
    EXPECT_EQ(w.Azimuth[1]->text(), QStringLiteral("180."));
    // Field 2 is the range with its bearings, blue because it was just computed; field 0 is
    // location A, which was entered. Field 1, location B, is the computed one in the next test.
    EXPECT_EQ(w.FieldColour(2), frmRngBear::kBlue);
    EXPECT_EQ(w.FieldColour(0), frmRngBear::kBlack);
    // Editing a location makes the computed field stale.
    w.QVXLatLonB->UserSetPosition(41.5, -75);
    EXPECT_EQ(w.FieldColour(2), frmRngBear::kRed);
    EXPECT_TRUE(box_->asked().empty());
}

TEST_F(RngBearTest, ComputesBFromARangeAndBearing)
{
    Comm c;
    c.setLatitudeA(40);
    c.setLongitudeA(-75);
    c.setRange(100);
    c.setBearing(30);
    // The values are set before the window exists, and showing it in this mode computes B at once,
    // with no click on Calculate.
    c.ShowForm(Comm::LocA_Range);
    frmRngBear* w = Comm::Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Range->text(), QStringLiteral("100."));
    // B lies where the rule's range and bearing from A say.
    double range = 0, ab = 0, ba = 0;
    // Feeds the computed B back through the forward calculation. The 1e-6 tolerance holds only if
    // B is kept more finely than its boxes show.
    w->CalcRngBrng(40, -75, range, ab, w->QVXLatLonB->LatDDeg(), w->QVXLatLonB->LonDDeg(), ba);
    EXPECT_NEAR(range, 100.0, 1e-6);
    EXPECT_NEAR(ab, 30.0, 1e-6);
    EXPECT_EQ(w->FieldColour(1), frmRngBear::kBlue);
    // 30 + 180 = 210. The reverse of an entered bearing has no trailing point, unlike a bearing
    // that went through FormatBearing.
    EXPECT_EQ(w->Azimuth[1]->text(), QStringLiteral("210"));
}

TEST_F(RngBearTest, MilesShowAndTypedRangesConvert)
{
    SetSetting("Settings", "DispUnits", QStringLiteral("1"));
    frmRngBear w;
    EXPECT_EQ(w.lblRange->text(), QStringLiteral("mi"));
    // UnitFactor turns kilometres into the display units: 12 km is 7.456 miles, shown as 7.46.
    EXPECT_EQ(modRngBear::FormatRange(modRngBear::Shared().UnitFactor * 12.0), QStringLiteral("7.46"));
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.Range->setText(QStringLiteral("10"));
    // The working range stays in kilometres whatever is displayed: 10 miles x 1.609344 = 16.09344.
    EXPECT_NEAR(w.WorkingRange(), 16.09344, 1e-9);
}

TEST_F(RngBearTest, FlatEarthBeyond475WarnsInTheDisplayUnits)
{
    struct Case {
        const char* units;
        const char* message;
    };
    // 475 km is 295.15 miles, which the message gives as 295.
    const Case cases[] = {{"0", "The Flat Earth tool is inaccurate beyond 475 kilometers!"},
                          {"1", "The Flat Earth tool is inaccurate beyond 295 miles!"}};
    for (const Case& c : cases) {
        // The service lives for the whole test, so it is cleared to make the count of one belong
        // to this row.
        box_->Clear();
        SetSetting("Settings", "DispUnits", QString::fromLatin1(c.units));
        frmRngBear w;
        w.QVXLatLonA->UserSetPosition(40, -75);
        w.QVXLatLonB->UserSetPosition(44.5, -75);  // about 500 km north
        w.cmdCalc->click();
        ASSERT_EQ(box_->asked().size(), 1u) << c.units;
        EXPECT_EQ(box_->asked()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(box_->asked()[0].title, QStringLiteral("Warning:"));
        // The path through the warning must release the busy state too, not just the plain
        // calculation.
        EXPECT_FALSE(w.Busy());
    }
}

TEST_F(RngBearTest, BearingBoxesKeepWholeDegreesAndTheReverse)
{
    frmRngBear w;
    // Two settings in a row, as the text grows while a user types; the box must accept the partial
    // value and then follow it.
    w.Azimuth[0]->setText(QStringLiteral("4"));
    w.Azimuth[0]->setText(QStringLiteral("45"));
    EXPECT_FLOAT_EQ(w.WorkingBearing(0), 45.0f);
    EXPECT_FLOAT_EQ(w.WorkingBearing(1), 225.0f);
    EXPECT_EQ(w.Azimuth[1]->text(), QStringLiteral("225"));
    // The entry is refused rather than wrapped: 450 - 360 would be 90, but the box returns to the
    // 45 held before, now formatted with its point.
    w.Azimuth[0]->setText(QStringLiteral("450"));  // over 360: back to 45
    EXPECT_EQ(w.Azimuth[0]->text(), QStringLiteral("45."));
    EXPECT_FLOAT_EQ(w.WorkingBearing(0), 45.0f);
    // An empty box counts as bearing 0, so its reverse becomes 180.
    w.Azimuth[0]->setText(QString());  // emptied: 0
    EXPECT_EQ(w.Azimuth[0]->text(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(w.WorkingBearing(1), 180.0f);
}

// The limit excludes 75 itself and holds for both hemispheres: -75 is refused here, while 74
// degrees is accepted in a later test.
TEST_F(RngBearTest, SeventyFiveDegreesIsRefusedForBothLocations)
{
    frmRngBear w;
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.QVXLatLonB->UserSetPosition(41, -75);
    // Good positions were entered first, so a refusal has something to return to: A goes back to
    // 40 and B to 41.
    w.QVXLatLonA->UserSetPosition(80, -75);
    w.QVXLatLonB->UserSetPosition(-75, -75);
    ASSERT_EQ(box_->asked().size(), 2u);
    EXPECT_EQ(box_->asked()[0].text, QStringLiteral("Maximum Latitude is 75 degrees!"));
    EXPECT_DOUBLE_EQ(w.QVXLatLonA->LatDDeg(), 40.0);
    EXPECT_DOUBLE_EQ(w.QVXLatLonB->LatDDeg(), 41.0);
}

TEST_F(RngBearTest, ATrappedFailureLeavesTheWindowListening)
{
    frmRngBear w;
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.QVXLatLonB->UserSetPosition(41, -75);
    // Changed after the window is built, so the failure happens inside Calculate and not in the
    // constructor.
    SetSetting("Settings", "DispUnits", QStringLiteral("5"));  // no such units
    // Queued before the click, because the trap asks its question while the click is still being
    // handled.
    box_->QueueAnswer(vbYes);
    w.cmdCalc->click();
    EXPECT_FALSE(w.Busy());
    // Good units must be back before the window is used again, or the steps below would run with
    // the same bad setting.
    SetSetting("Settings", "DispUnits", QStringLiteral("0"));
    w.Clear(-1);
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.Range->setText(QStringLiteral("12"));
    // The typed 12 gets here only if the window still reacts to its boxes; one left busy would
    // keep the old value.
    EXPECT_DOUBLE_EQ(w.WorkingRange(), 12.0);
}

TEST_F(RngBearTest, NumberFormatsOfTheBoxes)
{
    struct Case {
        double v;
        const char* bearing;
        const char* range;
    };
    // Bearings round to one decimal and ranges to two, so 7.456 gives "7.5" and "7.46". Whole
    // numbers keep the point, and zero is "0.".
    const Case cases[] = {{45, "45.", "45."}, {45.26, "45.3", "45.26"}, {7.456, "7.5", "7.46"}, {0, "0.", "0."},
                          {350, "350.", "350."}};
    for (const Case& c : cases) {
        EXPECT_EQ(modRngBear::FormatBearing(c.v), QString::fromLatin1(c.bearing));
        EXPECT_EQ(modRngBear::FormatRange(c.v), QString::fromLatin1(c.range));
    }
}

TEST_F(RngBearTest, CommObjectsShareOneWindowAndOneSetOfValues)
{
    Comm a, b;
    // The handle is 0 until a window is shown, and again once it has been unloaded.
    EXPECT_EQ(a.hWnd(), 0u);
    a.setLatitudeA(38.5);
    EXPECT_DOUBLE_EQ(b.LatitudeA(), 38.5);
    // Datum and longitude are set through different objects, yet both must reach the window that a
    // opens.
    b.setDatum(Datum::NAD83);
    a.setLongitudeA(-77.25);
    a.ShowForm();
    ASSERT_NE(a.hWnd(), 0u);
    EXPECT_EQ(a.hWnd(), b.hWnd());
    frmRngBear* w = Comm::Window();
    EXPECT_EQ(w->fraA->title(), QStringLiteral("Location A NAD-83"));
    EXPECT_EQ(w->fraB->title(), QStringLiteral("Location B NAD-83"));
    EXPECT_DOUBLE_EQ(w->QVXLatLonA->LatDDeg(), 38.5);
    EXPECT_EQ(w->QVXLatLonB->LatDDeg(), -999.0);  // nothing computed
    // Unloading through one object closes the window for the other as well.
    b.UnloadForm();
    EXPECT_EQ(a.hWnd(), 0u);
}

TEST_F(RngBearTest, LastPositionsAreSavedOnlyWhenAskedAndWithinTheLimit)
{
    SetSetting("Profile", "SaveLastPosn", QStringLiteral("True"));
    // A marker no calculation can write: finding it again later proves that the position was not
    // saved.
    SetSetting("Profile", "DefLatA", QStringLiteral("none"));
    frmRngBear w;
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.QVXLatLonB->UserSetPosition(41, -75);
    w.cmdCalc->click();
    // The default is an empty string, so a missing key cannot be mistaken for the marker or for a
    // saved value.
    const auto get = [](const char* key) {
        return SettingsStore::instance().GetSetting(modRngBear::ClientTitle(), QStringLiteral("Profile"),
                                                    QString::fromLatin1(key), QString());
    };
    EXPECT_EQ(get("DefLatA"), QStringLiteral("40"));
    EXPECT_EQ(get("DefLatB"), QStringLiteral("41"));
    SetSetting("Profile", "DefLatA", QStringLiteral("none"));
    w.Clear(-1);
    w.QVXLatLonA->UserSetPosition(40, -75);
    // Five degrees of latitude are about 555 km.
    w.QVXLatLonB->UserSetPosition(45, -75);  // over 475 km
    w.cmdCalc->click();
    EXPECT_EQ(get("DefLatA"), QStringLiteral("none"));
}

TEST_F(RngBearTest, RangeBoxKeepsTheFlatEarthLengthAndLimit)
{
    frmRngBear w;
    w.QVXLatLonA->UserSetPosition(40, -75);
    w.Range->setText(QStringLiteral("12345"));  // five characters, but over 475 km
    EXPECT_EQ(w.Range->text(), QString());      // nothing entered before: refused text goes
    // Five characters with the point counted, so the length is just allowed. It also becomes the
    // value the next refusal returns to.
    w.Range->setText(QStringLiteral("123.4"));
    EXPECT_DOUBLE_EQ(w.WorkingRange(), 123.4);
    w.Range->setText(QStringLiteral("123.45"));  // a sixth character restores the previous value
    EXPECT_EQ(w.Range->text(), QStringLiteral("123.4"));
    EXPECT_DOUBLE_EQ(w.WorkingRange(), 123.4);
}

namespace {

// What the profile tool was told. It is kept outside the tool because the window gets its tool
// from the factory and the test never holds it.
struct ToolLog {
    int draws = 0, options = 0, closes = 0;
    std::optional<Datum> datum;
    bool optionsButton = false;
    Nad83Place a, b;  // as the profile draws them
};
// Shared by all tools the factory makes, so a test must reset it before each row it counts.
ToolLog gTool;

class LoggingProfileTool : public ProfileTool {
public:
    void SetShowOptionsButton(bool visible) override { gTool.optionsButton = visible; }
    void SetDatum(Datum datum) override { gTool.datum = datum; }
    void DrawProfile(const GeoPlace& a, const GeoPlace& b) override
    {
        ++gTool.draws;
        gTool.a = a;
        gTool.b = b;
    }
    void ShowOptions() override { ++gTool.options; }
    void Close() override { ++gTool.closes; }
};

}  // namespace

// Draw Profile hands both points to the profile tool, NAD-27 entries turned
// into NAD-83 first; a range of 475 km or more draws nothing.
TEST_F(RngBearTest, DrawProfileHandsThePointsToTheProfileTool)
{
    // The factory is global and must be in place before the profile button asks for a tool.
    ProfileTool::SetFactory([] { return std::make_unique<LoggingProfileTool>(); });
    struct Case {
        Datum datum;
        double latB, lonB;
        int draws;
    };
    // The last row is 4.48 degrees of latitude and 5.03 of longitude away, about 648 km, so it is
    // over the limit and must draw nothing.
    const Case cases[] = {{Datum::NAD83, 40.31, -74.62, 1}, {Datum::NAD27, 40.31, -74.62, 1}, {Datum::NAD83, 44.5, -70.1, 0}};
    for (const Case& c : cases) {
        gTool = {};
        frmRngBear w;
        // Set before the positions, so that the numbers entered below are taken in this datum.
        w.setDatum(c.datum);
        w.QVXLatLonA->UserSetPosition(40.02, -75.13);
        w.QVXLatLonB->UserSetPosition(c.latB, c.lonB);
        w.cmdCalc->click();
        box_->QueueAnswer(vbOK);   // the flat-earth warning of the long case
        w.cmdProfile->click();
        ASSERT_EQ(gTool.draws, c.draws) << c.latB;
        if (!c.draws)
            continue;
        double latA = 40.02, lonA = -75.13, latB = c.latB, lonB = c.lonB;
        if (c.datum == Datum::NAD27) {
            // Longitude comes before latitude here, the reverse of UserSetPosition, and the same
            // variables serve as input and output.
            nadcon::Nad27ToNad83(DatumShift::Instance(), lonA, latA, lonA, latA);
            nadcon::Nad27ToNad83(DatumShift::Instance(), lonB, latB, lonB, latB);
        }
        // The tool is told the datum the user works in, NAD-27 included, although the points it
        // receives are compared as NAD-83.
        EXPECT_EQ(gTool.datum, c.datum);
        EXPECT_NEAR(gTool.a.Lat(), latA, 1e-6);
        EXPECT_NEAR(gTool.a.Lon(), lonA, 1e-6);
        EXPECT_NEAR(gTool.b.Lat(), latB, 1e-6);
        EXPECT_NEAR(gTool.b.Lon(), lonB, 1e-6);
        w.ShowProfilerOptions();
        EXPECT_EQ(gTool.options, 1);
    }
    // Removes the logging tool, which would otherwise stay installed for the tests that follow.
    ProfileTool::SetFactory({});
}

// The bearing boxes hold the longest bearing whole, in a large font as well.
TEST_F(RngBearTest, BearingBoxesShowTheWholeBearing)
{
    const QFont kept = QApplication::font();
    QFont big = kept;
    big.setPixelSize(40);
    // Set before the window is built, so its layout is worked out with the large font. The inner
    // block destroys the window before the old font returns.
    QApplication::setFont(big);
    {
        frmRngBear w;
        w.show();
        // Box widths mean nothing until the layout has run, which takes showing the window and
        // handling the pending events.
        QCoreApplication::processEvents();
        for (int i = 0; i < 2; ++i) {
            QLineEdit* box = w.Azimuth[static_cast<std::size_t>(i)];
            // Setting one bearing rewrites the other as its reverse, so the text is set again for
            // each box just before it is measured.
            box->setText(QStringLiteral("359.9"));
            const int needed = box->fontMetrics().horizontalAdvance(box->text());
            EXPECT_GE(box->contentsRect().width(), needed + 4) << i;
        }
    }
    QApplication::setFont(kept);
}

// Calculate reads every typed box through the one refusal: a box left empty
// or holding no number of its range is named, and nothing is computed from
// the location's last value. A location of empty boxes is the one computed.
TEST_F(RngBearTest, CalculateRefusesABadBoxNamingItAndComputesNothing)
{
    // A row with an empty third field expects the entry to be accepted and a result computed;
    // otherwise the message must contain that name.
    struct Case {
        const char* box;   // A/B lat/lon D/M/S, or "Range", "Azimuth0"
        const char* typed;
        const char* named;  // empty: taken
    };
    const Case cases[] = {
        {"ALatD", "", "Location A latitude degrees"},
        {"ALatM", "ab", "Location A latitude minutes"},
        {"BLonS", "", "Location B longitude seconds"},
        {"BLonD", "", "Location B longitude degrees"},
        {"Range", "0", "Range (km)"},   // B to be computed from A
        {"Range", "50", "Bearing to B (degrees)"},   // bearing left empty
        {"ALatD", "0", ""},   // the equator is a latitude
        {"ALatD", "74", ""},
        {"ALonD", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        box_->Clear();
        frmRngBear w;
        w.QVXLatLonA->UserSetPosition(40.25, -75.5);
        const QString which = QString::fromLatin1(c.box);
        // For these boxes B stays empty, so Calculate has to work out B from A, the range and the
        // bearing.
        const bool toB = which == QLatin1String("Range") || which == QLatin1String("Azimuth0");
        if (!toB)
            w.QVXLatLonB->UserSetPosition(40.75, -74.25);
        QVXLatLon* ll = which.startsWith(QLatin1Char('A')) ? w.QVXLatLonA : w.QVXLatLonB;
        // The last branch stands for LonS, so a row naming a box not listed here needs a branch of
        // its own, or its text would land in the seconds.
        QLineEdit* e = which == QLatin1String("Range")      ? w.Range
                       : which == QLatin1String("Azimuth0") ? w.Azimuth[0]
                       : which.mid(1) == QLatin1String("LatD") ? ll->txtLatD
                       : which.mid(1) == QLatin1String("LatM") ? ll->txtLatM
                       : which.mid(1) == QLatin1String("LonD") ? ll->txtLonD
                                                               : ll->txtLonS;
        Type(e, QString::fromLatin1(c.typed));
        // The box must keep even text that is no number; otherwise Calculate would never meet the
        // bad entry this row is about.
        ASSERT_EQ(e->text(), QString::fromLatin1(c.typed));
        // A typed degree moves A, so B is placed again beside it. With 74 typed, A is at 74.25 and
        // B at 74.75, still under the limit of 75; with 0 typed they are about 150 km apart.
        if (!*c.named)   // B near the A typed, within the flat-earth method's reach
            w.QVXLatLonB->UserSetPosition(w.QVXLatLonA->LatDDeg() + 0.5, w.QVXLatLonA->LonDDeg() + 1.25);
        // Drops what typing may have asked, so the count below is of Calculate's questions alone.
        box_->Clear();
        w.cmdCalc->click();
        if (*c.named) {
            ASSERT_EQ(box_->asked().size(), 1u);
            EXPECT_TRUE(box_->asked()[0].text.contains(QString::fromLatin1(c.named))) << box_->asked()[0].text.toStdString();
            // Where B was to be computed it must still hold no position; where the range was, its
            // box must stay empty.
            if (toB)
                EXPECT_EQ(w.QVXLatLonB->LatDDeg(), QVXLatLon::NoPosition);
            else
                EXPECT_TRUE(w.Range->text().isEmpty());
            EXPECT_EQ(e->text(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_TRUE(box_->asked().empty()) << box_->asked()[0].text.toStdString();
            EXPECT_EQ(e->text(), QString::fromLatin1(c.typed));
            EXPECT_FALSE(w.Range->text().isEmpty());
            // The result is the window's, not a box to type in.
            EXPECT_TRUE(w.Range->isReadOnly());
            EXPECT_TRUE(w.Azimuth[1]->isReadOnly());
        }
    }
}

// Calculate with fewer than two of location A, location B and range with
// bearing says what is missing, naming the box the user was in; a text typed
// into one box of an empty location is named before its empty boxes.
TEST_F(RngBearTest, CalculateWithTooLittleNamesTheBoxMissing)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* named;
    };
    // With nothing typed, the box last entered is named. "ab" is named itself, ahead of the empty
    // latitude boxes. Seconds of 7 are a good number, so the first empty box, the degrees, is
    // named instead.
    const Case cases[] = {{"LatM", "", "Location B latitude minutes"},
                          {"LonS", "", "Location B longitude seconds"},
                          {"LonD", "ab", "Location B longitude degrees"},
                          {"LatS", "7", "Location B latitude degrees"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        box_->Clear();
        frmRngBear w;
        w.QVXLatLonA->UserSetPosition(40.25, -75.5);
        QVXLatLon* b = w.QVXLatLonB;
        // B emptied after a Calculate: the range shown is its stale result.
        b->UserSetPosition(40.75, -74.25);
        // Leaves a computed range behind. It must not count as an entry once B is emptied, or
        // Calculate would seem to have enough to compute B again.
        w.cmdCalc->click();
        ASSERT_TRUE(w.Range->isReadOnly());
        for (QLineEdit* x : {b->txtLatD, b->txtLatM, b->txtLatS, b->txtLonD, b->txtLonM, b->txtLonS})
            x->clear();
        const QString which = QString::fromLatin1(c.box);
        QLineEdit* e = which == QLatin1String("LatM")   ? b->txtLatM
                       : which == QLatin1String("LonS") ? b->txtLonS
                       : which == QLatin1String("LonD") ? b->txtLonD
                                                        : b->txtLatS;
        // Typing nothing still gives the box the focus, which is how the window knows where the
        // user was.
        Type(e, QString::fromLatin1(c.typed));
        box_->Clear();
        w.cmdCalc->click();
        ASSERT_EQ(box_->asked().size(), 1u);
        EXPECT_TRUE(box_->asked()[0].text.startsWith(QString::fromLatin1(c.named))) << box_->asked()[0].text.toStdString();
        // Nothing computed into B: its boxes hold what was typed.
        for (QLineEdit* x : {b->txtLatD, b->txtLatM, b->txtLatS, b->txtLonD, b->txtLonM, b->txtLonS})
            EXPECT_EQ(x->text(), x == e ? QString::fromLatin1(c.typed) : QString()) << x->objectName().toStdString();
    }
}

namespace {

// The tool measures on the earth the Options windows show chosen: the
// choice read by the program's one reader, whatever form the text is in.
TEST_F(RngBearTest, TheEarthModelIsTheOneTheOptionsShow)
{
    // Zero in any numeric form here reads as false and -1 as true. Spaces around the word are
    // ignored, and a text that is neither, such as "no", counts as true.
    struct Case {
        const char* stored;
        bool flat;
    } cases[] = {{"True", true}, {"False", false}, {" false ", false}, {"0", false},
                 {"0.0", false}, {"-1", true},     {"no", true}};
    for (const Case& c : cases) {
        SetSetting("AMMap", "FlatEarth", QString::fromLatin1(c.stored));
        // The reader and the window are checked against the same expected value, so a window that
        // parsed the text by itself would show up here.
        EXPECT_EQ(storedflags::Read(storedflags::kFlatEarth), c.flat) << c.stored;
        frmRngBear w;
        EXPECT_EQ(w.FlatEarth(), c.flat) << c.stored;
        w.close();
    }
}

}  // namespace
