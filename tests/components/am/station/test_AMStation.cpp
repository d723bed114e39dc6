// The component as a host uses it: Show, edit, OK or Cancel (or the close
// box), the tables, the pattern, the station file and the tower map.
#include "components/am/station/AMStation.h"
#include "components/am/station/AmStationFile.h"
#include "components/am/station/frmAMAnt.h"
#include "components/am/station/frmAMCreate.h"
#include "components/am/station/frmAugment.h"
#include "components/am/station/frmTower.h"
#include "components/am/station/frmTowerMap.h"
#include "components/am/station/modCreateAMStation.h"
#include "tests/components/am/station/FourTowerArray.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/FileTools.h"
#include "platform/trap/ComponentErrTrap.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <fstream>
#include <limits>
#include <functional>
#include <sstream>
#include <utility>

#include <QGroupBox>

#include <gtest/gtest.h>

using namespace amstation;

namespace {

class AMStationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnloadForms();
        ResetForTests();
        for (int i = 0; i < 4; ++i)
            SettingsStore::instance().SaveSetting(QString::fromLatin1(kAppTitle), QStringLiteral("Settings"),
                                                  QStringLiteral("frmShow%1").arg(i), 1);
        host = std::make_unique<AMStation>();
        QObject::connect(host.get(), &AMStation::Save,
                         [this](AmFacility_Type& f, AmAntSys_Type& s, AmTowerArray& t, AmAugArray& a) {
                             ++saves;
                             saved = {f, s, t, a};
                         });
        QObject::connect(host.get(), &AMStation::Cancel, [this] { ++cancels; });
        host->setEditable(true);
    }
    void TearDown() override
    {
        UnloadForms();
        host.reset();
        SetOpenDocumentHook({});
    }
    frmAMCreate& Editor()
    {
        frmAMCreate* e = AMStation::Editor();
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // A directional two-tower station, 1000 kHz, 1 kW.
    void LoadTwoTowers()
    {
        AmFacility_Type fac;
        fac.fac_callsign = AmVariant::FromText(QStringLiteral("KTST"));
        fac.fac_frequency = AmVariant::FromDouble(1000);
        AmAntSys_Type sta;
        sta.tower_count = AmVariant::FromInt16(2);
        sta.aug_count = AmVariant::FromInt16(0);
        sta.ant_dir_ind = AmVariant::FromText(QStringLiteral("Y"));
        sta.Power = AmVariant::FromDouble(1);
        sta.q_Factor = AmVariant::FromInt16(-9999);
        sta.dLat = AmVariant::FromDouble(41.0);
        sta.dLon = AmVariant::FromDouble(-96.0);
        AmTowerArray twrs(2);
        for (int i = 0; i < 2; ++i) {
            for (AmVariant* f : twrs[static_cast<std::size_t>(i)].Fields())
                *f = AmVariant::FromInt16(0);
            twrs[static_cast<std::size_t>(i)].tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
            twrs[static_cast<std::size_t>(i)].elec_hgt_deg = AmVariant::FromDouble(90);
            twrs[static_cast<std::size_t>(i)].field_ratio = AmVariant::FromDouble(1);
        }
        twrs[1].spacing_deg = AmVariant::FromDouble(90);
        twrs[1].orientation_deg = AmVariant::FromDouble(90);
        twrs[1].phasing_deg = AmVariant::FromDouble(90);
        sta.rms_Theoretical = AmVariant::FromDouble(theoreticalRms);
        ASSERT_TRUE(host->LoadStation(fac, sta, twrs, {}));
    }
    double theoreticalRms = 302.0;   // mV/m at 1 km, as the database holds it

    // The user's steps: the box's text replaced by `text` as typed, then OK.
    static void TypeThenOk(frmAMCreate& e, QLineEdit* box, const char* text)
    {
        box->setFocus();
        box->selectAll();
        box->insert(QString::fromLatin1(text));
        e.cmdApply->click();
    }
    // "Augmented" adds an augmentation of no span, which is refused until
    // the user gives it one: 40 degrees typed into its Span cell.
    void GiveTheAugmentationASpan()
    {
        frmAugment& a = AugmentForm();
        ASSERT_TRUE(a.GridAugment_RequestEdit(1, 4));
        a.NewAug[2]->setText(QStringLiteral("40"));
        a.EndEdit();
        ASSERT_EQ(M().gAugs.at(0).span_deg.ToDouble(), 40);
        boxes->Clear();
    }
    // The two-tower station opened afresh, nothing asked or saved yet; its site box `name`.
    QLineEdit* SiteBoxOfAFreshEditor(const char* name)
    {
        saves = 0;
        boxes->Clear();
        LoadTwoTowers();
        host->Show();
        return Editor().findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // The saved site's half a box of the latitude row ("txtLat...") or longitude row belongs to.
    double SavedHalf(const char* box) const
    {
        return std::string(box).starts_with("txtLat") ? std::get<1>(saved).dLat.ToDouble()
                                                      : std::get<1>(saved).dLon.ToDouble();
    }
    // OK said one refusal, naming `named` first, and gave the host nothing;
    // the editor is still up.
    void ExpectRefusedNaming(const char* named)
    {
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked().front().text.startsWith(QLatin1String(named)))
            << boxes->asked().front().text.toStdString() << " (wanted first: " << named << ")";
        EXPECT_EQ(saves, 0);
        EXPECT_NE(AMStation::Editor(), nullptr);
    }

    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scopedBoxes{boxes};
    std::unique_ptr<AMStation> host;
    int saves = 0;
    int cancels = 0;
    std::tuple<AmFacility_Type, AmAntSys_Type, AmTowerArray, AmAugArray> saved;
};

}  // namespace

