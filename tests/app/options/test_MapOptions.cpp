#include "app/allocation/modMinSep.h"
#include "app/allocation/StationRecords.h"
#include "app/allocation/modSpacing.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/modMapJob.h"
#include "app/map/modMapState.h"
#include "app/options/frmOptionsMap.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

QString Stored(const char* section, const char* key)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QString::fromLatin1(section),
                                                QString::fromLatin1(key), QStringLiteral("<none>"));
}

void Store(const char* section, const char* key, const char* value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                          QString::fromLatin1(value));
}

class MapOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* s : {"Map", "AMMap", "AMTowGrid", "AMAugGrid", "Settings"})
            SettingsStore::instance().DeleteSection(Globals().AppTitle, QString::fromLatin1(s));
        GeoCalc::Instance().SetSphericalEarth(false);
        Globals().gProgramMode = ModeFM;
    }
    void TearDown() override
    {
        GeoCalc::Instance().SetSphericalEarth(false);
        ResetGlobals();
        ResetMapState();
    }
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(MapOptionsTest, EmptySettingsShowTheDefaultsAndOkWritesThem)
{
    frmOptionsMap f;
    EXPECT_EQ(f.cboDatum->currentText(), QStringLiteral("NAD-83"));
    EXPECT_EQ(f.cboTopo->currentText(), QStringLiteral("Zoom"));
    EXPECT_EQ(f.tbxZoomX->text(), QStringLiteral("X1"));
    EXPECT_EQ(f.tbxMapHt->text(), QStringLiteral("5.000"));
    EXPECT_EQ(f.tbxMapWd->text(), QStringLiteral("6.500"));
    EXPECT_TRUE(f.optScaleSel[0]->isChecked());
    EXPECT_EQ(f.tbxManScale->text(), QStringLiteral("600"));
    EXPECT_FALSE(f.tbxManScale->isEnabled());
    EXPECT_TRUE(f.optEarthProj[0]->isChecked());
    EXPECT_FALSE(f.ckMiles->isChecked());
    EXPECT_EQ(f.Slider1->value(), 0);
    // Unticked: the map draws the FCC clearances until the user asks otherwise.
    EXPECT_FALSE(f.optReduceRadii->isChecked());
    EXPECT_FALSE(f.optCZAzC0->isChecked());
    EXPECT_EQ(f.cboTRes->count(), 4);
    // The source the map draws with nothing stored.
    EXPECT_EQ(f.TerrainCode(), modPropagation::DefaultTerrainCode());
    f.btnOK_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const char* expected[][3] = {{"Map", "gMapTopoUL", "Zoom"},   {"Map", "HeightTwips", "7200"},
                                 {"Map", "WidthTwips", "9360"},   {"Map", "gMapOptReduceRadii", "0"},
                                 {"Map", "gMapCZasC0", "0"},      {"Map", "gMapDatum", "NAD-83"},
                                 {"AMMap", "FlatEarth", "True"},
                                 {"Map", "MapScaleAuto", "True"}, {"Map", "MapScaleVal", "600"},
                                 {"Settings", "ZoomX", "1"}};
    for (const auto& e : expected)
        EXPECT_EQ(Stored(e[0], e[1]), QString::fromLatin1(e[2])) << e[1];
    EXPECT_EQ(Stored("Map", "Map_iTRes"), QString::number(modPropagation::DefaultTerrainCode()));
    EXPECT_EQ(Stored("AMTowGrid", "Show"), QStringLiteral("<none>"));   // FM leaves the AM tables alone
}

// The stored terrain source is shown even where it has no data (GLOBE and
// the FCC's tiles do not ship; the NED tiles do): its "No ... Data" entry,
// never an empty box; OK keeps the source.
// A stored size or scale is its whole text or the window shows its default; before, "5abc"
// twips showed the least size (read as 5) and "2OOO" a scale of 2 km.
TEST_F(MapOptionsTest, AStoredSizeOrScaleThatIsNotOneNumberShowsItsDefault)
{
    struct Case {
        const char* stored;
        const char* height;  // tbxMapHt from HeightTwips
        const char* scale;   // tbxManScale from MapScaleVal
    };
    const Case cases[] = {{"2OOO", "5.000", "600"},          {"00x10", "5.000", "600"},
                          {"5abc", "5.000", "600"},          {"+14400", "10.000", "14400"},
                          {" \t14400 ", "10.000", "14400"}, {"1e-400", "5.000", "600"},
                          {"1e400", "5.000", "600"},         {"12,5", "5.000", "600"},
                          {"1.44e4", "10.000", "14400"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("Map", "HeightTwips", c.stored);
        Store("Map", "MapScaleVal", c.stored);
        frmOptionsMap f;
        EXPECT_EQ(f.tbxMapHt->text(), QString::fromLatin1(c.height));
        EXPECT_EQ(f.tbxManScale->text(), QString::fromLatin1(c.scale));
    }
}

TEST_F(MapOptionsTest, TheTerrainSourceWithoutDataIsShownByItsOwnEntry)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1", "No GLOBE Data"}, {"3", "No FCC Data"}, {"8", "NED 3 Arc-Second"}};
    for (const auto& [code, entry] : cases) {
        SCOPED_TRACE(code);
        Store("Map", "Map_iTRes", code);
        frmOptionsMap f;
        EXPECT_EQ(f.cboTRes->currentText(), QString::fromLatin1(entry));
        f.btnOK_Click();
        EXPECT_EQ(Stored("Map", "Map_iTRes"), QString::fromLatin1(code));
    }
}

