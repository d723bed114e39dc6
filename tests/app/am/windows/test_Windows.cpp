#include "app/am/windows/AMContourPrint.h"
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/am/windows/frmEditContourAM.h"

#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/modGlobals.h"
#include "platform/db/Database.h"
#include "tests/app/am/windows/AmWindowsFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace amwtest;

namespace {

class AMWindowsTest : public AmWindowsTest {
protected:
    void TearDown() override
    {
        if (frmEditContourAM* e = frmEditContourAM::Instance())
            e->close();
        if (frmContourAM* f = frmContourAM::Instance())
            f->close();
        if (frmDispAMData* w = frmDispAMData::Loaded())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AmWindowsTest::TearDown();
    }
    static QString Cell(QTableWidget* g, int row, int col)
    {
        const QTableWidgetItem* it = g->item(row, col);
        return it ? it->text() : QString();
    }
};

}  // namespace

TEST_F(AMWindowsTest, ManagerShowsTheGroupsAndTheirRecords)
{
    Fill({Rec("KAAA", 0.5f, 40.1, -1, "2.0"), Rec("KBBB", 2.5f, 40.2, 0, "R2")});
    frmContourAM* f = frmContourAM::Load();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->TabStrip1->count(), 2);
    EXPECT_EQ(f->TabStrip1->tabText(0), "Group_1");
    EXPECT_EQ(f->TabStrip1->tabText(1), "Deleted");
    QTableWidget* g = f->MSFlexGrid1;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "mV/m");
    EXPECT_EQ((QStringList{Cell(g, 0, 0), Cell(g, 0, 1), Cell(g, 0, 2)}), (QStringList{"KAAA", "Const:2.0", "0.500"}));
    EXPECT_EQ(Cell(g, 1, 4), "Hidden");
    EXPECT_TRUE(g->item(1, 4)->font().italic());

    f->optFieldU_Click(0);
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "dB(uV/m)");
    EXPECT_EQ(Cell(g, 0, 2), "54.0");

    // The tab of "Deleted": neither rename nor remove.
    f->TabStrip1->setCurrentIndex(1);
    f->TabStrip1_MouseDown(Qt::LeftButton);
    f->mnuGroupRename->setEnabled(true);
    f->TabStrip1_MouseDown(Qt::RightButton);
    f->mnuPUContour->hide();
    EXPECT_FALSE(f->mnuGroupRename->isEnabled());
    EXPECT_FALSE(f->mnuGroupRemove->isEnabled());
}

// A contour's call sign and its description show in its row as names do:
// their control and format characters by code, isolated where they need it.
TEST_F(AMWindowsTest, ManagerRowsShowNamesAsTheyAre)
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString call, description;
        QString callCell, descriptionCell;
    };
    const Case cases[] = {
        {QStringLiteral("K\u202EAAA"), QStringLiteral("night"), fsi + QStringLiteral("K<U+202E>AAA") + pdi,
         QStringLiteral("night")},
        {QStringLiteral("KBBB"), QStringLiteral("\u05DC\u05D9\u05DC\u05D4\t2"), QStringLiteral("KBBB"),
         fsi + QStringLiteral("\u05DC\u05D9\u05DC\u05D4<U+0009>2") + pdi},
    };
    std::vector<AMContourInfo> recs;
    for (const Case& c : cases) {
        recs.push_back(Rec(c.call, 0.5f, 40.1 + 0.1 * static_cast<double>(recs.size())));
        recs.back().Descript = c.description;
    }
    Fill(recs);
    frmContourAM* f = frmContourAM::Load();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->MSFlexGrid1->rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        EXPECT_EQ(Cell(f->MSFlexGrid1, row, 0), cases[row].callCell) << row;
        EXPECT_EQ(Cell(f->MSFlexGrid1, row, 3), cases[row].descriptionCell) << row;
    }
}

