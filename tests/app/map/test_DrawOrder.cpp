// The per-service drawing orders: their files, the mode step that loads them
// and the "Drawing Order" dialog.
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/windows/frmDrawOrder.h"
#include "app/map/modDrawOrder.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "tests/app/map/MapTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>
#include <set>

namespace {

using namespace modMapping;

// A file that cannot be opened comes back as an empty array, so callers check the size with
// ASSERT_EQ before they index into the bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads four bytes, least significant first, and needs offset + 3 to lie inside the array. The
// cast to an unsigned byte stops a char of 0x80 or more from sign-extending over the bytes already
// gathered. The bytes 37, 0, 0, 0 give 37.
std::int32_t IntAt(const QByteArray& b, int offset)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<std::uint8_t>(b[offset + i]);
    return static_cast<std::int32_t>(u);
}

// A file built byte by byte: a head with the given Memo and the ids given.
QByteArray HandMadeFile(const QByteArray& memo, const std::vector<std::int32_t>& ids)
{
    // The head is 466 bytes, and what is not set below stays zero. The ids follow it at four bytes
    // each, so 37 ids make the full 614 bytes.
    QByteArray b(466, '\0');
    const QByteArray co = QByteArray("Elsewhere Ltd.").leftJustified(36, ' ');
    b.replace(0, 36, co);
    b[52] = 7;   // numRecs is not checked
    const QByteArray name = QByteArray("/some/other/folder/DrawOrderXX.bin").leftJustified(72, ' ');
    b.replace(138, 72, name);
    b.replace(210, 256, memo.leftJustified(256, ' '));
    // The ids go in least significant byte first, the order IntAt reads them in. Passing fewer
    // than 37 ids makes a short file on purpose.
    for (std::int32_t id : ids)
        for (int k = 0; k < 4; ++k)
            b.append(static_cast<char>((static_cast<std::uint32_t>(id) >> (8 * k)) & 0xFF));
    return b;
}

// ASSERT_TRUE needs a function returning void, and it leaves only this helper: the calling test
// runs on after a failed open. Truncating matters where a test writes a shorter file over a longer
// one.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int CountLayers(const DrawOrder& o)
{
    int n = 0;
    for (auto id : o)
        n += id != mlEmpty;
    return n;
}

// Gives each test a temporary user folder of its own, so order files are read and written there
// and vanish with the fixture.
class DrawOrderFiles : public maptest::MapTest {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        MapTest::SetUp();
        Globals().gUserFolder = dir.path();
        // The order is a global that outlives a test. Emptying it keeps an order left by an
        // earlier test from passing for one that was just loaded.
        gDrawOrder().fill(mlEmpty);
    }
};

