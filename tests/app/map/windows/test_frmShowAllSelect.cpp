// The show-all FM filter window: what it stores in section "ShowAllFM", the
// channel pairs, the class buttons and when "Apply" switches the layer on.
#include "app/map/windows/frmShowAllSelect.h"

#include "tests/app/map/MapTestSupport.h"
#include "tests/testmain/ButtonsPressed.h"

#include <QCheckBox>
#include <QSpinBox>

namespace {

// Drives the filter window against the real settings store and reads back what it wrote as raw
// text. Each test starts with the "ShowAllFM" section deleted, opens the window, works its
// controls and compares the stored keys. Switching the layer on goes through a static hook,
// replaced here by a counter, so `applied` tells how often the window asked for it.
class ShowAllSelectTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("ShowAllFM"));
        frmShowAllSelect::ApplyLayerHook() = [this] { ++applied; };
    }
    void TearDown() override
    {
        // The order matters: a switch still pending outlives its window, so busy is cleared and
        // the switch is run off while the hook still points at this fixture. Only then is the hook
        // emptied, as its lambda holds `this`.
        if (frmShowAllSelect* f = frmShowAllSelect::Instance())
            f->close();
        Globals().gBusy = false;
        frmShowAllSelect::ApplyWhenFree();
        frmShowAllSelect::ApplyLayerHook() = {};
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("ShowAllFM"));
        MapTest::TearDown();
    }
    static QString Stored(const char* key)
    {
        return SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("ShowAllFM"),
                                                    QLatin1String(key), QStringLiteral("<none>"));
    }
    // Loads the window without showing it; a test that needs keyboard focus calls show() itself.
    static frmShowAllSelect* Open()
    {
        auto* f = new frmShowAllSelect;
        f->Form_Load();
        return f;
    }
    int applied = 0;
};

TEST_F(ShowAllSelectTest, FirstOpeningStoresTheDefaultsUnderBareIndexesAndSwitchesTheLayerOn)
{
    frmShowAllSelect* f = Open();
    // Opening alone switches the layer on once, so the counts in the later tests start from 1.
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(f->ckRangeLimit->isChecked());
    struct Key {
        const char* key;
        const char* value;
    };
    // The last two keys pin the spelling: an index padded with a zero or a space must not exist in
    // the store.
    for (const Key& k : {Key{"ckAffect", "1"}, Key{"ckExChan_0", "0"}, Key{"ckExChan_2", "0"}, Key{"LowerChan_0", "200"},
                         Key{"UpperChan_2", "220"}, Key{"ckExClass_0", "0"}, Key{"ckExClass_12", "0"},
                         Key{"ckExChan_00", "<none>"}, Key{"ckExClass_ 1", "<none>"}})
        EXPECT_EQ(Stored(k.key), QString::fromLatin1(k.value)) << k.key;
}

TEST_F(ShowAllSelectTest, ChannelPairsKeepTheUpperChannelAtOrAboveTheLower)
{
    frmShowAllSelect* f = Open();
    f->ChanLower[0]->setValue(250);
    EXPECT_EQ(f->ChanUpper[0]->value(), 250);
    f->ChanUpper[0]->setValue(230);
    EXPECT_EQ(f->ChanLower[0]->value(), 230);
    EXPECT_EQ(f->ChanLower[1]->value(), 200);   // other rows untouched
    // FM channels are 0.2 MHz apart from 87.9 MHz at channel 200: 87.9 + 30 × 0.2 = 93.9.
    EXPECT_EQ(f->ChanLower[0]->text(), QStringLiteral("230 (93.9 MHz)"));
}

