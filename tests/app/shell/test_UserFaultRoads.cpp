// Faults a user met by hand, replayed as the user's own steps through the
// running program (frmMain with every registration, a job opened from its
// file): the panel's rows and buttons, keys typed into the boxes one by one,
// a box left by Tab, and the window's own button.
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAM.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/allocation/windows/frmLPFMGrid.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourStudies.h"
#include "app/contours/FMClassTable.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/studies/StudyRecords.h"
#include "app/studies/windows/frmTV6Int.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/JobSchema.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/allocation/modStationList.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frm215Status.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmContourAMinFMAsk.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/studies/windows/frmFM_DU.h"
#include "app/studies/windows/frmShortList.h"
#include "app/terrain/modPropagation.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "platform/db/Database.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/testmain/FlatTile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QMenu>

#include <map>
#include <vector>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

class UserFaultRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir r(root.path());
        run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeFM);
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([](const std::string&) {});
        modMinSep::SetCZasC0Reader([] { return false; });
        ASSERT_TRUE(
            modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path()).ok());
    }
    void TearDown() override
    {
        programtest::EndProgramTest();
        modMinSep::ResetForTests();
    }

    // An FM job on channel 250 at 40.5 N, 75.25 W (the job keeps west longitudes
    // positive) with two licensed stations
    // near its centre, WAAA (11) and WBBB (12, channel 251).
    QString MakeJob(const QString& moreRows = QString())
    {
        QDir r(root.path());
        const QString db = r.filePath("build/Roads.tdb");
        EXPECT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, 75.25, 'A', 'A', 0, 0, "
                   "100, '{00000000-0000-0000-0000-000000000000}')");
            d.Exec("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner')");
            d.Exec("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, "
                   "fm_dom_status, station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, "
                   "app_service, haat_horiz_rc_mtr, rcamsl_horiz_mtr, comm_city, comm_state) VALUES (11, 1, 583560, 1083600, "
                   "'WAAA', '', 'LIC', 250, 'A', 6, 6, 1, 'FM', 'FM', 100, 300, 'Town', 'PA')");
            d.Exec("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, "
                   "fm_dom_status, station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, "
                   "app_service, haat_horiz_rc_mtr, rcamsl_horiz_mtr, comm_city, comm_state) VALUES (12, 1, 584100, 1084500, "
                   "'WBBB', '', 'LIC', 251, 'A', 3, 3, 2, 'FM', 'FM', 90, 280, 'Ville', 'PA')");
            if (!moreRows.isEmpty())
                d.Exec(moreRows);
        }
        const QString job = r.filePath("jobs/Roads.fmj");
        Archiver().Pack(job, {db});
        return job;
    }
    frmMain& Program()
    {
        RegisterEverything();
        EXPECT_NE(MainWindow(), nullptr);
        frmMain& w = *MainForm();
        w.initMainButtons();
        w.show();
        return w;
    }
    QStringList Shown() const
    {
        QStringList out;
        for (const auto& a : run.boxes->asked())
            out << a.text;
        return out;
    }
    template <class W>
    static W* TopLevel()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<W*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    // The user's click on a row of the panel's list.
    static void Tick(modPanelState::PanelList list, const QString& row)
    {
        QListWidget* l = frmDispJobControl::Instance()->list(list);
        const auto found = l->findItems(row, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << row.toStdString();
        found.front()->setCheckState(Qt::Checked);
        QCoreApplication::processEvents();
    }
    // Keys typed into a box over what it held, as the user types them.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }

    // The user's click on the station table's row of `call`; false when the
    // table does not show it.
    static bool PickRow(const QString& call)
    {
        FrmDispGridOnly* table = stationgrid::gFMGrid().data();
        if (!table)
            return false;
        for (int r = 0; r < table->Adodc1->rowCount(); ++r)
            if (table->Adodc1->value(r, QStringLiteral("Callsign")).toString().trimmed() == call) {
                table->setCurrentRow(r);
                table->DataGrid1_SelChange();
                return true;
            }
        return false;
    }
    static QStringList TableCalls()
    {
        QStringList calls;
        if (FrmDispGridOnly* table = stationgrid::gFMGrid().data())
            for (int r = 0; r < table->Adodc1->rowCount(); ++r)
                calls << table->Adodc1->value(r, QStringLiteral("Callsign")).toString().trimmed();
        return calls;
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
};

}  // namespace

// Job Control's "X" button opens the LPFM grid over the resource folder's
// market file. A market file with a damaged line lists the markets read
// before it and no entry for the damaged one: the line's name came before
// its place, and choosing it put the grid at 0 E.
TEST_F(UserFaultRoads, AMarketFileWithADamagedLineListsNoMarketWithoutAPlace)
{
    {
        QFile markets(QDir(Globals().gResourceFolder).filePath(QStringLiteral("LPFM_Official_Coordinates.csv")));
        ASSERT_TRUE(markets.open(QIODevice::WriteOnly));
        markets.write("41|41|Lincoln|40-48-00|96-42-00|x\n77|77|Omaha|41-15-00|95-5x-00|x\n"
                      "88|88|Topeka|39-03-00|95-41-00|x\n");
    }
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    run.boxes->Clear();
    frmDispJobControl::Instance()->cmdTest->click();
    auto* grid = TopLevel<frmLPFMGrid>();
    ASSERT_NE(grid, nullptr);
    QStringList items;
    for (int i = 0; i < grid->Combo1->count(); ++i)
        items << grid->Combo1->itemText(i);
    EXPECT_TRUE(items.contains(QStringLiteral("41 - Lincoln"))) << items.join(" | ").toStdString();
    EXPECT_FALSE(items.contains(QStringLiteral("77 - Omaha"))) << items.join(" | ").toStdString();
    // Every market listed puts the grid somewhere on the map, never on 0 E.
    for (int i = 2; i < grid->Combo1->count(); ++i) {
        grid->Combo1->setCurrentIndex(i);
        EXPECT_NE(grid->QVXLatLon1->LonDDeg(), 0.0) << items.value(i).toStdString();
    }
    frmMain::UnloadRegisteredForm(QStringLiteral("frmLPFMGrid"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.RunItem("CloseJob");
}

// Analysis > "Desired/Undesired" opens the D/U calculator; both stations
// come from the station table's pop-up. A limit typed key by key and left by
// Tab stays as typed (it was shown as "0.0" and taken), and Calculate
// refuses it naming its box, as it does the Study Resolution.
TEST_F(UserFaultRoads, DULimitsTypedAndLeftByTabAreRefusedByNameAtCalculate)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    Tick(modPanelState::PanelList::LbAnalysisB, QStringLiteral("Desired/Undesired"));
    auto* du = TopLevel<frmFM_DU>();
    ASSERT_NE(du, nullptr);
    modPanelState::Panel().gSelAppID = 11;
    run.boxes->QueueAnswer(vbYes);   // "Is this The Protected Station?"
    w.RunItem("AddToFMDU");
    modPanelState::Panel().gSelAppID = 12;
    run.boxes->QueueAnswer(vbNo);
    w.RunItem("AddToFMDU");
    ASSERT_EQ(du->lblProt->text(), QStringLiteral("WAAA")) << Shown().join(" | ").toStdString();
    ASSERT_EQ(du->lblIntr->text(), QStringLiteral("WBBB"));
    du->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(du));

    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* caption;
        const char* left;   // the box once left: a number is shown to one decimal, any other text as typed
    } cases[] = {
        {du->tbxProtdBu, "abc", "Protected Limit", "abc"}, {du->tbxProtdBu, "", "Protected Limit", ""},
        {du->tbxProtdBu, "-5", "Protected Limit", "-5.0"}, {du->tbxProtdBu, "1e309", "Protected Limit", "1e309"},
        {du->tbxProtdBu, "nan", "Protected Limit", "nan"}, {du->tbxDU, "abc", "D/U Ratio", "abc"},
        {du->tbxDU, "", "D/U Ratio", ""},                  {du->tbxDU, "99999", "D/U Ratio", "99999"},
        {du->tbxInterdBu, "abc", "Interference Thld", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " \"" + c.typed + "\"");
        du->tbxProtdBu->setText(QStringLiteral("60.0"));
        du->tbxDU->setText(QStringLiteral("20.0"));
        du->tbxInterdBu->setText(QStringLiteral("40.0"));
        run.boxes->Clear();
        Type(c.box, QString::fromLatin1(c.typed));
        QTest::keyClick(c.box, Qt::Key_Tab);
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.left));
        du->cmdGo[0]->click();
        ASSERT_EQ(run.boxes->asked().size(), 1u) << Shown().join(" | ").toStdString();
        EXPECT_TRUE(run.boxes->asked()[0].text.contains(QString::fromLatin1(c.caption)))
            << run.boxes->asked()[0].text.toStdString();
        EXPECT_NE(du->lblStatus->text(), QStringLiteral("Working..."));
        EXPECT_TRUE(du->cmdGo[0]->isEnabled());
    }
    du->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.RunItem("CloseJob");
}