// Each service starts without a file, so one call has to write the default file and also fill the
// order in memory. The same place 1 is checked in both.
TEST_F(DrawOrderFiles, AnEmptyFolderGetsEachServicesDefaultFile)
{
    struct Case {
        const char* service;
        const char* file;
        std::int32_t place1;
        int layers;
        const char* title;
    };
    for (const Case& c : {Case{"FM", "DrawOrderFM.bin", 5, 32, "FM Job Drawing Order File."},
                          Case{"TV", "DrawOrderTV.bin", 5, 32, "TV Job Drawing Order File."},
                          Case{"AM", "DrawOrderAM.bin", 37, 28, "AM Job Drawing Order File."}}) {
        SCOPED_TRACE(c.service);
        InitDrawOrder(QLatin1String(c.service));
        const QString path = dir.filePath(QLatin1String(c.file));
        const QByteArray b = ReadAll(path);
        // An ASSERT, because the reads below index up to byte 469 and would run past the end of a
        // missing or short file.
        ASSERT_EQ(b.size(), 614);
        EXPECT_EQ(IntAt(b, 466), c.place1);
        EXPECT_EQ(gDrawOrder()[0], c.place1);
        EXPECT_EQ(CountLayers(gDrawOrder()), c.layers);
        // The head as written: CoName padded, Key1 zero, numRecs 1, own path, title.
        EXPECT_EQ(b.left(36), QByteArray("Zorvane, Inc.").leftJustified(36, ' '));
        EXPECT_EQ(b.mid(36, 16), QByteArray(16, '\0'));
        EXPECT_EQ(b[52], 1);
        EXPECT_EQ(b[53], 0);
        EXPECT_EQ(b.mid(54, 84), QByteArray(84, '\0'));
        // The path is cut to 72 bytes before it is padded, since a temporary folder's path can be
        // longer than the field.
        EXPECT_EQ(b.mid(138, 72), path.toLocal8Bit().left(72).leftJustified(72, ' '));
        EXPECT_EQ(b.mid(210, 256), QByteArray(c.title).leftJustified(256, ' '));
    }
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(DrawOrderFiles, DefaultOrdersPlaceTheLayersAsPublished)
{
    // Spot checks of the three default columns.
    const DrawOrder fm = DefaultDrawOrder("FM"), tv = DefaultDrawOrder("TV"), am = DefaultDrawOrder("AM");
    // The index is the place less one: fm[9] is place 10 and tv[36] is place 37, the last.
    EXPECT_EQ(fm[9], mlStationCallsigns);
    EXPECT_EQ(fm[21], mlRoads1);
    EXPECT_EQ(fm[33], mlWhiteGray);
    EXPECT_EQ(tv[36], mlUrbanExclusion);
    EXPECT_EQ(tv[34], mlLandMobile);
    EXPECT_EQ(am[29], mlM3);
    EXPECT_EQ(am[30], mlR2);
    EXPECT_EQ(am[33], mlDesiredUndesired);
    for (const DrawOrder& o : {fm, tv, am}) {
        // A layer may stand in one place only, while mlEmpty may repeat: the AM order has 28
        // layers in 37 places and so nine empty ones.
        std::set<std::int32_t> seen;
        for (auto id : o) {
            if (id != mlEmpty) {
                EXPECT_TRUE(seen.insert(id).second) << "listed twice: " << id;
            }
        }
    }
    EXPECT_EQ(LayerNames()[mlUrbanExclusion], "Urban Exclusion");
    EXPECT_EQ(LayerNames()[mlAirports], "Airports & Runways");
    EXPECT_TRUE(LayerNames()[mlEmpty].isEmpty());
}

TEST_F(DrawOrderFiles, AnyServicesTitleIsAcceptedAndOnlyTheTitleIsChecked)
{
    // A TV title, with leading blanks, in the FM file copied from elsewhere.
    std::vector<std::int32_t> ids(37, 37);
    ids[0] = mlStates;
    ids[1] = 38;   // a damaged id is kept; the repaint skips it
    ids[36] = mlCounties;
    // The hand-made head also differs in company name, record count and stored path, so acceptance
    // here shows that none of these is compared.
    WriteBytes(dir.filePath("DrawOrderFM.bin"), HandMadeFile("   TV Job Drawing Order File.", ids));
    InitDrawOrder("FM");
    EXPECT_EQ(gDrawOrder()[0], mlStates);
    EXPECT_EQ(gDrawOrder()[1], 38);
    EXPECT_EQ(gDrawOrder()[36], mlCounties);
    EXPECT_EQ(ReadAll(dir.filePath("DrawOrderFM.bin")).mid(0, 36),
              QByteArray("Elsewhere Ltd.").leftJustified(36, ' '));   // read, not rewritten
}

TEST_F(DrawOrderFiles, ABadTitleIsReplacedByTheDefaultInTheSameCall)
{
    // A blank title, a title lacking only its final full stop and plain garbage are all refused,
    // so the match covers the whole text.
    for (const QByteArray& memo : {QByteArray(""), QByteArray("FM Job Drawing Order File"), QByteArray("garbage")}) {
        SCOPED_TRACE(memo.constData());
        // Every place holds layer 1, which no default order does, so an id kept from the bad file
        // would show in the comparison.
        WriteBytes(dir.filePath("DrawOrderAM.bin"), HandMadeFile(memo, std::vector<std::int32_t>(37, 1)));
        InitDrawOrder("AM");
        EXPECT_EQ(gDrawOrder(), DefaultDrawOrder("AM"));
        const QByteArray b = ReadAll(dir.filePath("DrawOrderAM.bin"));
        ASSERT_EQ(b.size(), 614);
        EXPECT_EQ(b.mid(210, 26), QByteArray("AM Job Drawing Order File."));
    }
    // Logged without a question.
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(DrawOrderFiles, AShortFileLeavesItsMissingPlacesEmpty)
{
    // Three ids make 466 + 12 = 478 bytes. The title is good, so the file is accepted and places 4
    // to 37 stay empty.
    WriteBytes(dir.filePath("DrawOrderTV.bin"), HandMadeFile("TV Job Drawing Order File.", {3, 2, 1}));
    InitDrawOrder("TV");
    EXPECT_EQ(gDrawOrder()[0], 3);
    EXPECT_EQ(gDrawOrder()[2], 1);
    for (int p = 3; p < 37; ++p)
        EXPECT_EQ(gDrawOrder()[p], mlEmpty);
    // A file cut inside its head is bad: the default replaces it.
    WriteBytes(dir.filePath("DrawOrderTV.bin"), QByteArray(100, ' '));
    // The 100 bytes end before the title at offset 210, so there is nothing to accept. This is the
    // line between a short list, which is kept, and a short head, which is not.
    InitDrawOrder("TV");
    EXPECT_EQ(gDrawOrder(), DefaultDrawOrder("TV"));
}

TEST_F(DrawOrderFiles, AFolderThatRefusesTheFileStillGivesTheDefaultOrder)
{
    Globals().gUserFolder = dir.filePath("missing/and/not/made");
    QFile::remove(Globals().gUserFolder);
    // With a plain file named "missing" in the way, no folder can be made below it. Neither
    // reading nor writing can succeed, and the order in memory must still be the default.
    WriteBytes(dir.filePath("missing"), "a file where a folder should be");
    InitDrawOrder("AM");
    EXPECT_EQ(gDrawOrder(), DefaultDrawOrder("AM"));
}

// --- the dialog ---------------------------------------------------------------------

class DrawOrderDialog : public DrawOrderFiles {
protected:
    // Open replaces the dialog held here, so one test can start over several times.
    std::unique_ptr<frmDrawOrder> dlg;
    // Fill gDrawOrder before calling this: the rows the tests expect are those of the order as it
    // stands when the dialog opens.
    void Open()
    {
        dlg = std::make_unique<frmDrawOrder>();
        dlg->show();
    }
    // Replaces the selection rather than adding to it. Rows count from 0 at the top and must
    // exist, as item() gives null for a row out of range.
    void Select(std::initializer_list<int> rows)
    {
        dlg->List_Order->clearSelection();
        for (int r : rows)
            dlg->List_Order->item(r)->setSelected(true);
    }
    // Rows come out in ascending order however they were selected, so selecting {6, 1} is compared
    // with {1, 6}.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> out;
        for (int r = 0; r < dlg->List_Order->count(); ++r)
            if (dlg->List_Order->item(r)->isSelected())
                out.push_back(r);
        return out;
    }
    // A seven-layer order: rows read A..G from the top.
    void SevenRows()
    {
        gDrawOrder().fill(mlEmpty);
        // places 37 down to 31: rows 0..6
        const std::int32_t ids[7] = {mlRoads1, mlRoads2, mlRailRoads, mlHydrology, mlCities, mlCounties, mlStates};
        // The top row is the last place: row 0 goes to index 36 and row 6 to index 30. The other
        // 30 places stay empty and get no row.
        for (int r = 0; r < 7; ++r)
            gDrawOrder()[36 - r] = ids[r];
        Open();
    }
};

TEST_F(DrawOrderDialog, ListsTheOrderTopDownAndApplyWritesPlacesFromTheTop)
{
    // The mode decides which service's file and title Apply writes, so it is set before the click.
    Globals().gProgramMode = ModeAM;
    gDrawOrder() = DefaultDrawOrder("AM");
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Drawing Order");
    ASSERT_EQ(dlg->List_Order->count(), 28);
    EXPECT_EQ(dlg->Rows().front(), "Desired/Undesired");
    EXPECT_EQ(dlg->Rows().back(), "Map Scale");
    // Apply closes the gaps. The 28 rows fill index 36 down to 37 - 28 = 9, so the top layer goes
    // from index 33 to 36 and indexes 0 to 8 become empty.
    dlg->cmdButton_Click(frmDrawOrder::kApply);
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(gDrawOrder()[p], mlEmpty);
    EXPECT_EQ(gDrawOrder()[9], mlMapScale);
    EXPECT_EQ(gDrawOrder()[36], mlDesiredUndesired);
    const QByteArray b = ReadAll(dir.filePath("DrawOrderAM.bin"));
    ASSERT_EQ(b.size(), 614);
    EXPECT_EQ(b.mid(210, 26), QByteArray("AM Job Drawing Order File."));
    EXPECT_EQ(IntAt(b, 466 + 4 * 9), mlMapScale);
    // The last place is at 466 + 4 * 36 = 610.
    EXPECT_EQ(IntAt(b, 610), mlDesiredUndesired);
    EXPECT_TRUE(dlg->isVisible());   // Apply leaves it open
}

// The selected rows move together by one common distance. To the top, {3, 5} shifts by 3 to {0,
// 2}; to the bottom, {0, 2} shifts by 4 to {4, 6}. The unselected rows fill the remaining places
// in their old order. Once the leading selected row is at the end, the distance is 0 and nothing
// moves, as with {0, 4} to the top.
TEST_F(DrawOrderDialog, MovesKeepTheGapsAndStopAtTheEnds)
{
    struct Case {
        int button;
        std::vector<int> selected;
        QStringList rows;
        std::vector<int> after;
    };
    const QStringList start = {"Roads 1", "Roads 2", "RailRoads", "Hydrology", "Cities", "Counties", "States"};
    const Case cases[] = {
        {frmDrawOrder::kMoveToTop, {3, 5},
         {"Hydrology", "Roads 1", "Counties", "Roads 2", "RailRoads", "Cities", "States"}, {0, 2}},
        {frmDrawOrder::kMoveUp, {4, 5},
         {"Roads 1", "Roads 2", "RailRoads", "Cities", "Counties", "Hydrology", "States"}, {3, 4}},
        {frmDrawOrder::kMoveDown, {1, 2},
         {"Roads 1", "Hydrology", "Roads 2", "RailRoads", "Cities", "Counties", "States"}, {2, 3}},
        {frmDrawOrder::kMoveToBottom, {0, 2},
         {"Roads 2", "Hydrology", "Cities", "Counties", "Roads 1", "States", "RailRoads"}, {4, 6}},
        {frmDrawOrder::kMoveUp, {0, 3}, start, {0, 3}},
        {frmDrawOrder::kMoveToTop, {0, 4}, start, {0, 4}},
        {frmDrawOrder::kMoveDown, {6, 1}, start, {1, 6}},
        {frmDrawOrder::kMoveToBottom, {6}, start, {6}},
        {frmDrawOrder::kMoveToTop, {}, start, {}},
        {frmDrawOrder::kMoveDown, {}, start, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case gets a fresh order and dialog, so a move never builds on the one before it.
        SevenRows();
        ASSERT_EQ(dlg->Rows(), start);
        dlg->List_Order->clearSelection();
        for (int r : c.selected)
            dlg->List_Order->item(r)->setSelected(true);
        dlg->cmdButton_Click(c.button);
        EXPECT_EQ(dlg->Rows(), c.rows);
        EXPECT_EQ(SelectedRows(), c.after);
    }
}

TEST_F(DrawOrderDialog, CancelAfterApplyKeepsTheAppliedOrder)
{
    Globals().gProgramMode = ModeTV;
    SevenRows();
    Select({6});
    // States goes from row 6 to row 0, which leaves Counties as the bottom row. Applied, that puts
    // States at index 36 and Counties at index 30.
    dlg->cmdButton_Click(frmDrawOrder::kMoveToTop);
    dlg->cmdButton_Click(frmDrawOrder::kApply);
    Select({0});
    dlg->cmdButton_Click(frmDrawOrder::kMoveToBottom);
    // The second move was never applied, so Cancel drops it, but it does not take back what Apply
    // has already stored in memory and on disk.
    dlg->cmdButton_Click(frmDrawOrder::kCancel);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(gDrawOrder()[36], mlStates);
    EXPECT_EQ(gDrawOrder()[30], mlCounties);
    const QByteArray b = ReadAll(dir.filePath("DrawOrderTV.bin"));
    ASSERT_EQ(b.size(), 614);
    EXPECT_EQ(b.mid(210, 26), QByteArray("TV Job Drawing Order File."));
    EXPECT_EQ(IntAt(b, 610), mlStates);
    EXPECT_FALSE(QFile::exists(dir.filePath("DrawOrderFM.bin")));
}

// A mode change while the dialog is open (a dropped job of another service
// leaves windows open) closes it unwritten: its list is the old mode's.
TEST_F(DrawOrderDialog, AModeChangeClosesTheDialogWithoutWriting)
{
    // Cleared here and again at the end, so that what this test registers does not reach the tests
    // after it.
    ResetStartupForTesting();
    RegisterMapRepaint();
    Globals().gProgramMode = ModeFM;
    gDrawOrder() = DefaultDrawOrder("FM");
    ASSERT_TRUE(frmMain::OpenRegisteredForm(QStringLiteral("frmDrawOrder")));
    ASSERT_TRUE(frmMain::FormLoaded(QStringLiteral("frmDrawOrder")));
    ChangeModeTo(ModeAM);
    // No event loop runs in the test, so a form closed through deleteLater would still exist.
    // Sending the deferred deletes by hand destroys it before FormLoaded is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmMain::FormLoaded(QStringLiteral("frmDrawOrder")));
    EXPECT_EQ(gDrawOrder(), DefaultDrawOrder("AM"));
    EXPECT_TRUE(QFile::exists(dir.filePath("DrawOrderAM.bin")));
    // The AM file comes from loading the new mode's order. An FM file could only come from the
    // closing dialog writing its list, so it must not exist.
    EXPECT_FALSE(QFile::exists(dir.filePath("DrawOrderFM.bin")));
    ResetStartupForTesting();
}

}  // namespace
