// The job's target information window: the open job's target record, the
// offset of the map centre from the site, the class, Save As.
#include "DatabaseWindowsFixture.h"

#include "app/allocation/modMinSep.h"
#include "app/core/FmZones.h"
#include "app/database/windows/frmDispTgt.h"
#include "app/jobs/JobSchema.h"
#include "app/jobview/windows/ChannelControls.h"
#include "platform/tools/GeoCalc.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TargetTest : public DatabaseWindowsTest {
protected:
    void SetUp() override
    {
        DatabaseWindowsTest::SetUp();
        ASSERT_TRUE(modMinSep::LoadMinSeps(ORBALYX_DATA_DIR "/separations", path("user").toStdString()).ok());
        const QString job = path("job.tdb");
        ASSERT_TRUE(CreateEmptyJobDB(job, true));
        db::Database d(job, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, OffSetW, "
               "ScanRange, iGUID) VALUES ('2024-01-02', 'first', 'Vandrik|/db/2024_Jan_01.fmd|1.6', 250, 40.5, 75.25, "
               "'A ', 'AA', 0, 0, 350, '{00000000-0000-0000-0000-000000000000}')");
        Globals().gJobDBPath = job;
        Globals().gJobFilePath = path("Alpha.fmj");
        auto& m = MapState();
        m.SetSite(GeoPlace::Nad83(40.5f, -75.25f));
        m.SetCentre(GeoPlace::Nad83(40.5f, -75.25f));
    }
    void TearDown() override
    {
        TargetHosts() = TargetHost{};
        DatabaseWindowsTest::TearDown();
    }
};

TEST_F(TargetTest, SeparationsOf73207TableA)
{
    // 47 CFR 73.207(b)(1) Table A, co-channel: A to C 226 km, C to C 290 km.
    EXPECT_EQ(modMinSep::TargetLimitAtoC(), 226);
    EXPECT_EQ(modMinSep::TargetLimitCtoC(), 290);
    struct Case {
        const char* text;
        QColor colour;
    } cases[] = {{"000.0", Qt::white}, {"226.0", Qt::white}, {"226.1", Qt::yellow},
                 {"290.0", Qt::yellow}, {"290.1", Qt::red},  {"abc", Qt::white}};
    for (const auto& c : cases)
        EXPECT_EQ(frmDispTgt::OffsetColour(c.text, 226, 290), c.colour) << c.text;
    EXPECT_EQ(frmDispTgt::OffsetText(0), "000.0");
    EXPECT_EQ(frmDispTgt::OffsetText(12.34), "012.3");
    EXPECT_EQ(frmDispTgt::OffsetText(1234.56), "1234.6");
}

TEST_F(TargetTest, ShowsTheRecordAndTheOffsetFromTheSite)
{
    frmDispTgt* w = frmDispTgt::Load();
    EXPECT_EQ(w->windowTitle(), "Alpha Information");
    EXPECT_EQ(w->tbxOffset->text(), "000.0");
    EXPECT_EQ(w->tbxOffset->property("offsetColour").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(w->tbxJName->text(), "2024_Jan_01.fmd");   // no tag or version
    EXPECT_EQ(w->tbxScanRange->text(), "350");
    EXPECT_EQ(w->cboClass->currentText(), "A");
    EXPECT_EQ(w->cboIClass->currentText(), "AA");   // the stored one overrides the class's
    EXPECT_EQ(w->DispChannel1->channel(), 250);
    // The map moves 250 km north: beyond the A-C separation only.
    double lat = 0, lon = 0;
    GeoCalc::Instance().LocalToLatLon(40.5, -75.25, 250.0, 0.0, lat, lon);
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(lat), static_cast<float>(lon)));
    w->OffDist();
    EXPECT_EQ(w->tbxOffset->property("offsetColour").value<QColor>(), QColor(Qt::yellow));
    GeoCalc::Instance().LocalToLatLon(40.5, -75.25, 300.0, 0.0, lat, lon);
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(lat), static_cast<float>(lon)));
    w->OffDist();
    EXPECT_EQ(w->tbxOffset->property("offsetColour").value<QColor>(), QColor(Qt::red));
}

TEST_F(TargetTest, OffsetIsMeasuredFromTheNAD83SiteInEitherDatum)
{
    Settings().SaveSetting(Globals().AppTitle, "Map", "gMapDatum", "NAD-27");
    frmDispTgt* w = frmDispTgt::Load();
    EXPECT_EQ(w->tbxOffset->text(), "000.0");
    EXPECT_NE(w->QVXLatLon1->LatDDeg(), 40.5);   // shown in NAD 27
}

TEST_F(TargetTest, ClassSetsTheInternationalClass)
{
    struct Case {
        const char* cls;
        const char* intl;
    } cases[] = {{"DM", "D"}, {"C3", "B1"}, {"C2", "B"}, {"C0", "C"}, {"A3", "A"}, {"L2", "L2"}};
    for (const auto& c : cases)
        EXPECT_EQ(frmDispTgt::IntlClassOf(c.cls), c.intl) << c.cls;
}