TEST_F(MapOptionsTest, CancelWritesOnlyTheImmediateControls)
{
    Store("Map", "PermLabelOverlap", "0.4");
    frmOptionsMap f;
    EXPECT_EQ(f.Slider1->value(), 4);
    f.Slider1->setValue(7);
    f.tbxMapHt->setText(QStringLiteral("9"));
    f.cboDatum->setCurrentText(QStringLiteral("NAD-27"));
    f.DeltaZoomX(false);   // 1 -> 3
    EXPECT_EQ(f.tbxZoomX->text(), QStringLiteral("X3"));
    f.DeltaZoomX(true);    // 3 -> 1
    f.DeltaZoomX(true);
    f.btnCancel->click();
    EXPECT_EQ(Stored("Map", "PermLabelOverlap"), QStringLiteral("0.7"));
    EXPECT_EQ(Stored("Settings", "ZoomX"), QStringLiteral("2"));
    EXPECT_EQ(Stored("Map", "HeightTwips"), QStringLiteral("<none>"));
    EXPECT_EQ(Stored("Map", "gMapDatum"), QStringLiteral("<none>"));
}

TEST_F(MapOptionsTest, SizesScaleAndDatumFollowTheirRules)
{
    Store("Map", "HeightTwips", "1440");
    Store("Map", "gMapDatum", "WGS-84");
    Store("Map", "Map_iTRes", "0");
    frmOptionsMap f;
    EXPECT_EQ(f.tbxMapHt->text(), QStringLiteral("2.000"));
    EXPECT_EQ(f.cboDatum->currentText(), QStringLiteral("NAD-83"));
    EXPECT_EQ(f.TerrainCode(), 1);
    f.cmdASize->click();
    ASSERT_TRUE(f.btnApply_Click());
    EXPECT_EQ(Stored("Map", "HeightTwips"), QStringLiteral("10840.32"));
    EXPECT_EQ(Stored("Map", "WidthTwips"), QStringLiteral("10840.32"));
    EXPECT_EQ(Stored("Map", "gMapDatum"), QStringLiteral("NAD-83"));

    for (const char* bad : {"", "abc", "0"}) {
        boxes->Clear();
        f.optScaleSel[1]->setChecked(true);
        f.tbxManScale->setText(QString::fromLatin1(bad));
        f.tbxMapHt->setText(QStringLiteral("3"));
        EXPECT_FALSE(f.btnApply_Click()) << bad;
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("Scale (km)")));
        EXPECT_EQ(Stored("Map", "HeightTwips"), QStringLiteral("10840.32")) << bad;
    }
}

