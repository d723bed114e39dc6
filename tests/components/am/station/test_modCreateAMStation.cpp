// The station editor's module: the default station, the box number rules,
// the theoretical RMS with the ground-system corrections, the tower types and
// the tower map geometry.
#include "components/am/station/modCreateAMStation.h"
#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace amstation;

TEST(AmStationModule, DefaultStationFollowsTheJobSettings)
{
    struct Case {
        const char* freqSetting;  // nullptr: none stored
        double freq;
    };
    // A stored text that is no number ("abc", "1500 kHz") is none: the default frequency, not 0
    // or the number it begins with.
    for (const Case& c : {Case{nullptr, 1000}, Case{"1500", 1500}, Case{"abc", 1000}, Case{"1500 kHz", 1000}}) {
        // A new folder for each case keeps a frequency stored by one from reaching the next. It is
        // declared before the settings that use it, so it is destroyed after them.
        QTemporaryDir dir;
        SettingsStore settings(dir.path());
        if (c.freqSetting)
            settings.SaveSetting(QStringLiteral("Common"), QStringLiteral("Settings"), QStringLiteral("OBXFreq"),
                                 QString::fromLatin1(c.freqSetting));
        // The module's state is reached through M() and shared by whoever calls it, so it is reset
        // before each case. The planted reserved_8 must come after the reset, or it would be wiped
        // before LoadDummyRec is put to the test.
        ResetForTests();
        M().gAntSys.reserved_8 = AmVariant::FromText(QStringLiteral("kept"));
        LoadDummyRec(settings);
        const ModuleState& m = M();
        EXPECT_EQ(m.gFacility.fac_frequency.ToDouble(), c.freq) << (c.freqSetting ? c.freqSetting : "none");
        EXPECT_EQ(m.gFacility.fac_callsign.ToText(), QStringLiteral("DEFAULT"));
        EXPECT_EQ(m.gFacility.facility_id.ToDouble(), -1);
        // An assertion that stops the test, because the lines below index the first tower.
        ASSERT_EQ(m.gTowers.size(), 1u);
        EXPECT_EQ(m.gTowers[0].elec_hgt_deg.ToDouble(), 90);
        EXPECT_EQ(m.gTowers[0].field_ratio.ToDouble(), 1);
        EXPECT_EQ(GetFormulaName(m.gTowers[0].top_loaded_switch.ToInt16()), QStringLiteral("Regular Tower"));
        EXPECT_TRUE(m.gAugs.empty());
        EXPECT_EQ(m.gAntSys.tower_count.ToDouble(), 1);
        EXPECT_EQ(m.gAntSys.aug_count.ToDouble(), 0);
        EXPECT_EQ(m.gAntSys.ant_dir_ind.ToText(), QStringLiteral("N"));
        EXPECT_EQ(m.gAntSys.q_Factor.ToDouble(), -9999);
        EXPECT_EQ(m.gAntSys.Power.ToDouble(), 1);
        // A quarter-wave tower: 305.5 mV/m at 1 km for 1 kW (47 CFR 73.190 Figure 8).
        EXPECT_EQ(FormatPicture(m.gAntSys.rms_Theoretical.ToDouble(), QStringLiteral("##,###.0")),
                  QStringLiteral("305.5"));
        // LoadDummyRec fills in the fields it knows and leaves the others as they were, rather
        // than starting from a blank record.
        EXPECT_EQ(m.gAntSys.reserved_8.ToText(), QStringLiteral("kept"));
    }
}

