#include "app/antenna/frmEditAnt.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

void EditAntSetting(const QString& section, const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, section, key, value);
}

// An omni class A station whose contour the editor can recompute.
FMContourInfo Station()
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("*KAAA*"), 1001);
    c.Lat = 40;
    c.Lon = -100;
    c.ant = QStringLiteral("Omni");
    c.APat.fill(1.0f);
    c.mERP = 6;
    c.Ant_AMSL = 1100;
    c.Radial_HAT.fill(1000);
    c.dBu = 60;
    c.Chan = 250;
    c.numRads = 360;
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
        EditAntSetting(QStringLiteral("EditAnt"), QStringLiteral("iDegStep"), QStringLiteral("5"));
        EditAntSetting(QStringLiteral("Colors"), QStringLiteral("cBackground"), QStringLiteral("0"));
        EditAntSetting(QStringLiteral("Contour"), QStringLiteral("Con_LimitFreespace"), QStringLiteral("0"));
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
    c.APat[200] = 0.0f;
    contourmgr::gPatternContour() = c;
    frmEditAnt w;
    EXPECT_FLOAT_EQ(w.model.Field()[200], 0.001f);
    EXPECT_FLOAT_EQ(w.model.Field()[10], 0.8f);
    EXPECT_NEAR(w.model.PatternDB[10], 20 * std::log10(0.8f), 1e-4);
}

