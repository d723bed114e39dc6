// The radial picker, HAAT through it, the site elevation dialog and the
// radial profile window, driven offscreen.
#include "tests/app/terrain/TerrainFixture.h"

#include "app/core/windows/DecimalCommaGuard.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "app/terrain/windows/HaatDialog.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "app/terrain/windows/frmRadProfile.h"
#include "app/terrain/windows/frmTRough.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/geodata/TerrainReader.h"
#include "tests/testmain/VoidRowTile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTableWidget>

#include <stdexcept>
#include <string_view>

using namespace modPropagation;

namespace {

constexpr double kLat = 40.0, kLon = -105.0;

class DialogTest : public TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        ResetTerrainUi();
        TerrainUi().jobCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(kLat, kLon)); };
        TerrainUi().proposedClass = [this] { return proposedClass; };
        Set("Con_CalcMeth", "1");
    }
    void TearDown() override
    {
        frmPickRadials::ModalDriverForTesting() = nullptr;
        frmHAAT::ModalDriverForTesting() = nullptr;
        frmRadProfile::ModalDriverForTesting() = nullptr;
        ResetTerrainUi();
        TerrainTest::TearDown();
    }
    // Flat terrain at one height on every source the tests read.
    std::shared_ptr<FunctionGrid> Flat(double h)
    {
        Install(1, 30, [h](double, double) { return std::optional<double>(h); });
        return Install(2, 3, [h](double, double) { return std::optional<double>(h); });
    }
    float RunPicker(const std::function<void(frmPickRadials&)>& driver, std::int16_t n = 8)
    {
        frmPickRadials::ModalDriverForTesting() = driver;
        auto reader = TerrainReaderFor(2);
        std::array<HATRadInfo, 12> rads{};
        return HAT_N_Rads(kLat, kLon, *reader, n, rads);
    }
    QString proposedClass;
};

}  // namespace

TEST_F(DialogTest, PickerOutcomesBecomeTheRoutinesResults)
{
    Flat(180);
    struct Case {
        const char* what;
        std::function<void(frmPickRadials&)> act;
        float want;
    };
    const Case cases[] = {
        {"OK", [](frmPickRadials& d) { d.OKButton_Click(); }, 180.0f},
        {"Skip", [](frmPickRadials& d) { d.CancelButton_Click(); }, -999.0f},
        {"12 Radials", [](frmPickRadials& d) { d.cmdNumRads_Click(); }, -512.0f},
        {"Manual 122.5",
         [](frmPickRadials& d) {
             d.cbxManual->setChecked(true);
             d.tbxManual->setText(QStringLiteral("122.5"));
             d.OKButton_Click();
         },
         122.0f},
        {"Manual 123.5",
         [](frmPickRadials& d) {
             d.cbxManual->setChecked(true);
             d.tbxManual->setText(QStringLiteral("123.5"));
             d.OKButton_Click();
         },
         124.0f},
        {"no radial checked",
         [](frmPickRadials& d) {
             for (int i = 0; i < 8; ++i)
                 d.cbxRadial[static_cast<std::size_t>(i)]->setChecked(false);
             d.OKButton_Click();
         },
         0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunPicker(c.act), c.want) << c.what;
        EXPECT_EQ(gHATRadInfo.size(), 1u) << c.what;
    }
    EXPECT_EQ(RunPicker([](frmPickRadials& d) { d.cmdNumRads_Click(); }, 12), -508.0f);
}

// HAAT through the radial picker at a site 10 km north of a void row (37 points a radial,
// the 180-degree radial's 20th point 0.9 of a post north of the void, the site placed by
// hand on the 47 CFR 73.208(c) earth: a degree of latitude is 111.13209 - 0.56605 cos 2ML
// + 0.00120 cos 4ML km). The void point counts in nothing: the 180-degree radial shows
// 500.0 m lowest, 700.0 m highest and (19 x 700 + 17 x 500) / 36 = 605.6 m mean; the star,
// with seven radials over 700 m, (7 x 700 + 605.56) / 8 = 688.2 m, which OK gives back.
TEST_F(DialogTest, PickerBesideAVoidRowShowsTheUsablePointsFigures)
{
    using namespace voidrowtile;
    voidrowtile::Write(path("voidrow").toStdString());
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(path("voidrow").toStdString(), {}));
    SetTerrainReader(2, tile);
    Set("Con_NumPoints", "37");
    const double voidPoint = kVoidLat + 0.9 * kStep_deg, d_km = 3.0 + 13.0 * 19 / 36;
    double lat = voidPoint + d_km / 111.0;
    for (int i = 0; i < 6; ++i) {
        const double ml = (lat + voidPoint) / 2 * M_PI / 180;
        lat = voidPoint + d_km / (111.13209 - 0.56605 * std::cos(2 * ml) + 0.00120 * std::cos(4 * ml));
    }
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) {
        EXPECT_EQ(d.lblHAT->text(), QStringLiteral("688.2"));
        d.lbl8_Click(4);
        EXPECT_EQ(d.lblCurrentRad->text(), QStringLiteral("180 degrees"));
        EXPECT_EQ(d.MinHt->text(), QStringLiteral("500.0"));
        EXPECT_EQ(d.MaxHt->text(), QStringLiteral("700.0"));
        EXPECT_EQ(d.MeanHt->text(), QStringLiteral("605.6"));
        d.OKButton_Click();
    };
    std::array<HATRadInfo, 12> rads{};
    std::int16_t n = 8;
    EXPECT_NEAR(HAT_N_Rads(lat, kBandLon, *tile, n, rads), (7 * 700.0 + (19 * 700.0 + 17 * 500.0) / 36) / 8, 1e-3);
}

TEST_F(DialogTest, PickerOverrideCaptionIsShownWhole)
{
    Flat(180);
    RunPicker([](frmPickRadials& d) {
        QCheckBox* box = d.cbxManual;
        EXPECT_EQ(box->text(), QStringLiteral("Use This Value for HAT."));
        EXPECT_GE(box->width(), box->sizeHint().width());
        // The value box does not cover the caption, and the frame and the
        // window hold both.
        EXPECT_FALSE(box->geometry().intersects(d.tbxManual->geometry()));
        const QWidget* frame = box->parentWidget();
        EXPECT_TRUE(frame->rect().contains(box->geometry()));
        EXPECT_TRUE(frame->rect().contains(d.tbxManual->geometry()));
        EXPECT_TRUE(d.rect().contains(frame->geometry()));
        d.CancelButton_Click();
    });
}