// OK after a slip in a size or the manual scale: refused by the box's own
// caption, the window open and nothing stored; the ends of the ranges taken
// as typed.
TEST_F(MapOptionsTest, OkRefusesABadSizeOrScaleByItsCaption)
{
    using Box = QLineEdit* frmOptionsMap::*;
    struct Case {
        Box box;
        const char* text;
        const char* caption;   // nullptr: taken
        const char* key;
        const char* stored;    // what the key holds after OK
    };
    const Case cases[] = {
        {&frmOptionsMap::tbxMapHt, "-5", "Map Size (inches) Ht", "HeightTwips", "<none>"},
        {&frmOptionsMap::tbxMapHt, "", "Map Size (inches) Ht", "HeightTwips", "<none>"},
        {&frmOptionsMap::tbxMapWd, "nan", "Map Size (inches) Wd", "WidthTwips", "<none>"},
        {&frmOptionsMap::tbxMapWd, "1e309", "Map Size (inches) Wd", "WidthTwips", "<none>"},
        {&frmOptionsMap::tbxManScale, "0", "Scale (km)", "MapScaleVal", "<none>"},
        {&frmOptionsMap::tbxMapHt, "2", nullptr, "HeightTwips", "2880"},
        {&frmOptionsMap::tbxMapWd, "100", nullptr, "WidthTwips", "144000"},
        {&frmOptionsMap::tbxManScale, "99999999", nullptr, "MapScaleVal", "99999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + (c.caption ? c.caption : "a box taking it"));
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Map"));
        boxes->Clear();
        frmOptionsMap f;
        f.show();
        f.optScaleSel[1]->setChecked(true);
        (f.*c.box)->setText(QString::fromLatin1(c.text));
        boxes->QueueAnswer(vbOK);
        f.btnOK->click();
        if (c.caption) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_TRUE(boxes->asked()[0].text.contains(QString::fromLatin1(c.caption)))
                << boxes->asked()[0].text.toStdString();
            EXPECT_TRUE(f.isVisible());
        } else {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_FALSE(f.isVisible());
        }
        EXPECT_EQ(Stored("Map", c.key), QString::fromLatin1(c.stored));
    }
}

TEST_F(MapOptionsTest, ADatumChangeClosesTheCoordinateWindowsOnce)
{
    frmOptionsMap f;
    QPointer<QWidget> whatIf = new QWidget;
    whatIf->setObjectName(QStringLiteral("frmWhatIf"));
    whatIf->setAttribute(Qt::WA_DeleteOnClose);
    whatIf->show();
    ASSERT_TRUE(f.btnApply_Click());   // datum unchanged: stays open
    EXPECT_TRUE(whatIf && whatIf->isVisible());
    f.cboDatum->setCurrentText(QStringLiteral("NAD-27"));
    ASSERT_TRUE(f.btnApply_Click());
    EXPECT_TRUE(!whatIf || !whatIf->isVisible());
    EXPECT_EQ(Stored("Map", "gMapDatum"), QStringLiteral("NAD-27"));
}

TEST_F(MapOptionsTest, SphericalEarthIsStoredForAmAndAppliedOnlyThere)
{
    struct Case {
        int mode;
        bool spherical;
        const char* towerShow;
    };
    for (const Case c : {Case{ModeFM, false, "<none>"}, Case{ModeTV, false, "<none>"}, Case{ModeAM, true, "True"}}) {
        SetUp();
        Globals().gProgramMode = c.mode;
        frmOptionsMap f;
        EXPECT_EQ(f.frAM->isVisibleTo(&f), c.mode == ModeAM);
        if (c.mode == ModeAM) {
            // The tower table is off until the user asks for it.
            EXPECT_FALSE(f.cbxTowerGrid->isChecked());
            EXPECT_TRUE(f.cbxAugmentGrid->isChecked());
            f.cbxTowerGrid->setChecked(true);
        }
        f.optEarthProj[1]->setChecked(true);
        f.btnOK_Click();
        EXPECT_EQ(Stored("AMMap", "FlatEarth"), QStringLiteral("False"));
        EXPECT_EQ(GeoCalc::Instance().SphericalEarth(), c.spherical) << c.mode;
        EXPECT_EQ(Stored("AMTowGrid", "Show"), QString::fromLatin1(c.towerShow));
    }
}

TEST_F(MapOptionsTest, TheDialogIsInTheOpenWindowListUntilItCloses)
{
    const auto listed = [] {
        const auto& list = modUtilForm::FormList();
        return std::count(list.begin(), list.end(), std::string("frmOptionsMap"));
    };
    const auto before = listed();
    {
        frmOptionsMap f;
        EXPECT_EQ(listed(), before + 1);
        f.btnCancel->click();
        EXPECT_EQ(listed(), before);
    }
}

