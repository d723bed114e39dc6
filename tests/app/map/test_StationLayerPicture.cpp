// The station layer's picture against the same stations drawn the plain way,
// one symbol after another (a hatched disc through DrawFillCircle, then its
// call sign through PlaceLabelIfFree), so that no quicker way of drawing the
// layer can move a single pixel or label. The stations lie off-centre at
// fractional pixels, in several colours and kinds, overlap one another and
// run over the picture's edges.
#include "app/map/StationOverlay.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modMapColors.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modUtils.h"
#include "app/draw/modCircle.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using maptest::MapImage;

// A named namespace: the test sources are compiled together in batches.
namespace station_layer_picture {

constexpr double kScale = 1'000'000;

struct Row {
    const char* call;
    const char* service;
    double x, y;  // km west, km north of the centre
    std::int16_t chanAdj, clear207, clear215;
    double targetDistance;
};

// On a 400 x 300 picture at 1:1,000,000 (105.8 km by 79.4 km): a cluster of
// overlapping FM, TV and AM stations west of the centre, stations across
// every edge, a hidden and a highlighted one, an AM station too far for the
// AM range, and a few far apart.
std::vector<Row> Rows()
{
    return {
        {"WQRA", "FM", 12.37, 7.91, 0, 0, 1, 3},
        {"WQRB", "FM", 12.81, 7.64, 1, 1, 2, 3},    // on WQRA's label
        {"KQTV", "TV", 12.55, 8.12, 2, 2, 0, 3},    // under both
        {"KQAM", "AM", 13.02, 7.77, 0, 0, 0, 2},
        {"WQRC", "ED", 11.93, 8.48, 3, 2, 1, 3},
        {"WEDG", "FM", 52.61, -3.17, 0, 1, 1, 3},   // across the west edge
        {"WEDH", "FM", -52.71, 21.4, 0, 2, 2, 3},   // across the east edge
        {"KTOP", "TV", -7.33, 39.55, 1, 0, 0, 3},   // across the top
        {"KBOT", "AM", 31.9, -39.61, 0, 0, 0, 1},   // across the bottom
        {"WCOR", "FM", 52.5, -39.5, 2, 1, 0, 3},    // a corner
        {"\xC2\xA4WHID", "FM", -20.2, -11.6, 0, 1, 1, 3},
        {"\xC2\xBBWHIL", "FM", -20.9, -11.1, 0, 2, 0, 3},
        {"KFAR", "AM", -30.4, 17.2, 0, 0, 0, 500},  // beyond the AM range
        {"WLON", "FM", -3.61, -22.73, 1, 0, 2, 3},
        {"KLOW", "TV", 40.2, 25.9, 0, 1, 2, 3},
        {"  WPAD ", "FM", 0.13, 0.29, 0, 2, 1, 3},
        {"WOUT", "FM", 60.0, 2.0, 0, 1, 1, 3},      // outside: nothing
    };
}

bool IsFM(const std::string& s) { return s == "FM" || s == "ED"; }
bool IsTV(const std::string& s) { return s == "TV" || s == "TX" || s == "DT" || s == "CA"; }

class StationLayerPictureTest : public maptest::OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        job.Open(QStringLiteral(":memory:"));
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        for (const Row& r : Rows())
            Add(Station(r));
    }

    static FMStation_Type Station(const Row& r)
    {
        FMStation_Type s;
        s.fac_callsign = r.call;
        s.service = r.service;
        s.offset_right = r.x;
        s.offset_up = r.y;
        s.chan_adj = r.chanAdj;
        s.clear_207 = r.clear207;
        s.clear_215 = r.clear215;
        s.target_distance = r.targetDistance;
        s.station_class_num = 1;
        s.intl_class_num = -1;
        return s;
    }
    void Add(const FMStation_Type& s)
    {
        stationlist::TableAppender row(job, QStringLiteral("tempdisplay"));
        row.AddNew();
        stationlist::FMStationToDBRec(s, row);
        row.Update();
    }

    // The layer drawn symbol by symbol: FM and educational rows, then TV,
    // then AM, each inside the window, in the colour the layer gives it.
    static void DrawOneByOne(MapImage& m, double sff)
    {
        DrawSurface& t = *m.surface;
        maplabels::SetPBoxDefault(t);
        t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 1));
        t.DrawMode = vbCopyPen;
        t.FontTransparent = true;
        const double p = maplabels::PermittedOverlap();
        const bool ccRange = MapState().CCRange;
        const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
        for (int pass = 1; pass <= 3; ++pass) {
            for (const Row& r : Rows()) {
                const FMStation_Type s = Station(r);
                const QString call = QString::fromStdString(s.fac_callsign);
                if (!(std::abs(s.offset_right) < m.width_km / 2 && std::abs(s.offset_up) < m.height_km / 2))
                    continue;
                std::int32_t c = 0;
                double radius = 0.4 * sff;
                if (pass == 1) {
                    if (!IsFM(s.service) || call.contains(Globals().gHiddenMark))
                        continue;
                    c = MapOverlays::FMStationColor(s, ccRange, flags);
                    radius = 0.5 * sff;
                } else if (pass == 2) {
                    if (!IsTV(s.service))
                        continue;
                    c = MapOverlays::FMStationColor(s, ccRange, flags);
                } else {
                    if (s.service != "AM" || !MapState().AMon || !(s.target_distance < std::abs(t.ScaleWidth()) + 5))
                        continue;
                    c = modMapping::InvertColor(0xFFFFFF);  // white AM symbols on the white map
                }
                modCircle::DrawFillCircle(t, s.offset_right, s.offset_up, radius, c, vbDiagonalCross);
                if (!MapState().CallYes)
                    continue;
                t.ForeColor = c;
                QString label = call.trimmed();
                if (call.contains(Globals().gHighlightMark))
                    label = label.mid(1);
                MapTarget::PlaceLabelIfFree(m.surface, label, s.offset_right - radius, s.offset_up - radius, p);
            }
        }
    }

    struct Placed {
        QString text;
        float x1, y1;
        bool operator==(const Placed&) const = default;
    };
    static std::vector<Placed> TakeLabels()
    {
        std::vector<Placed> out;
        for (const auto& l : maplabels::gPlacedLabels())
            out.push_back({l->Text(), l->x1(), l->y1()});
        maplabels::gPlacedLabels().clear();
        return out;
    }

    db::Database job;
};

