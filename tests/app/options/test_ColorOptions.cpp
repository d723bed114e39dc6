/*
 * Tests the colour options dialog: its swatches, the terrain and population scale limits, and the
 * clearing of cached underlay images. Swatches are addressed by group and index, and clicking one
 * calls a replaceable chooser, which the fixture points at nextChoice. Edits stay in the form
 * until OK writes them, and UnderlayChanged() decides whether that OK also deletes cached images.
 * The auto-scale buttons take their figures from hooks in the shared underlay view, and need a job
 * map entered in the form list.
 */
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/modUnderlayKeys.h"
#include "app/options/frmOptionsColor.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace coloroptions;

namespace {

// Takes the key as a QString because the land use keys come from the gLULCKey table in that form.
QString Stored(const char* section, const QString& key)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QString::fromLatin1(section), key,
                                                QStringLiteral("<none>"));
}

void Store(const char* section, const char* key, const char* value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                          QString::fromLatin1(value));
}

// Creates the parent folders as well, since opening a file for writing does not. A failed ASSERT
// here returns from this helper, not from the test that called it.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM");
}

class ColorOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* s : {"Colors", "Contour"})
            SettingsStore::instance().DeleteSection(Globals().AppTitle, QString::fromLatin1(s));
        savedChooser = ColorChooser();
        // The lambda reads nextChoice at the moment of the click, so a test can change the answer
        // between clicks; -1 stands for a cancelled question. It holds a pointer to this fixture,
        // so TearDown has to take it out again.
        ColorChooser() = [this](std::int32_t) { return nextChoice; };
        // OK may delete image files below this folder, so it is pointed into the test's own
        // temporary one.
        Globals().gCacheFolder = dir.filePath(QStringLiteral("qvXCache"));
    }
    void TearDown() override { ColorChooser() = savedChooser; }
    QTemporaryDir dir;
    Chooser savedChooser;
    std::int32_t nextChoice = -1;
};

}  // namespace

TEST_F(ColorOptionsTest, EmptySettingsShowTheTabledDefaultsAndOkWritesThem)
{
    {
        frmOptionsColor f;
        // Red is the lowest byte: 32 x 65536 + 0 x 256 + 191 = 2097343. In the same way 33023
        // below is 128 x 256 + 255, red 255 and green 128.
        EXPECT_EQ(f.Color(MapFeatures, 8), 2097343);   // markers: 191, 0, 32
        EXPECT_EQ(2097343 & 0xFF, 191);
        EXPECT_EQ(f.Color(MapFeatures, 17), 255);
        EXPECT_EQ(f.Color(FM, 9), 33023);
        EXPECT_EQ(f.Color(TV, 3), 16776960);
        // The land use tables are used from entry 1 while swatches count from 0, so swatch n goes
        // with entry n + 1.
        EXPECT_EQ(f.Color(LULC, 0), static_cast<std::int32_t>(gLULCColor[1]));
        EXPECT_TRUE(f.cboxWhiteAsBlack->isChecked());
        EXPECT_EQ(f.TerrMin(), 0);
        EXPECT_EQ(f.TerrMax(), 9000);
        EXPECT_EQ(f.PopMax(), 20000);
        EXPECT_FALSE(f.UnderlayChanged());   // settling the sliders is no change
        EXPECT_EQ(f.tbsOptions->count(), 7);
        EXPECT_EQ(f.tbsOptions->tabText(4), QStringLiteral("Terrain/Pop"));
        f.cmdOK_Click();
    }
    EXPECT_EQ(Stored("Colors", QStringLiteral("cMarker")), QStringLiteral("2097343"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("cBackground")), QStringLiteral("16777215"));
    // The contour colours go to the "Contour" section, and the next check makes sure that no
    // second copy lands in "Colors".
    EXPECT_EQ(Stored("Contour", QStringLiteral("Con_Color3")), QStringLiteral("255"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("Con_Color3")), QStringLiteral("<none>"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("cDA09_1487")), QStringLiteral("16776960"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("PrintWhiteAsBlack")), QStringLiteral("1"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("gPopCurve")), QStringLiteral("0.37"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("gPopMax")), QStringLiteral("20000"));
    EXPECT_EQ(Stored("Colors", gLULCKey[1]), QString::number(gLULCColor[1]));
    frmOptionsColor again;
    EXPECT_EQ(again.Color(MapFeatures, 8), 2097343);
}