// The job's site at 40.5 N 75.25 W is in Pennsylvania, Zone I: a class of
// Zone II is refused naming the zone and the class before stays; B1 is taken
// without a word.
TEST_F(TargetTest, AClassTheSitesZoneHasNoneOfIsRefusedNamingTheZone)
{
    constexpr int kPennsylvania = 42;
    FmZones::SetStateAtHook([](double lat, double lon) {
        return lat > 39.7 && lat < 42.0 && lon > -80.5 && lon < -74.7 ? kPennsylvania : 0;
    });
    frmDispTgt* w = frmDispTgt::Load();
    auto choose = [w](const char* cls) {
        const int i = w->cboClass->findText(QString::fromLatin1(cls));
        w->cboClass->setCurrentIndex(i);
        emit w->cboClass->activated(i);
    };
    msg->Clear();
    choose("C3");
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, "Class C3 is not allowed in Zone I.");
    EXPECT_EQ(w->cboClass->currentText(), "A");
    EXPECT_EQ(w->cboIClass->currentText(), "AA");
    choose("B1");
    EXPECT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(w->cboClass->currentText(), "B1");
    EXPECT_EQ(w->cboIClass->currentText(), "B1");
    choose("C");
    ASSERT_EQ(msg->asked().size(), 2u);
    EXPECT_EQ(msg->asked()[1].text, "Class C is not allowed in Zone I.");
    EXPECT_EQ(w->cboClass->currentText(), "B1");
    FmZones::SetStateAtHook({});
}

TEST_F(TargetTest, CancelledSaveAsKeepsCommentsChannelAndClass)
{
    TargetHosts().saveAsJob = [] { return false; };
    frmDispTgt* w = frmDispTgt::Load();
    w->tbxJobComments->setPlainText("changed");
    w->cboClass->setCurrentIndex(w->cboClass->findText("C3"));
    w->cboClass_Click();
    w->DispChannel1->setChannel(260);
    w->cmdSaveAs_Click();
    EXPECT_TRUE(w->cmdSaveAs->isEnabled());
    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT Comments, TChan, TClass, TIClass FROM information");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), "first");
    EXPECT_EQ(st.GetInt(1), 250);
    EXPECT_EQ(st.GetText(2).trimmed(), "A");
    EXPECT_EQ(st.GetText(3), "B1");   // the international class keeps the new value
}

// An AM job's record has a frequency but no channel or classes, and keeps its
// site east positive. The window shows the site where it is, measures the
// offset from it, and Save As writes only what the record holds.
TEST_F(TargetTest, AMJobShowsItsSiteEastPositive)
{
    const QString job = path("am.tdb");
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE Information (cdate timestamp, iGUID char(38), comments varchar(255), "
               "Source varchar(255), TFreq float, TLat float, TLon float, OffSetN float, OffSetW float, ScanRange int)");
        d.Exec("INSERT INTO Information VALUES ('2024-01-02', '{0}', 'am first', '|/db/am.amd|1', 1110, 41.0, -96.0, "
               "0, 0, 800)");
    }
    Globals().gJobDBPath = job;
    Globals().gProgramMode = ModeAM;
    auto& m = MapState();
    m.SetSite(GeoPlace::Nad83(41.0f, -96.0f));
    m.SetCentre(GeoPlace::Nad83(41.0f, -96.0f));
    TargetHosts().saveAsJob = [] { return false; };
    frmDispTgt* w = frmDispTgt::Load();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_DOUBLE_EQ(w->QVXLatLon1->LonDDeg(), -96.0);
    EXPECT_EQ(w->tbxOffset->text(), "000.0");
    EXPECT_EQ(w->tbxScanRange->text(), "800");
    // The map centre 50 km east of the site.
    double lat = 0, lon = 0;
    GeoCalc::Instance().LocalToLatLon(41.0, -96.0, 0.0, 50.0, lat, lon);
    ASSERT_GT(lon, -96.0);
    m.SetCentre(GeoPlace::Nad83(static_cast<float>(lat), static_cast<float>(lon)));
    w->OffDist();
    EXPECT_NEAR(w->tbxOffset->text().toDouble(), 50.0, 0.2);
    w->tbxJobComments->setPlainText("changed");
    w->cmdSaveAs_Click();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
    db::Database d(job, db::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT comments, OffSetW, TLon FROM Information");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), "am first");   // the failed save put it back
    EXPECT_NEAR(st.GetDouble(1), -50.0, 0.2);
    EXPECT_DOUBLE_EQ(st.GetDouble(2), -96.0);
}