TEST_F(AMStationTest, DefaultStationAndTheoreticalRms)
{
    host->Show();
    frmAMCreate& e = Editor();
    EXPECT_TRUE(e.optDirectional[0]->isChecked());
    EXPECT_EQ(e.tbxSiteID->text(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(e.tbxRMS->text(), QStringLiteral("305.5"));
    EXPECT_EQ(e.tbxNumRad->text(), QStringLiteral("120"));
    e.tbxNumRad->setText(QStringLiteral("119"));
    EXPECT_EQ(e.tbxRMS->text(), QStringLiteral("302.3"));
    EXPECT_NEAR(M().gAntSys.rms_Theoretical.ToDouble(), 302.3, 0.05);
    e.tbxNumRad->setText(QStringLiteral("89"));
    EXPECT_EQ(e.tbxRMS->text(), QStringLiteral(".0"));
    // Fewer radials than the corrections cover are refused by name, not raised to 90.
    EXPECT_FALSE(e.tbxNumRad_Validate());
    EXPECT_EQ(e.tbxNumRad->text(), QStringLiteral("89"));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked().back().text.contains(QLatin1String("Number of Radials")));
    boxes->Clear();
    // More radials than a 16-bit count holds, or a length no correction
    // covers, typed: no theoretical RMS, and no overflow trapped.
    const auto log = [] {
        std::ifstream in(ComponentErrTrap::ErrorLogPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::size_t logged = log().size();
    for (const auto& [count, length] : {std::pair{"99999", "0.2500"}, std::pair{"1e309", "0.2500"},
                                        std::pair{"120", "0.1"}, std::pair{"120", "nan"}}) {
        e.tbxLenRad->setText(QString::fromLatin1(length));
        e.tbxNumRad->setText(QString::fromLatin1(count));
        EXPECT_EQ(e.tbxRMS->text(), QStringLiteral(".0")) << count << " " << length;
    }
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(log().find("UpdateTheoRMS", logged), std::string::npos) << log().substr(logged);
    e.tbxLenRad->setText(QStringLiteral("0.2500"));

    // A typed frequency off the band or its raster is refused, not moved; the
    // box keeps what was typed.
    for (const auto& [typed, stored] : {std::pair{"1005", 1000.0}, std::pair{"1999", 1000.0}, std::pair{"abc", 1000.0},
                                        std::pair{"1010", 1010.0}}) {
        e.tbxFreq->setText(QString::fromLatin1(typed));
        e.tbxFreq_Validate();
        EXPECT_EQ(M().gFacility.fac_frequency.ToDouble(), stored) << typed;
        EXPECT_EQ(e.tbxFreq->text(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(boxes->asked().size(), 3u);
    e.tbxSiteID->setText(QStringLiteral("  ABCDEFGHIJKLMNOP  "));
    EXPECT_EQ(M().gFacility.fac_callsign.ToText(), QStringLiteral("ABCDEFGHIJKL"));
}

TEST_F(AMStationTest, DirectionalChoiceMakesASecondTower)
{
    host->Show();
    frmAMCreate& e = Editor();
    e.optDirectional_Click(1);
    ASSERT_EQ(M().gTowers.size(), 2u);
    EXPECT_EQ(M().gTowers[1].spacing_deg.ToDouble(), 90);
    EXPECT_EQ(M().gTowers[1].elec_hgt_deg, M().gTowers[0].elec_hgt_deg);
    EXPECT_EQ(M().gAntSys.tower_count.ToDouble(), 2);
    EXPECT_EQ(M().gAntSys.ant_dir_ind.ToText(), QStringLiteral("Y"));
    e.optDirectional_Click(0);
    EXPECT_EQ(M().gAntSys.tower_count.ToDouble(), 1);
    EXPECT_EQ(M().gTowers.size(), 2u);
    EXPECT_FALSE(TowerForm().isVisible());
    // Each choice shows the frame it uses inside the window; the other,
    // moved below the window's edge, is hidden, not left hanging there.
    for (const int directional : {1, 0}) {
        e.optDirectional_Click(directional);
        QGroupBox* used = directional ? e.frShowHide : e.frTower1;
        QGroupBox* unused = directional ? e.frTower1 : e.frShowHide;
        EXPECT_FALSE(used->isHidden()) << directional;
        EXPECT_TRUE(unused->isHidden()) << directional;
        EXPECT_TRUE(e.rect().contains(used->geometry())) << directional;
    }
}

TEST_F(AMStationTest, EndingTheEditor)
{
    struct Case {
        const char* how;
        std::function<void(frmAMCreate&)> act;
        int saves, cancels;
    };
    const Case cases[] = {{"OK", [](frmAMCreate& e) { e.cmdApply->click(); }, 1, 0},
                          {"Cancel", [](frmAMCreate& e) { e.cmdClose->click(); }, 0, 1},
                          {"close box", [](frmAMCreate& e) { e.close(); }, 0, 1},
                          {"Esc in a box", [](frmAMCreate& e) {
                               e.tbxSiteID->setFocus();
                               QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                               QApplication::sendEvent(e.tbxSiteID, &esc);
                           }, 0, 1}};
    for (const Case& c : cases) {
        saves = cancels = 0;
        host->Show();
        c.act(Editor());
        EXPECT_EQ(saves, c.saves) << c.how;
        EXPECT_EQ(cancels, c.cancels) << c.how;
        EXPECT_EQ(AMStation::Editor(), nullptr) << c.how;
        EXPECT_EQ(Forms().tower, nullptr) << c.how;
    }
    EXPECT_EQ(std::get<0>(saved).fac_callsign.ToText(), QStringLiteral("DEFAULT"));
}

// OK, Cancel and the close box leave no window of the editor behind, shown
// or hidden, once the program's events have run as they do after a click.
TEST_F(AMStationTest, EndingTheEditorLeavesNoWindowBehind)
{
    const auto creators = [] {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            n += qobject_cast<frmAMCreate*>(t) ? 1 : 0;
        return n;
    };
    const auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();
    const int before = creators();
    const std::pair<const char*, std::function<void(frmAMCreate&)>> ends[] = {
        {"OK", [](frmAMCreate& e) { e.cmdApply->click(); }},
        {"Cancel", [](frmAMCreate& e) { e.cmdClose->click(); }},
        {"close box", [](frmAMCreate& e) { e.close(); }}};
    for (const auto& [how, act] : ends) {
        host->Show();
        EXPECT_EQ(creators(), before + 1) << how;
        act(Editor());
        settle();
        EXPECT_EQ(creators(), before) << how;
    }
}

// The site's boxes read on OK: an emptied box is refused by its caption and
// nothing is saved; 0 degrees (the equator, the prime meridian) is a true
// position, taken as typed.
TEST_F(AMStationTest, OkReadsTheSiteBoxesAndTakesTheEquator)
{
    struct Case {
        const char* box;
        const char* text;
        const char* named;   // nullptr: saved
    };
    const Case cases[] = {
        {"txtLatD", "", "Latitude degrees is empty"}, {"txtLatM", "", "Latitude minutes is empty"},
        {"txtLatS", "", "Latitude seconds is empty"}, {"txtLonD", "", "Longitude degrees is empty"},
        {"txtLonS", "", "Longitude seconds is empty"}, {"txtLatD", "0", nullptr},
        {"txtLonD", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
        QLineEdit* box = SiteBoxOfAFreshEditor(c.box);
        ASSERT_NE(box, nullptr);
        frmAMCreate& e = Editor();
        const double lat = e.LatLon->LatDDeg(), lon = e.LatLon->LonDDeg();
        TypeThenOk(e, box, c.text);
        if (c.named) {
            ExpectRefusedNaming(c.named);
            e.cmdClose->click();
        } else {
            EXPECT_TRUE(boxes->asked().empty());
            ASSERT_EQ(saves, 1);
            const double got = SavedHalf(c.box);
            const double had = std::string(c.box) == "txtLatD" ? lat : lon;
            EXPECT_NEAR(std::fabs(got), std::fabs(had) - std::trunc(std::fabs(had)), 1e-6);   // the degrees gone, the rest kept
        }
    }
}

// A part of the site out of its range, typed key by key and left by Tab as the user does: the box
// keeps what was typed (never the part it held before) and OK refuses it by the box's name,
// nothing going to the host. The window says which datum its boxes hold.
TEST_F(AMStationTest, ASitePartOutOfItsRangeKeepsWhatWasTypedAndIsRefusedByName)
{
    struct Case {
        const char* box;
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {"txtLatD", "95", "Latitude degrees \"95\""},   {"txtLatM", "60", "Latitude minutes \"60\""},
        {"txtLonS", "-5", "Longitude seconds \"-5\""},   {"txtLatS", "75.25", "Latitude seconds \"75.25\""},
        {"txtLonD", "181", "Longitude degrees \"181\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
        saves = 0;
        boxes->Clear();
        LoadTwoTowers();
        host->Show();
        frmAMCreate& e = Editor();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
        ASSERT_NE(e.lblDatum, nullptr);
        EXPECT_TRUE(e.lblDatum->isVisible());
        EXPECT_TRUE(e.lblDatum->text().contains(QLatin1String("NAD 27"))) << e.lblDatum->text().toStdString();
        auto* box = e.findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.text));
        // A full part hands the keys on by itself; Tab is pressed where the keys went.
        if (QApplication::focusWidget() == box)
            QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        e.cmdApply->click();
        ExpectRefusedNaming(c.named);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        e.cmdClose->click();
    }
}

// The site typed and then the pattern type changed, which draws the window again from the
// station's records: the boxes keep what was typed, a whole new place and a half left empty alike,
// and OK takes the typed place in the window's NAD 27.
TEST_F(AMStationTest, ASiteTypedStaysThroughARedrawAndIsTakenByOk)
{
    struct Case {
        const char* box;
        const char* text;
        const char* named;   // nullptr: saved with the typed degrees
    };
    const Case cases[] = {{"txtLatD", "44", nullptr}, {"txtLonD", "101", nullptr},
                          {"txtLatM", "", "Latitude minutes is empty"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
        QLineEdit* box = SiteBoxOfAFreshEditor(c.box);
        ASSERT_NE(box, nullptr);
        frmAMCreate& e = Editor();
        box->setFocus();
        box->selectAll();
        if (*c.text)
            QTest::keyClicks(box, QString::fromLatin1(c.text));
        else
            QTest::keyClick(box, Qt::Key_Delete);
        const QStringList typed = {e.LatLon->LatText(), e.LatLon->LonText()};
        e.optType[1]->click();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        EXPECT_EQ((QStringList{e.LatLon->LatText(), e.LatLon->LonText()}).join(QLatin1Char('|')).toStdString(),
                  typed.join(QLatin1Char('|')).toStdString());
        e.cmdApply->click();
        if (c.named) {
            ExpectRefusedNaming(c.named);
            e.cmdClose->click();
            continue;
        }
        EXPECT_TRUE(boxes->asked().empty());
        ASSERT_EQ(saves, 1);
        EXPECT_EQ(std::trunc(std::fabs(SavedHalf(c.box))), std::atof(c.text));
    }
}

// A long run of digits pasted into a number box (no comma anywhere): the box keeps what a line
// edit holds of it and OK refuses it by the box's name and range; nothing says it was typed with
// a decimal comma.
TEST_F(AMStationTest, ALongRunOfDigitsPastedIsRefusedByTheBoxsRangeNotForAComma)
{
    const QString digits(100000, QLatin1Char('7'));
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+V" : "the box's Paste");
        saves = 0;
        boxes->Clear();
        host->Show();
        frmAMCreate& e = Editor();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
        e.tbxPower->setFocus(Qt::TabFocusReason);
        e.tbxPower->selectAll();
        if (byKey) {
            // A comma typed just before is told for itself, and only once.
            const long before = DecimalCommaRefusals();
            QTest::keyClicks(e.tbxPower, QStringLiteral("2,"));
            EXPECT_EQ(DecimalCommaRefusals(), before + 1);
            boxes->Clear();
            e.tbxPower->selectAll();
        }
        const long commasBefore = DecimalCommaRefusals();
        QApplication::clipboard()->setText(digits);
        if (byKey)
            QTest::keyClick(e.tbxPower, Qt::Key_V, Qt::ControlModifier);
        else
            e.tbxPower->paste();
        EXPECT_TRUE(boxes->asked().empty()) << boxes->asked().front().text.left(120).toStdString();
        QTest::keyClick(e.tbxPower, Qt::Key_Tab);
        EXPECT_EQ(e.tbxPower->text(), digits.left(e.tbxPower->maxLength()));
        e.cmdApply->click();
        EXPECT_EQ(DecimalCommaRefusals(), commasBefore);
        ExpectRefusedNaming("Power (kW)");
        if (!boxes->asked().empty()) {
            const QString said = boxes->asked().front().text;
            EXPECT_TRUE(said.endsWith(QLatin1String("\" is not taken: enter a number above 0 and at most 1000.")))
                << said.right(200).toStdString();
            EXPECT_FALSE(said.contains(QLatin1String("decimal point"))) << said.left(200).toStdString();
        }
        e.cmdClose->click();
    }
}

// OK reads the frequency, the power and the omni tower's boxes (those its
// type uses) by their captions: a bad one is refused by name and nothing goes
// to the host; a good one goes as typed.
TEST_F(AMStationTest, OkRefusesABadFrequencyPowerOrTowerNumberByName)
{
    enum Box { Freq, Power, Height, ParamA, ParamB, ParamD, NumRad, LenRad };
    struct Case {
        int type;   // the tower type chosen
        Box box;
        const char* text;
        const char* named;   // nullptr: saved
        double kept;         // what the host is given, where the box is saved
    };
    const Case cases[] = {
        {0, Freq, "", "Freq (kHz)", 0},           {0, Freq, "nan", "Freq (kHz)", 0},
        {0, Freq, "1e309", "Freq (kHz)", 0},      {0, Freq, "-5", "Freq (kHz)", 0},
        {0, Freq, "1000 kHz", "Freq (kHz)", 0},   {0, Power, "-5", "Power (kW)", 0},
        {0, Power, "0", "Power (kW)", 0},         {0, Power, "", "Power (kW)", 0},
        {0, Power, "1e309", "Power (kW)", 0},     {0, Power, "nan", "Power (kW)", 0},
        {0, Power, "99999999", "Power (kW)", 0},  {0, Power, "5 kW", "Power (kW)", 0},
        // Past the power the pattern computation and the station check take.
        {0, Power, "1000.5", "Power (kW)", 0},
        {0, Height, "-5", "Electrical Height (degrees)", 0},
        {0, Height, "", "Electrical Height (degrees)", 0},
        {0, Height, "nan", "Electrical Height (degrees)", 0},
        {0, Height, "400", "Electrical Height (degrees)", 0},
        // Heights a Regular Tower's formula is not written for (47 CFR 73.160(b)(1)).
        {0, Height, "0", "Tower 1, E Ht: 0 degrees is no height of a Regular Tower", 0},
        {0, Height, "360", "Tower 1, E Ht: 360 degrees is no height of a Regular Tower", 0},
        // A tower whose theoretical RMS the station would keep as 0.0 mV/m.
        // Said with the way out: a tower that short wants a taller one, one all but a whole wave a
        // shorter one (a taller one cannot be typed: 360 is refused above).
        {0, Height, "0.0001", "Tower 1, E Ht: 0.0001 degrees gives a theoretical RMS of 0.0 mV/m at 1 kW; the station "
                              "keeps an RMS above 0 (to 0.1 mV/m): enter a taller tower.", 0},
        {0, Height, "359.9999", "Tower 1, E Ht: 359.9999 degrees gives a theoretical RMS of 0.0 mV/m at 1 kW; the "
                                "station keeps an RMS above 0 (to 0.1 mV/m): enter a shorter tower.", 0},
        {1, ParamA, "1e309", "Electrical Height (degrees)", 0},
        {1, ParamB, "", "Top Loading Height (degrees)", 0},
        {5, ParamD, "nan", "Current Ratio", 0},
        {0, NumRad, "89", "Number of Radials", 0},  {0, NumRad, "", "Number of Radials", 0},
        {0, NumRad, "120.5", "Number of Radials", 0}, {0, NumRad, "99999999", "Number of Radials", 0},
        {0, LenRad, "0.1", "Radial Length", 0},   {0, LenRad, "0", "Radial Length", 0},
        {0, LenRad, "nan", "Radial Length", 0},
        {0, Freq, "1230", nullptr, 1230},         {0, Power, "0.25", nullptr, 0.25},
        {0, Power, "1e3", nullptr, 1000},         {0, Height, "120", nullptr, 120},
        {1, ParamA, "135", nullptr, 135},         {1, ParamB, "0", nullptr, 0},
        {5, ParamD, "1.5", nullptr, 1.5},         {0, NumRad, "100", nullptr, 0},
        {0, LenRad, "0.5", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("box ") + std::to_string(c.box) + " type " + std::to_string(c.type) + " \"" + c.text +
                     "\"");
        saves = 0;
        boxes->Clear();
        host->Show();
        frmAMCreate& e = Editor();
        e.cboFormulaTower1->setCurrentIndex(c.type);
        QLineEdit* const all[] = {e.tbxFreq,           e.tbxPower,          e.tbxTower1Height,
                                  e.tbxTower1Param[0], e.tbxTower1Param[1], e.tbxTower1Param[3],
                                  e.tbxNumRad,         e.tbxLenRad};
        QLineEdit* box = all[c.box];
        ASSERT_TRUE(box->isEnabled());
        if (c.type == 1 && c.box == ParamB) {
            // A top-loaded tower's loading is read on a tower of some height:
            // one of 0 has no formula (47 CFR 73.160(b)(2)).
            e.tbxTower1Param[0]->setFocus();
            e.tbxTower1Param[0]->selectAll();
            e.tbxTower1Param[0]->insert(QStringLiteral("135"));
        }
        TypeThenOk(e, box, c.text);
        if (c.named) {
            ExpectRefusedNaming(c.named);
            ASSERT_NE(AMStation::Editor(), nullptr);
            EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
            e.cmdClose->click();
            continue;
        }
        EXPECT_TRUE(boxes->asked().empty());
        ASSERT_EQ(saves, 1);
        const AmTower_Type& tower = std::get<2>(saved).at(0);
        switch (c.box) {
        case Freq: EXPECT_EQ(std::get<0>(saved).fac_frequency.ToDouble(), c.kept); break;
        case Power: EXPECT_DOUBLE_EQ(std::get<1>(saved).Power.ToDouble(), c.kept); break;
        case Height: EXPECT_DOUBLE_EQ(tower.elec_hgt_deg.ToDouble(), c.kept); break;
        case ParamA: EXPECT_DOUBLE_EQ(tower.topload_a.ToDouble(), c.kept); break;
        case ParamB: EXPECT_DOUBLE_EQ(tower.topload_b.ToDouble(), c.kept); break;
        case ParamD: EXPECT_DOUBLE_EQ(tower.topload_d.ToDouble(), c.kept); break;
        case NumRad:
        case LenRad: break;   // they only shape the theoretical RMS
        }
    }
}

// The value frames' database RMS and custom Q boxes, typed as the user
// does (the frame brought forward, its database button chosen): a text that
// is no value of its box is refused at OK by the box's name and enters no
// record (a leading-number reading took "12x" as 12 and "abc" as 0); a value
// it takes reaches the host as typed.
TEST_F(AMStationTest, OkRefusesABadDatabaseRmsOrCustomQByName)
{
    enum Box { Theo, Std, Q, TheoPower, Aug };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: saved
        double kept;         // the record's field the host is given
    };
    const Case cases[] = {
        {Theo, "abc", "Theo RMS@1kW Database Value", 0},   {Theo, "12x", "Theo RMS@1kW Database Value", 0},
        {Theo, "0", "Theo RMS@1kW Database Value", 0},     {Theo, "-5", "Theo RMS@1kW Database Value", 0},
        {Theo, "", "Theo RMS@1kW Database Value", 0},      {Theo, "1e309", "Theo RMS@1kW Database Value", 0},
        {Std, "12x", "Standard RMS Database Value", 0},    {Std, "nan", "Standard RMS Database Value", 0},
        {Std, "99999", "Standard RMS Database Value", 0},  {Aug, "abc", "Augmented RMS Database Value", 0},
        {Aug, "", "Augmented RMS Database Value", 0},      {TheoPower, "12x", "Theo RMS@00kW Database Value", 0},
        {Q, "abc", "Custom Q", 0},                         {Q, "12x", "Custom Q", 0},
        {Q, "", "Custom Q", 0},                            {Q, "-1e30", "Custom Q", 0},
        {Q, "99999", "Custom Q", 0},
        {Theo, "412.5", nullptr, 412.5},                   {Std, "1234.5", nullptr, 1234.5},
        {Aug, "618.25", nullptr, 618.25},                  {Q, "12.5", nullptr, 12.5},
        // No custom Q ("-5"): the row keeps the Q the pattern was computed
        // with, the standard pattern's 10 sqrt(1 kW) (47 CFR 73.150(b)(1)(i);
        // this array's 0.025 Erss is less).
        {Q, "0", nullptr, 0},                              {Q, "-5", nullptr, 10},
        {TheoPower, "700", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("box ") + std::to_string(c.box) + " \"" + c.text + "\"");
        saves = 0;
        boxes->Clear();
        LoadTwoTowers();
        host->Show();
        frmAMCreate& e = Editor();
        // Standard (the station's own) for its RMS and Q; augmented for its
        // RMS, its augmentation given the span it is refused without.
        if (c.box == Aug) {
            e.optType[2]->click();
            GiveTheAugmentationASpan();
        }
        const int frame[] = {1, 2, 3, 4, 5};
        QLineEdit* const box[] = {e.tbxRMSUser, e.tbxRMSUserStd, e.tbxCustomQ, e.tbxRMSUserTheoPower, e.tbxRMSUserAug};
        QRadioButton* const database[] = {e.opRMSTheo[1], e.opRMSStd[1], e.optQo[1], e.opRMSTheo[3], e.opRMSAug[1]};
        AmVariant* const field[] = {&M().gAntSys.rms_Theoretical, &M().gAntSys.rms_Standard, &M().gAntSys.q_Factor,
                                    nullptr, &M().gAntSys.rms_Augmented};
        e.optDisp[frame[c.box]]->click();
        ASSERT_TRUE(box[c.box]->isVisible());
        database[c.box]->click();
        const double before = field[c.box] ? field[c.box]->ToDouble() : 0;
        TypeThenOk(e, box[c.box], c.text);
        if (c.named) {
            ExpectRefusedNaming(c.named);
            EXPECT_EQ(box[c.box]->text(), QString::fromLatin1(c.text));
            EXPECT_TRUE(box[c.box]->isVisible());
            if (field[c.box]) {
                EXPECT_EQ(field[c.box]->ToDouble(), before);
            }
            e.cmdClose->click();
            continue;
        }
        EXPECT_TRUE(boxes->asked().empty());
        ASSERT_EQ(saves, 1);
        const AmAntSys_Type& s = std::get<1>(saved);
        const AmVariant* const got[] = {&s.rms_Theoretical, &s.rms_Standard, &s.q_Factor, nullptr, &s.rms_Augmented};
        if (got[c.box]) {
            EXPECT_DOUBLE_EQ(got[c.box]->ToDouble(), c.kept);
        }
    }
}

TEST_F(AMStationTest, OkRefusesAStationWhoseCountsDoNotFit)
{
    host->Show();
    M().gAntSys.tower_count = AmVariant::FromInt16(5);
    Editor().cmdApply_Click();
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_NE(AMStation::Editor(), nullptr);
}

TEST_F(AMStationTest, ReadOnlyEditorAndRefusedHostRecords)
{
    host->setEditable(false);
    host->Show();
    EXPECT_TRUE(Editor().cmdApply->isHidden());
    EXPECT_TRUE(Editor().cmdOpen->isHidden());
    EXPECT_TRUE(Editor().cmdSave->isHidden());
    Editor().tbxSiteID->setText(QStringLiteral("XXXX"));
    EXPECT_EQ(M().gFacility.fac_callsign.ToText(), QStringLiteral("DEFAULT"));
    UnloadForms();

    AmAntSys_Type sta;
    sta.tower_count = AmVariant::FromInt16(3);
    EXPECT_FALSE(host->LoadStation({}, sta, AmTowerArray(1), {}));
    EXPECT_EQ(boxes->asked().size(), 1u);
    EXPECT_FALSE(M().gStationLoaded);
}

TEST_F(AMStationTest, PatternTypesShowTheirPattern)
{
    LoadTwoTowers();
    host->Show();
    frmAMCreate& e = Editor();
    EXPECT_TRUE(e.optDirectional[1]->isChecked());
    EXPECT_TRUE(e.optType[1]->isChecked());
    e.optType_Click(1);
    EXPECT_EQ(e.PatternType, 1);
    // The standard pattern, and an RMS the pattern window can show.
    EXPECT_GT(M().gRMS, 0);
    EXPECT_NEAR(M().gAntSys.rms_Standard.ToDouble(), M().gRMS, 1e-9);
    EXPECT_NE(AntForm().lbRMS->text(), QStringLiteral("0.0"));
    EXPECT_NE(AntForm().lbRSS_RMS->text(), QStringLiteral("000.000"));
    // A custom Q reaches the engine while editing.
    e.tbxCustomQ->setText(QStringLiteral("12.5"));
    e.Recalculate();
    EXPECT_DOUBLE_EQ(M().gQo, 12.5);
    // Augmented on a station without augmentations makes one from azimuth 0.
    const float atZero = M().gPatField[0];
    e.optType_Click(2);
    ASSERT_EQ(M().gAugs.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(M().gAugs[0].radiation_aug.ToDouble()), atZero);
    EXPECT_EQ(M().gAntSys.aug_count.ToDouble(), 1);
}

TEST_F(AMStationTest, TowerTableEditing)
{
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    ASSERT_EQ(t.Rows(), 2);
    EXPECT_EQ(t.Cell(2, frmTower::Spacing), QStringLiteral("90.0"));

    // A number typed into a cell comes back to the records as a number.
    ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Phase));
    t.NewTower[3]->setText(QStringLiteral("45"));
    t.EndEdit();
    EXPECT_EQ(t.Cell(2, frmTower::Phase), QStringLiteral("45"));
    EXPECT_EQ(M().gTowers[1].phasing_deg, AmVariant::FromDouble(45));

    // Letters: refused, the record's value back in the box.
    ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Spacing));
    t.NewTower[2]->setText(QStringLiteral("abc"));
    t.EndEdit();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Numeric value required."));
    EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("Bad Data:"));
    EXPECT_EQ(t.NewTower[2]->text(), QStringLiteral("90"));
    EXPECT_EQ(t.Cell(2, frmTower::Spacing), QStringLiteral("90.0"));
    t.CancelEdit();

    // A spacing beyond any one site, or below 0, is refused the same way;
    // the largest one kept is 9999.9 degrees.
    struct Spacing {
        const char* typed;
        bool kept;
    };
    for (const Spacing& c : {Spacing{"1000000000", false}, Spacing{"-15", false}, Spacing{"10000", false},
                             Spacing{"9999.9", true}, Spacing{"137.5", true}}) {
        SCOPED_TRACE(c.typed);
        boxes->Clear();
        const QString before = t.Cell(2, frmTower::Spacing);
        ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Spacing));
        t.NewTower[2]->setText(QString::fromLatin1(c.typed));
        t.EndEdit();
        if (c.kept) {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_EQ(M().gTowers[1].spacing_deg.ToDouble(), QString::fromLatin1(c.typed).toDouble());
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Spacing: enter electrical degrees from 0 to 9999.9."));
        EXPECT_EQ(t.Cell(2, frmTower::Spacing), before);
        t.CancelEdit();
    }
    boxes->Clear();
    ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Spacing));
    t.NewTower[2]->setText(QStringLiteral("90"));
    t.EndEdit();

    // The tower number and the height of a type that has none open no box.
    EXPECT_FALSE(t.GridTower_RequestEdit(1, frmTower::twr_number));
    EXPECT_FALSE(t.GridTower_RequestEdit(1, frmTower::TopA));

    // Step arrows take the step shown: 0.001 (the box's arrows down from the 0.1 it opens at) is no
    // step of a phase, which is kept to the tenth (it stepped it by 0.1 without a word); raised to
    // 0.1, the arrow steps it by 0.1.
    t.UpDown1_Click(false);
    t.UpDown1_Click(false);
    ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Phase));
    t.EndEdit();
    boxes->Clear();
    t.UpDn_Click(true);
    EXPECT_EQ(t.Cell(2, frmTower::Phase), QStringLiteral("45"));
    EXPECT_EQ(boxes->asked().size(), 1u);
    t.UpDown1_Click(true);
    t.UpDown1_Click(true);
    t.UpDn_Click(true);
    EXPECT_EQ(t.Cell(2, frmTower::Phase), QStringLiteral("45.1"));
    // Add repeats the last values; the step arrows then have no cell.
    t.cmdAddTower_Click();
    EXPECT_EQ(t.Rows(), 3);
    EXPECT_EQ(t.StepRow, 0);
    EXPECT_EQ(M().gAntSys.tower_count.ToDouble(), 3);
    EXPECT_EQ(M().gTowers[2].tower_num.ToDouble(), 3);
}

