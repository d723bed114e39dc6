/*
 * Tests the census blocks dialog: what it shows from the settings store, and what OK, Apply and
 * Cancel leave there. A test stores its values, or relies on the fixture having removed them,
 * builds the form, works its widgets and then reads the keys back. Colour questions and message
 * boxes go to scripted services, and an answer has to be queued before the click that asks for it.
 * The census in use is a global as well as a stored key, and the form falls back on the global
 * when the key is absent.
 */
#include "app/core/AppFolders.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/options/frmOptionsCensusBlocks.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "tests/testmain/ButtonsPressed.h"

namespace {

QString StoredCensusKey(const char* section, const char* key)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QString::fromLatin1(section),
                                                QString::fromLatin1(key), QStringLiteral("<none>"));
}

void StoreCensusKey(const char* section, const char* key, const QString& value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                          value);
}

class CensusBlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its own folder.
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        // The chosen census is kept under "Files", so clearing the "CensusBlock" section does not
        // remove it and it needs its own delete.
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("CensusBlock"));
        SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("Files"),
                                                QStringLiteral("CurrentCensus"));
    }
    // Runs before the members are destroyed, so the override is gone before the folder it points
    // to is removed.
    void TearDown() override { AppFolders::ResetOverrides(); }

    QTemporaryDir dir;
    // Each service is declared above its scope object, because members are initialised in that
    // order and the scope takes the pointer.
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService dscope{dialogs};
};

}  // namespace

TEST_F(CensusBlocksTest, DefaultsThenOkStoresEveryChoiceAndTheCensus)
{
    StoreCensusKey("Files", "CurrentCensus", QStringLiteral("2"));
    frmOptionsCensusBlocks f;
    EXPECT_TRUE(f.optCurrentCensus[2]->isChecked());
    EXPECT_FALSE(f.optCurrentCensus[0]->isEnabled());
    EXPECT_TRUE(f.optDisplayPopType[0]->isChecked());
    // The numbers in kGroups index the check boxes and also serve as key names: group 5 is stored
    // under "5".
    for (int g : frmOptionsCensusBlocks::kGroups)
        EXPECT_TRUE(f.cbxDemographic[g]->isChecked()) << g;
    EXPECT_TRUE(f.optPopColor[0]->isChecked());
    // 65280 is 0x00FF00, green, with red in the lowest byte.
    EXPECT_EQ(f.blockColor, 65280);
    EXPECT_TRUE(f.cbxFillBlocks->isChecked());
    EXPECT_FALSE(f.cbxShowCount->isChecked());
    EXPECT_EQ(f.BlockSize->value(), 25);
    EXPECT_TRUE(f.ck18OrOlder->isEnabled());

    // 2000 clears and disables the 18-and-older box; 2010 enables it unticked.
    f.ck18OrOlder->setChecked(true);
    f.optCurrentCensus[1]->click();
    EXPECT_FALSE(f.ck18OrOlder->isChecked());
    EXPECT_FALSE(f.ck18OrOlder->isEnabled());
    EXPECT_EQ(StoredCensusKey("Files", "CurrentCensus"), QStringLiteral("2"));   // not before OK

    f.optDisplayPopType[2]->setChecked(true);   // stored as "selected", as the map reads it
    f.cbxDemographic[5]->setChecked(false);
    f.optPopColor[1]->setChecked(true);
    f.BlockSize->setValue(60);
    f.show();
    f.cmdOK->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(StoredCensusKey("Files", "CurrentCensus"), QStringLiteral("1"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "0"), QStringLiteral("False"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "5"), QStringLiteral("0"));
    // A neighbour of the unticked group 5, to show that the change went to one key alone.
    EXPECT_EQ(StoredCensusKey("CensusBlock", "4"), QStringLiteral("1"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "ColorBy"), QStringLiteral("False"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "BlockColor"), QStringLiteral("65280"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "DotSize"), QStringLiteral("60"));
    // The box was ticked earlier, but choosing the 2000 census cleared it, and that cleared state
    // is what OK stores.
    EXPECT_EQ(StoredCensusKey("CensusBlock", "18andOlder"), QStringLiteral("0"));

    frmOptionsCensusBlocks again;
    // Choice 2 was ticked before OK, but the store holds just "False" under "0", which reads back
    // as choice 1.
    EXPECT_TRUE(again.optDisplayPopType[1]->isChecked());
    EXPECT_FALSE(again.cbxDemographic[5]->isChecked());
    EXPECT_EQ(again.BlockSize->value(), 60);
}

