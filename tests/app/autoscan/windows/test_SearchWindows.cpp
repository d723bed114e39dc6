// The separation and translator AutoScan windows, each over the job its
// search's own tests build.
#include "tests/app/autoscan/SepScanFixture.h"
#include "tests/app/autoscan/TranslatorScanFixture.h"

#include "app/autoscan/windows/frmAutoScan.h"
#include "app/autoscan/windows/frmAutoScanContourTranslator.h"
#include "app/contours/ContourEngine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace astest;
using namespace autoscan;

namespace {

// Drives the separation and translator windows by calling their click handlers directly, over a
// job file the fixture builds and closes so that the window can open it by path. What a window
// sends to the rest of the program is caught through Host() hooks that write into locals of the
// test. The scans run inside the click call, so anything to be done or seen mid-scan is queued or
// hooked beforehand and checked after the call returns.
TEST_F(SepScanTest, WindowScansCancelsAndDoubleClickSetsTheJobChannel)
{
    BuildFixture();
    job.Close();
    int chosen = 0;
    Host().setJobChannel = [&chosen](int c) { chosen = c; };
    frmAutoScan w;
    w.InitValues(kSiteLat, kSiteLon, 4, -1, JobPath());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("AutoScan for Class A"));
    ASSERT_EQ(w.List1->count(), 101);
    EXPECT_EQ(w.cmdClose->text(), QStringLiteral("Close"));
    EXPECT_TRUE(w.Label1->text().startsWith(QLatin1String("Scanning complete: ")));
    w.List1->setCurrentRow(3);
    // A row begins with its three-digit channel, which is what the double-click must pass on.
    const int expected = w.List1->item(3)->text().left(3).toInt();
    w.List1_DblClick();
    EXPECT_EQ(chosen, expected);

    // Cancel during a rescan: pressed while the scan yields.
    QMetaObject::invokeMethod(&w, [&w] { w.cmdClose_Click(); }, Qt::QueuedConnection);
    // The queued press has to be posted before this call, which returns only when the scan has
    // ended. During a scan the Close button cancels, so the window stays and keeps a partial list.
    w.cmdRescan_Click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Scan aborted"));
    EXPECT_LT(w.List1->count(), 101);
    EXPECT_TRUE(w.cmdRescan->isEnabled());
}

// Display greyed while a scan runs says what it waits for, on its tip and on
// a line of the window; both go once the scan has ended.
TEST_F(SepScanTest, AGreyedDisplaySaysWhatItWaitsFor)
{
    BuildFixture();
    job.Close();
    frmAutoScan w;
    // A child label reports isVisible() only when its window is shown, so the checks on the line
    // need this.
    w.show();
    w.InitValues(kSiteLat, kSiteLon, 4, -1, JobPath());
    auto* line = w.findChild<QLabel*>(QStringLiteral("lblDisplayWaits"));
    ASSERT_NE(line, nullptr);
    // Copied out during the scan, because the button, tip and line have changed back by the time
    // the click returns.
    QString tip, said;
    bool greyed = false, shown = false;
    QMetaObject::invokeMethod(&w, [&] {
        greyed = !w.cmdDisplay->isEnabled();
        tip = w.cmdDisplay->toolTip();
        said = line->text();
        shown = line->isVisible();
        w.cmdClose_Click();
    }, Qt::QueuedConnection);
    w.cmdRescan_Click();
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(tip.startsWith(QLatin1String("Display waits for the scan"))) << tip.toStdString();
    EXPECT_EQ(said, tip);
    EXPECT_TRUE(shown);
    // The scan was cancelled, not completed, and Display must still be given back.
    EXPECT_TRUE(w.cmdDisplay->isEnabled());
    EXPECT_TRUE(w.cmdDisplay->toolTip().isEmpty());
    EXPECT_FALSE(line->isVisible());
}

TEST_F(TranslatorScanTest, WindowRestoresCalcMethAndListsChooseTheChannel)
{
    job.Close();
    // A value other than the "0" the scan works with, so that a missing restore shows.
    SaveContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("1"));
    Host().jobName = [this] { return JobPath(); };
    Host().heights = [] { return std::pair<QString, QString>(QStringLiteral("100"), QStringLiteral("400")); };
    int chosen = 0;
    Host().setJobChannel = [&chosen](int c) { chosen = c; };
    frmAutoScanContourTranslator w;
    w.contours = Fake();
    w.InitValues(kSiteLat, kSiteLon);
    w.cboChannels->setCurrentIndex(1);
    w.cmdHeights_Click();
    ASSERT_TRUE(w.ReadyToScan());
    // Queued before the scan, which raises this dialog inside the click call.
    dialogs->QueueCancel();   // the report offer
    QString during;
    w.contours.reach = nullptr;
    // The copy is taken before the member is replaced; calling the member from within the wrapper
    // would recurse without end.
    auto inner = w.contours.contours;
    w.contours.contours = [&during, inner](auto&&... a) {
        // The "?" default tells a setting that is absent from one that holds "0".
        during = ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("?"));
        inner(a...);
    };
    w.cmdScan_Click();
    EXPECT_EQ(during, QStringLiteral("0"));
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("?")), QStringLiteral("1"));
    ASSERT_GT(w.lstInside->count(), 0);
    w.lstInside->setCurrentRow(0);
    w.ChooseChannel(w.lstInside);
    // The inside list starts at the lowest channel, three below the protected station on 250.
    EXPECT_EQ(chosen, 247);
    EXPECT_TRUE(w.cmdScan->isEnabled());
    EXPECT_FALSE(w.cmdCancel->isEnabled());
}

}  // namespace
