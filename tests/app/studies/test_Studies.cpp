#include "app/studies/modTV6Int.h"
#include "app/studies/StudyLoaders.h"

#include "app/core/Polygon.h"
#include "app/terrain/modPropagation.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/ShownName.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

const GeoCalc& Geo() { return GeoCalc::Instance(); }

// Flat terrain at sea level and 900 people in every 30-second census cell.
StudyInputs FlatInputs(double originLat, double originLon)
{
    StudyInputs in;
    in.radials = [](double, double, std::int16_t, std::span<float> r) {
        std::fill(r.begin(), r.end(), 0.0f);
        return true;
    };
    in.population = [](double, double) { return std::optional<double>(900.0); };
    in.populationCell_deg = 30.0 / 3600.0;
    in.originLat = originLat;
    in.originLon = originLon;
    return in;
}

FMStudyStation_Type Fm(const char* call, double lat, double lon, float erp, float amsl, int chan)
{
    FMStudyStation_Type s;
    s.fac_callsign = QString::fromLatin1(call);
    s.lat = lat;
    s.lon = lon;
    s.ERP = erp;
    s.rcamsl = amsl;
    s.station_channel = static_cast<std::int16_t>(chan);
    return s;
}

TV6Int_Type Tv6Study(int fmChan)
{
    TV6Int_Type st;
    st.TV.fac_callsign = QStringLiteral("WTVS");
    st.TV.lat = 40.0;
    st.TV.lon = -100.0;
    st.TV.ERP = 100;
    st.TV.rcamsl = 300;
    st.FM = Fm("WNCE", 40.05, -100.0, 0.1f, 40, fmChan);
    return st;
}

// Two co-channel FM stations 67 km apart, the protected one at the grid's
// centre, protected to 60 dBu.
FMDUStudy_Type CoChannelPair()
{
    FMDUStudy_Type study;
    study.Protected = Fm("WPROT-FM", 40.0, -100.0, 6, 100, 250);
    study.Interfering = Fm("WINTR", 40.6, -100.0, 6, 100, 250);
    study.ProtdBu = 60;
    return study;
}

}  // namespace

