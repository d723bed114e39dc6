#include "app/studies/windows/frmTV6Input.h"
#include "app/studies/windows/frmTV6Options.h"

#include "app/allocation/modStationList.h"
#include "app/contours/FMContourInfo.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/studies/StudyRecords.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/WidgetTree.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class StationEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetStudyRecords();
        modStationList::ResetForTests();
        modStationList::View().jobCentre = GeoPlace::Nad83(41.5f, -88.25f);
        modStationList::View().JobChan = 240;
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scopedMsg = std::make_unique<ScopedMsgBoxService>(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        scopedDialogs = std::make_unique<ScopedDialogService>(dialogs);
    }
    void TearDown() override
    {
        scopedDialogs.reset();
        scopedMsg.reset();
        SetSettingsStoreForTesting(nullptr);
        ResetStudyRecords();
    }
    // A pattern file whose one pattern is 0.5 everywhere but 1.0 at azimuth 0.
    QString PatternFile()
    {
        std::array<float, 360> p;
        p.fill(0.5f);
        p[0] = 1.0f;
        const QString path = tmp.filePath(QStringLiteral("dir.apf"));
        modFMdb::PutAntPat(path, 0, p);
        return path;
    }
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scopedMsg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> scopedDialogs;
};

// The relative field a station radiates on each bearing, 0 first, as the
// studies read it: the stored pattern turned by the station's rotation.
template <class Station>
std::array<float, 360> Radiated(const Station& st)
{
    FMContourInfo r;
    r.APat = st.Pattern;
    r.ant_rot = static_cast<std::int16_t>(std::lround(st.ant_rotation));
    r.ant = QStringLiteral("1");
    r.mERP = 1.0f;
    const std::array<float, 360> erp = ErpPerDegree(r);
    std::array<float, 360> field{};
    for (std::size_t b = 0; b < 360; ++b)
        field[b] = std::sqrt(erp[b]);
    return field;
}

// The editor's controls, captions, states, tab order and wiring for an FM
// and for a TV station, held against the copy kept beside this test.
TEST_F(StationEditor, WindowMakeUpStaysAsBuilt)
{
    QString tree;
    for (int type : {frmTV6Input::kTV6FM, frmTV6Input::kTV6TV}) {
        frmTV6Input w(type, false);
        tree += testutil::WidgetTree(&w);
    }
    EXPECT_EQ(tree.toStdString(),
              testutil::Golden(QStringLiteral(ORBALYX_TEST_DIR "/golden/frmTV6Input.txt"), tree).toStdString());
}

// The location is shown in the datum the map options show for the same stored
// text: another writer's "nad-83" showed the station's place shifted to NAD-27
// under a "NAD-83" the map options showed.
TEST_F(StationEditor, TheLocationIsInTheDatumTheMapOptionsShow)
{
    for (const char* stored : {"nad-83", "NAD83", " NAD-27", "NAD-27"}) {
        SCOPED_TRACE(stored);
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                           QString::fromLatin1(stored));
        const bool nad83 = storedflags::Read(storedflags::kDatumNAD83);
        frmTV6Input w(frmTV6Input::kTV6FM, false);
        EXPECT_EQ(w.fraLocation->title(), nad83 ? QStringLiteral("Location (NAD-83):") : QStringLiteral("Location (NAD-27):"));
        EXPECT_EQ(std::abs(w.LatLon->LatDDeg() - 41.5) < 1e-7, nad83) << w.LatLon->LatDDeg();
    }
}

