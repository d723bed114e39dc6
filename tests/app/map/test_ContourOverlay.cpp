// Contours drawn on an image at 1:1,000,000 (screen path) and on a printer-
// mode surface (printer path), and printed to a PDF.
#include "app/map/ContourOverlay.h"
#include "app/map/StationOverlay.h"

#include "app/am/AMContourGroup.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourEngine.h"
#include "app/map/modMapJob.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "components/curves/Model.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using maptest::MapImage;
using namespace MapOverlays;

namespace {

// Builds contour records with one distance on every radial, puts them in the shared FM, TV or AM
// lists, draws them at 1:1,000,000 and checks the picture by where its inked pixels lie or how
// many there are. Most tests fill a list and call DrawAllContours, which picks the list by
// Globals().gProgramMode; the off-globe test calls DrawContour and DrawAMContour directly. The
// lists, the program mode and MapState() are shared between tests, so a test sets what it depends
// on before it draws. One pixel is about 0.265 km here, so a 20 km contour has a radius of about
// 76 pixels.
constexpr double kContourLat = 35.0, kContourLon = -100.0, kContourScale = 1'000'000;
constexpr double kSff = 1.0;

class ContourOverlayTest : public maptest::OverlayTest {
protected:
    // The distance goes into every slot of Dist_to_Cont, whatever numRads says, so fewer radials
    // give a regular polygon whose corners lie at dist_km. Visible is -1, a code that is shown;
    // tests of hidden codes overwrite it.
    static FMContourInfo Circle(const QString& name, double dist_km, std::int32_t colour, int numRads = 360)
    {
        FMContourInfo c;
        c.ID = MakeContourID(name, 1);
        c.Site = GeoPlace::Nad83(kContourLat, kContourLon);
        c.Color = colour;
        c.numRads = static_cast<std::int16_t>(numRads);
        c.Visible = -1;
        c.Dist_to_Cont.fill(static_cast<float>(dist_km));
        return c;
    }
    // Pixels from the centre pixel to the first inked pixel found walking
    // outward from the far side along the bearing.
    static double EdgeRadiusPx(const MapImage& m, double bearing_deg)
    {
        // The record's site and the map centre are the same point in the tests that measure with
        // this, so map-plane (0, 0) is also the centre of the contour.
        const double cx = m.surface->ToPixelX(0), cy = m.surface->ToPixelY(0);
        const double a = bearing_deg * 3.14159265358979 / 180;
        // The radius shrinks from 190, so the first hit is the outermost ink, and hatching or a
        // label inside the outline does not disturb the result. The start at 190 stays within a
        // 400 pixel image; an edge further out than that, about 50 km, would not be found.
        for (double r = 190; r >= 0; r -= 0.25) {
            const int x = static_cast<int>(std::lround(cx + r * std::sin(a)));
            // The bearing runs clockwise from north and picture rows grow downward, hence sine for
            // the column and a subtracted cosine for the row.
            const int y = static_cast<int>(std::lround(cy - r * std::cos(a)));
            if (x >= 0 && y >= 0 && x < m.image.width() && y < m.image.height() && m.Pixel(x, y) != 0xFFFFFF)
                return r;
        }
        // No ink on this bearing gives -1, which lies far from any radius the tests expect and so
        // fails their comparison.
        return -1;
    }
};

TEST(ContourLabels, HiddenCodesAndLabelTexts)
{
    // The hidden codes are single values, not a range or a sign: -13001 is hidden while its
    // neighbour -13000 below is shown, and -10 is hidden while 10 and -1 are shown.
    for (int v : {0, -10, -11, -12, -13001, -999})
        EXPECT_TRUE(IsHiddenContourCode(v)) << v;
    for (int v : {-1, 10, 11, 12, -13000})
        EXPECT_FALSE(IsHiddenContourCode(v)) << v;
    // The mark has to be set before the labels are asked for, because the cases with QChar(0xBB)
    // expect it to be removed from the name.
    Globals().gHighlightMark = QString(QChar(0xBB));
    struct Case {
        QString name, label;
    };
    // A star is dropped at either end, and a lone star leaves an empty label. U+2068 and U+2069
    // are the Unicode characters that open and close a directional isolate; they keep
    // right-to-left text from reordering what stands around it.
    const Case cases[] = {{"*Proposed-1", "Proposed-1"},
                          {"*Proposed-1*", "Proposed-1"},
                          {QStringLiteral("*") + QChar(0xBB) + "WAAA", "WAAA"},
                          {"*", ""},
                          // A name shows as it is: its hidden characters by code, isolated where needed.
                          {QStringLiteral("*K\u202EQAB*"), QStringLiteral("\u2068K<U+202E>QAB\u2069")},
                          {QStringLiteral("*\u05E7\u05D5\u05DC"), QStringLiteral("\u2068\u05E7\u05D5\u05DC\u2069")},
                          {QStringLiteral("*Site\tB"), QStringLiteral("\u2068Site<U+0009>B\u2069")}};
    for (const Case& c : cases)
        EXPECT_EQ(ContourLabelText(c.name), c.label) << c.name.toStdString();
    // A station's label on the map alike.
    const Case stations[] = {{QStringLiteral("KQAB   "), QStringLiteral("KQAB")},
                             {QChar(0xBB) + QStringLiteral("KAAA"), QStringLiteral("KAAA")},
                             {QStringLiteral("W\u202EBBB  "), QStringLiteral("\u2068W<U+202E>BBB\u2069")},
                             {QChar(0xBB) + QStringLiteral("\u05E7\u05D5\u05DC"), QStringLiteral("\u2068\u05E7\u05D5\u05DC\u2069")}};
    for (const Case& c : stations)
        EXPECT_EQ(MapOverlays::StationLabelText(c.name), c.label) << c.name.toStdString();
}

TEST_F(ContourOverlayTest, FlatTerrainClassAProposalIsA28KmCircleHatchedAtHalfIntensity)
{
    // 47 CFR 73.211(b)(1) table: class A, 6 kW at 100 m reference HAAT,
    // reference distance to the 60 dBu F(50,50) contour 28 km (whole km;
    // the curves give about 28.3).
    qvxFCCCurves02::Model model;
    const float d = model.GetDistTOdBu(6.0f, 100.0f, 221, 60.0, qvxFCCCurves02::F50_50);
    // The half kilometre admits both the table's 28 and the curves' 28.3. It is an ASSERT because
    // the circle drawn below takes its size from d.
    ASSERT_NEAR(d, 28.0, 0.5);
    MapState().FillYes = true;
    MapState().CallYes = true;
    ContourEngine().gContours = {Circle(QStringLiteral("*Proposed-1"), d, 255)};
    MapImage m(400, 400, kContourScale);
    DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
    // With d near 28.3 km this is about 107 pixels, well inside the reach of EdgeRadiusPx.
    const double want = d / maptest::KmPerPixel(kContourScale);
    for (double b : {0.0, 90.0, 180.0, 270.0})
        EXPECT_NEAR(EdgeRadiusPx(m, b), want, 1.0) << b;
    // Half-intensity red hatch inside, the label in the inverted colour.
    const QRgb dim = VbToQColor(modMapping::ReduceColor(255, 50)).rgb() & 0xFFFFFF;
    const QRgb cyan = VbToQColor(modMapping::InvertColor(255)).rgb() & 0xFFFFFF;
    int dimPixels = 0, cyanPixels = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            dimPixels += m.Pixel(x, y) == dim;
            cyanPixels += m.Pixel(x, y) == cyan;
        }
    // The disc covers roughly 36,000 pixels but a hatch inks only some of them, so the limit asks
    // for clear evidence of a fill and not for an exact count.
    EXPECT_GT(dimPixels, 1000);
    EXPECT_GT(cyanPixels, 10);
}

