// The polygon manager window: tabs, the shown group, paste and delete.
#include "app/draw/windows/frmPolyMgr.h"

#include "app/core/Polygon.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"
#include "tests/app/draw/DrawTestSupport.h"
#include "tests/testmain/ButtonsPressed.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>

namespace {

class PolyMgrWindowTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        for (const char* g : {"Group 1", "Group 2", "Deleted"})
            gPolyGroups().Add(std::make_shared<PolyGroup>(QString::fromLatin1(g)), QString::fromLatin1(g));
    }
    void TearDown() override
    {
        if (frmPolyMgr* f = frmPolyMgr::Instance())
            f->close();
        DrawTest::TearDown();
    }
    static std::shared_ptr<Polygon> Square(const char* name, float km)
    {
        auto p = std::make_shared<Polygon>();
        p->Name = VariantValue(std::string(name));
        p->SetZeroLat(41);
        p->SetZeroLon(-96);
        for (auto [x, y] : {std::pair{0.f, 0.f}, {km, 0.f}, {km, km}, {0.f, km}})
            p->AddPoint(x, y);
        return p;
    }
    static frmPolyMgr* Open()
    {
        auto* f = new frmPolyMgr;
        EXPECT_TRUE(f->Form_Load(true));
        return f;
    }
};

TEST_F(PolyMgrWindowTest, TabsEndWithDeletedAndTheFirstGroupIsShown)
{
    modPolygon::FindPolyGroup(QStringLiteral("Group 1"))->Polygons.push_back(Square("A", 10));
    frmPolyMgr* f = Open();
    ASSERT_EQ(f->TabStrip1->count(), 3);
    EXPECT_EQ(f->TabStrip1->tabText(2), QStringLiteral("Deleted"));
    EXPECT_EQ(f->DataGrid->item(0, 0)->text(), QStringLiteral("A"));
    // The 10 km plane square north-west of 41 N measured on the WGS-84
    // ellipsoid its 73.208 points lie on: 99.96 km² by hand.
    EXPECT_EQ(f->DataGrid->item(0, 1)->text(), QStringLiteral("100.0 km^2"));
    EXPECT_EQ(f->DataGrid->item(0, 2)->text(), QStringLiteral("No Calc"));
    ASSERT_TRUE(gShownPolys());
    EXPECT_EQ(gShownPolys()->size(), 1u);
    f->TabStrip1_Click(1);   // an empty group: one empty row, nothing drawn
    EXPECT_EQ(f->DataGrid->rowCount(), 1);
    EXPECT_TRUE(gShownPolys()->empty());
}