TEST_F(DialogTest, PickerPublishesItsTicksForTheMap)
{
    Flat(180);
    int drawn = 0;
    TerrainUi().drawRadial = [&drawn] { ++drawn; };
    RunPicker([](frmPickRadials& d) {
        const RadialPickState& pick = RadialPick();
        EXPECT_TRUE(pick.loaded);
        EXPECT_EQ(pick.numRads, 8);
        EXPECT_TRUE(pick.ticked[2]);
        EXPECT_FALSE(pick.ticked[8]);   // only 8 radials
        d.cbxRadial[2]->setChecked(false);
        EXPECT_FALSE(RadialPick().ticked[2]);
        EXPECT_TRUE(RadialPick().ticked[3]);
        d.OKButton_Click();
    });
    EXPECT_GT(drawn, 0);
    EXPECT_FALSE(RadialPick().loaded);
}

TEST_F(DialogTest, PickerShowsTheStarDetailsAndAverage)
{
    Flat(180);
    RunPicker([](frmPickRadials& d) {
        EXPECT_EQ(d.cmdNumRads->text(), QStringLiteral("12 Radials"));
        EXPECT_EQ(d.lblHAT->text(), QStringLiteral("180.0"));
        EXPECT_EQ(d.tbxManual->text(), QStringLiteral("180.0"));
        EXPECT_EQ(d.lblCurrentRad->text(), QStringLiteral("000 degrees"));
        EXPECT_EQ(d.cbxRadial[1]->text(), QStringLiteral("045"));
        EXPECT_FALSE(d.lbl8[8]->isVisible());
        EXPECT_EQ(d.lbl8[2]->text(), QStringLiteral("090"));
        d.cmd8_Click(1);  // anticlockwise from radial 0: the last
        EXPECT_EQ(d.CurrentRad(), 7);
        d.cmd8_Click(0);  // clockwise from the last: radial 0
        EXPECT_EQ(d.CurrentRad(), 0);
        d.lbl8_Click(3);
        EXPECT_EQ(d.lblCurrentRad->text(), QStringLiteral("135 degrees"));
        d.cbxRadial[0]->setChecked(false);
        EXPECT_EQ(d.lblHAT->text(), QStringLiteral("180."));
        d.OKButton_Click();
    });
}

TEST_F(DialogTest, SliderShortensTheRadialOnShowOverUsablePoints)
{
    // North of 40.05 N no data: the first points of the 0-degree radial are
    // usable, the rest not.
    Install(2, 3, [](double lat, double) -> std::optional<double> {
        if (lat > 40.08)
            return std::nullopt;
        return 100.0;
    });
    Set("Con_NumPoints", "51");
    std::array<HATRadInfo, 12> rads{};
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) {
        // A release without a move stores the radial on show recomputed for
        // the count the slider shows, not another radial's record.
        d.lbl8_Click(2);
        d.Slider1_MouseUp();
        EXPECT_EQ(gHATRadInfo[2].NumPoints, 51);
        EXPECT_NEAR(gHATRadInfo[2].AvgHeight, 100.0f, 1e-3);
        // Radial 0: shortened to 30 points; mean and extremes over the usable
        // points only.
        d.lbl8_Click(0);
        d.Slider1->setValue(-30);
        EXPECT_EQ(d.WorkRad().NumPoints, 30);
        EXPECT_NEAR(d.WorkRad().AvgHeight, 100.0f, 1e-3);
        EXPECT_EQ(d.WorkRad().MaxHeight, 100.0f);
        EXPECT_EQ(d.WorkRad().MinHeight, 100.0f);
        // The 30th of 51 points over 13 km: 29 spacings of 13 / 50 km.
        EXPECT_EQ(d.SliderTip(), QStringLiteral("7.54km"));
        d.Slider1_MouseUp();
        EXPECT_EQ(gHATRadInfo[0].NumPoints, 30);
        EXPECT_EQ(gHATRadInfo[0].Valid, -1);
        // At the bottom end: nothing left of the radial.
        d.Slider1->setValue(0);
        d.Slider1_MouseUp();
        EXPECT_EQ(gHATRadInfo[0].Valid, 0);
        EXPECT_EQ(d.MeanHt->text(), QStringLiteral("0.0"));
        EXPECT_EQ(d.lblLength->text(), QStringLiteral("0.00km"));
        d.OKButton_Click();
    };
    std::int16_t n = 8;
    const float hat = HAT_N_Rads(kLat, kLon, *TerrainReaderFor(2), n, rads);
    // "OK" takes every radial's use from its box again: radial 0 stays in
    // with its shortened (empty) average of 0.
    EXPECT_NEAR(hat, 87.5f, 1e-3);
    EXPECT_EQ(rads[2].NumPoints, 51);
}

