#include "app/print/AMReports.h"

#include "app/am/modAM.h"
#include "app/core/modGlobals.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modAM;

TEST(AMPolarReport, FullScaleIsTheNextOneDigitValueAboveTheRoundedField)
{
    const struct {
        double emax;
        int F;
    } cases[] = {{347.6, 400}, {950, 1000}, {85, 90}, {1200, 2000}, {98.5, 100}, {99.5, 200}, {89.5, 100}, {1, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(FullScale(c.emax), c.F) << c.emax;
}

TEST(AMPolarReport, RingsFollowTheStepSeriesAndCoverEveryScale)
{
    const struct {
        int F, n;
        double D;
    } cases[] = {{50, 5, 10},      {80, 8, 10},     {100, 5, 20},      {200, 8, 25},    {300, 6, 50},
                 {400, 8, 50},     {600, 6, 100},   {900, 6, 150},     {1000, 5, 200},  {2000, 8, 250},
                 {6000, 8, 750},   {9000, 6, 1500}, {10000, 8, 1250},  {30000, 8, 3750},
                 // Scales the series cannot divide still get five to eight rings.
                 {40, 8, 5},       {90, 6, 15},     {20, 5, 4},       {2, 8, 0.25}};
    for (const auto& c : cases) {
        int n = 0;
        double D = 0;
        ASSERT_TRUE(RingSteps(c.F, n, D)) << c.F;
        EXPECT_EQ(n, c.n) << c.F;
        EXPECT_DOUBLE_EQ(D, c.D) << c.F;
    }
}

TEST(AMPolarReport, PictureFormats)
{
    const struct {
        double v;
        const char *fmt, *out;
    } cases[] = {{1234.56, "#,##0.0", "1,234.6"}, {0.5, "##0.00", "0.50"},  {2, "##0.000", "2.000"},
                 {87.4, "###0", "87"},            {5, "##0.0", "5.0"},     {-45, "000.0", "-045.0"},
                 {1, "0.000", "1.000"},           {90, "000.0", "090.0"},  {0.04, "###0", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(Picture(c.v, QString::fromLatin1(c.fmt)), QLatin1String(c.out)) << c.v << " " << c.fmt;
}

TEST(AMPolarReport, StatsOfAPattern)
{
    std::array<double, 72> e;
    e.fill(100);
    e[10] = 0;
    const PolarStats s = PatternStats(e);
    EXPECT_EQ(s.emax, 100);
    EXPECT_EQ(s.emin, 0);
    EXPECT_NEAR(s.erms, 100 * std::sqrt(71.0 / 72.0), 1e-9);
    e.fill(0);
    EXPECT_EQ(PatternStats(e).emax, 1);
}

// A two-tower cardioid (quarter-wave spacing, 90 degrees of phase) prints
// both reports to a PDF file.
TEST(AMReports, ACardioidPrintsBothPages)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    ResetForTests();
    AMInit();
    AMState& st = State();
    st.gAMFac.fac_callsign = AmVariant::FromText(QStringLiteral("KTST"));
    st.gAMFac.fac_frequency = AmVariant::FromDouble(1000);
    st.gAMAntSys.ant_dir_ind = AmVariant::FromText(QStringLiteral("Y"));
    st.gAMAntSys.dLat = AmVariant::FromDouble(35.5);
    st.gAMAntSys.dLon = AmVariant::FromDouble(-97.5);
    st.gAMAntSys.Power = AmVariant::FromDouble(1);
    st.gAMAntSys.rms_Theoretical = AmVariant::FromDouble(300);
    st.gAMAntSys.tower_count = AmVariant::FromInt16(2);
    st.gAMAntSys.aug_count = AmVariant::FromInt16(0);
    for (int i = 0; i < 2; ++i) {
        AmTower_Type t;
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
        t.field_ratio = AmVariant::FromDouble(1);
        t.spacing_deg = AmVariant::FromDouble(i == 0 ? 0 : 90);
        t.orientation_deg = AmVariant::FromDouble(0);
        t.phasing_deg = AmVariant::FromDouble(i == 0 ? 0 : -90);
        t.elec_hgt_deg = AmVariant::FromDouble(90);
        t.tower_ref_switch = AmVariant::FromText(QStringLiteral("0"));
        t.top_loaded_switch = AmVariant::FromText(QStringLiteral("0"));
        for (AmVariant* v : {&t.topload_a, &t.topload_b, &t.topload_c, &t.topload_d})
            *v = AmVariant::FromDouble(0);
        st.gAMTowers.push_back(t);
    }
    ASSERT_TRUE(AMReportReady());
    QTemporaryDir dir;
    for (const char* name : {"polar.pdf", "towers.pdf"}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QLatin1String(name)));
        const bool ok = QLatin1String(name) == QLatin1String("polar.pdf") ? PrintAMPolarReport(printer)
                                                                          : PrintAMArrayReport(printer);
        EXPECT_TRUE(ok) << name;
        EXPECT_GT(QFileInfo(dir.filePath(QLatin1String(name))).size(), 1000) << name;
    }
    EXPECT_TRUE(box->asked().empty());
    ResetForTests();
}
