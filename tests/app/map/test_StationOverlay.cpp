// Station symbols, call signs, rings and fills drawn from a station table
// built in code, on an image at 1:1,000,000.
#include "app/map/StationOverlay.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modMapColors.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <optional>
#include <vector>

using maptest::MapImage;
using namespace MapOverlays;

namespace {

constexpr double kScale = 1'000'000;
constexpr double kSff = 1.0;  // one millimetre of paper is 1 km at 1:1,000,000

class StationOverlayTest : public maptest::OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        job.Open(QStringLiteral(":memory:"));
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    }

    // A row of the FM column set at (x km west, y km north).
    FMStation_Type Station(const char* call, const char* service, double x, double y)
    {
        FMStation_Type s;
        s.fac_callsign = call;
        s.service = service;
        s.offset_right = x;
        s.offset_up = y;
        s.chan_adj = 0;
        s.station_class_num = 1;
        s.intl_class_num = -1;
        return s;
    }
    void Add(const FMStation_Type& s) { Add(s, job); }
    static void Add(const FMStation_Type& s, db::Database& to)
    {
        stationlist::TableAppender row(to, QStringLiteral("tempdisplay"));
        row.AddNew();
        stationlist::FMStationToDBRec(s, row);
        row.Update();
    }
    db::Cursor Table() { return db::Cursor(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid")); }

    // Pixels of the colour within `reach` pixels of the map point.
    static int ColourNear(const MapImage& m, double x, double y, std::int32_t colour, int reach)
    {
        const int px = static_cast<int>(std::lround(m.surface->ToPixelX(x)));
        const int py = static_cast<int>(std::lround(m.surface->ToPixelY(y)));
        const QRgb want = VbToQColor(colour).rgb() & 0xFFFFFF;
        int n = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int cx = px + dx, cy = py + dy;
                if (cx >= 0 && cy >= 0 && cx < m.image.width() && cy < m.image.height())
                    n += m.Pixel(cx, cy) == want;
            }
        return n;
    }
    static std::vector<QString> Labels()
    {
        std::vector<QString> out;
        for (const auto& l : maplabels::gPlacedLabels())
            out.push_back(l->Text());
        return out;
    }

    db::Database job;
};