TEST_F(DialogTest, SiteElevationKeepsTheAntennaBoxesConsistent)
{
    Flat(180);
    int shows = 0;
    frmPickRadials::ModalDriverForTesting() = [&shows](frmPickRadials& d) {
        // "12 Radials" reopens the picker with 12.
        if (shows++ == 0) {
            EXPECT_EQ(frmPickRadials::numRads, 8);
            d.cmdNumRads_Click();
        } else {
            EXPECT_EQ(frmPickRadials::numRads, 12);
            d.OKButton_Click();
        }
    };
    frmHAAT::ModalDriverForTesting() = [](frmHAAT& d) {
        EXPECT_EQ(d.lblSite->text(), QStringLiteral("180"));
        EXPECT_EQ(d.lblHAT->text(), QStringLiteral("180.0"));
        EXPECT_FALSE(d.Frame2->isEnabled());
        d.tbxSite->setText(QStringLiteral("250"));
        EXPECT_TRUE(d.tbxSite_Validate());
        EXPECT_TRUE(d.Frame2->isEnabled());
        struct Case {
            QLineEdit* box;
            const char* text;
            const char* agl;
            const char* amsl;
            const char* haat;
        };
        const Case cases[] = {
            {d.tbxAGL, "50", "50", "300", "120"},
            {d.tbxAMSL, "400", "150", "400", "220"},
            {d.tbxHAAT, "100", "30", "280", "100"},
        };
        for (const Case& c : cases) {
            c.box->setText(QString::fromLatin1(c.text));
            EXPECT_EQ(d.tbxAGL->text(), QString::fromLatin1(c.agl)) << c.text;
            EXPECT_EQ(d.tbxAMSL->text(), QString::fromLatin1(c.amsl)) << c.text;
            EXPECT_EQ(d.tbxHAAT->text(), QString::fromLatin1(c.haat)) << c.text;
            EXPECT_TRUE(d.cmdOK->isEnabled());
        }
        // A new site elevation disables OK until an antenna box is edited.
        d.cmdDigital_Click();
        EXPECT_EQ(d.tbxSite->text(), QStringLiteral("180"));
        EXPECT_FALSE(d.cmdOK->isEnabled());
        d.tbxAGL->setText(QStringLiteral("2001"));
        d.tbxAGL->setText(QStringLiteral("2002"));
        d.tbxAMSL->setText(QStringLiteral("-600"));
        d.tbxAMSL->setText(QStringLiteral("-700"));
        d.tbxAGL->setText(QStringLiteral("20"));
        EXPECT_TRUE(d.cmdOK->isEnabled());
        // The click on OK takes the focus from the site box: left untouched,
        // it is no new site and OK stays (it disabled itself under the click).
        emit d.tbxSite->editingFinished();
        EXPECT_TRUE(d.cmdOK->isEnabled());
        // A site typed there still waits for an antenna box again.
        d.tbxSite->setText(QStringLiteral("190"));
        d.tbxSite->setModified(true);
        emit d.tbxSite->editingFinished();
        EXPECT_EQ(d.Site_AMSL, 190.0f);
        EXPECT_FALSE(d.cmdOK->isEnabled());
        d.cmdDigital_Click();
        d.tbxAGL->setText(QStringLiteral("21"));
        d.tbxAGL->setText(QStringLiteral("20"));
        EXPECT_TRUE(d.cmdOK->isEnabled());
        d.cmdOK_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(dlg.Site_HAT, 180.0f);
    EXPECT_EQ(dlg.Site_AMSL, 180.0f);
    EXPECT_EQ(dlg.Ant_AMSL, 200.0f);
    EXPECT_EQ(gHATRadInfo.size(), 12u);
    // The AGL message once for two values out of range, the AMSL one each time.
    int agl = 0, amsl = 0;
    for (const auto& a : msg->asked()) {
        agl += a.text.startsWith(QStringLiteral("Antenna Height above Ground")) ? 1 : 0;
        amsl += a.text.startsWith(QStringLiteral("Antenna Height Above Mean Sea-Level")) ? 1 : 0;
    }
    EXPECT_EQ(agl, 1);
    EXPECT_EQ(amsl, 2);
}

// A decimal comma typed into a box is refused with a message: the antenna
// stays where the last number with a point put it, and OK waits.
TEST_F(DialogTest, SiteElevationRefusesADecimalComma)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this](frmHAAT& d) {
        struct Case {
            QLineEdit* box;
            const char* good;
            const char* comma;
        };
        const Case cases[] = {{d.tbxHAAT, "100", "100,5"}, {d.tbxAGL, "50", "50,25"}, {d.tbxAMSL, "400", "1.234,5"}};
        for (const Case& c : cases) {
            c.box->setText(QString::fromLatin1(c.good));
            ASSERT_TRUE(d.cmdOK->isEnabled()) << c.good;
            const float amsl = d.Ant_AMSL;
            const std::size_t before = msg->asked().size();
            c.box->setText(QString::fromLatin1(c.comma));
            ASSERT_EQ(msg->asked().size(), before + 1) << c.comma;
            EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("\"") + QString::fromLatin1(c.comma)))
                << msg->asked().back().text.toStdString();
            EXPECT_FALSE(d.cmdOK->isEnabled()) << c.comma;
            EXPECT_EQ(d.Ant_AMSL, amsl) << c.comma;
        }
        // The site elevation box too, when it is left.
        d.tbxSite->setText(QStringLiteral("250,5"));
        EXPECT_FALSE(d.tbxSite_Validate());
        EXPECT_EQ(d.Site_AMSL, 180.0f);
        d.cmdCancel_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
}

