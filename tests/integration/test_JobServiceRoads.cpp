// A job of one service reached while the program is in another mode, by the
// roads the user has: the mode button cycled to another service, then File >
// New Job filled in for an FM site, or a job file of another service opened.
#include "app/core/modGlobals.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobs/modDbState.h"
#include "app/shell/frmMain.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace integration {
namespace {

class JobServiceRoads : public ProgramFixture {
protected:
    static int ClickModeButton(frmMain& w)
    {
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.toolAction(QStringLiteral("PgmMode"))))
                           : nullptr;
        if (!button) {
            ADD_FAILURE() << "no mode button";
            return -1;
        }
        button->click();
        Settle(300);
        return Globals().gProgramMode;
    }
};

const char* ServiceName(int mode) { return mode == ModeFM ? "FM" : mode == ModeAM ? "AM" : "TV"; }

// An FM, a TV and an AM job, each built by the wizard in its own mode, then each
// opened by File > Open Job while the mode button has the program in another
// service's mode (a name typed into the open dialog: its filter offers the
// mode's own jobs only): the job opens in its own service's mode, not as a
// "damaged" job of the mode the program was in.
TEST_F(JobServiceRoads, AJobOfAnotherServiceOpensInItsOwnMode)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    auto modeButtonTo = [&](int mode) {
        for (int k = 0; k < 3 && Globals().gProgramMode != mode; ++k)
            ClickModeButton(*w);
        ASSERT_EQ(Globals().gProgramMode, mode);
    };
    auto closeJob = [&] {
        w->menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
        Settle(300);
        ASSERT_TRUE(Globals().gJobDBPath.isEmpty());
    };
    const TypedSite lisbon{QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, lisbon));
    ASSERT_NO_FATAL_FAILURE(closeJob());
    ASSERT_NO_FATAL_FAILURE(modeButtonTo(ModeTV));
    const TypedSite bath{QStringLiteral("Bath"), QStringLiteral("N44:09:52.0"), QStringLiteral("W071:58:03.0"), 31};
    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, bath));
    const QString tvJob = path(QStringLiteral("jobs/Bath.tvj"));
    BuildWizardJob(*wizard, tvJob);
    ASSERT_TRUE(QFileInfo::exists(tvJob));
    ASSERT_NO_FATAL_FAILURE(closeJob());
    // Gorham on 1340 kHz.
    ASSERT_NO_FATAL_FAILURE(modeButtonTo(ModeAM));
    const TypedSite gorham{QStringLiteral("Gorham"), QStringLiteral("N44:23:14.0"), QStringLiteral("W071:10:37.0"), 1340};
    wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, gorham));
    const QString amJob = path(QStringLiteral("jobs/Gorham.amj"));
    BuildWizardJob(*wizard, amJob);
    ASSERT_TRUE(QFileInfo::exists(amJob));
    ASSERT_NO_FATAL_FAILURE(closeJob());

    const struct {
        QString job;
        int own;
        int in;
    } cases[] = {{path(QStringLiteral("jobs/Lisbon.fmj")), ModeFM, ModeTV},
                 {path(QStringLiteral("jobs/Lisbon.fmj")), ModeFM, ModeAM},
                 {tvJob, ModeTV, ModeFM},
                 {tvJob, ModeTV, ModeAM},
                 {amJob, ModeAM, ModeFM},
                 {amJob, ModeAM, ModeTV}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QFileInfo(c.job).fileName().toStdString() + " opened in " + ServiceName(c.in) + " mode");
        ASSERT_NO_FATAL_FAILURE(modeButtonTo(c.in));
        const qsizetype told = Asked().size();
        dialogs->Queue(c.job);
        w->menuItem(QStringLiteral("mnuFileOpenJob"))->trigger();
        ASSERT_TRUE(WaitFor([] { return !Globals().gJobDBPath.isEmpty(); }, 60000))
            << "not opened; the boxes said: " << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
        Settle(300);
        EXPECT_EQ(Globals().gProgramMode, c.own);
        EXPECT_EQ(Globals().gJobFilePath, c.job);
        EXPECT_EQ(Asked().mid(told), QStringList());
        EXPECT_EQ(w->modeText(), QString::fromLatin1(ServiceName(c.own)) + QStringLiteral(" Mode"));
        ASSERT_NO_FATAL_FAILURE(closeJob());
    }
}


// The Help's TV and AM roads begin with the mode button, which does nothing
// while a job is open: the grey button's tip (and the status bar's text as the
// pointer rests on it) says what the Help says to do first, the road it names
// is in the menu bar, and once it is taken the button changes the mode.
TEST_F(JobServiceRoads, AGreyModeButtonSaysToCloseTheJobFirst)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, {QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"),
                                               QStringLiteral("W071:54:37.0"), 237}));
    auto button = [w] {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w->pgmModeButton())) : nullptr;
    };
    ASSERT_NE(button(), nullptr);
    EXPECT_FALSE(button()->isEnabled());
    for (const char* section : {"## A first TV job", "## A first AM job"}) {
        SCOPED_TRACE(section);
        const QString said = DocumentCapture(QStringLiteral("doc/help/README.md"), QString::fromLatin1(section),
                                             QStringLiteral("its tip says \"([^\"]+)\""),
                                             QStringLiteral("step 1's grey mode button"));
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(button()->toolTip().contains(said)) << button()->toolTip().toStdString();
        EXPECT_TRUE(w->pgmModeButton()->statusTip().contains(said)) << w->pgmModeButton()->statusTip().toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("File > ") + w->menuItem(QStringLiteral("mnuFileCloseJob"))->text().remove(QLatin1Char('&'))))
            << said.toStdString();
    }
    w->menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
    Settle(300);
    ASSERT_NE(button(), nullptr);
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->toolTip(), QStringLiteral("FM Mode"));
    EXPECT_NE(ClickModeButton(*w), ModeFM);
}

}  // namespace
}  // namespace integration
