/*
 * Prints map pages to temporary PDF files and reads them back with poppler's tools, beside tests
 * that call the geometry, title, list and key helpers directly. The fixture resets the shared
 * program, map, panel and print state, stores a scale of 1:1,000,000 and leaves markers as the one
 * layer in the draw order. A test then sets flags in that shared state, prints with a walk table,
 * often one that draws two known labels, and looks for words and their places in the PDF.
 * Distances pass through three units: 1440 twips or 72 points to the inch, so 20 twips to a point.
 */
#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/coverage/modPropagation.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapState.h"
#include "app/print/PrintMap.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace printmap;

namespace {

// The words of a PDF with their boxes (points from the page's top-left), as
// poppler's pdftotext -bbox reports them.
struct Word {
    QString text;
    // Heights count downward, so a smaller yMin stands higher on the page.
    double xMin = 0, yMin = 0, xMax = 0;
};

// Gives the words in the order pdftotext reports them. If the tool writes nothing the list is
// empty, Find then gives null, and the tests assert on that before they use a word.
std::vector<Word> PdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    std::vector<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The text is the fourth capture but the first member; yMax is matched without being
        // captured.
        words.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return words;
}

// The -layout option keeps words of one printed line together, so callers can look for whole
// phrases and for what ends a line.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives the first match when a word occurs more than once, or null. The pointer leads into the
// caller's vector, so that vector must be a named variable that outlives it, not the unnamed
// result of PdfWords.
const Word* Find(const std::vector<Word>& words, const QString& text)
{
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

class PrintMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the body from running; TearDown still runs.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
        ResetGlobals();
        ResetMapState();
        modPanelState::ResetPanelState();
        modPrintState::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        Globals().gProgramMode = ModeFM;
        // The section is emptied before the scale is saved, since the other way round the scale
        // would be deleted with it.
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Map"));
        SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"),
                                              QStringLiteral("gMapPrintScale"), QStringLiteral("1000000"));
        auto& m = MapState();
        // South and west are negative, so this site is expected on the page as S33:30:00 and
        // W087:12:00.
        m.SetSite(GeoPlace::Nad83(-33.5, -87.2));
        m.SetCentre(GeoPlace::Nad83(40.0f, -90.0f));
        // The screen's value, which tests look for again during and after printing to see that the
        // printer's own size does not leak out.
        m.ScaleFudgeFactor = 0.25;
        // With the other slots empty the marker row is the one layer drawn, and a test that
        // replaces that row decides what appears on the map.
        modMapping::gDrawOrder().fill(modMapping::mlEmpty);
        modMapping::gDrawOrder()[0] = modMapping::mlMarkers;
    }
    void TearDown() override
    {
        // The draw order is shared by the whole program, so the full FM order is put back for
        // later tests.
        modMapping::gDrawOrder() = modMapping::DefaultDrawOrder(QStringLiteral("FM"));
        ResetMapState();
        modPrintState::ResetForTests();
    }

    // A Letter page with quarter-inch margins: 8 x 10.5 inches printable.
    std::unique_ptr<QPrinter> Letter(const char* name)
    {
        // The printable area comes to 11520 by 15120 twips (8 x 1440 and 10.5 x 1440), the same
        // sheet as the first case of the geometry test. The caller owns the printer.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(QString::fromLatin1(name)));
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        return printer;
    }

    // Two markers 50 km apart by 47 CFR 73.208(c), due east of each other.
    static modRepaint::WalkTable MarkerWalk()
    {
        // Starts from the FM print table and replaces just the marker row, so the rest of the page
        // is made as in a real print.
        modRepaint::WalkTable t = PrintWalk(ModeFM);
        t.rows[modMapping::mlMarkers] = modRepaint::WalkRow{nullptr, [](modRepaint::RepaintFrame& f) {
            const GeoCalc flat(false);
            const double lat1 = 40.0, lon1 = -90.2;
            double lat2 = 0, lon2 = 0;
            // Distance in km and bearing in degrees go in, and the second point comes back in lat2
            // and lon2.
            flat.DestinationPoint(lat1, lon1, lat2, lon2, 50.0, 90.0);
            for (const auto& [lat, lon, label] : {std::tuple{lat1, lon1, "MKA"}, std::tuple{lat2, lon2, "MKB"}}) {
                double north = 0, west = 0;
                // The page is drawn in km from the map centre with x growing to the west, so the
                // west distance is used for x without a change of sign.
                flat.LatLonToKm(f.cntrLat, f.cntrLon, lat, lon, north, west);
                f.P->CurrentX = west;
                f.P->CurrentY = north;
                f.P->Print(QString::fromLatin1(label), false);
            }
        }};
        return t;
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST(PrintMapPage, GeometryOfThePage)
{
    // Sizes in twips go in; the frame comes back in twips and the map in km.
    struct Case {
        double w_tw, h_tw;
        bool portrait;
        double scale;
        double frameW, frameH, mapW_km, pageTop_km;
    };
    // Upright, the frame is the printable width less 1400 twips and the height less 5000, the
    // latter being a 4300 band on top and 700 below: 11433 x 16358 gives 10033 x 11358. On its
    // side the 5000 comes off the width and the 1400 off the height, so 15120 x 11520 gives 10120
    // x 10120.
    const Case cases[] = {
        {11520, 15120, true, 1'000'000, 10120, 10120, 178.48, 165.08},
        {15120, 11520, false, 1'000'000, 10120, 10120, 178.48, 101.59},
        {11433, 16358, true, 1'000'000, 10033, 11358, 176.95, 176.00},
        {11520, 15120, true, 1200, 10120, 10120, 0.2142, 0.1981},
        {11520, 15120, true, 15'000'000, 10120, 10120, 2677.25, 2476.19},
    };
    for (const Case& c : cases) {
        const Page p = ComputePage(c.w_tw, c.h_tw, c.portrait, c.scale);
        EXPECT_EQ(p.frameWTw, c.frameW);
        EXPECT_EQ(p.frameHTw, c.frameH);
        // The tolerance is relative but does not go below 0.00005 km. At 1:1200 the map is 0.2142
        // km wide and a purely relative limit would be finer than the four digits given here.
        EXPECT_NEAR(p.mapWKm, c.mapW_km, std::max(c.mapW_km * 5e-5, 5e-5)) << c.scale;
        // The top of the page is half the map height plus the band above it: 89.24 + 4300 x
        // 0.017637 = 165.08 km. With the page on its side there is just the 700-twip margin above,
        // which gives 101.59.
        EXPECT_NEAR(p.pageTopY, c.pageTop_km, c.pageTop_km * 5e-4) << c.scale;
        EXPECT_NEAR(p.mapWKm / 2 - (-p.mapWKm / 2), p.mapWKm, 1e-9);
        // y is 0 at the map centre and grows upward, so the bottom edge is negative.
        EXPECT_NEAR(p.pageBottomY, -p.mapHKm / 2 - p.marginKm, 1e-9);
    }
    const Page p = ComputePage(11520, 15120, true, 1'000'000);
    EXPECT_NEAR(p.kmPerTwip, 0.017637, 5e-7);
    // 700 twips x 0.017637 km.
    EXPECT_NEAR(p.marginKm, 12.35, 0.005);
    // 1000 twips of width are less than the 1400 that the sides take, so no frame is left and the
    // call throws.
    EXPECT_THROW(ComputePage(1000, 15120, true, 1'000'000), std::invalid_argument);
}

TEST(PrintMapPage, TitlesAndLists)
{
    struct Case {
        int analysis, underlay;
        const char* portrait;
        const char* landscape;
    };
    // The analysis number is a set of bits: 5 is 1 and 4, which has a portrait title of its own,
    // while 9, which is 8 and 1, falls back to "Station Map". The underlay is named in the
    // portrait title when coverage is shown (8 with 1), but not without an analysis (0 with 4).
    const Case cases[] = {
        {1, 0, "73.207 Analysis", "73.207 Analysis"},
        {5, 0, "Contours & 207 Analysis", "Station Map"},
        {8, 1, "Station Map & Coverage with Terrain", "Station Map"},
        {9, 0, "Station Map", "Station Map"},
        {16, 32, "Station Map & Best Server with Coverage", "Station Map"},
        {0, 4, "Station Map", "Station Map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortraitTitle(c.analysis, c.underlay), QString::fromLatin1(c.portrait));
        EXPECT_EQ(LandscapeTitle(c.analysis), QString::fromLatin1(c.landscape));
    }
    // The landscape title takes no underlay, so this separate line names it; the two leading
    // spaces belong to the text. Underlay 4 gives an empty line.
    EXPECT_EQ(LandscapeUnderlayLine(2), QStringLiteral("  with Population"));
    EXPECT_EQ(LandscapeUnderlayLine(4), QString());
    std::array<bool, 7> status{};
    EXPECT_EQ(StatusList(status, true), QString());
    // The same three flags are listed twice: the second argument decides whether the addition
    // comes before the temporary authority or after it.
    status[0] = status[3] = status[6] = true;
    EXPECT_EQ(StatusList(status, true), QStringLiteral("Licensed, Addition, Temp Authority"));
    EXPECT_EQ(StatusList(status, false), QStringLiteral("Licensed, Temp Authority, Addition"));
    std::array<bool, 8> all;
    all.fill(true);
    EXPECT_EQ(RelationList(all), QStringLiteral("Co-Channel, 1st Adj, 2nd Adj, 3rd Adj, IF, TV6, Translators, LPFMs"));
    // The translators and LPFMs the FM job shows, named when ticked.
    EXPECT_EQ(RelationList({true, false, false, false, false, false, false, true}), QStringLiteral("Co-Channel, LPFMs"));
    // A WGS-84 map is labelled NAD-83 on paper, while NAD-27 keeps its own name.
    EXPECT_EQ(PrintDatumOf(QStringLiteral("WGS-84")), QStringLiteral("NAD-83"));
    EXPECT_EQ(PrintDatumOf(QStringLiteral("NAD-27")), QStringLiteral("NAD-27"));
}

TEST_F(PrintMapTest, PortraitPageAtOneToAMillion)
{
    modPanelState::Panel().gAnalysisFlags = 1;
    auto printer = Letter("portrait.pdf");
    // An event that runs while the page prints (a screen repaint, say) sees
    // the screen's symbol size, not the printer's.
    double seenDuringPrint = -1;
    // A zero timer fires when events are next handled. If printing handled none, the value would
    // stay at -1 and the check below would fail, so this also shows that events do run during the
    // print.
    QTimer::singleShot(0, [&seenDuringPrint] { seenDuringPrint = MapState().ScaleFudgeFactor; });
    EXPECT_TRUE(PrintMapWith(*printer, MarkerWalk()));
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(seenDuringPrint, 0.25);
    EXPECT_EQ(MapState().ScaleFudgeFactor, 0.25);   // the screen's symbol size is back

    const QString pdf = dir.filePath(QStringLiteral("portrait.pdf"));
    const auto words = PdfWords(pdf);
    const Word* a = Find(words, QStringLiteral("MKA"));
    const Word* b = Find(words, QStringLiteral("MKB"));
    // Both must be found before their places are compared, since Find gives null for a missing
    // word.
    ASSERT_TRUE(a && b);
    // 50 km at 1:1,000,000 is 5 cm on paper.
    EXPECT_NEAR((b->xMin - a->xMin) / 72.0 * 2.54, 5.00, 0.02);
    // Due east of each other, the two labels must stand on one line of the page.
    EXPECT_NEAR(b->yMin, a->yMin, 0.5);

    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("73.207 Analysis")));
    EXPECT_TRUE(text.contains(QStringLiteral("S33:30:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("W087:12:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Scale: 1:1000000")));
    // The title stands in the band above the frame (frame top: 0.25 in + 4300 twips).
    const Word* title = Find(words, QStringLiteral("73.207"));
    ASSERT_TRUE(title);
    // 4660 twips are 233 points from the top of the sheet.
    EXPECT_LT(title->yMin, (360 + 4300) / 20.0);
    // Centred over the sheet (4.25 inches = 306 points): it starts left of the middle.
    EXPECT_GT(title->xMin, 200);
    EXPECT_LT(title->xMin, 306);
}

// Every status shown: the portrait job column wraps its status line short of
// the key column instead of printing over the key.
TEST_F(PrintMapTest, LongStatusLineWrapsShortOfTheKey)
{
    modPanelState::Panel().gAnalysisFlags = 1;
    auto& p = modPanelState::Panel();
    // Turns on the seven statuses, which makes the longest list the column has to hold.
    p.gShowLI = p.gShowCP = p.gShowAP = p.gShowAD = p.gShowVA = p.gShowDE = p.gShowSTA = true;
    auto printer = Letter("status.pdf");
    EXPECT_TRUE(PrintMapWith(*printer, MarkerWalk()));
    const auto words = PdfWords(dir.filePath(QStringLiteral("status.pdf")));
    const Word* key = Find(words, QStringLiteral("Key:"));
    const Word* status = Find(words, QStringLiteral("Status:"));
    ASSERT_TRUE(key && status);
    // The right edge of each word is held against the left edge of "Key:". A missing word ends the
    // test here, so the lookup of "Deleted" after the loop has a word to point to.
    for (const char* w : {"Licensed,", "Construction", "Permit,", "Application,", "Addition,", "Temp", "Authority,",
                          "Vacant/Reserved,", "Deleted"}) {
        const Word* found = Find(words, QString::fromLatin1(w));
        ASSERT_TRUE(found) << w;
        EXPECT_LT(found->xMax, key->xMin) << w;
    }
    // The list is longer than the column: its end stands on a line below.
    EXPECT_GT(Find(words, QStringLiteral("Deleted"))->yMin, status->yMin + 1);
}

TEST(PrintMapPage, KeyTextColoursThatDoNotShowOnWhiteAreReplaced)
{
    struct Case {
        std::int32_t color;   // red + 256 green + 65536 blue
        bool readable;
    };
    // Yellow (255 + 256 x 255 = 65535), cyan and white are too pale to read on paper. Red, green,
    // magenta, black and mid grey (128 in each part, 8421504) keep their colour.
    const Case cases[] = {{65535, false},    {16776960, false}, {16777215, false}, {255, true},
                          {65280, true},     {16711935, true},  {0, true},         {8421504, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadableOnWhite(c.color), c.readable) << c.color;
}

TEST_F(PrintMapTest, LandscapePutsTheBandRightAndTerrainInTheTitle)
{
    // The printer from Letter is not turned by the test; the landscape page comes from this flag.
    modPrintState::Print().gPrintLandscape = true;
    modPanelState::Panel().gAnalysisFlags = 8;
    modPanelState::Panel().gUnderlaySel = 1;
    auto printer = Letter("landscape.pdf");
    EXPECT_TRUE(PrintMapWith(*printer, MarkerWalk()));
    const auto words = PdfWords(dir.filePath(QStringLiteral("landscape.pdf")));
    // The first word of "Station Map" marks the left edge of the text band, expected at 11530
    // twips or 576.5 points.
    const Word* title = Find(words, QStringLiteral("Station"));
    ASSERT_TRUE(title);
    // Band x: 0.25 in + 700 + 10120 + 350 twips from the sheet's left edge.
    EXPECT_NEAR(title->xMin, (360 + 700 + 10120 + 350) / 20.0, 2.0);
    EXPECT_TRUE(PdfText(dir.filePath(QStringLiteral("landscape.pdf"))).contains(QStringLiteral("with Terrain")));

    // The same flags upright: the underlay now belongs to the title itself instead of standing
    // apart from it.
    modPrintState::Print().gPrintLandscape = false;
    auto portrait = Letter("terrain.pdf");
    EXPECT_TRUE(PrintMapWith(*portrait, MarkerWalk()));
    const QString text = PdfText(dir.filePath(QStringLiteral("terrain.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Station Map & Coverage with Terrain"))) << text.toStdString();
}

TEST_F(PrintMapTest, CancelEndsThePageWithoutTitle)
{
    modPanelState::Panel().gAnalysisFlags = 1;
    // Set before printing starts, so the print meets the cancel before it has drawn the marker.
    modPrintState::Print().gCancelPrint = true;
    auto printer = Letter("cancel.pdf");
    // A cancel is not a failure: the result is still true, and no message is expected from it.
    EXPECT_TRUE(PrintMapWith(*printer, MarkerWalk()));
    const QString text = PdfText(dir.filePath(QStringLiteral("cancel.pdf")));
    EXPECT_FALSE(text.contains(QStringLiteral("Analysis")));
    EXPECT_FALSE(text.contains(QStringLiteral("MKA")));
}

TEST_F(PrintMapTest, TvJobPrintsAndFailuresAreReported)
{
    Globals().gProgramMode = ModeTV;
    auto printer = Letter("tv.pdf");
    // Prints with the program's own table for the current mode, where other tests hand one in.
    EXPECT_TRUE(PrintMap(*printer));
    EXPECT_TRUE(PdfText(dir.filePath(QStringLiteral("tv.pdf"))).contains(QStringLiteral("Channel:")));

    // A page too small for a frame: said, the screen's symbol size restored.
    auto tiny = Letter("tiny.pdf");
    // 8.5 less 7.8 inches leaves 0.7 inch, or 1008 twips, which is below the 1400 the sides of the
    // frame need.
    tiny->setPageMargins(QMarginsF(3.9, 0.25, 3.9, 0.25), QPageLayout::Inch);
    EXPECT_FALSE(PrintMap(*tiny));
    // One message in total, so the TV page printed before it asked nothing.
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Printing Error"));
    // The symbol size has to come back on the failing path as well as after a good print.
    EXPECT_EQ(MapState().ScaleFudgeFactor, 0.25);
}

TEST(PrintMapPage, TheTvPageKeepsItsProtectionCircles)
{
    using namespace modMapping;
    const modRepaint::WalkTable tv = PrintWalk(ModeTV);
    const modRepaint::WalkTable screen = modRepaint::Table(modRepaint::MainWalkOfMode(ModeTV));
    for (int id : {mlUrbanExclusion, mlLandMobile, mlOffshoreRadio}) {
        // The screen table must have the row first, or finding it in the print table would say
        // nothing about what printing keeps.
        ASSERT_TRUE(screen.rows[static_cast<std::size_t>(id)].has_value()) << id;
        EXPECT_TRUE(tv.rows[static_cast<std::size_t>(id)].has_value()) << id;
    }
    // This layer has no row in the print table of any of the three modes.
    for (int mode : {ModeTV, ModeFM, ModeAM})
        EXPECT_FALSE(PrintWalk(mode).rows[static_cast<std::size_t>(mlWhiteGray)].has_value()) << mode;
    // FM and AM pages leave these circles out, so keeping them is particular to TV.
    for (int mode : {ModeFM, ModeAM})
        for (int id : {mlUrbanExclusion, mlLandMobile, mlOffshoreRadio})
            EXPECT_FALSE(PrintWalk(mode).rows[static_cast<std::size_t>(id)].has_value()) << mode << " " << id;
}

TEST(PrintMapPage, TickedRowsOfTheModesOwnLists)
{
    const QStringList tv = modPanelState::PanelRows(modPanelState::PanelList::LbAffected1, ModeTV);
    // One tick per row, matched by position.
    std::vector<bool> t(static_cast<std::size_t>(tv.size()), false);
    EXPECT_EQ(modPanelState::TickedRows(tv, t), QString());
    // TV status rows such as "LIC, OPER" hold commas themselves, so ticked rows are joined with
    // semicolons.
    t[0] = t[3] = t[7] = true;
    EXPECT_EQ(modPanelState::TickedRows(tv, t), QStringLiteral("LIC, OPER; STA, BDSTAB; VACANT"));
    const QStringList am = modPanelState::PanelRows(modPanelState::PanelList::LbAffected2, ModeAM);
    // Rows without commas of their own are joined with commas. The tick list is one shorter than
    // the four rows, and the row without a tick counts as not ticked.
    EXPECT_EQ(modPanelState::TickedRows(am.mid(0, 4), {true, false, true}), QStringLiteral("Co-Channel, 2nd Adjacent"));
}

// The TV and AM pages say what their own panels tick, in their own words.
TEST_F(PrintMapTest, TvAndAmPagesListTheirOwnPanelsTicks)
{
    struct Case {
        int mode;
        // Positions of the rows to tick in the two panel lists of that mode.
        std::vector<int> status, relations;
        const char* statusLine;
        const char* channelsLine;
    };
    // In the AM list row 5 belongs to the hours, so it is printed after a semicolon under "Hours:"
    // and not as another channel.
    const Case cases[] = {
        {ModeTV, {0, 4}, {0, 4, 5, 6}, "Status: LIC, OPER; ADD, RSV, PROPN",
         "Channels: Co-Channel, 4th Adjacent, 7th Adjacent, 8th Adjacent"},
        {ModeAM, {0, 7}, {0, 1, 5}, "Status: Licensed, International", "Channels: Co-Channel, 1st Adjacent; Hours: Nighttime"},
    };
    for (const Case& c : cases) {
        Globals().gProgramMode = c.mode;
        auto& p = modPanelState::Panel();
        using modPanelState::PanelList;
        // The lists are filled with this mode's rows before rows are ticked, because a tick
        // addresses a row by its position in the list.
        p.fillList(PanelList::LbAffected1, modPanelState::PanelRows(PanelList::LbAffected1, c.mode));
        p.fillList(PanelList::LbAffected2, modPanelState::PanelRows(PanelList::LbAffected2, c.mode));
        for (int r : c.status)
            p.setRowSelected(PanelList::LbAffected1, r, true);
        for (int r : c.relations)
            p.setRowSelected(PanelList::LbAffected2, r, true);
        // The FM flags stay all on: none of their words may show.
        p.gShowVA = p.gShowIFreq = p.gShowTV6 = true;
        // The wording is checked as gathered and again on the page, so a wrong text can be told
        // from one lost in the layout.
        const TitleInputs in = GatherTitleInputs(c.mode);
        EXPECT_EQ(QStringLiteral("Status: ") + in.statusText, QString::fromLatin1(c.statusLine));
        EXPECT_EQ(QStringLiteral("Channels: ") + in.relationText, QString::fromLatin1(c.channelsLine));
        const QString name = QStringLiteral("mode%1.pdf").arg(c.mode);
        auto printer = Letter(name.toLatin1().constData());
        ASSERT_TRUE(PrintMapWith(*printer, MarkerWalk()));
        // Runs of spaces and line breaks become single spaces, so a line that wraps can still be
        // matched as a whole.
        const QString text = PdfText(dir.filePath(name)).simplified();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.statusLine))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.channelsLine))) << text.toStdString();
        // The commas matter: "1st Adj," does not occur in "1st Adjacent," and so finds the FM
        // wording alone.
        for (const char* fm : {"Vacant/Reserved", "IF,", "TV6", "1st Adj,"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(fm))) << fm;
    }
}