// The site elevation's box left holding a text that is no elevation of -500
// to 9000 m (emptied, no number, past the range, read for its leading
// number before) is refused by its caption with what was typed, and the
// site stays; the ends of the range are taken.
TEST_F(DialogTest, SiteElevationLeftHoldingABadTextIsRefusedByItsCaption)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this](frmHAAT& d) {
        struct Case {
            const char* text;
            float site;   // afterwards
            bool refused;
        };
        const Case cases[] = {
            {"250", 250, false}, {"", 250, true},       {"1e309", 250, true}, {"nan", 250, true},
            {"99999999", 250, true}, {"-501", 250, true}, {"12abc", 250, true}, {"9000", 9000, false},
            {"-500", -500, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const std::size_t before = msg->asked().size();
            d.tbxSite->setText(QString::fromLatin1(c.text));
            d.tbxSite->setModified(true);
            emit d.tbxSite->editingFinished();
            EXPECT_EQ(d.Site_AMSL, c.site);
            if (!c.refused) {
                EXPECT_EQ(msg->asked().size(), before);
                continue;
            }
            ASSERT_EQ(msg->asked().size(), before + 1);
            const QString said = msg->asked().back().text;
            EXPECT_TRUE(said.contains(QStringLiteral("Site Elevation (meters AMSL)"))) << said.toStdString();
            if (*c.text) {
                EXPECT_TRUE(said.contains(QLatin1Char('"') + QString::fromLatin1(c.text) + QLatin1Char('"')))
                    << said.toStdString();
            }
        }
        d.cmdCancel_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
}

// An antenna height typed past its box's range is told as it is typed, in the
// dialog's own words with the range the job centres take.
TEST_F(DialogTest, SiteElevationTellsAnAntennaHeightPastItsRangeAsItIsTyped)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this](frmHAAT& d) {
        d.tbxSite->setText(QStringLiteral("250"));
        ASSERT_TRUE(d.tbxSite_Validate());
        using Box = QLineEdit* frmHAAT::*;
        const struct {
            Box box;
            const char* text;
            const char* said;
        } cases[] = {
            {&frmHAAT::tbxAGL, "2001", "Antenna Height above Ground must be between 0 and 2000 meters"},
            {&frmHAAT::tbxAMSL, "10001", "Antenna Height Above Mean Sea-Level must be between -500 and 10000 meters"},
            {&frmHAAT::tbxHAAT, "-5001", "Antenna Height Above Average Terrain must be between -5000 and 5000 meters"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            const std::size_t before = msg->asked().size();
            (d.*c.box)->setText(QString::fromLatin1(c.text));
            ASSERT_EQ(msg->asked().size(), before + 1);
            EXPECT_EQ(msg->asked().back().text, QString::fromLatin1(c.said));
            EXPECT_EQ(msg->asked().back().title, QStringLiteral("Value out of Range"));
            (d.*c.box)->setText(QStringLiteral("50"));
        }
        d.cmdCancel_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
}

// Typed key by key into a box the user entered, "130,5" computes the other
// boxes from "1", "13" and "130" on the way; refused for its comma, it takes
// them back to what they showed on entry, and says so once, not again as the
// box is left.
TEST_F(DialogTest, SiteElevationTypedWithADecimalCommaTakesBackWhatItsDigitsComputed)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this](frmHAAT& d) {
        d.tbxAMSL->setText(QStringLiteral("400"));
        ASSERT_TRUE(d.cmdOK->isEnabled());
        const QString agl = d.tbxAGL->text(), amsl = d.tbxAMSL->text(), haat = d.tbxHAAT->text();
        const float antAMSL = d.Ant_AMSL;
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(d.tbxAGL, &in);
        const std::size_t before = msg->asked().size();
        d.tbxAGL->clear();
        QString typed;
        for (const QChar c : QStringLiteral("130,5")) {
            typed += c;
            d.tbxAGL->setText(typed);
            if (typed == QLatin1String("130")) {
                ASSERT_NE(d.tbxAMSL->text(), amsl);   // computed from 130 on the way
            }
        }
        emit d.tbxAGL->editingFinished();
        ASSERT_EQ(msg->asked().size(), before + 1);
        EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("\"130,5\"")))
            << msg->asked().back().text.toStdString();
        EXPECT_EQ(d.tbxAGL->text(), QStringLiteral("130,5"));
        EXPECT_EQ(d.tbxAMSL->text(), amsl);
        EXPECT_EQ(d.tbxHAAT->text(), haat);
        EXPECT_NE(d.tbxAGL->text(), agl);
        EXPECT_EQ(d.Ant_AMSL, antAMSL);
        EXPECT_FALSE(d.cmdOK->isEnabled());
        d.cmdCancel_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
}

// The job's own antenna, 1944 m above sea level over a site at 1900.6 m and
// terrain averaging 800.3 m, shows "43" above the ground. "6,5" typed into a
// box and the box left, as the user types, is refused, the box showing what
// was typed and the others what they showed: the antenna stays where it stood. Computed again
// from the rounded "43" it stood at 1943.6 m, and its HAAT read "1143".
TEST_F(DialogTest, AHeightGivenBackToItsBoxLeavesTheAntennaWhereItStood)
{
    decimalcomma::InstallGuard();
    // Ground 4 m higher north of the site: the three northern radials of
    // eight average 801.5 m.
    auto terrain = [](double lat, double lon) {
        if (std::fabs(lat - kLat) < 1e-9 && std::fabs(lon - kLon) < 1e-9)
            return std::optional<double>(1901);
        return std::optional<double>(lat > kLat + 1e-6 ? 804 : 800);
    };
    Install(1, 30, terrain);
    Install(2, 3, terrain);
    TerrainUi().ownAntenna = [](double, double) {
        return std::optional<TerrainUiHooks::OwnAntenna>(TerrainUiHooks::OwnAntenna{1944.0f, std::nullopt});
    };
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this](frmHAAT& d) {
        // 43 m above the ground, 1142.5 m above the average terrain.
        ASSERT_EQ(d.tbxAMSL->text(), QStringLiteral("1944"));
        ASSERT_EQ(d.tbxAGL->text(), QStringLiteral("43"));
        ASSERT_FLOAT_EQ(d.Site_HAT, 801.5f);
        ASSERT_EQ(d.tbxHAAT->text(), QStringLiteral("1142"));
        const float antAMSL = d.Ant_AMSL, antAGL = d.Ant_AGL;
        for (QLineEdit* box : {d.tbxAGL, d.tbxAMSL, d.tbxHAAT}) {
            // As the boxes show after the last box's mend.
            const QString agl = d.tbxAGL->text(), amsl = d.tbxAMSL->text(), haat = d.tbxHAAT->text();
            const std::size_t before = msg->asked().size();
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(box, &in);
            box->selectAll();
            for (const QChar c : QStringLiteral("6,5")) {
                QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(box, &k);
            }
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(box, &out);
            QCoreApplication::processEvents();
            EXPECT_EQ(msg->asked().size(), before + 1) << box->objectName().toStdString();
            // The refused box shows what was typed, OK waiting for it to be mended; the others
            // show what they showed, the antenna where it stood.
            EXPECT_EQ(box->text(), QStringLiteral("6,5"));
            EXPECT_EQ(d.tbxAGL->text(), box == d.tbxAGL ? QStringLiteral("6,5") : agl);
            EXPECT_EQ(d.tbxAMSL->text(), box == d.tbxAMSL ? QStringLiteral("6,5") : amsl);
            EXPECT_EQ(d.tbxHAAT->text(), box == d.tbxHAAT ? QStringLiteral("6,5") : haat);
            EXPECT_FLOAT_EQ(d.Ant_AMSL, antAMSL);
            EXPECT_FLOAT_EQ(d.Ant_AGL, antAGL);
            EXPECT_FALSE(d.cmdOK->isEnabled());
            // Mended, the antenna's own height typed in full: where it stood, OK open again.
            const QString was = QString::number(box == d.tbxAGL    ? antAGL
                                                : box == d.tbxAMSL ? antAMSL
                                                                   : antAMSL - d.Site_HAT);
            QCoreApplication::sendEvent(box, &in);
            box->selectAll();
            for (const QChar c : was) {
                QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(box, &k);
            }
            QCoreApplication::sendEvent(box, &out);
            QCoreApplication::processEvents();
            EXPECT_EQ(msg->asked().size(), before + 1) << box->objectName().toStdString();
            EXPECT_EQ(box->text(), was);
            EXPECT_FLOAT_EQ(d.Ant_AMSL, antAMSL);
            EXPECT_FLOAT_EQ(d.Ant_AGL, antAGL);
            EXPECT_TRUE(d.cmdOK->isEnabled());
        }
        d.cmdOK_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
    EXPECT_FLOAT_EQ(dlg.Ant_AMSL, 1944.0f);
}

