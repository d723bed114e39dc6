/*
 * Checks contour, polar and radial reports together with the radial power table that is exported
 * as CSV. Sample supplies one uniform record; tests alter a few fields and pass it to the text and
 * layout helpers or to the print functions. Pages go either to images, where page counts and
 * pixels can be examined, or to a real PDF, where the folder's contents matter. Printers and their
 * documents live in inner blocks so that they are closed before the folder is examined. A print
 * function that returns false must leave neither an ended document nor a file.
 */
#include "app/contours/reports/ContourReports.h"
#include "app/contours/reports/RadialERPCsv.h"
#include "app/contours/reports/ReportDocument.h"
#include "platform/tools/WrittenOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include <cmath>

namespace {

// Builds a record with equal distances and a full pattern on each bearing, so one changed radial
// stands out. The count is the caller's choice because 0, 8 and 360 radials lead to no report, one
// page and several pages.
ContourReportData Sample(int radials)
{
    ContourReportData d;
    d.owner = QStringLiteral("Test Engineering");
    d.jobFileName = QStringLiteral("job.qjf");
    d.version = QStringLiteral("1.0.0");
    d.name = QStringLiteral("WAAA");
    d.lat = 41.824;
    d.lon = -71.4128;
    d.chan = 250;
    d.stationClass = QStringLiteral("A");
    d.dBu = 60;
    d.erpKw = 6;
    d.haatM = 100;
    d.amslM = 150;
    d.numRadials = radials;
    d.dist.fill(28.0f);
    d.apat.fill(1.0f);
    return d;
}

TEST(ContourReports, HeaderLines)
{
    // Guam (north, east) and American Samoa (south, west) print their own hemispheres.
    EXPECT_EQ(ReportCoordinates(28.5361, -81.3758, QStringLiteral("NAD-83")),
              QStringLiteral("N28:32:10  W081:22:33 NAD-83"));
    EXPECT_TRUE(ReportCoordinates(13.4443, 144.7937, QStringLiteral("NAD-83")).contains(QStringLiteral("  E144:")));
    EXPECT_TRUE(ReportCoordinates(-14.2756, -170.702, QStringLiteral("NAD-83")).startsWith(QLatin1Char('S')));

    // 60 dBu is 1 mV/m, 54 dBu 0.5 mV/m; 6 kW is 7.78 dBk, 100 kW 20 dBk.
    EXPECT_EQ(ReportSignalLine(60, 1), QStringLiteral("Signal Level: 60dBu(1.0mV/m) [50-10]"));
    EXPECT_EQ(ReportSignalLine(54, 0), QStringLiteral("Signal Level: 54dBu(0.5mV/m) [50-50]"));
    // TV service contours are F(50,90) (47 CFR 73.622(e)).
    EXPECT_EQ(ReportSignalLine(41, 2), QStringLiteral("Signal Level: 41dBu(0.11mV/m) [50-90]"));
    EXPECT_EQ(ReportErpLine(6, 100), QStringLiteral("Max ERP: 6kW(7.78dBk)     HAAT: 100.0 meters"));
    EXPECT_EQ(ReportErpLine(100, 600), QStringLiteral("Max ERP: 100kW(20.0dBk)     HAAT: 600.0 meters"));
    // Zero power has no logarithm, so both the kW and the dBk figure print as "n/a". A distance of
    // -999 likewise marks a missing value.
    EXPECT_EQ(ReportErpLine(0, 50), QStringLiteral("Max ERP: n/akW(n/adBk)     HAAT: 50.0 meters"));
    EXPECT_EQ(FormatReportDistance(-999), QStringLiteral("n/a"));
    EXPECT_EQ(FormatReportDistance(28), QStringLiteral("28.000"));
    EXPECT_EQ(FormatGrouped(1234.5, 1), QStringLiteral("1,234.5"));
}

TEST(ContourReports, TableLayout)
{
    struct Case {
        double w, h, header, row;
        int radials, groups, rows, pages;
    };
    // Pages are the radials divided by groups times rows, rounded up: 3 x 40 = 120 gives 3 pages
    // for 360 radials, and a single group gives 9. Plain division would fit 43 rows of 279 below
    // the header, but 40 are expected, so do not derive the row count that way. Zero pages means
    // nothing can be printed.
    const Case cases[] = {
        {9000, 15120, 3100, 279, 360, 3, 40, 3},    // 120 rows a page
        {11520, 15120, 3100, 279, 8, 4, 40, 1},
        {3800, 15120, 3100, 279, 360, 1, 40, 9},    // too narrow for a group: still one
        {9000, 15120, 3100, 0, 360, 3, 1, 0},       // no font metrics: nothing
        {9000, 3000, 3100, 279, 360, 3, 0, 0},      // header taller than the page
    };
    for (const Case& c : cases) {
        const ContourTableLayout l = ContourReportLayout(c.w, c.h, c.header, c.row, c.radials);
        EXPECT_EQ(l.groups, c.groups) << c.w;
        EXPECT_EQ(l.rows, c.rows) << c.w << " " << c.h;
        EXPECT_EQ(l.pages, c.pages) << c.w << " " << c.h;
    }
}

TEST(ContourReports, ContourReportPages)
{
    ImageReportDocument doc(11520, 15120);
    ASSERT_TRUE(PrintContourReport(doc, Sample(360)));
    EXPECT_TRUE(doc.Ended());
    EXPECT_GE(doc.Pages().size(), 2u);
    ImageReportDocument eight(11520, 15120);
    ASSERT_TRUE(PrintContourReport(eight, Sample(8)));
    EXPECT_EQ(eight.Pages().size(), 1u);
    ImageReportDocument none(11520, 15120);
    EXPECT_FALSE(PrintContourReport(none, Sample(0)));
    EXPECT_FALSE(none.Ended());
}

TEST(ContourReports, PolarGeometryAndPattern)
{
    // The centre is the square's corner plus half its side, 1440 + 4260 = 5700 across and 2592 +
    // 4260 = 6852 down. The outer ring's radius, 4047, is 95% of the half side.
    const PolarGeometry g = PolarReportGeometry(11520, 15120);
    EXPECT_DOUBLE_EQ(g.D, 8520);
    EXPECT_DOUBLE_EQ(g.top, 2592);
    EXPECT_DOUBLE_EQ(g.left, 1440);
    EXPECT_DOUBLE_EQ(g.cx, 5700);
    EXPECT_DOUBLE_EQ(g.cy, 6852);
    EXPECT_NEAR(g.R, 4047, 0.5);
    EXPECT_DOUBLE_EQ(g.rightX, 7520);
    EXPECT_DOUBLE_EQ(g.tableTop, 11688);
    // Landscape: the side follows the height.
    EXPECT_DOUBLE_EQ(PolarReportGeometry(15120, 11520).D, 8520);

    std::array<float, 360> p{};
    p.fill(1.0f);
    EXPECT_DOUBLE_EQ(PatternRMS(p), 1.0);
    // One full bearing among 359 at half field gives unequal squares: (0.25 x 359 + 1) / 360 is
    // about 0.252, whose root is about 0.502. A plain mean would come to about 0.501 and fail the
    // tolerance.
    p.fill(0.5f);
    p[0] = 1.0f;
    const double rms = PatternRMS(p);
    EXPECT_NEAR(rms, std::sqrt((0.25 * 359 + 1) / 360), 1e-6);
    struct Case {
        int rotation, bearing;
        float field;
    };
    // The pattern's peak is at index 0, so after a rotation it is read at the bearing equal to
    // that rotation. Rotations are taken modulo 360, negative ones included: -270 becomes 90, and
    // 5000 - 13 x 360 becomes 320.
    for (const Case c : {Case{90, 90, 1.0f}, Case{90, 0, 0.5f}, Case{450, 90, 1.0f}, Case{-270, 90, 1.0f},
                         Case{5000, 320, 1.0f}})
        EXPECT_FLOAT_EQ(RotatedField(p, c.rotation, c.bearing), c.field) << c.rotation;

    ContourReportData d = Sample(8);
    d.apat = p;
    d.rotation = 5000;
    ImageReportDocument doc(11520, 15120);
    ASSERT_TRUE(PrintPolarReport(doc, d));
    ASSERT_EQ(doc.Pages().size(), 1u);
    // The blue pattern reaches the outer ring at the rotation's bearing (320).
    const QImage& img = doc.Pages()[0];
    // Bearings run clockwise from north and y grows downwards, hence sine for x and a subtracted
    // cosine for y. Image pixels are a tenth of the report's units. The other bearings have half
    // field, so blue this close to the ring can only come from the peak, and the small search area
    // allows for rounding.
    const double rad = 320 * M_PI / 180;
    const int px = static_cast<int>(std::lround((g.cx + 0.999 * g.R * std::sin(rad)) / 10));
    const int py = static_cast<int>(std::lround((g.cy - 0.999 * g.R * std::cos(rad)) / 10));
    bool blue = false;
    for (int dx = -2; dx <= 2 && !blue; ++dx)
        for (int dy = -2; dy <= 2 && !blue; ++dy)
            blue = img.pixelColor(px + dx, py + dy) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
}

TEST(ContourReports, PdfIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrinterReportDocument doc(printer);
        ASSERT_TRUE(PrintContourReport(doc, Sample(360)));
    }
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "/Page" is part of the search so that the page tree's "/Pages" entry is
    // not counted as a page.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);