TEST_F(PrintMapTest, ANonSquareFrameIsClippedToItselfNotToASquare)
{
    // 11433 x 16358 twips printable: a 10033 x 11358-twip frame, taller than
    // wide. A square clip standing on the bottom margin would blank its top.
    auto printer = Letter("tall.pdf");
    // Half an inch is added for the two quarter-inch margins, which leaves exactly 11433 x 16358
    // twips to print on.
    printer->setPageSize(QPageSize(QSizeF(11433 / 1440.0 + 0.5, 16358 / 1440.0 + 0.5), QPageSize::Inch));
    printer->setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    modRepaint::WalkTable walk = PrintWalk(ModeFM);
    walk.rows[modMapping::mlMarkers] = modRepaint::WalkRow{nullptr, [](modRepaint::RepaintFrame& f) {
        f.P->FillStyle = 0;   // solid
        f.P->FillColor = 0;
        // A block 4 km under the frame's top edge, and one across the right
        // edge of the frame into the page margin.
        f.P->Line(4, f.H / 2 - 2, -4, f.H / 2 - 6, 0, BoxMode::BF);
        // With x growing to the west, -W/2 is the right edge. The block starts 4 km inside it and
        // runs 10 km beyond, so the clip has to cut it at the frame.
        f.P->Line(-f.W / 2 + 4, 4, -f.W / 2 - 10, -4, 0, BoxMode::BF);
    }};
    EXPECT_TRUE(PrintMapWith(*printer, walk));

    // Rendered at 1440 / 20 = 72 dots per inch: one dot is 20 twips.
    QProcess p;
    // -singlefile keeps a page number out of the name, so the picture is found as tall.png.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("tall.pdf")),
                                        dir.filePath(QStringLiteral("tall"))});
    p.waitForFinished(-1);
    const QImage page(dir.filePath(QStringLiteral("tall.png")));
    // Also stops the test when pdftoppm could not be run, since no picture exists then.
    ASSERT_FALSE(page.isNull());
    // Takes twips from the corner of the sheet, turns them into dots by dividing by 20, and calls
    // the darker half of the grey range dark.
    const auto dark = [&page](double xTw, double yTw) { return qGray(page.pixel(int(xTw / 20), int(yTw / 20))) < 128; };
    // 360 twips are the paper margin; 700 and 4300 are the side margin and the title band inside
    // it.
    const double frameLeft = 360 + 700, frameTop = 360 + 4300, frameRight = frameLeft + 10033;
    const double centreX = frameLeft + 10033 / 2.0, midY = frameTop + 11358 / 2.0;
    // One km is 56.7 twips at this scale, so this dot is 4 km below the top, in the middle of the
    // first block. A square of 10033 twips on the bottom margin would begin 11358 - 10033 = 1325
    // twips, about 23 km, below the top and leave it white.
    EXPECT_TRUE(dark(centreX, frameTop + 4 * 56.7));     // inside the frame, above the square
    EXPECT_TRUE(dark(frameRight - 2 * 56.7, midY));      // inside, left of the right edge
    // 6 km beyond the frame is still within the printable area and within the 10 km the block was
    // drawn, so it is the clip that keeps this dot white.
    EXPECT_FALSE(dark(frameRight + 6 * 56.7, midY));     // the margin stays blank
}