TEST_F(StationEditor, OpeningFillsAnFMStationFromTheJobAndTheTVStationKeepsItsPlace)
{
    TV6DataEdit().FM.fac_callsign = QStringLiteral("WFMA");
    TV6DataEdit().FM.station_channel = 150;   // no FM channel: the job's is shown
    TV6DataEdit().FM.ERP = 3;
    TV6DataEdit().FM.rcamsl = 123.5f;
    struct Case {
        int type;
        bool fmPanel;
        double lat, lon;
    };
    for (const Case c : {Case{frmTV6Input::kTV6FM, true, 41.5, -88.25}, Case{frmTV6Input::kTV6TV, false, 0, 0}}) {
        frmTV6Input w(c.type, false);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Change Station Details:"));
        EXPECT_EQ(w.fraLocation->title(), QStringLiteral("Location (NAD-83):"));
        EXPECT_EQ(!w.frFMDat->isHidden(), c.fmPanel) << c.type;
        EXPECT_EQ(!w.frTVDat->isHidden(), !c.fmPanel) << c.type;
        const auto& st = c.type == frmTV6Input::kTV6FM ? w.TV6Work().FM.lat : w.TV6Work().TV.lat;
        EXPECT_DOUBLE_EQ(st, c.lat) << c.type;
        EXPECT_NEAR(w.LatLon->LatDDeg(), c.lat, 1e-6) << c.type;
        EXPECT_EQ(w.lblAntID->text(), QStringLiteral("Omni"));
    }
    frmTV6Input w(frmTV6Input::kTV6FM, false);
    // The job's channel 240 lies above the channels the study covers.
    EXPECT_EQ(w.DispChan->value(), 220);
    EXPECT_EQ(w.fraChan->title(), QStringLiteral("Channel 220 (91.9 MHz)"));
    EXPECT_EQ(w.TV6Work().FM.station_channel, 220);   // the station holds what is shown
    EXPECT_EQ(w.tbxID->text(), QStringLiteral("WFMA"));
    EXPECT_EQ(w.tbxERP->text(), QStringLiteral("3"));
    EXPECT_EQ(w.tbxAntAMSL->text(), QStringLiteral("123.5"));
    w.DispChan->setValue(221);
    EXPECT_EQ(w.TV6Work().FM.station_channel, 221);
    EXPECT_EQ(w.fraChan->title(), QStringLiteral("Channel 221 (92.1 MHz)"));
}

// The channel the editor opens on is the station's own, and the station holds
// it before any pick: a station typed in by hand has a channel for the study.
TEST_F(StationEditor, TheChannelShownIsTheStationsChannel)
{
    struct Case {
        int type;
        std::int16_t stored;
        std::int32_t job;
        int want;
    };
    const Case cases[] = {
        {frmTV6Input::kFMDU, 0, 229, 229},     // a new D/U station: the job's channel
        {frmTV6Input::kFMDU, 0, 203, 203},
        {frmTV6Input::kFMDU, 247, 229, 247},   // its own channel is kept
        {frmTV6Input::kTV6FM, 0, 229, 220},    // channel 6 study: only 201..220 apply
        {frmTV6Input::kTV6FM, 0, 200, 201},
        {frmTV6Input::kTV6FM, 0, 207, 207},
        {frmTV6Input::kTV6FM, 212, 229, 212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.stored << " " << c.job);
        ResetStudyRecords();
        modStationList::View().JobChan = c.job;
        if (c.type == frmTV6Input::kFMDU)
            gFMDUStudyEdit().Protected.station_channel = c.stored;
        else
            TV6DataEdit().FM.station_channel = c.stored;
        frmTV6Input w(c.type, true);
        EXPECT_EQ(w.DispChan->value(), c.want);
        const std::int16_t held =
            c.type == frmTV6Input::kFMDU ? w.DUWork().Protected.station_channel : w.TV6Work().FM.station_channel;
        EXPECT_EQ(held, c.want);
        // OK without touching a box hands the channel on.
        w.cmdSave_Click();
        EXPECT_EQ(c.type == frmTV6Input::kFMDU ? gFMDUStudyEdit().Protected.station_channel
                                                : TV6DataEdit().FM.station_channel,
                  c.want);
    }
}

// A station without a name opens as "User", the name the study then gives it.
TEST_F(StationEditor, AnUnnamedStationIsCalledUser)
{
    for (int type : {frmTV6Input::kTV6FM, frmTV6Input::kTV6TV, frmTV6Input::kFMDU}) {
        ResetStudyRecords();
        frmTV6Input w(type, false);
        EXPECT_EQ(w.tbxID->text(), QStringLiteral("User")) << type;
        w.cmdSave_Click();
        const QString& kept = type == frmTV6Input::kFMDU  ? gFMDUStudyEdit().Interfering.fac_callsign
                              : type == frmTV6Input::kTV6TV ? TV6DataEdit().TV.fac_callsign
                                                            : TV6DataEdit().FM.fac_callsign;
        EXPECT_EQ(kept, QStringLiteral("User")) << type;
    }
}

