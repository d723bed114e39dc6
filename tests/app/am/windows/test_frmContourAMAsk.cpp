/*
 * Drives the AM contour level dialog through its own widgets and handlers and checks what it
 * shows, whether it closes and what reaches the AMContour section of the settings. Those settings
 * are the state shared between dialogs: what one instance saves on OK is what the next one opens
 * with, so the order of the blocks within a test matters. Refusals are read from the recorded
 * message boxes in msg, and a refused OK must leave both the window and the settings alone.
 */
#include "app/am/windows/frmContourAMAsk.h"

#include "tests/app/am/windows/AmWindowsFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>

using namespace amwtest;

namespace {
QString Setting(const char* key)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("AMContour"), QString::fromLatin1(key),
                                 QStringLiteral("<none>"));
}
}  // namespace

TEST(AMLevelPicker, LevelsAndTheirTexts)
{
    struct Case {
        float level;
        const char* shown;
    };
    // Decimals shrink as the level grows: three below 10, two for 25, one for 150 and none for
    // 1500, where a second space fills the gap. The choice is made before rounding, so 9.9996
    // still gets three decimals and comes out as "10.000" rather than "10.00".
    for (const auto& c : {Case{0.005f, "0.005 mV/m"}, Case{0.1f, "0.100 mV/m"}, Case{25, "25.00 mV/m"},
                          Case{150, "150.0 mV/m"}, Case{1500, "1500  mV/m"}, Case{9.9996f, "10.000 mV/m"}})
        EXPECT_EQ(frmContourAMAsk::FormatMvm(c.level), QString::fromLatin1(c.shown)) << c.level;
    struct Back {
        const char* text;
        const char* level;
    };
    // The way back reads the number at the start of the text and ignores the unit. It returns the
    // shortest form, so "0.100 mV/m" gives "0.1", and text that does not start with a number gives
    // "0".
    for (const auto& b : {Back{"0.005 mV/m", "0.005"}, Back{"0.100 mV/m", "0.1"}, Back{"25.00 mV/m", "25"},
                          Back{"1000  mV/m", "1000"}, Back{"7.5", "7.5"}, Back{"abc", "0"}})
        EXPECT_EQ(frmContourAMAsk::LeadingLevel(QString::fromLatin1(b.text)), QString::fromLatin1(b.level)) << b.text;
}

class AMLevelPickerTest : public AmWindowsTest {};

TEST_F(AMLevelPickerTest, CancelWritesOnlyTheFlagsOkWritesEverything)
{
    {
        frmContourAMAsk d;
        d.cbxContourVal[3]->setChecked(true);
        d.cmdCancel_Click();
    }
    EXPECT_EQ(Setting("Con_Cancel"), "True");
    EXPECT_EQ(Setting("Con_Proposed"), "False");
    EXPECT_EQ(Setting("CSel3"), "<none>");

    {
        frmContourAMAsk d;
        EXPECT_EQ(d.cbxContourVal[2]->text(), "0.100 mV/m");
        EXPECT_EQ(d.tbxUserVal[10]->text(), "5.000");
        d.cbxContourVal[3]->setChecked(true);
        d.tbxUserVal[11]->setText(QStringLiteral("7.5"));
        // The tab that is current when OK is pressed becomes Con_Proposed. The ticks and levels of
        // both pages are saved all the same, which is why PSel2 and CSel3 are both expected below.
        d.TabStrip1->setCurrentIndex(1);
        d.cbxContourProp[2]->setChecked(true);
        d.cmdOK_Click();
    }
    EXPECT_EQ(Setting("Con_Cancel"), "False");
    EXPECT_EQ(Setting("Con_Proposed"), "True");
    EXPECT_EQ(Setting("PSel2"), "1");
    EXPECT_EQ(Setting("CSel3"), "1");
    EXPECT_EQ(Setting("CVal3"), "0.25");
    EXPECT_EQ(Setting("CVal11"), "7.5");
    EXPECT_EQ(Setting("CCol0"), "65280");

    // Each showing opens on the user levels with the saved choices.
    frmContourAMAsk again;
    // The dialog was closed on tab 1, yet the page is not restored with the other choices.
    EXPECT_EQ(again.TabStrip1->currentIndex(), 0);
    EXPECT_TRUE(again.cbxContourVal[3]->isChecked());
    EXPECT_EQ(again.tbxUserVal[11]->text(), "7.5");
}

// Esc pressed in a level's box is Cancel: the window goes and writes only
// that it was cancelled, not the level ticked.
TEST_F(AMLevelPickerTest, EscInABoxIsCancel)
{
    frmContourAMAsk d;
    d.show();
    d.cbxContourVal[3]->setChecked(true);
    d.tbxUserVal[10]->setFocus();
    // The key goes to the line edit rather than to the dialog. QLineEdit leaves Escape unhandled,
    // so Qt passes it on to the parent, and that route is what is tested here.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(d.tbxUserVal[10], &esc);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Setting("Con_Cancel"), "True");
    EXPECT_EQ(Setting("CSel3"), "<none>");
}