TEST_F(AMStationTest, AddedTowersStandApartAndASharedSiteIsSaid)
{
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    // The editors hold tower 2 (90 out along 90, phase 90): the new tower
    // would stand on it and moves a quarter wave further out.
    t.cmdAddTower_Click();
    ASSERT_EQ(t.Rows(), 3);
    EXPECT_EQ(t.Cell(3, frmTower::Spacing), QStringLiteral("180.0"));
    EXPECT_EQ(t.Cell(3, frmTower::Orientation), QStringLiteral("90.0"));
    EXPECT_TRUE(boxes->asked().empty());
    // 47 CFR 73.150 by hand: E/K = |1 + exp(j(90 + 90 c)) + exp(j(90 + 180 c))|,
    // c = cos(90 - az), in the horizontal plane.
    qvxAMField::DA& da = *M().gDA;
    struct Case { double az, overK; };
    for (const Case& c : {Case{0, 2.2360680}, Case{90, 1.0}, Case{135, 0.7103572}, Case{270, 2.2360680},
                          Case{300, 2.4881362}}) {
        da.Azimuth(c.az);
        da.Elevation(0);
        EXPECT_NEAR(da.Etheo() / da.Konst(), c.overK, 1e-6) << c.az;
    }
    for (float f : M().gPatField)
        EXPECT_GT(f, 0);

    // A tower typed onto another's site: said once, naming both.
    ASSERT_TRUE(t.GridTower_RequestEdit(3, frmTower::Spacing));
    t.NewTower[2]->setText(QStringLiteral("90"));
    t.EndEdit();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("Towers 3 and 2 are too close together")))
        << boxes->asked()[0].text.toStdString();
    for (float f : M().gPatField)
        EXPECT_EQ(f, 0);
    ASSERT_TRUE(t.GridTower_RequestEdit(3, frmTower::Phase));
    t.NewTower[3]->setText(QStringLiteral("45"));
    t.EndEdit();
    EXPECT_EQ(boxes->asked().size(), 1u);  // the same fault is not said again
    ASSERT_TRUE(t.GridTower_RequestEdit(3, frmTower::Spacing));
    t.NewTower[2]->setText(QStringLiteral("200"));
    t.EndEdit();
    EXPECT_EQ(boxes->asked().size(), 1u);
    EXPECT_GT(M().gPatField[0], 0);

    // The table has no tower limit: every Add adds a tower, each on a site of
    // its own.
    for (int n = 4; n <= 66; ++n)
        t.cmdAddTower_Click();
    EXPECT_EQ(t.Rows(), 66);
    EXPECT_EQ(M().gAntSys.tower_count.ToDouble(), 66);
    EXPECT_EQ(boxes->asked().size(), 1u);
    for (int n = 2; n <= 66; ++n) {
        const AmTowerArray first(M().gTowers.begin(), M().gTowers.begin() + n);
        EXPECT_EQ(TowerSharingSiteWithLast(first), 0) << n;
    }
}