// File > New Job... (and the toolbar's New Job), in each service: a Station
// Scan Radius typed key by key and left by Tab, or ended by Enter, is refused
// naming the box and the wizard stays on its page.
TEST_F(UserFaultRoads, NewJobScanRadiusTypedAndLeftByTabOrEnterIsRefused)
{
    for (const int mode : {ModeFM, ModeTV, ModeAM}) {
        SCOPED_TRACE(mode);
        Globals().gProgramMode = mode;
        const QString work = QDir(root.path()).filePath(QStringLiteral("build/work%1.db").arg(mode));
        QFile(work).open(QIODevice::WriteOnly);
        DbState().gFMWorkDBPath = DbState().gTVWorkDBPath = DbState().gAMWorkDBPath = work;
        frmMain& w = Program();
        for (const char* road : {"mnuFileNewJob", "NewJob"}) {
            SCOPED_TRACE(road);
            QAction* a = w.findChild<QAction*>(QString::fromLatin1(road));
            if (!a)
                continue;   // not on this service's toolbar
            a->trigger();
            QCoreApplication::processEvents();
            frmNewJob* nj = frmNewJob::Loaded();
            ASSERT_NE(nj, nullptr);
            nj->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(nj));
            nj->optSelectionMethod[1]->click();
            nj->btnNext->click();
            Type(nj->tbxJName, QStringLiteral("Gamma"));
            nj->EnterCentre(40.7, -75.3);
            nj->btnNext->click();
            ASSERT_EQ(WizardState().CurFrame, 2);
            for (const char* typed : {"-5", "0", "99999"}) {
                for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
                    SCOPED_TRACE(std::string(typed) + (key == Qt::Key_Tab ? " Tab" : " Enter"));
                    run.boxes->Clear();
                    Type(nj->tbxScanRange, QString::fromLatin1(typed));
                    QTest::keyClick(nj->tbxScanRange, key);
                    if (key == Qt::Key_Tab)
                        nj->btnNext->click();
                    EXPECT_EQ(WizardState().CurFrame, 2);
                    ASSERT_GE(run.boxes->asked().size(), 1u);
                    EXPECT_TRUE(run.boxes->asked()[0].text.contains("Station Scan Radius"))
                        << run.boxes->asked()[0].text.toStdString();
                    EXPECT_EQ(nj->tbxScanRange->text(), QString::fromLatin1(typed));
                }
            }
            if (mode == ModeAM) {
                run.boxes->Clear();
                Type(nj->tbxScanRange, QStringLiteral("600"));
                Type(nj->tbxUserChans, QStringLiteral("-5"));
                QTest::keyClick(nj->tbxUserChans, Qt::Key_Return);
                EXPECT_EQ(WizardState().CurFrame, 2);
                EXPECT_EQ(run.boxes->asked().size(), 1u) << Shown().join(" | ").toStdString();
                Type(nj->tbxUserChans, QStringLiteral("3"));
            } else {
                Type(nj->tbxScanRange, QStringLiteral("300"));
            }
            run.boxes->Clear();
            QTest::keyClick(nj->tbxScanRange, Qt::Key_Return);
            ASSERT_EQ(WizardState().CurFrame, 3) << Shown().join(" | ").toStdString();
            for (const char* typed : {"-5", "0"}) {
                SCOPED_TRACE(std::string("vectors ") + typed);
                run.boxes->Clear();
                Type(nj->tbxVectors, QString::fromLatin1(typed));
                QTest::keyClick(nj->tbxVectors, Qt::Key_Tab);
                nj->btnNext->click();
                EXPECT_EQ(WizardState().CurFrame, 3);
                ASSERT_GE(run.boxes->asked().size(), 1u);
                EXPECT_TRUE(run.boxes->asked()[0].text.contains("Vector Scan Radius"));
            }
            nj->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        programtest::EndProgramTest();
        run = programtest::StartProgramTest(QDir(root.path()), {"user"}, 14400, ModeFM);
    }
}


// Analysis > "TV Channel 6" opens the analyser. The protected contour typed
// key by key was rewritten at each key into the number it began with and
// held to 120 ("-5" became 5.0, "abc" 0.0, "150" 120.0) and the contours
// drawn at that level; it stays as typed, the level drawn stays the last one
// taken, and the arrows refuse it naming the box.
TEST_F(UserFaultRoads, TV6ProtectedContourTypedKeyByKeyIsTakenAsTypedOrRefusedByName)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    Tick(modPanelState::PanelList::LbAnalysisA, QStringLiteral("TV Channel 6"));
    auto* tv6 = TopLevel<frmTV6Int>();
    ASSERT_NE(tv6, nullptr);
    tv6->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tv6));
    ASSERT_FLOAT_EQ(TV6Data().ProtdBu, 47.0f);
    // The level drawn: the last text on the way the box took ("15" of "150").
    const struct {
        const char* typed;
        float drawn;
    } cases[] = {{"-5", 47.0f}, {"abc", 47.0f}, {"150", 15.0f}};
    for (const auto& c : cases) {
        const char* typed = c.typed;
        SCOPED_TRACE(typed);
        TV6Data().ProtdBu = 47.0f;
        run.boxes->Clear();
        Type(tv6->tbxProtdBu, QString::fromLatin1(typed));
        QTest::keyClick(tv6->tbxProtdBu, Qt::Key_Tab);
        EXPECT_EQ(tv6->tbxProtdBu->text(), QString::fromLatin1(typed));
        EXPECT_FLOAT_EQ(TV6Data().ProtdBu, c.drawn);
        EXPECT_TRUE(run.boxes->asked().empty()) << Shown().join(" | ").toStdString();
        tv6->UpDown1Up->click();
        ASSERT_EQ(run.boxes->asked().size(), 1u);
        EXPECT_TRUE(run.boxes->asked()[0].text.contains(QStringLiteral("TV Protected Contour")))
            << run.boxes->asked()[0].text.toStdString();
        EXPECT_EQ(tv6->tbxProtdBu->text(), QString::fromLatin1(typed));
        EXPECT_FLOAT_EQ(TV6Data().ProtdBu, c.drawn);
    }
    // A level the box takes is drawn as typed and shown to one decimal as it is left.
    Type(tv6->tbxProtdBu, QStringLiteral("64"));
    QTest::keyClick(tv6->tbxProtdBu, Qt::Key_Tab);
    EXPECT_EQ(tv6->tbxProtdBu->text(), QStringLiteral("64.0"));
    EXPECT_FLOAT_EQ(TV6Data().ProtdBu, 64.0f);
    tv6->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.RunItem("CloseJob");
}