TEST_F(DialogTest, SiteElevationCancelAndTerrainSourceAndReference)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.CancelButton_Click(); };
    {
        frmHAAT dlg;
        dlg.ShowModal();
        EXPECT_EQ(dlg.Site_AMSL, -999.0f);
        EXPECT_EQ(dlg.lblHAT->text(), QStringLiteral("Unknown"));
    }
    struct Case {
        const char* tres;
        int code;
    };
    // A stored code that is no source ("-2") reads as the default source, as
    // every reader of the contour terrain takes it.
    const Case cases[] = {{"5", 3}, {"-2", modPropagation::DefaultTerrainCode()}, {"1", 1}, {"8", 8}, {"9", 9}, {"7", 7}, {"12", 3}};
    for (const Case& c : cases) {
        Set("Con_TRes", c.tres);
        EXPECT_EQ(frmHAAT::TerrainCode(), c.code) << c.tres;
    }
    struct Ref {
        const char* cls;
        int m;
    };
    for (const Ref& r : {Ref{"C1", 299}, Ref{"B", 150}, Ref{"A", 100}, Ref{"C0", 450}, Ref{"D", 30}, Ref{"ZZ", 0}})
        EXPECT_EQ(frmHAAT::ReferenceHaat(QString::fromLatin1(r.cls)), r.m) << r.cls;
}

// OK on a box no check took (typed and OK pressed at once, or its text only
// partly a number): refused by the box's own caption and the window stays
// open; the ends of a range are taken as typed, and a site typed and not yet
// left is taken by OK with the antenna kept at its height above ground.
// A height typed that only begins with a number moves no other box: before, "2OOO" in the AMSL
// box put the antenna 248 m below ground (2 m AMSL) in the height above ground box.
TEST_F(DialogTest, SiteElevationMovesNoBoxForATextThatIsNotOneNumber)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    struct Case {
        const char* typed;
        const char* agl;  // the height above ground box afterwards
    };
    const Case cases[] = {{"2OOO", "50"},   {"00x10", "50"}, {"5abc", "50"}, {"+400", "150"},
                          {" \t400 ", "150"}, {"1e-400", "50"}, {"1e400", "50"}, {"4e2", "150"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmHAAT::ModalDriverForTesting() = [&](frmHAAT& d) {
            d.tbxSite->setText(QStringLiteral("250"));
            ASSERT_TRUE(d.tbxSite_Validate());
            d.tbxAGL->setText(QStringLiteral("50"));
            msg->Clear();
            d.tbxAMSL->setText(QString::fromLatin1(c.typed));
            EXPECT_EQ(d.tbxAGL->text(), QString::fromLatin1(c.agl));
            d.cmdCancel->click();
        };
        frmHAAT dlg;
        dlg.ShowModal();
    }
}

TEST_F(DialogTest, SiteElevationOkRefusesABadBoxByItsCaption)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    using Box = QLineEdit* frmHAAT::*;
    struct Case {
        Box box;
        const char* text;
        const char* caption;   // nullptr: taken
        float agl, amsl;       // the antenna OK gives (taken cases)
    };
    const Case cases[] = {
        {&frmHAAT::tbxAGL, "-5", "Height above Ground", 0, 0},
        {&frmHAAT::tbxAGL, "", "Height above Ground", 0, 0},
        {&frmHAAT::tbxAMSL, "nan", "Height Above Mean Sea-Level", 0, 0},
        {&frmHAAT::tbxHAAT, "12abc", "Height Above Average Terrain", 0, 0},
        {&frmHAAT::tbxSite, "", "Site Elevation (meters AMSL)", 0, 0},
        {&frmHAAT::tbxSite, "1e309", "Site Elevation (meters AMSL)", 0, 0},
        // Just past the heights the job centres take.
        {&frmHAAT::tbxSite, "9000.5", "Site Elevation (meters AMSL)", 0, 0},
        {&frmHAAT::tbxAGL, "2000.5", "Height above Ground", 0, 0},
        {&frmHAAT::tbxAMSL, "10000.5", "Height Above Mean Sea-Level", 0, 0},
        {&frmHAAT::tbxHAAT, "-5000.5", "Height Above Average Terrain", 0, 0},
        {&frmHAAT::tbxAGL, "2000", nullptr, 2000, 2250},
        {&frmHAAT::tbxHAAT, "-5", nullptr, 0, 175},   // below ground: refused by the ground check
        {&frmHAAT::tbxSite, "-500", nullptr, 50, -450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + (c.caption ? c.caption : "a box taking it"));
        bool closed = false;
        frmHAAT::ModalDriverForTesting() = [&](frmHAAT& d) {
            d.tbxSite->setText(QStringLiteral("250"));
            ASSERT_TRUE(d.tbxSite_Validate());
            d.tbxAGL->setText(QStringLiteral("50"));
            ASSERT_TRUE(d.cmdOK->isEnabled());
            msg->Clear();
            (d.*c.box)->setText(QString::fromLatin1(c.text));
            (d.*c.box)->setModified(true);
            const std::size_t told = msg->asked().size();
            msg->QueueAnswer(vbOK);
            d.cmdOK->click();
            if (c.caption) {
                ASSERT_EQ(msg->asked().size(), told + 1);
                const QString said = msg->asked().back().text;
                EXPECT_TRUE(said.contains(QString::fromLatin1(c.caption))) << said.toStdString();
                EXPECT_TRUE(said.contains(QString::fromLatin1(c.text))) << said.toStdString();
                EXPECT_TRUE(d.isVisible());
                d.cmdCancel->click();
                return;
            }
            if (d.isVisible() && d.tbxSite == (d.*c.box)) {
                // The new site is shown with the antenna on it; OK again closes.
                EXPECT_EQ(msg->asked().size(), told);
                EXPECT_EQ(d.Site_AMSL, -500.0f);
                EXPECT_EQ(d.tbxAGL->text(), QStringLiteral("50"));
                EXPECT_EQ(d.tbxAMSL->text(), QStringLiteral("-450"));
                d.cmdOK->click();
            }
            if (d.isVisible() && d.Ant_AGL < -0.5f) {
                EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("below ground")));
                d.cmdCancel->click();
                closed = true;
                return;
            }
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.Ant_AGL, c.agl);
            EXPECT_EQ(d.Ant_AMSL, c.amsl);
            closed = true;
        };
        frmHAAT dlg;
        dlg.ShowModal();
        EXPECT_EQ(closed, c.caption == nullptr);
    }
}