// Two co-channel class C3 stations 1.4 degrees apart on one meridian: by the
// 47 CFR 73.208(c) flat-earth rule 155.292 km apart (KPD_lat at the mean
// latitude 34.2 degrees is 110.92284 km per degree), against the 153 km of
// 73.207 for C3 to C3, a clearance of 2.292 km. On a sphere they are 155.67 km
// apart. The earth model chosen for AM maps must not reach FM clearances.
TEST_F(MapOptionsTest, SphericalEarthChosenInFmLeavesA73207ClearanceUnchanged)
{
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    modMinSep::SetCZasC0Reader([] { return false; });
    ASSERT_TRUE(modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", {}).ok());
    const auto clearance = [] {
        FMStation_Type proposed;
        proposed.station_channel = 250;
        proposed.station_class_num = minsep::C3;
        proposed.site = GeoPlace::Nad83(33.5, -87.2);
        proposed.service = "FM";
        proposed.border_code = " ";
        std::vector<FMStation_Type> others{proposed};
        others[0].application_id = 2;
        others[0].site = GeoPlace::Nad83(34.9, others[0].site.Lon());
        const auto c = modSpacing::Clearances(proposed, others);
        EXPECT_EQ(c.at(0).sep207, 153);
        return c.at(0).clearance207;
    };
    struct Case {
        int mode;
        double expected;
    };
    for (const Case c : {Case{ModeFM, 2.292}, Case{ModeTV, 2.292}, Case{ModeAM, 2.675}}) {
        SetUp();
        Globals().gProgramMode = c.mode;
        EXPECT_NEAR(clearance(), 2.292, 0.001);
        frmOptionsMap f;
        f.optEarthProj[1]->setChecked(true);
        f.btnOK_Click();
        EXPECT_NEAR(clearance(), c.expected, 0.01) << c.mode;
    }
    modMinSep::ResetForTests();
}

// Each button of "Other Options:" opens its own dialog, and a dialog that
// fails to open leaves the map options open.
TEST_F(MapOptionsTest, OtherOptionsButtonsOpenTheirDialogs)
{
    QStringList opened;
    auto keep = mapoptions::OpenForm();
    mapoptions::OpenForm() = [&](const QString& form) {
        opened << form;
        if (form == QLatin1String("frmSelectCity"))
            throw std::runtime_error("no city list");
    };
    {
        frmOptionsMap w;
        for (QPushButton* b : {w.cmdLineOpt, w.cmdCensusOpt, w.cmdDrawOrder, w.cmdCities, w.cmdColorOpt})
            b->click();
    }
    mapoptions::OpenForm() = keep;
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmOptionsLineWt"), QStringLiteral("frmOptionsCensusBlocks"),
                                   QStringLiteral("frmDrawOrder"), QStringLiteral("frmSelectCity"),
                                   QStringLiteral("frmOptionsColor")}));
}

// What the window shows is what the engines take, from a fresh profile on:
// the clearance radii of the station records and the map's range caption,
// the C0 choice of the separations, the scale's miles and its automatic
// length, each read by the program's one reader of the flag; then every
// tick turned over by the user, OK, and the same again.
// The terrain source shown is the one the map draws: with nothing stored the
// source the program defaults to (OK left the map on GLOBE, which does not
// ship), and a source picked by its "No ... Data" entry is that source (it was
// stored as none, and the window opened again showed GLOBE).
TEST_F(MapOptionsTest, TheTerrainSourceShownIsTheOneTheMapDraws)
{
    {
        frmOptionsMap f;
        EXPECT_EQ(f.TerrainCode(), modPropagation::DefaultTerrainCode());
        f.btnOK_Click();
    }
    EXPECT_EQ(modPropagation::MapTerrainCode(), modPropagation::DefaultTerrainCode());
    const std::pair<int, const char*> entries[] = {{2, "No GLOBE Data"}, {3, "No FCC Data"}};
    for (const auto& [index, caption] : entries) {
        SCOPED_TRACE(caption);
        int code = 0;
        {
            frmOptionsMap f;
            ASSERT_EQ(f.cboTRes->itemText(index), QString::fromLatin1(caption));
            f.cboTRes->setCurrentIndex(index);
            emit f.cboTRes->activated(index);
            code = f.TerrainCode();
            f.btnOK_Click();
        }
        EXPECT_EQ(modPropagation::MapTerrainCode(), code);
        constexpr std::array<int, 4> kSources{7, 8, 1, 3};
        EXPECT_EQ(code, kSources[index]);
        frmOptionsMap again;
        EXPECT_EQ(again.cboTRes->currentText(), QString::fromLatin1(caption));
    }
    // Whatever is stored, the item shown stands for the source the map draws
    // (none for a code that is no source's), and OK keeps it: "three" showed
    // GLOBE while the map threw, and the default source stored as "1".
    for (const char* text : {"3", "8", "0", "4", "-1", "three", "2.5"}) {
        SCOPED_TRACE(text);
        Store("Map", "Map_iTRes", text);
        const int drawn = modPropagation::MapTerrainCode();
        const bool source = modPropagation::StandInReaderFor(drawn) != nullptr;
        {
            frmOptionsMap f;
            const int at = f.cboTRes->currentIndex();
            EXPECT_EQ(at >= 0, source);
            if (at >= 0) {
                EXPECT_EQ(storedflags::ComboValue(storedflags::kMapTerrain, at, f.cboTRes->currentData()), drawn);
            }
            f.btnOK_Click();
        }
        EXPECT_EQ(modPropagation::MapTerrainCode(), drawn);
        EXPECT_EQ(Stored("Map", "Map_iTRes"), QString::number(drawn));
    }
}