// No census chosen yet: the census module took the set that is installed
// (gCurrentCensus, 2 for the 2010 layout, 1 for 2000). The dialog shows that
// set and OK stores it, so the next start finds the same census; OK storing
// the 2000 set beside an installed 2010 one left Options > Census Blocks
// doing nothing from then on.
TEST_F(CensusBlocksTest, WithNoCensusStoredItShowsAndKeepsTheOneInUse)
{
    // A process-wide value the fixture does not reset, so the test saves it and puts it back. The
    // checks in between are EXPECTs, which do not leave the function, so the last line is reached
    // even when one fails.
    const std::int32_t kept = gCurrentCensus;
    for (const std::int32_t inUse : {2, 1}) {
        gCurrentCensus = inUse;
        // Needed in the second round: the first OK stored 2, and a stored census would be shown
        // instead of the 1 now in use.
        SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("Files"),
                                                QStringLiteral("CurrentCensus"));
        frmOptionsCensusBlocks f;
        f.show();
        EXPECT_TRUE(f.optCurrentCensus[static_cast<std::size_t>(inUse)]->isChecked()) << inUse;
        f.cmdOK->click();
        EXPECT_EQ(StoredCensusKey("Files", "CurrentCensus"), QString::number(inUse));
    }
    gCurrentCensus = kept;
}

TEST_F(CensusBlocksTest, CancelStoresNothingNotEvenTheCensusAndKeepsWhatApplyStored)
{
    {
        frmOptionsCensusBlocks f;
        f.show();
        f.optCurrentCensus[2]->click();
        f.BlockSize->setValue(80);
        // Queued ahead of the click, which asks for the colour at once. Red (255, 0, 0) must come
        // back as 255, as red is the lowest byte.
        dialogs->Queue(QColor(255, 0, 0));
        f.lblBlockColor->click();
        EXPECT_EQ(f.blockColor, 255);
        f.cmdCancel->click();
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(StoredCensusKey("Files", "CurrentCensus"), QStringLiteral("<none>"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "DotSize"), QStringLiteral("<none>"));
    EXPECT_EQ(StoredCensusKey("CensusBlock", "BlockColor"), QStringLiteral("<none>"));

    frmOptionsCensusBlocks f;
    f.show();
    dialogs->QueueCancel();
    f.lblBlockColor->click();
    EXPECT_EQ(f.blockColor, 65280);   // a cancelled colour question changes nothing
    // Three sizes tell the buttons apart: Apply stores 10 and keeps the window open, then 90 is
    // set and cancelled. The stored size must still be 10, so Cancel neither writes nor undoes an
    // Apply.
    f.BlockSize->setValue(10);
    f.cmdApply->click();
    EXPECT_TRUE(f.isVisible());
    f.BlockSize->setValue(90);
    f.cmdCancel->click();
    EXPECT_EQ(StoredCensusKey("CensusBlock", "DotSize"), QStringLiteral("10"));
}

// The dialog has no default button: Return on a choice presses nothing,
// the colour swatch least of all.
TEST_F(CensusBlocksTest, ReturnPressesNoButtonButTheFocusedOne)
{
    frmOptionsCensusBlocks f;
    f.show();
    // The focus is on a check box because a QPushButton in a QDialog is auto-default unless told
    // otherwise, and Return would then press one without it having the focus.
    f.cbxFillBlocks->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ButtonsPressed(&f, f.cbxFillBlocks, Qt::Key_Return), QStringList());
    EXPECT_TRUE(dialogs->asked().empty());
}