TEST(TV6Zone, ReceiveAntennaZoneOf73525e)
{
    // 47 CFR 73.525(e)(1)(iii): outside Grade A (below 68 dBu) the 6 dB
    // allowance applies within 110 degrees either side of the FM-to-TV
    // azimuth; at and inside Grade A only at 70-110 and 250-290.
    struct Case {
        float field;
        double ref, bearing;
        bool inZone;
    };
    const Case cases[] = {
        {50, 0, 0, true},     {50, 0, 110, true},   {50, 0, 111, false}, {50, 0, 180, false},
        {50, 0, 249, false},  {50, 0, 250, true},   {50, 300, 40, true}, {50, 300, 60, false},
        {68, 0, 0, false},    {68, 0, 70, false},   {68, 0, 90, true},   {68, 0, 110, false},
        {68, 0, 270, true},   {68, 0, 290, false},  {89, 10, 100, true}, {67.9f, 0, 90, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInZone(c.field, c.ref, c.bearing), c.inZone) << c.field << " " << c.ref << " " << c.bearing;
}

TEST(TV6Field, PatternNullOnTheNeighbouringDegreeIsNoValue)
{
    qvxFCCCurves02::Model model;
    FMContourInfo st;
    st.Site = GeoPlace::Nad83(40.0, -100.0);
    st.Ant_AMSL = 150;
    st.APat.fill(1.0f);
    st.mERP = 10;
    st.Chan = 250;
    // A point due north-east of the site, at a bearing between two degrees.
    double lat = 0, lon = 0;
    Geo().DestinationPoint(40.0, -100.0, lat, lon, 20.0, 45.4);
    double d = 0, b = 0;
    Geo().RangeBearing(40.0, lon, lat, -100.0, d, b);
    const int az = static_cast<int>(std::nearbyint(b));
    const float f1 = static_cast<float>(model.GetdBu(10, 150, 250, static_cast<float>(d), qvxFCCCurves02::F50_50));
    const float omni = StationFieldAt(st, lat, lon, 250, qvxFCCCurves02::F50_50, model, Geo());
    EXPECT_NEAR(omni, f1, 1e-3);
    st.APat[static_cast<std::size_t>(az + 1)] = 0.0f;   // no power on the next degree
    const float nulled = StationFieldAt(st, lat, lon, 250, qvxFCCCurves02::F50_50, model, Geo());
    EXPECT_NEAR(nulled, f1, 1e-3);
}

TEST(TV6Study, ChannelOutside201To220IsRefused)
{
    const StudyInputs in = FlatInputs(40.0, -100.0);
    EXPECT_THROW(PrepareTV6Study(Tv6Study(250), 0, in, Geo()), StudyError);
    StudyInputs noTerrain = in;
    noTerrain.radials = [](double, double, std::int16_t, std::span<float>) { return false; };
    EXPECT_THROW(PrepareTV6Study(Tv6Study(210), 0, noTerrain, Geo()), StudyError);
}

// The refusal names the station, its call sign isolated from the words after
// it and its hidden characters shown.
TEST(TV6Study, ARefusalNamesTheStationAsItIs)
{
    struct Case {
        QString call;
        QString named;
    };
    const Case cases[] = {
        {QStringLiteral("\u05E7\u05D5\u05DC-TV"), QStringLiteral("around \u2068\u05E7\u05D5\u05DC-TV\u2069 could")},
        {QStringLiteral("W\u202ETVS "), QStringLiteral("around \u2068W<U+202E>TVS\u2069 could")},
        {QString(), QStringLiteral("around the TV station could")},
    };
    StudyInputs noTerrain = FlatInputs(40.0, -100.0);
    noTerrain.radials = [](double, double, std::int16_t, std::span<float>) { return false; };
    for (const Case& c : cases) {
        TV6Int_Type study = Tv6Study(210);
        study.TV.fac_callsign = c.call;
        try {
            PrepareTV6Study(study, 0, noTerrain, Geo());
            ADD_FAILURE() << "not refused";
        } catch (const StudyError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(c.named)) << e.what();
        }
    }
}

TEST(TV6Study, FlatTerrainRunWritesAndReloads)
{
    QTemporaryDir dir;
    const StudyInputs in = FlatInputs(40.0, -100.0);
    const TV6Int_Type study = Tv6Study(210);
    const auto plan = PrepareTV6Study(study, 0, in, Geo());
    ASSERT_TRUE(plan);
    EXPECT_FLOAT_EQ(plan->level_dBu, 47.0f + modPropagation::Curves().GetTV6ProtectedRatio(210, 47.0f));
    EXPECT_GT(plan->nx, 2);
    StudyProgress progress;
    const GridResult grid = RunStudyGrid(*plan, in, progress, Geo());
    ASSERT_FALSE(grid.cancelled);
    ASSERT_GT(grid.area_km2, 0.0);
    // 900 people per 30-second cell spread over its hundred 3-second cells.
    std::int64_t marked = 0;
    for (float v : grid.grid.cells)
        if (v > -1) {
            ++marked;
            EXPECT_FLOAT_EQ(v, 9.0f);
        }
    EXPECT_NEAR(grid.population, 9.0 * static_cast<double>(marked), 1e-6 * marked);
    EXPECT_GE(grid.highByte, 47);
    EXPECT_LE(grid.highByte, 90);

    const QString path = dir.filePath(QStringLiteral("tv6.bin"));
    const StudyOutputs out = FinishStudy(*plan, grid, path, in, Geo());
    ASSERT_FALSE(out.regions.empty());
    for (const char* name : {"tv6.bin", "tv6.txt", "tv6_1.kml", "tv6_1.geo"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(name)))) << name;
    const AnalysisFile back = ReadAnalysisFile(path, AnalysisKind::TV6);
    EXPECT_EQ(back.PopCount, out.popCount);
    EXPECT_FLOAT_EQ(back.AreaKm2, out.area_km2);
    EXPECT_EQ(back.grid.cells, grid.grid.cells);
    EXPECT_EQ(back.fm.fac_callsign, QStringLiteral("WNCE"));
    EXPECT_EQ(TraceRegions(back.grid, back.South, back.West, back.CellSize, Geo()).size(), out.regions.size());
    EXPECT_THROW(ReadAnalysisFile(path, AnalysisKind::FMDU), AnalysisFileError);

    // A cancelled run stops with what it had.
    StudyProgress stop;
    stop.cancel = true;
    EXPECT_TRUE(RunStudyGrid(*plan, in, stop, Geo()).cancelled);
}