TEST_F(StationEditor, EditsGoToTheChosenDUStationOnlyOnOK)
{
    gFMDUStudy().Protected.fac_callsign = QStringLiteral("WPRT");
    gFMDUStudy().Protected.lat = 40;
    gFMDUStudy().Protected.lon = -100;
    gFMDUStudy().Protected.antenna_id = 77;
    gFMDUStudy().Protected.station_channel = 250;
    gFMDUStudy().Interfering.fac_callsign = QStringLiteral("WINT");
    const FMDUStudy_Type before = gFMDUStudy();
    gFMDUStudyEdit() = gFMDUStudy();
    {
        frmTV6Input w(frmTV6Input::kFMDU, true);
        EXPECT_EQ(w.lblAntID->text(), QStringLiteral("77"));
        EXPECT_EQ(w.DispChan->value(), 250);
        w.tbxERP->setText(QStringLiteral("4.5 kW"));
        emit w.tbxERP->textEdited(w.tbxERP->text());
        w.tbxAntAMSL->setText(QStringLiteral("abc"));
        emit w.tbxAntAMSL->textEdited(w.tbxAntAMSL->text());
        EXPECT_FLOAT_EQ(w.DUWork().Protected.ERP, 4.5f);
        EXPECT_FLOAT_EQ(w.DUWork().Protected.rcamsl, 0.0f);
        EXPECT_EQ(w.DUWork().Interfering.fac_callsign, QStringLiteral("WINT"));
        w.cmdCancel_Click();
    }
    EXPECT_FLOAT_EQ(gFMDUStudyEdit().Protected.ERP, before.Protected.ERP);
    {
        frmTV6Input w(frmTV6Input::kFMDU, false);
        w.tbxID->setText(QStringLiteral("KNEW"));
        emit w.tbxID->textEdited(w.tbxID->text());
        w.cmdSave_Click();
    }
    EXPECT_EQ(gFMDUStudyEdit().Interfering.fac_callsign, QStringLiteral("KNEW"));
    EXPECT_EQ(gFMDUStudyEdit().Protected.fac_callsign, QStringLiteral("WPRT"));
}

// OK reads the location's boxes by their captions: a bad one keeps the window
// open and keeps nothing; the equator and the 180th meridian are taken.
TEST_F(StationEditor, OKRefusesABadLocationNumberByTheBoxsName)
{
    enum Box { LatD, LatM, LatS, LonD, LonM, LonS };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {LatD, "-5", "Latitude degrees"},   {LatD, "91", "Latitude degrees"},    {LatD, "", "Latitude degrees"},
        {LatD, "1e309", "Latitude degrees"}, {LatD, "nan", "Latitude degrees"},
        {LatM, "60", "Latitude minutes"},   {LatS, "60", "Latitude seconds"},   {LonD, "181", "Longitude degrees"},
        {LonM, "-5", "Longitude minutes"},  {LonS, "99999999", "Longitude seconds"},
        {LatD, "0", nullptr},               {LonD, "180", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        gFMDUStudy().Protected.lat = 40;
        gFMDUStudy().Protected.lon = -100;
        gFMDUStudyEdit() = gFMDUStudy();
        frmTV6Input w(frmTV6Input::kFMDU, true);
        QLineEdit* const boxes[] = {w.LatLon->txtLatD, w.LatLon->txtLatM, w.LatLon->txtLatS,
                                    w.LatLon->txtLonD, w.LatLon->txtLonM, w.LatLon->txtLonS};
        boxes[c.box]->setText(QString::fromLatin1(c.text));
        const std::size_t told = msg->asked().size();
        w.cmdSave->click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), told + 1);
            EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String(c.named)))
                << msg->asked().back().text.toStdString();
            EXPECT_NE(w.result(), QDialog::Accepted);
            EXPECT_DOUBLE_EQ(gFMDUStudyEdit().Protected.lat, 40);
            EXPECT_DOUBLE_EQ(gFMDUStudyEdit().Protected.lon, -100);
        } else {
            EXPECT_EQ(msg->asked().size(), told);
            EXPECT_EQ(w.result(), QDialog::Accepted);
            if (c.box == LatD) {
                EXPECT_NEAR(gFMDUStudyEdit().Protected.lat, 0, 1e-9);
            } else {
                EXPECT_NEAR(std::abs(gFMDUStudyEdit().Protected.lon), 180, 1e-9);
            }
        }
    }
}