TEST_F(AMWindowsTest, ManagerCommandsAndKeys)
{
    Fill({Rec("KAAA", 0.5f, 40.1), Rec("KBBB", 0.5f, 40.2), Rec("KCCC", 0.5f, 40.3)});
    frmContourAM* f = frmContourAM::Load();
    ASSERT_TRUE(f);
    f->SelectRows(1, 1);
    f->mnuContourHide_Click();
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_EQ(Cell(f->MSFlexGrid1, 0, 4), "Hidden");

    // Delete with the key, on the current row.
    f->SelectRows(2, 2);
    EXPECT_TRUE(f->KeyDown(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(Names(AMContours().gAMContours), (QStringList{"KAAA", "KCCC"}));
    EXPECT_EQ(AMContours().Find("Deleted")->Count(), 1);

    // Copy and paste with the keys.
    f->SelectRows(1, 2);
    f->KeyDown(Qt::Key_C, Qt::ControlModifier);
    f->KeyDown(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(AMContours().gAMContours.size(), 4u);

    // "Deleted" asks before it deletes for good; Cancel keeps the record.
    f->TabStrip1->setCurrentIndex(1);
    ASSERT_EQ(AMContours().gAMContourGroup->Name, "Deleted");
    f->SelectRows(1, 1);
    msg->QueueAnswer(vbCancel);
    f->mnuContourDelete_Click();
    EXPECT_EQ(AMContours().Find("Deleted")->Count(), 1);
    msg->QueueAnswer(vbOK);
    f->mnuContourDelete_Click();
    EXPECT_EQ(AMContours().Find("Deleted")->Count(), 0);
    ASSERT_GE(msg->asked().size(), 2u);
    EXPECT_EQ(msg->asked().back().text, "Delete Contours?");

    // A refused group name is told and adds nothing.
    answers = {QStringLiteral("7th")};
    f->mnuGroupAdd_Click();
    EXPECT_EQ(GroupNames(), (QStringList{"Group_1", "Deleted"}));
    EXPECT_EQ(msg->asked().back().text, "The first character of the Group Name may not be a number.");
    answers = {QStringLiteral("Extra")};
    f->mnuGroupAdd_Click();
    EXPECT_EQ(f->TabStrip1->count(), 3);
    EXPECT_EQ(f->TabStrip1->tabText(f->TabStrip1->currentIndex()), "Deleted");  // the current tab stays
}

TEST_F(AMWindowsTest, EditorLocksTheManagerAndAppliesADescription)
{
    Fill({Rec("KAAA", 0.5f, 40.1), Rec("KBBB", 0.5f, 40.2)});
    frmContourAM* f = frmContourAM::Load();
    ASSERT_TRUE(f);
    f->SelectRows(2, 2);
    f->mnuContourEdit_Click();
    frmEditContourAM* e = frmEditContourAM::Instance();
    ASSERT_TRUE(e);
    EXPECT_FALSE(f->MSFlexGrid1->isEnabled());
    EXPECT_EQ(e->tbxID->text(), "KBBB");
    EXPECT_EQ(e->tbxmVm->text(), "0.500");
    EXPECT_FALSE(e->cmdApply->isEnabled());

    e->tbxDesc->setText(QStringLiteral("night"));
    EXPECT_TRUE(e->cmdApply->isEnabled());
    EXPECT_FALSE(e->RecalcFlag());
    e->cmdApply_Click();
    EXPECT_FALSE(e->cmdApply->isEnabled());
    EXPECT_EQ(AMContours().gAMContours[1].Descript, "night");
    EXPECT_EQ(Cell(f->MSFlexGrid1, 1, 3), "night");

    e->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f->MSFlexGrid1->isEnabled());
    EXPECT_EQ(ammgr::Shared().gEditAction, "Cancel");
}

// The manager closed by its Close while a contour's details are open takes
// them with it: opened again, it is not greyed and no details window is
// left behind it.
TEST_F(AMWindowsTest, TheManagersCloseTakesTheDetailsWithIt)
{
    Fill({Rec("KAAA", 0.5f, 40.1), Rec("KBBB", 0.5f, 40.2)});
    frmContourAM* f = frmContourAM::Load();
    ASSERT_TRUE(f);
    f->show();
    f->SelectRows(2, 2);
    f->mnuContourEdit_Click();
    QPointer<frmEditContourAM> e = frmEditContourAM::Instance();
    ASSERT_TRUE(e && e->isVisible());
    f->cmdQuit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(!e || !e->isVisible()) << "the details outlived the manager";
    frmContourAM* again = frmContourAM::Load();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->MSFlexGrid1->isEnabled());
    EXPECT_TRUE(again->TabStrip1->isEnabled());
}

// Contour Details > Conductivity > User File: only the file's path changes,
// and Apply computes the contour over the new file.
TEST_F(AMWindowsTest, EditorAppliesAnotherUserFile)
{
    QByteArray rows;
    for (int b = 0; b < 360; b += 5)
        rows += QByteArray::number(b) + ",0,15\n";
    const QString wet = dir.filePath("wet.csv"), dry = dir.filePath("dry.csv");
    for (const auto& [path, text] : {std::pair{wet, rows}, std::pair{dry, rows + "0,5,1\n"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    AMContourInfo r = Rec("KAAA", 0.5f, 40.1, -1, wet);
    Fill({r});
    ammgr::Shared().gSelContourIndex = 1;
    frmEditContourAM* e = frmEditContourAM::Open();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->optConductivity[3]->isChecked());
    EXPECT_FALSE(e->cmdApply->isEnabled());
    e->tbxUserConductivityFile->setText(dry);
    EXPECT_TRUE(e->cmdApply->isEnabled());
    EXPECT_TRUE(e->RecalcFlag());
    e->cmdApply_Click();
    EXPECT_FALSE(e->cmdApply->isEnabled());
    const AMContourInfo& stored = AMContours().gAMContours[0];
    EXPECT_EQ(stored.Cond_Rule, dry);
    // The dry file has 1 mS/m north of 5 km: the north radial is the short one.
    EXPECT_GT(stored.Dist_to_Cont[0], 0.0f);
    EXPECT_LT(stored.Dist_to_Cont[0], 0.8f * stored.Dist_to_Cont[90]);
}

// The editor's pages as the user meets them: General, Conductivity, Pop/Area, each tab with its
// own tip; a click on a tab shows that page's boxes and hides the others'.
TEST_F(AMWindowsTest, TheEditorsPagesComeInTheirOrderEachWithItsBoxesAndTip)
{
    Fill({Rec("KAAA", 0.5f, 40.1, -1)});
    ammgr::Shared().gSelContourIndex = 1;
    frmEditContourAM* e = frmEditContourAM::Open();
    ASSERT_TRUE(e);
    e->show();
    auto* pages = e->findChild<QTabWidget*>();
    ASSERT_TRUE(pages);
    struct Page {
        const char* tab;
        const char* tip;
        QWidget* box;  // a box of the page
    };
    const Page order[] = {{"General", "Set General Contour Options", e->tbxDesc},
                          {"Conductivity", "Set Conductivity Options", e->tbxConductivity},
                          {"Pop/Area", "Population Counts and Area in Contour", e->cboOverlap}};
    ASSERT_EQ(pages->count(), 3);
    for (int i : {2, 0, 1}) {
        SCOPED_TRACE(order[i].tab);
        EXPECT_EQ(pages->tabText(i), QLatin1String(order[i].tab));
        EXPECT_EQ(pages->tabToolTip(i), QLatin1String(order[i].tip));
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), i);
        for (const Page& p : order)
            EXPECT_EQ(p.box->isVisible(), &p == &order[i]) << p.tab;
    }
}

// Esc pressed in a box of the AM contour editor is its Cancel: the editor
// goes, the description typed is dropped and the manager's grid is free.
TEST_F(AMWindowsTest, EscInABoxOfTheEditorIsItsCancel)
{
    struct Case {
        const char* control;
        QWidget* (*of)(frmEditContourAM&);
    };
    const Case cases[] = {
        {"tbxDesc", [](frmEditContourAM& e) -> QWidget* { return e.tbxDesc; }},
        {"tbxmVm", [](frmEditContourAM& e) -> QWidget* { return e.tbxmVm; }},
    };
    Fill({Rec("KAAA", 0.5f, 40.1), Rec("KBBB", 0.5f, 40.2)});
    frmContourAM* f = frmContourAM::Load();
    ASSERT_TRUE(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        f->SelectRows(2, 2);
        f->mnuContourEdit_Click();
        QPointer<frmEditContourAM> e = frmEditContourAM::Instance();
        ASSERT_TRUE(e);
        e->show();
        e->tbxDesc->setText(QStringLiteral("night"));
        QWidget* control = c.of(*e);
        control->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &esc);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(e && e->isVisible());
        EXPECT_TRUE(AMContours().gAMContours[1].Descript.isEmpty());
        EXPECT_TRUE(f->MSFlexGrid1->isEnabled());
    }
}