TEST_F(ContourOverlayTest, HiddenCodesAreLeftOutByTheLayer)
{
    struct Case {
        int visible;
        bool drawn;
    };
    // The positive 10 guards against a test on the absolute value, which would hide it together
    // with -10.
    const Case cases[] = {{0, false},      {-10, false}, {-11, false}, {-12, false},
                          {-13001, false}, {-999, false}, {10, true},  {-1, true}};
    for (const Case& c : cases) {
        FMContourInfo r = Circle(QStringLiteral("WAAA"), 20, 255);
        r.Visible = static_cast<std::int16_t>(c.visible);
        ContourEngine().gContours = {r};
        MapImage m(300, 300, kContourScale);
        DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
        EXPECT_EQ(m.Inked() > 0, c.drawn) << c.visible;
    }
}

TEST_F(ContourOverlayTest, EightRadialsDrawAnOctagon)
{
    // Eight radials stand 45 degrees apart, so bearing 45 meets a corner and 22.5 the middle of a
    // side.
    ContourEngine().gContours = {Circle(QStringLiteral("WAAA"), 30, 255, 8)};
    MapImage m(400, 400, kContourScale);
    DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
    const double r = 30 / maptest::KmPerPixel(kContourScale);
    EXPECT_NEAR(EdgeRadiusPx(m, 45), r, 1.0);                                   // a corner
    // The side's middle lies at r times cos 22.5: about 105 pixels against 113 at the corner. A
    // round outline would miss this by some 8 pixels, far more than the tolerance of 1.
    EXPECT_NEAR(EdgeRadiusPx(m, 22.5), r * std::cos(22.5 * 3.14159265358979 / 180), 1.0);  // mid-side
}

