// The FM contour manager window: the grid, the record commands, the groups,
// the multiple edit and the translator buttons.
#include "ManagerFixture.h"

#include "app/allocation/ModInHouseTools.h"
#include "app/contours/ContourStore.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "tests/integration/StoredPowerColumns.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

using namespace mtest;

// Captions come back in strip order, so comparing the list checks where each group stands as well
// as its name.
QStringList ManagerTest::Tabs(const frmContour& f) const
{
    QStringList out;
    for (int i = 0; i < f.TabStrip1->count(); ++i)
        out << f.TabStrip1->tabText(i);
    return out;
}

namespace {

// Rows count from 1, as SelectRows and gContourIndex do, while columns count from 0: Cell(f, 1, 4)
// reads item(0, 4). A missing item reads as an empty string, so an expected "" cannot tell an
// absent item from a blank one.
QString Cell(const frmContour& f, int row, int col)
{
    const QTableWidgetItem* it = f.MSFlexGrid1->item(row - 1, col);
    return it ? it->text() : QString();
}

}  // namespace

// A contour's name (a call sign from the station database, or the user's)
// shows in its row, and a group's on its tab, with its control and format
// characters by code and, where it needs it, isolated.
TEST_F(ManagerTest, NamesInRowsAndTabsShowAsTheyAre)
{
    // U+2068 opens a first strong isolate and U+2069 closes it. Text between them takes its
    // direction from its own first strong letter and leaves the text around it alone.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    auto g = std::make_shared<ContourGroup>();
    g->Name = QStringLiteral("\u05D0\u05D6\u05D5\u05E8 1");
    // The group goes straight into the collection and before Load, so its tab lands after
    // "Deleted". Groups made through the menu are put in front of "Deleted" instead, as
    // AddRenameRemoveGroups shows.
    ContourEngine().gContourGroups.Add(g, g->Name);
    struct Case {
        QString name, cell;
    };
    // A control or format character becomes its code in angle brackets, so a tab reads <U+0009>,
    // and such a name is isolated even when its letters are all Latin. Plain "KPLN" must come
    // through with nothing added.
    const Case cases[] = {
        {QStringLiteral("\u05E7\u05D5\u05DC-FM"), fsi + QStringLiteral("\u05E7\u05D5\u05DC-FM") + pdi},
        {QStringLiteral("K\u202E06"), fsi + QStringLiteral("K<U+202E>06") + pdi},
        {QStringLiteral("Site\tB"), fsi + QStringLiteral("Site<U+0009>B") + pdi},
        {QStringLiteral("KPLN"), QStringLiteral("KPLN")},
    };
    int key = 0;
    for (const Case& c : cases)
        g->PutInGroup(Rec(c.name, ++key, 60));
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Tabs(*f),
              (QStringList{"Group_1", "A", "Deleted", fsi + QStringLiteral("\u05D0\u05D6\u05D5\u05E8 1") + pdi}));
    // Choosing the tab makes its group current and refills the grid. Index 3 is the group added
    // above.
    f->TabStrip1->setCurrentIndex(3);
    QCoreApplication::processEvents();
    ASSERT_EQ(f->MSFlexGrid1->rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 1; row <= static_cast<int>(std::size(cases)); ++row)
        EXPECT_EQ(Cell(*f, row, 0), cases[row - 1].cell) << row;
}

TEST_F(ManagerTest, RefusesToLoadWithoutJobMap)
{
    // The window depends on the job map being listed as loaded. With that entry gone Load returns
    // null, and it must not leave its own name on the form list either.
    modUtilForm::UpdateFormList("frmDispJobMap", "unload");
    EXPECT_EQ(frmContour::Load(), nullptr);
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmContour"));
}