    // A failed report leaves no file behind.
    const QString failed = dir.filePath(QStringLiteral("none.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(failed);
        PrinterReportDocument doc(printer);
        EXPECT_FALSE(PrintContourReport(doc, Sample(0)));
    }
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});

    // A folder that does not exist is reported before anything is drawn.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/r.pdf")));
    EXPECT_THROW(PrinterReportDocument{printer}, std::runtime_error);
}

// The contour report to a PDF on a disk that takes no more (a file size
// limit: its writes fail as a full disk's do): End says no with the system's
// reason, and neither the PDF nor a temporary of it is left.
TEST(ContourReports, APdfCutShortIsNotLeftAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // By default the system ends a process that writes past its file size limit. This has to come
    // first so that the write fails with EFBIG instead.
    WrittenOutput::WritesBeyondTheSizeLimitFail();   // as the program does at start
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    // Only the soft limit is lowered, because an unprivileged process can raise that again but not
    // a lowered hard limit. 1500 bytes are too few for this report.
    small.rlim_cur = 1500;
    bool ended = true;
    QString failure;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrinterReportDocument doc(printer);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        ended = PrintContourReport(doc, Sample(360));
        // Read while the document still exists and before the limit is restored. The limit holds
        // for the whole process, so it is put back ahead of the expectations, whose output may
        // itself go to a file.
        failure = ReportFailureText(doc);
        ::setrlimit(RLIMIT_FSIZE, &was);
    }
    EXPECT_FALSE(ended);
    EXPECT_EQ(failure, QStringLiteral("The report could not be printed.\n\n") +
                           QString::fromLocal8Bit(std::strerror(EFBIG)) + QStringLiteral("."))
        << failure.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST(ContourReports, RadialErpTable)
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("WAAA, LP"), 1234);
    c.Site = GeoPlace::Nad83(41.5, -71.25);
    c.Site_HAT = 20;
    c.Ant_AMSL = 120;
    c.mERP = 6;
    c.ant = QStringLiteral("Omni");
    c.numRads = 8;
    c.Radial_HAT.fill(20.0f);
    // Three heading lines come first, so lines[3] is the first radial. Eight radials are 45
    // degrees apart, which puts 315 degrees at index 10. The name contains a comma and is
    // therefore quoted.
    const QStringList lines = RadialERPTable(c).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3 + 8);
    QString name, key;
    SplitContourID(c.ID, name, key);
    EXPECT_EQ(lines[1], QStringLiteral("\"WAAA, LP\", ") + key + QStringLiteral(", 41.5, -71.25, 20, 8, Omni, 120, "));
    EXPECT_EQ(lines[3], QStringLiteral("000.0,100.000,1.0000, 6.0000"));
    EXPECT_EQ(lines[4].left(6), QStringLiteral("045.0,"));
    EXPECT_EQ(lines[10].left(6), QStringLiteral("315.0,"));

    c.ant = QStringLiteral("DA");
    // Power follows the square of the field: half field gives 0.25 x 6 = 1.5 kW. The peak at index
    // 0 moves to 10 degrees, the third row at 5-degree steps. The height column is 120 - 20 = 100
    // m.
    c.APat.fill(0.5f);
    c.ant_rot = 370;   // taken as 10
    c.APat[0] = 1.0f;
    c.numRads = 72;
    const QStringList da = RadialERPTable(c).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(da.size(), 3 + 72);
    EXPECT_EQ(da[3 + 2], QStringLiteral("010.0,100.000,1.0000, 6.0000"));
    EXPECT_EQ(da[3 + 1], QStringLiteral("005.0,100.000,0.5000, 1.5000"));
    // Heights are indexed by degree, not by row, so entry 5 belongs to the second row of a
    // 72-radial table.
    c.Radial_HAT[5] = kRadialsNotComputed;
    EXPECT_EQ(RadialERPTable(c).split(QStringLiteral("\r\n"))[3 + 1], QStringLiteral("005.0,not computed,0.5000, 1.5000"));
    c.numRads = 0;   // an unset count still ends: one row a degree
    EXPECT_EQ(RadialERPTable(c).count(QStringLiteral("\r\n")), 3 + 360);

    QTemporaryDir dir;
    // The export has two ways to fail: it returns false for this name, but throws when the file
    // cannot be created in the given folder.
    EXPECT_FALSE(ExportRadialERPToCSV(c, QStringLiteral("a.c")));
    EXPECT_TRUE(ExportRadialERPToCSV(c, dir.filePath(QStringLiteral("erp.csv"))));
    EXPECT_THROW(ExportRadialERPToCSV(c, dir.filePath(QStringLiteral("no/erp.csv"))), std::runtime_error);
}

}  // namespace