// A radial without an answer (negative) or without a number (a damaged file)
// is left out of the outline, never drawn as a spoke.
TEST_F(ContourOverlayTest, RadialWithoutAnAnswerIsLeftOutNotDrawnAsASpoke)
{
    // The three values need different checks: -9999 is an ordinary negative number, NaN makes
    // every ordering comparison false, and infinity passes a test for being positive.
    for (const float bad : {-9999.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        FMContourInfo r = Circle(QStringLiteral("WAAA"), 20, 255);
        // One bad radial lies within the run and the other is the very first, where an outline
        // that starts from radial 0 would have no valid starting point.
        r.Dist_to_Cont[90] = bad;
        r.Dist_to_Cont[0] = bad;
        ContourEngine().gContours = {r};
        MapImage m(400, 400, kContourScale);
        DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
        // The 20 km radius is about 76 pixels; the 2 added allow for pen width and rounding. A
        // spoke to a wrong distance would put ink beyond it.
        const double limit = 20 / maptest::KmPerPixel(kContourScale) + 2;
        const double cx = m.surface->ToPixelX(0), cy = m.surface->ToPixelY(0);
        int inked = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                if (m.Pixel(x, y) != 0xFFFFFF) {
                    ++inked;
                    EXPECT_LE(std::hypot(x - cx, y - cy), limit);
                }
        // Without this floor an empty picture would pass, as the loop above only judges pixels
        // that are inked. The full outline is about 475 pixels round.
        EXPECT_GT(inked, 300);
    }
}

TEST_F(ContourOverlayTest, BlackContourLeavesNoTraceOnScreen)
{
    // With the fill on, the hatch as well as the outline must leave no ink.
    MapState().FillYes = true;
    ContourEngine().gContours = {Circle(QStringLiteral("Black"), 20, 0)};
    MapImage m(300, 300, kContourScale);
    DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
    EXPECT_EQ(m.Inked(), 0);
}

TEST_F(ContourOverlayTest, EmptyWorkingCopiesDrawNothingInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        Globals().gProgramMode = mode;
        MapImage m(100, 100, kContourScale);
        DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
        EXPECT_EQ(m.Inked(), 0);
    }
    // An empty list is no reason to ask the user anything, in whichever mode.
    EXPECT_EQ(msg->asked().size(), 0u);
}

// A TV or AM record of one distance all round the centre, shown.
template <class R>
R Record(const QString& name, std::int32_t colour, double dist_km)
{
    // The ID, site and colour are set alike for both kinds of record. The type decides the rest at
    // compile time: an AM record takes the distance as given and is marked visible, a TV record
    // takes it as a float and its Visible is left alone.
    R r;
    r.ID = MakeContourID(name, 2);
    if constexpr (std::is_same_v<R, AMContourInfo>) {
        r.Site = GeoPlace::Nad83(kContourLat, kContourLon);
    } else {
        r.Site = GeoPlace::Nad83(kContourLat, kContourLon);
    }
    r.Color = colour;
    if constexpr (std::is_same_v<R, AMContourInfo>) {
        r.Dist_to_Cont.fill(dist_km);
        r.Visible = -1;
    } else {
        r.Dist_to_Cont.fill(static_cast<float>(dist_km));
    }
    return r;
}

