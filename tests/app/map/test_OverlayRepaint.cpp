// The overlay layers in the repaint's walks: which places draw under which
// analysis choices and map switches.
#include "app/map/modRepaint.h"

#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

using modRepaint::WalkKind;
using namespace modMapping;

namespace {

class OverlayRepaint : public maptest::OverlayTest {};

// Puts the seven layers under test in the first places of a drawing order, runs one walk and
// returns the ids the walk reports as drawn. The expected lists therefore keep the order of the
// ids array, not the order of the layer numbers.
std::vector<std::int32_t> Drawn(WalkKind kind, std::int32_t analysis, bool allFM, bool borders, bool duStudy)
{
    maptest::MapImage m(100, 100, 1'000'000);
    // The study switch is read from the stored settings, while the analysis, all-FM and borders
    // choices travel in the frame. It has to be stored before the walk starts.
    maptest::SetMap("Map", "gMapOptDUStudy", QLatin1String(duStudy ? "1" : "0"));
    modMapping::DrawOrder order;
    // The order has a fixed number of places; those not filled below must hold mlEmpty so that
    // they draw nothing.
    order.fill(mlEmpty);
    const std::int32_t ids[] = {mlStationCallsigns, mlPropagationLines, mlTV6Contours, mlTV6IntPoly,
                                mlSignalContours,   mlStationRings,     mlDesiredUndesired};
    for (std::size_t i = 0; i < std::size(ids); ++i)
        order[i] = ids[i];
    modRepaint::RepaintFrame f;
    f.P = m.surface;
    f.W = m.width_km;
    f.H = m.height_km;
    f.analysis = analysis;
    f.allFM = allFM;
    f.borders = borders;
    return modRepaint::Walk(kind, f, order);
}

TEST_F(OverlayRepaint, LayersDrawUnderTheirConditions)
{
    using V = std::vector<std::int32_t>;
    struct Case {
        WalkKind kind;
        std::int32_t analysis;
        bool allFM, borders, du;
        V drawn;
    };
    // The analysis value is a set of bits. On the TV map 1 brings the station rings, while 2 | 4 =
    // 6 brings the signal contours and no rings. The AM rows show that layers without a place on
    // that map stay away even with every choice on.
    const Case cases[] = {
        {WalkKind::FM, 0, false, true, false, V{mlStationCallsigns, mlPropagationLines}},
        {WalkKind::FM, 1 | 4 | 64, false, true, true,
         V{mlStationCallsigns, mlPropagationLines, mlTV6Contours, mlTV6IntPoly, mlSignalContours, mlStationRings,
           mlDesiredUndesired}},
        {WalkKind::FM, 2, true, false, true, V{mlStationCallsigns, mlPropagationLines}},  // all FM: no rings
        {WalkKind::TV, 2 | 4, false, true, false, V{mlStationCallsigns, mlPropagationLines, mlSignalContours}},
        {WalkKind::TV, 1, false, true, false, V{mlStationCallsigns, mlPropagationLines, mlStationRings}},
        {WalkKind::AM, 1 | 4 | 64, false, true, true, V{mlStationCallsigns, mlSignalContours}},
        {WalkKind::FMCloseUp, 1, false, false, true,
         V{mlStationCallsigns, mlPropagationLines, mlStationRings, mlDesiredUndesired}},
        {WalkKind::AMCloseUp, 4, false, true, true, V{mlStationCallsigns, mlSignalContours}},
        // The TV close-up's rings follow "Clearance" alone, as the TV map's.
        {WalkKind::TVCloseUp, 1, false, false, true,
         V{mlStationCallsigns, mlPropagationLines, mlStationRings, mlDesiredUndesired}},
        {WalkKind::TVCloseUp, 2 | 4, false, true, false, V{mlStationCallsigns, mlPropagationLines, mlSignalContours}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drawn(c.kind, c.analysis, c.allFM, c.borders, c.du), c.drawn)
            << static_cast<int>(c.kind) << " " << c.analysis;
}

}  // namespace

namespace {

// The white/gray layer: on the FM and TV maps under the borders switch while
// the study's row is on, drawn by whoever filled the hook.
TEST_F(OverlayRepaint, WhiteGrayLayerCallsItsHookUnderItsConditions)
{
    // The hook counts into this local variable by reference, so it must be taken out again before
    // the test returns.
    int calls = 0;
    modRepaint::Hooks().whiteGray = [&calls](modRepaint::RepaintFrame&) { ++calls; };
    struct Case {
        WalkKind kind;
        bool borders, study;
        int calls;
    };
    // From the third row on, each case changes one condition of a drawing case: borders off, study
    // off, or a walk that does not have the layer.
    const Case cases[] = {{WalkKind::FM, true, true, 1},  {WalkKind::TV, true, true, 1},
                          {WalkKind::FM, false, true, 0}, {WalkKind::FM, true, false, 0},
                          {WalkKind::AM, true, true, 0},  {WalkKind::FMCloseUp, true, true, 0}};
    for (const Case& c : cases) {
        calls = 0;
        maptest::MapImage m(100, 100, 1'000'000);
        maptest::SetMap("Map", "gMapOptWGStudy", QLatin1String(c.study ? "1" : "0"));
        modMapping::DrawOrder order;
        order.fill(mlEmpty);
        // The layer is alone in the order, so one walk can call the hook once at most.
        order[0] = mlWhiteGray;
        modRepaint::RepaintFrame f;
        f.P = m.surface;
        f.W = m.width_km;
        f.H = m.height_km;
        f.borders = c.borders;
        modRepaint::Walk(c.kind, f, order);
        EXPECT_EQ(calls, c.calls) << static_cast<int>(c.kind) << " " << c.borders << c.study;
    }
    // The hooks outlive the test; one left in place would write to a counter that no longer exists
    // at the next repaint that reaches it.
    modRepaint::Hooks().whiteGray = nullptr;
}

}  // namespace
