// The studies' hooks as the program wires them.
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/shell/Registrations.h"
#include "app/studies/StudyHooks.h"

#include <gtest/gtest.h>

namespace {

using modPanelState::Panel;
using modPanelState::PanelList;

TEST(StudiesRegistration, ClosingTheDUCalculatorClearsThePanelRow)
{
    ResetGlobals();
    modPanelState::ResetPanelState();
    ResetStudyHooks();
    RegisterStudies();
    ASSERT_TRUE(StudyHooks().duClosed);
    Panel().fillList(PanelList::LbAnalysisB, {"a", "b", "c", "d", "e", "White/Gray", "Desired/Undesired"});
    Panel().setRowSelected(PanelList::LbAnalysisB, 6, true);
    Panel().setRowSelected(PanelList::LbAnalysisB, 5, true);
    StudyHooks().duClosed();
    EXPECT_FALSE(Panel().rowSelected(PanelList::LbAnalysisB, 6));
    EXPECT_TRUE(Panel().rowSelected(PanelList::LbAnalysisB, 5));
    ResetStudyHooks();
    modPanelState::ResetPanelState();
}

}  // namespace