TEST(AmStationModule, TheoreticalRmsWithGroundSystemCorrections)
{
    // 47 CFR 73.190 Figure 8 at 0.25 wavelength is 305.5 mV/m; fewer than 120
    // radials or radials shorter than 0.2401 wavelength take the corrections
    // 3.2, 6.4, 9.7 ... mV/m; off the tables the value is 0.
    struct Case {
        // Height is in electrical degrees, so 90 is 0.25 wavelength, while the radial length is in
        // wavelengths.
        double h;
        int radials;
        float length;
        const char* shown;
    };
    // One radial short of 120 costs the first correction, 305.5 - 3.2 = 302.3, and 90 radials cost
    // the third, 305.5 - 9.7 = 295.8. At 89 the table has ended and the result is 0. A length of
    // 0.24 is just under 0.2401 and also costs 3.2. The picture has no 0 before its point, so zero
    // is shown as ".0".
    const Case cases[] = {{90, 120, 0.25f, "305.5"}, {90, 119, 0.25f, "302.3"}, {90, 90, 0.25f, "295.8"},
                          {90, 89, 0.25f, ".0"},     {90, 120, 0.24f, "302.3"}, {90, 120, 0.15f, ".0"},
                          {17, 120, 0.25f, ".0"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatPicture(TheoRms1kW(c.h, static_cast<std::int16_t>(c.radials), c.length),
                                QStringLiteral("##,###.0")),
                  QString::fromLatin1(c.shown))
            << c.h << " " << c.radials << " " << c.length;
}

TEST(AmStationModule, FrequencyKeepsTheTenKilohertzRaster)
{
    // 47 CFR 73.14: AM carriers every 10 kHz from 530 to 1700 kHz; a typed
    // frequency is taken as typed or not at all (each end, one step past it,
    // and off the raster).
    const std::pair<double, std::optional<float>> cases[] = {
        {530, 530.0f},        {520, std::nullopt},  {1700, 1700.0f},      {1710, std::nullopt},
        {1005, std::nullopt}, {1705, std::nullopt}, {1015, std::nullopt}, {540, 540.0f},
        {0, std::nullopt},    {1999, std::nullopt}};
    for (const auto& [typed, stored] : cases) {
        // The two functions have to agree: a frequency is stored exactly when there is no problem
        // to report, so a message never goes with an accepted value.
        EXPECT_EQ(FrequencyOnRaster(typed), stored) << typed;
        EXPECT_EQ(AMFrequencyProblem(typed).isEmpty(), stored.has_value()) << typed;
    }
    EXPECT_EQ(AMFrequencyProblem(1705), QStringLiteral("1705 kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)"));
}

TEST(AmStationModule, PictureFormats)
{
    // A # shows a digit only where there is one and a 0 always shows one, so zero is ".0" under
    // "##,###.0" but "0.0" under "##0.0". Decimals are rounded to the places the picture has:
    // 12.34567 under "####0.0###" gives 12.3457, while 1000 keeps just the one required place. A
    // comma groups thousands, other text such as " Degrees" is copied with its spaces, and the
    // point goes when no decimal follows it, as in "75 m".
    const std::tuple<double, const char*, const char*> cases[] = {
        {305.46, "##,###.0", "305.5"},   {1234.56, "##,###.0", "1,234.6"},    {0, "##,###.0", ".0"},
        {0, "###.0", ".0"},              {0, "##0.0", "0.0"},                 {53, "#000", "053"},
        {540, "#000", "540"},            {12.34567, "####0.0###", "12.3457"}, {1000, "####0.0###", "1000.0"},
        {305.5, "####0.0###", "305.5"},  {1.2346, "##0.000", "1.235"},        {45, "000.0 Degrees", "045.0 Degrees"},
        {200, "0.000 mV/m  @  ", "200.000 mV/m  @  "}, {8000, "#,###,###", "8,000"}, {-0.1, "##0.0", "-0.1"},
        {75, "#,###.## m", "75 m"},      {0.001, "0.000", "0.001"},           {10, "0.000", "10.000"}};
    for (const auto& [v, picture, shown] : cases)
        EXPECT_EQ(FormatPicture(v, QString::fromLatin1(picture)), QString::fromLatin1(shown)) << picture;
}

TEST(AmStationModule, BoxNumbers)
{
    // A record's text and a typed one are both read whole, with a decimal point: "1,234.5",
    // a decimal comma's "1,5" and "12abc" are no numbers, and a record's such text reads 0 as
    // an empty one does (once 1234.5, 15 and 12, the numbers they begin with).
    const std::tuple<const char*, double, bool, std::optional<double>> cases[] = {
        {"1,234.5", 0, false, std::nullopt}, {"1,5", 0, false, std::nullopt},
        {"abc", 0, false, std::nullopt},     {"12abc", 0, false, std::nullopt},
        {"-5", -5, true, -5},                {"", 0, false, std::nullopt},
        {" 7 ", 7, true, 7},                 {"\t+7", 7, true, 7},
        {"1e3", 1000, true, 1000},           {".5", 0.5, true, 0.5},
        {"-", 0, false, std::nullopt},       {"1e309", 0, true, std::nullopt},
        {"2OOO", 0, false, std::nullopt},    {"+95", 95, true, 95},
        {" \t95", 95, true, 95},             {"1e-400", 0, true, std::nullopt}};
    // The three readers part ways on numbers outside the range of a double. "1e309" and "1e-400"
    // are numeric in form, so IsNumeric accepts them, but TypedNumber gives nothing and
    // FieldNumber falls back to 0. A caller that needs the value has to ask TypedNumber, not
    // IsNumeric.
    for (const auto& [text, number, numeric, typed] : cases) {
        EXPECT_EQ(FieldNumber(AmVariant::FromText(QString::fromLatin1(text))), number) << text;
        EXPECT_EQ(IsNumeric(QString::fromLatin1(text)), numeric) << text;
        EXPECT_EQ(TypedNumber(QString::fromLatin1(text)), typed) << text;
    }
    // The tower table's type of a record: none for a text that is not one number.
    const std::pair<const char*, int> types[] = {{"1abc", -1}, {"2OOO", -1}, {"1e-400", -1}, {"1,5", -1},
                                                 {"", 0},      {"+1", 1},    {" \t2 ", 2},   {"12", -1}};
    // An empty text is type 0, the regular tower, whereas unreadable text and numbers past the
    // last type, 11, give -1.
    for (const auto& [text, type] : types)
        EXPECT_EQ(TowerTypeOf(AmVariant::FromText(QString::fromLatin1(text))), type) << text;
    EXPECT_EQ(TowerTypeOf(AmVariant::FromDouble(2.5)), 2);
    // Text that is not wholly a number gives the caller's fallback, here 1, and not the 0 that
    // FieldNumber would return.
    EXPECT_EQ(SettingNumber(QStringLiteral("12abc"), 1), 1);
    EXPECT_EQ(SettingNumber(QStringLiteral(" 2 "), 1), 2);
    // A typed cell goes back to the records as a number; other text stays text.
    EXPECT_EQ(CellValue(QStringLiteral("45")), AmVariant::FromDouble(45));
    EXPECT_EQ(CellValue(QStringLiteral("x1")), AmVariant::FromText(QStringLiteral("x1")));
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The result has to fit
    // 16 bits: 40000 is above 32767 and throws instead of wrapping round.
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    EXPECT_THROW(CInt(40000), std::overflow_error);
}

TEST(AmStationModule, TowerTypeNamesAndInputs)
{
    EXPECT_EQ(GetFormulaName(11), QStringLiteral("Sectionalized Tower, Canadian CBF Prop CL488"));
    EXPECT_EQ(GetFormulaName(12), QString());
    EXPECT_EQ(GetFormulaName(-1), QString());
    // Names are matched exactly, case and trailing blanks included. A name that is not found gives
    // 13, which lies outside the types 0 to 11 and for which TowerTypeInput has no inputs, as
    // checked at the end.
    EXPECT_EQ(GetFormulaNo(QStringLiteral("Regular Tower")), 0);
    for (const char* other : {"regular tower", "Regular Tower ", ""})
        EXPECT_EQ(GetFormulaNo(QString::fromLatin1(other)), 13) << other;
    // Which of height (0) and A..D (1..4) each type reads.
    const std::array<const char*, 12> uses{"0", "12", "1234", "12", "1", "1234", "12", "123", "01234", "12", "1234",
                                           "1234"};
    // Each digit in a type's string is an input it reads, and the check works both ways: a listed
    // input must have a description and an unlisted one must give null. Type 7, "123", reads A, B
    // and C but neither the height nor D.
    for (int t = 0; t < 12; ++t)
        for (int in = 0; in < 5; ++in)
            EXPECT_EQ(TowerTypeInput(t, in) != nullptr, QString::fromLatin1(uses[t]).contains(QChar('0' + in)))
                << t << " " << in;
    EXPECT_STREQ(TowerTypeInput(7, 3)->label, "Current Ratio");
    EXPECT_STREQ(TowerTypeInput(7, 3)->unit, "");
    EXPECT_EQ(TowerTypeInput(13, 0), nullptr);
}

TEST(AmStationModule, ShippedHelpPageIsTheTowerTypeTable)
{
    const QString html = TowerTypeHelpHtml();
    // The names are escaped before the search because the page holds them as HTML text.
    for (int t = 0; t < 12; ++t)
        EXPECT_TRUE(html.contains(GetFormulaName(t).toHtmlEscaped())) << t;
    EXPECT_TRUE(html.contains(QStringLiteral("For WOC Parameter D = 0.380.")));
    const QString path = QStringLiteral(ORBALYX_DATA_DIR) + '/' + QString::fromLatin1(kHelpPageName);
    QFile shipped(path);
    // With the variable set, the test first rewrites the shipped page from the code and then goes
    // on to the comparison below. A change to the tower type table therefore needs one such run.
    if (qEnvironmentVariableIsSet("ORBALYX_REGENERATE_DATA")) {
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly | QIODevice::Truncate));
        shipped.write(html.toUtf8());
        // The file has to be closed first: the same QFile is opened again for reading, and closing
        // also flushes what was written.
        shipped.close();
    }
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << path.toStdString();
    // The file is opened without text mode, so a difference in line endings alone makes the page
    // count as stale.
    EXPECT_EQ(QString::fromUtf8(shipped.readAll()), html)
        << "data/AM Tower Type Help.html is stale: run test_am_station with ORBALYX_REGENERATE_DATA=1";
}

