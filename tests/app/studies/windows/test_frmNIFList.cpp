#include "app/studies/windows/frmNIFList.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/modDbState.h"
#include "app/studies/ListFiles.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

AmNifStation_Type Station(int ant, const char* call, bool include, std::int32_t rss25 = RSS_Eligible)
{
    AmNifStation_Type s;
    s.Ant_ID = ant;
    s.Fac_ID = ant * 10;
    s.Call = QString::fromLatin1(call);
    s.Include = include;
    s.RSS25_Inc = rss25;
    s.RSS50_Inc = RSS_Eligible | RSS_Selected;
    s.Dist = 812.25;
    s.Freq_kHz = 830;
    s.Country = QStringLiteral("US");
    s.Field1 = 140.9;
    return s;
}

class NIFListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetDbState();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scopedMsg = std::make_unique<ScopedMsgBoxService>(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        scopedDialogs = std::make_unique<ScopedDialogService>(dialogs);
    }
    void TearDown() override
    {
        scopedDialogs.reset();
        scopedMsg.reset();
        SetSettingsStoreForTesting(nullptr);
    }
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scopedMsg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> scopedDialogs;
};

TEST_F(NIFListWindow, OpensOnTheDefaultSiteWithoutAJob)
{
    frmNIFList w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NIF List"));
    EXPECT_EQ(w.tbxFreq->text(), QStringLiteral("830"));
    EXPECT_NEAR(w.txtLat->value(), 34 + 2.0 / 60, 1e-6);
    EXPECT_NEAR(w.txtLon->value(), -(84 + 19.0 / 60 + 9.0 / 3600), 1e-6);
    EXPECT_EQ(w.MSFlexGrid1->horizontalHeaderItem(8)->text(), QStringLiteral("Field"));
    EXPECT_TRUE(w.lbRSS00->text().isEmpty());
}

TEST_F(NIFListWindow, RowsShowTheRecordsAndMarksSwitchOneBit)
{
    frmNIFList w;
    w.Stations({Station(1, "WAAA", true), Station(0, "GONE", true), Station(2, "WBBB", false, RSS_Eligible | RSS_Ineligible)});
    ASSERT_EQ(w.MSFlexGrid1->rowCount(), 2);
    EXPECT_EQ(w.MSFlexGrid1->item(0, 3)->text(), QStringLiteral("WAAA"));
    EXPECT_EQ(w.MSFlexGrid1->item(0, 4)->text(), QStringLiteral("812.3"));
    EXPECT_EQ(w.MSFlexGrid1->item(0, 8)->text(), QStringLiteral("140.9"));   // the field, not the power
    EXPECT_EQ(w.MSFlexGrid1->item(0, 10)->text(), QStringLiteral("US"));
    w.PressMark(2, 0);
    EXPECT_TRUE(w.Stations()[1].Include);
    w.PressMark(2, 1);
    EXPECT_EQ(w.Stations()[1].RSS25_Inc, RSS_Eligible | RSS_Selected | RSS_Ineligible);
    w.PressMark(2, 1);
    EXPECT_EQ(w.Stations()[1].RSS25_Inc, RSS_Eligible | RSS_Ineligible);
    w.PressMark(1, 2);
    EXPECT_EQ(w.Stations()[0].RSS50_Inc, RSS_Eligible);
    w.Stations({});
    EXPECT_EQ(w.MSFlexGrid1->rowCount(), 0);   // an empty result leaves no old rows
}

TEST_F(NIFListWindow, CalculateWithoutADatabaseShowsNoSumAndEditsMakeItStale)
{
    frmNIFList w;
    w.Stations({Station(1, "WAAA", true)});
    w.cmdOK_Click();
    EXPECT_TRUE(w.CalcCurrent());
    EXPECT_EQ(w.MSFlexGrid1->rowCount(), 0);
    EXPECT_EQ(w.lbRSS00->text(), QStringLiteral("RSS 00% = -1.mV/m"));
    w.tbxFreq->setText(QStringLiteral("1000"));
    EXPECT_FALSE(w.CalcCurrent());
    // A frequency beyond what the calculator holds is refused, not trapped.
    w.tbxFreq->setText(QStringLiteral("99999"));
    w.cmdOK_Click();
    EXPECT_TRUE(w.lbRSS00->text().isEmpty());
    EXPECT_TRUE(msg->asked().empty());
    w.show();
    w.cmdCancel_Click();
    EXPECT_TRUE(w.UserCancel());
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_FALSE(w.UserCancel());
}

TEST_F(NIFListWindow, SaveAsWritesTheListAndItsSheetAndLoadReadsItBack)
{
    frmNIFList w;
    w.Stations({Station(1, "WAAA", false), Station(2, "WBBB", true)});
    const QString path = tmp.filePath(QStringLiteral("x.AM_NIF"));
    dialogs->Queue(path);
    w.cmdSave_Click();
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".csv")));
    frmNIFList other;
    dialogs->Queue(path);
    other.cmdLoad_Click();
    ASSERT_EQ(other.Stations().size(), 2u);
    EXPECT_FALSE(other.Stations()[0].Include);
    EXPECT_EQ(other.Stations()[1].Call, QStringLiteral("WBBB"));
    EXPECT_EQ(other.MSFlexGrid1->rowCount(), 2);
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Source of NIF List:"));
}

TEST_F(NIFListWindow, DoAllNeedsACurrentListAndAFolder)
{
    frmNIFList w;
    // No calculation for the site entered: nothing asked, nothing written.
    w.Stations({Station(1, "WAAA", true)});
    w.cmdAll_Click();
    EXPECT_TRUE(dialogs->asked().empty());
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Elapsed time = 00:00:00"));
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("Calculations Complete!"));

    // A current list, but both file dialogs cancelled: the run stops instead of
    // writing into whatever folder happens to be current.
    w.cmdOK_Click();
    w.Stations({Station(1, "WAAA", true)});
    ASSERT_TRUE(w.CalcCurrent());
    dialogs->QueueCancel();
    dialogs->QueueCancel();
    w.cmdAll_Click();
    EXPECT_EQ(dialogs->asked().size(), 2u);
    EXPECT_EQ(msg->asked().size(), 2u);
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("WAAA_*.csv")}).isEmpty());

    // With a summary path the list on the screen is written there.
    const QString summary = tmp.filePath(QStringLiteral("site.csv"));
    dialogs->Queue(summary);
    w.cmdAll_Click();
    EXPECT_TRUE(QFile::exists(summary));
}

}  // namespace
