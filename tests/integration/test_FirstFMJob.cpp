// A user's first FM job, driven through the program's own windows: a fresh
// user folder, start-up as the program runs it, a job around a real Nebraska
// station built from the shipped FM database, then what the user sees of it.
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frmCalcContour.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/ChannelControls.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/jobview/modStationGrid.h"
#include "app/map/JobMapFiles.h"
#include "app/map/frmDispJobMap.h"
#include "app/shell/FirstRunLayout.h"
#include "app/terrain/frmHAAT.h"
#include "app/terrain/frmPickRadials.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// KNTK, 93.7 MHz (channel 229), class A, Firth NE: NAD 83 position of its
// licence (FCC FM Query, October 2025, BLH-20110826AAK).
constexpr double kSiteLat = 40.0 + 34.0 / 60 + 57.4 / 3600;
constexpr double kSiteLonW = 96.0 + 37.0 / 60 + 16.3 / 3600;
constexpr int kScanRangeKm = 250;
constexpr std::int16_t kGroundM = 400;

class FirstFMJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        for (const char* d : {"user", "work", "config", "jobs"})
            r.mkpath(QString::fromLatin1(d));
        store = std::make_unique<SettingsStore>(r.filePath("config"));
        SetSettingsStoreForTesting(store.get());
        AppFolders::SetUserFolderOverride(r.filePath("user").toStdString());
        AppFolders::SetTempWorkFolderOverride(r.filePath("work").toStdString());
        modUtilForm::SetScreenSizeTwipsOverride(19200, 12000);   // 1280 x 800
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        ResetGlobals();
        ResetStartupForTesting();
        boxes = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(boxes);
        dialogs = std::make_shared<ScriptedDialogService>();
        SetDialogService(dialogs);
        RegisterEverything();
    }
    void TearDown() override
    {
        // The main window goes with the job still open, its map among the
        // MDI children.
        UnloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmPickRadials::ModalDriverForTesting() = nullptr;
        frmHAAT::ModalDriverForTesting() = nullptr;
        contourmgr::ModalDriverForTesting() = nullptr;
        SetMsgBoxService(nullptr);
        SetDialogService(nullptr);
        SetSettingsStoreForTesting(nullptr);
        modUtilForm::SetScreenSizeTwipsOverride(0, 0);
        AppFolders::ResetOverrides();
    }

    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
    QStringList Asked() const
    {
        QStringList out;
        for (const auto& a : boxes->asked())
            out << a.text;
        return out;
    }
    // Lets the program's own timers (the delayed redraw, the map's repaint) run.
    static void Settle(int ms = 1500)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QTemporaryDir root;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<ScriptedDialogService> dialogs;
};

// The row of a call sign in the station table, and a cell by its caption, as
// the grid shows them.
int RowOf(const QTableView& grid, const QString& callsign)
{
    const QAbstractItemModel* m = grid.model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString() != QLatin1String("Callsign"))
            continue;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, c)).toString().trimmed() == callsign)
                return r;
    }
    return -1;
}
QString Cell(const QTableView& grid, int row, const QString& caption)
{
    const QAbstractItemModel* m = grid.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return m->data(m->index(row, c)).toString().trimmed();
    ADD_FAILURE() << "no column " << caption.toStdString();
    return {};
}

// A flat SRTM 3" tile (1201 x 1201 big-endian posts) at one height.
void WriteFlatTile(const QString& file, std::int16_t metres)
{
    QByteArray post(2, '\0');
    post[0] = static_cast<char>((metres >> 8) & 0xFF);
    post[1] = static_cast<char>(metres & 0xFF);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray row = post.repeated(1201);
    for (int r = 0; r < 1201; ++r)
        ASSERT_EQ(f.write(row), row.size());
}

}  // namespace

