#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/options/frmSelectCity.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serves both to wipe the settings before a case and to check after a close that nothing was
// written; a key left out here is neither reset nor checked there.
const char* const kKeys[] = {"gMapOptCitySource", "gMapOptUseCensusCity", "gMapCityCount", "gMapTownCount"};

QString Stored(const char* key)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(key),
                                                QStringLiteral("<none>"));
}

// Call this before building the window: the capped count is expected in the box straight after
// construction.
void Store(const char* key, const QString& value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(key), value);
}

class SelectCityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        // Browse with an empty file box is expected to start in this folder.
        Globals().gJobDIR = dir.path();
        for (const char* k : kKeys)
            SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(k));
    }
    // Runs before the members are destroyed, so the override is gone by the time the temporary
    // folder is removed.
    void TearDown() override { AppFolders::ResetOverrides(); }

    QTemporaryDir dir;
    // Declared ahead of the scope that takes it, because members are built in order and destroyed
    // in reverse. The test keeps its own share of the service to read what was asked.
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService dscope{dialogs};
};

}  // namespace

TEST_F(SelectCityTest, OpensWithTheDefaultsAndOkStoresTheChoices)
{
    frmSelectCity f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Select Cities"));
    EXPECT_TRUE(f.optCensus->isChecked());
    EXPECT_EQ(f.cboCityCount->currentText(), QStringLiteral("5"));
    EXPECT_EQ(f.cboTownCount->currentText(), QStringLiteral("5"));
    EXPECT_TRUE(f.tbxUserFile->text().isEmpty());

    // The large-city box keeps what is typed: "150" is not made 100 nor an emptied box 0 (the keys
    // typed after it following the 0); OK refuses each by the box's name, the focus back in it.
    f.show();
    for (const char* typed : {"150", "", "-5"}) {
        f.cboCityCount->setEditText(QString::fromLatin1(typed));
        EXPECT_EQ(f.cboCityCount->currentText(), QString::fromLatin1(typed));
        // Emptied on each pass so that the count of one below belongs to this click.
        boxes->Clear();
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible()) << typed;
        ASSERT_EQ(boxes->asked().size(), 1u) << typed;
        EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("Max Large Cities"))) << boxes->asked()[0].text.toStdString();
        // The combo box holds the focus for its edit.
        EXPECT_TRUE(f.focusWidget() == f.cboCityCount || f.focusWidget() == f.cboCityCount->lineEdit()) << typed;
        EXPECT_EQ(Stored("gMapCityCount"), QStringLiteral("<none>")) << typed;
    }

    f.cboCityCount->setEditText(QStringLiteral("20"));
    f.cboTownCount->setEditText(QStringLiteral("250"));
    f.optUserFile->setChecked(true);
    f.tbxUserFile->setText(QStringLiteral("/data/cities.mdb"));
    f.show();
    f.cmdOK->click();
    EXPECT_FALSE(f.isVisible());
    // The source choice is held in two keys: the path itself here, and "False" for the census
    // cities in the next.
    EXPECT_EQ(Stored("gMapOptCitySource"), QStringLiteral("/data/cities.mdb"));
    EXPECT_EQ(Stored("gMapOptUseCensusCity"), QStringLiteral("False"));
    EXPECT_EQ(Stored("gMapCityCount"), QStringLiteral("20"));
    EXPECT_EQ(Stored("gMapTownCount"), QStringLiteral("250"));

    // A second window shows that the values are read back when it is built. Its 250 small cities
    // also show that the limit of 100 belongs to the large-city box.
    frmSelectCity again;
    EXPECT_TRUE(again.optUserFile->isChecked());
    EXPECT_EQ(again.cboTownCount->currentText(), QStringLiteral("250"));
}

TEST_F(SelectCityTest, StoredLargeCountIsCappedAndBadCountsAreRefused)
{
    Store("gMapCityCount", QStringLiteral("250"));
    frmSelectCity f;
    EXPECT_EQ(f.cboCityCount->currentText(), QStringLiteral("100"));
    f.show();
    // The census key is checked beside the count's own key, because one bad count must stop the
    // whole OK before anything is written.
    for (const char* bad : {"ten", "", "40000", "-3"}) {
        f.cboTownCount->setEditText(QString::fromLatin1(bad));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible()) << bad;
        EXPECT_EQ(Stored("gMapTownCount"), QStringLiteral("<none>")) << bad;
        EXPECT_EQ(Stored("gMapOptUseCensusCity"), QStringLiteral("<none>")) << bad;
    }
    // The list is not cleared in the loop, so four refusals add up to exactly four messages.
    EXPECT_EQ(boxes->asked().size(), 4u);
    EXPECT_TRUE(boxes->asked().front().text.contains(QStringLiteral("Max Small Cities")));
    // With the small count mended, OK also writes back the large count as it was capped on
    // opening, 100 in place of the stored 250.
    f.cboTownCount->setEditText(QStringLiteral("30"));
    f.cmdOK->click();
    EXPECT_EQ(Stored("gMapCityCount"), QStringLiteral("100"));
}