TEST_F(MapOptionsTest, TheTicksShownAreTheTicksTheEnginesTake)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        frmOptionsMap f;
        const bool reduce = f.optReduceRadii->isChecked();
        EXPECT_EQ(stationlist::ReduceRadiiSetting(), reduce);
        EXPECT_EQ(mapjob::RangeCapFor(ModeFM), reduce ? QStringLiteral(" km, Clearance: -0.5km") : QStringLiteral(" km, Clearance: FCC"));
        EXPECT_EQ(modMinSep::CZasC0(), f.optCZAzC0->isChecked());
        EXPECT_EQ(storedflags::Read(storedflags::kMileScale), f.ckMiles->isChecked());
        EXPECT_EQ(storedflags::Read(storedflags::kMapScaleAuto), f.optScaleSel[0]->isChecked());
        EXPECT_EQ(storedflags::Read(storedflags::kFlatEarth), f.optEarthProj[0]->isChecked());
        // The datum box names its flag and shows it by entry (1: NAD-83).
        EXPECT_EQ(f.cboDatum->property(storedflags::kControlProperty).toString(),
                  storedflags::Name(storedflags::kDatumNAD83));
        EXPECT_EQ(storedflags::Read(storedflags::kDatumNAD83), f.cboDatum->currentIndex() == 1);
        EXPECT_EQ(storedflags::ReadText(storedflags::kDatumNAD83), f.cboDatum->currentText());
        f.cboDatum->setCurrentIndex(1 - f.cboDatum->currentIndex());
        f.optReduceRadii->click();
        f.optCZAzC0->click();
        f.ckMiles->click();
        (f.optScaleSel[0]->isChecked() ? f.optScaleSel[1] : f.optScaleSel[0])->click();
        (f.optEarthProj[0]->isChecked() ? f.optEarthProj[1] : f.optEarthProj[0])->click();
        f.btnOK_Click();
        EXPECT_EQ(stationlist::ReduceRadiiSetting(), !reduce);
    }
}

// The zoom's "-" and "+" step the divisor through 1..3 and round again, each step shown, stored
// and taken by the map, and a window opened later shows the last. Every radio button names the
// stored flag it shows, marked "!" where it stands for the flag's off: whichever the stored
// projection and scale, the button shown chosen says the flag as stored.
TEST_F(MapOptionsTest, ZoomStepsRoundAndEachRadioNamesTheFlagItShows)
{
    {
        frmOptionsMap f;
        QPushButton *down = nullptr, *up = nullptr;
        for (QPushButton* b : f.findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("-")) down = b;
            if (b->text() == QLatin1String("+")) up = b;
        }
        ASSERT_TRUE(down && up);
        const std::pair<QPushButton*, int> steps[] = {{up, 2}, {up, 3}, {up, 1}, {down, 3}, {down, 2}, {up, 3},
                                                      {down, 2}};
        for (const auto& [button, divisor] : steps) {
            button->click();
            EXPECT_EQ(f.tbxZoomX->text(), QStringLiteral("X%1").arg(divisor));
            EXPECT_EQ(Stored("Settings", "ZoomX"), QString::number(divisor));
            EXPECT_EQ(MapState().ZoomX, divisor);
        }
        f.btnOK_Click();
    }
    EXPECT_EQ(frmOptionsMap().tbxZoomX->text(), QStringLiteral("X2"));

    for (const bool on : {true, false}) {
        storedflags::Write(storedflags::kFlatEarth, on);
        storedflags::Write(storedflags::kMapScaleAuto, !on);
        frmOptionsMap f;
        int chosen = 0;
        for (QRadioButton* b : f.findChildren<QRadioButton*>()) {
            const QString mark = b->property(storedflags::kControlProperty).toString();
            const bool off = mark.endsWith(QLatin1Char('!'));
            const storedflags::Flag* flag = storedflags::ByName(off ? mark.chopped(1) : mark);
            ASSERT_NE(flag, nullptr) << b->text().toStdString() << " names no flag: " << mark.toStdString();
            if (!b->isChecked()) continue;
            ++chosen;
            EXPECT_EQ(storedflags::Read(*flag), !off) << b->text().toStdString() << " stored " << on;
        }
        EXPECT_EQ(chosen, 2);
    }
}
