/*
 * Checks the panel's lists: which rows a list gets in a given mode, how ticks on those rows are
 * kept, and what a refill throws away. PanelRows builds the rows from a list and a mode, and
 * fillList hands them to the state that Panel() returns, where the ticks and the analysis and
 * underlay choices also live. That state outlasts a single test, so the tests that touch it call
 * ResetPanelState first; the one that only reads rows does not.
 */
#include "app/allocation/modPanelState.h"

#include <gtest/gtest.h>

using modPanelState::PanelList;

TEST(PanelState, RowsPerModeFixThePositionsReadersRelyOn)
{
    struct Case {
        PanelList list;
        int mode;
        int row;
        const char* text;
        int count;
    };
    // Rows count from 0, so "Clearance" at row 7 of 8 is the end of its list.
    const Case cases[] = {
        {PanelList::LbAnalysisA, 0, 6, "Field Measurements", 8},
        {PanelList::LbAnalysisA, 1, 1, "Field Measurements", 4},
        {PanelList::LbAnalysisA, 2, 7, "Clearance", 8},
        {PanelList::lbVectorB, 0, 4, "NCE Scan", 5},
        {PanelList::lbVectorB, 2, 3, "User", 4},
        {PanelList::lbVectorD, 2, 5, "LM Zones", 6},
        {PanelList::lbVectorD, 1, 4, "Runways", 5},
        {PanelList::LbUnderlayA, 1, 1, "User", 2},
        {PanelList::LbUnderlayA, 2, 2, "Coverage", 3},
        {PanelList::LbAffected1, 0, 6, "Temp Auth.", 7},
        {PanelList::LbAffected1, 2, 9, "ALL Records", 10},
        {PanelList::LbAffected1, 1, 8, "User Defined", 9},
        {PanelList::LbAffected2, 0, 6, "All FM", 9},
        {PanelList::LbAffected2, 1, 10, "Undefined", 11},
        {PanelList::LbAffected2, 2, 8, "15th Adjacent", 9},
    };
    for (const auto& c : cases) {
        const auto rows = modPanelState::PanelRows(c.list, c.mode);
        EXPECT_EQ(rows.size(), c.count) << c.text;
        // at() needs a valid index, so a list that is too short ends the test here, before the
        // read.
        ASSERT_GT(rows.size(), c.row);
        EXPECT_EQ(rows.at(c.row), QString::fromUtf8(c.text));
    }
}

TEST(PanelState, RowSelectionOutsideTheListIsOffAndIgnored)
{
    modPanelState::ResetPanelState();
    auto& p = modPanelState::Panel();
    p.fillList(PanelList::lbVectorA, modPanelState::PanelRows(PanelList::lbVectorA, 0));
    p.setRowSelected(PanelList::lbVectorA, 2, true);
    // A write past the end is dropped, and reading that row back, like reading row -1, gives off
    // instead of an error.
    p.setRowSelected(PanelList::lbVectorA, 9, true);
    EXPECT_TRUE(p.rowSelected(PanelList::lbVectorA, 2));
    EXPECT_FALSE(p.rowSelected(PanelList::lbVectorA, 9));
    EXPECT_FALSE(p.rowSelected(PanelList::lbVectorA, -1));
    // The rows filled in are the same as before, yet the tick on row 2 goes: a tick belongs to one
    // filling, not to the row's text.
    p.fillList(PanelList::lbVectorA, modPanelState::PanelRows(PanelList::lbVectorA, 0));
    EXPECT_FALSE(p.rowSelected(PanelList::lbVectorA, 2));
}

TEST(PanelState, RefillingAListDropsTheChoicesItsTicksMade)
{
    using namespace modPanelState;
    struct Case {
        PanelList list;
        int mode;
        bool analysisCleared;
        bool underlayCleared;
    };
    const Case cases[] = {
        {PanelList::LbAnalysisA, 0, true, false},  {PanelList::LbAnalysisA, 2, true, false},
        {PanelList::LbUnderlayA, 2, false, true},  {PanelList::LbUnderlayB, 1, false, true},
        {PanelList::LbAnalysisB, 0, false, false}, {PanelList::LbAffected1, 0, false, false},
    };
    for (const auto& c : cases) {
        ResetPanelState();
        auto& p = Panel();
        // A previous job's ticks: contours with 73.215, coverage lines, the terrain underlay.
        p.gAnalysisFlags = kAnalysisContours | kAnalysis215 | kAnalysisCoverage;
        p.gCoverageMode = 1;
        p.gUnderlaySel = kUnderlayTerrain;
        p.fillList(c.list, PanelRows(c.list, c.mode));
        // The flags and the coverage mode are cleared together, the underlay choice separately;
        // LbAnalysisB and LbAffected1 leave all three as they were set.
        EXPECT_EQ(p.gAnalysisFlags, c.analysisCleared ? 0 : kAnalysisContours | kAnalysis215 | kAnalysisCoverage)
            << ListName(c.list).toStdString();
        EXPECT_EQ(p.gCoverageMode, c.analysisCleared ? 0 : 1) << ListName(c.list).toStdString();
        EXPECT_EQ(p.gUnderlaySel, c.underlayCleared ? kUnderlayNone : kUnderlayTerrain) << ListName(c.list).toStdString();
    }
}