TEST_F(AMStationTest, RotationStaysABearingAndRemovalKeepsADirectionalArray)
{
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    t.SetCell(2, frmTower::Orientation, QStringLiteral("359.5"));
    t.tbxInc->setText(QStringLiteral("1.000"));
    t.cmdRotate_Click(0);
    EXPECT_EQ(t.Cell(2, frmTower::Orientation), QStringLiteral("0.5"));
    EXPECT_EQ(t.Cell(1, frmTower::Orientation), QStringLiteral("0.0"));
    t.cmdRotate_Click(1);
    t.cmdRotate_Click(1);
    EXPECT_EQ(t.Cell(2, frmTower::Orientation), QStringLiteral("358.5"));

    // Two towers: Remove makes the station non-directional, visibly.
    t.cmdRemoveTower_Click();
    EXPECT_TRUE(Editor().optDirectional[0]->isChecked());
    EXPECT_EQ(M().gAntSys.ant_dir_ind.ToText(), QStringLiteral("N"));
    EXPECT_EQ(M().gAntSys.tower_count.ToDouble(), 1);
}

// The step the Step Increment box shows is the step the table takes: the box opens at 0.1, a step
// Rotate takes, so the first Rotate pressed by the keys turns the towers by it (it opened at 0.001,
// which Rotate refuses, so the first press was always refused); at 0.001, set by the arrows, Rotate
// turns the towers by 0.001 or not at all (it turned them 0.1 without a word), the arrows of a phase
// or field ratio cell the same; a step the column takes is taken as shown.
TEST_F(AMStationTest, TheStepShownIsTheStepTakenOrRefusedByName)
{
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    EXPECT_EQ(t.tbxInc->text(), QStringLiteral("0.100"));   // as the window opens
    t.SetCell(2, frmTower::Orientation, QStringLiteral("47.3"));
    boxes->Clear();
    t.activateWindow();
    t.cmdRotate[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(t.cmdRotate[0], Qt::Key_Space);
    EXPECT_NEAR(t.Value(2, frmTower::Orientation).toDouble(), 47.4, 1e-9);
    EXPECT_TRUE(boxes->asked().empty());
    t.UpDown1_Click(false);
    t.UpDown1_Click(false);
    ASSERT_EQ(t.tbxInc->text(), QStringLiteral("0.001"));
    t.SetCell(2, frmTower::Orientation, QStringLiteral("47.3"));
    t.cmdRotate[0]->click();
    EXPECT_EQ(t.Value(2, frmTower::Orientation).toDouble(), 47.3);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text,
              QStringLiteral("Step Increment 0.001 is not taken: Rotate turns the towers by a step from 0.1 to 10 "
                             "degrees, as their orientations are kept to the tenth; set the step with its arrows."));
    // Raised to 0.1 by its arrows: Rotate turns by what the box shows, each way.
    t.UpDown1_Click(true);
    t.UpDown1_Click(true);
    ASSERT_EQ(t.tbxInc->text(), QStringLiteral("0.100"));
    t.cmdRotate[0]->click();
    EXPECT_NEAR(t.Value(2, frmTower::Orientation).toDouble(), 47.4, 1e-9);
    t.UpDown1_Click(true);
    t.UpDown1_Click(true);
    ASSERT_EQ(t.tbxInc->text(), QStringLiteral("10.000"));
    t.cmdRotate[1]->click();
    EXPECT_NEAR(t.Value(2, frmTower::Orientation).toDouble(), 37.4, 1e-9);
    EXPECT_EQ(boxes->asked().size(), 1u);

    // A cell's arrows: the phase kept to the tenth takes 10, not 0.001; the field ratio kept to the
    // thousandth takes 0.001 to 0.1, not 10.
    struct Case {
        frmTower::Column col;
        const char* step;
        double from, to;   // the cell before and after one arrow up
        const char* said;  // nullptr: taken
    };
    const Case cases[] = {
        {frmTower::Phase, "10.000", 62.5, 72.5, nullptr},
        {frmTower::Phase, "0.001", 62.5, 62.5, "Step Increment 0.001 is not taken: the arrows step the phase by a step "
                                               "from 0.1 to 10 degrees, as it is kept to the tenth"},
        {frmTower::FieldRatio, "0.001", 0.75, 0.751, nullptr},
        {frmTower::FieldRatio, "10.000", 0.75, 0.75, "Step Increment 10.000 is not taken: the arrows step the field "
                                                     "ratio by a step from 0.001 to 0.1; set the step with its arrows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " col " + std::to_string(c.col));
        t.SetCell(2, c.col, QString::number(c.from));
        t.tbxInc->setText(QString::fromLatin1(c.step));
        ASSERT_TRUE(t.GridTower_RequestEdit(2, c.col));
        boxes->Clear();
        t.UpDn_Click(true);
        EXPECT_NEAR(t.Value(2, c.col).toDouble(), c.to, 1e-9);
        if (c.said) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_TRUE(boxes->asked()[0].text.startsWith(QString::fromLatin1(c.said))) << boxes->asked()[0].text.toStdString();
        } else {
            EXPECT_TRUE(boxes->asked().empty());
        }
        t.CancelEdit();
    }
}

