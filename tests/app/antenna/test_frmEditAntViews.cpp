/*
 * Drives the antenna pattern editor window against a synthetic FM station and checks what the user
 * sees beside what lands in shared state. A test fills contourmgr::gPatternContour, and where
 * needed the contour group in ContourEngine and the stored settings, before it constructs
 * frmEditAnt, because the window takes its starting state from them. It then sets widget text and
 * calls the event handlers directly, and reads results from the widgets, from the window's model
 * and from the same global record, which is edited in place. Two fixtures share this work: the
 * base one pins settings and resets the engine around each test, and the derived one adds the
 * caller and program mode under which the automatic designer is offered.
 */
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/modEditAnt.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/ButtonsPressed.h"
#include "tests/testmain/WidgetTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

void EditAntSetting(const QString& section, const QString& key, const QString& value)
{
    // Values go to the real settings store under the application's title, so they outlast the test
    // that wrote them. A test that depends on a key has to write it before it constructs the
    // window.
    Settings().SaveSetting(Globals().AppTitle, section, key, value);
}

// An omni class A station whose contour the editor can recompute.
FMContourInfo Station()
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("*KAAA*"), 1001);
    c.Site = GeoPlace::Nad83(40, -100);
    c.ant = QStringLiteral("Omni");
    c.APat.fill(1.0f);
    c.mERP = 6;
    c.Ant_AMSL = 1100;
    c.Radial_HAT.fill(1000);
    c.dBu = 60;
    c.Chan = 250;
    // Patterns, heights and distances are uniform over all radials, so a difference between two
    // bearings after an edit comes from the edit itself. Tests use this by comparing one touched
    // bearing with an untouched one.
    c.numRads = 360;
    // Visible is a number used as a flag: -1 marks a shown contour here, and 0 hides the neighbour
    // in the contour view test.
    c.Visible = -1;
    c.Color = 0x0000FF;
    c.Adjacency = QStringLiteral("Protected");
    c.Dist_to_Cont.fill(28.0f);
    return c;
}

class frmEditAntViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("ForceFCC"), QStringLiteral("False"));
        // Five degrees per control fixes the index arithmetic used throughout: control 8 stands
        // for azimuth 8 * 5 = 40, and control 7 for azimuth 35.
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("iDegStep"), QStringLiteral("5"));
        // A background of 0 is black, which is what makes the edited contour's contrast colour
        // come out as 0xFFFFFF in the contour view test.
        EditAntSetting(QStringLiteral("Colors"), QStringLiteral("cBackground"), QStringLiteral("0"));
        EditAntSetting(QStringLiteral("Contour"), QStringLiteral("Con_LimitFreespace"), QStringLiteral("0"));
        // The engine's state is global, so it is reset before a test as well as after it; contours
        // left by another test would otherwise show up in the overlap list and on the map.
        ResetContourEngine();
    }
    void TearDown() override { ResetContourEngine(); }
};

}  // namespace

TEST_F(frmEditAntViews, StoredZeroTakesTheFloorAndTheRestIsKept)
{
    FMContourInfo c = Station();
    c.ant = QStringLiteral("77");
    c.APat.fill(0.8f);
    // A field of zero has no finite level, as 20 * log10(0) is minus infinity. The model therefore
    // holds 0.001, which is -60 dB, while a usable value such as 0.8 (about -1.94 dB) passes
    // through unchanged.
    c.APat[200] = 0.0f;
    contourmgr::gPatternContour() = c;
    frmEditAnt w;
    EXPECT_FLOAT_EQ(w.model.Field()[200], 0.001f);
    EXPECT_FLOAT_EQ(w.model.Field()[10], 0.8f);
    EXPECT_NEAR(w.model.PatternDB[10], 20 * std::log10(0.8f), 1e-4);
}

// The window's controls, captions, states, tab order and wiring as built for
// an omni station, held against the copy kept beside this test.
TEST_F(frmEditAntViews, WindowMakeUpStaysAsBuilt)
{
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    // The whole widget tree is compared as one text, so a changed caption, state, tab position or
    // connection shows up as a difference from the stored file. The directory macro must be a
    // string literal, since it is joined to the file name by adjacent-literal concatenation.
    const QString tree = testutil::WidgetTree(&w);
    EXPECT_EQ(tree.toStdString(),
              testutil::Golden(QStringLiteral(ORBALYX_TEST_DIR "/golden/frmEditAnt.txt"), tree).toStdString());
}