TEST(AmStationModule, MapPolarReadout)
{
    // Bearings run clockwise from the positive y axis: a point on positive x is at 90 and (-100,
    // 100) is at 315, at a range of 100 times the square root of 2. The origin has no direction
    // and reads 0.
    const std::tuple<double, double, double, double> cases[] = {
        {0, 100, 0, 100}, {100, 0, 90, 100}, {0, -100, 180, 100}, {-100, 0, 270, 100},
        {-100, 100, 315, 141.42136}, {0, 0, 0, 0}};
    for (const auto& [x, y, bearing, range] : cases) {
        // No expected value is negative, so an output that XYToPolar failed to set would show.
        double b = -1, r = -1;
        XYToPolar(x, y, b, r);
        EXPECT_NEAR(b, bearing, 1e-9) << x << "," << y;
        EXPECT_NEAR(r, range, 1e-4) << x << "," << y;
    }
    // The first argument is y. An x as small as 1e-8 counts as 0: the plain arctangent would fall
    // 1e-8 short of a quarter turn, far more than EXPECT_DOUBLE_EQ lets pass.
    EXPECT_DOUBLE_EQ(ATan2(1, 1e-8), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(ATan2(-1, -1), -3 * std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(ATan2(0, -1), std::numbers::pi);
}

namespace {
// Sets only the three fields that place a tower and leaves the rest at their defaults. A refPrev
// of 1 measures spacing and orientation from the tower before, 0 from the reference point.
AmTower_Type Tower(double spacing, double orientation, int refPrev)
{
    AmTower_Type t;
    t.spacing_deg = AmVariant::FromDouble(spacing);
    t.orientation_deg = AmVariant::FromDouble(orientation);
    t.tower_ref_switch = AmVariant::FromInt16(static_cast<std::int16_t>(refPrev));
    return t;
}
}  // namespace

TEST(AmStationModule, TowerPlacesFromSpacingAndOrientation)
{
    std::vector<double> spacing, orientation;
    am_tower_ref({Tower(0, 0, 0), Tower(90, 90, 0), Tower(90, 0, 1), Tower(10, -90, 0), Tower(10, 400, 0)}, spacing,
                 orientation);
    // The third tower is measured from the second, which stands 90 degrees east. Going 90 north
    // from there ends at (90, 90), which is 127.28 from the reference point on a bearing of 45.
    EXPECT_NEAR(spacing[2], 127.28, 0.005);
    EXPECT_NEAR(orientation[2], 45, 1e-9);
    // A negative orientation is brought up by a full turn, -90 to 270, but one above 360 is left
    // as it is, so callers cannot count on a value below 360.
    EXPECT_NEAR(orientation[3], 270, 1e-9);
    EXPECT_NEAR(orientation[4], 400, 1e-9);

    // lambda = 299792.5 / 1.000315 / f: at 1000 kHz 299.698 m, 0.83249 m per degree.
    EXPECT_NEAR(MetresPerElectricalDegree(1000) * 360, 299.698, 0.0005);
    AmFacility_Type fac;
    fac.fac_frequency = AmVariant::FromSingle(1000);
    const TowerXY_Type xy = TowerPositions({Tower(0, 0, 0), Tower(90, 90, 0)}, fac);
    // 90 electrical degrees at 0.83249 m each make 74.92 m. The bearing of 90 puts it all on X,
    // which points east, and leaves Y at 0.
    EXPECT_NEAR(xy.X[1], 74.92, 0.005);
    EXPECT_NEAR(xy.Y[1], 0, 1e-9);
    // One tower sits at the centre without any frequency; two need one.
    fac.fac_frequency = AmVariant::FromInt16(0);
    EXPECT_EQ(TowerPositions({Tower(0, 0, 0)}, fac).X, std::vector<double>{0.0});
    EXPECT_THROW(TowerPositions({Tower(0, 0, 0), Tower(90, 90, 0)}, fac), std::invalid_argument);
}

TEST(AmStationModule, TowersSharingASite)
{
    const auto tower = [](double spacing, double orientation, int ref = 0) {
        AmTower_Type t;
        // Every field gets a number first, so that the three set below are the only ones that
        // differ between towers.
        for (AmVariant* f : t.Fields())
            *f = AmVariant::FromInt16(0);
        t.spacing_deg = AmVariant::FromDouble(spacing);
        t.orientation_deg = AmVariant::FromDouble(orientation);
        t.tower_ref_switch = AmVariant::FromInt16(static_cast<std::int16_t>(ref));
        return t;
    };
    // The expected value is the number, counted from 1, of the earlier tower that shares its place
    // with the last one in the list, or 0 if there is none.
    struct Case { AmTowerArray towers; int shared; };
    // Positions are compared after references are resolved, not the typed figures. In the last
    // case tower 3 goes back 60 from tower 2 at 120 and so lands at 60, where tower 4 stands. At
    // zero spacing the orientation does not matter, hence 0 and 35 coincide. Two towers need not
    // match exactly: 1.57 degrees apart is still one site and 2.36 is not.
    const Case cases[] = {
        {{tower(0, 0)}, 0},
        {{tower(0, 0), tower(0, 35)}, 1},                           // both at the reference point
        {{tower(0, 0), tower(90, 30), tower(90, 30)}, 2},
        {{tower(0, 0), tower(90, 30), tower(90, 31)}, 2},           // 1.57 electrical degrees apart
        {{tower(0, 0), tower(90, 30), tower(90, 31.5)}, 0},         // 2.36 apart
        {{tower(0, 0), tower(90, 30), tower(90, 210, 1)}, 1},       // back from tower 2 onto tower 1
        {{tower(0, 0), tower(90, 30), tower(90, 30, 1)}, 0},        // on from tower 2
        {{tower(0, 0), tower(120, 0), tower(60, 180, 1), tower(60, 0)}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TowerSharingSiteWithLast(c.towers), c.shared) << c.towers.size();
}

TEST(AmStationModule, GridAndScaleBar)
{
    // Lines come in pairs outward from the centre and stop before the limit, so 600 itself gets
    // none. A step of 0 would never reach the limit and gives just the centre line.
    EXPECT_EQ(GridLines(200, 600), (std::vector<double>{0, 200, -200, 400, -400}));
    EXPECT_EQ(GridLines(0, 600), std::vector<double>{0});
    // The bar grows in steps with the width, and 300 still belongs to the lower step: it gives 60,
    // while 301 gives 120.
    const std::pair<double, double> bars[] = {{807.8, 300}, {5001, 2800}, {300, 60}, {301, 120}, {1001, 400}};
    for (const auto& [w, bar] : bars)
        EXPECT_EQ(ScaleBarLength(w), bar) << w;
}

TEST(AmStationModule, StationChecks)
{
    AmAntSys_Type sta;
    sta.tower_count = AmVariant::FromInt16(2);
    sta.aug_count = AmVariant::FromInt16(0);
    sta.ant_dir_ind = AmVariant::FromText(QStringLiteral("Y"));
    AmTowerArray twrs(2);
    // Every tower field is given a number, since text in one of them is itself a fault that
    // CheckStation reports.
    for (std::size_t i = 0; i < 2; ++i)
        for (AmVariant* f : twrs[i].Fields())
            *f = AmVariant::FromInt16(0);
    twrs[0].tower_num = AmVariant::FromInt16(1);
    twrs[1].tower_num = AmVariant::FromInt16(2);
    for (AmTower_Type& t : twrs)
        t.elec_hgt_deg = AmVariant::FromInt16(90);
    // The unspoiled station has to pass first; otherwise the refusals below would say nothing
    // about the one change each case makes.
    EXPECT_EQ(CheckStation(sta, twrs, {}), QString());

    struct Case {
        const char* what;
        std::function<void(AmAntSys_Type&, AmTowerArray&)> spoil;
    };
    const Case cases[] = {
        {"tower count beyond the array", [](AmAntSys_Type& s, AmTowerArray&) { s.tower_count = AmVariant::FromInt16(3); }},
        {"augmentation count beyond the array",
         [](AmAntSys_Type& s, AmTowerArray&) { s.aug_count = AmVariant::FromInt16(1); }},
        {"directional with one tower",
         [](AmAntSys_Type& s, AmTowerArray&) { s.tower_count = AmVariant::FromInt16(1); }},
        {"count that is no number",
         [](AmAntSys_Type& s, AmTowerArray&) { s.tower_count = AmVariant::FromText(QStringLiteral("two")); }},
        {"tower numbered out of place",
         [](AmAntSys_Type&, AmTowerArray& t) { t[1].tower_num = AmVariant::FromInt16(5); }},
        {"text where a number belongs",
         [](AmAntSys_Type&, AmTowerArray& t) { t[1].phasing_deg = AmVariant::FromText(QStringLiteral("abc")); }},
        {"unknown tower type",
         [](AmAntSys_Type&, AmTowerArray& t) { t[0].top_loaded_switch = AmVariant::FromInt16(12); }},
        {"regular tower of no height",
         [](AmAntSys_Type&, AmTowerArray& t) { t[1].elec_hgt_deg = AmVariant::FromInt16(0); }}};
    for (const Case& c : cases) {
        // Copies, so that one case's damage does not carry over into the next.
        AmAntSys_Type s = sta;
        AmTowerArray t = twrs;
        c.spoil(s, t);
        EXPECT_FALSE(CheckStation(s, t, {}).isEmpty()) << c.what;
    }
    // A power the AM engines take, refused by name past it (an empty field reads as 0).
    for (const auto& [kW, said] : {std::pair{0.0, "0"}, {1000.5, "1000.5"}, {-5.0, "-5"}}) {
        AmAntSys_Type s = sta;
        s.Power = AmVariant::FromDouble(kW);
        EXPECT_EQ(CheckStation(s, twrs, {}),
                  QStringLiteral("The station's power (kW) %1 is not above 0 and at most 1000.").arg(said));
    }
    AmAntSys_Type least = sta;
    // The lower limit is exclusive at 0, so even a thousandth of a kilowatt is accepted.
    least.Power = AmVariant::FromDouble(0.001);
    EXPECT_EQ(CheckStation(least, twrs, {}), QString());
}

// The mode a saved system is given: a directional one "DA", another "ND",
// then its hours ("1" unlimited); a mode of the right direction is its own.
TEST(AntennaMode, FollowsTheDirectionAndTheHours)
{
    struct Case {
        const char* mode;
        bool directional;
        const char* hours;
        const char* saved;
    };
    // The hours letter follows DA or ND, with U or an empty text becoming 1 and a small d taken as
    // D. A mode that already fits is not rebuilt: "DA2" stays although U would give "DA1". "N/A"
    // is kept for a non-directional system, but a directional one turns it into "DA1".
    const Case cases[] = {{"ND1", true, "U", "DA1"}, {"N/A", true, "U", "DA1"}, {"ND1", true, "N", "DAN"},
                          {"NDD", true, "d", "DAD"}, {"", true, "C", "DAC"},    {"ND1", true, "", "DA1"},
                          {"DA2", true, "U", "DA2"}, {"DAN", false, "N", "NDN"}, {"DA1", false, "U", "ND1"},
                          {"N/A", false, "U", "N/A"}, {"NDD", false, "D", "NDD"}};
    for (const Case& c : cases)
        EXPECT_EQ(AntennaModeFor(QString::fromLatin1(c.mode), c.directional, QString::fromLatin1(c.hours)),
                  QString::fromLatin1(c.saved))
            << c.mode << " " << c.directional << " " << c.hours;
}

// The heights 47 CFR 73.160(b) writes its tower factors for: a typical
// tower's G above 0 and below one wavelength, where 1 - cos G is not 0; a
// top-loaded tower's A above 0, B from 0 and A + B below 360, where
// cos B - cos(A + B) is not 0. A type of no 73.160 formula is not judged.
TEST(AmStationModule, TowerHeightsOfTheirFormulas)
{
    struct Case {
        int type;
        double g, a, b;
        const char* named;  // nullptr: taken
    };
    // Type 0 is judged by G alone and type 1 by A and B alone, so its G of 0 is no fault. For type
    // 1 the sum decides: 200 + 159.99 passes and 200 + 160 does not, with B named. At A = 360 and
    // B = 0 it is A that is named, because it reaches the limit by itself.
    const Case cases[] = {
        {0, 0, 0, 0, "Tower 3, E Ht: 0 degrees"},     {0, 0.01, 0, 0, nullptr},
        {0, 359.99, 0, 0, nullptr},                   {0, 360, 0, 0, "Tower 3, E Ht: 360 degrees"},
        {0, -90, 0, 0, "Tower 3, E Ht: -90 degrees"}, {0, 10000, 0, 0, "Tower 3, E Ht: 10000 degrees"},
        {1, 0, 90, 0, nullptr},                       {1, 0, 0, 30, "Tower 3, A: 0 degrees"},
        {1, 0, 200, 159.99, nullptr},                 {1, 0, 200, 160, "Tower 3, B: 160 degrees"},
        {1, 0, 90, -1, "Tower 3, B: -1 degrees"},     {1, 0, 360, 0, "Tower 3, A: 360 degrees"},
        {2, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        AmTower_Type t;
        for (AmVariant* f : t.Fields())
            *f = AmVariant::FromInt16(0);
        t.top_loaded_switch = AmVariant::FromInt16(static_cast<std::int16_t>(c.type));
        t.elec_hgt_deg = AmVariant::FromDouble(c.g);
        t.topload_a = AmVariant::FromDouble(c.a);
        t.topload_b = AmVariant::FromDouble(c.b);
        // The 3 is the tower's number as the message shows it, not an index into an array.
        const QString fault = TowerHeightFault(t, 3);
        // Only the start of the message is fixed, which is the tower, the field and its value; the
        // explanation after it may be reworded.
        if (c.named)
            EXPECT_TRUE(fault.startsWith(QLatin1String(c.named))) << fault.toStdString();
        else
            EXPECT_EQ(fault, QString()) << c.type << " " << c.g << " " << c.a << " " << c.b;
    }
}