// A number written too large for any double ("1e309") typed into a cell of
// the tower or augmentation table: refused by its column and row, the cell
// and the record as they were (it was stored as the cell's text and read 0).
TEST_F(AMStationTest, ACellNumberTooLargeIsRefusedNamingColumnAndRow)
{
    struct Case {
        bool augmentation;
        int col;     // the table's column, 1-based
        int editor;  // its editor box
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {false, frmTower::Phase, 3, "1e309", "Phase, row 2:"},
        {false, frmTower::Spacing, 2, "-1e309", "Space, row 2:"},
        {false, frmTower::FieldRatio, 4, "1e400", "F Ratio, row 2:"},
        {true, 2, 0, "1e309", "Azimuth, row 2:"},
        {true, 3, 1, "-1e309", "Radiation, row 2:"},
        {true, 4, 2, "1e999", "Span, row 2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        boxes->Clear();
        LoadTwoTowers();
        host->Show();
        QString before;
        AmTowerArray towers;
        AmAugArray augs;
        if (c.augmentation) {
            Editor().optType_Click(2);
            GiveTheAugmentationASpan();
            frmAugment& a = AugmentForm();
            a.NewAug[0]->setText(QStringLiteral("45"));
            a.AddAugToGrid();
            ASSERT_EQ(a.Rows(), 2);
            before = a.Cell(2, c.col);
            towers = M().gTowers;
            augs = M().gAugs;
            ASSERT_TRUE(a.GridAugment_RequestEdit(2, c.col));
            a.NewAug[static_cast<std::size_t>(c.editor)]->setText(QString::fromLatin1(c.text));
            a.EndEdit();
            EXPECT_EQ(a.Cell(2, c.col), before);
        } else {
            frmTower& t = TowerForm();
            before = t.Cell(2, c.col);
            towers = M().gTowers;
            ASSERT_TRUE(t.GridTower_RequestEdit(2, c.col));
            t.NewTower[static_cast<std::size_t>(c.editor)]->setText(QString::fromLatin1(c.text));
            t.EndEdit();
            EXPECT_EQ(t.Cell(2, c.col), before);
        }
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.startsWith(QLatin1String(c.named))) << boxes->asked()[0].text.toStdString();
        EXPECT_TRUE(boxes->asked()[0].text.contains(QLatin1String(c.text)));
        EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("Bad Data:"));
        for (std::size_t i = 0; i < towers.size(); ++i)
            for (std::size_t f = 0; f < towers[i].Fields().size(); ++f)
                EXPECT_EQ(*M().gTowers.at(i).Fields()[f], *towers[i].Fields()[f]);
        for (std::size_t i = 0; i < augs.size(); ++i)
            for (std::size_t f = 0; f < augs[i].Fields().size(); ++f)
                EXPECT_EQ(*M().gAugs.at(i).Fields()[f], *augs[i].Fields()[f]);
        UnloadForms();
    }
}

TEST_F(AMStationTest, AugmentationRemoveTakesTheHighlightedRow)
{
    LoadTwoTowers();
    host->Show();
    Editor().optType_Click(2);
    frmAugment& a = AugmentForm();
    for (const char* az : {"10", "20", "30"}) {
        a.NewAug[0]->setText(QString::fromLatin1(az));
        a.AddAugToGrid();
    }
    ASSERT_EQ(a.Rows(), 4);
    M().gEditRow = 9;  // an edit request of the tower table names no row here
    a.GridAugment->setCurrentCell(1, 1);
    a.AugmentRemove();
    ASSERT_EQ(a.Rows(), 3);
    EXPECT_EQ(a.Cell(2, 2), QStringLiteral("20"));
    EXPECT_EQ(a.Cell(3, 1), QStringLiteral("3"));
    EXPECT_EQ(M().gAntSys.aug_count.ToDouble(), 3);
    EXPECT_EQ(M().gAugs[1].azimuth_deg, AmVariant::FromDouble(20));
}

TEST_F(AMStationTest, RmsStudyReportNumbersEveryTower)
{
    // The default station made directional (its second tower a copy of the
    // first), saved; then one tower added and saved again: the report's tower
    // rows are numbered 1 to n in both of its tables.
    host->Show();
    Editor().optDirectional_Click(1);
    Editor().optType_Click(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DFLT.amsd"));
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scoped(dialogs);
    for (int towers : {2, 3}) {
        if (towers == 3)
            TowerForm().cmdAddTower_Click();
        ASSERT_EQ(M().gTowers.size(), static_cast<std::size_t>(towers));
        dialogs->Queue(path);
        Editor().cmdSave_Click();
        QFile report(dir.filePath(QStringLiteral("DFLT_RMS-Study.txt")));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(report.readAll()).split(QStringLiteral("\r\n"));
        // The current table has a line of units below its heading.
        struct Table { QString head; int skip; };
        for (const Table& table : {Table{QStringLiteral("Tower\tHt"), 0}, Table{QStringLiteral("Tower\tCurrent"), 1}}) {
            const QString& head = table.head;
            const qsizetype at = (std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                                      return l.startsWith(head);
                                  }) - lines.begin()) + table.skip;
            ASSERT_LT(at + towers, lines.size()) << head.toStdString();
            for (int n = 1; n <= towers; ++n)
                EXPECT_EQ(lines[at + n].section(QLatin1Char('\t'), 0, 0).trimmed(), QString::number(n))
                    << head.toStdString() << " " << lines[at + n].toStdString();
        }
    }
}

TEST_F(AMStationTest, ExportAndImport)
{
    LoadTwoTowers();
    host->Show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KTST.amsd"));
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scoped(dialogs);
    dialogs->Queue(path);
    Editor().cmdSave_Click();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(dialogs->asked().at(0).fileName, QStringLiteral("KTST.amsd"));
    // A directional station gets its RMS study report beside the file.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KTST_RMS-Study.txt"))));

    const AmAntSys_Type before = M().gAntSys;
    const AmTowerArray towers = M().gTowers;
    M().gAntSys.Power = AmVariant::FromDouble(50);
    M().gTowers[1].spacing_deg = AmVariant::FromDouble(10);
    dialogs->Queue(path);
    Editor().cmdOpen_Click();
    EXPECT_EQ(M().gAntSys.Power, before.Power);
    EXPECT_EQ(M().gTowers[1].spacing_deg, towers[1].spacing_deg);
    EXPECT_EQ(TowerForm().Cell(2, frmTower::Spacing), QStringLiteral("90.0"));

    // A cancelled dialog writes nothing.
    dialogs->QueueCancel();
    QFile::remove(path);
    Editor().cmdSave_Click();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AMStationTest, TowerMapPlacesTowersInMetres)
{
    LoadTwoTowers();
    host->Show();
    frmTowerMap& map = TowerMapForm();
    map.resize(600, 400);
    map.LoadStations(M().gTowers, M().gFacility);
    EXPECT_EQ(map.windowTitle(), QStringLiteral("KTST"));
    ASSERT_EQ(map.TowerXY.Count, 2);
    EXPECT_NEAR(map.TowerXY.X[1], 74.92, 0.005);
    EXPECT_EQ(map.panels[8]->text(), QStringLiteral("8,000"));
    // The view spans the window at the scale shown, and keeps it as the window is resized.
    const auto atScale = [&map](double denominator) {
        return map.TowerMap->width() * 15.0 * 1000.0 / 56700000.0 * denominator;
    };
    EXPECT_NEAR(map.MapWidth, atScale(8000), 1e-9);
    map.resize(500, 300);
    EXPECT_EQ(map.panels[8]->text(), QStringLiteral("8,000"));
    EXPECT_NEAR(map.MapWidth, atScale(8000), 1e-9);
    map.TowerMap_MouseMove(30, -40);
    EXPECT_EQ(map.panels[0]->text(), QStringLiteral("50.0"));
    map.TowerMap_DblClick();
    EXPECT_DOUBLE_EQ(map.OffsetX, -30);
    EXPECT_DOUBLE_EQ(map.OffsetY, 40);
    // A frequency of 0 cannot place the towers: the map keeps its drawing.
    AmFacility_Type zero = M().gFacility;
    zero.fac_frequency = AmVariant::FromInt16(0);
    map.LoadStations(M().gTowers, zero);
    EXPECT_NEAR(map.TowerXY.X[1], 74.92, 0.005);
}