TEST_F(frmEditAntViews, GridListsEveryAzimuthAndFollowsEdits)
{
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    w.cmdShowGrid_Click();
    EXPECT_EQ(w.picFrame->currentWidget(), w.FGrid);
    EXPECT_FALSE(w.ShowReal);
    // Row number equals azimuth, so the rows run from 0 to 359. The count is asserted rather than
    // expected because the item() calls below return null for a row that does not exist, and their
    // results are dereferenced.
    ASSERT_EQ(w.FGrid->rowCount(), 360);
    EXPECT_EQ(w.FGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Bearing"));
    EXPECT_EQ(w.FGrid->horizontalHeaderItem(1)->text(), QStringLiteral("Field"));
    EXPECT_EQ(w.FGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Attenuation"));
    EXPECT_EQ(w.FGrid->item(7, 0)->text(), QStringLiteral("007"));
    EXPECT_EQ(w.FGrid->item(359, 0)->text(), QStringLiteral("359"));
    EXPECT_EQ(w.FGrid->item(40, 1)->text(), QStringLiteral("1.000"));
    w.tbxAttn[8]->setText(QStringLiteral("0.5"));  // azimuth 40 at 5 degrees per control
    // In Qt, setText does not emit editingFinished, so the test calls the validation handler
    // itself to commit the typed value. The edit must then reach the grid's field and attenuation
    // columns and the slider's tip: 20 * log10(0.5) is -6.02, shown as -6.0 dB.
    w.tbxAttn_Validate(8);
    EXPECT_EQ(w.FGrid->item(40, 1)->text(), QStringLiteral("0.500"));
    EXPECT_EQ(w.FGrid->item(40, 2)->text(), QStringLiteral("-6.0 dB"));
    EXPECT_EQ(w.sldAttn[8]->toolTip(), QStringLiteral("-6.0 dB"));
    EXPECT_EQ(w.sldAttn[7]->toolTip(), w.FGrid->item(35, 2)->text());
    // A slider sets no field the model refuses.
    EXPECT_GT(w.sldAttn[8]->minimum() / 100.0, editant::kRelativeField.least);
    // Slider positions are hundredths of relative field, hence the division by 100. The lower end
    // has to lie strictly above the model's least value, while the upper end may equal its
    // greatest.
    EXPECT_LE(w.sldAttn[8]->maximum() / 100.0, editant::kRelativeField.most);
}

TEST_F(frmEditAntViews, ContourViewRecomputesDrawsAndReadsOut)
{
    // The group holds the station's own copy and a hidden neighbour.
    ContourEngineState& s = ContourEngine();
    FMContourInfo other = Station();
    other.ID = MakeContourID(QStringLiteral("KBBB"), 1002);
    // Hidden, so it must not be drawn: the item count below is two, not three.
    other.Visible = 0;
    s.gContours = {Station(), other};
    s.gContourIndex = 1;
    contourmgr::gPatternContour() = Station();

    frmEditAnt w;
    w.resize(900, 700);
    // The edited contour stands out in the inverse of the black background.
    EXPECT_EQ(contourmgr::gPatternContour().Color, 0xFFFFFF);
    // Copied by value, because the record behind it is recomputed in place by the edits that
    // follow. Later checks measure against this unedited distance.
    const float before = contourmgr::gPatternContour().Dist_to_Cont[40];
    EXPECT_NEAR(before, 28, 0.6);  // class A: 6 kW, 100 m, 47 CFR 73.211(b)(1)

    w.cmdShowReal_Click();
    EXPECT_TRUE(w.ShowReal);
    EXPECT_EQ(w.picFrame->currentWidget(), w.pbAntP);
    EXPECT_FALSE(w.sliderScale->isHidden());
    EXPECT_EQ(w.MapScale, QStringLiteral("900000"));
    // Taking 567 twips to the centimetre, a kilometre is 56,700,000 twips. A view 5670 twips wide
    // is 10 cm, which at 1:900,000 covers 5670 * 900000 / 56700000 = 90 km.
    EXPECT_NEAR(w.pbAntP->frame.widthKm, w.pbAntP->WidthTwips() * 900000 / 56700000, 1e-9);
    // The tolerance leaves room for the rounding in 567 twips per centimetre; the exact figure is
    // nearer 566.93.
    EXPECT_NEAR(w.pbAntP->frame.kmPerMM, 0.9, 2e-4);  // one millimetre at 1:900,000
    ASSERT_EQ(w.pbAntP->items.size(), 2u);  // the visible copy, then the edited contour on top
    EXPECT_EQ(w.pbAntP->items.back().color, 0xFFFFFFu);
    EXPECT_EQ(w.pbAntP->items.back().outline.lineWidth, 3);
    EXPECT_TRUE(w.pbAntP->items.back().outline.dot.has_value());

    // A notch at azimuth 40 pulls the edited contour in on that bearing.
    w.tbxAttn[8]->setText(QStringLiteral("0.5"));
    w.tbxAttn_Validate(8);
    // A reference to the global record, so the checks after the rotation see the new distances
    // without fetching it again.
    const FMContourInfo& edited = contourmgr::gPatternContour();
    // Half the field is a quarter of the power, so 6 kW acts as 1.5 kW on this bearing. Bearing
    // 200 must stay where it was, which shows that the notch affects its own radial and not the
    // whole contour.
    EXPECT_LT(edited.Dist_to_Cont[40], before - 5);
    EXPECT_FLOAT_EQ(edited.Dist_to_Cont[200], before);
    EXPECT_EQ(edited.APat[40], 0.5f);

    // Rotation 90: antenna azimuth 40 now points at 130.
    w.tbxRotation->setText(QStringLiteral("90"));
    w.tbxRotation_Change();
    // The notch moves from 40 to 40 + 90 = 130, and bearing 40, now served by an unnotched part of
    // the pattern, returns to its first distance.
    EXPECT_LT(edited.Dist_to_Cont[130], before - 5);
    EXPECT_FLOAT_EQ(edited.Dist_to_Cont[40], before);

    // Read-out 10 km due east of the current contour's site.
    w.pbAntP_MouseMove(-10, 0);
    EXPECT_EQ(w.lblAz->text(), QStringLiteral("090"));
    EXPECT_EQ(w.lblMag->text(), QStringLiteral("1.000"));
    w.pbAntP_MouseMove(-10 * std::sin(130 * M_PI / 180), 10 * std::cos(130 * M_PI / 180));
    EXPECT_EQ(w.lblAz->text(), QStringLiteral("130"));
    // The read-out follows the rotated pattern: the 0.5 typed for antenna azimuth 40 is found at
    // bearing 130.
    EXPECT_EQ(w.lblMag->text(), QStringLiteral("0.500"));
    EXPECT_EQ(w.lbldB->text(), QStringLiteral("-6.0"));

    // The edge of the group's copy lies 28 km out: the hover tip names it.
    w.pbAntP_MouseMove(0, before);
    // The tip is set by the timer handler, called here directly so the test needs no event loop.
    // Half-way in, no contour edge is near, and the earlier tip has to be cleared rather than left
    // standing.
    w.Timer1_Timer();
    EXPECT_EQ(w.pbAntP->toolTip(), QStringLiteral("*KAAA*: Protected"));
    w.pbAntP_MouseMove(0, before / 2);
    w.Timer1_Timer();
    EXPECT_EQ(w.pbAntP->toolTip(), QString());

    // Double-click re-centres on the point under the mouse.
    w.pbAntP_DblClick();
    EXPECT_NEAR(w.pbAntP->frame.centerLat, w.MouseLat, 1e-12);
    EXPECT_GT(w.MapCenterLat, 40.1);

    // The scale slider: 1:18,000 at its minimum.
    w.sliderScale->setValue(5);
    // The scale text carries thousands separators once the slider sets it, though the initial
    // value was plain "900000"; code that reads MapScale has to accept both forms.
    EXPECT_EQ(w.MapScale, QStringLiteral("18,000"));
    EXPECT_EQ(w.sliderScale->toolTip(), QStringLiteral("1:18,000"));
    EXPECT_NEAR(w.pbAntP->frame.kmPerMM, 0.018, 4e-6);

    w.cmdShowPattern_Click();
    EXPECT_FALSE(w.ShowReal);
    EXPECT_TRUE(w.sliderScale->isHidden());
    EXPECT_EQ(w.picFrame->currentWidget(), w.qvXAntDisp1);
    // The same offset gave bearing 130 while the contour view was open.
    w.pbAntP_MouseMove(-10 * std::sin(130 * M_PI / 180), 10 * std::cos(130 * M_PI / 180));
    EXPECT_EQ(w.lblAz->text(), QStringLiteral("000"));  // no read-out outside the contour view

    // OK keeps the edited pattern and renames it, but the contrast colour was for display only and
    // must not stay in the record.
    w.cmdExit_Click();
    EXPECT_EQ(contourmgr::gPatternContour().Color, 0x0000FF);  // colour back on OK
    EXPECT_EQ(contourmgr::gPatternContour().ant, QStringLiteral("Edited Pattern"));
}

TEST_F(frmEditAntViews, CancelGivesBackDistancesAndColour)
{
    contourmgr::gPatternContour() = Station();
    // Taken before the window exists, because opening it already changes the record's colour.
    const FMContourInfo start = contourmgr::gPatternContour();
    frmEditAnt w;
    w.cmdShowReal_Click();
    w.tbxAttn[8]->setText(QStringLiteral("0.2"));
    w.tbxAttn_Validate(8);
    // Confirms that the edit really moved the contour; without it, the equality after Cancel would
    // also hold if nothing had happened.
    EXPECT_NE(contourmgr::gPatternContour().Dist_to_Cont, start.Dist_to_Cont);
    w.cmdCancel_Click();
    EXPECT_EQ(contourmgr::gPatternContour().Dist_to_Cont, start.Dist_to_Cont);
    EXPECT_EQ(contourmgr::gPatternContour().Color, start.Color);
    EXPECT_EQ(contourmgr::gPatternContour().ant, QStringLiteral("Omni"));
}

namespace {

// A fixed 360-radial contour of radius km about (lat, lon).
FMContourInfo Ring(const QString& name, double lat, double lon, float km)
{
    FMContourInfo c = Station();
    // The ID differs from Station's 1001, so the ring counts as another station and can be offered
    // as the one to design against.
    c.ID = MakeContourID(name, 2002);
    c.Site = GeoPlace::Nad83(lat, lon);
    c.Dist_to_Cont.fill(km);
    c.Adjacency = QStringLiteral("Interfering");
    return c;
}

bool InsideRing(const FMContourInfo& ring, double lat, double lon)
{
    double d = 0, b = 0;
    GeoCalc::Instance().RangeBearing(ring.Site.Lat(), lon, lat, ring.Site.Lon(), d, b);
    // Radial 0 stands for all of them, which holds only for contours of equal radius such as those
    // Ring builds; the bearing is computed but not used. A point exactly on the edge counts as
    // outside.
    return d < ring.Dist_to_Cont[0];
}

class frmEditAntDesigner : public frmEditAntViews {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so its settings and engine reset are in place before the
        // caller and program mode are added. TearDown undoes this in the opposite order.
        frmEditAntViews::SetUp();
        Globals().gCallingForm = QStringLiteral("frmEditContour");
        Globals().gProgramMode = ModeFM;
    }
    void TearDown() override
    {
        Globals().gCallingForm.clear();
        frmEditAntViews::TearDown();
    }
};

}  // namespace

TEST_F(frmEditAntDesigner, OfferedToTheContourEditorOnlyWithoutTheEditedContour)
{
    ContourEngine().gContours = {Station(), Ring(QStringLiteral("KBBB"), 40, -99.6, 20)};
    contourmgr::gPatternContour() = Station();
    {
        frmEditAnt w;
        EXPECT_TRUE(w.optAdjustmentMethod[1]->isEnabled());
        // One blank entry plus KBBB. The edited station is in the group too but is left out of the
        // list, so index 1 is the first real station in the tests that follow.
        ASSERT_EQ(w.cbxOverlap->count(), 2);
        EXPECT_EQ(w.cbxOverlap->itemText(0), QString());
        EXPECT_EQ(w.cbxOverlap->itemText(1), QStringLiteral("KBBB - Interfering"));
        EXPECT_EQ(w.lblAdjust->text(), QStringLiteral("*KAAA* Protected"));
        EXPECT_EQ(w.lblAuto->text(), QStringLiteral("Waiting for Configuration."));
    }
    // The caller is read when a window is built, so the first window is closed by its scope and a
    // second one is constructed after the change.
    Globals().gCallingForm = QStringLiteral("frmEditTVContour");
    frmEditAnt w;
    EXPECT_FALSE(w.optAdjustmentMethod[1]->isEnabled());
    EXPECT_EQ(w.cbxOverlap->count(), 0);
}

TEST_F(frmEditAntDesigner, ExcludeKeepsEveryBearingClearInOneUndoStep)
{
    // KBBB's 20 km contour, 40 km east, overlaps KAAA's 28 km contour.
    double lat = 0, lon = 0;
    // The point comes back through the third and fourth arguments; distance in kilometres and
    // bearing in degrees follow. The radii add to 28 + 20 = 48 km against a spacing of 40 km, an
    // overlap of 8 km on the line between the stations.
    GeoCalc::Instance().DestinationPoint(40, -100, lat, lon, 40, 90);
    const FMContourInfo other = Ring(QStringLiteral("KBBB"), lat, lon, 20);
    ContourEngine().gContours = {Station(), other};
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    w.optAdjustmentMethod[1]->click();
    EXPECT_TRUE(w.fraAutoAdjust->isVisibleTo(&w));
    w.cbxOverlap->setCurrentIndex(1);
    w.cbxFCCDesign->setChecked(true);
    w.chkFCC->setChecked(true);
    w.chkFCC_Click();
    w.tbxClearBy->setText(QStringLiteral("0.5"));
    // A copy, since the model's field changes during the run; it serves both the check that
    // nothing was raised and the final undo.
    const auto before = w.model.Field();
    const int depth = w.model.UndoDepth();
    w.cmdAutoAdjust_Click();
    EXPECT_EQ(w.lblAuto->text(), QStringLiteral("Done"));
    // The run changes many azimuths but has to count as one undo step, so that a single Undo gives
    // back the whole starting pattern.
    EXPECT_EQ(w.model.UndoDepth(), depth + 1);
    // A run works at one degree per control, so the step must be back at the stored 5 when it
    // ends; otherwise control indexes would map to the wrong azimuths.
    EXPECT_EQ(w.model.DegStep, 5);
    const FMContourInfo& rec = contourmgr::gPatternContour();
    // Due east the ring's near edge is 40 - 20 = 20 km away, and the 0.5 km clearance leaves at
    // most about 19.5 km.
    EXPECT_LT(rec.Dist_to_Cont[90], 20.0f);  // pulled back on the bearing of the other station
    for (int i = 0; i < 360; ++i) {
        EXPECT_LE(w.model.Field()[i], before[i]) << i;  // nothing raised
        double plat = 0, plon = 0;
        // Each radial is extended by the requested clearance less 0.01 km for rounding, and the
        // end point must lie outside the ring. This tests the clearance as distance between
        // contours, not merely along the bearing to the other station.
        GeoCalc::Instance().DestinationPoint(rec.Site.Lat(), rec.Site.Lon(), plat, plon, rec.Dist_to_Cont[i] + 0.5 - 0.01, i);
        EXPECT_FALSE(InsideRing(other, plat, plon)) << i;
    }
    EXPECT_FLOAT_EQ(w.model.Field()[270], 1.0f);  // far side untouched
    EXPECT_TRUE(editant::PassFCC(w.model.Field(), true));
    for (int i = 0; i < 360; ++i) {
        // Adding 359 modulo 360 gives the previous azimuth without a negative index: for 0 it is
        // 359, so the step across north is checked as well. At 0.195 dB per degree the level can
        // change by at most 1.95 dB over ten degrees.
        EXPECT_LE(std::abs(w.model.PatternDB[i] - w.model.PatternDB[(i + 359) % 360]), 0.195f + 1e-4f) << i;
        EXPECT_GE(w.model.PatternDB[i], -15.0f - 1e-4f) << i;
    }
    w.cmdUnDo_Click();
    EXPECT_EQ(w.model.Field(), before);
}

TEST_F(frmEditAntDesigner, BeginAndStopBearingsAreHonoured)
{
    double lat = 0, lon = 0;
    GeoCalc::Instance().DestinationPoint(40, -100, lat, lon, 40, 90);
    ContourEngine().gContours = {Ring(QStringLiteral("KBBB"), lat, lon, 20)};
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    w.cbxOverlap->setCurrentIndex(1);
    w.cbxFCCDesign->setChecked(false);
    w.chkFCC->setChecked(false);
    // With FCC checking and the FCC design limits both off, the field may drop abruptly at the
    // edges of the range, so the bearings next to it can stay at exactly 1.
    w.chkFCC_Click();
    w.tbxFromRadial->setText(QStringLiteral("95"));
    w.tbxToRadial->setText(QStringLiteral("100"));
    w.cmdAutoAdjust_Click();
    for (int i = 0; i < 360; ++i) {
        // Both ends are included. The ring also overlaps outside this range: at bearing 90 its
        // edge is 20 km out, against a 28 km contour. Those untouched bearings are therefore held
        // back by the two boxes and not by a lack of overlap.
        if (i >= 95 && i <= 100)
            EXPECT_LT(w.model.Field()[i], 1.0f) << i;
        else
            EXPECT_FLOAT_EQ(w.model.Field()[i], 1.0f) << i;
    }
}

TEST_F(frmEditAntDesigner, RefusalsChangeNothing)
{
    double lat = 0, lon = 0;
    GeoCalc::Instance().DestinationPoint(40, -100, lat, lon, 40, 90);
    double farLat = 0, farLon = 0;
    GeoCalc::Instance().DestinationPoint(40, -100, farLat, farLon, 200, 90);
    struct Case {
        FMContourInfo other;
        bool exclude;
        bool fccDefaults;
        QString maxGain;
        int item;
        QString message;  // empty: no message
    };
    // In order: 200 km apart exceeds 28 + 20, so there is no overlap; a 60 km ring covers a
    // station 40 km away; the inclusion mode needs the station inside the ring, but 40 km is
    // beyond 20; a maximum of -20 lies below the minimum of -15; and the blank list entry names no
    // station, so the run ends without a message.
    const Case cases[] = {
        {Ring(QStringLiteral("KFAR"), farLat, farLon, 20), true, true, QStringLiteral("0"), 1,
         QStringLiteral("The contours do not overlap.")},
        {Ring(QStringLiteral("KBIG"), lat, lon, 60), true, true, QStringLiteral("0"), 1,
         QStringLiteral("The station to be adjusted is within the other station's contour!")},
        {Ring(QStringLiteral("KBBB"), lat, lon, 20), false, true, QStringLiteral("0"), 1,
         QStringLiteral("The station to be adjusted is outside the other stations contour!")},
        {Ring(QStringLiteral("KBBB"), lat, lon, 20), true, false, QStringLiteral("-20"), 1,
         QStringLiteral("Invalid Antenna Limits.")},
        {Ring(QStringLiteral("KBBB"), lat, lon, 20), true, true, QStringLiteral("0"), 0, QString()},
    };
    for (const Case& c : cases) {
        ContourEngine().gContours = {c.other};
        contourmgr::gPatternContour() = Station();
        auto script = std::make_shared<ScriptedMsgBoxService>();
        // Installed before the window and destroyed after it, so every message the window raises
        // goes to the script instead of opening a real box that would block the test.
        ScopedMsgBoxService scoped(script);
        frmEditAnt w;
        w.optAdjust[c.exclude ? 0 : 1]->click();
        w.cbxFCCDesign->setChecked(c.fccDefaults);
        w.tbxAntMaxGain->setText(c.maxGain);
        w.tbxAntMinGain->setText(QStringLiteral("-15"));
        w.cbxOverlap->setCurrentIndex(c.item);
        const auto before = w.model.Field();
        const int depth = w.model.UndoDepth();
        // Queued in each case, even the one that expects no message; what was really shown is
        // judged by asked().
        script->QueueAnswer(vbOK);
        w.cmdAutoAdjust_Click();
        // The status reads Done after a refusal too, so it tells that the run has ended, not that
        // the pattern was changed. The unchanged field and undo depth below are what show the
        // refusal.
        EXPECT_EQ(w.lblAuto->text(), QStringLiteral("Done")) << c.message.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script->asked().empty());
        } else {
            ASSERT_EQ(script->asked().size(), 1u) << c.message.toStdString();
            EXPECT_EQ(script->asked().front().text, c.message);
        }
        EXPECT_EQ(w.model.Field(), before);
        EXPECT_EQ(w.model.UndoDepth(), depth);
    }
}