// The station table's "Add to Contour List" on a directional station whose
// row gives no pattern number asks its rule and pattern. A pattern number
// of 0, or none, with OK was written into the row and the same question came
// back at once without a word; it is refused naming the box, the window
// stays, and Cancel leaves the row as it was and adds no contour.
TEST_F(UserFaultRoads, AnUndecidedStationsPatternNumberThatIsNoPatternIsRefusedByName)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob(QStringLiteral(
        "INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, fm_dom_status, "
        "station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, app_service, "
        "haat_horiz_rc_mtr, rcamsl_horiz_mtr, comm_city, comm_state, rule_73_215_req_ind, da_ind) VALUES (13, 1, "
        "583380, 1083900, 'WCCC', '', 'LIC', 250, 'A', 4, 4, 3, 'FM', 'FM', 95, 290, 'Burg', 'PA', 'Y', 'Y')")));
    ASSERT_TRUE(PickRow(QStringLiteral("WCCC"))) << TableCalls().join(", ").toStdString();

    // Each text typed into the pattern number, then OK; the window's answer
    // seen before the next; Cancel at the end.
    const QStringList typed{QStringLiteral("0"), QString(), QStringLiteral("000")};
    struct Seen {
        bool stayed = false;
        QString told;
    };
    std::vector<Seen> seen;
    int asked = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The contours asked for first: the dialog's own choice, with OK.
        if (auto* which = qobject_cast<frmContourAsk*>(QApplication::activeModalWidget())) {
            which->cmdOK->click();
            return;
        }
        auto* ask = qobject_cast<frm215Status*>(QApplication::activeModalWidget());
        if (!ask || !ask->isVisible())
            return;
        // Asked again: the answers did not stay; Cancel ends the request.
        if (++asked > 1) {
            ask->cmdCancel->click();
            return;
        }
        answer.stop();
        struct Restart {
            QTimer& t;
            ~Restart() { t.start(); }
        } restart{answer};
        for (const QString& t : typed) {
            run.boxes->Clear();
            Type(ask->tbxAntPatNo, t);
            QTest::keyClick(ask->tbxAntPatNo, Qt::Key_Tab);
            QPointer<frm215Status> live(ask);
            ask->cmdOK->click();
            QCoreApplication::processEvents();
            seen.push_back(Seen{live && live->isVisible(), Shown().join(" | ")});
            if (!live || !live->isVisible())
                return;   // the question came back or went: the rest is judged below
        }
        ask->cmdCancel->click();
    });
    answer.start();
    run.boxes->Clear();
    w.RunItem(QStringLiteral("AddToContourList"));
    answer.stop();

    EXPECT_EQ(asked, 1) << "the question came back";
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(typed.size()));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("typed \"" + typed[static_cast<qsizetype>(i)].toStdString() + "\"");
        EXPECT_TRUE(seen[i].stayed);
        EXPECT_TRUE(seen[i].told.contains(QLatin1String("Antenna Pattern Number"))) << seen[i].told.toStdString();
    }
    {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT rule_73_215_req_ind, da_ind, antenna_id FROM fm_data WHERE application_id = 13"));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), QStringLiteral("Y"));
        EXPECT_EQ(st.GetText(1), QStringLiteral("Y"));
        EXPECT_TRUE(st.IsNull(2)) << st.GetText(2).toStdString();
    }
    w.RunItem("CloseJob");
}

// D/U: a Protected Limit typed as "abc" and left, then both stations taken
// from the station table's pop-up: the pair's contours were drawn at 0 dBu
// (the text read as 0), far past the map. They wait for a limit that is a
// number, and come at that limit once one is typed and a station taken again.
TEST_F(UserFaultRoads, DUPairContoursAreNotDrawnAtALimitThatIsNoNumber)
{
    // Two stations over the shipped 3" tile (N44W072), so that their
    // contours can be drawn: WDDD (21) and WEEE (22, channel 251).
    auto tiles = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tiles->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    modPropagation::SetTerrainReader(2, tiles);
    SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));
    frmMain& w = Program();
    const char* row = "INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, "
                      "fm_dom_status, station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, "
                      "app_service, haat_horiz_rc_mtr, rcamsl_horiz_mtr, comm_city, comm_state) VALUES ";
    w.RunItem("OpenJob", MakeJob(QString::fromLatin1(row) +
                                 "(21, 1, 638640, 1029600, 'WDDD', '', 'LIC', 250, 'A', 6, 6, 21, 'FM', 'FM', 100, "
                                 "500, 'Lisbon', 'NH'), (22, 1, 639360, 1028880, 'WEEE', '', 'LIC', 251, 'A', 3, 3, "
                                 "22, 'FM', 'FM', 90, 480, 'Bath', 'NH')"));
    Tick(modPanelState::PanelList::LbAnalysisB, QStringLiteral("Desired/Undesired"));
    auto* du = TopLevel<frmFM_DU>();
    ASSERT_NE(du, nullptr);
    du->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(du));
    Type(du->tbxProtdBu, QStringLiteral("abc"));
    QTest::keyClick(du->tbxProtdBu, Qt::Key_Tab);
    const auto take = [&](int key, int answer) {
        modPanelState::Panel().gSelAppID = key;
        run.boxes->QueueAnswer(answer);   // "Is this The Protected Station?"
        w.RunItem("AddToFMDU");
    };
    take(21, vbYes);
    take(22, vbNo);
    ASSERT_EQ(du->lblIntr->text(), QStringLiteral("WEEE")) << Shown().join(" | ").toStdString();
    EXPECT_EQ(gFMDUContours()[0].Visible, 0) << "protected contour drawn at " << gFMDUContours()[0].dBu << " dBu";
    EXPECT_EQ(gFMDUContours()[1].Visible, 0);

    Type(du->tbxProtdBu, QStringLiteral("54"));
    QTest::keyClick(du->tbxProtdBu, Qt::Key_Tab);
    take(22, vbNo);
    EXPECT_NE(gFMDUContours()[0].Visible, 0) << Shown().join(" | ").toStdString();
    EXPECT_FLOAT_EQ(gFMDUContours()[0].dBu, 54.0f);
    du->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.RunItem("CloseJob");
    modPropagation::SetTerrainReader(2, nullptr);
}