TEST_F(AMStationTest, PatternWindowFigures)
{
    std::array<float, 72> field{};
    field[0] = 305.5f;
    field[1] = 12.34567f;
    field[2] = 1000.0f;
    const QStringList lines = frmAMAnt::FieldListText(field).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("0\t305.5"));
    EXPECT_EQ(lines[1], QStringLiteral("5\t12.3457"));
    EXPECT_EQ(lines[2], QStringLiteral("10\t1000.0"));
    EXPECT_EQ(lines[3], QStringLiteral("15\t0.0"));
    std::array<float, 72> ramp{};
    ramp[71] = 5.0f;
    ramp[0] = 10.0f;
    const std::vector<double> v = frmAMAnt::Interpolate(ramp, 1.0);
    EXPECT_DOUBLE_EQ(v[355], 5.0);
    EXPECT_DOUBLE_EQ(v[359], 9.0);
    EXPECT_DOUBLE_EQ(v[2], 6.0);
    EXPECT_EQ(frmAMAnt::RatioText(1234.6, 1000), QStringLiteral("1.235"));
    EXPECT_EQ(frmAMAnt::RatioText(1234.6, 0), QStringLiteral("000.000"));
}

TEST_F(AMStationTest, TowerTypeInformationOpensTheShippedPage)
{
    QStringList opened;
    SetOpenDocumentHook([&](const QString& p) { opened << p; });
    host->Show();
    Editor().cmdTowerInfo_Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/AM Tower Type Help.html")));
    EXPECT_TRUE(QFile::exists(opened[0])) << opened[0].toStdString();
}

TEST_F(AMStationTest, DatabaseSystemWithoutTowersStartsFromTowerOne)
{
    // Real antenna systems may carry tower_count 0 and no tower rows, and
    // nulls where the database has no value.
    AmAntSys_Type sta;
    sta.tower_count = AmVariant::FromInt32(0);
    sta.aug_count = AmVariant::MakeNull();
    sta.q_Factor = AmVariant::MakeNull();
    ASSERT_TRUE(host->LoadStation({}, sta, {}, {}));
    ASSERT_EQ(M().gTowers.size(), 1u);
    EXPECT_EQ(M().gTowers[0].elec_hgt_deg.ToDouble(), 90);
    host->Show();
    EXPECT_TRUE(Editor().optDirectional[0]->isChecked());
    Editor().cmdApply_Click();
    EXPECT_EQ(saves, 1);
}

// An RMS of a thousand or more, shown in its box and taken back from it, is
// the whole number: no thousands separator for the reader to stop at.
TEST_F(AMStationTest, ALargeDatabaseRmsIsTakenBackWhole)
{
    theoreticalRms = 1234.5;
    LoadTwoTowers();
    host->Show();
    frmAMCreate& e = Editor();
    EXPECT_EQ(e.tbxRMSUser->text(), QStringLiteral("1234.5"));
    e.opRMSTheo[1]->setChecked(true);
    e.opRMSTheo_Click(1);
    EXPECT_NEAR(M().gAntSys.rms_Theoretical.ToDouble(), 1234.5, 1e-6);
}

// A typed frequency is kept as typed or refused in the job check's words,
// never moved to a neighbouring carrier: the band's two ends and one step
// past each, and a frequency off the 10 kHz raster.
TEST_F(AMStationTest, TypedFrequencyIsKeptOrRefusedNeverMoved)
{
    struct Case { const char* typed; std::optional<double> saved; };
    const Case cases[] = {
        {"1705", std::nullopt}, {"1700", 1700.0}, {"1710", std::nullopt},
        {"530", 530.0},         {"520", std::nullopt}, {"1800", std::nullopt}, {"1005", std::nullopt},
    };
    for (const Case& c : cases) {
        saves = 0;
        boxes->Clear();
        host->Show();
        Editor().tbxFreq->setText(QString::fromLatin1(c.typed));
        Editor().tbxFreq->editingFinished();   // the user leaves the box
        Editor().cmdApply->click();
        if (c.saved) {
            EXPECT_TRUE(boxes->asked().empty()) << c.typed;
            ASSERT_EQ(saves, 1) << c.typed;
            EXPECT_EQ(std::get<0>(saved).fac_frequency.ToDouble(), *c.saved) << c.typed;
            continue;
        }
        EXPECT_EQ(saves, 0) << c.typed;
        ASSERT_FALSE(boxes->asked().empty()) << c.typed;
        EXPECT_EQ(boxes->asked().front().text,
                  QStringLiteral("Freq (kHz) \"") + QString::fromLatin1(c.typed) + QStringLiteral("\" is not taken: ") +
                      QString::fromLatin1(c.typed) +
                      QStringLiteral(" kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)."));
        EXPECT_EQ(Editor().tbxFreq->text(), QString::fromLatin1(c.typed)) << "the typed text stays to be mended";
        Editor().cmdClose->click();
    }
}

// A directional station's "Theoretical" is chosen like the other two types:
// it stays chosen, its pattern is the one shown, and the tower table, the
// pattern and the tower map stay up, as the towers are still the station's.
TEST_F(AMStationTest, TheoreticalOfADirectionalStationKeepsItsWindows)
{
    LoadTwoTowers();
    host->Show();
    frmAMCreate& e = Editor();
    ASSERT_TRUE(e.optDirectional[1]->isChecked());
    for (const int type : {0, 1, 0, 2, 0}) {
        SCOPED_TRACE(type);
        e.optType[type]->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(e.optType[i]->isChecked(), i == type);
        EXPECT_EQ(e.PatternType, type);
        EXPECT_TRUE(TowerForm().isVisible());
        EXPECT_TRUE(AntForm().isVisible());
        ASSERT_NE(Forms().map, nullptr);
        EXPECT_TRUE(Forms().map->isVisible());
        if (Forms().augment) {
            EXPECT_EQ(Forms().augment->isVisible(), type == 2);
        }
    }
    // The theoretical pattern's RMS in mV/m, at the station's 1 kW: the RMS of
    // the 72 fields the window shows, not the array's relative RMS.
    e.optType[0]->click();
    double sum = 0;
    for (const float f : M().gPatField)
        sum += static_cast<double>(f) * f;
    EXPECT_NEAR(M().gRMS, std::sqrt(sum / 72), 1e-3);
    EXPECT_GT(M().gRMS, 100);
}

// A phase typed into a tower's cell, negative or not, closes the cell's box
// and its step arrows once it is taken.
TEST_F(AMStationTest, ATakenPhaseClosesTheCellsBox)
{
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    for (const char* typed : {"-45", "-180", "-0.5", "45", "-359.9"}) {
        SCOPED_TRACE(typed);
        boxes->Clear();
        ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Phase));
        // As the user types it: the box's text replaced key by key, then Enter.
        t.NewTower[3]->selectAll();
        for (const char ch : std::string(typed)) {
            const QString text(QChar::fromLatin1(ch));
            const int key = ch == '-' ? int(Qt::Key_Minus) : ch == '.' ? int(Qt::Key_Period) : int(Qt::Key_0) + (ch - '0');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(t.NewTower[3], &press);
        }
        EXPECT_EQ(t.NewTower[3]->text(), QString::fromLatin1(typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(t.NewTower[3], &enter);
        EXPECT_TRUE(boxes->asked().empty());
        EXPECT_FALSE(t.NewTower[3]->isVisible());
        EXPECT_FALSE(t.UpDn->isVisible()) << "the step arrows left over the table";
        EXPECT_EQ(t.editIndex, -1);
        EXPECT_EQ(M().gTowers[1].phasing_deg.ToDouble(), QString::fromLatin1(typed).toDouble());
    }
}

// The four-tower array as a user builds it: DA opens the windows its boxes
// tick, the towers typed cell by cell, 5 kW; every figure the window shows
// and the row OK gives the host are of the one pattern, the hand's
// (FourTowerArray.h).
TEST_F(AMStationTest, FourTowerArrayFiguresAreOfOnePattern)
{
    host->Show();
    frmAMCreate& w = Editor();
    // The omni tower first: its 305.5 mV/m per kW (47 CFR 73.190 Figure 8 for
    // a quarter wave over 120 radials) is 305.5 sqrt(5) = 683.1 at 5 kW.
    w.tbxPower->setFocus();
    w.tbxPower->selectAll();
    w.tbxPower->insert(QStringLiteral("5"));
    EXPECT_EQ(w.tbxRMS->text(), QStringLiteral("305.5"));
    EXPECT_EQ(w.tbxRMSTheoPower->text(), QStringLiteral("683.1"));
    // DA: the tower table, the pattern and the tower map open as their boxes ask.
    w.optDirectional[1]->click();
    EXPECT_TRUE(TowerForm().isVisible());
    EXPECT_TRUE(AntForm().isVisible());
    ASSERT_NE(Forms().map, nullptr);
    EXPECT_TRUE(Forms().map->isVisible());
    ASSERT_EQ(FieldNumber(M().gAntSys.Power), 5);

    fourtowers::TypeTowers(TowerForm());
    ASSERT_TRUE(boxes->asked().empty()) << boxes->asked().front().text.toStdString();

    struct Shown {
        int type;            // the pattern type clicked
        double at0, at125;   // the fields at 0 and 125 degrees (mV/m)
        const char* rms;     // the pattern window's RMS
    };
    using namespace fourtowers;
    const Shown shown[] = {{0, kTheo0, kTheo125, "705.4"}, {1, kStd0, kStd125, "741.0"}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.type);
        w.optType[s.type]->click();
        EXPECT_NEAR(M().gPatField[0], s.at0, 0.005);
        EXPECT_NEAR(M().gPatField[25], s.at125, 0.005);
        EXPECT_EQ(AntForm().lbRMS->text(), QString::fromLatin1(s.rms));
        EXPECT_EQ(AntForm().lbRSS->text(), QStringLiteral("618.4"));
        EXPECT_EQ(AntForm().lbQo->text(), QStringLiteral("22.36"));
        // "Theo RMS@1kW:" per kW, as its caption says: kRmsTheo / sqrt(5);
        // "Theo RMS@00kW:" at the station's power.
        EXPECT_EQ(w.tbxRMS->text(), QStringLiteral("315.4"));
        EXPECT_EQ(w.tbxRMSTheoPower->text(), QStringLiteral("705.4"));
    }
    w.cmdApply->click();
    ASSERT_EQ(saves, 1);
    const AmAntSys_Type& row = std::get<1>(saved);
    // The row keeps the array's theoretical RMS at its 5 kW, as the station
    // tables keep a directional station's, not the omni tower's 305.5.
    EXPECT_NEAR(row.rms_Theoretical.ToDouble(), kRmsTheo, 0.005);
    EXPECT_NEAR(row.rms_Standard.ToDouble(), kRmsStd, 0.005);
    EXPECT_EQ(FieldNumber(row.Power), kPowerKw);
    EXPECT_EQ(FieldNumber(row.tower_count), 4);
    // A directional mode of unlimited hours beside the directional indicator,
    // and the Q the pattern was computed with: 10 sqrt(5 kW) = 22.3607, the
    // standard pattern's own (47 CFR 73.150(b)(1)(i)), not the user's.
    EXPECT_EQ(row.ant_dir_ind.ToText(), QStringLiteral("Y"));
    EXPECT_EQ(row.ant_mode.ToText(), QStringLiteral("DA1"));
    EXPECT_NEAR(row.q_Factor.ToDouble(), 22.3607, 0.0001);
    EXPECT_EQ(row.q_factor_custom_ind.ToText(), QStringLiteral("N"));
}