TEST_F(AMWindowsTest, EditorApplyWithoutJobDatabaseKeepsTheEdit)
{
    Fill({Rec("KAAA", 0.5f, 40.1)});
    ammgr::Shared().gSelContourIndex = 1;
    frmEditContourAM* e = frmEditContourAM::Open();
    ASSERT_TRUE(e);
    Globals().gJobDBPath = dir.filePath("gone.tdb");
    e->tbxDesc->setText(QStringLiteral("edited"));
    e->cmdApply_Click();
    EXPECT_TRUE(e->cmdApply->isEnabled());
    EXPECT_TRUE(e->ChangePendingFlag());
    EXPECT_TRUE(AMContours().gAMContours[0].Descript.isEmpty());
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_NE(msg->asked().back().text.indexOf("missing"), -1);
}

// The Print dialog's "Selected Contour" reports: offered while the editor
// that opened the dialog is open, and printed from its stored contour.
TEST_F(AMWindowsTest, SelectedContourReportsPrintTheEditorsContour)
{
    Fill({Rec("KAAA", 0.5f, 40.1)});
    ammgr::Shared().gSelContourIndex = 1;
    Globals().gCallingForm = QStringLiteral("frmEditContourAM");
    EXPECT_FALSE(SelectedContourReportReady());  // no editor open
    frmEditContourAM* e = frmEditContourAM::Open();
    ASSERT_TRUE(e);
    EXPECT_TRUE(SelectedContourReportReady());
    Globals().gCallingForm = QStringLiteral("frmContourAM");
    EXPECT_FALSE(SelectedContourReportReady());  // the dialog was opened by another window
    Globals().gCallingForm = QStringLiteral("frmEditContourAM");
    for (const bool detailed : {false, true}) {
        const QString pdf = dir.filePath(detailed ? "detail.pdf" : "summary.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        EXPECT_TRUE(PrintSelectedContourReport(printer, detailed)) << detailed;
        EXPECT_GT(QFileInfo(pdf).size(), 0) << detailed;
    }
    e->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SelectedContourReportReady());
    Globals().gCallingForm.clear();
}