// OK reads the height, the power and the rotation typed by their captions: a
// bad one keeps the window open and keeps nothing; a good one is kept as
// read, the box's own unit after it allowed.
TEST_F(StationEditor, OKRefusesABadHeightPowerOrRotationByTheBoxsName)
{
    enum Box { AMSL, ERP, Rot };
    struct Case {
        int type;
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
        float kept;          // what the station holds after OK when taken
    };
    const Case cases[] = {
        {frmTV6Input::kTV6TV, AMSL, "-101", "Antenna AMSL", 0},
        {frmTV6Input::kTV6TV, AMSL, "", "Antenna AMSL", 0},
        {frmTV6Input::kTV6TV, AMSL, "abc", "Antenna AMSL", 0},
        {frmTV6Input::kFMDU, AMSL, "1e309", "Antenna AMSL", 0},
        {frmTV6Input::kFMDU, AMSL, "nan", "Antenna AMSL", 0},
        {frmTV6Input::kTV6FM, AMSL, "99999999", "Antenna AMSL", 0},
        {frmTV6Input::kTV6FM, AMSL, "300 ft", "Antenna AMSL", 0},
        // Just past the studies' antenna heights.
        {frmTV6Input::kFMDU, AMSL, "7000.5", "Antenna AMSL", 0},
        {frmTV6Input::kTV6TV, ERP, "-5", "ERP (kW)", 0},
        {frmTV6Input::kTV6TV, ERP, "0", "ERP (kW)", 0},
        {frmTV6Input::kFMDU, ERP, "", "ERP (kW)", 0},
        {frmTV6Input::kFMDU, ERP, "1e309", "ERP (kW)", 0},
        {frmTV6Input::kTV6FM, ERP, "nan", "ERP (kW)", 0},
        {frmTV6Input::kTV6FM, ERP, "100.5", "ERP (kW)", 0},
        {frmTV6Input::kFMDU, ERP, "4.5 MW", "ERP (kW)", 0},
        {frmTV6Input::kFMDU, ERP, "4.5 dBk", "ERP (kW)", 0},
        {frmTV6Input::kFMDU, Rot, "", "Antenna Rotation", 0},
        {frmTV6Input::kTV6FM, Rot, "nan", "Antenna Rotation", 0},
        {frmTV6Input::kTV6FM, Rot, "99999999", "Antenna Rotation", 0},
        {frmTV6Input::kTV6FM, Rot, "12.5", "Antenna Rotation", 0},
        {frmTV6Input::kTV6TV, AMSL, "-86", nullptr, -86},
        {frmTV6Input::kFMDU, AMSL, "1e3", nullptr, 1000},
        {frmTV6Input::kTV6FM, AMSL, "4300 m", nullptr, 4300},
        {frmTV6Input::kTV6TV, ERP, "4.5 kW", nullptr, 4.5f},
        {frmTV6Input::kFMDU, ERP, "100", nullptr, 100},
        {frmTV6Input::kFMDU, Rot, "-5", nullptr, 355},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box) + " of kind " + std::to_string(c.type));
        ResetStudyRecords();
        FMStudyStation_Type& du = gFMDUStudyEdit().Interfering;
        du.rcamsl = 250;
        du.ERP = 6;
        du.ant_rotation = 30;
        TV6DataEdit().FM = du;
        TV6DataEdit().TV.rcamsl = 250;
        TV6DataEdit().TV.ERP = 6;
        const FMDUStudy_Type duBefore = gFMDUStudyEdit();
        const TV6Int_Type tvBefore = TV6DataEdit();
        frmTV6Input w(c.type, false);
        QLineEdit* box = c.box == AMSL ? w.tbxAntAMSL : c.box == ERP ? w.tbxERP : w.tbxAntRot;
        box->setText(QString::fromLatin1(c.text));
        emit box->textEdited(box->text());
        const std::size_t told = msg->asked().size();
        w.cmdSave->click();
        float rcamsl = 0, erp = 0, rotation = 0;
        auto held = [&](const auto& st) {
            rcamsl = st.rcamsl;
            erp = st.ERP;
            rotation = st.ant_rotation;
        };
        if (c.type == frmTV6Input::kFMDU)
            held(gFMDUStudyEdit().Interfering);
        else if (c.type == frmTV6Input::kTV6TV)
            held(TV6DataEdit().TV);
        else
            held(TV6DataEdit().FM);
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), told + 1);
            EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String(c.named)))
                << msg->asked().back().text.toStdString();
            EXPECT_NE(w.result(), QDialog::Accepted);
            EXPECT_FLOAT_EQ(rcamsl, 250);
            EXPECT_FLOAT_EQ(erp, 6);
            EXPECT_EQ(gFMDUStudyEdit().Interfering.ant_rotation, duBefore.Interfering.ant_rotation);
            EXPECT_EQ(TV6DataEdit().FM.ant_rotation, tvBefore.FM.ant_rotation);
        } else {
            EXPECT_EQ(msg->asked().size(), told);
            EXPECT_EQ(w.result(), QDialog::Accepted);
            EXPECT_FLOAT_EQ(c.box == AMSL ? rcamsl : c.box == ERP ? erp : rotation, c.kept);
        }
    }
}