TEST_F(FirstFMJob, FromAFreshUserFolderToAnOpenJob)
{
    // The user's 3" terrain folder holds a flat tile around the site.
    const QString terrain = path("terrain");
    QDir().mkpath(terrain);
    WriteFlatTile(terrain + "/N40W097.hgt", kGroundM);
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), terrain);
    // Contours over the 3" terrain (source 2), as the contour options store it.
    SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));

    // --- Start-up on a user folder that has never chosen a database ----------
    ASSERT_FALSE(Main({}).has_value());
    frmMain* w = MainForm();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_EQ(Globals().gDataFile, QStringLiteral("2025_Oct_29.fmd"));
    ASSERT_FALSE(DbState().gFMWorkDBPath.isEmpty());

    // --- The job around KNTK, built from the selected FM database --------------
    const QString folder = path("jobs/kntk");
    QDir().mkpath(folder);
    QString cls = QStringLiteral("A");
    NewJobWizardText wizard;
    QElapsedTimer build;
    build.start();
    ASSERT_TRUE(MakeNewJob(kScanRangeKm, kSiteLat, kSiteLonW, cls, QString(), QStringLiteral("229"), folder,
                           QStringLiteral("kntk.tdb"), QFileInfo(DbState().gFMWorkDBPath).path(),
                           QFileInfo(DbState().gFMWorkDBPath).fileName(), false, wizard));
    std::array<bool, JobMapFiles::kJobLayerCount> layers{};
    layers.fill(true);
    JobMapFiles::BuildVectorMaps(JobMapFiles::NationalMapFolder(), folder + "/kntk", -kSiteLonW, kSiteLat,
                                 kScanRangeKm, layers);
    QStringList members{folder + "/kntk.tdb"};
    for (const char* ext : {".mco", ".mst", ".mr1", ".mr2", ".mrr", ".mhy", ".mpl"})
        members << folder + "/kntk" + QLatin1String(ext);
    const QString job = path("jobs/kntk.fmj");
    ASSERT_EQ(Archiver().Pack(job, members), members.size());
    EXPECT_LT(build.elapsed(), 1000) << "job build";

    // --- File > Open Job ---------------------------------------------------------
    dialogs->Queue(job);
    QAction* open = w->menuItem(QStringLiteral("mnuFileOpenJob"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    Settle();
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());

    // The panel, the station table and the map window.
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->DispChannel1->channel(), 229);
    EXPECT_EQ(panel->cboClass->currentText(), QStringLiteral("A"));
    FrmDispGridOnly* table = stationgrid::gFMGrid().data();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(table->windowTitle().startsWith(QStringLiteral("Station Table - kntk")))
        << table->windowTitle().toStdString();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());

    // On a first run at 1280 x 800 the three stand side by side, the map
    // large enough to read.
    auto onScreen = [](const QWidget* x) { return QRect(x->mapToGlobal(QPoint(0, 0)), x->size()); };
    EXPECT_FALSE(onScreen(map).intersects(onScreen(table))) << "the table covers the map";
    EXPECT_FALSE(onScreen(map).intersects(onScreen(panel))) << "the panel covers the map";
    EXPECT_FALSE(onScreen(panel).intersects(onScreen(table))) << "the table covers the panel";
    EXPECT_GE(map->Map1->width(), 800);
    EXPECT_GE(map->Map1->height(), 400);
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(onScreen(table)));

    // Rows with their 47 CFR 73.207(b)(1) and 73.215(e) separations for a
    // class A station on channel 229.
    const QTableView& grid = *table->DataGrid1;
    struct Expect {
        const char* callsign;
        double sep207, sep215;   // km
    };
    const Expect rows[] = {
        {"KAIR-FM", 142, 119},   // co-channel C3
        {"KKOT", 133, 111},      // first adjacent C1
        {"KQCH", 95, 89},        // second adjacent C
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.callsign);
        const int row = RowOf(grid, QString::fromLatin1(e.callsign));
        ASSERT_GE(row, 0);
        EXPECT_DOUBLE_EQ(Cell(grid, row, QStringLiteral("73 207 Min Separation")).toDouble(), e.sep207);
        const double dist = Cell(grid, row, QStringLiteral("Distance")).toDouble();
        EXPECT_NEAR(Cell(grid, row, QStringLiteral("73 207 Clearance")).toDouble(), dist - e.sep207, 0.06);
        EXPECT_DOUBLE_EQ(Cell(grid, row, QStringLiteral("73 215 Min Separation")).toDouble(), e.sep215);
        EXPECT_NEAR(Cell(grid, row, QStringLiteral("73 215 Clearance")).toDouble(), dist - e.sep215, 0.06);
    }

    // --- Contours > Proposed ------------------------------------------------------
    // The user opens the manager, presses "Proposed", takes the site
    // elevation's radials, the class reference height and the class's
    // maximum power, and the default contour kind.
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    QString haatShown, amslShown;
    frmHAAT::ModalDriverForTesting() = [&](frmHAAT& d) {
        EXPECT_FALSE(d.cmdOK->isEnabled());   // no site elevation yet
        d.cmdDigital->click();                // the terrain's elevation at the site
        d.cmdRef->click();                    // the class's reference HAAT
        haatShown = d.tbxHAAT->text();
        amslShown = d.tbxAMSL->text();
        d.cmdOK->click();
    };
    QString classMaxShown;
    contourmgr::ModalDriverForTesting() = [&classMaxShown](QDialog& d) {
        if (auto* jc = qobject_cast<frmContourJCDetails*>(&d)) {
            classMaxShown = jc->lblClassMax->text();
            jc->cmdOK->click();
        } else if (auto* ask = qobject_cast<frmContourAsk*>(&d)) {
            // The kind ticked for the proposed site is one it can take.
            const QRadioButton* pair = ask->optContour[2];
            EXPECT_TRUE(pair->isChecked() && pair->isEnabled()) << pair->text().toStdString();
            ask->cmdOK->click();
        } else {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            d.reject();
        }
    };
    w->menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
    frmContour* manager = frmContour::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    const int rowsBefore = manager->MSFlexGrid1->rowCount();
    manager->cmdAddCenter->click();
    Settle(300);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(haatShown.toDouble(), 100.0);   // class A reference HAAT, 47 CFR 73.211(b)(1)
    EXPECT_DOUBLE_EQ(amslShown.toDouble(), kGroundM + 100.0);
    EXPECT_TRUE(classMaxShown.contains(QStringLiteral("6"))) << classMaxShown.toStdString();
    ASSERT_GT(manager->MSFlexGrid1->rowCount(), rowsBefore);

    // The proposed protected contour: 60 dBu F(50,50) at 6 kW and 100 m,
    // 28 km by 47 CFR 73.211(b)(1) (28.3 km on the curves), on every radial
    // over flat ground.
    const auto& records = ContourEngine().gContours;
    const auto prot = std::find_if(records.begin(), records.end(), [](const FMContourInfo& c) {
        return c.dBu == 60.0f && c.Adjacency.startsWith(QStringLiteral("Prot"));
    });
    ASSERT_NE(prot, records.end());
    for (int az = 0; az < 360; az += 15)
        EXPECT_NEAR(prot->Dist_to_Cont[static_cast<std::size_t>(az)], 28.3, 0.15) << az;
    bool listed = false;
    for (int r = 0; r < manager->MSFlexGrid1->rowCount(); ++r)
        if (const QTableWidgetItem* it = manager->MSFlexGrid1->item(r, 0); it && it->text().contains(QStringLiteral("Proposed")))
            listed = true;
    EXPECT_TRUE(listed);

    // --- The contour calculator for the same station --------------------------------
    std::deque<QString> typed;
    contourmgr::Hooks().inputBox = [&typed](const QString&, const QString&, const QString&) -> std::optional<QString> {
        if (typed.empty())
            return std::nullopt;
        QString t = typed.front();
        typed.pop_front();
        return t;
    };
    w->menuItem(QStringLiteral("mnuToolsContourCalc"))->trigger();
    auto* calc = w->findChild<frmCalcContour*>();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->isVisible());
    calc->DispChannel2->SetChannel(229);
    calc->optCalc_Click(3);   // find the distance
    typed = {QStringLiteral("100")};
    calc->ValueLabel_Click(0);
    typed = {QStringLiteral("6")};
    calc->ValueLabel_Click(1);
    typed = {QStringLiteral("60")};
    calc->ValueLabel_Click(2);
    EXPECT_NEAR(calc->lblDist2->text().toDouble(), prot->Dist_to_Cont[0], 0.05);
    EXPECT_NEAR(calc->lblDist2->text().toDouble(), 28.3, 0.15);
    calc->close();

    // --- Save, close, reopen ----------------------------------------------------------
    boxes->Clear();
    boxes->QueueAnswer(vbOK);
    w->menuItem(QStringLiteral("mnuFileSaveJob"))->trigger();
    Settle(200);
    EXPECT_EQ(Asked(), (QStringList{QStringLiteral("Replace\r\n") + job + "?", QStringLiteral("Job Saved.")}));
    boxes->Clear();
    w->menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
    Settle(200);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
    EXPECT_EQ(frmDispJobControl::Instance(), nullptr);
    EXPECT_TRUE(ContourEngine().gContours.empty());

    // File menu, recent job 1.
    QAction* recent = w->mruItem(1);
    ASSERT_TRUE(recent->isVisible());
    EXPECT_TRUE(recent->text().endsWith(job)) << recent->text().toStdString();
    recent->trigger();
    Settle();
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    EXPECT_EQ(frmDispJobControl::Instance()->DispChannel1->channel(), 229);
    const auto& again = ContourEngine().gContours;
    const auto protAgain = std::find_if(again.begin(), again.end(), [](const FMContourInfo& c) {
        return c.dBu == 60.0f && c.Adjacency.startsWith(QStringLiteral("Prot"));
    });
    ASSERT_NE(protAgain, again.end());
    EXPECT_NEAR(protAgain->Dist_to_Cont[90], 28.3, 0.15);
    EXPECT_EQ(again.size(), 4u);
    for (const char* ext : {".mst", ".mco"})
        EXPECT_GT(QFileInfo(QDir(JobFiles().gJobWorkFolder).filePath(QStringLiteral("kntk") + QLatin1String(ext))).size(), 0)
            << ext;
}

TEST_F(FirstFMJob, TheFirstRunArrangementKeepsWhatTheUserChose)
{
    modUtilForm::SaveScrnPosn("frmDispJobMap", 300, 200, 5000, 4000);
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("WidthTwips"), QStringLiteral("7000"));
    FirstRunLayout::SeedWindowPlaces(19200, 12000);
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmDispJobMap", top, left, width, height);
    EXPECT_EQ(std::vector<long>({left, top, width, height}), std::vector<long>({200, 300, 5000, 4000}));
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("WidthTwips")),
              QStringLiteral("7000"));
    // What the user had not chosen is filled in.
    EXPECT_TRUE(modUtilForm::HasScrnPosn("FrmDispGridOnly1"));
    EXPECT_TRUE(Settings().HasSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("HeightTwips")));
}