TEST_F(ShowAllSelectTest, ClassButtonsChangeOnlyTheWindowUntilApply)
{
    frmShowAllSelect* f = Open();
    f->ckExcludeClass[3]->setChecked(true);
    // Inverting twice must give back the same mix, with class 3 alone checked.
    f->cmdInvert_Click();
    f->cmdInvert_Click();
    for (int k = 0; k < frmShowAllSelect::kClasses; ++k)
        EXPECT_EQ(f->ckExcludeClass[k]->isChecked(), k == 3) << k;
    f->cmdClearAll_Click();
    f->cmdInvert_Click();
    for (QCheckBox* b : f->ckExcludeClass)
        EXPECT_TRUE(b->isChecked());
    // All boxes are checked by now, yet the store still holds the "0" from the opening.
    EXPECT_EQ(Stored("ckExClass_5"), QStringLiteral("0"));
    f->cmdSet_Click();
    f->ckExcludeClass[10]->setChecked(false);
    f->cmdApply_Click();
    EXPECT_EQ(Stored("ckExClass_5"), QStringLiteral("1"));
    EXPECT_EQ(Stored("ckExClass_10"), QStringLiteral("0"));
    // One from the opening and one from Apply; the class buttons added none.
    EXPECT_EQ(applied, 2);

    // Close without Apply: the next opening shows what was stored.
    f->cmdClearAll_Click();
    f->cmdClose_Click();
    frmShowAllSelect* g = Open();
    EXPECT_TRUE(g->ckExcludeClass[5]->isChecked());
    EXPECT_FALSE(g->ckExcludeClass[10]->isChecked());
}

TEST_F(ShowAllSelectTest, ApplyWhileBusyStoresAndSwitchesTheLayerOnOnceTheProgramIsFree)
{
    frmShowAllSelect* f = Open();
    ASSERT_EQ(applied, 1);
    Globals().gBusy = true;
    f->ckRangeLimit->setChecked(false);
    f->cmdApply_Click();
    // The range limit box is stored under "ckAffect", and at once: being busy holds back only the
    // layer switch.
    EXPECT_EQ(Stored("ckAffect"), QStringLiteral("0"));
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(frmShowAllSelect::ApplyPending());
    frmShowAllSelect::ApplyWhenFree();   // still busy
    EXPECT_EQ(applied, 1);
    // Closing the window does not drop the switch.
    f->cmdClose_Click();
    Globals().gBusy = false;
    frmShowAllSelect::ApplyWhenFree();   // what the retry timer calls
    // The waiting switch runs exactly once, 1 + 1 = 2, though its window is already closed.
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(frmShowAllSelect::ApplyPending());
}

TEST_F(ShowAllSelectTest, AStoredValueThatIsNoNumberGoesToTheTrapAndLaterControlsKeepTheirValues)
{
    maptest::SetMap("ShowAllFM", "LowerChan_1", QStringLiteral("abc"));
    maptest::SetMap("ShowAllFM", "UpperChan_1", QStringLiteral("260"));
    frmShowAllSelect* f = Open();
    // Loading stops at the "abc" of LowerChan_1, so the valid 260 stored after it is not taken and
    // the control keeps its 221.
    EXPECT_EQ(f->ChanUpper[1]->value(), 221);   // never read
    EXPECT_FALSE(msg->asked().empty());
}

}  // namespace

// Return applies the filter (the layer switched on again), wherever the
// focus is, and clears no class.
TEST_F(ShowAllSelectTest, ReturnApplies)
{
    frmShowAllSelect* f = Open();
    f->show();
    f->ckExcludeClass[0]->setChecked(true);
    // Taken after the opening, which has already counted once.
    const int before = applied;
    f->ckRangeLimit->setFocus(Qt::TabFocusReason);
    // The whole list is compared, so a second button reacting to the same key would fail here too.
    EXPECT_EQ(ButtonsPressed(f, f->ckRangeLimit, Qt::Key_Return), QStringList{QStringLiteral("Apply")});
    EXPECT_EQ(applied, before + 1);
    EXPECT_TRUE(f->ckExcludeClass[0]->isChecked());
    EXPECT_EQ(Stored("ckExClass_0"), QStringLiteral("1"));
    f->close();
}