// View > Show AM Stations lists the FM job's AM stations; Add to Contour
// List on one lists its facility in the AM search results, whose pop-up
// adds its contour. A station filed in LMS only is numbered apart in the
// FM database's AM table: the results came up empty. It is found by its
// call sign; a station the AM database lacks is said, and no empty results
// window comes up.
TEST_F(UserFaultRoads, AnFMJobsAMStationIsListedFromTheAMDatabaseByItsCallSign)
{
    const QString stations = QDir(root.path()).filePath(QStringLiteral("build/stations.db"));
    modAMJobDb::CreateEmptyAMJobDB(stations);
    AmFacility_Type fac;
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    modAM::InitNewAMFac(fac, 1240);
    modAM::InitNewAMAnt(sys, towers, augs, 40.52, -75.31, modAM::State().gAMGWave);
    fac.fac_callsign = AmVariant::FromText("KXYZ");
    const int key = modAMJobDb::AddEditedRecordToAMJob(stations, fac, sys, towers, augs);
    ASSERT_NE(key, 555);
    DbState().gAMWorkDBPath = DbState().gAMDBPath = stations;

    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob(QStringLiteral(
        "INSERT INTO am_data (application_id, comm_city, comm_state, party_id, ant_mode, lat, lon, fac_callsign) "
        "VALUES (555, 'Burg', 'PA', 1, 'DAY', 583488, 1084464, 'KXYZ'), "
        "(556, 'Ville', 'PA', 1, 'DAY', 583200, 1083000, 'KQQQ')")));
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);

    // View > Show AM Stations, KXYZ's row picked.
    QAction* showAM = w.menuItem(QStringLiteral("mnuAM"));
    ASSERT_NE(showAM, nullptr);
    showAM->trigger();
    EXPECT_TRUE(QTest::qWaitFor([] { return TableCalls().contains(QStringLiteral("KXYZ")); }, 5000));
    ASSERT_TRUE(PickRow(QStringLiteral("KXYZ"))) << TableCalls().join(", ").toStdString();
    run.boxes->Clear();
    w.RunItem(QStringLiteral("AddToContourList"));
    frmDispAMData* results = frmDispAMData::Loaded();
    ASSERT_NE(results, nullptr) << Shown().join(" | ").toStdString();
    ASSERT_GT(results->DataGrid1->rowCount(), 0) << Shown().join(" | ").toStdString();
    QStringList cells;
    for (int c = 0; c < results->DataGrid1->columnCount(); ++c)
        if (const QTableWidgetItem* it = results->DataGrid1->item(0, c))
            cells << it->text().trimmed();
    EXPECT_TRUE(cells.contains(QStringLiteral("KXYZ"))) << cells.join(" | ").toStdString();
    // The results' pop-up, "Add to Contour List": the AM contour's level is asked.
    QString asked;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* ask = qobject_cast<frmContourAMinFMAsk*>(QApplication::activeModalWidget())) {
            asked = ask->windowTitle();
            ask->cmdCancel->click();
        }
    });
    answer.start();
    results->DataGrid1->setCurrentCell(0, 0);
    run.boxes->Clear();
    results->DataGrid1_MouseDown(Qt::RightButton, [] { return true; });
    answer.stop();
    EXPECT_EQ(asked, QStringLiteral("Add AM Contour:")) << Shown().join(" | ").toStdString();
    if (frmDispAMData* r = frmDispAMData::Loaded())
        r->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(PickRow(QStringLiteral("KQQQ"))) << TableCalls().join(", ").toStdString();
    run.boxes->Clear();
    w.RunItem(QStringLiteral("AddToContourList"));
    ASSERT_EQ(run.boxes->asked().size(), 1u) << Shown().join(" | ").toStdString();
    EXPECT_TRUE(run.boxes->asked()[0].text.startsWith(QStringLiteral("KQQQ is not in the AM database stations.db")))
        << run.boxes->asked()[0].text.toStdString();
    const frmDispAMData* again = frmDispAMData::Loaded();
    EXPECT_TRUE(!again || !again->isVisible()) << "an empty search results window came up";

    // The AM stations hidden again with KQQQ picked: the row the table
    // shows in focus is the one its pop-up acts on (Hide looked the hidden
    // station up among the FM stations and met no record).
    showAM->trigger();
    EXPECT_TRUE(QTest::qWaitFor([] { return !TableCalls().contains(QStringLiteral("KQQQ")); }, 5000));
    ASSERT_FALSE(TableCalls().contains(QStringLiteral("KQQQ"))) << TableCalls().join(", ").toStdString();
    FrmDispGridOnly* table = stationgrid::gFMGrid().data();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->currentRow(), 0);
    EXPECT_EQ(modPanelState::Panel().gSelAppID,
              table->Adodc1->value(table->currentRow(), QStringLiteral("application_id")).toLongLong())
        << "the station in focus is not the row the table shows in focus";
    run.boxes->Clear();
    QAction* hide = w.menuItem(QStringLiteral("mnuPUGridHide"));
    ASSERT_NE(hide, nullptr);
    const QString before0 = table->Adodc1->value(table->currentRow(), QStringLiteral("Callsign")).toString().trimmed();
    // The mark the program's start-up sets.
    Globals().gHiddenMark = QString(QChar(0x00A4));
    hide->trigger();
    EXPECT_TRUE(Shown().filter(QStringLiteral("No current record")).isEmpty()) << Shown().join(" | ").toStdString();
    {
        // The station of the row in focus is the one marked hidden.
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        const auto marked = d.QueryValue(QStringLiteral("SELECT fac_callsign FROM fm_data WHERE fac_callsign LIKE ?1"),
                                         QStringLiteral("%") + before0);
        ASSERT_TRUE(marked.has_value());
        EXPECT_EQ(marked->toString().trimmed(), Globals().gHiddenMark + before0);
    }
    w.RunItem("CloseJob");
}