// A gain maximum below the minimum, stored in the settings or typed into the
// designer's boxes, is no range: the stored pair leaves the FCC's own limits
// in force, the typed one is refused by its message, and a level typed after
// either is held to the limits in force (a crossed pair held it to the
// maximum, below the minimum).
TEST_F(frmEditAntDesigner, CrossedGainLimitsAreRefusedAndLaterEditsKeepTheirLevel)
{
    struct Case {
        const char* storedMax;   // in the settings when the window opens
        const char* typedMax;    // nullptr: the designer is not run
    };
    // The first case crosses the limits in the stored settings, with -20 as maximum over -15 as
    // minimum. The second stores a valid range and crosses it by typing.
    const Case cases[] = {{"-20", nullptr}, {"0", "-20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storedMax) + " / " + (c.typedMax ? c.typedMax : "-"));
        // Overrides the False written by the fixture, so that gain limits apply to the level typed
        // later.
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("ForceFCC"), QStringLiteral("True"));
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("AntMaxGain"), QString::fromLatin1(c.storedMax));
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("AntMinGain"), QStringLiteral("-15"));
        double lat = 0, lon = 0;
        GeoCalc::Instance().DestinationPoint(40, -100, lat, lon, 40, 90);
        ContourEngine().gContours = {Ring(QStringLiteral("KBBB"), lat, lon, 20)};
        contourmgr::gPatternContour() = Station();
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        frmEditAnt w;
        if (c.typedMax) {
            w.cbxOverlap->setCurrentIndex(1);
            // Clearing this box opens the limit boxes and makes the designer use the typed pair
            // rather than the FCC's.
            w.cbxFCCDesign->setChecked(false);
            w.tbxAntMaxGain->setText(QString::fromLatin1(c.typedMax));
            w.tbxAntMinGain->setText(QStringLiteral("-15"));
            script->QueueAnswer(vbOK);
            w.cmdAutoAdjust_Click();
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_EQ(script->asked().front().text, QStringLiteral("Invalid Antenna Limits."));
        }
        EXPECT_LE(w.model.limits.AntGain_dB.least, w.model.limits.AntGain_dB.most);
        const int az = w.model.AzimuthOf(8);
        w.tbxAttn[8]->setText(QStringLiteral("0.5"));
        w.tbxAttn_Validate(8);
        // Half field is -6.02 dB, well inside a range of -15 to 0, so it must be kept as typed.
        // Held to a maximum of -20 dB it would have become a field of 0.1.
        EXPECT_NEAR(w.model.PatternDB[std::size_t(az)], 20.0 * std::log10(0.5), 1e-3);
        EXPECT_NEAR(w.model.Field()[std::size_t(az)], 0.5f, 1e-4);
    }
    // The fixture does not write this key, so the crossed value is replaced here before it can
    // reach a later test's window.
    EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("AntMaxGain"), QStringLiteral("0"));
}

