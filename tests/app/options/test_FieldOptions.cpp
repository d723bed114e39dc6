/*
 * Drives the dialog that picks which table columns are shown and in what order, using a
 * five-column station table put in place of the real one. The fixture sets the program mode, the
 * calling form and the table before a test builds a dialog, because the dialog reads them as it is
 * built. Tests then select rows, click buttons by number, and compare the two lists. Edits stay in
 * the lists until Apply or OK writes them to the table, so the table is checked apart from the
 * lists.
 */
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/database/SearchFields.h"
#include "app/jobview/modStationTables.h"
#include "app/options/frmOptionsFields.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// The values index the dialog's cmdButton array and are the argument of cmdButton_Click, so their
// order must match the dialog's: Apply is 0, SelectHidden is 10.
enum Button { Apply, Cancel, OK, MoveDown, MoveUp, Remove, Add, ClearShown, SelectShown, ClearHidden, SelectHidden };

// A small station table of our own: five columns, three shown.
std::vector<DispField_Type> Fixture()
{
    std::vector<DispField_Type> t;
    // Call and Freq start shown, with orders 0 and 1. The hidden rows carry order 0 too, so the
    // number counts only where the flag is true.
    const std::tuple<const char*, bool, int> rows[] = {
        {"Call", true, 0}, {"Ant AGL", false, 0}, {"ARN", false, 0}, {"Freq", true, 1}, {"73-215", false, 0}};
    for (const auto& [caption, disp, ordr] : rows) {
        DispField_Type f;
        f.Caption = QString::fromLatin1(caption);
        f.FieldName = f.Caption.toLower();
        f.Disp = disp;
        f.DispOrdr = ordr;
        f.ColWidth = 1200;
        t.push_back(f);
    }
    return t;
}

// Rows are positions in the list as displayed, not in the table. The old selection goes first, so
// only the given rows are selected; each must exist, as item() gives null beyond the end.
void Select(QListWidget* l, std::initializer_list<int> rows)
{
    l->clearSelection();
    for (int r : rows)
        l->item(r)->setSelected(true);
}

class FieldOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals().gProgramMode = ModeFM;
        Globals().gCallingForm = QStringLiteral("frmDispJobMap");
        stationtables::ResetColumnTables();
        stationtables::gMapDispFields() = Fixture();
        fieldoptions::RefreshGrids() = [this](int mode, bool station) { refreshed.emplace_back(mode, station); };
    }
    void TearDown() override
    {
        // The hook captured the fixture's this, so it has to go before the fixture is destroyed.
        fieldoptions::RefreshGrids() = nullptr;
        stationtables::ResetColumnTables();
        searchfields::ResetSearchFields();
        ResetGlobals();
    }
    std::vector<std::pair<int, bool>> refreshed;
};

}  // namespace

TEST_F(FieldOptionsTest, StationCallerShowsItsTableWithTheHiddenListSortedByCode)
{
    frmOptionsFields f;
    EXPECT_EQ(f.TabStrip1->currentIndex(), 1);
    EXPECT_EQ(f.Shown(), QStringList({"Call", "Freq"}));
    // Sorting by character code puts digits before letters and capitals before small letters: the
    // R of "ARN" comes before the n of "Ant AGL".
    EXPECT_EQ(f.Hidden(), QStringList({"73-215", "ARN", "Ant AGL"}));
    EXPECT_FALSE(f.cmdButton[Apply]->isEnabled());   // only a main-window caller starts with Apply
}

TEST_F(FieldOptionsTest, OkWritesTheListOrderAndCancelWritesNothing)
{
    {
        frmOptionsFields f;
        Select(f.List_notdisp, {0, 2});   // "73-215", "Ant AGL"
        f.cmdButton_Click(Add);
        EXPECT_EQ(f.Shown(), QStringList({"Call", "Freq", "73-215", "Ant AGL"}));
        Select(f.List_disp, {0});
        f.cmdButton_Click(Remove);
        EXPECT_EQ(f.Hidden(), QStringList({"ARN", "Call"}));
        f.cmdButton_Click(Cancel);
        EXPECT_TRUE(Globals().gCallingForm.isEmpty());
    }
    // A reference, so the checks after OK further down see the table as written by then.
    const auto& t = stationtables::gMapDispFields();
    EXPECT_TRUE(t[0].Disp);
    EXPECT_FALSE(t[4].Disp);
    EXPECT_TRUE(refreshed.empty());

    // Cancel emptied the caller, and an empty caller opens the first tab, so it is named again
    // before the next dialog.
    Globals().gCallingForm = QStringLiteral("frmDispJobMap");
    frmOptionsFields f;
    Select(f.List_notdisp, {0});   // "73-215"
    f.cmdButton_Click(Add);
    Select(f.List_disp, {2});
    f.cmdButton_Click(MoveUp);
    // The second click selects nothing anew: the selection has to travel with the row for it to go
    // from 2 to 1 to 0.
    f.cmdButton_Click(MoveUp);
    EXPECT_EQ(f.Shown(), QStringList({"73-215", "Call", "Freq"}));
    f.cmdButton_Click(OK);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(t[4].Disp);
    EXPECT_EQ(t[4].DispOrdr, 0);
    EXPECT_EQ(t[0].DispOrdr, 1);
    EXPECT_EQ(t[3].DispOrdr, 2);
    EXPECT_EQ(t[4].ColWidth, 1200);   // untouched
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0], std::make_pair(static_cast<int>(ModeFM), true));
}