TEST_F(DialogTest, ReferenceHeightNeverPutsTheAntennaBelowGround)
{
    // A summit 1,900 m high over terrain averaging 800 m: a class A antenna
    // at its 100 m reference HAAT would stand 1,000 m under the summit, so
    // the antenna goes on the ground. In a valley the reference is kept.
    struct Case {
        double site, around;
        const char* agl;
        const char* amsl;
        const char* haat;
    };
    const Case cases[] = {{1900, 800, "0", "1900", "1100"}, {300, 500, "300", "600", "100"}};
    for (const Case& c : cases) {
        auto terrain = [c](double lat, double lon) {
            return std::optional<double>(std::fabs(lat - kLat) < 1e-9 && std::fabs(lon - kLon) < 1e-9 ? c.site
                                                                                                    : c.around);
        };
        Install(1, 30, terrain);
        Install(2, 3, terrain);
        QDir(path("cache")).removeRecursively();
        QDir().mkpath(path("cache"));
        proposedClass = QStringLiteral("A");
        frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
        frmHAAT::ModalDriverForTesting() = [&c](frmHAAT& d) {
            d.cmdDigital_Click();
            d.cmdRef_Click();
            EXPECT_EQ(d.tbxAGL->text(), QString::fromLatin1(c.agl)) << c.site;
            EXPECT_EQ(d.tbxAMSL->text(), QString::fromLatin1(c.amsl)) << c.site;
            EXPECT_EQ(d.tbxHAAT->text(), QString::fromLatin1(c.haat)) << c.site;
            EXPECT_TRUE(d.cmdOK->isEnabled());
            d.cmdOK_Click();
        };
        frmHAAT dlg;
        dlg.ShowModal();
        EXPECT_EQ(dlg.Site_HAT, static_cast<float>(c.around)) << c.site;
        EXPECT_GE(dlg.Ant_AGL, 0.0f) << c.site;
    }
    for (const auto& a : msg->asked())
        EXPECT_FALSE(a.text.contains(QStringLiteral("below ground"))) << a.text.toStdString();
}

TEST_F(DialogTest, AJobsOwnStationSetsTheHeightsAndTheReference)
{
    // A summit 1,900 m high over terrain averaging 800 m, where a class A
    // reference would put the antenna on the ground; the last FM job's class
    // is still "A". The job's own station stands there.
    auto terrain = [](double lat, double lon) {
        return std::optional<double>(std::fabs(lat - kLat) < 1e-9 && std::fabs(lon - kLon) < 1e-9 ? 1900 : 800);
    };
    Install(1, 30, terrain);
    Install(2, 3, terrain);
    proposedClass = QStringLiteral("A");
    using Own = TerrainUiHooks::OwnAntenna;
    struct Case {
        std::optional<Own> own;
        const char* agl;   // at opening, and again after "Reference"
        const char* amsl;
        const char* haat;
    };
    const Case cases[] = {
        {Own{1944.2f, 38.0f}, "44", "1944", "1144"},   // its radiation centre above sea level holds
        {Own{std::nullopt, 61.0f}, "61", "1961", "1161"},
        {std::nullopt, "", "", ""},                   // no station of its own: empty boxes
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> asked;
        TerrainUi().ownAntenna = [&c, &asked](double lat, double lon) {
            asked.emplace_back(lat, lon);
            return c.own;
        };
        frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
        frmHAAT::ModalDriverForTesting() = [&c](frmHAAT& d) {
            EXPECT_EQ(d.tbxAGL->text(), QString::fromLatin1(c.agl));
            EXPECT_EQ(d.tbxAMSL->text(), QString::fromLatin1(c.amsl));
            EXPECT_EQ(d.tbxHAAT->text(), QString::fromLatin1(c.haat));
            EXPECT_EQ(d.cmdOK->isEnabled(), c.own.has_value());
            if (!c.own) {
                d.cmdDigital_Click();
                d.cmdRef_Click();
                EXPECT_EQ(d.tbxAGL->text(), QStringLiteral("0"));
                d.cmdOK_Click();
                return;
            }
            EXPECT_EQ(d.tbxSite->text(), QStringLiteral("1900"));
            d.tbxAGL->setText(QStringLiteral("10"));
            EXPECT_EQ(d.tbxAMSL->text(), QStringLiteral("1910"));
            d.cmdRef_Click();
            EXPECT_EQ(d.tbxAGL->text(), QString::fromLatin1(c.agl));
            EXPECT_EQ(d.tbxAMSL->text(), QString::fromLatin1(c.amsl));
            EXPECT_EQ(d.tbxHAAT->text(), QString::fromLatin1(c.haat));
            d.cmdOK_Click();
        };
        frmHAAT dlg;
        dlg.ShowModal();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_DOUBLE_EQ(asked[0].first, kLat);
        EXPECT_DOUBLE_EQ(asked[0].second, kLon);
        EXPECT_EQ(dlg.Site_AMSL, 1900.0f);
        if (c.own) {
            EXPECT_EQ(dlg.Ant_AGL, QString::fromLatin1(c.agl).toFloat());
        }
    }
}

TEST_F(DialogTest, SiteElevationWithoutTerrainNamesTheMissingTilesAndPlacesNoAntenna)
{
    Install(1, 30, [](double, double) { return std::optional<double>(); });
    Install(2, 3, [](double, double) { return std::optional<double>(); });
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    int pickerShows = 0, dialogShows = 0;
    frmPickRadials::ModalDriverForTesting() = [&pickerShows](frmPickRadials& d) {
        ++pickerShows;
        d.OKButton_Click();
    };
    frmHAAT::ModalDriverForTesting() = [&dialogShows](frmHAAT& d) {
        ++dialogShows;
        d.cmdOK_Click();
    };
    for (const char* meth : {"1", "0"}) {
        Set("Con_CalcMeth", meth);
        frmHAAT dlg;
        dlg.ShowModal();
        EXPECT_EQ(dlg.Site_AMSL, -999.0f) << meth;
        EXPECT_EQ(dlg.lblHAT->text(), QStringLiteral("Unknown")) << meth;
        EXPECT_EQ(dlg.lblSite->text(), QStringLiteral("NO DATA")) << meth;
    }
    EXPECT_EQ(pickerShows, 0);
    EXPECT_EQ(dialogShows, 0);
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("N40W105.hgt"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("N39W106.hgt"))) << told[0].toStdString();
}