// OK after a slip typed into a count: refused by that box's caption, the
// window open and nothing stored; the ends of each range taken as typed.
TEST_F(SelectCityTest, OkRefusesABadCountByItsBoxsCaption)
{
    struct Case {
        // A pointer to member, since each case builds a new window and the box is picked from that
        // one.
        QComboBox* frmSelectCity::*box;
        const char* text;
        const char* caption;   // nullptr: taken
        const char* key;
    };
    // Small cities run from 0 to 32767 and both ends are taken; -5 and 99999999 fall outside, and
    // 2.5 is no whole number. For large cities the upper end is 100.
    const Case cases[] = {
        {&frmSelectCity::cboTownCount, "-5", "Max Small Cities", "gMapTownCount"},
        {&frmSelectCity::cboTownCount, "nan", "Max Small Cities", "gMapTownCount"},
        {&frmSelectCity::cboTownCount, "2.5", "Max Small Cities", "gMapTownCount"},
        {&frmSelectCity::cboTownCount, "99999999", "Max Small Cities", "gMapTownCount"},
        {&frmSelectCity::cboCityCount, "12abc", "Max Large Cities", "gMapCityCount"},
        {&frmSelectCity::cboTownCount, "0", nullptr, "gMapTownCount"},
        {&frmSelectCity::cboTownCount, "32767", nullptr, "gMapTownCount"},
        {&frmSelectCity::cboCityCount, "100", nullptr, "gMapCityCount"},
    };
    for (const Case& c : cases) {
        // The caption is tested first because a null pointer must not be appended to a
        // std::string.
        SCOPED_TRACE(std::string(c.text) + " in " + (c.caption ? c.caption : "a box taking it"));
        // An accepted case leaves its counts stored, and without this the next window would open
        // with them.
        for (const char* k : kKeys)
            SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(k));
        boxes->Clear();
        frmSelectCity f;
        f.show();
        // As typed: the large-city box's own key filter lets no letter in.
        (f.*c.box)->lineEdit()->setText(QString::fromLatin1(c.text));
        f.cmdOK->click();
        if (c.caption) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_TRUE(boxes->asked()[0].text.contains(QString::fromLatin1(c.caption)))
                << boxes->asked()[0].text.toStdString();
            // and what was typed, which the user may not see in a narrow box
            EXPECT_TRUE(boxes->asked()[0].text.contains(QLatin1Char('"') + QString::fromLatin1(c.text) + QLatin1Char('"')))
                << boxes->asked()[0].text.toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(Stored(c.key), QStringLiteral("<none>"));
            EXPECT_EQ(Stored("gMapOptUseCensusCity"), QStringLiteral("<none>"));
        } else {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(Stored(c.key), QString::fromLatin1(c.text));
        }
    }
}

TEST_F(SelectCityTest, CloseBoxAndCancelledBrowseKeepEverything)
{
    frmSelectCity f;
    f.show();
    f.tbxUserFile->setText(QStringLiteral("/data/mine.mdb"));
    // Queued before the click, since the click runs the dialog and needs its answer at once.
    dialogs->QueueCancel();
    f.cmdBrowse->click();
    EXPECT_EQ(f.tbxUserFile->text(), QStringLiteral("/data/mine.mdb"));
    ASSERT_EQ(dialogs->asked().size(), 1u);
    // The path in the box is split for the dialog: "/data/mine.mdb" opens in "/data" with
    // "mine.mdb" as the file name.
    EXPECT_EQ(dialogs->asked()[0].initial, QStringLiteral("/data"));
    EXPECT_EQ(dialogs->asked()[0].fileName, QStringLiteral("mine.mdb"));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Read From City File"));

    f.tbxUserFile->clear();
    dialogs->Queue(dir.path() + "/picked.mdb");
    f.cmdBrowse->click();
    EXPECT_EQ(f.tbxUserFile->text(), dir.path() + "/picked.mdb");
    EXPECT_EQ(dialogs->asked()[1].initial, dir.path());   // nothing remembered: the job folder
    EXPECT_TRUE(f.optCensus->isChecked());                 // choosing a file does not switch the source

    // Closed without OK, so neither the typed path nor the picked file may reach the settings.
    f.close();
    for (const char* k : kKeys)
        EXPECT_EQ(Stored(k), QStringLiteral("<none>")) << k;
}
