#pragma once
// The map overlay tests' fixture: the map state, the overlay inputs, the job
// control panel and the contour engine back to a fresh program, FM mode, the
// station marks set as start-up sets them.

#include "app/allocation/modPanelState.h"
#include "app/contours/ContourEngine.h"
#include "app/map/OverlayData.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "tests/app/map/MapTestSupport.h"

namespace maptest {

class OverlayTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        Fresh();
        Globals().gProgramMode = 0;
        Globals().gHiddenMark = QString(QChar(0xA4));
        Globals().gHighlightMark = QString(QChar(0xBB));
    }
    void TearDown() override
    {
        Fresh();
        MapTest::TearDown();
    }

private:
    static void Fresh()
    {
        ResetMapState();
        ResetOverlays();
        modPanelState::ResetPanelState();
        ResetContourEngine();
        maplabels::gPlacedLabels().clear();
    }
};

}  // namespace maptest
