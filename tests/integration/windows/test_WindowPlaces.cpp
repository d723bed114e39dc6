// Window places under a real window manager: the job's control panel, the
// new-job wizard and the site-elevation dialog come back exactly where they
// were, job after job, and none of them covers the main window's menus. Only
// a window manager puts frames around windows, so only here does a position
// saved as one kind of corner and restored as the other show as drift.
#include "WindowManagerSession.h"
#include "tests/integration/ProgramFixture.h"

#include "app/database/frmNewJob.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/frmHAAT.h"
#include "app/terrain/frmPickRadials.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Questions are answered without a box: "No" to saving a job, the default
// button to anything else; each is recorded.
class Answers final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString&) override
    {
        asked << text;
        if (text.startsWith(QLatin1String("Save changes")))
            return vbNo;
        return MsgBoxDefaultAnswer(buttons);
    }
    QStringList asked;
};

// Lets the program and the window manager work: at least `ms`, then until
// `w` (when given) is shown, framed and has stopped moving, within a bound.
void SettleFramed(int ms, const QWidget* w = nullptr)
{
    QElapsedTimer t;
    t.start();
    QPoint last(-99999, -99999);
    qint64 still = -1;
    while (t.elapsed() < 15000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        if (t.elapsed() < ms)
            continue;
        if (!w)
            return;
        // Framed: a title bar above the client (for a moment after mapping
        // Qt can report a border that has none).
        if (!w->isVisible() || w->geometry().top() - w->frameGeometry().top() <= 0)
            continue;
        if (w->frameGeometry().topLeft() != last) {
            last = w->frameGeometry().topLeft();
            still = t.elapsed();
        } else if (t.elapsed() - still > 300) {
            return;
        }
    }
}

class WindowPlaces : public integration::ProgramFixture {
protected:
    void SetUp() override
    {
        const std::string why = WhyNoWindowManager();
        if (!why.empty())
            GTEST_SKIP() << "needs Xvfb with openbox: " << why;
        answers = std::make_shared<Answers>();
        // Windows are placed on the X server's own screen.
        ASSERT_NO_FATAL_FAILURE(UseFreshUser({.screen = Screen::kDisplayScreen, .ownBoxes = answers}));
        RegisterEverything();
    }
    void TearDown() override
    {
        if (store)
            ProgramFixture::TearDown();
    }

    std::shared_ptr<Answers> answers;
};

// The main window's title, menus and toolbars, on the screen.
QRect BarsOf(const frmMain& w)
{
    const QWidget* bottom = w.centralWidget() ? w.centralWidget() : w.menuBar();
    const int y = bottom == w.menuBar() ? w.menuBar()->mapToGlobal(QPoint(0, w.menuBar()->height())).y()
                                        : bottom->mapToGlobal(QPoint(0, 0)).y();
    return QRect(w.frameGeometry().topLeft(), QPoint(w.frameGeometry().right(), y - 1));
}

}  // namespace