// A station that has left the job's database since the station table was
// built (another window deleted it): a double-click on its row, or a
// right-click for the pop-up's actions, names the station and says it is no
// longer in the job's data, and the table is rebuilt without it; nothing of
// "No current record" or the error trap. A row of each service the FM job's
// table lists: a licensed FM station, the user's own (ED, keyed from
// 100000001), an AM station (View > Show AM Stations) and a channel 6 TV
// station (the panel's "TV Ch 6" beside a job on channel 253); a double-click
// on a row still there first highlights its station in the job's data.
TEST_F(UserFaultRoads, AStationGoneFromTheJobsDataIsNamedAndTheTableRebuilt)
{
    frmMain& w = Program();
    // The highlight and hidden marks the program's start-up sets.
    Globals().gHighlightMark = QString(QChar(0x00BB));
    Globals().gHiddenMark = QString(QChar(0x00A4));
    // Channel 253 (class A): the channel 6 TV stations are studied beside it.
    w.RunItem("OpenJob", MakeJob(QStringLiteral(
        "UPDATE information SET TChan = 253; "
        "INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, fm_dom_status, "
        "station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, app_service, "
        "haat_horiz_rc_mtr, rcamsl_horiz_mtr, comm_city, comm_state) VALUES (100000001, 1, 583900, 1084000, "
        "'WEDD', '', 'LIC', 252, 'A', 2, 2, 3, 'FM', 'ED', 80, 270, 'Dale', 'PA'); "
        "INSERT INTO am_data (application_id, comm_city, comm_state, party_id, ant_mode, lat, lon, fac_callsign) "
        "VALUES (555, 'Burg', 'PA', 1, 'DAY', 583488, 1084464, 'KXYZ'); "
        "INSERT INTO tv6_data (application_id, party_id, lat, lon, antenna_id, fac_callsign, comm_city, comm_state) "
        "VALUES (66, 1, 583700, 1083800, 0, 'WTVS', 'Ridge', 'PA')")));
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    QAction* showAM = w.menuItem(QStringLiteral("mnuAM"));
    ASSERT_NE(showAM, nullptr);
    showAM->trigger();
    Tick(modPanelState::PanelList::LbAffected2, QStringLiteral("TV Ch 6"));
    const auto listed = [](const QString& call) {
        return TableCalls().contains(call) || TableCalls().contains(Globals().gHighlightMark + call);
    };
    for (const char* call : {"WAAA", "WBBB", "WEDD", "KXYZ", "WTVS"})
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed(QString::fromLatin1(call)); }, 5000))
            << call << ": " << TableCalls().join(", ").toStdString();
    const struct {
        const char* service;   // as the table's Service column shows it
        const char* call;
        const char* table;     // of the job's database
        long id;
        bool rightClick;       // the gone station met by a right-click, else a double-click
    } cases[] = {
        {"FM", "WBBB", "fm_data", 12, false},
        {"FM", "WAAA", "fm_data", 11, true},
        {"ED", "WEDD", "fm_data", 100000001, false},
        {"AM", "KXYZ", "am_data", 555, false},
        {"TV", "WTVS", "tv6_data", 66, false},
    };
    // The user's click on the row of the station, as the table shows it now.
    const auto pick = [](FrmDispGridOnly* table, const QString& service, long id) {
        for (int r = 0; r < table->Adodc1->rowCount(); ++r)
            if (table->Adodc1->value(r, QStringLiteral("Service")).toString().trimmed() == service &&
                table->Adodc1->value(r, QStringLiteral("application_id")).toLongLong() == id) {
                table->setCurrentRow(r);
                table->DataGrid1_SelChange();
                return true;
            }
        return false;
    };
    const auto press = [](FrmDispGridOnly* table, bool rightClick) {
        QTableView* view = table->DataGrid1;
        const QRect at = view->visualRect(view->currentIndex());
        if (rightClick) {
            QTest::mousePress(view->viewport(), Qt::RightButton, {}, at.center());
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at.center());
        } else {
            // A double-click: the first click, then the second that makes it one.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at.center());
        }
    };
    for (const auto& c : cases) {
        const QString call = QString::fromLatin1(c.call), service = QString::fromLatin1(c.service);
        SCOPED_TRACE(std::string(c.service) + " " + c.call);
        FrmDispGridOnly* table = stationgrid::gFMGrid().data();
        ASSERT_NE(table, nullptr);
        table->showNormal();   // the table the user looks at
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
        const QString where = QStringLiteral(" FROM ") + c.table + QStringLiteral(" WHERE application_id = ?");
        // Still there: a double-click highlights the station.
        ASSERT_TRUE(pick(table, service, c.id)) << TableCalls().join(", ").toStdString();
        run.boxes->Clear();
        press(table, false);
        EXPECT_TRUE(run.boxes->asked().empty()) << Shown().join(" | ").toStdString();
        {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            const auto stored = d.QueryValue(QStringLiteral("SELECT fac_callsign") + where, static_cast<qint64>(c.id));
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->toString().trimmed(), Globals().gHighlightMark + call) << "the station was not highlighted";
        }
        // Gone since the table was built: named, and the table rebuilt without it.
        ASSERT_TRUE(pick(table, service, c.id)) << TableCalls().join(", ").toStdString();
        db::Database(Globals().gJobDBPath, db::OpenMode::ReadWrite)
            .Execute(QStringLiteral("DELETE") + where, static_cast<qint64>(c.id));
        run.boxes->Clear();
        press(table, c.rightClick);
        ASSERT_EQ(run.boxes->asked().size(), 1u) << Shown().join(" | ").toStdString();
        EXPECT_TRUE(Shown()[0].startsWith(call + " is no longer in the job's data")) << Shown()[0].toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !listed(call); }, 5000)) << TableCalls().join(", ").toStdString();
    }
    w.RunItem("CloseJob");
}

namespace {

// How the user answers the 73.215 status question of an undecided station.
enum class StatusAnswer { Rule207Omni, Cancel };

struct StatusRun {
    int asked = 0;                 // times the question was put
    bool ruleOffered = false;      // a rule option was ticked as the question came up
    QStringList toldOnEmptyOK;     // what an OK with nothing chosen was told
    bool stayedOnEmptyOK = false;  // that OK left the question open
};

}  // namespace