TEST(PrintMapPage, CoverageKeyTexts)
{
    // Three thousand million does not fit in 32 bits, so the count has to be carried as a 64-bit
    // number.
    for (const auto& [n, text] : {std::pair<std::int64_t, const char*>{0, "0"}, {999, "999"}, {1000, "1,000"},
                                  {1234567, "1,234,567"}, {3000000000LL, "3,000,000,000"}})
        EXPECT_EQ(GroupedCount(n), QString::fromLatin1(text)) << n;
    // Levels in dBu and dBm are printed by the quantity they refer to.
    EXPECT_EQ(PrintedLevelUnit(QStringLiteral("dBu")), QStringLiteral("dB(uV)"));
    EXPECT_EQ(PrintedLevelUnit(QStringLiteral("dBm")), QStringLiteral("dB(mW)"));
}

// The coverage key under the key entries, in both layouts: every shown level
// with its unit, the "Pop Count" heading, and the people of a level that is
// off carried to the next shown level (none lost, none counted twice).
TEST_F(PrintMapTest, CoverageKeyListsShownLevelsAndTheirPeople)
{
    // The coverage key is shared by the program; it is copied here and put back on the last line
    // so that later tests find it as it was.
    const modPropagation::CovKeyArrays saved = modPropagation::Key();
    auto& key = modPropagation::Key();
    // The levels, colours, off marks and counts below belong together by position.
    key.gCovKeyLevels = {70, 64, 58, 52, 48, 40, 34};
    key.gCovKeyColors = {255, 65280, 16711680, 65535, 16776960, 16711935, 8421504};
    // A 1 turns the level off, here 58, 40 and 34.
    key.gCovKeyDisable = {0, 0, 1, 0, 0, 1, 1};
    key.gCovKeyUnits = QStringLiteral("dBu");
    // The 300000 of the level 58, which is off, must turn up under 52: 300000 + 4000 = 304000. The
    // 6 and 7 stand below the last shown level, 48, which keeps its own 50.
    key.gCovKeyPop = std::array<std::int64_t, 7>{1500, 2000, 300000, 4000, 50, 6, 7};
    modPanelState::Panel().gAnalysisFlags = 8;
    for (const bool landscape : {false, true}) {
        modPrintState::Print().gPrintLandscape = landscape;
        const char* name = landscape ? "covkey-l.pdf" : "covkey-p.pdf";
        auto printer = Letter(name);
        EXPECT_TRUE(PrintMapWith(*printer, MarkerWalk()));
        const QString text = PdfText(dir.filePath(QString::fromLatin1(name)));
        // Gives the first printed line with that level, its outer spaces removed so that the count
        // is the end of the text. Without such a line the result is empty and the check on its end
        // fails.
        const auto line = [&text](const QString& level) {
            for (const QString& l : text.split(QLatin1Char('\n')))
                if (l.contains(level))
                    return l.simplified();
            return QString();
        };
        EXPECT_TRUE(text.contains(QStringLiteral("Pop Count"))) << landscape;
        EXPECT_TRUE(line(QStringLiteral("70dB(uV)")).endsWith(QStringLiteral("1,500"))) << line(QStringLiteral("70dB(uV)")).toStdString();
        EXPECT_TRUE(line(QStringLiteral("64dB(uV)")).endsWith(QStringLiteral("2,000"))) << landscape;
        EXPECT_FALSE(text.contains(QStringLiteral("58dB(uV)"))) << landscape;   // off
        // 300,000 of the off level plus 4,000 of its own.
        EXPECT_TRUE(line(QStringLiteral("52dB(uV)")).endsWith(QStringLiteral("304,000"))) << landscape;
        EXPECT_TRUE(line(QStringLiteral("48dB(uV)")).endsWith(QStringLiteral("50"))) << landscape;
        EXPECT_FALSE(text.contains(QStringLiteral("40dB(uV)"))) << landscape;
        EXPECT_FALSE(text.contains(QStringLiteral("34dB(uV)"))) << landscape;
    }
    // A coverage without counts: the levels, the heading, no numbers.
    key.gCovKeyPop.reset();
    // The loop ended in landscape, so the page is turned back upright.
    modPrintState::Print().gPrintLandscape = false;
    auto printer = Letter("covkey-nopop.pdf");
    EXPECT_TRUE(PrintMapWith(*printer, MarkerWalk()));
    const QString text = PdfText(dir.filePath(QStringLiteral("covkey-nopop.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pop Count")));
    EXPECT_TRUE(text.contains(QStringLiteral("70dB(uV)")));
    EXPECT_FALSE(text.contains(QStringLiteral("1,500")));
    // Puts back the copy taken at the start, counts included.
    modPropagation::Key() = saved;
}