TEST_F(frmEditAntViews, GridListsEveryAzimuthAndFollowsEdits)
{
    contourmgr::gPatternContour() = Station();
    frmEditAnt w;
    w.cmdShowGrid_Click();
    EXPECT_EQ(w.picFrame->currentWidget(), w.FGrid);
    EXPECT_FALSE(w.ShowReal);
    ASSERT_EQ(w.FGrid->rowCount(), 360);
    EXPECT_EQ(w.FGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Bearing"));
    EXPECT_EQ(w.FGrid->horizontalHeaderItem(1)->text(), QStringLiteral("Field"));
    EXPECT_EQ(w.FGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Attenuation"));
    EXPECT_EQ(w.FGrid->item(7, 0)->text(), QStringLiteral("007"));
    EXPECT_EQ(w.FGrid->item(359, 0)->text(), QStringLiteral("359"));
    EXPECT_EQ(w.FGrid->item(40, 1)->text(), QStringLiteral("1.000"));
    w.tbxAttn[8]->setText(QStringLiteral("0.5"));  // azimuth 40 at 5 degrees per control
    w.tbxAttn_Validate(8);
    EXPECT_EQ(w.FGrid->item(40, 1)->text(), QStringLiteral("0.500"));
    EXPECT_EQ(w.FGrid->item(40, 2)->text(), QStringLiteral("-6.0 dB"));
    EXPECT_EQ(w.sldAttn[8]->toolTip(), QStringLiteral("-6.0 dB"));
    EXPECT_EQ(w.sldAttn[7]->toolTip(), w.FGrid->item(35, 2)->text());
}

TEST_F(frmEditAntViews, ContourViewRecomputesDrawsAndReadsOut)
{
    // The group holds the station's own copy and a hidden neighbour.
    ContourEngineState& s = ContourEngine();
    FMContourInfo other = Station();
    other.ID = MakeContourID(QStringLiteral("KBBB"), 1002);
    other.Visible = 0;
    s.gContours = {Station(), other};
    s.gContourIndex = 1;
    contourmgr::gPatternContour() = Station();

    frmEditAnt w;
    w.resize(900, 700);
    // The edited contour stands out in the inverse of the black background.
    EXPECT_EQ(contourmgr::gPatternContour().Color, 0xFFFFFF);
    const float before = contourmgr::gPatternContour().Dist_to_Cont[40];
    EXPECT_NEAR(before, 28, 0.6);  // class A: 6 kW, 100 m, 47 CFR 73.211(b)(1)

    w.cmdShowReal_Click();
    EXPECT_TRUE(w.ShowReal);
    EXPECT_EQ(w.picFrame->currentWidget(), w.pbAntP);
    EXPECT_FALSE(w.sliderScale->isHidden());
    EXPECT_EQ(w.MapScale, QStringLiteral("900000"));
    EXPECT_NEAR(w.pbAntP->frame.widthKm, w.pbAntP->WidthTwips() * 900000 / 56700000, 1e-9);
    EXPECT_NEAR(w.pbAntP->frame.kmPerMM, 0.9, 2e-4);  // one millimetre at 1:900,000
    ASSERT_EQ(w.pbAntP->items.size(), 2u);  // the visible copy, then the edited contour on top
    EXPECT_EQ(w.pbAntP->items.back().color, 0xFFFFFFu);
    EXPECT_EQ(w.pbAntP->items.back().outline.lineWidth, 3);
    EXPECT_TRUE(w.pbAntP->items.back().outline.dot.has_value());

    // A notch at azimuth 40 pulls the edited contour in on that bearing.
    w.tbxAttn[8]->setText(QStringLiteral("0.5"));
    w.tbxAttn_Validate(8);
    const FMContourInfo& edited = contourmgr::gPatternContour();
    EXPECT_LT(edited.Dist_to_Cont[40], before - 5);
    EXPECT_FLOAT_EQ(edited.Dist_to_Cont[200], before);
    EXPECT_EQ(edited.APat[40], 0.5f);

    // Rotation 90: antenna azimuth 40 now points at 130.
    w.tbxRotation->setText(QStringLiteral("90"));
    w.tbxRotation_Change();
    EXPECT_LT(edited.Dist_to_Cont[130], before - 5);
    EXPECT_FLOAT_EQ(edited.Dist_to_Cont[40], before);

    // Read-out 10 km due east of the current contour's site.
    w.pbAntP_MouseMove(-10, 0);
    EXPECT_EQ(w.lblAz->text(), QStringLiteral("090"));
    EXPECT_EQ(w.lblMag->text(), QStringLiteral("1.000"));
    w.pbAntP_MouseMove(-10 * std::sin(130 * M_PI / 180), 10 * std::cos(130 * M_PI / 180));
    EXPECT_EQ(w.lblAz->text(), QStringLiteral("130"));
    EXPECT_EQ(w.lblMag->text(), QStringLiteral("0.500"));
    EXPECT_EQ(w.lbldB->text(), QStringLiteral("-6.0"));

    // The edge of the group's copy lies 28 km out: the hover tip names it.
    w.pbAntP_MouseMove(0, before);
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
    EXPECT_EQ(w.MapScale, QStringLiteral("18,000"));
    EXPECT_EQ(w.sliderScale->toolTip(), QStringLiteral("1:18,000"));
    EXPECT_NEAR(w.pbAntP->frame.kmPerMM, 0.018, 4e-6);

    w.cmdShowPattern_Click();
    EXPECT_FALSE(w.ShowReal);
    EXPECT_TRUE(w.sliderScale->isHidden());
    EXPECT_EQ(w.picFrame->currentWidget(), w.qvXAntDisp1);
    w.pbAntP_MouseMove(-10 * std::sin(130 * M_PI / 180), 10 * std::cos(130 * M_PI / 180));
    EXPECT_EQ(w.lblAz->text(), QStringLiteral("000"));  // no read-out outside the contour view

    w.cmdExit_Click();
    EXPECT_EQ(contourmgr::gPatternContour().Color, 0x0000FF);  // colour back on OK
    EXPECT_EQ(contourmgr::gPatternContour().ant, QStringLiteral("Edited Pattern"));
}

TEST_F(frmEditAntViews, CancelGivesBackDistancesAndColour)
{
    contourmgr::gPatternContour() = Station();
    const FMContourInfo start = contourmgr::gPatternContour();
    frmEditAnt w;
    w.cmdShowReal_Click();
    w.tbxAttn[8]->setText(QStringLiteral("0.2"));
    w.tbxAttn_Validate(8);
    EXPECT_NE(contourmgr::gPatternContour().Dist_to_Cont, start.Dist_to_Cont);
    w.cmdCancel_Click();
    EXPECT_EQ(contourmgr::gPatternContour().Dist_to_Cont, start.Dist_to_Cont);
    EXPECT_EQ(contourmgr::gPatternContour().Color, start.Color);
    EXPECT_EQ(contourmgr::gPatternContour().ant, QStringLiteral("Omni"));
}