// A 73.215 study of a class A proposal on channel 277 against WOTW, a
// licensed C2 on 276 90.7 km north-east whose rule the database leaves open
// (no 73.215 indicator, no antenna kind, a pattern number), over flat ground:
// Manage > Contours..., "Affected", its row in the shorts list, the affected
// pair. The status question preselected ".509" for this commercial station,
// and ".207" with "Omni" was stored yet asked again at every OK (the row's
// pattern number kept it undecided); Cancel then left two records with no
// name, both at 60 dBu. One answer closes it and the pair is WOTW's own: its
// 60 dBu F(50,50) protected contour and the 54 dBu F(50,10) interfering
// contour of a first adjacent channel; Cancel makes no record.
TEST_F(UserFaultRoads, TheAffectedStationsStatusQuestionIsAnsweredOnceAndItsPairIsItsOwn)
{
    const QString tiles = QDir(root.path()).filePath(QStringLiteral("terrain"));
    QDir().mkpath(tiles);
    for (const char* name : {"N40W098.hgt", "N40W097.hgt", "N41W098.hgt", "N41W097.hgt"})
        flattile::Write(tiles + "/" + name, 300);
    auto reader = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(reader->Open(tiles.toStdString(), {}));
    modPropagation::SetTerrainReader(2, reader);
    SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));

    frmMain& w = Program();
    InitContour();   // the class maximums, as the start-up fills them
    for (const StatusAnswer how : {StatusAnswer::Rule207Omni, StatusAnswer::Cancel}) {
        SCOPED_TRACE(how == StatusAnswer::Cancel ? "Cancel" : ".207, Omni");
        // The job at the proposal's site, 40.5 N 97.3 W (the job keeps west
        // longitudes positive, the rows in quarter seconds), and WOTW at
        // 41.1228 N 96.6040 W.
        QDir r(root.path());
        const QString name = how == StatusAnswer::Cancel ? QStringLiteral("Cancelled") : QStringLiteral("Answered");
        const QString db = r.filePath("build/" + name + ".tdb");
        ASSERT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 277, 40.5, 97.3, 'A', 'A', 0, 0, "
                   "200, '{00000000-0000-0000-0000-000000000162}')");
            d.Exec("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner')");
            d.Exec("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, "
                   "fm_dom_status, station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, "
                   "app_service, haat_horiz_rc_mtr, rcamsl_horiz_mtr, comm_city, comm_state, antenna_id) VALUES "
                   "(31, 1, 592168, 1391097, 'WOTW', '', 'LIC', 276, 'C2', 35, 35, 31, 'FM', 'FM', 140, 440, "
                   "'Town', 'NE', '31415')");
        }
        const QString job = r.filePath("jobs/" + name + ".fmj");
        Archiver().Pack(job, {db});

        w.RunItem("OpenJob", job);
        ASSERT_TRUE(QTest::qWaitFor([] { return TableCalls().contains(QStringLiteral("WOTW")); }, 60000))
            << TableCalls().join(", ").toStdString();
        w.RunItem("Contours");
        QPointer<frmContour> manager = frmContour::Instance();
        ASSERT_FALSE(manager.isNull());
        const std::size_t held = ContourEngine().gContours.size();

        // The shorts list: WOTW's row as it comes, OK.
        QTimer list;
        list.setInterval(20);
        QObject::connect(&list, &QTimer::timeout, [] {
            if (auto* shorts = qobject_cast<frmShortList*>(QApplication::activeModalWidget()))
                shorts->cmdOK_Click();
        });
        list.start();
        StatusRun seen;
        contourmgr::ModalDriverForTesting() = [&](QDialog& d) {
            if (auto* which = qobject_cast<frmContourAsk*>(&d)) {
                which->optContour[0]->click();   // "Protected/Interfering Pair (Affected)"
                which->cmdOK->click();
                return;
            }
            auto* ask = qobject_cast<frm215Status*>(&d);
            if (!ask) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                d.reject();
                return;
            }
            // Asked again: the answer did not close the question.
            if (++seen.asked > 1 || how == StatusAnswer::Cancel) {
                ask->cmdCancel->click();
                return;
            }
            for (const QRadioButton* b : ask->optRule)
                seen.ruleOffered = seen.ruleOffered || b->isChecked();
            run.boxes->Clear();
            ask->cmdOK->click();   // nothing chosen yet
            seen.toldOnEmptyOK = Shown();
            seen.stayedOnEmptyOK = ask->Status_Uncertain() && ask->isVisible();
            ask->optRule[0]->click();   // ".207"
            ask->optOmni[1]->click();   // "Omni"
            ask->cmdOK->click();
        };
        manager->cmdAddShorts->click();
        contourmgr::ModalDriverForTesting() = nullptr;
        list.stop();

        EXPECT_EQ(seen.asked, 1) << "the question came back";
        const auto& records = ContourEngine().gContours;
        if (how == StatusAnswer::Cancel) {
            // Left undecided: no record, named or not.
            EXPECT_EQ(records.size(), held);
        } else {
            EXPECT_FALSE(seen.ruleOffered) << "a rule was ticked for the user";
            EXPECT_TRUE(seen.stayedOnEmptyOK);
            ASSERT_EQ(seen.toldOnEmptyOK.size(), 1) << seen.toldOnEmptyOK.join(" | ").toStdString();
            EXPECT_TRUE(seen.toldOnEmptyOK.front().contains(QStringLiteral("WOTW")));
            EXPECT_TRUE(seen.toldOnEmptyOK.front().contains(QStringLiteral("Directional or Omni")));
            {
                db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
                db::Statement st = d.Prepare(QStringLiteral(
                    "SELECT rule_73_215_req_ind, da_ind FROM fm_data WHERE application_id = 31"));
                ASSERT_TRUE(st.Step());
                EXPECT_EQ(st.GetText(0), QStringLiteral("N"));
                EXPECT_EQ(st.GetText(1), QStringLiteral("N"));
            }
            ASSERT_EQ(records.size(), held + 2);
            const FMContourInfo& prot = records[held];
            const FMContourInfo& intf = records[held + 1];
            for (const FMContourInfo* c : {&prot, &intf}) {
                EXPECT_TRUE(ContourName(c->ID).contains(QStringLiteral("WOTW"))) << c->ID.toStdString();
                EXPECT_EQ(c->Chan, 276);
                EXPECT_EQ(c->Visible, ContourVisible::kShown);
            }
            EXPECT_EQ(prot.Adjacency, QStringLiteral("Protected"));
            EXPECT_EQ(prot.Curve, 0);
            EXPECT_FLOAT_EQ(prot.dBu, 60.0f);
            EXPECT_EQ(intf.Adjacency, QStringLiteral("Interfering"));
            EXPECT_EQ(intf.Curve, 1);
            // 47 CFR 73.215(a)(2): 6 dB below the proposal's 60 dBu protected contour.
            EXPECT_FLOAT_EQ(intf.dBu, 54.0f);
            // At the C2 maximum (50 kW, 150 m) over flat ground: 52 km to
            // 60 dBu F(50,50) (47 CFR 73.211(b)(1)), 78.0 to 78.3 km to
            // 54 dBu F(50,10) on the FCC's curves, on every radial; that
            // contour reaches some 15.8 km into the proposal's 28.3 km
            // protected contour, 90.7 km away.
            for (int az = 10; az < 360; az += 45) {
                SCOPED_TRACE(az);
                EXPECT_NEAR(prot.Dist_to_Cont[static_cast<std::size_t>(az)], 52.0, 0.4);
                EXPECT_NEAR(intf.Dist_to_Cont[static_cast<std::size_t>(az)], 78.15, 0.35);
                EXPECT_GT(intf.Dist_to_Cont[static_cast<std::size_t>(az)] - (90.7 - 28.3), 15.0);
            }

            // The study ends with its overlap figures: the proposal's own pair
            // (Map Center, "Protected/Interfering Pair (Proposed)"), then the
            // editor's "Pop/Area" page of each protected contour, "Overlap
            // With:" the other station's interfering contour. Each figure is the
            // lens of the two reaches 90.7 km apart.
            const std::size_t withAffected = records.size();
            frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
            // The antenna at the class A reference height, 100 m above average terrain.
            frmHAAT::ModalDriverForTesting() = [](frmHAAT& d) {
                // "Copy": the site's elevation from the terrain, then the antenna's height.
                EXPECT_TRUE(d.cmdDigital->isEnabled());
                d.cmdDigital->click();
                d.tbxHAAT->setFocus();
                d.tbxHAAT->selectAll();
                QTest::keyClicks(d.tbxHAAT, QStringLiteral("100"));
                QTest::keyClick(d.tbxHAAT, Qt::Key_Tab);
                EXPECT_TRUE(d.cmdOK->isEnabled());
                d.cmdOK->click();
            };
            contourmgr::ModalDriverForTesting() = [](QDialog& d) {
                if (auto* jc = qobject_cast<frmContourJCDetails*>(&d))
                    jc->cmdOK_Click();
                else if (auto* which = qobject_cast<frmContourAsk*>(&d)) {
                    which->optContour[2]->click();   // "Protected/Interfering Pair (Proposed)"
                    which->cmdOK->click();
                } else {
                    ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                    d.reject();
                }
            };
            manager->cmdAddCenter->click();
            frmPickRadials::ModalDriverForTesting() = nullptr;
            frmHAAT::ModalDriverForTesting() = nullptr;
            contourmgr::ModalDriverForTesting() = nullptr;
            ASSERT_GT(records.size(), withAffected) << Shown().join(" | ").toStdString();
            const auto find = [&](bool wotw, const char* adjacency, float dBu) {
                for (std::size_t i = 0; i < records.size(); ++i)
                    if (ContourName(records[i].ID).contains(QStringLiteral("WOTW")) == wotw &&
                        records[i].Adjacency == QLatin1String(adjacency) && records[i].dBu == dBu)
                        return static_cast<int>(i);
                return -1;
            };
            const int ownProt = find(false, "Protected", 60.0f), ownIntf = find(false, "Int:1st", 54.0f);
            const int wotwProt = find(true, "Protected", 60.0f), wotwIntf = find(true, "Interfering", 54.0f);
            const auto listed = [&] {
                std::string out;
                for (const FMContourInfo& c : records)
                    out += c.ID.toStdString() + " " + c.Adjacency.toStdString() + " " + std::to_string(c.dBu) + " F(50," +
                           std::to_string(c.Curve == 1 ? 10 : 50) + "); ";
                return out;
            };
            ASSERT_GE(ownProt, 0) << listed();
            ASSERT_GE(ownIntf, 0) << listed();
            const auto reach = [&](int i) {
                double sum = 0;
                for (float d : records[static_cast<std::size_t>(i)].Dist_to_Cont)
                    sum += d;
                return sum / static_cast<double>(records[static_cast<std::size_t>(i)].Dist_to_Cont.size());
            };
            // The class A maximum (6 kW, 100 m) over flat ground: 28.3 km to
            // 60 dBu F(50,50) (47 CFR 73.211(b)(1)); 43.7 km to 54 dBu
            // F(50,10), read by hand off the FCC's tabulation of the curves
            // (46.2 dBu at 1 kW between its 61 and 122 m rows).
            EXPECT_NEAR(reach(ownProt), 28.3, 0.4);
            EXPECT_NEAR(reach(ownIntf), 43.7, 0.8);
            const auto lens = [](double r1, double r2, double d) {
                const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
                const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
                return r1 * r1 * a1 + r2 * r2 * a2 -
                       0.5 * std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
            };
            const struct {
                int protectedRow, interferingRow;
            } pairs[] = {{ownProt, wotwIntf}, {wotwProt, ownIntf}};
            manager->show();
            for (const auto& p : pairs) {
                SCOPED_TRACE(records[static_cast<std::size_t>(p.protectedRow)].ID.toStdString());
                // A double-click on the contour's row opens its details.
                QTableWidget* grid = manager->MSFlexGrid1;
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualItemRect(grid->item(p.protectedRow, 0)).center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                                   grid->visualItemRect(grid->item(p.protectedRow, 0)).center());
                QPointer<frmEditContour> editor = frmEditContour::Instance();
                ASSERT_FALSE(editor.isNull());
                ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
                editor->findChild<QTabWidget*>()->setCurrentIndex(4);   // "Pop/Area"
                QComboBox* with = editor->cbxOverlap;
                QString name, key;
                SplitContourID(records[static_cast<std::size_t>(p.interferingRow)].ID, name, key);
                const QString wanted =
                    name.trimmed() + QStringLiteral(" - ") + records[static_cast<std::size_t>(p.interferingRow)].Adjacency;
                with->setFocus();
                // Down through the list, as a user picks with the keyboard.
                for (int i = 0; i < with->count() && with->currentText() != wanted; ++i)
                    QTest::keyClick(with, Qt::Key_Down);
                ASSERT_EQ(with->currentText(), wanted);
                const double expected = lens(reach(p.protectedRow), reach(p.interferingRow), 90.7);
                QString shown = editor->lblOLArea->text();
                shown.remove(QStringLiteral(" km\u00B2")).remove(QLatin1Char(','));
                bool ok = false;
                const double area = shown.toDouble(&ok);
                ASSERT_TRUE(ok) << editor->lblOLArea->text().toStdString() << " with reaches " << reach(p.protectedRow)
                                << " and " << reach(p.interferingRow) << " km, " << records[static_cast<std::size_t>(p.interferingRow)].mERP << " kW at "
                                << records[static_cast<std::size_t>(p.interferingRow)].Ant_HAAT << " m";
                EXPECT_NEAR(area, expected, 0.02 * expected) << "the lens of the two reaches is " << expected;
                editor->close();
                QCoreApplication::processEvents();
            }
        }
        w.RunItem("CloseJob");
        QCoreApplication::processEvents();
    }
    modPropagation::SetTerrainReader(2, nullptr);
}