TEST_F(FieldOptionsTest, BlocksMoveTogetherAndStopAtTheEnds)
{
    auto& t = stationtables::gMapDispFields();
    for (size_t i = 0; i < t.size(); ++i) {
        t[i].Disp = true;
        t[i].DispOrdr = static_cast<int>(i);
    }
    struct Case {
        Button button;
        std::initializer_list<int> rows;
        QStringList after;
    };
    const QStringList start = {"Call", "Ant AGL", "ARN", "Freq", "73-215"};
    // In the first two cases one selected row is already at the end, so the whole selection stays,
    // row 2 or 3 included. In the last, rows 0 and 1 pass "ARN" as a block while row 3 changes
    // places with "73-215".
    const Case cases[] = {{MoveUp, {0, 2}, start},
                          {MoveDown, {3, 4}, start},
                          {MoveUp, {1, 3}, {"Ant AGL", "Call", "Freq", "ARN", "73-215"}},
                          {MoveDown, {0, 1, 3}, {"ARN", "Call", "Ant AGL", "73-215", "Freq"}}};
    for (const Case& c : cases) {
        frmOptionsFields f;
        Select(f.List_disp, c.rows);
        f.cmdButton_Click(c.button);
        EXPECT_EQ(f.Shown(), c.after);
    }
}

TEST_F(FieldOptionsTest, AGapInTheOrderNumbersLosesNoColumn)
{
    auto& t = stationtables::gMapDispFields();
    t[0].DispOrdr = 0;
    t[3].DispOrdr = 5;   // gap after 0
    t[2].Disp = true;
    t[2].DispOrdr = 5;   // shares a number
    frmOptionsFields f;
    // The two columns numbered 5 keep their table order, "ARN" before "Freq". Apply then renumbers
    // the list without gaps, from 0, 5, 5 to 0, 1, 2.
    EXPECT_EQ(f.Shown(), QStringList({"Call", "ARN", "Freq"}));
    f.cmdButton_Click(Apply);
    EXPECT_EQ(t[0].DispOrdr, 0);
    EXPECT_EQ(t[2].DispOrdr, 1);
    EXPECT_EQ(t[3].DispOrdr, 2);
    EXPECT_TRUE(t[3].Disp);
}

TEST_F(FieldOptionsTest, RemovingEveryColumnDisablesApplyAndOk)
{
    frmOptionsFields f;
    f.cmdButton_Click(SelectShown);
    f.cmdButton_Click(Remove);
    EXPECT_EQ(f.List_disp->count(), 0);
    EXPECT_FALSE(f.cmdButton[Apply]->isEnabled());
    EXPECT_FALSE(f.cmdButton[OK]->isEnabled());
}

TEST_F(FieldOptionsTest, CallersChooseTheTabOrCloseTheDialog)
{
    struct Case {
        const char* caller;
        int mode;
        bool valid;
        int tab;
    };
    const Case cases[] = {{"frmMain", ModeFM, true, 0}, {"", ModeTV, true, 0}, {"frmDispJob", ModeAM, true, 1},
                          {"frmDispAMData", ModeFM, false, 0}};
    for (const Case& c : cases) {
        Globals().gCallingForm = QString::fromLatin1(c.caller);
        Globals().gProgramMode = c.mode;
        frmOptionsFields f;
        EXPECT_EQ(f.Valid(), c.valid) << c.caller;
        if (c.valid) {
            EXPECT_EQ(f.TabStrip1->currentIndex(), c.tab) << c.caller;
        }
    }
    Globals().gProgramMode = ModeTV;
    Globals().gCallingForm = QStringLiteral("frmMain");
    frmOptionsFields f;
    // The sum of both lists does not depend on which columns start out shown.
    EXPECT_EQ(f.List_disp->count() + f.List_notdisp->count(), 92);
}
