// The server's windows driven offscreen: the status and about windows and the antenna height
// dialog, with message boxes answered from a script.
#include "platform/ui/MsgBox.h"
#include "server/pathloss/windows/StatusWindows.h"
#include "server/pathloss/windows/frmPropHeight.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using namespace pathloss;

// The caption counts down the share left and the bar counts up the share done, from the same
// rounded figure: 0.4567 left gives 46 in the caption and 100 - 46 = 54 on the bar. The caption
// pads to two digits, so 0.05 reads 05%, and both ends of the range, 0 and 1, are held too.
TEST(StatusWindow, CaptionAndBarFollowTheWorkLeft)
{
    struct Case {
        double left;
        const char* caption;
        int bar;
    };
    for (const Case& c : {Case{0.4567, "46% Remaining", 54}, Case{0.05, "05% Remaining", 95},
                          Case{1.0, "100% Remaining", 0}, Case{0.0, "00% Remaining", 100}}) {
        double left = c.left;
        // The window asks both callbacks while it is built, since the checks below call no update
        // first. The second one captures left by reference, so left is declared ahead of the
        // window and outlives it.
        frmPropStatus w([] { return QStringLiteral("Loading Data"); }, [&] { return left; });
        EXPECT_EQ(w.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(w.ProgressBar1->value(), c.bar) << c.caption;
        EXPECT_EQ(w.lblProcessing->text(), QStringLiteral("Loading Data"));
        EXPECT_EQ(w.Timer1->interval(), 2500);
    }
}

TEST(StatusWindow, UserCloseMinimizesAndProgramCloseCloses)
{
    QString status = QStringLiteral("Process");
    frmPropStatus w([&] { return status; }, [] { return 0.5; });
    w.show();
    // close() gives false when the window ignores the close event. A minimized window still counts
    // as visible in Qt, so the next check tells minimizing from hiding.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // The lambda holds status by reference, so the new text is there for the next UpdateForm,
    // called here by hand because no event loop runs the timer.
    status = QStringLiteral("ABC 05% remaining.");
    w.UpdateForm();
    EXPECT_EQ(w.lblProcessing->text(), status);
    w.CloseByProgram();
    EXPECT_FALSE(w.isVisible());
}

TEST(AboutBox, ShowsVersionAndReopensWhereItWasClosed)
{
    // Set before the box is built, as its label is checked straight after construction. The
    // version belongs to the whole process and stays set for tests that run later.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.7.1"));
    {
        frmAbout a(QStringLiteral("AboutTest"));
        EXPECT_EQ(a.lblVersion->text(), QStringLiteral("Version 2.7.1"));
        EXPECT_TRUE(a.windowTitle().startsWith(QStringLiteral("About ")));
        a.move(123, 77);
        a.reject();  // Esc presses OK too
    }
    // The first box is destroyed by now, so its position can only come from what was kept under
    // the shared name.
    frmAbout b(QStringLiteral("AboutTest"));
    EXPECT_EQ(b.pos(), QPoint(123, 77));
}

namespace {

// The dialog writes its results into v while it is edited, so the tests read v directly. A dialog
// from Open must not outlive the fixture: it works on v, and the lookup reaches ground through
// this.
struct HeightFixture : ::testing::Test {
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    SiteValues v;
    std::optional<double> ground = 38.0;
    // Reads ground at the time of the call, so a test changes the terrain by setting ground before
    // Open; an empty optional stands for no terrain.
    ElevationLookup lookup = [this](double, double, int& code) {
        code = 9;
        return ground;
    };
    std::unique_ptr<frmPropHeight> Open() { return std::make_unique<frmPropHeight>(v, lookup, QStringLiteral("HtTest")); }
};

}  // namespace

TEST_F(HeightFixture, NoTerrainLeavesOnlyCancel)
{
    // Must come before Open, because the dialog looks up the terrain and reports its absence while
    // it is being built.
    ground.reset();
    auto d = Open();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Terrain Not Found"));
    EXPECT_EQ(d->lblSite->text(), QStringLiteral("NO DATA"));
    EXPECT_FALSE(d->cmdDigital->isEnabled());
    // 1500 is within the limits and would enable OK if there were terrain, so it is the missing
    // ground that keeps OK disabled here.
    d->tbxAMSL->setText(QStringLiteral("1500"));
    EXPECT_FALSE(d->cmdOK->isEnabled());
}

TEST_F(HeightFixture, PreferredMethodTakesTheHeightAndMarksTheOthersNotUsed)
{
    auto d = Open();
    EXPECT_EQ(d->lblSite->text(), QStringLiteral("38"));
    EXPECT_FALSE(d->cmdOK->isEnabled());
    // The height reaches v as the text changes, before OK. Writing the words into the other two
    // boxes must not disturb it.
    d->tbxAMSL->setText(QStringLiteral("1500"));
    EXPECT_FLOAT_EQ(v.AntAMSL, 1500.0f);
    EXPECT_EQ(d->tbxAGL->text(), QStringLiteral("Not Used"));
    EXPECT_EQ(d->tbxSite->text(), QStringLiteral("Not Used"));
    EXPECT_TRUE(d->cmdOK->isEnabled());
    d->OK();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_GE(v.SiteElevation, -500.0f);
}

TEST_F(HeightFixture, AmslLimitsAndTypingPastThem)
{
    auto d = Open();
    struct Case {
        const char* text;
        bool accepted;
    };
    // Both limits are themselves accepted, and one meter past either is refused.
    for (const Case& c : {Case{"-500", true}, Case{"11000", true}, Case{"-501", false}, Case{"11001", false}}) {
        boxes->Clear();
        d->tbxAMSL->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(boxes->asked().empty(), c.accepted) << c.text;
    }
    boxes->Clear();
    d->tbxAMSL->clear();
    // Each step replaces the whole text, as typing 1200 digit by digit would, and no step may
    // bring up a message on the way.
    for (const char* typed : {"1", "12", "120", "1200"}) d->tbxAMSL->setText(QString::fromLatin1(typed));
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_FLOAT_EQ(v.AntAMSL, 1200.0f);
    d->tbxAMSL->setText(QStringLiteral("12000"));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Antenna AMSL must be between -500 and 11,000 meters"));
    EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("Value out of Range"));
    d->OK();  // the refused value keeps the dialog open
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(HeightFixture, SecondaryMethodAddsSiteAndHeightAboveGround)
{
    auto d = Open();
    d->optSelectMethod[1]->setChecked(true);
    EXPECT_FALSE(d->fraLeftHeight->isEnabled());
    EXPECT_TRUE(d->fraSite->isEnabled());
    d->tbxSite->setText(QStringLiteral("120"));
    EXPECT_TRUE(d->ValidateSite());
    d->tbxAGL->setText(QStringLiteral("30"));
    // 120 of site plus 30 above ground. Once the site is changed to 0 and validated, the sum is
    // worked out again as 0 + 30; zero is a real elevation and stays in the box as typed.
    EXPECT_FLOAT_EQ(v.AntAMSL, 150.0f);
    EXPECT_EQ(d->tbxAMSL->text(), QStringLiteral("Not Used"));
    d->tbxSite->setText(QStringLiteral("0"));
    EXPECT_TRUE(d->ValidateSite());
    EXPECT_EQ(d->tbxSite->text(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(v.AntAMSL, 30.0f);
    d->tbxSite->setText(QStringLiteral("9001"));
    EXPECT_FALSE(d->ValidateSite());
}

TEST_F(HeightFixture, HeightAboveGroundWarnsOnceUntilAValidValue)
{
    auto d = Open();
    d->optSelectMethod[1]->setChecked(true);
    d->tbxAGL->setText(QStringLiteral("2500"));
    // The message came with the text, and validating the same bad value again adds none, so the
    // count stays at 1.
    EXPECT_FALSE(d->ValidateAGL());
    EXPECT_EQ(boxes->asked().size(), 1u);
    // A valid value arms the warning again. The list is not cleared in between, so the second 2500
    // brings the total to 2.
    d->tbxAGL->setText(QStringLiteral("10"));
    d->tbxAGL->setText(QStringLiteral("2500"));
    EXPECT_EQ(boxes->asked().size(), 2u);
}

TEST_F(HeightFixture, UseDemNeedsTheSiteBoxTakenAndCancelKeepsTheEntries)
{
    auto d = Open();
    d->optSelectMethod[1]->setChecked(true);
    d->tbxAGL->setText(QStringLiteral("20"));
    // Puts the terrain's 38 in the site box but does not take it: OK stays disabled until
    // ValidateSite accepts it, and only then is the height 38 + 20 = 58.
    d->UseDEM();
    EXPECT_EQ(d->tbxSite->text(), QStringLiteral("38"));
    EXPECT_FALSE(d->cmdOK->isEnabled());
    EXPECT_TRUE(d->ValidateSite());
    EXPECT_TRUE(d->cmdOK->isEnabled());
    EXPECT_FLOAT_EQ(v.AntAMSL, 58.0f);
    d->Cancel();
    EXPECT_FLOAT_EQ(v.SiteElevation, -999.0f);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->tbxSite->text(), QStringLiteral("38"));  // shown as left when reopened
}

// A height is the whole text of its box or it is refused at OK by the box's name, whatever a
// text begins with; a "+" and blanks round the number are taken.
TEST_F(HeightFixture, AHeightIsTheWholeTextOfItsBoxOrRefusedByName)
{
    struct Case {
        const char* typed;
        float taken;      // the AMSL handed back
        const char* said;  // the refusal's beginning, or "" when the dialog closes
    };
    const QString amsl = QStringLiteral("Antenna Height Above Mean Sea-Level (meters) \"");
    // The first text has letters O for zeros. 1e-400 and 1e400 lie below and above what a double
    // can hold, and both are refused rather than read as zero or infinity. The "," of the last
    // case is no beginning of a message but a mark that the branch below tests for the decimal
    // point wording.
    for (const Case& c : {Case{"2OOO", 0, "2OOO"}, Case{"00x10", 0, "00x10"}, Case{"5abc", 0, "5abc"},
                          Case{"+95", 95, ""}, Case{" \t95 ", 95, ""}, Case{"1e-400", 0, "1e-400"},
                          Case{"1e400", 0, "1e400"}, Case{"1e3", 1000, ""}, Case{"12,5", 0, ","}}) {
        SCOPED_TRACE(c.typed);
        // v is shared by all the cases, so it is set afresh for each: a refused text must leave
        // the -9, an accepted one must replace it.
        v.AntAMSL = -9.0f;
        auto d = Open();
        d->show();
        boxes->Clear();
        d->tbxAMSL->setFocus();
        d->tbxAMSL->setText(QString::fromLatin1(c.typed));
        // click() does nothing on a disabled button, so without this a refusal could not be told
        // from a click that never arrived.
        ASSERT_TRUE(d->cmdOK->isEnabled());
        d->cmdOK->click();
        if (*c.said == 0) {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_EQ(d->result(), QDialog::Accepted);
            EXPECT_FLOAT_EQ(v.AntAMSL, c.taken);
        } else {
            ASSERT_EQ(boxes->asked().size(), 1u);
            const QString said = boxes->asked()[0].text;
            if (QString::fromLatin1(c.said) == QLatin1String(","))
                EXPECT_TRUE(said.contains(QStringLiteral("decimal point"))) << said.toStdString();
            else
                EXPECT_TRUE(said.startsWith(amsl + QString::fromLatin1(c.said) + QStringLiteral("\" is not taken")))
                    << said.toStdString();
            EXPECT_NE(d->result(), QDialog::Accepted);
            EXPECT_FLOAT_EQ(v.AntAMSL, -9.0f);
        }
    }
    // The site box, left with a text no number, says so by its name.
    auto d = Open();
    d->optSelectMethod[1]->setChecked(true);
    // The last case of the loop left its refusal in the list, which would make the count below 2.
    boxes->Clear();
    d->tbxSite->setText(QStringLiteral("12O"));
    EXPECT_FALSE(d->ValidateSite());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("Site Elevation (meters AMSL) \"12O\"")));
}