TEST(FMDUStudy, CoChannelPairGivesPolygonsAndFile)
{
    QTemporaryDir dir;
    const StudyInputs in = FlatInputs(40.0, -100.0);
    FMDUStudy_Type study = CoChannelPair();
    float res = 30;   // the coarsest step
    const auto plan = PrepareFMDUStudy(study, res, 20, in, Geo());
    ASSERT_TRUE(plan);
    EXPECT_DOUBLE_EQ(plan->cell_deg, 30.0 / 3600.0);
    EXPECT_FLOAT_EQ(plan->level_dBu, 40.0f);
    StudyProgress progress;
    const GridResult grid = RunStudyGrid(*plan, in, progress, Geo());
    ASSERT_GT(grid.area_km2, 0.0);
    // Every marked cell is handed to the map while the grid runs, once.
    const std::vector<std::array<double, 2>> marks = TakeMarks(progress);
    std::size_t marked = 0;
    for (int j = 0; j <= plan->ny; ++j)
        for (int i = 0; i <= plan->nx; ++i)
            marked += grid.grid.at(i, j) > -1 ? 1 : 0;
    EXPECT_EQ(marks.size(), marked);
    for (const auto& m : marks) {
        EXPECT_GE(m[0], plan->South);
        EXPECT_LE(m[0], plan->North);
        EXPECT_GE(m[1], plan->West);
        EXPECT_LE(m[1], plan->East);
    }
    EXPECT_TRUE(TakeMarks(progress).empty());
    const QString path = dir.filePath(QStringLiteral("du.bin"));
    const StudyOutputs out = FinishStudy(*plan, grid, path, in, Geo());
    ASSERT_FALSE(out.regions.empty());
    const AnalysisFile back = ReadAnalysisFile(path, AnalysisKind::FMDU);
    EXPECT_EQ(back.interfering.fac_callsign, QStringLiteral("WINTR"));
    EXPECT_EQ(back.head.Block[3], 30);
    EXPECT_EQ(back.PopCount, out.popCount);
    EXPECT_GE(back.head.Block[0], 60);
    EXPECT_LE(back.head.Block[1], 40);

    // Two stations whose contours do not meet: no study.
    study.Interfering.lat = 45.0;
    res = 3;
    EXPECT_FALSE(PrepareFMDUStudy(study, res, 20, in, Geo()));
}

// A step outside the grid's range is refused with the value and the range,
// never moved to the nearest bound; both bounds are steps.
TEST(FMDUStudy, AResolutionOutsideItsRangeIsRefused)
{
    const StudyInputs in = FlatInputs(40.0, -100.0);
    FMDUStudy_Type study = CoChannelPair();
    struct Case {
        float res_s;
        const char* shown;
    };
    for (const Case c : {Case{45, "45"}, Case{0.0625f, "0.0625"}, Case{0, "0"}, Case{-3, "-3"},
                         Case{std::numeric_limits<float>::quiet_NaN(), "nan"}}) {
        try {
            PrepareFMDUStudy(study, c.res_s, 20, in, Geo());
            ADD_FAILURE() << c.shown << " taken";
        } catch (const std::out_of_range& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(std::string(" ") + c.shown + " "), std::string::npos) << text;
            EXPECT_NE(text.find("from 0.1 to 30"), std::string::npos) << text;
        }
    }
    // At a bound the step is taken (the finest may still make too many cells
    // for the study's area, which is another refusal).
    for (const float bound : {static_cast<float>(kFMDUResolution_s.least), static_cast<float>(kFMDUResolution_s.most)}) {
        try {
            PrepareFMDUStudy(study, bound, 20, in, Geo());
        } catch (const std::out_of_range& e) {
            ADD_FAILURE() << bound << ": " << e.what();
        } catch (const StudyError&) {
        }
    }
}