// The results made the active window of the work area (as Ctrl+Tab makes
// them) give the focus to their table, whose current row draws it, not to
// the details above it, which draw none.
TEST_F(AMWindowsTest, TheResultsMadeActiveGiveTheFocusToTheirTable)
{
    const QString db = dir.filePath("am.db");
    {
        db::Database d(db, db::OpenMode::ReadWriteCreate);
        d.Exec(QStringLiteral("CREATE TABLE tmpTbl (") + amsrch::TableDefinition() + QStringLiteral(")"));
        d.Exec("INSERT INTO tmpTbl ([Callsign], facility_id, application_id, ant_sys_id) VALUES ('KAAA', 7, 8, 9)");
        d.Exec("INSERT INTO tmpTbl ([Callsign], facility_id, application_id, ant_sys_id) VALUES ('KBBB', 3, 4, 5)");
    }
    QMdiArea area;
    AMResultsWindows().addWindow = [&](QWidget* f) { area.addSubWindow(f); };
    auto* other = new QLineEdit;
    area.addSubWindow(other);
    area.resize(900, 700);
    area.show();
    area.activateWindow();
    QCoreApplication::processEvents();
    QPointer<frmDispAMData> w = frmDispAMData::Get();
    w->SearchDB = db;
    w->requeryAMGrid(QString());
    ASSERT_EQ(w->ResultCount, 2);
    for (QMdiSubWindow* s : area.subWindowList())
        s->show();
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        QCoreApplication::processEvents();
        area.activateNextSubWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(area.activeSubWindow(), w->parentWidget());
        EXPECT_EQ(QApplication::focusWidget(), w->DataGrid1)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    }
    AMResultsWindows().addWindow = nullptr;
    if (w)
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AMWindowsTest, ResultsPopupClosesOnlyWhenTheCommandIsTaken)
{
    const QString db = dir.filePath("am.db");
    {
        db::Database d(db, db::OpenMode::ReadWriteCreate);
        d.Exec(QStringLiteral("CREATE TABLE tmpTbl (") + amsrch::TableDefinition() + QStringLiteral(")"));
        d.Exec("INSERT INTO tmpTbl ([Callsign], facility_id, application_id, ant_sys_id) VALUES ('KAAA', 7, 8, 9)");
    }
    std::int32_t taken = 0;
    AMResultsWindows().addToContourList = [&](std::int32_t a, std::int32_t, std::int32_t) { taken = a; };
    // Shown in a frame of the main window, as the program shows it.
    QMdiArea area;
    AMResultsWindows().addWindow = [&](QWidget* f) { area.addSubWindow(f); };
    frmDispAMData* w = frmDispAMData::Get();
    w->SearchDB = db;
    w->requeryAMGrid(QString());
    EXPECT_EQ(w->ResultCount, 1);
    EXPECT_EQ(w->statusText(2), "Found 1 Records");
    EXPECT_EQ(w->detailValue("Callsign"), "KAAA");

    EXPECT_FALSE(w->DataGrid1_MouseDown(Qt::RightButton, [] { return false; }));
    EXPECT_TRUE(frmDispAMData::Loaded());
    EXPECT_TRUE(w->DataGrid1_MouseDown(Qt::RightButton, [] { return true; }));
    EXPECT_EQ(taken, 9);
    // The taken command closes the results and their frame.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmDispAMData::Loaded());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    AMResultsWindows() = {};
}