TEST_F(ManagerTest, GridShowsTheCurrentGroup)
{
    // After the name, Rec takes the station key, the level in dBu, the display code that ends up
    // in Visible, and the terrain code that ends up in Tres.
    Fill("Group_1", {Rec("K60", 1, 60, -1, 4), Rec("K54", 2, 54, 10, 1, 41), Rec("K40", 3, 40, 11, 2, 42)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Tabs(*f), (QStringList{"Group_1", "A", "Deleted"}));
    ASSERT_EQ(f->MSFlexGrid1->rowCount(), 3);
    EXPECT_EQ(Cell(*f, 1, 0), "K60");
    EXPECT_EQ(Cell(*f, 2, 0), "K54");
    EXPECT_EQ(Cell(*f, 3, 0), "K40");
    EXPECT_EQ(Cell(*f, 1, 2), "60.0");
    EXPECT_EQ(f->MSFlexGrid1->horizontalHeaderItem(2)->text(), "dBu");

    // Field strength in mV/m is 10^((dBu - 60) / 20). So 60 dBu shows as 1.00, 54 dBu as 0.501
    // rounded to 0.50, and 40 dBu as 0.10.
    f->optFieldU_Click(1);
    EXPECT_EQ(f->FieldUnits(), 1);
    // The unit can also be read without a window at hand, and both ways must agree after the
    // click.
    EXPECT_EQ(frmContour::CurrentFieldUnits(), 1);
    EXPECT_EQ(f->MSFlexGrid1->horizontalHeaderItem(2)->text(), "mV/m");
    EXPECT_EQ(Cell(*f, 1, 2), "1.00");
    EXPECT_EQ(Cell(*f, 2, 2), "0.50");
    EXPECT_EQ(Cell(*f, 3, 2), "0.10");

    // Tres 4 has no label; 1 and 2 have theirs.
    EXPECT_EQ(Cell(*f, 1, 3), "");
    EXPECT_EQ(Cell(*f, 2, 3), "NGDC-30");
    EXPECT_EQ(Cell(*f, 3, 3), "USGS-03");
    // The state column.
    EXPECT_EQ(Cell(*f, 1, 4), "");
    // Display code -1 is an ordinary shown contour: bold name and no text in the state column.
    EXPECT_TRUE(f->MSFlexGrid1->item(0, 0)->font().bold());
    EXPECT_EQ(Cell(*f, 2, 4), "HAT ERROR");
    // The items count from 0, so item(1, 4) is the state cell of grid row 2. Code 10 leaves it
    // white, while code 11 in the next row has it red.
    EXPECT_EQ(f->MSFlexGrid1->item(1, 4)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(Cell(*f, 3, 4), "Rule ERROR");
    EXPECT_EQ(f->MSFlexGrid1->item(2, 4)->background().color(), QColor(255, 0, 0));

    // An empty group: the heading row and one empty row.
    f->TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(ContourEngine().gContourGroup->Name, "A");
    // An empty group and a group with one record both give a row count of 1, so the count alone
    // does not tell them apart. The blank name cell does.
    EXPECT_EQ(f->MSFlexGrid1->rowCount(), 1);
    EXPECT_EQ(Cell(*f, 1, 0), "");
}

// The groups are filled in while the window is still hidden: once shown, the
// tab strip is as high as its tabs and the grid starts below it (it opened
// zero pixels high, the groups out of sight).
TEST_F(ManagerTest, OpensWithItsGroupTabsInSight)
{
    Fill("Group_1", {Rec("K60", 1, 60, -1, 4), Rec("K54", 2, 54, 10, 1, 41)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    f->show();
    // Qt posts layout requests to the event loop, so the geometry read below is settled only after
    // the events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(Tabs(*f), (QStringList{"Group_1", "A", "Deleted"}));
    // The height is compared with the hint just below, and two zeros would pass that comparison,
    // so the hint itself must first be above zero.
    EXPECT_GT(f->TabStrip1->sizeHint().height(), 0);
    EXPECT_EQ(f->TabStrip1->height(), f->TabStrip1->sizeHint().height());
    // QRect::bottom() is the last pixel row inside the rectangle, that is y + height - 1. A grid
    // placed directly below the strip therefore starts one pixel past it.
    EXPECT_GE(f->MSFlexGrid1->y(), f->TabStrip1->geometry().bottom());
}

TEST_F(ManagerTest, EveryColumnOpensAsWideAsItsCaptionAndCells)
{
    // One long name is there so that a cell, and not just a caption, can decide a column's width.
    Fill("Group_1", {Rec("Protected K54 Lakeside", 1, 54, 10, 1), Rec("K40", 2, 40, 11, 2)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    // The header has a font of its own, so captions are measured with it and not with the grid's
    // font.
    const QFontMetrics heads(f->MSFlexGrid1->horizontalHeader()->font());
    for (int c = 0; c < f->MSFlexGrid1->columnCount(); ++c) {
        const int w = f->MSFlexGrid1->columnWidth(c);
        if (const QTableWidgetItem* h = f->MSFlexGrid1->horizontalHeaderItem(c)) {
            EXPECT_GT(w, heads.horizontalAdvance(h->text())) << c;
        }
        for (int r = 0; r < f->MSFlexGrid1->rowCount(); ++r) {
            const QTableWidgetItem* it = f->MSFlexGrid1->item(r, c);
            if (!it)
                continue;
            // An item without a font role returns a default QFont from font(), not the font the
            // table draws it with. Only items that carry their own font, such as the bold and
            // italic names, are measured with it.
            const QFontMetrics own(it->data(Qt::FontRole).isValid() ? it->font() : f->MSFlexGrid1->font());
            // The width must be strictly greater than the text, since a cell exactly as wide as
            // its text leaves no room for margins.
            EXPECT_GT(w, own.horizontalAdvance(it->text())) << r << "," << c << " " << it->text().toStdString();
        }
    }
}

TEST_F(ManagerTest, MarksByDisplayCode)
{
    struct Case {
        std::int16_t visible;
        bool bold, italic;
        bool white;
        const char* text;
    };
    // Shown and hidden codes come in pairs: -1 with 0, -13000 with -13001, and 12 with -12. Hidden
    // codes are italic, error codes above zero are neither bold nor italic, and -999 is italic on
    // white.
    const Case cases[] = {{-1, true, false, false, ""},         {-13000, true, false, false, ""},
                          {0, false, true, false, "Hidden"},     {-13001, false, true, false, "Hidden"},
                          {-12, false, true, false, "Hidden"},   {12, false, false, false, "Antenna ERROR"},
                          {-999, false, true, true, "ERROR!"},   {10, false, false, true, "HAT ERROR"}};
    // The colour is unlike white in every channel, so the check below tells a cell painted in the
    // contour's colour from one left white.
    const std::int32_t colour = RGB(1, 2, 3);
    for (const Case& c : cases) {
        const contourmgr::RowMark m = contourmgr::MarkOf(c.visible, colour);
        EXPECT_EQ(m.bold, c.bold) << c.visible;
        EXPECT_EQ(m.italic, c.italic) << c.visible;
        EXPECT_EQ(m.back, c.white ? vbWhite : colour) << c.visible;
        EXPECT_EQ(m.text, QString::fromLatin1(c.text)) << c.visible;
    }
    // A code outside the table still gets a label, "ERROR". Code 4, which has no label of its own,
    // shows as an empty cell in GridShowsTheCurrentGroup.
    EXPECT_EQ(contourmgr::TerrainLabel(-1), "ERROR");
    EXPECT_EQ(contourmgr::TerrainLabel(9), "SRTM-01");
}

TEST_F(ManagerTest, HideHighlightDeleteCopyPaste)
{
    // The five rows cover the states that Hide/Show treats differently: -1 twice, -13000, 11 and
    // -999.
    Fill("Group_1", {Rec("R1", 1, 60, -1, 1, 40), Rec("R2", 2, 60, -1, 1, 41), Rec("R3", 3, 60, -13000, 1, 42),
                     Rec("R4", 4, 60, 11, 1, 43), Rec("R5", 5, 60, -999, 1, 44)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    // This is a copy of the whole list, taken before the first command, so the IDs can be compared
    // after highlighting has changed them twice.
    const auto before = ContourEngine().gContours;

    f->SelectRows(1, 1);
    // The mouse-down is what enables or disables the menu entries for the current selection and
    // buffer, so it has to come before the entries are checked.
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    EXPECT_TRUE(f->mnuContourHide->isEnabled());
    EXPECT_FALSE(f->mnuContourPaste->isEnabled());
    f->mnuContourHide_Click();
    EXPECT_EQ(Group("Group_1")->Records()[0].Visible, 0);   // the map leaves 0 undrawn
    EXPECT_EQ(Cell(*f, 1, 4), "Hidden");
    EXPECT_TRUE(f->MSFlexGrid1->item(0, 0)->font().italic());
    // Hiding alone does not count as a change to the job. The delete further down does.
    EXPECT_FALSE(JobFiles().gJobChanged);

    // Highlight twice on a range gives the IDs back.
    f->SelectRows(1, 3);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    f->mnuContourHighlight_Click();
    // Highlighting adds an asterisk to the name part of the ID, and the second pass takes it off
    // again. Row 1 is hidden at this point and must come through both passes as well.
    EXPECT_EQ(ContourName(Group("Group_1")->Records()[1].ID), "R2*");
    f->SelectRows(1, 3);
    f->mnuContourHighlight_Click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Group("Group_1")->Records()[static_cast<std::size_t>(i)].ID, before[static_cast<std::size_t>(i)].ID);

    // Hide/Show toggles each state by itself; -999 stays.
    f->SelectRows(3, 5);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    // Row 3 goes from -13000 to -13001 and row 4 from 11 to -11, each by its own rule, so one
    // click on a mixed range does not force a common state on it.
    f->mnuContourHide_Click();
    EXPECT_EQ(Group("Group_1")->Records()[2].Visible, -13001);
    EXPECT_EQ(Group("Group_1")->Records()[3].Visible, -11);
    EXPECT_EQ(Group("Group_1")->Records()[4].Visible, -999);

    // Rows 2-4 go to "Deleted" as 4, 3, 2.
    f->SelectRows(2, 4);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    // The second iterator is exclusive, so begin + 1 to begin + 4 takes rows 2, 3 and 4. They are
    // copied now because the delete removes them from this list.
    const auto moved = std::vector<FMContourInfo>(ContourEngine().gContours.begin() + 1,
                                                  ContourEngine().gContours.begin() + 4);
    EXPECT_TRUE(f->KeyDown(Qt::Key_Delete, Qt::NoModifier));
    // Outside "Deleted" a delete only moves records, so no question is asked.
    EXPECT_EQ(msg->asked().size(), 0u);
    ASSERT_EQ(Group("Deleted")->Count(), 3);
    // Working from the last row up keeps the numbers of the rows still to be moved valid. It also
    // leaves the records in "Deleted" in reverse order.
    EXPECT_EQ(ContourName(Group("Deleted")->Records()[0].ID), "R4");
    EXPECT_EQ(ContourName(Group("Deleted")->Records()[1].ID), "R3");
    EXPECT_EQ(ContourName(Group("Deleted")->Records()[2].ID), "R2");
    EXPECT_EQ(Group("Group_1")->Count(), 2);
    EXPECT_EQ(f->MSFlexGrid1->rowCount(), 2);
    EXPECT_TRUE(JobFiles().gJobChanged);

    // In "Deleted": copy all three back, unchanged.
    f->TabStrip1->setCurrentIndex(2);
    ASSERT_EQ(ContourEngine().gContourGroup->Name, "Deleted");
    f->SelectRows(1, 3);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    EXPECT_TRUE(f->KeyDown(Qt::Key_C, Qt::ControlModifier));
    // Delete in "Deleted" asks first; Cancel removes nothing.
    msg->QueueAnswer(vbCancel);
    // The answer has to be queued before the command runs, because the box is answered while the
    // command is under way.
    f->mnuContourDelete_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, "Delete Contours?");
    EXPECT_EQ(Group("Deleted")->Count(), 3);

    // The buffer must survive the change of tab. The mouse-down that follows enables Paste, now
    // that something has been copied.
    f->TabStrip1->setCurrentIndex(0);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    EXPECT_TRUE(f->mnuContourPaste->isEnabled());
    f->mnuContourPaste_Click();
    const auto& g1 = Group("Group_1")->Records();
    // Two records were left after the delete, and three come back from the buffer.
    ASSERT_EQ(g1.size(), 5u);
    // Each pasted record comes back with its ID, display code and everything else.
    for (const FMContourInfo& m : moved) {
        // The records are looked up by ID, so the check does not depend on the order in which
        // Paste files them.
        const auto it = std::find_if(g1.begin(), g1.end(), [&](const FMContourInfo& r) { return r.ID == m.ID; });
        ASSERT_NE(it, g1.end());
        EXPECT_TRUE(CompareContourStationType(*it, m));
        EXPECT_EQ(it->Visible, m.Visible);
    }

    // In "Deleted" OK removes for good.
    f->TabStrip1->setCurrentIndex(2);
    f->SelectRows(1, 3);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    msg->QueueAnswer(vbOK);
    f->mnuContourDelete_Click();
    EXPECT_EQ(Group("Deleted")->Count(), 0);
}

TEST_F(ManagerTest, CopyWithoutCurrentRecordEmptiesTheBuffer)
{
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    // Contour indices count from 1, so 0 means that no record is current. Copy then leaves an
    // empty buffer, and the next mouse-down offers neither Paste nor Delete.
    ContourEngine().gContourIndex = 0;
    f->mnuContourCopy_Click();
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    EXPECT_FALSE(f->mnuContourPaste->isEnabled());
    EXPECT_FALSE(f->mnuContourDelete->isEnabled());
}

TEST_F(ManagerTest, GroupNameRules)
{
    struct Case {
        QString name;
        const char* message;   // nullptr: accepted
    };
    // Leading blanks do not hide a digit from the first rule, and the digit in "Ab9" is accepted
    // because it is not at the front. The lengths 33 and 32 stand on either side of the limit.
    const Case cases[] = {
        {QStringLiteral("1abc"), "The first character of the Group Name may not be a number."},
        {QStringLiteral("  9abc"), "The first character of the Group Name may not be a number."},
        {QString(33, u'x'), "That name is too long.  32 characters maximum."},
        {QString(32, u'x'), nullptr},
        {QStringLiteral("a/b"), "' / ' is an invalid charater in a Group Name"},
        {QStringLiteral("a.b"), "' . ' is an invalid charater in a Group Name"},
        {QStringLiteral("a&b"), "' & ' is an invalid charater in a Group Name"},
        {QStringLiteral("Ab9"), nullptr},
    };
    for (const Case& c : cases) {
        const auto why = contourmgr::GroupNameProblem(c.name);
        if (c.message)
            EXPECT_EQ(why.value_or(QString()), QString::fromLatin1(c.message)) << c.name.toStdString();
        else
            EXPECT_FALSE(why.has_value()) << c.name.toStdString();
    }
}

TEST_F(ManagerTest, AddRenameRemoveGroups)
{
    Fill("Group_1", {Rec("R1", 1, 60)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);

    // A refused name shows its message and adds nothing.
    answers = {QStringLiteral("7up")};
    // The replies in answers stand in for the user's typing, and asked keeps what each prompt
    // offered. The default name carries on from the existing Group_1.
    f->mnuGroupAdd_Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].def, "Group_2");
    EXPECT_EQ(asked[0].title, "Create New Contour Group");
    ASSERT_EQ(msg->asked().size(), 1u);
    // The buttons value holds several flags added together, so the icon is masked out before it is
    // compared.
    EXPECT_EQ(msg->asked()[0].buttons & vbCritical, vbCritical);
    // The three groups are Group_1, A and "Deleted", as before the command.
    EXPECT_EQ(ContourEngine().gContourGroups.Count(), 3);

    // A case variant of an existing group is a duplicate.
    answers = {QStringLiteral("group_1")};
    f->mnuGroupAdd_Click();
    EXPECT_EQ(msg->asked().back().text, "That Group already exists.");
    EXPECT_EQ(ContourEngine().gContourGroups.Count(), 3);
    EXPECT_FALSE(JobFiles().gJobChanged);

    // Cancel changes nothing.
    answers = {std::nullopt};
    // No value stands for Cancel, which is different from an empty name confirmed with OK.
    f->mnuGroupAdd_Click();
    EXPECT_EQ(ContourEngine().gContourGroups.Count(), 3);

    answers = {QStringLiteral("Group_2")};
    f->mnuGroupAdd_Click();
    // A new group is put in front of "Deleted", which keeps the last place, and the current group
    // does not change.
    EXPECT_EQ(Tabs(*f), (QStringList{"Group_1", "A", "Group_2", "Deleted"}));
    EXPECT_EQ(ContourEngine().gContourGroup->Name, "Group_1");
    EXPECT_TRUE(JobFiles().gJobChanged);

    // Renaming Group_1 to a case variant of A keeps the group where it was.
    answers = {QStringLiteral("a")};
    f->mnuGroupRename_Click();
    // The message names the group that is in the way by its own spelling, "A", and not by the "a"
    // that was typed.
    EXPECT_EQ(msg->asked().back().text, "Group A already exists.");
    EXPECT_EQ(Tabs(*f), (QStringList{"Group_1", "A", "Group_2", "Deleted"}));
    EXPECT_EQ(Group("Group_1")->Count(), 1);

    answers = {QStringLiteral("Main")};
    f->mnuGroupRename_Click();
    // A rename keeps both the tab's place and the records.
    EXPECT_EQ(Tabs(*f), (QStringList{"Main", "A", "Group_2", "Deleted"}));
    EXPECT_EQ(Group("Main")->Count(), 1);

    // Remove is offered only for an empty group other than "Deleted".
    f->TabStrip1_MouseDown(Qt::RightButton);
    // The right click opens the pop-up menu after setting its entries. The menu is closed at once
    // so that it does not stay open over the next step, and the entries keep their state.
    f->mnuPUContour->close();
    // "Main" still holds R1, so it cannot be removed.
    EXPECT_FALSE(f->mnuGroupRemove->isEnabled());
    f->TabStrip1->setCurrentIndex(3);
    f->TabStrip1_MouseDown(Qt::RightButton);
    f->mnuPUContour->close();
    EXPECT_FALSE(f->mnuGroupRename->isEnabled());
    EXPECT_FALSE(f->mnuGroupRemove->isEnabled());
    EXPECT_TRUE(f->mnuGroupAdd->isEnabled());
    f->TabStrip1->setCurrentIndex(2);
    f->TabStrip1_MouseDown(Qt::RightButton);
    f->mnuPUContour->close();
    EXPECT_TRUE(f->mnuGroupRemove->isEnabled());
    f->mnuGroupRemove_Click();
    EXPECT_EQ(Tabs(*f), (QStringList{"Main", "A", "Deleted"}));
    // Once the current group is gone, the first one becomes current and the tab strip follows it.
    EXPECT_EQ(ContourEngine().gContourGroup->Name, "Main");
    EXPECT_EQ(f->TabStrip1->currentIndex(), 0);

    // Saving writes one contour file per group and none for "Deleted";
    // reading them back gives the groups and a new, empty "Deleted".
    Fill("Deleted", {Rec("Gone", 9, 60)});
    // WriteContourFiles is given just a folder and a flag, so the groups to write have to reach it
    // through the store registered for the FM mode beforehand.
    SetContourGroupStore(ModeFM, FMContourGroupStore());
    const QString folder = tmp.filePath(QStringLiteral("save"));
    QDir().mkpath(folder);
    modJobFile::WriteContourFiles(folder, false);
    // The names are sorted, so A.ctr comes first although "Main" has the first tab.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.ctr")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"A.ctr", "Main.ctr"}));
    const ContourGroupStore store = FMContourGroupStore();
    // Emptying the store first makes sure that the counts below come from the files and not from
    // groups still in memory.
    store.clear();
    for (const QString& name : files)
        store.readFile(QDir(folder).filePath(name), QFileInfo(name).completeBaseName());
    store.addEmptyGroup(QStringLiteral("Deleted"));
    EXPECT_EQ(Group("Main")->Count(), 1);
    EXPECT_EQ(Group("Deleted")->Count(), 0);
}

TEST_F(ManagerTest, MultiUpdateRecomputesOnlyForShapeFields)
{
    std::vector<FMContourInfo> recs;
    // Eight records leave neighbours on both sides of rows 5 to 7, so a write outside the range
    // can be seen.
    for (int i = 1; i <= 8; ++i) {
        FMContourInfo r = Rec(QStringLiteral("M%1").arg(i), i, 60, -1, 1, 40 + i);
        r.Ant_AMSL = static_cast<float>(100 + i);   // tells the recomputed records apart
        r.Ant_HAAT = r.Ant_AMSL;
        r.numRads = 360;
        recs.push_back(r);
    }
    Fill("Group_1", recs);
    std::vector<float> computed;
    // The original function is copied out and captured by value. If the wrapper called the member
    // instead, it would call itself without end.
    auto base = ContourEngine().terrain.calcDistToContour;
    ContourEngine().terrain.calcDistToContour = [&computed, base](const std::array<float, 360>& erp, int curve,
                                                                  double dBu, int chan, float antAmsl,
                                                                  const std::array<float, 360>& hat,
                                                                  std::array<float, 360>& dist) {
        // The antenna height identifies the record: row 5 has 105, row 6 has 106 and row 7 has
        // 107.
        computed.push_back(antAmsl);
        base(erp, curve, dBu, chan, antAmsl, hat, dist);
    };
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);

    // Colour alone: written back, nothing recomputed.
    f->SelectRows(5, 7);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    // The edit dialogue is not opened here. Its outcome is set by hand: the edited values go into
    // gCurContour and "OK" says they were confirmed. Index 4 is row 5.
    ContourEngine().gCurContour = ContourEngine().gContours[4];
    ContourEngine().gCurContour.Color = RGB(9, 9, 9);
    ContourEngine().gMultiEditResult = QStringLiteral("OK");
    // The flags say which fields of gCurContour are copied to the range. In these tests 0 is the
    // ID name, 2 the ERP and 3 the colour, and the braces start all of them as false.
    contourmgr::MultiFlags colour{};
    colour[3] = true;
    f->MultiUpdate(colour);
    EXPECT_TRUE(computed.empty());
    for (int r = 5; r <= 7; ++r)
        EXPECT_EQ(Group("Group_1")->Records()[static_cast<std::size_t>(r - 1)].Color, RGB(9, 9, 9));
    // Row 4 lies just above the range and must keep its own colour.
    EXPECT_NE(Group("Group_1")->Records()[3].Color, RGB(9, 9, 9));

    // ERP: rows 7, 6, 5 recomputed in that order, then 5-7 selected again.
    f->SelectRows(5, 7);
    ContourEngine().gContourIndex = 5;
    ContourEngine().gCurContour.mERP = 3;
    contourmgr::MultiFlags erp{};
    erp[2] = true;
    f->MultiUpdate(erp);
    EXPECT_EQ(computed, (std::vector<float>{107, 106, 105}));
    // The update fills the grid anew, so the selection and the current index have to be put back
    // for the user.
    EXPECT_EQ(f->SelectedRange(), (std::pair<int, int>{5, 7}));
    EXPECT_EQ(ContourEngine().gContourIndex, 5);
    for (int r = 5; r <= 7; ++r)
        EXPECT_FLOAT_EQ(Group("Group_1")->Records()[static_cast<std::size_t>(r - 1)].mERP, 3.0f);

    // The ID name: each record keeps its key; a record without a numeric key takes 0.
    Group("Group_1")->Records();
    FMContourInfo odd = Group("Group_1")->Records()[7];
    odd.ID = QStringLiteral("no key here");
    // ReplaceInGroup counts from 1, so the record read from index 7 goes back to position 8.
    Group("Group_1")->ReplaceInGroup(odd, 8);
    RefreshContours();
    ContourEngine().gCurContour.ID = QStringLiteral("Renamed");
    contourmgr::MultiFlags id{};
    id[0] = true;
    ContourEngine().gContourIndex = 7;
    // Here the range function is called without the window around it, with the first and last row
    // both included.
    contourmgr::MultiUpdateRange(7, 8, id);
    EXPECT_EQ(Group("Group_1")->Records()[6].ID, MakeContourID(QStringLiteral("Renamed"), 7));
    EXPECT_EQ(Group("Group_1")->Records()[7].ID, MakeContourID(QStringLiteral("Renamed"), 0));
}

// A contour drawn by hand takes of a multiple edit its name, description,
// colour and level; the power, curve, terrain and antenna are a computed
// contour's, and nothing is computed for it. The computed record beside it
// takes every field and is computed again.
TEST_F(ManagerTest, MultiUpdateComputesNoContourDrawnByHand)
{
    FMContourInfo drawn = Rec("*Manual", kUserContourKey, 54, ContourVisible::kFixedShown, 0);
    drawn.ant = QStringLiteral("User");
    drawn.mERP = 0;
    drawn.numRads = 360;
    // Every radial gets the same recognisable distance, so any computation for this record would
    // show in the last comparison of its fields.
    drawn.Dist_to_Cont.fill(7.5f);
    FMContourInfo station = Rec("S", 4, 60);
    station.numRads = 360;
    Fill("Group_1", {station, drawn});
    QStringList computed;
    ListComputed(computed);
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    ContourEngine().gContourIndex = 1;
    // These are the values of the edit. The level, colour and names are meant for both records,
    // while the other fields should reach just the computed one.
    FMContourInfo t = Rec("Renamed", 0, 66);
    t.ID = QStringLiteral("Renamed");
    t.Adjacency = QStringLiteral("Mine");
    t.Color = RGB(1, 2, 3);
    t.mERP = 2.5f;
    t.Curve = 1;
    t.Tres = 1;
    t.Site_HAT = -999.0f;
    t.ant = QStringLiteral("Edited");
    t.APat.fill(0.25f);
    t.ant_rot = 40;
    ContourEngine().gCurContour = t;
    ContourEngine().gMultiEditResult = QStringLiteral("OK");
    contourmgr::MultiFlags all;
    all.fill(true);
    contourmgr::MultiUpdateRange(1, 2, all);
    // The hook is global state, so it is cleared before the local list it may refer to goes out of
    // scope.
    ContourDialogueHooks().runBatch = nullptr;
    // The station is listed under its new name, so the fields are written before the computation
    // starts. The drawn contour does not appear at all.
    EXPECT_EQ(computed, QStringList{QStringLiteral("Renamed")});
    const auto recs = Group("Group_1")->Records();
    ASSERT_EQ(recs.size(), 2u);
    const FMContourInfo& d = recs[1];
    // The name changes but the key stays, and it is the key that marks the contour as drawn by
    // hand.
    EXPECT_EQ(d.ID, MakeContourID(QStringLiteral("Renamed"), kUserContourKey));
    EXPECT_EQ(d.Adjacency, "Mine");
    EXPECT_EQ(d.Color, RGB(1, 2, 3));
    // The level is taken over although the distances stay as drawn, so for this record it is a
    // label and not an input.
    EXPECT_FLOAT_EQ(d.dBu, 66.0f);
    EXPECT_FLOAT_EQ(d.mERP, 0.0f);
    EXPECT_EQ(d.Curve, drawn.Curve);
    EXPECT_EQ(d.Tres, 0);
    EXPECT_EQ(d.Site_HAT, drawn.Site_HAT);
    EXPECT_EQ(d.ant, "User");
    EXPECT_EQ(d.ant_rot, drawn.ant_rot);
    EXPECT_EQ(d.APat, drawn.APat);
    EXPECT_EQ(d.Dist_to_Cont, drawn.Dist_to_Cont);
    const FMContourInfo& s = recs[0];
    EXPECT_FLOAT_EQ(s.mERP, 2.5f);
    EXPECT_EQ(s.Curve, 1);
    EXPECT_EQ(s.ant, "Edited");
    EXPECT_EQ(s.ant_rot, 40);
    EXPECT_FLOAT_EQ(s.dBu, 66.0f);
}

// FM channels run from 201 to 300 and the IF channels lie 53 and 54 away. From 254 only 254 - 53 =
// 201 is on the band: 200, 307 and 308 fall outside, which is why the list ends with a single IF
// channel.
TEST_F(ManagerTest, TranslatorButtonsFileNewGroups)
{
    // TX3 on channel 254: the near channels and the IF channel 201 (47 CFR 74.1204).
    EXPECT_EQ(ModInHouseTools::TranslatorChannels(ModInHouseTools::TranslatorButton::TX3, 254),
              (std::vector<int>{251, 252, 253, 254, 255, 256, 257, 201}));

    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    // Without a master database: said so, the current group stays.
    DbState().gFMWorkDBPath.clear();
    f->CmdTXB_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("No translator study")));
    EXPECT_EQ(ContourEngine().gContourGroup->Name, "Group_1");
    EXPECT_EQ(ContourEngine().gContourGroups.Count(), 3);

    const QString master = tmp.filePath(QStringLiteral("master.fmd"));
    {
        // The database has its tables but no stations, and the study still files its groups. The
        // block closes this connection before the study uses the file.
        db::Database d(master);
        for (const TableDef& t : FMJobTables())
            d.Exec(t.CreateSql());
    }
    DbState().gFMWorkDBPath = master;
    SetJob(254, QStringLiteral("DX"), 40.0, -100.0);
    f->CmdTXB_Click();
    // There is one group for each channel, in the order of the list above and all in front of
    // "Deleted". The suffix _1 marks the first study of that channel.
    EXPECT_EQ(Tabs(*f), (QStringList{"Group_1", "A", "Chan251_1", "Chan252_1", "Chan253_1", "Chan254_1", "Chan255_1",
                                     "Chan256_1", "Chan257_1", "Chan201_1", "Deleted"}));
    // The last group filed becomes the current one, and its tab is selected with it.
    EXPECT_EQ(ContourEngine().gContourGroup->Name, "Chan201_1");
    EXPECT_EQ(f->TabStrip1->tabText(f->TabStrip1->currentIndex()), "Chan201_1");

    // "Affected" in a DX job studies the job's channel; a second study numbers on.
    f->cmdAddShorts_Click();
    // Chan254_1 already exists from the study before, so the number goes up to 2 and the first
    // group is kept.
    EXPECT_EQ(ContourEngine().gContourGroup->Name, "Chan254_2");
}

// A translator job's study over a station database whose power another
// program left negative or no number, in any power column of a station's row:
// the station beside it is drawn, and the user is told in one box which station
// was left out, with the field, the value and why; never the error trap.
TEST_F(ManagerTest, ATranslatorStudyTellsWhichStationsPowerNoStudyCanUseCostItsContour)
{
    SetJob(250, QStringLiteral("DX"), 40.0, -100.0);
    ctest::FmRow kept;
    kept.key = 1;
    kept.lat = 40.05;
    kept.call = QStringLiteral("WAAA");
    AddFm(kept);
    // The second station starts as a copy of the first, so they differ just in key, channel,
    // latitude and call sign. One lies north of the job's site and the other south of it.
    ctest::FmRow edited = kept;
    edited.key = 2;
    edited.chan = 251;
    edited.lat = 39.93;
    edited.call = QStringLiteral("WBBB");
    AddFm(edited);
    // Without a WHERE clause this sets the service of both stations.
    db::Database(jobDb).Exec("UPDATE fm_data SET app_service = 'FM'");
    const QString master = tmp.filePath(QStringLiteral("station.fmd"));
    {
        db::Database d(master);
        for (const TableDef& t : FMJobTables())
            d.Exec(t.CreateSql());
        d.Execute(QStringLiteral("ATTACH DATABASE ?1 AS job"), jobDb);
        // SELECT * copies by column position, so both fm_data tables must have their columns in
        // the same order.
        d.Exec("INSERT INTO fm_data SELECT * FROM job.fm_data");
    }
    DbState().gFMWorkDBPath = master;
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    // This run with usable powers is the yardstick: two contours and no box. Any difference in the
    // loop below then comes from the edited value.
    f->cmdX_Click();
    EXPECT_EQ(ContourEngine().gContourGroup->Count(), 2);   // both stations, as stored
    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
    int walked = 0;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(master)) {
        if (col.table != QLatin1String("fm_data"))
            continue;
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.column.toStdString() + " " + bad.shown);
            // All three power columns of both stations are set back before each edit, so one value
            // at a time is bad and the message can be tied to it.
            db::Database(master).Exec("UPDATE fm_data SET max_horiz_erp = 6, horiz_erp = 6, vert_erp = 6");
            ASSERT_TRUE(integration::EditByAnotherProgram(master, col.table, col.column, "application_id = 2", bad.value));
            // The boxes of the pass before are dropped, so the count of 1 below belongs to this
            // click alone.
            msg->Clear();
            f->cmdX_Click();
            ASSERT_EQ(msg->asked().size(), 1u);
            const QString said = msg->asked()[0].text;
            EXPECT_TRUE(said.contains(QStringLiteral("WBBB: %1 %2 %3").arg(col.column, QLatin1String(bad.shown),
                                                                          QLatin1String(bad.why))))
                << said.toStdString();
            EXPECT_FALSE(said.contains(QLatin1String("Error Number"))) << said.toStdString();
            const std::vector<FMContourInfo>& drawn = ContourEngine().gContourGroup->Records();
            // The list must hold exactly one record before drawn[0] is read, and that one must be
            // the untouched station.
            ASSERT_EQ(drawn.size(), 1u) << ContourEngine().gContourGroup->Name.toStdString();
            EXPECT_TRUE(drawn[0].ID.trimmed().startsWith(QLatin1String("WAAA"))) << drawn[0].ID.toStdString();
            ++walked;
        }
    }
    // Three power columns with two bad values each make six passes. Without this count, an empty
    // list of columns or values would let the test pass with nothing checked.
    EXPECT_EQ(walked, 3 * 2);
}