// A user level the box cannot take (a unit typed with it included) is
// refused on OK by the box's caption: the window stays open on the user
// page and nothing is written; the ends of the range are taken as typed.
TEST_F(AMLevelPickerTest, OkRefusesAUserLevelItCannotTakeByName)
{
    struct Case {
        int box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    // "1e309" is beyond the range of a double and "nan" is a word some number parsers accept, so
    // both need refusing apart from the plain range check. 0.001 and 1000 are the accepted ends.
    const Case cases[] = {
        {10, "-5", "User Level 1 (mV/m)"},  {10, "0", "User Level 1 (mV/m)"},     {11, "", "User Level 2 (mV/m)"},
        {11, "1e309", "User Level 2 (mV/m)"}, {11, "nan", "User Level 2 (mV/m)"}, {10, "99999999", "User Level 1 (mV/m)"},
        {11, "7.5 mV", "User Level 2 (mV/m)"}, {10, "1000", nullptr},             {11, "0.001", nullptr},
        // Past the AM contour's level, which the contour engine refuses too.
        {10, "1000.5", "User Level 1 (mV/m)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Con_Cancel is written by Cancel and by OK alike, so a marker that neither writes shows
        // whether the dialog saved anything at all.
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Con_Cancel"),
                               QStringLiteral("<unset>"));
        frmContourAMAsk d;
        d.show();
        // Starting on the Proposed page with a contour ticked rules out the "nothing ticked"
        // refusal. It also makes the jump back to page 0 visible, and shows that the user levels
        // are checked whichever page OK takes.
        d.TabStrip1->setCurrentIndex(1);
        d.cbxContourProp[0]->setChecked(true);
        d.tbxUserVal[static_cast<std::size_t>(c.box)]->setText(QString::fromLatin1(c.text));
        // The message list keeps growing from case to case, so each case counts from where it
        // started.
        const std::size_t asked = msg->asked().size();
        d.cmdOK->click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), asked + 1);
            EXPECT_TRUE(msg->asked().back().text.startsWith(QLatin1String(c.named)))
                << msg->asked().back().text.toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.TabStrip1->currentIndex(), 0);
            EXPECT_EQ(Setting("Con_Cancel"), "<unset>");
        } else {
            EXPECT_EQ(msg->asked().size(), asked);
            EXPECT_FALSE(d.isVisible());
            // The text is saved as typed, without being reformatted to the three decimals used for
            // display.
            EXPECT_EQ(Setting(c.box == 10 ? "CVal10" : "CVal11"), QString::fromLatin1(c.text));
        }
    }
}

// OK with no contour ticked on the page it takes says so, names the page and
// leaves the window up, writing nothing; a contour ticked on the other page
// does not count.
TEST_F(AMLevelPickerTest, OkWithNothingTickedOnItsPageSaysSoAndStays)
{
    struct Case {
        int page;
        int tickedUser, tickedProposed;  // -1: none
        const char* said;                // nullptr: taken
    };
    const Case cases[] = {
        {1, -1, -1, "No contour is ticked on the Proposed page: tick the contours to make, or press Cancel to make none."},
        {1, 4, -1, "No contour is ticked on the Proposed page: tick the contours to make, or press Cancel to make none."},
        {0, -1, 2, "No contour is ticked on the User Defined page: tick the contours to make, or press Cancel to make "
                   "none."},
        {1, -1, 6, nullptr},
        {0, 11, -1, nullptr},
    };
    for (const Case& c : cases) {
        // The trace packs the case into one number with the -1 entries included: page 1 with user
        // contour 4 and no proposed one gives 100 + 40 - 1 = 139.
        SCOPED_TRACE(c.page * 100 + c.tickedUser * 10 + c.tickedProposed);
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Con_Cancel"),
                               QStringLiteral("<unset>"));
        frmContourAMAsk d;
        d.show();
        // A dialog can open with ticks saved by an earlier OK, so both pages are cleared before
        // the case sets its own.
        for (QCheckBox* b : d.cbxContourVal)
            b->setChecked(false);
        for (QCheckBox* b : d.cbxContourProp)
            b->setChecked(false);
        if (c.tickedUser >= 0)
            d.cbxContourVal[static_cast<std::size_t>(c.tickedUser)]->setChecked(true);
        if (c.tickedProposed >= 0)
            d.cbxContourProp[static_cast<std::size_t>(c.tickedProposed)]->setChecked(true);
        d.TabStrip1->setCurrentIndex(c.page);
        const std::size_t asked = msg->asked().size();
        d.cmdOK->click();
        if (c.said) {
            ASSERT_EQ(msg->asked().size(), asked + 1);
            EXPECT_EQ(msg->asked().back().text, QString::fromLatin1(c.said));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Setting("Con_Cancel"), "<unset>");
        } else {
            EXPECT_EQ(msg->asked().size(), asked);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(Setting("Con_Cancel"), "False");
        }
    }
}