// The protected limit is a contour's field: one the contour engines do not
// draw is refused by its name and the range, never held to a bound; at the
// bounds it is a limit like any other.
TEST(FMDUStudy, AProtectedLimitOutsideAContoursFieldIsRefused)
{
    const StudyInputs in = FlatInputs(40.0, -100.0);
    FMDUStudy_Type study;
    study.Protected = Fm("WPROT-FM", 40.0, -100.0, 6, 100, 250);
    study.Interfering = Fm("WINTR", 40.6, -100.0, 6, 100, 250);
    struct Case {
        float dBu;
        const char* shown;
        bool taken;
    } cases[] = {{150.5f, "150.5", false}, {-1, "-1", false}, {121, "121", true}, {150, "150", true}, {0, "0", true}};
    for (const Case& c : cases) {
        study.ProtdBu = c.dBu;
        try {
            PrepareFMDUStudy(study, 30, 20, in, Geo());
            EXPECT_TRUE(c.taken) << c.shown << " taken";
        } catch (const std::out_of_range& e) {
            const std::string text = e.what();
            EXPECT_FALSE(c.taken) << text;
            EXPECT_EQ(text, std::string("The protected limit (dBu) ") + c.shown + " is not a number from 0 to 150.");
        } catch (const StudyError& e) {
            EXPECT_TRUE(c.taken) << e.what();   // a limit taken, but no contour the curves can draw there
        }
    }
}

// The D/U ratio either way, to 100 dB: one past it is refused by its name
// and the range, never drawn as an interfering contour at a field no curve
// holds.
TEST(FMDUStudy, ARatioOutsideItsRangeIsRefusedByName)
{
    const StudyInputs in = FlatInputs(40.0, -100.0);
    FMDUStudy_Type study = CoChannelPair();
    struct Case {
        float ratio_dB;
        const char* shown;   // nullptr: taken
    } cases[] = {{100.5f, "100.5"}, {-100.5f, "-100.5"}, {150, "150"}, {-40, nullptr}, {20, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio_dB);
        try {
            PrepareFMDUStudy(study, 30, c.ratio_dB, in, Geo());
            EXPECT_FALSE(c.shown) << "taken";
        } catch (const std::out_of_range& e) {
            ASSERT_TRUE(c.shown) << e.what();
            EXPECT_EQ(std::string(e.what()), std::string("The D/U ratio (dB) ") + c.shown + " is not a number from -100 to 100.");
        } catch (const StudyError& e) {
            EXPECT_FALSE(c.shown) << e.what();   // taken, but no contour the curves can draw there
        }
    }
}

// A station's antenna height is the studies' own: either study refuses one
// past it by the station's name and the range, before any contour is drawn,
// and takes one at its bounds.
TEST(FMDUStudy, AnAntennaHeightOutsideTheStudiesIsRefusedByTheStationsName)
{
    const StudyInputs in = FlatInputs(40.0, -100.0);
    struct Case {
        bool tv6;
        float wanted, unwanted;   // TV / protected, FM / interfering antenna AMSL
        const char* station;      // the one named
        const char* named;        // what is said of it; nullptr: taken
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {true, 7000.5f, 40, "WTVS", "the antenna AMSL (m) 7000.5 is not a number from -100 to 7000."},
        {true, 300, -100.5f, "WNCE", "the antenna AMSL (m) -100.5 is not a number from -100 to 7000."},
        {true, 7000, -100, nullptr, nullptr},
        {false, 250, 99999, "WINTR", "the antenna AMSL (m) 99999 is not a number from -100 to 7000."},
        {false, nan, 250, "WPROT-FM", "the antenna AMSL (m) nan is not a number from -100 to 7000."},
        {false, -100, 7000, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + " / " + std::to_string(c.unwanted));
        try {
            if (c.tv6) {
                TV6Int_Type study = Tv6Study(210);
                study.TV.rcamsl = c.wanted;
                study.FM.rcamsl = c.unwanted;
                PrepareTV6Study(study, 0, in, Geo());
            } else {
                FMDUStudy_Type study;
                study.Protected = Fm("WPROT-FM", 40.0, -100.0, 6, c.wanted, 250);
                study.Interfering = Fm("WINTR", 40.6, -100.0, 6, c.unwanted, 250);
                study.ProtdBu = 60;
                PrepareFMDUStudy(study, 30, 20, in, Geo());
            }
            EXPECT_FALSE(c.named) << "taken";
        } catch (const std::out_of_range& e) {
            ASSERT_TRUE(c.named) << e.what();
            const QString said = QString::fromUtf8(e.what());
            EXPECT_TRUE(said.startsWith(ShownName(QString::fromLatin1(c.station)) + QStringLiteral(": ")))
                << e.what();
            EXPECT_TRUE(said.endsWith(QString::fromLatin1(c.named))) << e.what();
        } catch (const StudyError& e) {
            EXPECT_FALSE(c.named) << e.what();   // taken, no study there for another reason
        }
    }
}