// The analysis flags are a bit set: rings and contours shown together (5,
// 6, 7) key both, where a whole-value match keyed neither and left "Key:"
// empty. Nothing chosen keys nothing.
TEST_F(PrintMapTest, TheKeyListsEveryOverlayShown)
{
    struct Case {
        int flags;
        bool clearance, contours;
    };
    // Bits 1 and 2 each bring the clearance entries and bit 4 the contours, so 5 (1 and 4) and 6
    // (2 and 4) show both.
    const Case cases[] = {{5, true, true}, {6, true, true}, {1, true, false}, {4, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        modPanelState::Panel().gAnalysisFlags = c.flags;
        const std::string name = "key" + std::to_string(c.flags) + ".pdf";
        auto printer = Letter(name.c_str());
        ASSERT_TRUE(PrintMapWith(*printer, MarkerWalk())) << c.flags;
        const QString text = PdfText(dir.filePath(QString::fromStdString(name)));
        // Compared with the expected flag, so an entry that should be absent is checked as well as
        // one that should be there.
        EXPECT_EQ(text.contains(QStringLiteral("Short")), c.clearance) << c.flags;
        EXPECT_EQ(text.contains(QStringLiteral("Clear")), c.clearance) << c.flags;
        EXPECT_EQ(text.contains(QStringLiteral("City Grade")), c.contours) << c.flags;
        EXPECT_EQ(text.contains(QStringLiteral("Protected")), c.contours) << c.flags;
    }
}