TEST_F(frmEditAntDesigner, AutochangeClampsAndWrapsItsArguments)
{
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    w.chkFCC->setChecked(false);
    w.chkFCC_Click();
    // At this step a control index and an azimuth are the same number, so each case touches just
    // the cell it names.
    w.model.DegStep = 1;  // as during a run: one degree per control
    const struct {
        int az;
        float value;
        int at;
        float stored;
    } cases[] = {{10, 12.0f, 10, 10.0f}, {20, 0.0f, 20, 0.00001f}, {365, 0.5f, 5, 0.5f}, {-1, 0.25f, 359, 0.25f}};
    // Values are held to 0.00001 through 10, so 12 becomes 10 and 0 becomes 0.00001. Azimuths
    // wrap: 365 becomes 5 and -1 becomes 359. The model and the global record must both receive
    // the result, as the contour is computed from the record.
    for (const auto& c : cases) {
        w.autochange(c.az, c.value);
        EXPECT_FLOAT_EQ(w.model.Field()[c.at], c.stored) << c.az;
        EXPECT_FLOAT_EQ(contourmgr::gPatternContour().APat[c.at], c.stored) << c.az;
    }
}

// The FCC's own limits close the three limit boxes; the user's own open them.
TEST_F(frmEditAntDesigner, FccDefaultLimitsCloseTheLimitBoxes)
{
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    // Going back to true checks that the boxes close again after having been open, whatever state
    // the window started in.
    for (const bool fcc : {true, false, true}) {
        w.cbxFCCDesign->setChecked(fcc);
        EXPECT_EQ(w.fraAntGain->isEnabled(), !fcc) << fcc;
        EXPECT_EQ(w.fraGainChange->isEnabled(), !fcc) << fcc;
        EXPECT_EQ(w.tbxAntMaxGain->isEnabled(), !fcc) << fcc;
        EXPECT_EQ(w.tbxGainChange->isEnabled(), !fcc) << fcc;
    }
}

