/*
 * Checks the calculations behind the AM polar and tower reports against small tables, then prints
 * whole pages to PDF files. The page tests share the state returned by State(): they reset it,
 * call AMInit, fill in what the report needs, print, and reset it again. A scripted message box
 * service records any message, so a page that should print is expected to ask nothing and a
 * refused one to name its reason. The last test reads its PDF back with poppler's pdftotext and
 * measures where the ring labels stand.
 */
#include "app/print/AMReports.h"

#include "app/am/modAM.h"
#include "app/core/modGlobals.h"
#include "components/am/records/AmRecords.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace modAM;

TEST(AMPolarReport, FullScaleIsTheNextOneDigitValueAboveTheRoundedField)
{
    // The field is rounded first and the scale must then lie strictly above it. 347.6 becomes 348
    // and gives 400, while 99.5 becomes 100, which is not above itself, and so gives 200; in the
    // same way 89.5 becomes 90 and gives 100.
    const struct {
        double emax;
        int F;
    } cases[] = {{347.6, 400}, {950, 1000}, {85, 90}, {1200, 2000}, {98.5, 100}, {99.5, 200}, {89.5, 100}, {1, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(FullScale(c.emax), c.F) << c.emax;
}

TEST(AMPolarReport, RingsFollowTheStepSeriesAndCoverEveryScale)
{
    // In each row n times D is exactly F, so the outermost ring lies on the full scale: 8 rings of
    // 50 for 400, 6 of 1500 for 9000, 8 of 0.25 for 2.
    const struct {
        int F, n;
        double D;
    } cases[] = {{50, 5, 10},      {80, 8, 10},     {100, 5, 20},      {200, 8, 25},    {300, 6, 50},
                 {400, 8, 50},     {600, 6, 100},   {900, 6, 150},     {1000, 5, 200},  {2000, 8, 250},
                 {6000, 8, 750},   {9000, 6, 1500}, {10000, 8, 1250},  {30000, 8, 3750},
                 // Scales the series cannot divide still get five to eight rings.
                 {40, 8, 5},       {90, 6, 15},     {20, 5, 4},       {2, 8, 0.25}};
    for (const auto& c : cases) {
        // Both results come back through these arguments. They start at zero, which no row
        // expects, so a call that left them unset would fail.
        int n = 0;
        double D = 0;
        ASSERT_TRUE(RingSteps(c.F, n, D)) << c.F;
        EXPECT_EQ(n, c.n) << c.F;
        EXPECT_DOUBLE_EQ(D, c.D) << c.F;
    }
}

TEST(AMPolarReport, PictureFormats)
{
    // A "0" in the format fills its place and a "#" leaves it out when there is no digit for it:
    // 90 in "000.0" is "090.0", but 87.4 in "###0" is "87". The sign comes on top of the places,
    // as in "-045.0", and 0.04 in "###0" still shows its one "0".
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
    // 72 samples make one for every 5 degrees of bearing. With 71 at 100 and one at 0 the mean
    // square is 10000 x 71 / 72, so the RMS is about 99.30.
    std::array<double, 72> e;
    e.fill(100);
    e[10] = 0;
    const PolarStats s = PatternStats(e);
    EXPECT_EQ(s.emax, 100);
    EXPECT_EQ(s.emin, 0);
    EXPECT_NEAR(s.erms, 100 * std::sqrt(71.0 / 72.0), 1e-9);
    // A pattern of zeros reports a peak of 1, not 0. FullScale turns 1 into 2, so such a pattern
    // still has a scale above zero.
    e.fill(0);
    EXPECT_EQ(PatternStats(e).emax, 1);
}

// A two-tower cardioid (quarter-wave spacing, 90 degrees of phase) prints
// both reports to a PDF file.
TEST(AMReports, ACardioidPrintsBothPages)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    // Also done at the start, because an ASSERT that fails in an earlier test leaves before that
    // test's closing reset.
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
    // Matches the two towers pushed below.
    st.gAMAntSys.tower_count = AmVariant::FromInt16(2);
    st.gAMAntSys.aug_count = AmVariant::FromInt16(0);
    for (int i = 0; i < 2; ++i) {
        AmTower_Type t;
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
        t.field_ratio = AmVariant::FromDouble(1);
        // The second tower stands 90 degrees from the first and lags it by 90. Along the line of
        // the towers one direction gives 90 - 90 = 0, where the equal fields add, and the other
        // -90 - 90 = -180, where they cancel; that is the null of the cardioid.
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
    // Fatal when false, since printing from a state that is not ready would say nothing about the
    // reports.
    ASSERT_TRUE(AMReportReady());
    QTemporaryDir dir;
    for (const char* name : {"polar.pdf", "towers.pdf"}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QLatin1String(name)));
        const bool ok = QLatin1String(name) == QLatin1String("polar.pdf") ? PrintAMPolarReport(printer)
                                                                          : PrintAMArrayReport(printer);
        EXPECT_TRUE(ok) << name;
        // Shows that a page was written, not what stands on it; the text of the polar page is
        // checked by the last test.
        EXPECT_GT(QFileInfo(dir.filePath(QLatin1String(name))).size(), 1000) << name;
    }
    EXPECT_TRUE(box->asked().empty());
    ResetForTests();
}

