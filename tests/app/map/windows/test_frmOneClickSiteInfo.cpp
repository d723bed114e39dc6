// The one-click site information window: value texts, the last-site record,
// the saved text file and the site actions.
#include "app/map/windows/frmOneClickSiteInfo.h"

#include "app/core/windows/modUtilForm.h"
#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "tests/app/map/MapTestSupport.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace modSiteInfo;

namespace {

// Rounds to one decimal, groups thousands and drops a decimal that comes out as zero together with
// its point: -12.04 gives "-12". Rounding comes before grouping, so 999.96 becomes 1,000 and gains
// a comma.
TEST(SiteInfo, OneDecimalPictures)
{
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1234.56, "1,234.6"}, {12.345, "12.3"}, {45.67, "45.7"}, {0.0, "0"},
                 {1234567.0, "1,234,567"}, {-12.04, "-12"}, {0.05, "0.1"}, {999.96, "1,000"}};
    for (const Case& c : cases)
        EXPECT_EQ(OneDecimal(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST(SiteInfo, TextFileLinesInGeneralForm)
{
    Site s;
    s.lat = 38.1234567f;
    s.lon = -84.25f;
    s.amsl = 312.5f;
    s.m3 = 15.f;
    s.lulc = QStringLiteral("  Deciduous Forest ");
    s.hat = 280.25f;
    s.dist = 12.345f;
    s.azi = 45.67f;
    s.datum = QStringLiteral("NAD-27");
    s.state = QStringLiteral("KY");
    s.county = QStringLiteral("Fayette");
    const QByteArray expected =
        "Latitude = 38.12346 degrees\r\n"
        "Longitude = -84.25 degrees\r\n"
        "Site Elevation = 312.5 meters above mean sea level\r\n"
        "Ground Conductivity = 15 mmho's per meter\r\n"
        "Land Use/Characteristic =   Deciduous Forest \r\n"
        "Height of Average Terrain = 280.25\r\n"
        "Distance from Map Center = 12.345\r\n"
        "Azimuth from Map Center = 45.67\r\n"
        "Map Datum = NAD-27\r\n"
        "State = KY\r\n"
        "County = Fayette\r\n";
    EXPECT_EQ(SiteText(s), expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.txt"));
    WriteSiteFile(path, s);
    QFile f(path);
    // Opened without text mode, so the \r\n line ends are compared byte for byte.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    // A missing folder is not created; the failure reaches the caller as an exception.
    EXPECT_THROW(WriteSiteFile(dir.filePath(QStringLiteral("no/such/folder/site.txt")), s), std::runtime_error);
}

class SiteWindowTest : public maptest::MapTest {
protected:
    void TearDown() override
    {
        // The hooks are shared and the tests' lambdas capture local variables by reference, so a
        // hook left set would refer to variables that no longer exist.
        SiteHooks() = {};
        MapTest::TearDown();
    }
    // 30.5 and -84.25 are exact as floats, which lets the tests compare the positions for equality
    // after widening to double. The heights are chosen to show rounding both ways: 1234.56 goes up
    // to 1,234.6 and 99.94 down to 99.9.
    static Site Sample(const char* state, const char* county)
    {
        Site s;
        s.lat = 30.5f;
        s.lon = -84.25f;
        s.amsl = 1234.56f;
        s.m3 = 8.f;
        s.lulc = QStringLiteral("  Cropland ");
        s.hat = 99.94f;
        s.dist = 12.345f;
        s.azi = 45.67f;
        s.datum = QStringLiteral("NAD-27");
        s.state = QString::fromLatin1(state);
        s.county = QString::fromLatin1(county);
        return s;
    }
};

TEST_F(SiteWindowTest, ShowsStoresAndActsOnTheSite)
{
    auto* w = new frmOneClickSiteInfo;
    // Called by hand because the window is never shown; the buttons checked below are in the state
    // it leaves them in.
    w->Form_Load();
    EXPECT_TRUE(modUtilForm::IsFormLoaded("frmOneClickSiteInfo"));
    // Nothing clicked yet: no action on a made-up (0, 0) site.
    EXPECT_FALSE(w->cmdCenter->isEnabled());
    EXPECT_FALSE(w->cmdMark->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());

    w->UpdateMouseInfo(Sample("FL", "Leon"));
    EXPECT_EQ(w->lAMSL->text(), QStringLiteral("1,234.6 meters"));
    EXPECT_EQ(w->lM3->text(), QStringLiteral("8 mmhos/meter"));
    EXPECT_EQ(w->lLULC->text(), QStringLiteral("Cropland"));
    EXPECT_EQ(w->lHAT->text(), QStringLiteral("99.9 meters"));
    EXPECT_EQ(w->lFromCenter->text(), QStringLiteral("12.3 km @ 45.7 degrees"));
    EXPECT_EQ(w->lStateCounty->text(), QStringLiteral("FL, Leon"));
    EXPECT_EQ(w->fraPosition->title(), QStringLiteral("Position NAD-27"));
    EXPECT_DOUBLE_EQ(w->LatLon->LatDDeg(), 30.5);   // shown as passed, no datum shift
    EXPECT_DOUBLE_EQ(w->LatLon->LonDDeg(), -84.25);
    EXPECT_TRUE(w->cmdCenter->isEnabled());
    EXPECT_EQ(ReadLastSite().lulc, QStringLiteral("  Cropland "));   // stored untrimmed

    // A blank state keeps the previous line; an empty county still shows ", ".
    w->UpdateMouseInfo(Sample("  ", "Wakulla"));
    // The whole line is kept, so the new county, Wakulla, is dropped along with the blank state.
    EXPECT_EQ(w->lStateCounty->text(), QStringLiteral("FL, Leon"));
    w->UpdateMouseInfo(Sample("GA", ""));
    EXPECT_EQ(w->lStateCounty->text(), QStringLiteral("GA, "));

    std::pair<double, double> centred{0, 0};
    int markers = 0;
    QTemporaryDir dir;
    QString asked = dir.filePath(QStringLiteral("site.txt"));
    SiteHooks().recenterMap = [&](double la, double lo) { centred = {la, lo}; };
    SiteHooks().openMarkerAdd = [&] { ++markers; };
    // Captures asked by reference, so changing the variable further down changes the answer the
    // next save gets.
    SiteHooks().askTextFile = [&] { return asked; };
    w->cmdCenter_Click();
    EXPECT_EQ(centred, std::make_pair(30.5, -84.25));
    // While the program is busy a click on Mark is dropped, not put off: the count is still 0
    // afterwards, and a second click is needed once the flag is cleared.
    Globals().gBusy = true;
    w->cmdMark_Click();
    EXPECT_EQ(markers, 0);
    Globals().gBusy = false;
    w->cmdMark_Click();
    EXPECT_EQ(markers, 1);
    // openMarkerAdd takes no arguments, so the site's position travels through the map state
    // instead.
    EXPECT_EQ(MapState().popupAt.Place(), GeoPlace::Nad83(30.5, -84.25));
    w->cmdSave_Click();
    QFile f(asked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("Latitude = 30.5 degrees\r\nLongitude = -84.25 degrees\r\n"));
    asked = QStringLiteral("  ");   // cancelled: nothing written, no error
    // The answer is two spaces, not an empty string: a blank name counts as cancelled too.
    w->cmdSave_Click();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);

    w->cmdClose_Click();
    delete w;
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmOneClickSiteInfo"));
}

TEST_F(SiteWindowTest, ReopenShowsTheMarkedSiteOnlyWhileItIsMarked)
{
    StoreLastSite(Sample("FL", "Leon"));
    // The stored site alone is not enough; this setting is what lets the window show it on
    // loading. The second window below stays blank although the test never removes the stored
    // site.
    maptest::SetMap("Map", "OldSiteInfo", QStringLiteral("True"));
    auto* w = new frmOneClickSiteInfo;
    w->Form_Load();
    EXPECT_EQ(w->lAMSL->text(), QStringLiteral("1,234.6 meters"));
    EXPECT_TRUE(w->cmdSave->isEnabled());
    delete w;   // unloading clears the mark
    w = new frmOneClickSiteInfo;
    w->Form_Load();
    EXPECT_TRUE(w->lAMSL->text().isEmpty());
    // With no site shown, saving is off again, just as in a window where nothing was clicked yet.
    EXPECT_FALSE(w->cmdSave->isEnabled());
    delete w;
}

}  // namespace