TEST_F(ContourOverlayTest, TVAndAMContoursDrawnByTheirModes)
{
    const auto tv = Record<TVContourInfo>(QStringLiteral("KTV"), 16711680, 15);
    const auto am = Record<AMContourInfo>(QStringLiteral("KAM"), 65280, 25);
    // The hidden record is larger than the shown one on purpose. If it were drawn, the outermost
    // ink would lie at 40 km, about 151 pixels, instead of 25 km, about 94.
    AMContourInfo amHidden = am;
    amHidden.Visible = 0;
    amHidden.Dist_to_Cont.fill(40);
    TVContourEngine().gTVContours = {tv};
    AMContours().gAMContours = {am, amHidden};
    struct Case {
        int mode;
        double radius;
    };
    // Both lists are filled throughout, and the radii differ, so drawing the list of the other
    // mode would give the wrong distance.
    for (const Case& c : {Case{2, 15}, Case{1, 25}}) {
        Globals().gProgramMode = c.mode;
        MapImage m(400, 400, kContourScale);
        DrawAllContours(*m.surface, kContourLat, kContourLon, kSff);
        EXPECT_NEAR(EdgeRadiusPx(m, 90), c.radius / maptest::KmPerPixel(kContourScale), 1.0) << c.mode;
    }
    // The lists outlive the test, and the test of empty lists relies on finding nothing in them.
    ResetAMContoursForTests();
    ResetTVContourEngine();
}

// An AM job keeps its centre and its stations east positive: a contour of a
// station west of the job centre is drawn left of the centre of the AM map,
// one east of it right, each at its distance on the ground.
TEST_F(ContourOverlayTest, AMContourOfAJobStationLiesAtItsSiteOnTheJobMap)
{
    QTemporaryDir dir;
    {
        // The job database lives only in this block: the centre is read from its Information row
        // into MapState(), and the file is closed before anything is drawn.
        db::Database job(dir.filePath("am.tdb"), db::OpenMode::ReadWriteCreate);
        job.Exec("CREATE TABLE Information (Source TEXT, TFreq REAL, TLat REAL, TLon REAL, OffSetN REAL, "
                 "OffSetW REAL, Comments TEXT)");
        job.Exec("INSERT INTO Information VALUES ('stations.amd', 1110, 41.0, -96.0, 0, 0, '')");
        Globals().gProgramMode = ModeAM;
        mapjob::ApplyInformation(mapjob::ReadInformation(job, ModeAM), ModeAM);
    }
    const MapStateData& ms = MapState();
    // The drawing below is centred on these values, so a wrong sign of the longitude stops the
    // test here and is not mistaken for a misplaced contour.
    ASSERT_NEAR(ms.Centre().Lat(), 41.0, 1e-5);
    ASSERT_NEAR(ms.Centre().Lon(), -96.0, 1e-5);
    struct Case {
        double lon;
        int side;  // -1 left of the centre, +1 right
    };
    for (const Case& c : {Case{-96.5, -1}, Case{-95.5, +1}}) {
        SCOPED_TRACE(c.lon);
        AMContourInfo r = Record<AMContourInfo>(QStringLiteral("KFAB"), 255, 10);
        r.Site = GeoPlace::Nad83(41.0, c.lon);
        AMContours().gAMContours = {r};
        // The contour's centre falls about 159 pixels from the middle and its radius is about 38,
        // so it needs 197 pixels on one side; a width of 600 offers 300.
        MapImage m(600, 300, kContourScale);
        DrawAllContours(*m.surface, ms.Centre().Lat(), ms.Centre().Lon(), kSff);
        // A closed circle is symmetrical, so the mean position of its inked pixels is its centre.
        double sumX = 0, sumY = 0;
        int n = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 600; ++x)
                if (m.Pixel(x, y) != 0xFFFFFF) {
                    sumX += x;
                    sumY += y;
                    ++n;
                }
        // This also protects the division by n below.
        ASSERT_GT(n, 100);
        double north = 0, west = 0;
        GeoCalc::Instance().LatLonToKm(41.0, -96.0, 41.0, c.lon, north, west);
        const double want = std::abs(west) / maptest::KmPerPixel(kContourScale);  // about 42 km
        // Multiplying by side makes the offset positive in both cases, so a contour drawn on the
        // wrong side comes out near -159 instead of +159.
        EXPECT_NEAR((sumX / n - m.surface->ToPixelX(0)) * c.side, want, 3.0);
        EXPECT_NEAR(sumY / n, m.surface->ToPixelY(0), 3.0);
    }
    ResetAMContoursForTests();
}