TEST(TargetSource, FileNameOfTheSource)
{
    struct Case {
        const char* source;
        const char* shown;
    } cases[] = {{"Vandrik|/db/5_Oct_29.fmd|1.6", "5_Oct_29.fmd"},
                 {"|C:\\Data\\tv_2024.tvd|2", "tv_2024.tvd"},
                 {"/old/jobs/plain.fmd", "plain.fmd"},
                 {"Vandrik|relative.amd", "relative.amd"},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(frmDispTgt::SourceFileName(QString::fromLatin1(c.source)), QString::fromLatin1(c.shown)) << c.source;
}

// A TV job's record has a TV channel and no FM classes: the window shows the
// TV channel, opens without the error trap, and its Save As can never write
// an FM channel or class into the job.
TEST_F(TargetTest, TVJobShowsItsOwnChannelAndSavesNoFMValues)
{
    const QString job = path("tv.tdb");
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE information (CDate timestamp, Comments varchar(255), Source varchar(255), TChan smallint, "
               "TLat float, TLon float, OffSetN float, OffSetW float, ScanRange int, iGUID char(38))");
        // WLED-TV, Littleton NH: N44 21 10, W71 44 15, stored positive west.
        d.Exec("INSERT INTO information VALUES ('2024-01-02', 'tv first', 'Vandrik|/db/tv_2024.tvd|3', 23, 44.352778, "
               "71.7375, 0, 0, 300, '{0}')");
    }
    Globals().gJobDBPath = job;
    Globals().gProgramMode = ModeTV;
    auto& m = MapState();
    m.SetSite(GeoPlace::Nad83(44.352778f, -71.7375f));
    m.SetCentre(GeoPlace::Nad83(44.352778f, -71.7375f));
    TargetHosts().saveAsJob = [] { return true; };
    frmDispTgt* w = frmDispTgt::Load();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_EQ(w->DispChannel1->channel(), 23);
    // 47 CFR 73.603: channel 23 is 524-530 MHz.
    EXPECT_EQ(w->fraChannel->title(), "Channel 524-530 MHz");
    EXPECT_TRUE(w->DispChannel1->isReadOnly());
    EXPECT_TRUE(w->fraClass->isHidden());
    EXPECT_EQ(w->tbxJName->text(), "tv_2024.tvd");
    EXPECT_NEAR(w->QVXLatLon1->LonDDeg(), -71.7375, 1e-9);
    EXPECT_EQ(w->tbxOffset->text(), "000.0");
    w->DispChannel1->setChannel(221);   // whatever the box holds, the job keeps its channel
    w->tbxJobComments->setPlainText("tv changed");
    w->cmdSaveAs_Click();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
    db::Database d(job, db::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT Comments, TChan FROM information");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), "tv changed");
    EXPECT_EQ(st.GetInt(1), 23);
}

TEST_F(TargetTest, AMJobShowsItsFrequencyNotAChannel)
{
    const QString job = path("am2.tdb");
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE Information (cdate timestamp, iGUID char(38), comments varchar(255), "
               "Source varchar(255), TFreq float, TLat float, TLon float, OffSetN float, OffSetW float, ScanRange int)");
        d.Exec("INSERT INTO Information VALUES ('2024-01-02', '{0}', 'kfor', '|/db/am.amd|1', 1240, 40.8194, -96.6586, "
               "0, 0, 800)");
    }
    Globals().gJobDBPath = job;
    Globals().gProgramMode = ModeAM;
    frmDispTgt* w = frmDispTgt::Load();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
    EXPECT_EQ(w->DispFreq1->value(), 1240);
    EXPECT_FALSE(w->DispFreq1->isHidden());
    EXPECT_TRUE(w->DispChannel1->isHidden());
    EXPECT_TRUE(w->fraClass->isHidden());
    EXPECT_EQ(w->fraChannel->title(), "Frequency (kHz)");
    EXPECT_TRUE(w->DispFreq1->isReadOnly());
    w->close();
}

// A Save As that succeeds closes the job and opens the saved file, and the
// job's windows, this one among them, are gone before it returns; one that
// fails after unloading them leaves no window to write into. Either way the
// window's own click ends without touching what is gone, and the main window
// is brought forward once on success.
TEST_F(TargetTest, SaveAsThatUnloadsTheWindowEndsCleanly)
{
    struct Case {
        bool saved;
        bool jobStays;   // the failed save left the job on its database
    } cases[] = {{true, false}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        const QString job = Globals().gJobDBPath;
        int shownMain = 0;
        TargetHosts().showMain = [&] { ++shownMain; };
        TargetHosts().saveAsJob = [&] {
            if (frmDispTgt* w = frmDispTgt::Loaded())
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!c.jobStays)
                Globals().gJobDBPath.clear();
            return c.saved;
        };
        QPointer<frmDispTgt> w = frmDispTgt::Load();
        ASSERT_FALSE(w.isNull());
        w->tbxJobComments->setPlainText("changed");
        w->cmdSaveAs->click();
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(frmDispTgt::Loaded(), nullptr);
        EXPECT_EQ(shownMain, c.saved ? 1 : 0);
        EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
        Globals().gJobDBPath = job;
        // A failed save puts the comments back, when the job is still there to hold them.
        db::Database d(job, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT Comments FROM information")->toString(),
                  c.saved || !c.jobStays ? QStringLiteral("changed") : QStringLiteral("first"));
        d.Close();
        db::Database rw(job, db::OpenMode::ReadWrite);
        rw.Exec("UPDATE information SET Comments = 'first'");
    }
}

}  // namespace