// A station's names show in the results' cells as they are (their control and
// format characters by code, isolated where they need it), and a box that
// names the station keeps its colon and the antenna system's number outside a
// right-to-left call sign.
TEST_F(AMWindowsTest, ResultsShowTheStationsNamesAsTheyAre)
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString call, city;
        QString callCell, cityCell;
        QString told;   // the box's start
    };
    // The station record keeps its text in 8 bits, so a box can name no
    // right-to-left call sign; the case of one asks the cells alone.
    const Case cases[] = {
        {QStringLiteral("\u05E7\u05D5\u05DC"), QStringLiteral("Omaha\tWest"), fsi + QStringLiteral("\u05E7\u05D5\u05DC") + pdi,
         fsi + QStringLiteral("Omaha<U+0009>West") + pdi, QString()},
        {QStringLiteral("KQ\tAB"), QStringLiteral("OMAHA"), fsi + QStringLiteral("KQ<U+0009>AB") + pdi,
         QStringLiteral("OMAHA"), fsi + QStringLiteral("KQ<U+0009>AB") + pdi + QStringLiteral(": antenna system 9 lists no towers")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString db = dir.filePath(QStringLiteral("am%1.db").arg(++n));
        modAMJobDb::CreateEmptyAMJobDB(db);
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec(QStringLiteral("CREATE TABLE tmpTbl (") + amsrch::TableDefinition() + QStringLiteral(")"));
            d.Execute("INSERT INTO tmpTbl ([Callsign], [City Served], facility_id, application_id, ant_sys_id) "
                      "VALUES (?1, ?2, 70, 71, 9)",
                      c.call, c.city);
            d.Execute("INSERT INTO application (application_id, facility_id, fac_frequency, fac_callsign, app_type) "
                      "VALUES (71, 70, 1110, ?1, 'LIC')",
                      c.call);
            d.Execute("INSERT INTO facility (facility_id, fac_frequency, fac_callsign, comm_city, comm_state) "
                      "VALUES (70, 1110, ?1, ?2, 'NE')",
                      c.call, c.city);
            d.Exec("INSERT INTO am_eng_data (application_id, facility_id, station_class) VALUES (71, 70, 'A')");
            d.Exec("INSERT INTO am_ant_sys (ant_sys_id, application_id, ant_mode, ant_dir_ind, aug_count, dLat, dLon, "
                   "hours_operation, am_dom_status, domestic_pattern, tower_count, power, rms_theoretical) "
                   "VALUES (9, 71, 'DAN', 'Y', 0, 41.05, -96.21, 'N', 'L', 'S', 0, 50, 1852.4)");
        }
        frmDispAMData* w = frmDispAMData::Get();
        w->SearchDB = db;
        w->requeryAMGrid(QString());
        ASSERT_EQ(w->ResultCount, 1);
        const auto column = [w](const char* caption) {
            for (int col = 0; col < w->DataGrid1->columnCount(); ++col)
                if (w->DataGrid1->horizontalHeaderItem(col)->text() == QLatin1String(caption))
                    return col;
            return -1;
        };
        EXPECT_EQ(Cell(w->DataGrid1, 0, column("Callsign")), c.callCell);
        EXPECT_EQ(Cell(w->DataGrid1, 0, column("City Served")), c.cityCell);
        EXPECT_EQ(w->detailValue("City Served"), c.cityCell);
        w->selectRow(0);
        const std::size_t before = msg->asked().size();
        w->DataGrid1_DblClick();
        ASSERT_EQ(msg->asked().size(), before + 1);
        if (!c.told.isEmpty()) {
            EXPECT_TRUE(msg->asked().back().text.startsWith(c.told)) << msg->asked().back().text.toStdString();
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AMWindowsTest, AFailedSearchIsToldNotSilent)
{
    frmDispAMData* w = frmDispAMData::Get();
    w->NewAMSearchByLocation(dir.filePath("none.db"), 10, 41, 96);
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_TRUE(msg->asked().back().text.startsWith("The search failed"));
}

// Contour Details of an AM contour: a number a box cannot take is refused on
// OK by the box's caption (the computation's own message named no box), the
// editor stays open and the group keeps the record; the range's ends are
// taken as typed.
TEST_F(AMWindowsTest, EditorRefusesABadNumberByTheBoxsNameOnOK)
{
    Fill({Rec("KAAA", 0.5f, 40.1)});
    const AMContourInfo before = AMContours().gAMContours[0];
    struct Case {
        const char* box;
        const char* text;
        const char* named;   // nullptr: taken (the record is then put back)
        bool dBu = false;    // typed with the level shown in dB(uV)
    };
    const Case cases[] = {
        {"power", "-5", "Power (kW)"},           {"power", "0", "Power (kW)"},
        {"power", "", "Power (kW)"},             {"power", "1e309", "Power (kW)"},
        {"power", "nan", "Power (kW)"},          {"power", "99999999", "Power (kW)"},
        {"freq", "529", "Frequency (kHz)"},      {"freq", "1000.5", "Frequency (kHz)"},
        {"level", "0", "Signal Level (mV/m)"},   {"level", "-5", "Signal Level (mV/m)"},
        // Past the AM band and the AM contour's level, which the contour engine refuses too.
        {"freq", "1710", "Frequency (kHz)"},     {"level", "1000.5", "Signal Level (mV/m)"},
        {"power", "1000.5", "Power (kW)"},
        {"cond", "0", "Use Constant Value (mS/m)"}, {"cond", "", "Use Constant Value (mS/m)"},
        {"cond", "0.05", "Use Constant Value (mS/m)"}, {"cond", "5000.5", "Use Constant Value (mS/m)"},
        // In dB(uV) a level far past the range, as a user's slip of a digit: refused by
        // OK alone, with no error trap as it is typed.
        {"level", "1000", "Signal Level dB(uV)", true}, {"level", "121", "Signal Level dB(uV)", true},
        {"desc", "night", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        ammgr::Shared().gSelContourIndex = 1;
        frmEditContourAM* e = frmEditContourAM::Open();
        ASSERT_TRUE(e);
        e->show();
        if (std::string(c.box) == "cond")
            e->optConductivity[2]->click();
        if (c.dBu)
            e->optSig[0]->click();
        const std::string b = c.box;
        QLineEdit* box = b == "power" ? e->tbxPwrKW : b == "freq" ? e->tbxFreq : b == "level" ? e->tbxmVm
                         : b == "cond" ? e->tbxConductivity : e->tbxDesc;
        const std::size_t asked = msg->asked().size();
        box->setText(QString::fromLatin1(c.text));
        e->cmdOK_Click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), asked + 1);
            EXPECT_TRUE(msg->asked().back().text.startsWith(QLatin1String(c.named)))
                << msg->asked().back().text.toStdString();
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(AMContours().gAMContours[0].PwrKW, before.PwrKW);
            EXPECT_EQ(AMContours().gAMContours[0].Freq, before.Freq);
            EXPECT_EQ(AMContours().gAMContours[0].mVm, before.mVm);
            EXPECT_EQ(AMContours().gAMContours[0].Cond_Rule, before.Cond_Rule);
            e->cmdCancel_Click();
        } else {
            EXPECT_EQ(msg->asked().size(), asked);
            EXPECT_FALSE(e->isVisible());
            EXPECT_EQ(AMContours().gAMContours[0].Descript, "night");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The level box read whole when the unit is changed: "12x" typed in mV/m and dBu chosen is
// refused by the box's name and the unit stays (it was shown as 81.6 dBu, the 12 it begins with);
// a level it takes is shown in the other unit. Typed by keys.
TEST_F(AMWindowsTest, ALevelThatIsNoNumberIsRefusedBeforeItsUnitChanges)
{
    Fill({Rec("KAAA", 0.5f, 40.1)});
    const AMContourInfo before = AMContours().gAMContours[0];
    ammgr::Shared().gSelContourIndex = 1;
    frmEditContourAM* e = frmEditContourAM::Open();
    ASSERT_TRUE(e);
    e->show();
    ASSERT_TRUE(e->optSig[1]->isChecked());   // mV/m
    struct Case {
        const char* keys;
        const char* shown;   // the box afterwards
        const char* named;   // the refusal's start; nullptr: the unit changes
    };
    for (const Case& c : {Case{"12x", "12x", "Signal Level (mV/m)"}, Case{"12", "81.6", nullptr}}) {
        SCOPED_TRACE(c.keys);
        const std::size_t asked = msg->asked().size();
        e->tbxmVm->setFocus();
        e->tbxmVm->selectAll();
        QTest::keyClicks(e->tbxmVm, QString::fromLatin1(c.keys));
        e->optSig[0]->click();
        EXPECT_EQ(e->tbxmVm->text(), QString::fromLatin1(c.shown));
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), asked + 1);
            EXPECT_TRUE(msg->asked().back().text.startsWith(QLatin1String(c.named))) << msg->asked().back().text.toStdString();
            EXPECT_TRUE(e->optSig[1]->isChecked());
        } else {
            EXPECT_EQ(msg->asked().size(), asked);
            EXPECT_TRUE(e->optSig[0]->isChecked());
        }
    }
    e->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AMContours().gAMContours[0].mVm, before.mVm);
}