// Each load starts in the stored adjustment method, whose panel takes the
// place of the other; the choice made in the window is not stored, and a
// designer that is not offered (the TV contour editor) is never shown.
TEST_F(frmEditAntDesigner, StoredMethodChoosesThePanelAtLoad)
{
    struct Case {
        const char* caller;
        const char* stored;
        bool designerShown;
    };
    // The designer needs both conditions: a caller it is offered to and a stored method of 1. The
    // last case has the method but not the caller.
    const Case cases[] = {
        {"frmEditContour", "1", true},
        {"frmEditContour", "0", false},
        {"frmTVEditContour", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caller) + " " + c.stored);
        Globals().gCallingForm = QString::fromLatin1(c.caller);
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("iAdjMethod"), QString::fromLatin1(c.stored));
        contourmgr::gPatternContour() = Station();
        {
            frmEditAnt w;
            EXPECT_EQ(w.fraAutoAdjust->isVisibleTo(&w), c.designerShown);
            EXPECT_EQ(w.fraManualAdjust->isVisibleTo(&w), !c.designerShown);
            EXPECT_EQ(w.fraManualControls->isVisibleTo(&w), !c.designerShown);
            EXPECT_EQ(w.optAdjustmentMethod[1]->isChecked(), c.designerShown);
            // The other method chosen by hand swaps the panels.
            const int other = c.designerShown ? 0 : 1;
            // Where the designer is not offered its button is disabled, and the swap cannot be
            // tried.
            if (w.optAdjustmentMethod[other]->isEnabled()) {
                w.optAdjustmentMethod[other]->click();
                EXPECT_EQ(w.fraAutoAdjust->isVisibleTo(&w), other == 1);
                EXPECT_EQ(w.fraManualAdjust->isVisibleTo(&w), other == 0);
            }
            w.cmdCancel_Click();
            w.close();
        }
        // Read after the window has been cancelled, closed and destroyed, so a write made at any
        // of those points would be noticed. The stored method must still be the one set before
        // loading, although the other was clicked.
        EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("iAdjMethod"),
                                        QString()),
                  QString::fromLatin1(c.stored));
    }
}

// Return in a box is the editor's OK, not "Pattern"'s, its first button.
TEST_F(frmEditAntViews, ReturnInABoxPressesOk)
{
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    // The window is shown first because a widget in a hidden window does not hold the keyboard
    // focus.
    w.show();
    w.tbxRotation->setFocus(Qt::TabFocusReason);
    // The whole list is compared, so Return must press OK and no other button along with it.
    EXPECT_EQ(ButtonsPressed(&w, w.tbxRotation, Qt::Key_Return), QStringList{QStringLiteral("OK")});
}