TEST(StudyTexts, WindowFormats)
{
    EXPECT_EQ(PopText(1234567.4), QStringLiteral("1,234,567"));
    EXPECT_EQ(AreaText(0), QStringLiteral("0.0 km^2"));
    EXPECT_EQ(AreaText(1234.567), QStringLiteral("1,234.57 km^2"));
    EXPECT_EQ(AreaText(12.5), QStringLiteral("12.5 km^2"));
    EXPECT_EQ(ProgressText(100, 100, 10), QStringLiteral("Working...  9.8% Completed."));
}

// A station's power no study can use (negative, a text that is no number)
// refuses the station when a study takes it, naming the station, the field
// and the value; no power is 0 kW and the greatest of the three is the ERP.
TEST(StudyLoaders, APowerNoStudyCanUseRefusesTheStationByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* table;
        const char* column;
        QVariant value;
        const char* named;   // empty: the station is taken
    };
    const Case cases[] = {
        {"fm_data", "horiz_erp", -2.5, "WFMA: horiz_erp '-2.5' is a negative power (kW)"},
        {"fm_data", "max_horiz_erp", QStringLiteral("NaN"), "WFMA: max_horiz_erp 'NaN' is not a number of kW"},
        {"fm_data", "vert_erp", QStringLiteral("1e999"), "WFMA: vert_erp 'inf' is not a number of kW"},
        {"tv6x_data", "effective_erp", -100, "WTVS: effective_erp '-100' is a negative power (kW)"},
        {"fm_data", "vert_erp", QVariant(), ""},
        {"tv6x_data", "effective_erp", QStringLiteral(" "), ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString file = dir.filePath(QStringLiteral("job%1.db").arg(n++));
        {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE fm_data (application_id int, fac_callsign text, lat float, lon float, "
                   "station_channel int, antenna_id int, ant_rotation float, max_horiz_erp float, horiz_erp float, "
                   "vert_erp float, rcamsl_horiz_mtr float);"
                   "INSERT INTO fm_data VALUES (7, 'WFMA', 576000, 1440000, 210, 0, 0, 3, 6, 1.5, 300);"
                   "CREATE TABLE tv6_data (application_id int, fac_callsign text, lat float, lon float, antenna_id int);"
                   "INSERT INTO tv6_data VALUES (9, 'WTVS', 576000, 1441000, 0);"
                   "CREATE TABLE tv6x_data (application_id int, ant_rotation float, rcamsl_horiz_mtr float, "
                   "effective_erp float);"
                   "INSERT INTO tv6x_data VALUES (9, 0, 400, 45)");
            d.Execute(QStringLiteral("UPDATE %1 SET %2 = ?1").arg(QLatin1String(c.table), QLatin1String(c.column)), c.value);
        }
        const bool tv = QLatin1String(c.table) == QLatin1String("tv6x_data");
        TV6Int_Type study;
        study.FM.application_id = 7;
        study.TV.application_id = 9;
        try {
            GetInfoByKey(tv ? 1 : 0, file, study);
            EXPECT_STREQ(c.named, "") << "taken";
            EXPECT_FLOAT_EQ(tv ? study.TV.ERP : study.FM.ERP, tv ? 0.0f : 6.0f);
        } catch (const StudyError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QLatin1String(c.named));
        }
    }
}