// What was imported or drawn shows at once: the manager opens on the first
// group holding polygons (Group 1 empty, "User" after it), and an import
// turns it to "User", whose polygons the map then draws.
// A polygon's name shows in its cell, and a group's on its tab, with its
// control and format characters by code and, where it needs it, isolated; the
// tab still turns to its group.
TEST_F(PolyMgrWindowTest, NamesInCellsAndTabsShowAsTheyAre)
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString group, polygon;
        QString tab, cell;
    };
    const Case cases[] = {
        {QStringLiteral("Plain"), QStringLiteral("Tower\u202Elmk.exe"), QStringLiteral("Plain"),
         fsi + QStringLiteral("Tower<U+202E>lmk.exe") + pdi},
        {QStringLiteral("\u05D0\u05D6\u05D5\u05E8 2"), QStringLiteral("North\tarea"),
         fsi + QStringLiteral("\u05D0\u05D6\u05D5\u05E8 2") + pdi, fsi + QStringLiteral("North<U+0009>area") + pdi},
        {QStringLiteral("Zone\u200F"), QStringLiteral("South"), fsi + QStringLiteral("Zone<U+200F>") + pdi,
         QStringLiteral("South")},
    };
    for (const Case& c : cases) {
        auto g = std::make_shared<PolyGroup>(c.group);
        g->Polygons.push_back(Square(c.polygon.toStdString().c_str(), 4));
        gPolyGroups().Add(g, c.group);
        frmPolyMgr* f = Open();
        f->ShowGroup(c.group);
        EXPECT_EQ(f->TabStrip1->tabText(f->TabStrip1->currentIndex()), c.tab);
        EXPECT_EQ(f->DataGrid->item(0, 0)->text(), c.cell);
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(PolyMgrWindowTest, OpensOnTheFirstGroupWithPolygonsAndAnImportTurnsToUser)
{
    gPolyGroups().Remove(QStringLiteral("Deleted"));
    gPolyGroups().Add(std::make_shared<PolyGroup>(QStringLiteral("User")), QStringLiteral("User"));
    gPolyGroups().Add(std::make_shared<PolyGroup>(QStringLiteral("Deleted")), QStringLiteral("Deleted"));
    modPolygon::FindPolyGroup(QStringLiteral("User"))->Polygons.push_back(Square("Drawn", 4));
    modPolygon::FindPolyGroup(QStringLiteral("Deleted"))->Polygons.push_back(Square("Gone", 3));
    frmPolyMgr* f = Open();
    EXPECT_EQ(f->TabStrip1->tabText(f->TabStrip1->currentIndex()), QStringLiteral("User"));
    ASSERT_TRUE(gShownPolys());
    ASSERT_EQ(gShownPolys()->size(), 1u);
    EXPECT_EQ((*gShownPolys())[0]->Name, VariantValue(std::string("Drawn")));

    // From another tab, an import turns the manager to "User" and asks for
    // the map to be drawn again with the new polygon among those shown.
    f->TabStrip1_Click(1);
    EXPECT_TRUE(gShownPolys()->empty());
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(41.0, -96.0)); };
    Polygon tri;
    tri.SetZeroLat(41.2);
    tri.SetZeroLon(-96.3);
    for (auto [x, y] : {std::pair{0.f, 0.f}, {8.f, 1.f}, {3.f, 6.f}})
        tri.AddPoint(x, y);
    const QString geo = Path(QStringLiteral("tri.geo"));
    ASSERT_TRUE(modPolygon::ExportPolyToGEO(geo, tri, true, QStringLiteral("Imported")));
    dialogs->Queue(geo);
    const int before = repaints;
    f->cmdAddNew_Click();
    EXPECT_EQ(f->TabStrip1->tabText(f->TabStrip1->currentIndex()), QStringLiteral("User"));
    ASSERT_EQ(gShownPolys()->size(), 2u);
    EXPECT_EQ((*gShownPolys())[1]->Name, VariantValue(std::string("Imported")));
    EXPECT_GT(repaints, before);
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(PolyMgrWindowTest, PastedCopiesEditIndependently)
{
    modPolygon::FindPolyGroup(QStringLiteral("Group 1"))->Polygons.push_back(Square("A", 10));
    frmPolyMgr* f = Open();
    f->SelectRow(0);
    f->mnuPolygonCopy_Click();
    f->TabStrip1_Click(1);
    f->mnuPolygonPaste_Click();
    const auto g1 = modPolygon::FindPolyGroup(QStringLiteral("Group 1"));
    const auto g2 = modPolygon::FindPolyGroup(QStringLiteral("Group 2"));
    ASSERT_EQ(g2->Polygons.size(), 1u);
    EXPECT_NE(g2->Polygons[0].get(), g1->Polygons[0].get());
    g2->Polygons[0]->DrawColor = VariantValue(std::int32_t{255});
    EXPECT_NE(g1->Polygons[0]->DrawColor.toInt32(), 255);
    EXPECT_GE(jobChanged, 1);
}

TEST_F(PolyMgrWindowTest, DeleteMovesOnlyTheChosenTwin)
{
    const auto g1 = modPolygon::FindPolyGroup(QStringLiteral("Group 1"));
    g1->Polygons.push_back(Square("Twin", 10));
    g1->Polygons.push_back(Square("Twin", 10));
    frmPolyMgr* f = Open();
    f->SelectRow(1);
    f->mnuPolygonDelete_Click();
    EXPECT_EQ(g1->Polygons.size(), 1u);
    EXPECT_EQ(modPolygon::FindPolyGroup(QStringLiteral("Deleted"))->Polygons.size(), 1u);
    const int changedBefore = jobChanged;
    f->TabStrip1_Click(2);
    f->SelectRow(0);
    msg->QueueAnswer(vbCancel);
    f->mnuPolygonDelete_Click();
    EXPECT_EQ(modPolygon::FindPolyGroup(QStringLiteral("Deleted"))->Polygons.size(), 1u);
    EXPECT_EQ(jobChanged, changedBefore);   // Cancel changes nothing
    f->SelectRow(0);
    msg->QueueAnswer(vbOK);
    f->mnuPolygonDelete_Click();
    EXPECT_TRUE(modPolygon::FindPolyGroup(QStringLiteral("Deleted"))->Polygons.empty());
}

TEST_F(PolyMgrWindowTest, NoJobMeansNoWindow)
{
    auto* f = new frmPolyMgr;
    EXPECT_FALSE(f->Form_Load(false));
}