TEST_F(StationEditor, ChangeHorizontalTurnsTheFMPatternButNotTheTVOne)
{
    const QString file = PatternFile();
    struct Case {
        int type;
        const char* rotation;
        int peak;   // where azimuth 0 of the file lands
    };
    const Case cases[] = {{frmTV6Input::kTV6FM, "90", 90},  {frmTV6Input::kTV6FM, "360", 0},
                          {frmTV6Input::kTV6FM, "-360", 0}, {frmTV6Input::kTV6FM, "-90", 270},
                          {frmTV6Input::kTV6FM, "450", 90}, {frmTV6Input::kTV6TV, "90", 0}};
    for (const Case& c : cases) {
        frmTV6Input w(c.type, false);
        w.tbxAntRot->setText(QString::fromLatin1(c.rotation));
        dialogs->Queue(file);
        w.cmdEdit_Click();
        auto radiated = [&] {
            return c.type == frmTV6Input::kTV6TV ? Radiated(w.TV6Work().TV) : Radiated(w.TV6Work().FM);
        };
        EXPECT_FLOAT_EQ(radiated()[static_cast<std::size_t>(c.peak)], 1.0f) << c.rotation;
        EXPECT_FLOAT_EQ(radiated()[static_cast<std::size_t>((c.peak + 1) % 360)], 0.5f) << c.rotation;
        // Reset to Omni brings back 1.0 everywhere.
        w.cmdAntReset_Click();
        EXPECT_FLOAT_EQ(radiated()[static_cast<std::size_t>((c.peak + 1) % 360)], 1.0f);
        EXPECT_EQ(w.lblAntID->text(), QStringLiteral("Omni"));
    }
    // A cancelled dialog or a rotation that is no number leaves the station.
    frmTV6Input w(frmTV6Input::kTV6FM, false);
    dialogs->QueueCancel();
    w.cmdEdit_Click();
    w.tbxAntRot->setText(QStringLiteral("east"));
    w.cmdEdit_Click();
    EXPECT_EQ(msg->asked().size(), 1u);
    for (float v : w.TV6Work().FM.Pattern)
        ASSERT_FLOAT_EQ(v, 1.0f);
}