// A one-tower station whose frequency is 0 kHz has no wavelength to draw its
// tower's ring with: the tower report is refused with a message naming the
// frequency, not printed at a scale that shows nothing.
TEST(AMReports, AOneTowerStationAtZeroKilohertzIsRefusedWithAMessage)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    ResetForTests();
    AMInit();
    AMState& st = State();
    st.gAMFac.fac_callsign = AmVariant::FromText(QStringLiteral("KZRO"));
    st.gAMFac.fac_frequency = AmVariant::FromDouble(0);
    st.gAMAntSys.dLat = AmVariant::FromDouble(41.25);
    st.gAMAntSys.dLon = AmVariant::FromDouble(-96.75);
    AmTower_Type t;
    t.tower_num = AmVariant::FromInt16(1);
    t.field_ratio = AmVariant::FromDouble(1);
    t.spacing_deg = AmVariant::FromDouble(0);
    t.orientation_deg = AmVariant::FromDouble(0);
    t.elec_hgt_deg = AmVariant::FromDouble(90);
    st.gAMTowers.push_back(t);
    // The state counts as ready even at 0 kHz, so the refusal has to come from PrintAMArrayReport
    // itself.
    ASSERT_TRUE(AMReportReady());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("towers.pdf")));
    EXPECT_FALSE(PrintAMArrayReport(printer));
    ASSERT_FALSE(box->asked().empty());
    // indexOf gives -1 when the text is not found.
    EXPECT_NE(box->asked().front().text.indexOf(QStringLiteral("(0 kHz) must be above 0 kHz")), -1)
        << box->asked().front().text.toStdString();
    ResetForTests();
}

// A pattern whose largest field is 347.6 mV/m (due north) and 200 mV/m on
// every other bearing: full scale 400, eight rings of 50 labelled 50 to 300
// and "350mV/m"; the RMS of the 72 samples is
// sqrt((347.6^2 + 71 x 200^2) / 72) = 202.787 mV/m.
TEST(AMReports, ThePolarPageShowsTheRingsAndTheRmsOfThe72Samples)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    ResetForTests();
    AMInit();
    State().gAMAntSys.Power = AmVariant::FromDouble(1);
    State().gAMAntSys.rms_Theoretical = AmVariant::FromDouble(0);   // no ratio: "--"
    AmPattern_Type pattern = AmPattern_Type::WithAzimuths();
    pattern.EO.fill(200);
    pattern.EO[0] = 347.6;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("polar.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Takes the pattern as an argument, so no towers have to be set up and the samples are known
    // exactly.
    ASSERT_TRUE(PrintAMPolarReportOf(printer, pattern));
    EXPECT_TRUE(box->asked().empty());

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    // -1 waits without a time limit, so the output is complete when it is read.
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The unit stands on the 350 ring, one step inside the full scale of 400.
    EXPECT_FALSE(words.contains(QStringLiteral("400mV/m")));

    // The ring labels stand in one row right of the centre, one ring step
    // apart (the spoke labels 50 ... 350 stand elsewhere).
    QProcess b;
    b.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    b.waitForFinished(-1);
    const QString html = QString::fromUtf8(b.readAllStandardOutput());
    // yMax is matched but not captured, so the fourth capture is the word itself. The Box below
    // takes the text first, hence the changed order when it is filled.
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    struct Box {
        QString text;
        double x0, y0, x1;
    };
    std::vector<Box> boxes;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    // The one label with a unit marks the row; the plain numbers are then looked for within 1
    // point of its height, which tells them from spoke labels with the same text.
    const auto outer = std::find_if(boxes.begin(), boxes.end(), [](const Box& x) { return x.text == "350mV/m"; });
    ASSERT_NE(outer, boxes.end()) << text.toStdString();
    std::vector<double> centres;
    for (const char* label : {"50", "100", "150", "200", "250", "300"}) {
        const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const Box& x) {
            return x.text == QLatin1String(label) && std::abs(x.y0 - outer->y0) < 1.0;
        });
        ASSERT_NE(it, boxes.end()) << label;
        // Middles are compared because "50" and "100" differ in width, so their left edges would
        // not be evenly spaced.
        centres.push_back((it->x0 + it->x1) / 2);
    }
    for (std::size_t i = 1; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i] - centres[i - 1], centres[1] - centres[0], 0.5) << i;
    // The unit makes this label wider than the others, so its middle is left out of the spacing
    // check and just its place to the right is tested.
    EXPECT_GT(outer->x0, centres.back());
    EXPECT_EQ(text.count(QStringLiteral("202.8 mV/m")), 2) << text.toStdString();   // the label and the table
    EXPECT_TRUE(words.contains(QStringLiteral("--")));
    // No null is ten times below the peak: no expanded plot.
    EXPECT_FALSE(text.contains(QStringLiteral("10-X Expanded Scale.")));
    ResetForTests();
}
