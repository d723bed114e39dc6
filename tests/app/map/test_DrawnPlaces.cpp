// Where the map's drawing lands, read back from the pixels: the scale bar's
// two ends for every bar length the map scales lead to, and station symbols
// off the centre on bearings that are neither north-south nor east-west.
// Expected pixels are worked from the view (x km west, y km north, the left
// edge at +W/2, the top at +H/2), not from the surface's own mapping.
#include "app/map/MapLayers.h"
#include "app/map/StationOverlay.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modStationList.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace drawnplaces {

using maptest::MapImage;

constexpr QRgb kWhite = 0xFFFFFF;

// The first and last inked column of an image row between two columns.
std::pair<int, int> InkedRun(const MapImage& m, int row, int from, int to)
{
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
        if (m.Pixel(x, row) != kWhite) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

class DrawnPlacesTest : public maptest::OverlayTest {};

// The map window's picture at a slider scale: W = width px x 15 twips / 56,700,000 x scale.
// The lengths are those of the bar-length table for that W, worked by hand:
// 600 px wide at 1:24,000 is 3.81 km (6 or less: 1 km); at 1:62,500 9.92 km
// (above 6: 4 km); ... 800 px at 1:25,000,000 is 5,291 km (above 5000: 2400 km).
TEST_F(DrawnPlacesTest, ScaleBarEndsLandOnTheirPixelsForEveryBarLength)
{
    struct Case {
        double scale;   // a denominator of the FM/TV or AM slider table
        int widthPx;
        double lengthKm;
    };
    const Case cases[] = {
        {24'000, 600, 1},       {62'500, 600, 4},        {100'000, 600, 8},       {250'000, 600, 20},
        {500'000, 600, 40},     {1'000'000, 600, 100},   {2'000'000, 600, 200},   {3'500'000, 600, 400},
        {4'500'000, 800, 600},  {7'500'000, 600, 800},   {15'000'000, 600, 1200}, {25'000'000, 600, 1600},
        {25'000'000, 800, 2400},
    };
    constexpr int kHeightPx = 400;
    for (const Case& c : cases) {
        maplabels::gPlacedLabels().clear();
        MapImage m(c.widthPx, kHeightPx, c.scale);
        MapLayers::DrawMapScale(m.surface, m.width_km, m.height_km, false);
        const double pxPerKm = c.widthPx / m.width_km;
        // Zero end 5 % in from the left edge; the far end L km to its right.
        const double zeroPx = 0.05 * c.widthPx;
        const double endPx = zeroPx + c.lengthKm * pxPerKm;
        // The bar stands from 10 % above the bottom, H/100 high (4 px): read
        // its middle row, left of the north arrow (5 % in from the right).
        const int row = static_cast<int>(std::lround(0.9 * kHeightPx - 0.005 * kHeightPx));
        const auto [first, last] = InkedRun(m, row, 0, static_cast<int>(0.9 * c.widthPx));
        EXPECT_NEAR(first, zeroPx, 1.5) << "zero end, 1:" << c.scale << " " << c.widthPx << " px";
        EXPECT_NEAR(last, endPx, 1.5) << "far end, 1:" << c.scale << " " << c.widthPx << " px";
        // Quarters from the left: solid, hollow, solid, hollow (the hollow
        // ones filled with the inverse of the grey 31, 31, 31).
        const QRgb solid = 0x1F1F1F, hollow = 0xE0E0E0;
        const QRgb want[4] = {solid, hollow, solid, hollow};
        for (int q = 0; q < 4; ++q) {
            const int x = static_cast<int>(std::lround(zeroPx + (q + 0.5) * c.lengthKm / 4 * pxPerKm));
            EXPECT_EQ(m.Pixel(x, row), want[q]) << "quarter " << q + 1 << ", 1:" << c.scale;
        }
        // The last label is the full length at the far end.
        ASSERT_GE(maplabels::gPlacedLabels().size(), 5u);
        EXPECT_EQ(maplabels::gPlacedLabels()[4]->Text(), QString::number(c.lengthKm) + QStringLiteral(" km"));
    }
}

class StationPlaceTest : public maptest::OverlayTest {
protected:
    static constexpr double kScale = 1'000'000;
    static constexpr double kSff = 4.0;   // a symbol 2 km across in radius: about 7.6 px
    static constexpr int kW = 400, kH = 300;

    struct Site {
        const char* call;
        double bearing, rangeKm;
        double West() const { return -rangeKm * std::sin(bearing * std::numbers::pi / 180); }
        double North() const { return rangeKm * std::cos(bearing * std::numbers::pi / 180); }
    };
    // North-east and south-south-west of the centre, at unequal ranges.
    static constexpr Site kSites[] = {{"KNE", 37, 30}, {"KSW", 211, 20}};

    void SetUp() override
    {
        OverlayTest::SetUp();
        job.Open(QStringLiteral(":memory:"));
        MapState().CallYes = false;
    }

    // Every symbol's inked box centred on the pixel its offsets project to,
    // and nothing inked anywhere else.
    void ExpectSymbolsAtTheirPixels(const MapImage& m)
    {
        const double kmPerPx = maptest::KmPerPixel(kScale);
        int inkedNear = 0;
        for (const Site& s : kSites) {
            const double px = (m.width_km / 2 - s.West()) / kmPerPx;
            const double py = (m.height_km / 2 - s.North()) / kmPerPx;
            int left = kW, right = -1, top = kH, bottom = -1;
            for (int y = static_cast<int>(py) - 15; y <= static_cast<int>(py) + 15; ++y)
                for (int x = static_cast<int>(px) - 15; x <= static_cast<int>(px) + 15; ++x)
                    if (m.Pixel(x, y) != kWhite) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                        ++inkedNear;
                    }
            ASSERT_GE(right, left) << s.call << " not drawn near pixel " << px << ", " << py;
            // Pixel i covers [i, i + 1): the box's middle is (left + right + 1) / 2.
            EXPECT_NEAR((left + right + 1) / 2.0, px, 1.0) << s.call;
            EXPECT_NEAR((top + bottom + 1) / 2.0, py, 1.0) << s.call;
            EXPECT_GE(right - left, 10) << s.call << ": the whole disc";
        }
        EXPECT_EQ(m.Inked(), inkedNear) << "nothing drawn away from the stations";
    }

    db::Database job;
};

TEST_F(StationPlaceTest, FMSymbolCentresLandOnTheirProjectedPixels)
{
    job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    for (const Site& site : kSites) {
        FMStation_Type s;
        s.fac_callsign = site.call;
        s.service = "FM";
        s.offset_right = site.West();
        s.offset_up = site.North();
        s.station_class_num = 1;
        s.intl_class_num = -1;
        s.clear_207 = 2;   // short under the 73.207 analysis: red
        s.chan_adj = 0;
        stationlist::TableAppender row(job, QStringLiteral("tempdisplay"));
        row.AddNew();
        stationlist::FMStationToDBRec(s, row);
        row.Update();
    }
    modPanelState::Panel().gAnalysisFlags = 1;
    MapState().CCRange = true;
    // Twice: the second drawing lays down the kept stamps.
    for (int pass = 0; pass < 2; ++pass) {
        MapImage m(kW, kH, kScale);
        db::Cursor t(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid"));
        MapOverlays::DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
        ExpectSymbolsAtTheirPixels(m);
    }
}

TEST_F(StationPlaceTest, TVSymbolCentresLandOnTheirProjectedPixels)
{
    job.Exec(modStationList::TVCreateSql());
    for (const Site& site : kSites) {
        TVStation_Type s;
        s.fac_callsign = site.call;
        s.vsd_service = "TV";
        stationlist::TableAppender row(job, QStringLiteral("tempdisplay"));
        row.AddNew();
        stationlist::TVStationToDBRec(s, row);
        row.Update();
        job.Execute(QStringLiteral("UPDATE tempdisplay SET offset_right = ?1, offset_up = ?2 WHERE fac_callsign = ?3"),
                    site.West(), site.North(), QString::fromLatin1(site.call));
    }
    Globals().gProgramMode = 2;
    MapImage m(kW, kH, kScale);
    db::Cursor t(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid"));
    MapOverlays::DrawStationCenter(m.surface, t, m.width_km, m.height_km, kSff);
    ExpectSymbolsAtTheirPixels(m);
}

}  // namespace drawnplaces