// A printer-mode surface over an image: the printer path with readable pixels.
struct PrinterImage {
    // The surface draws on this image, so the image is declared first: members are destroyed in
    // reverse order and the surface goes before it.
    QImage image{300, 300, QImage::Format_RGB32};
    std::unique_ptr<DrawSurface> surface;
    double width_km = 0;
    explicit PrinterImage(std::int32_t background)
    {
        image.fill(VbToQColor(background));
        surface = std::make_unique<DrawSurface>(image, true);
        width_km = 300 * maptest::KmPerPixel(kContourScale);
        // The left and top edges get the positive values, so x counts kilometres to the west and y
        // to the north, with (0, 0) in the middle.
        surface->Scale(width_km / 2, width_km / 2, -width_km / 2, -width_km / 2);
    }
    // The alpha byte is masked off the pixel only, so rgb must be given without one.
    int Count(QRgb rgb) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    }
};

TEST_F(ContourOverlayTest, PrinterTurnsWhiteBlackUnderPrintWhiteAsBlack)
{
    struct Case {
        const char* setting;
        QRgb ink;
    };
    for (const Case& c : {Case{"1", 0x000000}, Case{"0", 0xFFFFFF}}) {
        maptest::SetMap("Colors", "PrintWhiteAsBlack", QString::fromLatin1(c.setting));
        ContourEngine().gContours = {Circle(QStringLiteral("*White"), 20, 0xFFFFFF)};
        PrinterImage p(0x808080);  // grey paper, so white ink shows
        DrawAllContours(*p.surface, kContourLat, kContourLon, kSff);
        // Drawing is ended before the pixels are counted.
        p.surface->End();
        EXPECT_GT(p.Count(c.ink), 100) << c.setting;
    }
}

TEST_F(ContourOverlayTest, PrintsToAPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        DrawSurface s(printer, true);
        s.Scale(100, 100, -100, -100);
        ContourEngine().gContours = {Circle(QStringLiteral("*Proposed-1"), 28.3, 0xFFFFFF)};
        DrawAllContours(s, kContourLat, kContourLon, kSff);
        s.End();
    }
    // The size is read after the block has ended the drawing and destroyed the surface and the
    // printer. The limit only shows that a file with some content was written.
    EXPECT_GT(QFileInfo(path).size(), 500);
    EXPECT_EQ(msg->asked().size(), 0u);
}

// A site that is no number, or no place on the globe (a damaged file), draws
// nothing on the screen or the printer and asks nothing.
TEST_F(ContourOverlayTest, SiteOffTheGlobeDrawsNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double lat, lon;
    };
    // NaN and infinity are not the whole matter: 1e300 is a finite number that passes a finiteness
    // test and still is no latitude or longitude.
    const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), kContourLon}, {kContourLat, inf}, {-inf, kContourLon},
                          {1e300, kContourLon},                                     {kContourLat, -1e300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        FMContourInfo r = Circle(QStringLiteral("*WAAA"), 20, 255);
        r.Site = GeoPlace::Nad83(c.lat, c.lon);
        AMContourInfo am = Record<AMContourInfo>(QStringLiteral("*KAM"), 255, 20);
        am.Site = GeoPlace::Nad83(c.lat, c.lon);
        MapImage m(300, 300, kContourScale);
        DrawContour(*m.surface, r, kContourLat, kContourLon, kSff);
        DrawAMContour(*m.surface, am, kContourLat, kContourLon, kSff);
        EXPECT_EQ(m.Inked(), 0);
        PrinterImage p(0xFFFFFF);
        DrawContour(*p.surface, r, kContourLat, kContourLon, kSff);
        DrawAMContour(*p.surface, am, kContourLat, kContourLon, kSff);
        p.surface->End();
        // The paper is white and the contours are red, so a full count of 90,000 white pixels
        // means that nothing was drawn.
        EXPECT_EQ(p.Count(0xFFFFFF), 300 * 300);
    }
    EXPECT_EQ(msg->asked().size(), 0u);
}

}  // namespace