TEST_F(ColorOptionsTest, CancelWritesNothingAndACancelledChoiceChangesNothing)
{
    Store("Colors", "cState", "255");
    frmOptionsColor f;
    // nextChoice is still -1. The colour stays, and the underlay must not be marked as changed
    // although the swatch belongs to land use.
    f.SwatchClick(LULC, 3);   // chooser cancelled
    EXPECT_EQ(f.Color(LULC, 3), static_cast<std::int32_t>(gLULCColor[4]));
    EXPECT_FALSE(f.UnderlayChanged());
    nextChoice = 65280;
    f.SwatchClick(MapFeatures, 2);
    EXPECT_EQ(f.Color(MapFeatures, 2), 65280);
    f.cmdCancel->click();
    EXPECT_EQ(Stored("Colors", QStringLiteral("cState")), QStringLiteral("255"));
    EXPECT_EQ(Stored("Colors", QStringLiteral("cLonLat")), QStringLiteral("<none>"));
}

TEST_F(ColorOptionsTest, OnlyARealUnderlayChangeClearsTheUnderlayImages)
{
    const QString cache = Globals().gCacheFolder;
    struct File {
        const char* path;
        bool clearedAfterLandUseChange;
    };
    // The cleared images sit directly in a folder named with one character, then qvXLUL, qvXTer or
    // qvXPop, then anything. The rest each miss on one point: no character or two in front,
    // another extension, a level deeper, lower case, or no such folder. A change of land use
    // clears the terrain and population images too.
    const File files[] = {{"AqvXLUL01/a.bmp", true},  {"BqvXTer/b.bmp", true},      {"CqvXPop9/c.bmp", true},
                          {"qvXLUL/d.bmp", false},    {"ABqvXLUL/e.bmp", false},    {"AqvXLUL01/notes.txt", false},
                          {"AqvXLUL01/sub/f.bmp", false}, {"AqvXlul/g.bmp", false}, {"top.bmp", false}};
    for (const File& f : files)
        Touch(cache + QLatin1Char('/') + QLatin1String(f.path));
    const auto exists = [&](const File& f) { return QFile::exists(cache + QLatin1Char('/') + QLatin1String(f.path)); };

    {   // Other colours and a re-read of the stored limits leave every image.
        Store("Colors", "gPopMin", "150");
        frmOptionsColor f;
        nextChoice = 255;
        for (Group g : {MapFeatures, FM, Contours, Profiler, TV})
            f.SwatchClick(g, 0);
        // 150 is 1.5 hundreds, which rounds to the even 2. The form thus shows a limit other than
        // the stored one, and that must not count as a change by the user.
        EXPECT_EQ(f.PopMin(), 200);
        f.cmdOK_Click();
        for (const File& file : files)
            EXPECT_TRUE(exists(file)) << file.path;
    }
    {
        frmOptionsColor f;
        nextChoice = 123456;
        f.SwatchClick(LULC, 5);
        EXPECT_TRUE(f.UnderlayChanged());
        f.cmdOK_Click();
        for (const File& file : files)
            EXPECT_EQ(exists(file), !file.clearedAfterLandUseChange) << file.path;
    }
    // Swatch 5 belongs to entry 6 of the land use tables.
    EXPECT_EQ(Stored("Colors", gLULCKey[6]), QStringLiteral("123456"));
    {   // Moving a scale slider is an underlay change too.
        frmOptionsColor f;
        f.sldElevMax->setValue(30);
        EXPECT_TRUE(f.UnderlayChanged());
        f.cmdCancel->click();
    }
}

TEST_F(ColorOptionsTest, StoredValuesAreReadByTheirRulesAndUnreadableColoursKept)
{
    struct Case {
        const char* key;
        const char* stored;
        std::int32_t shown;
        const char* afterOk;
    };
    // A fraction is rounded to the nearest whole number and a tie goes to the even one: 255.5
    // gives 256, but 2.5 gives 2. Text that is not one number shows as 0 and survives OK
    // unchanged.
    const Case cases[] = {{"cLonLat", "teal", 0, "teal"},   // unreadable: shown black, kept
                          {"cCounty", "255.5", 256, "256"}, {"cHydro", "2.5", 2, "2"}, {"cRailr", "42 red", 0, "42 red"}};  // not one number: as "teal"
    for (const Case& c : cases)
        Store("Colors", c.key, c.stored);
    // Above the top of the scale, so it is shown as 20000.
    Store("Colors", "gPopMax", "30000");
    Store("Colors", "gTerrMin", "250");
    frmOptionsColor f;
    const auto& table = Swatches(MapFeatures);
    for (const Case& c : cases) {
        // A swatch's place in the table is also its index in the form, so the test looks the key
        // up instead of fixing a number. The ASSERT after it guards the subtraction against a key
        // that is not in the table.
        const auto at = std::find_if(table.begin(), table.end(), [&](const Swatch& s) { return s.key == c.key; });
        ASSERT_NE(at, table.end());
        EXPECT_EQ(f.Color(MapFeatures, static_cast<int>(at - table.begin())), c.shown) << c.key;
    }
    EXPECT_EQ(f.PopMax(), 20000);
    EXPECT_EQ(f.TerrMin(), 200);   // 2.5 hundreds rounds to the even 2
    f.cmdOK_Click();
    for (const Case& c : cases)
        EXPECT_EQ(Stored("Colors", QString::fromLatin1(c.key)), QString::fromLatin1(c.afterOk)) << c.key;
    EXPECT_EQ(Stored("Colors", QStringLiteral("gTerrMin")), QStringLiteral("200"));
}