TEST_F(DialogTest, RadialProfileNumbers)
{
    RadialProfileModel m;
    m.P = 51;
    m.step = 13.0 / 50;
    m.Curvature();
    EXPECT_EQ(m.bulge.front(), 0.0f);
    EXPECT_EQ(m.bulge.back(), 0.0f);
    // Mid-chord bulge of a 13 km chord on a 4/3 earth: L^2 / (8 Re) = 2.49 m.
    EXPECT_NEAR(m.bulge[25], 2.49f, 0.05f);
    m.heights.assign(51, 10.5f);
    m.MinMaxAv();
    EXPECT_FLOAT_EQ(m.avg, 10.0f);  // whole-number running sum, halves to even: 10, 20, 30, ...
    m.maxH = 200, m.minH = 150, m.cMax = 200, m.cMin = 150;
    m.Extent();
    EXPECT_FLOAT_EQ(m.bottom, 130.0f);
    EXPECT_FLOAT_EQ(m.top, 360.0f);
    m.bottom = 97.6f;
    m.top = 397.6f;
    const std::vector<int> levels = m.Levels();
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels[0], 100);
    float e = 0, b = 0;
    m.heights[0] = 50;
    ASSERT_TRUE(m.ReadOut(0.0, e, b));
    EXPECT_FLOAT_EQ(e, 50.0f);
    // The last spacing, 12.74 to 13 km, reads out; beyond the last point nothing.
    m.heights[49] = 60;
    m.heights[50] = 70;
    ASSERT_TRUE(m.ReadOut(12.935, e, b));
    EXPECT_NEAR(e, 67.5f, 1e-3);
    EXPECT_FALSE(m.ReadOut(13.1, e, b));
}

TEST_F(DialogTest, RadialProfileFromThePicker)
{
    Flat(180);
    frmRadProfile::ModalDriverForTesting() = [](frmRadProfile& p) {
        EXPECT_EQ(p.RadialIndex(), 3);
        EXPECT_EQ(p.NumRads(), 8);
        EXPECT_EQ(p.lblAzd->text(), QStringLiteral("135"));
        EXPECT_EQ(p.lblDist->text(), QStringLiteral("13.0"));
        EXPECT_EQ(p.lblAvHt->text(), QStringLiteral("180.0"));
        p.Picture1_MouseMove(0.0);
        EXPECT_EQ(p.lblCurPosn->text(), QStringLiteral("0.00"));
        EXPECT_EQ(p.lblCurHt->text(), QStringLiteral("180.0"));
        p.cmdExit_Click();
    };
    gCallerTag = QStringLiteral("Map Center");
    RunPicker([](frmPickRadials& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Map Center "));
        d.lbl8_Click(3);
        d.cmdProfile_Click();
        EXPECT_EQ(gCallerTag, QStringLiteral("Map Center"));
        d.OKButton_Click();
    });
}

// Terrain Roughness over two radials, 10 to 50 km (401 points 0.1 km apart),
// from a site 25.05 km south of the only tile's north edge (45 N): the north
// radial finds terrain on its first 151 points (10.0 to 25.0 km), the south
// one on all. The terrain rises 1 m per 3" of latitude, so Delta h is the
// rise between the points at 10 % and 90 % of each radial's own (sorted)
// points, by hand on the program's sphere (111.19508 km a degree):
// north 12 km x 1200 / 111.19508 = 129.50 m, south 32 km = 345.34 m.
// Terrain Roughness given a text its boxes do not take: each is refused
// naming its box and what was typed, and no radial is computed (a count of
// -8 radials is not taken for none, an emptied box not for 0).
TEST_F(DialogTest, RoughnessRefusesABadTextByItsBoxAndComputesNothing)
{
    Flat(120);
    struct Case {
        const char* box;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"radials", "-8", "Number of radials"},   {"radials", "0", "Number of radials"},
        {"radials", "361", "Number of radials"},  {"radials", "2.5", "Number of radials"},
        {"radials", "", "Number of radials"},     {"distance", "", "Radials from 10 km out to (km)"},
        {"distance", "10.5", "Radials from 10 km out to (km)"}, {"distance", "301", "Radials from 10 km out to (km)"},
        {"lat", "91", "Site latitude (degrees)"},  {"lon", "nan", "Site longitude (degrees)"},
        {"distance", "300.5", "Radials from 10 km out to (km)"}, {"lon", "180.5", "Site longitude (degrees)"},
        {"lat", "", "Site latitude (degrees)"},
    };
    for (const Case& c : cases) {
        frmTRough w;
        w.SetSite(GeoPlace::Nad83(kLat, kLon));
        w.txtDistance->setText(QStringLiteral("40"));
        w.txtRadials->setText(QStringLiteral("4"));
        QLineEdit* box = std::string_view(c.box) == "radials"    ? w.txtRadials
                         : std::string_view(c.box) == "distance" ? w.txtDistance
                         : std::string_view(c.box) == "lat"      ? w.Site->txtLatD
                                                                 : w.Site->txtLonD;
        box->setText(QString::fromLatin1(c.text));
        const std::size_t before = msg->asked().size();
        w.cmdCompute_Click();
        ASSERT_EQ(msg->asked().size(), before + 1) << c.box << " \"" << c.text << "\"";
        const QString told = msg->asked().back().text;
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.caption))) << told.toStdString();
        if (*c.text) {
            EXPECT_TRUE(told.contains(QStringLiteral("\"") + QString::fromLatin1(c.text) + QLatin1Char('"'))) << told.toStdString();
        }
        EXPECT_EQ(w.grdResults->rowCount(), 0) << c.box << " \"" << c.text << "\"";
    }
    // The mended window computes what a good count asks for.
    frmTRough w;
    w.SetSite(GeoPlace::Nad83(kLat, kLon));
    w.txtDistance->setText(QStringLiteral("11"));
    w.txtRadials->setText(QStringLiteral("360"));
    const std::size_t before = msg->asked().size();
    w.cmdCompute_Click();
    EXPECT_EQ(msg->asked().size(), before);
    EXPECT_EQ(w.grdResults->rowCount(), 360);
}