// A tower typed to more places than the table shows (39.0054 and 164.2315 degrees, shown 39.0
// and 164.2) keeps them: the pattern after a change of pattern type is the first one, and the
// records and the saved tower row hold the typed values.
TEST_F(AMStationTest, ATowerTypedFinerThanTheTableShowsKeepsItsValues)
{
    host->Show();
    frmAMCreate& w = Editor();
    w.optDirectional[1]->click();
    frmTower& t = TowerForm();
    fourtowers::TypeTowers(t);
    for (const auto& [col, editor, text] : {std::tuple{int(frmTower::Orientation), std::size_t(1), "39.0054"},
                                            std::tuple{int(frmTower::Spacing), std::size_t(2), "164.2315"}}) {
        ASSERT_TRUE(t.GridTower_RequestEdit(4, col));
        t.NewTower[editor]->setText(QString::fromLatin1(text));
        t.EndEdit();
    }
    // The pattern of the typed towers, then again after a change of pattern type and back.
    const int type = w.PatternType;
    const float first = M().gPatField[0];
    w.optType[type == 0 ? 1 : 0]->click();
    w.optType[type]->click();
    // Another tower's cell typed again as it was: the table is read back for the pattern.
    ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Phase));
    t.NewTower[3]->setText(QStringLiteral("105"));
    t.EndEdit();
    EXPECT_EQ(t.Cell(4, frmTower::Orientation), QStringLiteral("39.0"));
    EXPECT_EQ(t.Cell(4, frmTower::Spacing), QStringLiteral("164.2"));
    EXPECT_FLOAT_EQ(M().gPatField[0], first);
    ASSERT_EQ(M().gTowers.size(), 4u);
    EXPECT_DOUBLE_EQ(M().gTowers[3].orientation_deg.ToDouble(), 39.0054);
    EXPECT_DOUBLE_EQ(M().gTowers[3].spacing_deg.ToDouble(), 164.2315);
    // The cell's box opens on the typed value, not the shown one.
    ASSERT_TRUE(t.GridTower_RequestEdit(4, frmTower::Orientation));
    EXPECT_EQ(t.NewTower[1]->text(), QStringLiteral("39.0054"));
    t.EndEdit();
    w.cmdApply->click();
    ASSERT_EQ(saves, 1);
    const AmTowerArray& saved4 = std::get<2>(saved);
    ASSERT_EQ(saved4.size(), 4u);
    EXPECT_DOUBLE_EQ(saved4[3].orientation_deg.ToDouble(), 39.0054);
    EXPECT_DOUBLE_EQ(saved4[3].spacing_deg.ToDouble(), 164.2315);
}

// A non-directional station's RMS as its boxes show it, to a tenth of a mV/m, is never what is
// saved: a tower typed finer than that keeps the RMS its height gives, and a database RMS of two
// decimals, chosen and left untouched, keeps both. The tower is typed by keys, OK pressed, and the
// saved row read back.
TEST_F(AMStationTest, AnOmniRmsFinerThanItsBoxShowsIsSavedWhole)
{
    struct Case {
        const char* height;     // typed into the omni tower's E Ht box
        double databaseRms;     // the station's own, mV/m; 0: the calculated RMS is kept
        const char* shown;      // the RMS box the choice reads, as it shows it
        double saved;           // the saved row's theoretical RMS
    };
    // 73.190 Figure 8 with the ground-system corrections at 120 radials of 0.25 wavelength, as
    // the window's engine computes it (the test's hand figure would only repeat the formula).
    const double at87 = TheoRms1kW(87.3456, 120, 0.25f);
    const Case cases[] = {
        {"87.3456", 0, nullptr, at87},
        {"87.3456", 302.37, "302.4", 302.37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.height) + " " + std::to_string(c.databaseRms));
        saves = 0;
        boxes->Clear();
        if (c.databaseRms > 0) {
            AmFacility_Type fac;
            fac.fac_callsign = AmVariant::FromText(QStringLiteral("KOMN"));
            fac.fac_frequency = AmVariant::FromDouble(1230);
            AmAntSys_Type sta;
            sta.tower_count = AmVariant::FromInt16(1);
            sta.aug_count = AmVariant::FromInt16(0);
            sta.ant_dir_ind = AmVariant::FromText(QStringLiteral("N"));
            sta.Power = AmVariant::FromDouble(1);
            sta.q_Factor = AmVariant::FromInt16(-9999);
            sta.dLat = AmVariant::FromDouble(38.2306);
            sta.dLon = AmVariant::FromDouble(-98.3151);
            sta.rms_Theoretical = AmVariant::FromDouble(c.databaseRms);
            AmTowerArray twr(1);
            for (AmVariant* f : twr[0].Fields())
                *f = AmVariant::FromInt16(0);
            twr[0].tower_num = AmVariant::FromInt16(1);
            twr[0].elec_hgt_deg = AmVariant::FromDouble(90);
            twr[0].field_ratio = AmVariant::FromDouble(1);
            ASSERT_TRUE(host->LoadStation(fac, sta, twr, {}));
        }
        host->Show();
        frmAMCreate& e = Editor();
        ASSERT_TRUE(e.optDirectional[0]->isChecked());
        e.tbxTower1Height->setFocus();
        e.tbxTower1Height->selectAll();
        QTest::keyClicks(e.tbxTower1Height, QString::fromLatin1(c.height));
        // The calculated box shows the tower's RMS to a tenth.
        EXPECT_EQ(e.tbxRMS->text(), FormatPicture(at87, QStringLiteral("#####.0")));
        ASSERT_NE(e.tbxRMS->text().toDouble(), at87);
        if (c.databaseRms > 0) {
            e.optDisp[1]->click();
            EXPECT_EQ(e.tbxRMSUser->text(), QString::fromLatin1(c.shown));
            e.opRMSTheo[1]->click();
        }
        e.cmdApply->click();
        EXPECT_TRUE(boxes->asked().empty());
        ASSERT_EQ(saves, 1);
        EXPECT_DOUBLE_EQ(std::get<1>(saved).rms_Theoretical.ToDouble(), c.saved);
        EXPECT_DOUBLE_EQ(std::get<2>(saved).at(0).elec_hgt_deg.ToDouble(), 87.3456);
    }
}

// A number typed into the tower or augmentation table is the whole text, with a decimal point:
// a decimal comma's "1,5" and a grouped "1,234.5" are refused as no number (they were read as 15
// and 1234.5), a leading "+" and blanks round it are taken. Typed by keys into the cell's box,
// Return pressed.
TEST_F(AMStationTest, ATableCellIsReadWholeNotByItsHead)
{
    struct Case {
        bool augmentation;
        const char* keys;
        std::optional<double> kept;   // the record's value afterwards; nullopt: refused
    };
    const Case cases[] = {
        {false, "1,5", std::nullopt}, {false, "1,234.5", std::nullopt}, {false, "+45", 45}, {false, " 45 ", 45},
        {true, "1,5", std::nullopt},  {true, "+0.5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.augmentation ? "augmentation " : "tower ") + c.keys);
        boxes->Clear();
        LoadTwoTowers();
        host->Show();
        QLineEdit* box = nullptr;
        AmVariant* field = nullptr;
        if (c.augmentation) {
            Editor().optType[2]->click();
            GiveTheAugmentationASpan();
            frmAugment& a = AugmentForm();
            ASSERT_TRUE(a.GridAugment_RequestEdit(1, 3));   // Radiation
            box = a.NewAug[1];
            field = &M().gAugs.at(0).radiation_aug;
        } else {
            frmTower& t = TowerForm();
            ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Phase));
            box = t.NewTower[3];
            field = &M().gTowers.at(1).phasing_deg;
        }
        const AmVariant before = *field;
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        ASSERT_EQ(box->text(), QString::fromLatin1(c.keys));
        QTest::keyClick(box, Qt::Key_Return);
        field = c.augmentation ? &M().gAugs.at(0).radiation_aug : &M().gTowers.at(1).phasing_deg;
        if (c.kept) {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_EQ(field->ToDouble(), *c.kept);
        } else {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Numeric value required."));
            EXPECT_EQ(*field, before);
        }
        UnloadForms();
    }
}