TEST_F(StationOverlayTest, SymbolColourFollowsTheAnalysisAndTheColourSwitch)
{
    FMStation_Type s = Station("WAAA", "FM", 0, 0);
    s.clear_207 = 1;   // close
    s.clear_215 = 2;   // short
    s.chan_adj = 1;    // first adjacent
    using modMapColors::ColorForAdjacency;
    using modMapColors::ColorForClearance;
    struct Case {
        bool ccRange;
        std::int32_t flags;
        std::int32_t colour;
    };
    const Case cases[] = {
        {true, 0, ColorForClearance(0)},  {true, 1, ColorForClearance(1)},  {true, 2, ColorForClearance(2)},
        {true, 6, ColorForClearance(2)},  {true, 10, ColorForClearance(1)}, {true, 5, ColorForClearance(1)},
        {false, 1, ColorForAdjacency(1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FMStationColor(s, c.ccRange, c.flags), c.colour) << c.ccRange << " " << c.flags;
    // The default colours (Colors section empty): close yellow, short red.
    EXPECT_EQ(ColorForClearance(1), 65535);
    EXPECT_EQ(ColorForClearance(2), 255);
}

TEST_F(StationOverlayTest, FMStationSymbolAtItsPixelInItsClearanceColour)
{
    struct Case {
        std::int32_t flags;
        bool ccRange;
        std::int32_t colour;
    };
    // clear_207 close (yellow), clear_215 short (red); by channel a co-channel station is red.
    const Case cases[] = {{1, true, 65535}, {2, true, 255}, {6, true, 255}, {10, true, 65535}, {1, false, 255}};
    for (const Case& c : cases) {
        MapImage m(400, 300, kScale);
        FMStation_Type s = Station("WAAA", "FM", 20, -10);
        s.clear_207 = 1;
        s.clear_215 = 2;
        s.chan_adj = 0;
        job.Exec(QStringLiteral("DELETE FROM tempdisplay"));
        Add(s);
        modPanelState::Panel().gAnalysisFlags = c.flags;
        MapState().CCRange = c.ccRange;
        MapState().CallYes = false;
        db::Cursor t = Table();
        DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
        // The 1 mm symbol is about 3.8 pixels across at 0.265 km a pixel.
        EXPECT_GT(ColourNear(m, 20, -10, c.colour, 2), 3) << c.flags;
        EXPECT_EQ(m.Inked(), ColourNear(m, 20, -10, c.colour, 3)) << "nothing else drawn, flags " << c.flags;
        EXPECT_TRUE(t.Eof());
    }
}

TEST_F(StationOverlayTest, FirstLabelWinsAndFMLabelsWinOverTVAndAM)
{
    MapState().AMon = true;
    // Two FM stations whose labels overlap: table order decides.
    Add(Station("WFIRST", "FM", 10, 10));
    Add(Station("WSECOND", "FM", 10.1, 10.1));
    // A TV and an AM row before an overlapping FM row: the FM label wins.
    Add(Station("KTVX", "TV", -20, -20));
    Add(Station("KAMX", "AM", -20.05, -20.05));
    Add(Station("WLATE", "FM", -20.1, -20.1));
    MapImage m(400, 400, kScale);
    db::Cursor t = Table();
    DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    const std::vector<QString> want = {QStringLiteral("WFIRST"), QStringLiteral("WLATE")};
    EXPECT_EQ(Labels(), want);
}

TEST_F(StationOverlayTest, HiddenAndOutOfWindowStationsAreLeftOut)
{
    const QString hide = Globals().gHiddenMark;
    MapImage m(400, 400, kScale);
    const double half = m.width_km / 2;
    Add(Station((hide + "WHID").toStdString().c_str(), "FM", 10, 10));     // hidden FM
    Add(Station((hide + "KTVH").toStdString().c_str(), "TV", -10, -10));   // hidden TV row: drawn on an FM map
    Add(Station("WEDGE", "FM", half, 0));                                   // exactly on the edge
    Add(Station("WIN", "ED", half - 2, 0));                                 // just inside
    Add(Station("  WBLANK  ", "FM", 0, 30));                                // blanks trimmed
    Add(Station((Globals().gHighlightMark + "WHI").toStdString().c_str(), "FM", 0, -30));
    db::Cursor t = Table();
    DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    EXPECT_EQ(ColourNear(m, 10, 10, modMapColors::ColorForClearance(0), 4), 0);
    const std::vector<QString> want = {QStringLiteral("WIN"), QStringLiteral("WBLANK"), QStringLiteral("WHI"),
                                       hide + QStringLiteral("KTVH")};
    EXPECT_EQ(Labels(), want);
}

TEST_F(StationOverlayTest, PrinterTurnsWhiteAMSymbolsAndLabelsBlack)
{
    MapState().AMon = true;
    FMStation_Type am = Station("KAMW", "AM", 0, 0);
    am.target_distance = 1;
    Add(am);
    struct Case {
        bool printer;
        const char* setting;
        QRgb ink;
    };
    for (const Case& c : {Case{true, "1", 0x000000}, Case{true, "0", 0xFFFFFF}, Case{false, "1", 0xFFFFFF}}) {
        maptest::SetMap("Colors", "PrintWhiteAsBlack", QString::fromLatin1(c.setting));
        maplabels::gPlacedLabels().clear();
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(QColor(128, 128, 128));  // grey paper: white ink shows
        maptest::SetMap("Colors", "cBackground", QString::number(0x808080));
        auto s = std::make_shared<DrawSurface>(img, c.printer);
        const double w = 200 * maptest::KmPerPixel(kScale);
        s->Scale(w / 2, w / 2, -w / 2, -w / 2);
        db::Cursor t = Table();
        DrawStationCenter(s, t, w, w, kSff);
        s->End();
        // Text edges may blend with the paper; the other extreme never shows.
        const QRgb wrong = c.ink == 0 ? 0xFFFFFF : 0x000000;
        int ink = 0, other = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                ink += p == c.ink;
                other += p == wrong;
            }
        EXPECT_GT(ink, 10) << c.printer << c.setting;  // symbol and call sign
        EXPECT_EQ(other, 0) << c.printer << c.setting;
        maplabels::gPlacedLabels().clear();
    }
}

TEST_F(StationOverlayTest, CallSignsOffLeavesThePlacedLabelsAlone)
{
    MapState().CallYes = false;
    Add(Station("WAAA", "FM", 0, 0));
    MapImage m(200, 200, kScale);
    db::Cursor t = Table();
    DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    EXPECT_TRUE(Labels().empty());
    EXPECT_GT(m.Inked(), 0);
}

// The distance from the station's pixel to the farthest inked pixel of its
// row, looking left from the station.
int RingRadiusPx(const MapImage& m, double x, double y)
{
    const int px = static_cast<int>(std::lround(m.surface->ToPixelX(x)));
    const int py = static_cast<int>(std::lround(m.surface->ToPixelY(y)));
    int far = -1;
    for (int cx = 0; cx < px; ++cx)
        if (m.Pixel(cx, py) != 0xFFFFFF) {
            far = px - cx;
            break;
        }
    return far;
}

TEST_F(StationOverlayTest, RingRadiusFollowsTheChosenRule)
{
    struct Case {
        std::int32_t flags;
        double radius;
    };
    const Case cases[] = {{1, 20.0}, {2, 31.0}, {10, 31.0}};
    for (const Case& c : cases) {
        job.Exec(QStringLiteral("DELETE FROM tempdisplay"));
        FMStation_Type s = Station("WAAA", "FM", 0, 0);
        s.radius_207 = 20.0;
        s.radius_215 = 31.0;
        Add(s);
        modPanelState::Panel().gAnalysisFlags = c.flags;
        MapImage m(400, 400, kScale);
        db::Cursor t = Table();
        DrawStationCircle(*m.surface, t, m.width_km, m.height_km);
        EXPECT_NEAR(RingRadiusPx(m, 0, 0), c.radius / maptest::KmPerPixel(kScale), 1.0) << c.flags;
    }
}

TEST_F(StationOverlayTest, RingOfAStationOutsideReachesInWithoutItsSymbol)
{
    modPanelState::Panel().gAnalysisFlags = 1;
    struct Case {
        double radius;
        bool ring;
    };
    for (const Case& c : {Case{20, true}, Case{10, false}}) {
        job.Exec(QStringLiteral("DELETE FROM tempdisplay"));
        // 100 km wide map; the station 60 km west of the centre.
        const double kmpp = 100.0 / 400;
        MapImage m(400, 200, 1'000'000 * kmpp / maptest::KmPerPixel(1'000'000));
        FMStation_Type s = Station("WOUT", "FM", 60, 0);
        s.radius_207 = c.radius;
        Add(s);
        db::Cursor t = Table();
        DrawStationCircle(*m.surface, t, m.width_km, m.height_km);
        EXPECT_EQ(m.Inked() > 0, c.ring) << c.radius;
        db::Cursor t2 = Table();
        MapImage sym(400, 200, 1'000'000 * kmpp / maptest::KmPerPixel(1'000'000));
        DrawStationCenter(sym.surface, t2, sym.width_km, sym.height_km, kSff);
        EXPECT_EQ(sym.Inked(), 0);
    }
}

TEST_F(StationOverlayTest, HighlightedRingIsWidenedByHalf)
{
    // Min Sep weight 2: a highlighted station's ring 3 pixels wide, its
    // neighbour's 2.
    maptest::SetMap("ScreenLineWt", "8", QStringLiteral("2"));
    modPanelState::Panel().gAnalysisFlags = 1;
    FMStation_Type plain = Station("WPLAIN", "FM", 30, 0);
    FMStation_Type high = Station((Globals().gHighlightMark + "WHIGH").toStdString().c_str(), "FM", -30, 0);
    plain.radius_207 = high.radius_207 = 20;
    Add(plain);
    Add(high);
    MapImage m(400, 400, kScale);
    db::Cursor t = Table();
    DrawStationCircle(*m.surface, t, m.width_km, m.height_km);
    // The ring's top crossing of the column through each station.
    auto width = [&](double x) {
        const int px = static_cast<int>(std::lround(m.surface->ToPixelX(x)));
        int n = 0;
        for (int y = 0; y < 200; ++y)
            n += m.Pixel(px, y) != 0xFFFFFF;
        return n;
    };
    EXPECT_EQ(width(30), 2);
    EXPECT_EQ(width(-30), 3);
}

TEST_F(StationOverlayTest, TVMapDrawsTVAndDigitalServicesInRed)
{
    job.Exec(QStringLiteral("DROP TABLE tempdisplay"));
    job.Exec(modStationList::TVCreateSql());
    struct Row {
        const char* call;
        const char* service;
        double x;
    };
    const Row rows[] = {{"KLD", "LD", 30}, {"KDT", "DT", 10}, {"KNONE", "", -10},
                        {"\xC2\xA4KHID", "TV", -30}};
    for (const Row& r : rows) {
        TVStation_Type s;
        s.fac_callsign = r.call;
        s.vsd_service = r.service;
        stationlist::TableAppender row(job, QStringLiteral("tempdisplay"));
        row.AddNew();
        stationlist::TVStationToDBRec(s, row);
        row.Update();
        job.Execute(QStringLiteral("UPDATE tempdisplay SET offset_right = ?1, offset_up = 0 WHERE fac_callsign = ?2"),
                    r.x, QString::fromUtf8(r.call));
    }
    Globals().gProgramMode = 2;
    MapState().CallYes = false;
    MapImage m(400, 200, kScale);
    db::Cursor t = Table();
    DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    for (const Row& r : rows)
        EXPECT_EQ(ColourNear(m, r.x, 0, 255, 3) > 0, r.x > 0) << r.call;
}

TEST_F(StationOverlayTest, NoSeparationAnalysisDrawsNoRingsOrFills)
{
    modPanelState::Panel().gAnalysisFlags = 4;
    FMStation_Type s = Station("WAAA", "FM", 0, 0);
    s.radius_207 = 20;
    Add(s);
    MapImage m(200, 200, kScale);
    db::Cursor t = Table();
    DrawStationCircle(*m.surface, t, m.width_km, m.height_km);
    db::Cursor t2 = Table();
    DrawStationFill(*m.surface, t2, m.width_km, m.height_km);
    EXPECT_EQ(m.Inked(), 0);
}

TEST_F(StationOverlayTest, AMStationsInTheDefaultColoursShowOnTheDefaultWhiteMap)
{
    MapState().AMon = true;
    FMStation_Type am = Station("KFOR", "AM", 3.2, 26.3);
    am.target_distance = 26.5;
    Add(am);
    MapImage m(400, 300, kScale);   // white, as the map's default background
    db::Cursor t = Table();
    DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    // Nothing set: the symbol and its call sign come out in the inverse of
    // the white background, not white on white.
    EXPECT_GT(ColourNear(m, 3.2, 26.3, 0x000000, 30), 10);
    // A colour of the user's own is kept.
    maptest::SetMap("Colors", "cAM", QString::number(255));
    MapImage red(400, 300, kScale);
    db::Cursor t2 = Table();
    maplabels::gPlacedLabels().clear();
    DrawStationCenter(red.surface, t2, red.width_km, red.height_km, kSff);
    EXPECT_GT(ColourNear(red, 3.2, 26.3, 255, 30), 10);
}

TEST_F(StationOverlayTest, FillsHatchFMRowsAndOnlyOutlineAMRows)
{
    modPanelState::Panel().gAnalysisFlags = 1;
    MapState().AMon = true;
    FMStation_Type fm = Station("WFM", "FM", 25, 0);
    fm.radius_207 = 15;
    FMStation_Type am = Station("WAM", "AM", -25, 0);
    am.radius_207 = 15;
    am.target_distance = 25;
    Add(fm);
    Add(am);
    MapImage m(400, 300, kScale);
    db::Cursor t = Table();
    DrawStationFill(*m.surface, t, m.width_km, m.height_km);
    auto inkedInside = [&](double x) {
        int n = 0;
        const int px = static_cast<int>(std::lround(m.surface->ToPixelX(x)));
        const int py = static_cast<int>(std::lround(m.surface->ToPixelY(0)));
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx)
                n += m.Pixel(px + dx, py + dy) != 0xFFFFFF;
        return n;
    };
    EXPECT_GT(inkedInside(25), 40);   // the dim hatch fills the FM disc
    EXPECT_EQ(inkedInside(-25), 0);   // the AM disc is empty inside
    EXPECT_GT(RingRadiusPx(m, -25, 0), 0);
}

}  // namespace