// The roughness computation takes what its window's boxes take and refuses
// another by name: a count of 0 divided by nothing, a far end past the
// range sampled thousands of points, a site off the earth a wrapped bearing.
TEST_F(DialogTest, RoughnessRefusesANumberOutsideItsRangesByName)
{
    Flat(120);
    struct Case {
        double lat, lon, far_km;
        int count;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {kLat, kLon, 300, 1, nullptr},   {kLat, kLon, 11, 360, nullptr},
        {90.5, kLon, 50, 4, "The latitude (deg) 90.5 is not"},
        {kLat, -180.5, 50, 4, "The longitude (deg) -180.5 is not"},
        {kLat, kLon, 300.5, 4, "The far end of the radials (km) 300.5 is not"},
        {kLat, kLon, 10.5, 4, "The far end of the radials (km) 10.5 is not"},
        {kLat, kLon, 50, 0, "The number of radials 0 is not"},
        {kLat, kLon, 50, 361, "The number of radials 361 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named ? c.named : "taken");
        if (!c.named) {
            EXPECT_EQ(terrainroughness::Compute(c.lat, c.lon, c.far_km, c.count).size(), static_cast<std::size_t>(c.count));
            continue;
        }
        try {
            terrainroughness::Compute(c.lat, c.lon, c.far_km, c.count);
            ADD_FAILURE() << "taken";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromLatin1(c.named))) << e.what();
        }
    }
}

TEST_F(DialogTest, RoughnessOverARadialPartlyOffTheOnlyTileTellsItsShare)
{
    Set("Con_TRes", "2");
    Install(2, 3, [](double lat, double) {
        return lat <= 45.0 + 1e-9 ? std::optional<double>(1200.0 * lat - 53000.0) : std::nullopt;
    });
    const double lat = 44.774720248887, lon = -71.4;
    const auto rads = terrainroughness::Compute(lat, lon, 50, 2);
    ASSERT_EQ(rads.size(), 2u);
    EXPECT_GT(rads[0].covered, 0.0);
    EXPECT_LT(rads[0].covered, 1.0);
    EXPECT_NEAR(rads[0].covered, 151.0 / 401.0, 1e-12);
    EXPECT_EQ(rads[1].covered, 1.0);

    // The site typed in NAD 83 over the map centre's, west: read whole, to the last digit typed.
    frmTRough w;
    w.SetSite(GeoPlace::Nad83(kLat, kLon));
    EXPECT_EQ(w.Site->DatumShown(), QStringLiteral("(NAD 83)"));
    w.Site->txtLatD->setText(QStringLiteral("44.774720248887"));
    w.Site->txtLonD->setText(QStringLiteral("71.4"));
    w.txtDistance->setText(QStringLiteral("50"));
    w.txtRadials->setText(QStringLiteral("2"));
    w.cmdCompute_Click();
    ASSERT_EQ(w.grdResults->rowCount(), 2);
    EXPECT_EQ(w.grdResults->item(0, 0)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(w.grdResults->item(0, 1)->text(), QStringLiteral("129.5 (terrain on 38% of the radial)"));
    EXPECT_EQ(w.grdResults->item(1, 0)->text(), QStringLiteral("180.0"));
    EXPECT_EQ(w.grdResults->item(1, 1)->text(), QStringLiteral("345.3"));
    EXPECT_EQ(w.lblAverage->text(), QStringLiteral("Average Delta h over 2 radial(s): 237.4 m"));
    EXPECT_TRUE(msg->asked().empty());
}

// A height past its range typed key by key into the sea-level box puts the
// box above ground out of its own range on the way ("9999" is 9749 m above
// the site). Clicking that box then: each box refuses its text as it is
// left and takes the focus back, which leaves the other; the sea-level box
// keeps the focus and the program goes on.
TEST_F(DialogTest, TwoRefusedHeightsDoNotFightForTheFocus)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this](frmHAAT& d) {
        d.activateWindow();
        QCoreApplication::processEvents();
        auto keys = [](QLineEdit* box, const QString& text) {
            box->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), box);
            box->selectAll();
            for (const QChar c : text) {
                QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(QApplication::focusWidget(), &k);
            }
        };
        keys(d.tbxSite, QStringLiteral("250"));
        keys(d.tbxAGL, QStringLiteral("50"));
        ASSERT_EQ(d.tbxAMSL->text(), QStringLiteral("300"));
        const std::size_t before = msg->asked().size();
        keys(d.tbxAMSL, QStringLiteral("99999999"));
        ASSERT_EQ(d.tbxAGL->text(), QStringLiteral("9749"));
        // Past 10000 from the fifth key on: one message a key.
        EXPECT_EQ(msg->asked().size(), before + 4);
        d.tbxAGL->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.tbxAMSL);
        EXPECT_EQ(d.tbxAMSL->text(), QStringLiteral("99999999"));
        d.cmdCancel->click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
}

// OK greyed as the dialog opens says what it waits for, on its tip and on a
// line of the dialog; a height typed puts OK on and takes both away.
TEST_F(DialogTest, AGreyedOKSaysWhatItWaitsFor)
{
    Flat(180);
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    bool driven = false;
    frmHAAT::ModalDriverForTesting() = [&driven](frmHAAT& d) {
        driven = true;
        auto* line = d.findChild<QLabel*>(QStringLiteral("lblOKWaits"));
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_TRUE(d.cmdOK->toolTip().startsWith(QLatin1String("Type the antenna's height"))) << d.cmdOK->toolTip().toStdString();
        EXPECT_FALSE(line->isHidden());
        EXPECT_EQ(line->text(), d.cmdOK->toolTip());
        d.tbxAGL->setText(QStringLiteral("20"));
        EXPECT_TRUE(d.cmdOK->isEnabled());
        EXPECT_TRUE(d.cmdOK->toolTip().isEmpty());
        EXPECT_TRUE(line->isHidden());
        d.cmdCancel_Click();
    };
    frmHAAT dlg;
    dlg.ShowModal();
    EXPECT_TRUE(driven);
}