TEST_F(ColorOptionsTest, CtrlTabWrapsFromTheLastTab)
{
    frmOptionsColor f;
    f.tbsOptions->setCurrentIndex(6);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // Sent straight to the form, so the result does not depend on which widget has the focus. From
    // the last of the seven tabs, index 6, it must go round to 0.
    QApplication::sendEvent(&f, &ctrlTab);
    EXPECT_EQ(f.tbsOptions->currentIndex(), 0);
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    // With Shift held as well the key has no effect here, neither a step on nor a wrap backwards.
    QApplication::sendEvent(&f, &shifted);
    EXPECT_EQ(f.tbsOptions->currentIndex(), 0);
}

// Home and End on each scale slider take it to the ends it shows, as a
// slider's keys do, and the limit beside it says so: no end is one the
// window then pulls the slider back from.
TEST_F(ColorOptionsTest, HomeAndEndTakeEachScaleSliderToTheEndsItShows)
{
    frmOptionsColor f;
    for (QSlider* s : {f.sldElevMin, f.sldElevMax, f.sldPopMin, f.sldPopMax}) {
        // End comes before Home, so every slider is left at its low end when its turn is over. The
        // four share one form, and moving one limit may push its partner.
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(s, &press);
            EXPECT_EQ(s->value(), key == Qt::Key_End ? s->maximum() : s->minimum())
                << (key == Qt::Key_End ? "End" : "Home") << " on the slider of " << s->minimum() << ".." << s->maximum();
        }
    }
    // The terrain's lowest at its end shows 8,900 ft, its highest at its start 0.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // The loop left the highest limit's slider at its low end. Taking the lowest to 8900 must
    // therefore carry the highest up with it, to 9000, a hundred above.
    QApplication::sendEvent(f.sldElevMin, &end);
    EXPECT_EQ(f.lblMinValT->text(), QStringLiteral("8900"));
    EXPECT_EQ(f.lblMaxValT->text(), QStringLiteral("9000"));
    f.cmdCancel->click();
}

TEST_F(ColorOptionsTest, TypedPopulationMinimumAndAutoScaleWithoutAMap)
{
    struct Case {
        const char* answer;
        int minimum;
    };
    // A text that is not one number is refused by name and the stored minimum (200) stays.
    const Case cases[] = {{"150", 150}, {"", 0},     {"-20", 0},   {"abc", 200},  {"20000", 20000}, {"25000", 19999},
                          {"2OOO", 200}, {"5abc", 200}, {"+150", 150}, {" \t150 ", 150}, {"1e400", 200}, {"12,5", 200}};
    // Records the refusals. It is cleared after the form is built and before the text is typed, so
    // what it holds comes from the typing.
    auto said = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService saidScope{said};
    for (const Case& c : cases) {
        SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("gPopMin"),
                                              QStringLiteral("200"));
        frmOptionsColor f;
        said->Clear();
        const int slider = f.sldPopMin->value();
        f.SetPopMinTyped(QString::fromLatin1(c.answer));
        EXPECT_EQ(f.PopMin(), c.minimum) << c.answer;
        // No accepted answer in the table comes to 200, so a minimum still at 200 marks a refusal,
        // and exactly then one message is due.
        EXPECT_EQ(said->asked().size(), c.minimum == 200 ? 1u : 0u) << c.answer;
        if (!said->asked().empty()) {
            EXPECT_TRUE(said->asked()[0].text.startsWith(QStringLiteral("Minimum population \"") + QString::fromLatin1(c.answer).trimmed() + QStringLiteral("\" is not taken")));
        }
        EXPECT_EQ(f.sldPopMin->value(), slider) << c.answer;   // the slider stays
        EXPECT_EQ(f.UnderlayChanged(), c.minimum != 200) << c.answer;  // a refusal changes nothing
        EXPECT_FALSE(f.ColorBarP->pixmap().isNull());
    }
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    // A second service laid over the first, so its list holds nothing but the two auto-scale
    // messages.
    ScopedMsgBoxService scope{boxes};
    frmOptionsColor f;
    f.cmdAutoScaleP->click();
    f.cmdAutoScaleT->click();
    ASSERT_EQ(boxes->asked().size(), 2u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("This option is only available when a job is displayed."));
    EXPECT_EQ(f.PopMax(), 20000);
}