// The keys reach Job Control: with a job open, Ctrl+F6 (and Ctrl+Tab) take
// the keys from window to window round the job's windows, Job Control among
// them, and with Shift back; the Window menu lists them with their number
// keys and the two keys. Tab went round the map alone, Ctrl+Tab and Ctrl+F6
// did nothing, and the menu listed no window.
TEST_F(UserFaultRoads, TheDesktopsKeysMoveBetweenTheJobsWindows)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !TableCalls().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // The window holding the keys: its title.
    const auto holder = [] {
        QWidget* active = QApplication::activeWindow();
        QWidget* focus = QApplication::focusWidget();
        if (!active || !focus)
            return QString();
        if (auto* main = qobject_cast<frmMain*>(active)) {
            for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
                if (s->isAncestorOf(focus))
                    return s->windowTitle();
            return QString();
        }
        return active->isAncestorOf(focus) || active == focus ? active->windowTitle() : QString();
    };
    const struct Keys {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers forward, back;
    } keys[] = {{"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const Keys& k : keys) {
        SCOPED_TRACE(k.what);
        QStringList visited;
        const auto press = [&](Qt::KeyboardModifiers m) {
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            ASSERT_NE(to, nullptr);
            // Shift with Tab is the Backtab key, as a keyboard sends it.
            QTest::keyClick(to, (m & Qt::ShiftModifier) && k.key == Qt::Key_Tab ? Qt::Key_Backtab : k.key, m);
            QTest::qWait(50);
            visited << holder();
        };
        for (int i = 0; i < 4; ++i)
            press(k.forward);
        EXPECT_TRUE(visited.contains(QStringLiteral("Job Control"))) << visited.join(" | ").toStdString();
        EXPECT_TRUE(std::any_of(visited.begin(), visited.end(), [](const QString& t) { return t.startsWith("Station Table"); }))
            << visited.join(" | ").toStdString();
        EXPECT_FALSE(visited.contains(QString())) << visited.join(" | ").toStdString();
        // Back: the window before.
        const QString here = visited.back(), before = visited.value(visited.size() - 2);
        press(k.back);
        EXPECT_EQ(visited.back(), before) << visited.join(" | ").toStdString();
        EXPECT_NE(visited.back(), here) << visited.join(" | ").toStdString();
    }

    // The Window menu: the keys and the windows, numbered.
    QMenu* menu = w.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction* a : menu->actions())
        if (a->objectName().startsWith(QLatin1String("mnuWindowChild")))
            listed << a->text();
    EXPECT_TRUE(listed.filter(QRegularExpression(QStringLiteral("^&\\d Job Control$"))).size() == 1)
        << listed.join(" | ").toStdString();
    EXPECT_GE(listed.size(), 3) << listed.join(" | ").toStdString();
    QAction* next = w.menuItem(QStringLiteral("mnuWindowNext"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F6)));
    w.RunItem("CloseJob");
}

// "Ask Before Adding Contour" stored as "True" (a settings file another
// program wrote): the contour options show it ticked and the engines ask.
// The question showed its "show again" tick off and OK stored 0, so a user
// who kept the question on lost it after one contour. Added twice, the
// question is asked twice, its tick on both times, and the setting stays on.
TEST_F(UserFaultRoads, AContourQuestionKeptOnAsTrueIsAskedAgainAfterItsOK)
{
    SaveContourSetting(QStringLiteral("Con_Ask"), QStringLiteral("True"));
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    std::vector<bool> ticked;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* which = qobject_cast<frmContourAsk*>(QApplication::activeModalWidget()); which && which->isVisible()) {
            ticked.push_back(which->ChkShowAgain->isChecked());
            which->cmdOK->click();
        } else if (auto* other = QApplication::activeModalWidget(); other && other->isVisible()) {
            other->close();
        }
    });
    answer.start();
    for (int add = 0; add < 2; ++add) {
        ASSERT_TRUE(PickRow(QStringLiteral("WBBB"))) << TableCalls().join(", ").toStdString();
        w.RunItem(QStringLiteral("AddToContourList"));
    }
    answer.stop();
    EXPECT_EQ(ticked, (std::vector<bool>{true, true})) << Shown().join(" | ").toStdString();
    EXPECT_TRUE(storedflags::Read(storedflags::kConAsk));
    w.RunItem("CloseJob");
}