TEST_F(ManagerTest, KeysFollowTheMenu)
{
    Fill("Group_1", {Rec("R1", 1, 60)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    f->SelectRows(1, 1);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    // Delete with Shift held does nothing; Ctrl+V with nothing copied neither.
    EXPECT_FALSE(f->KeyDown(Qt::Key_Delete, Qt::ShiftModifier));
    // This result is not checked directly. What matters is that the group still holds one record.
    f->KeyDown(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Group("Group_1")->Count(), 1);
    // Del deletes once, then waits for the next mouse-down.
    f->KeyDown(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(Group("Deleted")->Count(), 1);
    // R1 was the group's only record. The entry goes off with the delete, so a key held down does
    // not go on deleting.
    EXPECT_FALSE(f->mnuContourDelete->isEnabled());
    // Esc, wherever the focus is in the window, closes it and files nothing:
    // it does not press "Table".
    int tables = 0;
    QObject::connect(f->cmdAll, &QPushButton::clicked, [&tables] { ++tables; });
    const int filed = Group("Group_1")->Count();
    // The key goes first to the grid, from which it has to reach the window, and then to the
    // window itself. The first pass closes the window, so each pass shows it again.
    for (QWidget* to : {static_cast<QWidget*>(f->MSFlexGrid1), static_cast<QWidget*>(f)}) {
        f->show();
        // Each pass needs a fresh event, because an event keeps the accepted state from its last
        // delivery.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(to, &esc);
        EXPECT_FALSE(f->isVisible()) << to->metaObject()->className();
        EXPECT_EQ(Group("Group_1")->Count(), filed);
    }
    EXPECT_EQ(tables, 0);
}