TEST_F(ColorOptionsTest, AutoScaleFitsTheLimitsToTheJobMapsView)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    // A reference to the view the whole program shares. Its two hooks are replaced below, so the
    // old ones are kept and put back at the end.
    auto& view = modUnderlayKeys::Underlay();
    const auto savedTerrain = view.terrainInView;
    const auto savedPopulation = view.populationInView;
    // Entering the name in the form list is enough for the dialog to take a job map as shown; no
    // map window is made. It is taken out again at the end, as other tests rely on there being
    // none.
    modUtilForm::UpdateFormList("frmDispJobMap", "Load");   // a job map is shown

    struct TerrainCase {
        double lowest, highest;   // in view, on whole hundreds
        int min, max;             // metres
    };
    // 120 to 2450 m in view: 100 and 2500, positions 1 and
    // floor((1.2 x 2500 + 99) / 100) = 30.
    const TerrainCase terrain[] = {{100, 2500, 100, 3000}, {0, 8500, 0, 9000}, {-300, 200, 0, 300},
                                   {8900, 8900, 8900, 9000}, {0, 0, 0, 100}};
    // The other rows test the limits. For 0 to 8500, (10200 + 99) / 100 gives 102, held to 90, so
    // 9000. For -300 to 200 the lowest is raised to 0 and (240 + 99) / 100 gives 3, so 300. For 0
    // to 0 the result 0 is lifted to 1, so that the highest stays a hundred above the lowest.
    for (const TerrainCase& c : terrain) {
        view.terrainInView = [c] { return std::optional<std::pair<double, double>>({c.lowest, c.highest}); };
        frmOptionsColor f;
        f.cmdAutoScaleT->click();
        EXPECT_EQ(f.TerrMin(), c.min) << c.lowest << ".." << c.highest;
        EXPECT_EQ(f.TerrMax(), c.max) << c.lowest << ".." << c.highest;
        // This holds even for 0 to 8500, which lands on the default limits of 0 and 9000: using
        // the button counts as an underlay change.
        EXPECT_TRUE(f.UnderlayChanged()) << c.lowest << ".." << c.highest;
    }
    struct PopulationCase {
        double largest;
        int max;
    };
    // 1.5 times the largest, up to a hundred, held to 100 .. 20000.
    const PopulationCase population[] = {{0, 100}, {67, 100}, {68, 200}, {1000, 1500}, {13334, 20000}};
    // The sums work as for the terrain, by adding 99 and cutting to hundreds: 67 gives 100.5 + 99
    // = 199.5, so 100, while 68 gives 102 + 99 = 201, so 200. For 13334 the 20001 would reach
    // 20100 and is held to 20000.
    for (const PopulationCase& c : population) {
        view.populationInView = [c] { return std::optional<double>(c.largest); };
        frmOptionsColor f;
        // A minimum other than 0 is typed first, to show that auto-scale sets it back to 0.
        f.SetPopMinTyped(QStringLiteral("50"));
        f.cmdAutoScaleP->click();
        EXPECT_EQ(f.PopMin(), 0) << c.largest;
        EXPECT_EQ(f.PopMax(), c.max) << c.largest;
    }
    // No terrain under the view: the limits stay.
    view.terrainInView = [] { return std::optional<std::pair<double, double>>(); };
    {
        frmOptionsColor f;
        f.cmdAutoScaleT->click();
        EXPECT_EQ(f.TerrMax(), 9000);
    }
    // With a map entered in the list no message may appear, not even when the view had no terrain
    // to offer.
    EXPECT_TRUE(boxes->asked().empty());
    modUtilForm::UpdateFormList("frmDispJobMap", "unLoad");
    view.terrainInView = savedTerrain;
    view.populationInView = savedPopulation;
}