// "Augmented" on a station without augmentations adds one of no span, which
// spreads over nothing: the pattern is refused naming it and its span, and
// so is OK, until the span is typed; no NaN reaches the host.
TEST_F(AMStationTest, AnAugmentationWithoutASpanIsRefusedByName)
{
    LoadTwoTowers();
    host->Show();
    frmAMCreate& e = Editor();
    e.optType[2]->click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    const QString said = boxes->asked().front().text;
    EXPECT_TRUE(said.contains(QLatin1String("Augmentation 1")) && said.contains(QLatin1String("span of 0 degrees")))
        << said.toStdString();
    for (const float f : M().gPatField)
        EXPECT_FALSE(std::isnan(f));
    boxes->Clear();
    e.cmdApply->click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked().front().text.startsWith(QLatin1String("Augmentation 1 (azimuth 0 degrees) has a span "
                                                                     "of 0 degrees")))
        << boxes->asked().front().text.toStdString();
    EXPECT_EQ(saves, 0);
    GiveTheAugmentationASpan();
    e.cmdApply->click();
    ASSERT_EQ(saves, 1);
    const AmAntSys_Type& row = std::get<1>(saved);
    for (const AmVariant* v : {&row.rms_Augmented, &row.rms_Standard, &row.rms_Theoretical}) {
        EXPECT_TRUE(std::isfinite(v->ToDouble()));
        EXPECT_GT(v->ToDouble(), 0);
    }
}

// A station file whose Q factor is a NaN, imported and OK pressed: refused
// naming the value, nothing handed to the host (the job would keep the NaN as
// no value at all).
TEST_F(AMStationTest, AnImportedValueThatIsNoNumberIsRefusedAtOk)
{
    LoadTwoTowers();
    host->Show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KNAN.amsd"));
    StationRecords r{M().gFacility, M().gAntSys, M().gTowers, M().gAugs};
    r.sta.q_Factor = AmVariant::FromDouble(std::numeric_limits<double>::quiet_NaN());
    FileTools::WriteFileAtomic(path, EncodeEditorStation(r, path));
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scoped(dialogs);
    dialogs->Queue(path);
    Editor().cmdOpen_Click();
    boxes->Clear();
    Editor().cmdApply->click();
    ExpectRefusedNaming("The station's Q factor (q_factor) is not a number");
}

// Two towers typed onto one site: the array has no pattern, so no RMS for
// its row; OK says why and hands the host nothing.
TEST_F(AMStationTest, AnArrayWithoutAPatternIsNotSaved)
{
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::Spacing));
    t.NewTower[2]->setText(QStringLiteral("0"));
    t.EndEdit();
    boxes->Clear();
    Editor().cmdApply->click();
    ExpectRefusedNaming("The directional pattern cannot be computed: Towers 2 and 1 are too close together.");
}

// A height the tower's formula is not written for (47 CFR 73.160(b)(1): a
// Regular Tower's G above 0 and below 360 degrees, its factor dividing by
// 1 - cos G) is refused as typed into its cell, naming the tower and the
// cell; the cell and the record keep the height they had. A station brought
// in with such a height (an imported file) is refused at OK the same way.
TEST_F(AMStationTest, ATowerHeightItsFormulaIsNotWrittenForIsRefusedNamingTowerAndCell)
{
    struct Case {
        const char* typed;
        bool kept;
    };
    const Case cases[] = {{"0", false},   {"10000", false}, {"360", false}, {"-5", false},
                          {"359.9", true}, {"0.5", true},   {"215", true}};
    LoadTwoTowers();
    host->Show();
    frmTower& t = TowerForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes->Clear();
        const QString before = t.Cell(2, frmTower::E_height);
        const double recordBefore = M().gTowers[1].elec_hgt_deg.ToDouble();
        ASSERT_TRUE(t.GridTower_RequestEdit(2, frmTower::E_height));
        t.NewTower[0]->setText(QString::fromLatin1(c.typed));
        t.EndEdit();
        if (c.kept) {
            EXPECT_TRUE(boxes->asked().empty()) << boxes->asked().front().text.toStdString();
            EXPECT_EQ(M().gTowers[1].elec_hgt_deg.ToDouble(), QString::fromLatin1(c.typed).toDouble());
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("Bad Data:"));
        EXPECT_EQ(boxes->asked()[0].text,
                  QStringLiteral("Tower 2, E Ht: %1 degrees is no height of a Regular Tower; its formula (47 CFR "
                                 "73.160(b)(1)) is written for heights above 0 and below 360 degrees.")
                      .arg(QString::fromLatin1(c.typed)));
        EXPECT_EQ(t.Cell(2, frmTower::E_height), before);
        EXPECT_EQ(M().gTowers[1].elec_hgt_deg.ToDouble(), recordBefore);
        t.CancelEdit();
    }

    // Brought in from a file: OK names the tower and the cell, for the
    // typical tower and for the top-loaded one of 73.160(b)(2).
    struct Imported {
        int tower;
        int type;
        double height, a, b;
        const char* named;
    };
    const Imported imported[] = {
        {2, 0, 0, 0, 0, "Tower 2, E Ht: 0 degrees is no height of a Regular Tower"},
        {1, 0, 10000, 0, 0, "Tower 1, E Ht: 10000 degrees is no height of a Regular Tower"},
        {2, 1, 90, 0, 20, "Tower 2, A: 0 degrees is no height of a Top-Loaded Tower"},
        {1, 1, 90, 300, 80, "Tower 1, B: 80 degrees is no top loading of a Top-Loaded Tower 300 degrees high"},
    };
    for (const Imported& c : imported) {
        SCOPED_TRACE(c.named);
        UnloadForms();
        LoadTwoTowers();
        host->Show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KHGT.amsd"));
        StationRecords r{M().gFacility, M().gAntSys, M().gTowers, M().gAugs};
        AmTower_Type& tw = r.twrs[static_cast<std::size_t>(c.tower - 1)];
        tw.top_loaded_switch = AmVariant::FromInt16(static_cast<std::int16_t>(c.type));
        tw.elec_hgt_deg = AmVariant::FromDouble(c.height);
        tw.topload_a = AmVariant::FromDouble(c.a);
        tw.topload_b = AmVariant::FromDouble(c.b);
        FileTools::WriteFileAtomic(path, EncodeEditorStation(r, path));
        auto dialogs = std::make_shared<ScriptedDialogService>();
        ScopedDialogService scoped(dialogs);
        dialogs->Queue(path);
        Editor().cmdOpen_Click();
        boxes->Clear();
        Editor().cmdApply->click();
        ExpectRefusedNaming(c.named);
    }
}

// A database station whose tower 2 type is a text: one that is not one
// number shows no type in the tower table (its head made "1abc" a top-loaded
// tower and "2OOO" a sectionalized one), and OK refuses the station naming
// the tower, giving the host nothing; a whole number's text with blanks or a
// "+" round it is the type it says and goes to the host.
TEST_F(AMStationTest, ATowerTypeTextThatIsNotOneNumberShowsNoTypeAndIsRefusedAtOk)
{
    struct Case {
        const char* type2;
        const char* shown;    // the table's type cell of tower 2
        const char* refused;  // what OK says first; nullptr: saved
    };
    const char* const notANumber = "Tower 2 holds a value that is not a number.";
    const Case cases[] = {
        {"1abc", "", notANumber},
        {"2OOO", "", notANumber},
        // Written as a number, so past the station check; the pattern names it.
        {"1e-400", "", "The directional pattern cannot be computed: Type mismatch (tower 2 top_loaded_switch "
                       "\"1e-400\" is a number too small to hold (not 0))"},
        {" 0 ", "Regular Tower", nullptr},
        {"+0", "Regular Tower", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type2);
        UnloadForms();
        saves = 0;
        LoadTwoTowers();
        AmTowerArray towers = M().gTowers;
        towers[1].top_loaded_switch = AmVariant::FromText(QString::fromLatin1(c.type2));
        ASSERT_TRUE(host->LoadStation(M().gFacility, M().gAntSys, towers, {}));
        host->Show();
        EXPECT_EQ(TowerForm().Cell(2, frmTower::Twr_Type), QString::fromLatin1(c.shown));
        EXPECT_EQ(TowerForm().Cell(1, frmTower::Twr_Type), QStringLiteral("Regular Tower"));
        boxes->Clear();
        Editor().cmdApply->click();
        if (!c.refused) {
            EXPECT_TRUE(boxes->asked().empty()) << boxes->asked().front().text.toStdString();
            ASSERT_EQ(saves, 1);
            EXPECT_EQ(std::get<2>(saved).at(1).top_loaded_switch.ToDouble(), 0);
        } else {
            ExpectRefusedNaming(c.refused);
        }
    }
}

// A database station whose tower 2 reference switch is a text: one that is
// not one number is shown in the tower table as it stands and OK refuses the
// station naming the tower, where the table showed it "N" and saved it as 0
// (not referenced) in silence; a number's text is "Y" for 1 and "N" else, and
// saved as the table shows it.
TEST_F(AMStationTest, AReferenceSwitchTextThatIsNotOneNumberIsShownAndRefusedAtOk)
{
    struct Case {
        const char* ref2;
        const char* shown;   // the table's reference cell of tower 2
        int saved;           // the saved switch; -1: refused
    };
    const Case cases[] = {{"1abc", "1abc", -1}, {"0x1", "0x1", -1}, {" 1 ", "Y", 1}, {"+1", "Y", 1}, {"0", "N", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref2);
        UnloadForms();
        saves = 0;
        LoadTwoTowers();
        AmTowerArray towers = M().gTowers;
        towers[1].tower_ref_switch = AmVariant::FromText(QString::fromLatin1(c.ref2));
        ASSERT_TRUE(host->LoadStation(M().gFacility, M().gAntSys, towers, {}));
        host->Show();
        EXPECT_EQ(TowerForm().Cell(2, frmTower::Ref_Prev), QString::fromLatin1(c.shown));
        EXPECT_EQ(TowerForm().Cell(1, frmTower::Ref_Prev), QStringLiteral("N"));
        boxes->Clear();
        Editor().cmdApply->click();
        if (c.saved >= 0) {
            EXPECT_TRUE(boxes->asked().empty()) << boxes->asked().front().text.toStdString();
            ASSERT_EQ(saves, 1);
            EXPECT_EQ(std::get<2>(saved).at(1).tower_ref_switch.ToDouble(), c.saved);
        } else {
            ExpectRefusedNaming("Tower 2 holds a value that is not a number.");
            EXPECT_EQ(saves, 0);
        }
    }
}