// The rows a repaint draws are read again whenever anything may have changed
// them: a row changed, added or deleted, the table remade, another connection
// writing, another query or option; otherwise the rows already read are drawn.
TEST_F(StationOverlayTest, RowsReadAgainAfterEveryKindOfChangeAndOnlyThen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tdb"));
    auto listJob = std::make_shared<db::Database>(path);
    listJob->Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    const auto add = [this](db::Database& d, const char* call, double west, double north) {
        FMStation_Type s = Station(call, "FM", west, north);
        s.radius_207 = 37.5;
        Add(s, d);
    };
    add(*listJob, "KAAA", 12.5, -7.25);
    add(*listJob, "KBBB", -40.0, 3.0);
    const QString sql = QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid;");
    const auto calls = [](const FMStationMarks& m) {
        QStringList out;
        for (const FMStationMark& r : m)
            out << r.call;
        return out;
    };

    auto first = JobFMStationMarks(listJob, sql, false);
    ASSERT_EQ(first->size(), 2u);
    EXPECT_DOUBLE_EQ((*first)[0].x, 12.5);
    EXPECT_DOUBLE_EQ((*first)[0].y, -7.25);
    EXPECT_EQ((*first)[0].kind, FMStationMark::FM);
    EXPECT_DOUBLE_EQ((*first)[1].radius207, 37.5);
    EXPECT_EQ(JobFMStationMarks(listJob, sql, false), first);  // nothing changed: the same rows

    // The reduced-radii option reads the rings 0.5 km smaller.
    auto reduced = JobFMStationMarks(listJob, sql, true);
    EXPECT_NE(reduced, first);
    EXPECT_DOUBLE_EQ((*reduced)[1].radius207, 37.0);

    listJob->Exec(QStringLiteral("UPDATE tempdisplay SET offset_right = 99 WHERE fac_callsign = 'KBBB';"));
    auto updated = JobFMStationMarks(listJob, sql, false);
    EXPECT_DOUBLE_EQ((*updated)[1].x, 99.0);

    add(*listJob, "KCCC", 1, 2);
    EXPECT_EQ(calls(*JobFMStationMarks(listJob, sql, false)), (QStringList{"KAAA", "KBBB", "KCCC"}));
    listJob->Exec(QStringLiteral("DELETE FROM tempdisplay WHERE fac_callsign = 'KAAA';"));
    EXPECT_EQ(calls(*JobFMStationMarks(listJob, sql, false)), (QStringList{"KBBB", "KCCC"}));

    // Another query of the same table.
    EXPECT_EQ(calls(*JobFMStationMarks(listJob, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid DESC;"), false)),
              (QStringList{"KCCC", "KBBB"}));

    // A change by another connection (another window, another process).
    {
        db::Database other(path);
        add(other, "KDDD", 5, 5);
    }
    EXPECT_EQ(calls(*JobFMStationMarks(listJob, sql, false)), (QStringList{"KBBB", "KCCC", "KDDD"}));

    // The table dropped and made again empty: no row counter moves.
    listJob->Exec(QStringLiteral("DROP TABLE tempdisplay;"));
    listJob->Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    EXPECT_TRUE(JobFMStationMarks(listJob, sql, false)->empty());

    // Another job database object on the same file.
    add(*listJob, "KEEE", 5, 5);
    auto seen = JobFMStationMarks(listJob, sql, false);
    auto reopened = std::make_shared<db::Database>(path);
    auto again = JobFMStationMarks(reopened, sql, false);
    EXPECT_NE(again, seen);
    EXPECT_EQ(calls(*again), QStringList{"KEEE"});
}

// The layers read only the columns they draw from, yet refuse exactly the
// rows the full station reader refuses: the marks match the full reader's
// records row by row, over rows with Nulls, texts and out-of-range numbers
// in columns the layers never draw from, and over the reduced-radii option.
TEST_F(StationOverlayTest, MarksAgreeWithTheFullStationReaderRowByRow)
{
    const struct {
        const char* call;
        const char* service;
        const char* change;  // an UPDATE's SET list for this row, or empty
    } rows[] = {
        {"KPLN", "FM", ""},
        {"KNUL", "FM", "adjacency = NULL"},
        {"KPTY", "ED", "party_name = NULL"},
        {"KTXT", "FM", "horiz_erp = 'high'"},
        {"KNUM", "TV", "offset_right = '12.5'"},
        {"KOVR", "FM", "station_channel = 40000"},
        {"KEDG", "FM", "target_bearing = 32767.4"},
        {"KFAC", "FM", "facility_id = 3000000000"},
        {"KADJ", "FM", "chan_adj = 2.6"},
        {"KAMR", "AM", ""},
        {"KOTH", "XX", ""},
        {"KCLR", "FM", "clear_207 = NULL"},
        {"KSML", "ED", "radius_207 = 0.3, radius_215 = 0.7"},  // reduced to nothing and to 0.2
        // A text that only the old conversion took as a number, and a REAL past every double.
        {"KINF", "FM", "horiz_erp = 'inf'"},
        {"KHUG", "FM", "lat = 1e400"},
        // A power no study can use, as another program may leave it.
        {"KNEG", "FM", "vert_erp = -5.5"},
        {"KNAN", "ED", "horiz_erp = 'NaN'"},
    };
    int n = 0;
    for (const auto& r : rows) {
        FMStation_Type s = Station(r.call, r.service, 3.25 + n, -1.5 - 2 * n);
        s.target_distance = 45.0 + n;
        s.radius_207 = 40.0 - n;
        s.radius_215 = 44.75 - n;
        s.clear_207 = 2;
        s.clear_215 = 1;
        s.chan_adj = static_cast<std::int16_t>(n % 4);
        Add(s);
        if (*r.change)
            job.Exec(QStringLiteral("UPDATE tempdisplay SET %1 WHERE fac_callsign = '%2';")
                         .arg(QLatin1String(r.change), QLatin1String(r.call)));
        ++n;
    }
    const auto expect = [](db::Cursor& table, bool reduce) {
        std::vector<std::optional<FMStation_Type>> out;
        for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
            FMStation_Type s;
            try {
                stationlist::DBRecToFMStation(table, s, reduce);
                out.emplace_back(s);
            } catch (...) {
                out.emplace_back();
            }
        }
        return out;
    };
    const QString queries[] = {
        QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid"),
        // The first of two columns of one name, without regard to case.
        QStringLiteral("SELECT 'ZQQ' AS FAC_CALLSIGN, 7.5 AS Offset_Up, * FROM tempdisplay ORDER BY rowid"),
    };
    for (const QString& sql : queries) {
        for (const bool reduce : {false, true}) {
            SCOPED_TRACE(sql.toStdString() + (reduce ? " reduced" : ""));
            db::Cursor table(job, sql);
            const auto want = expect(table, reduce);
            const FMStationMarks got = ReadFMStationMarks(table, reduce);
            EXPECT_TRUE(table.Eof());
            ASSERT_EQ(got.size(), want.size());
            int readable = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(rows[i].call);
                const FMStationMark& m = got[i];
                if (!want[i]) {
                    EXPECT_EQ(m.kind, FMStationMark::Unreadable);
                    continue;
                }
                ++readable;
                const FMStation_Type& s = *want[i];
                const std::string service = s.service;
                const FMStationMark::Kind kind = service == "FM" || service == "ED" ? FMStationMark::FM
                                                 : service == "TV"                  ? FMStationMark::TV
                                                 : service == "AM"                  ? FMStationMark::AM
                                                                                    : FMStationMark::Other;
                EXPECT_EQ(m.kind, kind);
                EXPECT_EQ(m.call.toStdString(), s.fac_callsign);
                EXPECT_EQ(m.x, s.offset_right);
                EXPECT_EQ(m.y, s.offset_up);
                EXPECT_EQ(m.targetDistance, s.target_distance);
                EXPECT_EQ(m.radius207, s.radius_207);
                EXPECT_EQ(m.radius215, s.radius_215);
                EXPECT_EQ(m.chanAdj, s.chan_adj);
                EXPECT_EQ(m.clear207, s.clear_207);
                EXPECT_EQ(m.clear215, s.clear_215);
            }
            // KNUL, KTXT, KOVR, KFAC, KCLR, KINF, KHUG, KNEG and KNAN are refused, the rest read.
            EXPECT_EQ(readable, 8);
        }
    }
    // A table without a column the reader requires: no row reads.
    db::Cursor narrow(job, QStringLiteral("SELECT fac_callsign, service, offset_up, offset_right FROM tempdisplay"));
    for (const FMStationMark& m : ReadFMStationMarks(narrow, false))
        EXPECT_EQ(m.kind, FMStationMark::Unreadable);
}