TEST_F(PolyMgrWindowTest, GroupMenuAddsRenamesAndRemovesGroupsByTheNameRules)
{
    modPolygon::FindPolyGroup(QStringLiteral("Group 1"))->Polygons.push_back(Square("A", 10));
    std::vector<QString> answers;
    QStringList prompts;
    DrawHost().inputBox = [&](const QString& prompt, const QString&, const QString& def) -> std::optional<QString> {
        prompts << prompt + QStringLiteral(" [") + def + QStringLiteral("]");
        if (answers.empty())
            return std::nullopt;
        QString a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    frmPolyMgr* f = Open();
    auto menu = [&] {
        const auto st = f->GroupMenu();
        return std::tuple{st.add, st.rename, st.remove};
    };
    EXPECT_EQ(menu(), std::tuple(true, true, false));   // Group 1 holds a polygon

    struct Case {
        const char* answer;
        const char* message;   // "" when the group is added
    };
    const Case cases[] = {
        {"1st", "The first character of the Group Name may not be a number."},
        {"abcdefghijabcdefghijabcdefghijabc", "That name is too long.  32 characters maximum."},
        {"a.b", "' . ' is an invalid charater in a Group Name"},
        {"group 2", "That Group already exists."},
        {"abcdefghijabcdefghijabcdefghijab", ""},
        {"  O'Brien area ", ""},
    };
    for (const Case& c : cases) {
        msg->Clear();
        answers = {QString::fromLatin1(c.answer)};
        f->mnuGroupAdd_Click();
        if (*c.message) {
            ASSERT_EQ(msg->asked().size(), 1u) << c.answer;
            EXPECT_EQ(msg->asked()[0].text, QString::fromLatin1(c.message)) << c.answer;
        } else {
            EXPECT_TRUE(msg->asked().empty()) << c.answer;
        }
    }
    EXPECT_TRUE(prompts.front().endsWith(QStringLiteral("[Group 3]")));
    ASSERT_EQ(f->TabStrip1->count(), 5);
    EXPECT_EQ(f->TabStrip1->tabText(3), QStringLiteral("O'Brien area"));
    EXPECT_EQ(f->TabStrip1->tabText(4), QStringLiteral("Deleted"));

    // The new empty group may go; "Deleted" only offers Add.
    f->TabStrip1_Click(3);
    EXPECT_EQ(menu(), std::tuple(true, true, true));
    f->TabStrip1_Click(4);
    EXPECT_EQ(menu(), std::tuple(true, false, false));

    // Rename to its own name: the clash message, nothing changed.
    f->TabStrip1_Click(3);
    msg->Clear();
    answers = {QStringLiteral("O'Brien area")};
    f->mnuGroupRename_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Group O'Brien area already exists."));
    answers = {QStringLiteral("Towers")};
    f->mnuGroupRename_Click();
    EXPECT_EQ(f->TabStrip1->tabText(3), QStringLiteral("Towers"));
    EXPECT_TRUE(modPolygon::FindPolyGroup(QStringLiteral("Towers")));

    const int changedBefore = jobChanged;
    f->TabStrip1_Click(3);
    f->mnuGroupRemove_Click();
    EXPECT_EQ(f->TabStrip1->count(), 4);
    EXPECT_FALSE(modPolygon::FindPolyGroup(QStringLiteral("Towers")));
    EXPECT_GT(jobChanged, changedBefore);
    // Cancel adds nothing.
    answers.clear();
    f->mnuGroupAdd_Click();
    EXPECT_EQ(f->TabStrip1->count(), 4);
}

TEST_F(PolyMgrWindowTest, CenterMapHereUsesTheFirstVertexAndSkipsAnEmptyPolygon)
{
    auto g = modPolygon::FindPolyGroup(QStringLiteral("Group 1"));
    g->Polygons.push_back(Square("A", 10));
    g->Polygons.push_back(std::make_shared<Polygon>());
    std::vector<std::pair<double, double>> centres;
    DrawHost().recenterMap = [&](double lat, double lon) { centres.emplace_back(lat, lon); };
    frmPolyMgr* f = Open();
    f->SelectRow(0);
    f->mnuPolygonRecenter_Click();
    f->SelectRow(1);
    f->mnuPolygonRecenter_Click();
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_DOUBLE_EQ(centres[0].first, 41.0);   // the first vertex is the origin
    EXPECT_DOUBLE_EQ(centres[0].second, -96.0);
}

// The grid's pop-up menu follows the last press: the polygon items for a
// polygon's row, Paste once something is copied, and Del once per press.
TEST_F(PolyMgrWindowTest, GridMenuFollowsThePressAndDelActsOncePerPress)
{
    const auto g1 = modPolygon::FindPolyGroup(QStringLiteral("Group 1"));
    g1->Polygons.push_back(Square("North", 10));
    g1->Polygons.push_back(Square("South", 4));
    frmPolyMgr* f = Open();
    auto enabled = [f] {
        return std::tuple{f->mnuPolygonRecenter->isEnabled(), f->mnuPolygonEdit->isEnabled(),
                          f->mnuPolygonCopy->isEnabled(), f->mnuPolygonPaste->isEnabled(),
                          f->mnuPolygonDelete->isEnabled()};
    };
    f->DataGrid_MouseDown(-1);   // below the rows: nothing to act on
    EXPECT_EQ(enabled(), std::tuple(false, false, false, false, false));
    EXPECT_FALSE(f->mnuGroupAdd->isVisible());
    EXPECT_TRUE(f->mnuPolygonDelete->isVisible());

    f->SelectRow(1);
    EXPECT_EQ(enabled(), std::tuple(true, true, true, false, true));
    f->mnuPolygonCopy->trigger();
    EXPECT_TRUE(f->mnuPolygonPaste->isEnabled());

    // Into the empty group: only Paste applies, and it brings "South".
    f->TabStrip1_Click(1);
    f->DataGrid_MouseDown(0);
    EXPECT_EQ(enabled(), std::tuple(false, false, false, true, false));
    f->mnuPolygonPaste->trigger();
    const auto g2 = modPolygon::FindPolyGroup(QStringLiteral("Group 2"));
    ASSERT_EQ(g2->Polygons.size(), 1u);
    EXPECT_EQ(g2->Polygons[0]->Name, VariantValue(std::string("South")));

    // Del on "North": it goes; a second Del without a press deletes nothing.
    f->TabStrip1_Click(0);
    f->SelectRow(0);
    f->mnuPolygonDelete->trigger();
    ASSERT_EQ(g1->Polygons.size(), 1u);
    EXPECT_EQ(g1->Polygons[0]->Name, VariantValue(std::string("South")));
    EXPECT_FALSE(f->mnuPolygonDelete->isEnabled());   // greyed until the next press
    f->mnuPolygonDelete->trigger();
    EXPECT_EQ(g1->Polygons.size(), 1u);
    f->SelectRow(0);
    f->mnuPolygonDelete->trigger();
    EXPECT_TRUE(g1->Polygons.empty());
    EXPECT_EQ(modPolygon::FindPolyGroup(QStringLiteral("Deleted"))->Polygons.size(), 2u);
}

// A simple pentagon (the outline must not cross itself) off the map centre,
// its fifth vertex 9 km west and 1 km north of the origin.
Polygon OffCentrePentagon()
{
    Polygon box;
    box.SetZeroLat(41.3);
    box.SetZeroLon(-95.6);
    for (auto [x, y] : {std::pair{6.f, 4.f}, {-7.f, 4.f}, {-7.f, -3.f}, {6.f, -3.f}, {9.f, 1.f}})
        box.AddPoint(x, y);
    return box;
}

// "Add New" reads the KML the program writes as well as GEO, whatever the
// file's name, and says which it found; other bytes are refused by name.
TEST_F(PolyMgrWindowTest, AddNewReadsTheProgramsKmlAndNamesTheFormat)
{
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(41.0, -96.0)); };
    frmPolyMgr* f = Open();
    const Polygon box = OffCentrePentagon();
    const QString kml = Path(QStringLiteral("box.geo"));   // a KML under a GEO name
    ASSERT_TRUE(modPolygon::ExportPolyToKML(kml, box, true, 255, QStringLiteral("Box"), 0, 0));
    const QString junk = Path(QStringLiteral("junk.kml"));
    {
        QFile out(junk);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("\x07\x91\xfe\x00zq", 6));
    }

    dialogs->Queue(junk);
    f->cmdAddNew_Click();
    EXPECT_FALSE(modPolygon::FindPolyGroup(QStringLiteral("User")));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(junk)) << msg->asked()[0].text.toStdString();

    dialogs->Queue(kml);
    f->cmdAddNew_Click();
    const auto user = modPolygon::FindPolyGroup(QStringLiteral("User"));
    ASSERT_TRUE(user);
    ASSERT_EQ(user->Polygons.size(), 1u);
    const Polygon& got = *user->Polygons[0];
    EXPECT_EQ(got.Name, VariantValue(std::string("Box")));
    ASSERT_EQ(got.pointcount(), 5);
    // The fifth vertex (9 km west, 1 km north of the box's origin) comes back
    // at its place on the globe.
    std::vector<double> wantLat, wantLon, gotLat, gotLon;
    modPolygon::PolygonToVectors(box, wantLat, wantLon);
    modPolygon::PolygonToVectors(got, gotLat, gotLon);
    EXPECT_NEAR(gotLat[5], wantLat[5], 1e-5);
    EXPECT_NEAR(gotLon[5], wantLon[5], 1e-5);
    EXPECT_LT(gotLon[5], -95.6);
    EXPECT_TRUE(f->StatusBar1->text().contains(QStringLiteral("KML")))
        << f->StatusBar1->text().toStdString();
    EXPECT_TRUE(ErrorLog().empty());
}