// A window a command opens is the one in front: with the job's map holding
// the keys, Tools > Basic Database Search, WAAA typed, Return: the
// results are the work area's active window and hold the keys (the search
// window, closing, gave them back to the map, in front of the results).
// (Tools > Basic Database Search picked from the menu: Ctrl+F7 on the map is
// its work-area frame's own key.)
TEST_F(UserFaultRoads, SearchResultsOpenInFrontOfTheMap)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    ASSERT_TRUE(QTest::qWaitFor([] { return !TableCalls().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QMdiSubWindow* mapFrame = nullptr;
    for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
        if (s->widget() && s->widget()->objectName() == QLatin1String("frmDispJobMap"))
            mapFrame = s;
    ASSERT_NE(mapFrame, nullptr);
    w.mdiArea()->setActiveSubWindow(mapFrame);
    QCoreApplication::processEvents();
    ASSERT_TRUE(mapFrame->isAncestorOf(QApplication::focusWidget()));
    // The job's own stations are the database searched.
    DbState().gFMWorkDBPath = QDir(root.path()).filePath(QStringLiteral("build/Roads.tdb"));
    QAction* item = w.menuItem(QStringLiteral("mnuFindSimple"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QWidget* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&search] {
        search = QApplication::activeWindow();
        return search && search->objectName() == QLatin1String("frmSrchBasic");
    }, 10000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("WAAA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const auto front = [&w] {
        QMdiSubWindow* active = w.mdiArea()->activeSubWindow();
        return active && active->widget() ? active->widget()->objectName() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !search->isVisible() && front() == QLatin1String("frmDispData"); }, 10000))
        << front().toStdString();
    QTest::qWait(300);   // the hand-back of the keys has come and gone
    EXPECT_EQ(front(), QStringLiteral("frmDispData"));
    EXPECT_EQ(QApplication::activeWindow(), &w);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && w.mdiArea()->activeSubWindow() && w.mdiArea()->activeSubWindow()->isAncestorOf(focus))
        << (focus ? focus->objectName().toStdString() : "no focus");
    w.RunItem("CloseJob");
}

// Export starts where Print and Save do: with the job open, Tools > Export >
// Station Table to CSV... asks in the job's folder with the job's name (it
// asked in the folder the program was started from, with no name); the CSV
// is written where the user then says.
TEST_F(UserFaultRoads, ExportsSaveDialogStartsInTheJobsFolderWithTheJobsName)
{
    frmMain& w = Program();
    const QString job = MakeJob();
    w.RunItem("OpenJob", job);
    ASSERT_TRUE(QTest::qWaitFor([] { return !TableCalls().isEmpty(); }, 60000));
    QAction* item = w.menuItem(QStringLiteral("mnuToolsExportGrid"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    const QString csv = QDir(root.path()).filePath(QStringLiteral("jobs/Roads table.csv"));
    run.dialogs->Queue(csv);
    const qsizetype before = run.dialogs->asked().size();
    item->trigger();
    ASSERT_EQ(run.dialogs->asked().size(), before + 1);
    const auto& asked = run.dialogs->asked().back();
    EXPECT_EQ(asked.kind, ScriptedDialogService::Kind::SaveFile);
    EXPECT_EQ(QFileInfo(asked.initial).canonicalFilePath(), QFileInfo(job).absolutePath())
        << asked.initial.toStdString();
    EXPECT_EQ(asked.fileName, QStringLiteral("Roads.csv"));
    EXPECT_TRUE(QFileInfo::exists(csv));
    w.RunItem("CloseJob");
}

namespace {
// Counts the shortcut events an action is given, and eats them, so that a
// key is seen to reach its item without its command running.
struct ShortcutsGiven : QObject {
    std::map<QAction*, int> clear, ambiguous;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Shortcut)
            return false;
        auto* a = static_cast<QAction*>(o);
        ++(static_cast<QShortcutEvent*>(e)->isAmbiguous() ? ambiguous : clear)[a];
        return true;
    }
};
}  // namespace

// Inside a work-area window every shortcut of the main window's menus runs
// its item, the keys the window's frame holds itself included: an item given
// each of them (Qt's own list, a frame's system menu) is reached from the
// map as the job's other items are, not lost as an ambiguous key.
TEST_F(UserFaultRoads, EveryMenuKeyReachesItsItemFromInsideAWorkAreaWindow)
{
    frmMain& w = Program();
    QList<QKeySequence> frameKeys;
    {
        QMdiSubWindow bare;
        for (QAction* a : bare.systemMenu()->actions())
            frameKeys << a->shortcuts();
    }
    ASSERT_FALSE(frameKeys.isEmpty());
    QMenu* window = w.menuBar()->actions().back()->menu();
    ASSERT_NE(window, nullptr);
    for (const QKeySequence& k : frameKeys)
        window->addAction(QStringLiteral("Held ") + k.toString())->setShortcut(k);
    w.RunItem("OpenJob", MakeJob());
    ASSERT_TRUE(QTest::qWaitFor([] { return !TableCalls().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The items a user can pick now: shown and on, in menus shown and on.
    const auto open = [](QAction* a) {
        for (QObject* o = a; o; o = o->parent()) {
            QAction* step = qobject_cast<QMenu*>(o) ? static_cast<QMenu*>(o)->menuAction() : qobject_cast<QAction*>(o);
            if (step && (!step->isEnabled() || !step->isVisible()))
                return false;
        }
        return true;
    };
    std::vector<QAction*> items;
    for (QAction* a : w.menuBar()->findChildren<QAction*>())
        if (!a->shortcut().isEmpty() && open(a))
            items.push_back(a);
    ASSERT_GT(items.size(), frameKeys.size() + 3);
    ShortcutsGiven given;
    for (QAction* a : items)
        a->installEventFilter(&given);
    int windows = 0;
    for (QMdiSubWindow* s : w.mdiArea()->subWindowList()) {
        if (!s->isVisible() || !s->widget())
            continue;
        ++windows;
        w.mdiArea()->setActiveSubWindow(s);
        QCoreApplication::processEvents();
        QWidget* inside = QApplication::focusWidget();
        ASSERT_TRUE(inside && s->isAncestorOf(inside)) << s->widget()->objectName().toStdString();
        for (QAction* a : items) {
            given.clear.clear();
            given.ambiguous.clear();
            QTest::keySequence(QApplication::focusWidget(), a->shortcut());
            QCoreApplication::processEvents();
            EXPECT_TRUE(given.clear[a] == 1 && given.ambiguous[a] == 0)
                << a->shortcut().toString().toStdString() << " (" << a->text().toStdString() << ") inside "
                << s->widget()->objectName().toStdString() << ": " << given.clear[a] << " clear, "
                << given.ambiguous[a] << " ambiguous";
        }
    }
    EXPECT_GE(windows, 1);
    w.RunItem("CloseJob");
}