TEST_F(StationLayerPictureTest, LayerMatchesTheSymbolBySymbolDrawingPixelForPixel)
{
    struct Case {
        double sff;  // 1 mm of the map in km: symbols of about 4 and 20 pixels across
        bool ccRange;
        std::int32_t flags;
        bool calls;
        double permittedOverlap;
    };
    const Case cases[] = {
        {1.0, true, 1, true, 1.0},
        {5.3, true, 2, true, 1.0},
        {2.7, false, 1, true, 0.6},
        {1.0, true, 6, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sff " << c.sff << " ccRange " << c.ccRange << " flags " << c.flags
                                        << " calls " << c.calls << " overlap " << c.permittedOverlap);
        MapState().AMon = true;
        MapState().CCRange = c.ccRange;
        MapState().CallYes = c.calls;
        modPanelState::Panel().gAnalysisFlags = c.flags;
        maptest::SetMap("Map", "PermLabelOverlap", QString::number(c.permittedOverlap));

        MapImage layer(400, 300, kScale);
        db::Cursor table(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid"));
        MapOverlays::DrawStationCenter(layer.surface, table, layer.width_km, layer.height_km, c.sff);
        const std::vector<Placed> layerLabels = TakeLabels();

        MapImage plain(400, 300, kScale);
        DrawOneByOne(plain, c.sff);
        const std::vector<Placed> plainLabels = TakeLabels();

        int differ = 0;
        QString first;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (layer.Pixel(x, y) != plain.Pixel(x, y)) {
                    if (differ++ == 0)
                        first = QStringLiteral("%1,%2").arg(x).arg(y);
                }
        EXPECT_EQ(differ, 0) << "first at " << first.toStdString();
        EXPECT_EQ(layerLabels, plainLabels);
        // The picture holds the symbols and a fair share of the call signs
        // in several colours, so that an empty layer cannot pass.
        EXPECT_GT(plain.Inked(), c.calls ? 400 : 60);
        if (c.calls) {
            EXPECT_GE(plainLabels.size(), 8u);
            EXPECT_LT(plainLabels.size(), 15u);  // some call signs give way
        }
    }
}

// The FM map is repainted at one view again and again, and its symbols are
// then laid down from what the first repaints drew: every repaint, on any
// background, must still match the symbol-by-symbol drawing, and a change of
// picture size in between must not bring back symbols of the other size.
TEST_F(StationLayerPictureTest, RepaintsAtOneViewMatchTheSymbolBySymbolDrawing)
{
    MapState().AMon = true;
    MapState().CCRange = true;
    MapState().CallYes = true;
    modPanelState::Panel().gAnalysisFlags = 1;
    maptest::SetMap("Map", "PermLabelOverlap", QStringLiteral("1"));
    // Stripes of several colours under the layer, so that a symbol laid down
    // whole (its unhatched pixels included) or off by a pixel shows.
    const auto striped = [](MapImage& m) {
        const QColor colours[] = {QColor(250, 240, 200), QColor(20, 90, 160), QColor(255, 255, 255),
                                  QColor(0, 128, 0), QColor(0, 0, 255)};
        for (int x = 0; x < m.image.width(); x += 3)
            m.surface->Painter().fillRect(QRect(x, 0, 3, m.image.height()), colours[(x / 3) % 5]);
    };
    const struct {
        int w, h;
        double sff;
        bool ccRange;  // the other colours at the same places
    } rounds[] = {{400, 300, 1.0, true},  {400, 300, 1.0, true},  {400, 300, 1.0, true},
                  {400, 300, 1.0, true},  {401, 300, 1.0, true},  {400, 300, 2.7, true},
                  {400, 300, 2.7, true},  {400, 300, 2.7, true},  {400, 300, 1.0, false},
                  {400, 300, 1.0, false}, {400, 300, 1.0, false}, {400, 300, 1.0, true}};
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(testing::Message() << "round " << round++ << " " << r.w << " px, sff " << r.sff << " ccRange "
                                        << r.ccRange);
        MapState().CCRange = r.ccRange;
        MapImage layer(r.w, r.h, kScale);
        striped(layer);
        db::Cursor table(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid"));
        MapOverlays::DrawStationCenter(layer.surface, table, layer.width_km, layer.height_km, r.sff);
        const std::vector<Placed> layerLabels = TakeLabels();

        MapImage plain(r.w, r.h, kScale);
        striped(plain);
        DrawOneByOne(plain, r.sff);
        const std::vector<Placed> plainLabels = TakeLabels();

        int differ = 0;
        QString first;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                if (layer.Pixel(x, y) != plain.Pixel(x, y) && differ++ == 0)
                    first = QStringLiteral("%1,%2").arg(x).arg(y);
        EXPECT_EQ(differ, 0) << "first at " << first.toStdString();
        EXPECT_EQ(layerLabels, plainLabels);
    }
}

}  // namespace station_layer_picture
