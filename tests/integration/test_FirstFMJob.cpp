// A user's first FM job, driven through the program's own windows: a fresh
// user folder, start-up as the program runs it, a job around a real Nebraska
// station built from the shipped FM database, then what the user sees of it.
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/ChannelControls.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/jobview/modStationGrid.h"
#include "app/map/JobMapFiles.h"
#include "app/map/frmDispJobMap.h"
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
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

// KNTK, 93.7 MHz (channel 229), class A, Firth NE: NAD 83 position of its
// licence (FCC FM Query, October 2025, BLH-20110826AAK).
constexpr double kSiteLat = 40.0 + 34.0 / 60 + 57.4 / 3600;
constexpr double kSiteLonW = 96.0 + 37.0 / 60 + 16.3 / 3600;
constexpr int kScanRangeKm = 250;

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
        modUtilForm::SetScreenSizeTwipsOverride(19200, 12000);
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

}  // namespace

TEST_F(FirstFMJob, FromAFreshUserFolderToAnOpenJob)
{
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
    ASSERT_NE(frmDispJobMap::Instance(), nullptr);
    EXPECT_TRUE(frmDispJobMap::Instance()->isVisible());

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
}