namespace {

TEST(ContourReports, RadialAverageTerrain)
{
    ContourReportData d = Sample(8);
    d.amslM = 400;
    d.haatM = 150;   // the contour's own 8-radial figure: terrain 250 m
    d.siteHatM = 250;
    d.hatRadials.assign(8, ContourReportData::HatRadial{true, 250, 300, 200});
    d.hatRadials[3].valid = false;
    // Alternating 100 and 300 tells the bearing steps apart: steps of 30 degrees meet only even
    // bearings and average 100, while all 360 average 200. Subtracting from 400 m gives heights of
    // 300 and 200.
    for (int b = 0; b < 360; ++b)
        d.radialHat[static_cast<std::size_t>(b)] = static_cast<float>(b % 2 == 0 ? 100 : 300);
    const std::vector<RadialAverageRow> rows = RadialAverageRows(d);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, QStringLiteral("8 Radials"));
    EXPECT_DOUBLE_EQ(rows[0].terrainM, 250);   // the contour's own HAT radials
    EXPECT_DOUBLE_EQ(rows[0].haatM, 150);
    EXPECT_DOUBLE_EQ(rows[1].terrainM, 100);   // every 30 degrees: even bearings only
    EXPECT_DOUBLE_EQ(rows[1].haatM, 300);
    EXPECT_DOUBLE_EQ(rows[3].terrainM, 200);   // all 360
    EXPECT_DOUBLE_EQ(rows[3].haatM, 200);
    // Radials without terrain pull the mean below -500: the HAAT above is kept.
    d.radialHat.fill(-999.0f);
    // Twelve bearings now average (10 - 11 x 999) / 12, about -915. Using that would give a height
    // near 1315 m, so the row repeats the 150 m of the row above.
    d.radialHat[0] = 10;
    EXPECT_DOUBLE_EQ(RadialAverageRows(d)[1].haatM, 150);

    // The averages print whatever the terrain source (1-second terrain included).
    d.radialHat.fill(120.0f);
    d.terrainName = QStringLiteral("SRTM 1 Arc-Second");
    ImageReportDocument doc(11520, 15120);
    EXPECT_TRUE(PrintRadialReport(doc, d));
    EXPECT_EQ(doc.Pages().size(), 1u);
    ImageReportDocument none(11520, 15120);
    // Without the contour's own height radials there is no first row to print, and the report is
    // refused.
    d.hatRadials.clear();
    EXPECT_FALSE(PrintRadialReport(none, d));
}

}  // namespace