// The status line after an import names the file whole, also when the file's
// name is longer than the window is wide: the line wraps.
TEST_F(PolyMgrWindowTest, TheStatusLineShowsALongFileNameWhole)
{
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(41.0, -96.0)); };
    frmPolyMgr* f = Open();
    const Polygon box = OffCentrePentagon();
    const QString name = QStringLiteral("protected service area of the proposed station west of Lincoln.kml");
    ASSERT_TRUE(modPolygon::ExportPolyToKML(Path(name), box, true, 255, QStringLiteral("Box"), 0, 0));
    f->resize(f->minimumSizeHint().width(), 420);
    f->show();
    dialogs->Queue(Path(name));
    f->cmdAddNew_Click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QLabel* line = f->StatusBar1;
    ASSERT_TRUE(line->text().endsWith(name)) << line->text().toStdString();
    ASSERT_GT(line->fontMetrics().horizontalAdvance(line->text()), line->width()) << "the window was widened to the name instead of the line wrapping";
    EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "the status line is cut below";
}

// Add New into a "User" that the file would make larger than its group file
// holds (32,767): at the limit the file joins whole, one past it nothing
// joins and the limit is said.
TEST_F(PolyMgrWindowTest, AddNewPastTheGroupFilesCountAddsNothing)
{
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(41.0, -96.0)); };
    const QString kml = Path(QStringLiteral("pair.kml"));
    {
        QFile out(kml);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<kml><Placemark><name>East</name><Polygon><outerBoundaryIs><LinearRing><coordinates>-96.2,40.9 "
                  "-95.9,40.9 -95.9,41.1</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
                  "<Placemark><name>West</name><Polygon><outerBoundaryIs><LinearRing><coordinates>-96.6,41.2 "
                  "-96.4,41.2 -96.5,41.35</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
    }
    for (const std::size_t there : {std::size_t{32765}, std::size_t{32766}}) {
        SCOPED_TRACE(there);
        if (gPolyGroups().Contains(QStringLiteral("User")))
            gPolyGroups().Remove(QStringLiteral("User"));
        auto user = std::make_shared<PolyGroup>(QStringLiteral("User"));
        for (std::size_t i = 0; i < there; ++i)
            user->Polygons.push_back(Square(("kept " + std::to_string(i)).c_str(), 1));
        gPolyGroups().Add(user, user->Name);
        msg->Clear();
        jobChanged = 0;
        frmPolyMgr* f = Open();
        dialogs->Queue(kml);
        f->cmdAddNew_Click();
        const auto group = modPolygon::FindPolyGroup(QStringLiteral("User"));
        ASSERT_TRUE(group);
        if (there + 2 <= 32767) {
            EXPECT_EQ(group->Polygons.size(), there + 2);
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_EQ(jobChanged, 1);
        } else {
            EXPECT_EQ(group->Polygons.size(), there);
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("would hold 32768")))
                << msg->asked()[0].text.toStdString();
            EXPECT_TRUE(msg->asked()[0].text.contains(kml));
            EXPECT_EQ(jobChanged, 0);
        }
        f->close();
    }
}

}  // namespace

// Return on the grid presses no button: the manager has none that takes
// what it shows, and "Add New" asks for a file only when the user presses
// it, by Space or Return with the focus on it.
TEST_F(PolyMgrWindowTest, ReturnPressesOnlyTheFocusedButton)
{
    frmPolyMgr* f = Open();
    f->show();
    f->DataGrid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ButtonsPressed(f, f->DataGrid, Qt::Key_Return), QStringList());
    EXPECT_TRUE(dialogs->asked().empty());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        dialogs->QueueCancel();
        f->cmdAddNew->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(ButtonsPressed(f, f->cmdAddNew, key), QStringList{QStringLiteral("Add New")});
    }
    EXPECT_EQ(dialogs->asked().size(), 2u);
}