TEST_F(WindowPlaces, TenJobOpensLeaveEveryWindowWhereItWas)
{
    frmMain* w = StartShown(QSize());
    ASSERT_NE(w, nullptr);
    SettleFramed(300, w);

    // File > New Job: a job around Littleton NH, inside the shipped terrain.
    auto openWizard = [&]() -> frmNewJob* {
        frmNewJob* wizard = OpenNewJobWizard(*w);
        if (wizard)
            SettleFramed(100, wizard);
        return wizard;
    };
    frmNewJob* wizard = openWizard();
    ASSERT_NE(wizard, nullptr);
    const QPoint wizardAt = wizard->frameGeometry().topLeft();
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*wizard, {QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"),
                                                    QStringLiteral("W071:46:12.0"), 240}));
    const QString job = path(QStringLiteral("jobs/Littleton.fmj"));

    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    // Each place as the widget reports it and as the window system has it:
    // a widget whose copy of its border is stale reports its client corner.
    std::vector<QPoint> panelAt, heightAt, wizardAgainAt, panelSystemAt, heightSystemAt, wizardSystemAt;
    frmHAAT::ModalDriverForTesting() = [&heightAt, &heightSystemAt](frmHAAT& d) {
        SettleFramed(100, &d);
        heightAt.push_back(d.frameGeometry().topLeft());
        heightSystemAt.push_back(d.windowHandle()->framePosition());
        d.cmdCancel->click();
    };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            w->RunItem(QStringLiteral("OpenJob"), job);
            SettleFramed(1000);
        }
        frmDispJobControl* panel = frmDispJobControl::Instance();
        ASSERT_NE(panel, nullptr);
        SettleFramed(100, panel);
        panelAt.push_back(panel->frameGeometry().topLeft());
        panelSystemAt.push_back(panel->windowHandle()->framePosition());
        if (round == 0) {
            // With the job open the File menu still shows its shortcuts.
            for (const char* item : {"mnuFileNewJob", "mnuFileOpenJob", "mnuFileSaveJob", "mnuFilePrint"}) {
                QAction* a = w->menuItem(QString::fromLatin1(item));
                ASSERT_NE(a, nullptr) << item;
                EXPECT_FALSE(a->shortcut().isEmpty()) << item;
                EXPECT_TRUE(a->isVisible()) << item;
            }
        }
        EXPECT_FALSE(panel->frameGeometry().intersects(BarsOf(*w))) << "the panel covers the main window's menus";

        // The site-elevation dialog, opened and cancelled.
        frmMain::OpenRegisteredForm(QStringLiteral("frmHAAT"));
        SettleFramed(100);

        // The job closed, and the wizard opened and cancelled.
        w->RunItem(QStringLiteral("CloseJob"));
        SettleFramed(300);
        frmNewJob* again = openWizard();
        ASSERT_NE(again, nullptr);
        wizardAgainAt.push_back(again->frameGeometry().topLeft());
        wizardSystemAt.push_back(again->windowHandle()->framePosition());
        EXPECT_FALSE(again->frameGeometry().intersects(BarsOf(*w))) << "the wizard covers the main window's menus";
        again->btnCancel->click();
        // The wizard closes on its own timer.
        for (int wait = 0; wait < 300 && frmNewJob::Loaded(); ++wait)
            SettleFramed(20);
        ASSERT_EQ(frmNewJob::Loaded(), nullptr) << "the wizard did not close";
        SettleFramed(100);
    }
    ASSERT_EQ(panelAt.size(), 10u);
    ASSERT_EQ(heightAt.size(), 10u) << "the site-elevation dialog did not open each time";
    for (std::size_t i = 1; i < 10; ++i) {
        EXPECT_EQ(panelAt[i], panelAt[0]) << "Job Control, open " << i + 1;
        EXPECT_EQ(heightAt[i], heightAt[0]) << "site elevation, open " << i + 1;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(panelSystemAt[i], panelAt[0]) << "Job Control as the window system has it, open " << i + 1;
        EXPECT_EQ(heightSystemAt[i], heightAt[0]) << "site elevation as the window system has it, open " << i + 1;
    }
    ASSERT_EQ(wizardAgainAt.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(wizardAgainAt[i], wizardAt) << "the wizard, open " << i + 2;
        EXPECT_EQ(wizardSystemAt[i], wizardAt) << "the wizard as the window system has it, open " << i + 2;
    }
    // Every window is still on the screen.
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    for (const QPoint& p : {panelAt.back(), heightAt.back(), wizardAt})
        EXPECT_TRUE(screen.contains(p)) << p.x() << "," << p.y();
}

namespace {

// The window manager's stacking order of its client windows, bottom first
// (_NET_CLIENT_LIST_STACKING of the root window, read with xprop).
std::vector<WId> StackingOrder()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000))
        return {};
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    std::vector<WId> ids;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return ids;
    for (const QString& part : text.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const WId id = static_cast<WId>(part.trimmed().toULongLong(&ok, 16));
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

// Where a top-level window stands in the stacking order (-1: not listed).
int StackPlace(const std::vector<WId>& order, const QWidget* w)
{
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == w->winId())
            return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST_F(WindowPlaces, StudyWindowsStayAboveTheMainWindow)
{
    frmMain* w = StartShown(QSize());
    ASSERT_NE(w, nullptr);
    SettleFramed(300, w);
    for (const char* form : {"frmFM_DU", "frmTV6Int"}) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(frmMain::OpenRegisteredForm(QString::fromLatin1(form)));
        QWidget* study = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(form) && top->isVisible())
                study = top;
        ASSERT_NE(study, nullptr);
        SettleFramed(300, study);
        // The user goes back to the main window (a station-table action).
        w->raise();
        w->activateWindow();
        SettleFramed(300);
        const std::vector<WId> order = StackingOrder();
        const int mainAt = StackPlace(order, w), studyAt = StackPlace(order, study);
        ASSERT_GE(mainAt, 0);
        ASSERT_GE(studyAt, 0);
        EXPECT_GT(studyAt, mainAt) << "the study window fell behind the main window";
        study->close();
        SettleFramed(100);
    }
}