// With the manager's levels in dB(uV/m) and in mV/m, a number typed by keys into a box of the
// first contour's details and closed by OK (or by Apply then Cancel) is what the box shows when
// the first row's details are opened again: the contour stays in its row, beside another of its
// site, and the level is kept as it was typed, not rounded through the other unit.
TEST_F(AMWindowsTest, ABoxTypedAndClosedShowsWhatWasTypedWhenOpenedAgain)
{
    struct Case {
        int units;           // the manager's Field Units: 0 dB(uV/m), 1 mV/m
        const char* box;
        const char* keys;
        const char* shown;   // the box when opened again
        bool byApply;        // Apply then Cancel instead of OK
    };
    const Case cases[] = {
        {0, "power", "2", "2", false},      {0, "power", "3", "3", true},       {0, "level", "2", "2.0", false},
        {0, "level", "47.3", "47.3", true}, {0, "freq", "1230", "1230", false}, {1, "power", "4", "4", false},
        {1, "level", "2", "2.000", false},  {1, "freq", "1240", "1240", true},
    };
    // Two contours of one site, the second with other numbers than any typed.
    Fill({Rec("KAAA", 0.5f, 40.1, -1, QStringLiteral("6.0")), Rec("KBBB", 0.75f, 40.1, -1, QStringLiteral("6.0"))});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.units) + " " + c.box + " " + c.keys + (c.byApply ? " Apply" : " OK"));
        frmContourAM* f = frmContourAM::Load();
        ASSERT_TRUE(f);
        f->optFieldU[static_cast<std::size_t>(c.units)]->click();
        const auto open = [f] {
            f->SelectRows(1, 1);
            f->mnuContourEdit_Click();
            frmEditContourAM* e = frmEditContourAM::Instance();
            if (e)
                e->show();
            return e;
        };
        frmEditContourAM* e = open();
        ASSERT_TRUE(e);
        ASSERT_EQ(e->tbxID->text(), "KAAA");
        const std::string b = c.box;
        const auto boxOf = [&b](frmEditContourAM* w) {
            return b == "power" ? w->tbxPwrKW : b == "level" ? w->tbxmVm : w->tbxFreq;
        };
        QLineEdit* box = boxOf(e);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        if (c.byApply) {
            e->cmdApply->click();
            e->cmdCancel->click();
        } else {
            e->cmdOK->click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(frmEditContourAM::Instance()) << (msg->asked().empty() ? std::string() : msg->asked().back().text.toStdString());
        e = open();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->tbxID->text(), "KAAA");
        EXPECT_EQ(boxOf(e)->text(), QString::fromLatin1(c.shown));
        e->cmdCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(ContourName(AMContours().gAMContours[1].ID), "KBBB");
    EXPECT_EQ(AMContours().gAMContours[1].PwrKW, 1.0f);
}