// A station's stored rotation is the one the box shows, and the pattern is
// turned by it once: as it was stored, after a new pattern is loaded at the
// rotation shown, and after the box is changed. The channel 6 station keeps
// its own rotation.
TEST_F(StationEditor, TheStoredRotationIsShownAndTurnsThePatternOnce)
{
    struct Shown {
        float stored;
        const char* text;
    };
    for (const Shown& c : {Shown{45, "045"}, Shown{-90, "270"}, Shown{360, "000"}, Shown{7.6f, "008"}}) {
        gFMDUStudyEdit().Interfering.ant_rotation = c.stored;
        frmTV6Input w(frmTV6Input::kFMDU, false);
        EXPECT_EQ(w.tbxAntRot->text(), QString::fromLatin1(c.text)) << c.stored;
    }

    const QString file = PatternFile();   // 1.0 at azimuth 0, 0.5 elsewhere
    FMStudyStation_Type& stored = gFMDUStudyEdit().Protected;
    stored.antenna_id = 7;
    stored.Pattern.fill(0.5f);
    stored.Pattern[0] = 1.0f;
    stored.ant_rotation = 45;
    auto peakOf = [](const FMStudyStation_Type& st) {
        const std::array<float, 360> r = Radiated(st);
        return static_cast<int>(std::max_element(r.begin(), r.end()) - r.begin());
    };
    {
        // Opened and confirmed: as it was.
        frmTV6Input w(frmTV6Input::kFMDU, true);
        w.cmdSave_Click();
        EXPECT_EQ(peakOf(gFMDUStudyEdit().Protected), 45);
    }
    {
        // A pattern loaded at the rotation shown.
        frmTV6Input w(frmTV6Input::kFMDU, true);
        dialogs->Queue(file);
        w.cmdEdit_Click();
        w.cmdSave_Click();
        EXPECT_EQ(peakOf(gFMDUStudyEdit().Protected), 45);
        EXPECT_FLOAT_EQ(gFMDUStudyEdit().Protected.ant_rotation, 45.0f);
    }
    {
        // The box changed; a text that is no number is refused at OK by the
        // box's name and keeps nothing, the number typed again is kept.
        frmTV6Input w(frmTV6Input::kFMDU, true);
        w.tbxAntRot->setText(QStringLiteral("120"));
        emit w.tbxAntRot->textEdited(w.tbxAntRot->text());
        w.tbxAntRot->setText(QStringLiteral("east"));
        emit w.tbxAntRot->textEdited(w.tbxAntRot->text());
        const std::size_t told = msg->asked().size();
        w.cmdSave_Click();
        ASSERT_EQ(msg->asked().size(), told + 1);
        EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String("Antenna Rotation")));
        EXPECT_EQ(peakOf(gFMDUStudyEdit().Protected), 45);
        w.tbxAntRot->setText(QStringLiteral("120"));
        emit w.tbxAntRot->textEdited(w.tbxAntRot->text());
        w.cmdSave_Click();
        EXPECT_EQ(peakOf(gFMDUStudyEdit().Protected), 120);
    }
    {
        // The channel 6 station: its pattern as the file gives it, at its
        // own rotation whatever the (hidden) box holds.
        TV6DataEdit().TV.ant_rotation = 30;
        frmTV6Input w(frmTV6Input::kTV6TV, false);
        w.tbxAntRot->setText(QStringLiteral("90"));
        dialogs->Queue(file);
        w.cmdEdit_Click();
        const std::array<float, 360> r = Radiated(w.TV6Work().TV);
        EXPECT_EQ(std::max_element(r.begin(), r.end()) - r.begin(), 30);
    }
}

TEST_F(StationEditor, APatternWithoutANumberSurvivesReopening)
{
    TV6DataEdit().FM.Pattern.fill(0.5f);
    TV6DataEdit().FM.antenna_id = 0;
    frmTV6Input w(frmTV6Input::kTV6FM, false);
    EXPECT_EQ(w.lblAntID->text(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(w.TV6Work().FM.Pattern[10], 0.5f);
}

TEST_F(StationEditor, OptionsAreStoredOnlyByOKAndBearingBoxesAskForAFile)
{
    {
        frmTV6Options d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
        for (QCheckBox* b : d.ckSetting)
            EXPECT_FALSE(b->isChecked());
        d.ckSetting[1]->setChecked(true);
        EXPECT_TRUE(dialogs->asked().empty());   // option 1 asks nothing
        dialogs->QueueCancel();
        d.ckSetting[3]->setChecked(true);
        ASSERT_EQ(dialogs->asked().size(), 1u);
        EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Read TV Bearings From File"));
        EXPECT_TRUE(d.ckSetting[3]->isChecked());   // a cancel leaves it checked
        d.cmdCancel_Click();
    }
    EXPECT_EQ(ReadTV6Options(), (std::array<int, 5>{0, 0, 0, 0, 0}));
    {
        frmTV6Options d;
        d.ckSetting[0]->setChecked(true);
        dialogs->QueueCancel();
        d.ckSetting[4]->setChecked(true);
        EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Read FM Bearings From File"));
        d.cmdOK_Click();
    }
    EXPECT_EQ(ReadTV6Options(), (std::array<int, 5>{1, 0, 0, 0, 1}));
    // Reopened with option 4 stored, the FM bearing dialog comes up at once.
    const std::size_t asked = dialogs->asked().size();
    dialogs->QueueCancel();
    frmTV6Options d;
    EXPECT_EQ(dialogs->asked().size(), asked + 1);
    EXPECT_TRUE(d.ckSetting[4]->isChecked());
}

}  // namespace