TEST_F(StationOverlayTest, AnAMMapShowsSystemsWhoseSwitchesAndRmsValuesAreEmpty)
{
    // The AM job's own system at the centre and a neighbour off it, both with
    // the columns the FCC's tables leave empty (bad_data_switch, the standard
    // and augmented RMS) empty, as the AM station list copies them.
    job.Exec(modStationList::AMCreateSql(QStringLiteral("amdisplay")));
    struct Row {
        const char* call;
        double x, y;
    };
    const Row rows[] = {{"KFOR", 0, 0}, {"KLIN", 27.5, -11.0}};
    for (const Row& r : rows)
        job.Execute(QStringLiteral("INSERT INTO amdisplay (fac_callsign, offset_right, offset_up, target_distance, "
                                   "bad_data_switch, rms_standard, rms_augmented, power) VALUES (?1, ?2, ?3, ?4, "
                                   "NULL, NULL, NULL, 1.0)"),
                    QString::fromLatin1(r.call), r.x, r.y, std::hypot(r.x, r.y));
    Globals().gProgramMode = 1;
    MapState().CallYes = true;
    MapImage m(400, 300, kScale);
    db::Cursor t(job, QStringLiteral("SELECT * FROM amdisplay ORDER BY rowid"));
    DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    for (const Row& r : rows)
        EXPECT_GT(ColourNear(m, r.x, r.y, 65280, 3), 4) << r.call;   // the green symbol at its place
    EXPECT_EQ(Labels(), (std::vector<QString>{QStringLiteral("KFOR"), QStringLiteral("KLIN")}));
    // Nothing was drawn anywhere else: the map's corners stay white.
    EXPECT_EQ(ColourNear(m, -90, 60, 65280, 5), 0);
}
