#include "tests/app/jobview/JobviewFixture.h"

#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobs/JobHooks.h"
#include "app/core/FmZones.h"
#include "app/coverage/modFIPS.h"
#include "app/allocation/modStationList.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "platform/db/Database.h"
#include "app/core/modMainWindow.h"
#include "app/underlays/CoverageUnderlay.h"
#include "platform/ui/Dialogs.h"
#include "tests/testmain/WidgetTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QSpinBox>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>

using modPanelState::Panel;
using modPanelState::PanelList;

namespace {

class JobControlTest : public jvtest::JobviewTest {
protected:
    void SetUp() override
    {
        JobviewTest::SetUp();
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("job.tdb"));
        QFile f(Globals().gJobDBPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        frmDispJobControl::Unload();
        JobviewTest::TearDown();
    }
    frmDispJobControl* Open(int mode)
    {
        Globals().gProgramMode = mode;
        frmDispJobControl* p = frmDispJobControl::Load();
        p->ReLoad();
        return p;
    }
    static std::vector<int> Selected(PanelList list)
    {
        std::vector<int> rows;
        for (int r = 0; r < Panel().rowCount(list); ++r)
            if (Panel().rowSelected(list, r))
                rows.push_back(r);
        return rows;
    }
    static void Wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// The panel's pages, captions, states, tab order and wiring as an FM job
// opens it, held against the copy kept beside this test (the run's own
// folder named by a placeholder).
TEST_F(JobControlTest, PanelMakeUpStaysAsBuilt)
{
    frmDispJobControl* p = Open(0);
    QString tree = testutil::WidgetTree(p);
    tree.replace(tmp.path(), QStringLiteral("<folder>"));
    EXPECT_EQ(tree.toStdString(),
              testutil::Golden(QStringLiteral(ORBALYX_TEST_DIR "/golden/frmDispJobControl.txt"), tree).toStdString());
}

TEST_F(JobControlTest, NoSettingsGiveTheDefaultRowsPerMode)
{
    struct Case {
        int mode;
        std::vector<int> status;
        std::vector<int> relation;
        int range;
        int statusRows;
    };
    const Case cases[] = {
        {ModeFM, {0, 1, 2, 3, 4, 6}, {0, 1, 2, 3, 4, 5, 7, 8}, 30, 7},
        {ModeAM, {0, 1, 2, 3, 4, 5, 7}, {0, 1, 2, 3, 4, 5, 6}, 600, 9},
        {ModeTV, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, 30, 10},
    };
    for (const auto& c : cases) {
        frmDispJobControl* p = Open(c.mode);
        EXPECT_EQ(Selected(PanelList::LbAffected1), c.status) << c.mode;
        EXPECT_EQ(Selected(PanelList::LbAffected2), c.relation) << c.mode;
        EXPECT_EQ(Panel().rowCount(PanelList::LbAffected1), c.statusRows);
        EXPECT_EQ(Panel().MapRange, c.range) << c.mode;
        EXPECT_EQ(p->sliderClearance->value(), c.range);
        EXPECT_TRUE(p->optASR->isChecked());
        EXPECT_TRUE(p->ckASRTerm->isChecked());
        EXPECT_EQ(p->tbxMinASRHt->text(), QStringLiteral("0"));
        EXPECT_EQ(p->tbxMaxASRHt->text(), QStringLiteral("999"));
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Job Control"));
        // Vector rows from the "Map" defaults.
        EXPECT_EQ(Selected(PanelList::lbVectorA), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(Selected(PanelList::lbVectorC), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(Selected(PanelList::lbVectorD).empty());
        frmDispJobControl::Unload();
    }
    // The FM flags follow the rows, "All FM" stays off.
    Open(ModeFM);
    const auto& p = Panel();
    EXPECT_TRUE(p.gShowLI && p.gShowSTA && p.gShowXlators && p.gShowLPFMs && p.gShowTV6);
    EXPECT_FALSE(p.gShowDE);
    EXPECT_FALSE(jobview::MapAllFM());
    EXPECT_EQ(p.gFieldMeasRow, 6);
}

TEST_F(JobControlTest, TVServiceListHasFiveRowsAfterEveryLoad)
{
    frmDispJobControl* p = Open(ModeTV);
    p->ReLoad();
    EXPECT_EQ(p->Cbo_TVService->count(), 5);
    EXPECT_EQ(p->Cbo_TVService->currentText(), QStringLiteral("Digital LPTV"));
}

TEST_F(JobControlTest, ATVJobTakesItsServiceFromItsOwnStation)
{
    // Site 44.3527 N 71.7374 W on channel 23; the job's copy of its own
    // station lies some 60 m off (moved to NAD 83). Beside it: another
    // channel's station at the same site and a co-channel station 40 km off.
    struct Case {
        const char* service;     // of the station on channel 23
        double offset_deg;       // north of the site
        const char* shown;
    };
    const Case cases[] = {
        {"DT", 0.0004, "Digital TV"},    {"LD", 0.0004, "Digital LPTV"}, {"TX", 0.0004, "Analog LPTV"},
        {"DC", 0.0004, "Digital Cls A"}, {"CA", 0.0004, "Analog Cls A"},
        {"DT", 0.03, "Digital LPTV"},    // 3 km off: a bare site
    };
    int n = 0;
    for (const auto& c : cases) {
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("tv%1/job.tdb").arg(++n));
        ASSERT_TRUE(CreateEmptyTVJobDB(Globals().gJobDBPath, false));
        {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("INSERT INTO information (TChan, TLat, TLon) VALUES (23, 44.3527, 71.7374)"));
            d.Execute(QStringLiteral("INSERT INTO tv_eng_data (application_id, station_channel, vsd_service, biased_lat, "
                                     "biased_long) VALUES (11, 23, ?1, ?2, 251.7379), (12, 30, 'CA', 134.3527, "
                                     "251.7374), (13, 23, 'DD', 134.70, 251.50)"),
                      QString::fromLatin1(c.service), 134.3527 + c.offset_deg);
        }
        // The last job was an FM class A job.
        MapState().JobClass = modStationList::View().JobClass = QStringLiteral("A");
        frmDispJobControl* p = Open(ModeTV);
        p->ReLoad();
        EXPECT_EQ(p->Cbo_TVService->count(), 5);
        EXPECT_EQ(p->Cbo_TVService->currentText(), QString::fromLatin1(c.shown)) << c.service << " " << c.offset_deg;
        EXPECT_EQ(MapState().JobClass, QString::fromLatin1(c.shown));
        EXPECT_EQ(modStationList::View().JobClass, QString::fromLatin1(c.shown));
        frmDispJobControl::Unload();
    }
}

TEST_F(JobControlTest, StoredRangeAndTowerTextsAreTakenAsTheRulesSay)
{
    struct Case {
        const char* stored;
        int range;
    };
    // A stored range that is not one number is the default 30 km, never the number it begins with.
    for (const Case& c : {Case{"45.6", 46}, Case{"12km", 30}, Case{"abc", 30}, Case{"250", 250}, Case{"2OOO", 30},
                          Case{"+45", 45}, Case{" \t45 ", 45}, Case{"1e400", 30}, Case{"12,5", 30}}) {
        Set("Settings", "Range", QString::fromLatin1(c.stored));
        Open(ModeFM);
        EXPECT_EQ(Panel().MapRange, c.range) << c.stored;
        frmDispJobControl::Unload();
    }
    Set("Map", "gMapOptASRTerm", QStringLiteral("True"));
    Set("Map", "gMinASRHt", QStringLiteral("ten"));
    frmDispJobControl* p = Open(ModeFM);
    EXPECT_FALSE(p->ckASRTerm->isChecked());
    EXPECT_EQ(p->tbxMinASRHt->text(), QStringLiteral("ten"));
}

// The user's road to a typed range: a right click on the range slider, the
// "New Range:" box answered. A range the slider cannot take as typed (-5
// once became 5, 1000 became 750, 12.5 became 12, a word did nothing) is
// told naming the box and the range stays; one it can take is taken.
TEST_F(JobControlTest, ATypedRangeIsTakenAsTypedOrToldAndTheRangeStays)
{
    frmDispJobControl* p = Open(ModeFM);
    p->show();
    p->SetRange(40);
    struct Case {
        const char* typed;
        int range;   // after the answer
        bool told;
    } cases[] = {{"-5", 40, true}, {"1000", 40, true}, {"12.5", 40, true}, {"ten", 40, true}, {"", 40, true},
                 {"650", 650, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        msg->Clear();
        QTimer::singleShot(0, [&c] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QInputDialog*>(w); box && box->isVisible()) {
                    EXPECT_EQ(box->labelText(), QStringLiteral("Set Range to:"));
                    box->setTextValue(QString::fromLatin1(c.typed));
                    box->accept();
                    return;
                }
            ADD_FAILURE() << "no New Range box";
        });
        const QPoint at = p->sliderClearance->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, p->sliderClearance->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(p->sliderClearance, &press);
        EXPECT_EQ(Panel().MapRange, c.range);
        EXPECT_EQ(p->sliderClearance->value(), c.range);
        ASSERT_EQ(msg->asked().size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("Set Range to"))) << msg->asked()[0].text.toStdString();
        }
    }
}

// The user's keys on the "Range:" slider at the panel's foot, clicked into
// first: the program lives (the swapped key was once handed back to the
// slider, whose filter swapped it again until the stack ran out), Up and Page
// Up enlarge the range as on an upright slider, Down and Page Down narrow it,
// Left and Right move it as drawn, never past its ends; Home and End go to the
// ends they are drawn at, Home the left (0 km), End the right (they went the
// other way, Home to 100 km).
TEST_F(JobControlTest, KeysOnTheRangeSliderMoveItWithinItsEnds)
{
    struct Press {
        Qt::Key key;
        int range;   // after the key
    };
    struct Case {
        int mode;
        int start;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {ModeFM, 30, {{Qt::Key_PageUp, 40}, {Qt::Key_Up, 41}, {Qt::Key_Right, 42}, {Qt::Key_PageDown, 32},
                      {Qt::Key_Down, 31}, {Qt::Key_Left, 30}, {Qt::Key_End, 100}, {Qt::Key_PageUp, 100},
                      {Qt::Key_Up, 100}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 0}, {Qt::Key_Down, 0}}},
        {ModeTV, 95, {{Qt::Key_PageUp, 100}, {Qt::Key_PageDown, 90}, {Qt::Key_Home, 0}, {Qt::Key_Up, 1}}},
        {ModeAM, 600, {{Qt::Key_PageDown, 590}, {Qt::Key_End, 600}, {Qt::Key_Down, 599}, {Qt::Key_Home, 0},
                       {Qt::Key_PageUp, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        frmDispJobControl* p = Open(c.mode);
        p->show();
        p->SetRange(c.start);
        QSlider* slider = p->sliderClearance;
        ASSERT_GE(slider->maximum(), c.start);
        // Clicked into, as the user reaches it.
        const QPoint at = slider->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, slider->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &e);
        }
        p->SetRange(c.start);
        slider->setFocus(Qt::MouseFocusReason);
        for (const Press& k : c.presses) {
            SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
            QApplication::sendEvent(slider, &press);
            QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier);
            QApplication::sendEvent(slider, &release);
            EXPECT_EQ(slider->value(), k.range);
            EXPECT_EQ(Panel().MapRange, slider->value());
            EXPECT_TRUE(p->frameClearance->title().startsWith(QStringLiteral("Range: %1").arg(slider->value())))
                << p->frameClearance->title().toStdString();
        }
        frmDispJobControl::Unload();
    }
}

// A pointer passing over the panel while the user scrolls: a wheel over a
// station control with the focus elsewhere changes no channel, class,
// service or frequency, stores no frequency and leaves the job unchanged;
// once the user has clicked into the control the wheel turns it.
TEST_F(JobControlTest, TheWheelTurnsAStationControlOnlyWhileItHoldsTheFocus)
{
    struct Case {
        int mode;
        const char* control;
        std::function<QWidget*(frmDispJobControl*)> of;
    };
    const Case cases[] = {
        {ModeFM, "Channel", [](frmDispJobControl* p) -> QWidget* { return p->DispChannel1; }},
        {ModeFM, "Class", [](frmDispJobControl* p) -> QWidget* { return p->cboClass; }},
        {ModeTV, "Service", [](frmDispJobControl* p) -> QWidget* { return p->Cbo_TVService; }},
        {ModeTV, "Channel", [](frmDispJobControl* p) -> QWidget* { return p->DispTVChan; }},
        {ModeAM, "Frequency", [](frmDispJobControl* p) -> QWidget* { return p->DispAMFreq1; }},
    };
    const auto valueOf = [](const QWidget* w) {
        if (auto* spin = qobject_cast<const QSpinBox*>(w))
            return QString::number(spin->value());
        return qobject_cast<const QComboBox*>(w)->currentText();
    };
    const auto storedFrequency = [] {
        return Settings().GetSetting(kCommonApp, QStringLiteral("Settings"), QStringLiteral("OBXFreq"), QStringLiteral("none"));
    };
    const auto wheel = [](QWidget* w, int notches) {
        const QPointF at = QPointF(w->rect().center());
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        frmDispJobControl* p = Open(c.mode);
        p->show();
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p));
        QWidget* control = c.of(p);
        ASSERT_TRUE(control->isVisible());
        // Room to turn both ways.
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue((spin->minimum() + spin->maximum()) / 2);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setCurrentIndex(combo->count() / 2);
        Wait(50);
        p->cmdRefreshMap->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(control->hasFocus());
        SetJobChanged(false);
        const QString before = valueOf(control);
        const QString stored = storedFrequency();
        for (const int notches : {1, -1, 3}) {
            wheel(control, notches);
            Wait(20);
            EXPECT_EQ(valueOf(control).toStdString(), before.toStdString()) << notches << " notches without the focus";
            EXPECT_EQ(storedFrequency().toStdString(), stored.toStdString()) << notches << " notches without the focus";
            EXPECT_FALSE(JobFiles().gJobChanged) << notches << " notches without the focus";
        }
        control->setFocus(Qt::MouseFocusReason);
        wheel(control, 1);
        Wait(20);
        EXPECT_NE(valueOf(control).toStdString(), before.toStdString()) << "a notch with the focus";
        if (c.mode == ModeAM) {
            EXPECT_EQ(storedFrequency().toStdString(), valueOf(control).toStdString());
        }
        frmDispJobControl::Unload();
    }
}

TEST_F(JobControlTest, TowerHeightsAreStoredOnlyInOrder)
{
    frmDispJobControl* p = Open(ModeFM);
    struct Case {
        const char* min;
        const char* max;
        bool editMax;
        const char* key;
        const char* stored;
    };
    const Case cases[] = {
        {"0", "0", true, "gMaxASRHt", "<none>"},     {"100", "50", true, "gMaxASRHt", "<none>"},
        // a box that is not one number stores nothing: "150m" is not 150
        {"100", "150m", true, "gMaxASRHt", "<none>"}, {"100", "+150", true, "gMaxASRHt", "150"},
        {"100", " \t200 ", true, "gMaxASRHt", "200"}, {"100", "2OOO", true, "gMaxASRHt", "200"},
        {"100", "1e400", true, "gMaxASRHt", "200"},   {"100", "12,5", true, "gMaxASRHt", "200"},
        {"100", "999", false, "gMinASRHt", "100"},
        {"1000", "999", false, "gMinASRHt", "100"},  {"0", "999", false, "gMinASRHt", "0"},
        {"5abc", "999", false, "gMinASRHt", "0"},    {"00x10", "999", false, "gMinASRHt", "0"},
        {"1e-400", "999", false, "gMinASRHt", "0"},
    };
    for (const auto& c : cases) {
        p->tbxMinASRHt->setText(QString::fromLatin1(c.min));
        p->tbxMaxASRHt->setText(QString::fromLatin1(c.max));
        c.editMax ? p->tbxMaxASRHt_Change() : p->tbxMinASRHt_Change();
        EXPECT_EQ(Get("Map", c.key), QString::fromLatin1(c.stored)) << c.min << " " << c.max;
    }
}

TEST_F(JobControlTest, TenRequestsGiveOneTickAfterTheLast)
{
    frmDispJobControl* p = Open(ModeFM);
    int repaints = 0, rebuilds = 0;
    QElapsedTimer clock;
    qint64 tickAt = -1;
    RedrawScheduler::Hooks h;
    h.mapVisible = [] { return true; };
    h.rebuildList = [&] { ++rebuilds; };
    h.repaintMap = [&](bool) {
        ++repaints;
        tickAt = clock.elapsed();
    };
    p->Timer1().setHooks(h);
    Wait(600);   // the tick of the panel's creation
    repaints = 0;

    struct Case {
        bool lastGridToo;
        int rebuilds;
    };
    // A long interval and short gaps keep the burst inside one interval even on a loaded machine; the tick is
    // awaited rather than slept for, so a slow machine only makes the test slower.
    // A rebuild asked within the burst stays asked, whatever the last request says.
    for (const Case c : {Case{false, 1}, Case{true, 1}}) {
        repaints = rebuilds = 0;
        clock.start();
        qint64 last = 0;
        for (int i = 0; i < 10; ++i) {
            last = clock.elapsed();
            p->UpdateDisp(300, i == 9 ? c.lastGridToo : !c.lastGridToo);
            Wait(20);
        }
        while (repaints == 0 && clock.elapsed() - last < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Wait(400);
        EXPECT_EQ(repaints, 1);
        EXPECT_EQ(rebuilds, c.rebuilds);
        // A coarse Qt timer may fire up to 5 % early.
        EXPECT_GE(tickAt - last, 280);
    }

    // While busy no tick runs; the first tick after it does.
    repaints = 0;
    Globals().gBusy = true;
    p->UpdateDisp(20, false);
    Wait(150);
    EXPECT_EQ(repaints, 0);
    Globals().gBusy = false;
    Wait(100);
    EXPECT_EQ(repaints, 1);
}

TEST_F(JobControlTest, IntervalsAreBounded)
{
    frmDispJobControl* p = Open(ModeFM);
    struct Case {
        int asked;
        int set;
    };
    for (const Case c : {Case{5000, 1500}, Case{1500, 1500}, Case{1501, 1500}, Case{-7, 1}, Case{-1, 1}, Case{0, 0},
                         Case{2, 2}}) {
        p->UpdateDisp(c.asked, false);
        EXPECT_EQ(p->Timer1().interval(), c.set);
    }
    p->Timer1().stop();
}

// A class the site's zone has none of is refused by name and the class before
// stays, the separations keep theirs; a class of the zone is taken without a word.
// A site at Sioux Falls SD, Zone II, with the program's state outlines.
TEST_F(JobControlTest, ClassOfAnotherZoneIsRefusedNamingTheZone)
{
    FmZones::SetStateAtHook(modFIPS::NationalStateFipsAt);
    modStationList::View().jobCentre = GeoPlace::Nad83(43.5446, -96.7311);
    frmDispJobControl* p = Open(ModeFM);
    auto choose = [p](const char* cls) {
        const int i = p->cboClass->findText(QString::fromLatin1(cls));
        p->cboClass->setCurrentIndex(i);
        emit p->cboClass->activated(i);
    };
    choose("C2");
    ASSERT_EQ(modStationList::View().JobClass, QStringLiteral("C2"));
    const auto asked = msg->asked().size();
    struct Case {
        const char* cls;
        const char* said;  // "" taken silently
        const char* kept;  // the class afterwards
    };
    for (const Case c : {Case{"B1", "Class B1 is not allowed in Zone II.", "C2"},
                         Case{"A", "", "A"},
                         Case{"B", "Class B is not allowed in Zone II.", "A"},
                         Case{"C1", "", "C1"}}) {
        const auto before = msg->asked().size();
        choose(c.cls);
        const bool said = *c.said != 0;
        ASSERT_EQ(msg->asked().size(), before + (said ? 1 : 0)) << c.cls;
        if (said) {
            EXPECT_EQ(msg->asked().back().text, QString::fromLatin1(c.said));
        }
        EXPECT_EQ(p->cboClass->currentText(), QString::fromLatin1(c.kept)) << c.cls;
        EXPECT_EQ(modStationList::View().JobClass, QString::fromLatin1(c.kept)) << c.cls;
    }
    EXPECT_EQ(msg->asked().size(), asked + 2);
    p->Timer1().stop();
    FmZones::SetStateAtHook({});
}

TEST_F(JobControlTest, ClassC3ShowsB1AndRebuildsOnceASecondLater)
{
    frmDispJobControl* p = Open(ModeFM);
    int rebuilds = 0;
    RedrawScheduler::Hooks h;
    h.mapVisible = [] { return true; };
    h.rebuildList = [&] { ++rebuilds; };
    p->Timer1().setHooks(h);
    Wait(600);
    rebuilds = 0;

    struct Case {
        const char* cls;
        const char* intl;
    };
    for (const Case c : {Case{"C3", "B1"}, Case{"C2", "B"}, Case{"C0", "C"}, Case{"A3", "A"}, Case{"DX", "A"}}) {
        p->cboClass->setCurrentIndex(p->cboClass->findText(QString::fromLatin1(c.cls)));
        p->cboClass_Click();
        EXPECT_EQ(p->cboIClass->currentText(), QString::fromLatin1(c.intl)) << c.cls;
        EXPECT_EQ(modStationList::View().JobClass, QString::fromLatin1(c.cls));
        EXPECT_EQ(modStationList::View().JobIClass, QString::fromLatin1(c.intl));
    }
    EXPECT_EQ(p->Timer1().interval(), 1000);
    Wait(900);
    EXPECT_EQ(rebuilds, 0);
    Wait(400);
    EXPECT_EQ(rebuilds, 1);

    // Putting the job's station into the controls schedules nothing.
    p->SetFMStation(221, QStringLiteral("C3"), QStringLiteral("B1"));
    EXPECT_FALSE(p->Timer1().pending());
    EXPECT_EQ(modStationList::View().JobChan, 221);
}

TEST_F(JobControlTest, ListClicksSetFlagsAndSettings)
{
    frmDispJobControl* p = Open(ModeFM);
    // "Translators" off.
    p->ClickRow(PanelList::LbAffected2, 7);
    EXPECT_FALSE(Panel().gShowXlators);
    EXPECT_EQ(p->Timer1().interval(), 1000);
    EXPECT_TRUE(Panel().GridTooPending);
    // 73.215 switches 73.207 off; flags rebuilt from the list.
    p->ClickRow(PanelList::LbAnalysisA, 0);
    p->ClickRow(PanelList::LbAnalysisA, 1);
    EXPECT_FALSE(Panel().rowSelected(PanelList::LbAnalysisA, 0));
    EXPECT_EQ(Panel().gAnalysisFlags, 2);
    p->ClickRow(PanelList::LbAnalysisA, 0);
    // A job without antenna data refuses contours (the fixture's fm_data has
    // no Antenna_ID).
    p->ClickRow(PanelList::LbAnalysisA, 2);
    EXPECT_EQ(Panel().gAnalysisFlags, 1);
    EXPECT_FALSE(Panel().rowSelected(PanelList::LbAnalysisA, 2));
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("This Vandrik Job does not support Contour Analysis."));
    EXPECT_EQ(msg->asked().back().title, QStringLiteral("Job Error"));
    // One underlay across both lists.
    p->ClickRow(PanelList::LbUnderlayA, 0);
    p->ClickRow(PanelList::LbUnderlayB, 0);
    EXPECT_FALSE(Panel().rowSelected(PanelList::LbUnderlayA, 0));
    EXPECT_EQ(Panel().gUnderlaySel, 1);
    p->ClickRow(PanelList::LbUnderlayB, 0);
    EXPECT_EQ(Panel().gUnderlaySel, 0);
    // A vector row writes its key.
    p->ClickRow(PanelList::lbVectorA, 3);
    EXPECT_EQ(Get("Map", "gMapOptHY"), QStringLiteral("1"));
    // The NCE row shows off after the flag pass and is stored off too.
    Set("Map", "gMapOptNCEScan", QStringLiteral("True"));
    p->SetVectorFlags();
    EXPECT_FALSE(Panel().rowSelected(PanelList::lbVectorB, 4));
    EXPECT_EQ(Get("Map", "gMapOptNCEScan"), QStringLiteral("False"));
    p->Timer1().stop();
}

// The status rows ask for a rebuild in every service. A click while a task of
// the processing runner is under way is not lost: its rebuild waits for the
// task and runs once it has ended; once the runner has unloaded, its window
// object, kept hidden for the next run, no longer holds anything back.
TEST_F(JobControlTest, StatusRowsAskForARebuildOnceTheRunnerHasEnded)
{
    for (int mode : {ModeFM, ModeTV, ModeAM}) {
        frmDispJobControl* p = Open(mode);
        int rebuilds = 0, rebuildsDuring = -1;
        RedrawScheduler::Hooks h;
        h.mapVisible = [] { return true; };
        h.holdBack = [] { return ActiveRunnerDisplay() != nullptr; };
        h.rebuildList = [&] { ++rebuilds; };
        p->Timer1().setHooks(h);
        bool askedDuring = false;
        RegisterProcessingTask(QStringLiteral("StatusRowsProbe"), [&](frmProcessing&) {
            p->Timer1().stop();
            rebuilds = 0;
            p->ClickRow(PanelList::LbAffected1, 0);
            askedDuring = p->Timer1().pending() && Panel().GridTooPending;
            p->Timer1().UpdateDisp(1, true);
            Wait(200);   // the task goes on past the tick's time
            rebuildsDuring = rebuilds;
        });
        Globals().gProcessingTask = QStringLiteral("StatusRowsProbe");
        frmProcessing::Shared().RunModal();
        Globals().gProcessingTask.clear();
        EXPECT_TRUE(askedDuring) << mode;
        EXPECT_EQ(rebuildsDuring, 0) << mode;
        ASSERT_FALSE(frmProcessing::IsLoaded());
        Wait(100);
        EXPECT_EQ(rebuilds, 1) << "the click's rebuild after the task, mode " << mode;
        p->ClickRow(PanelList::LbAffected1, 0);   // back as it was

        const bool licensed = Panel().rowSelected(PanelList::LbAffected1, 0);
        for (int click = 0; click < 2; ++click) {
            p->Timer1().stop();
            Panel().GridTooPending = false;
            p->ClickRow(PanelList::LbAffected1, 0);
            EXPECT_EQ(Panel().rowSelected(PanelList::LbAffected1, 0), click == 0 ? !licensed : licensed) << mode;
            EXPECT_TRUE(p->Timer1().pending()) << "mode " << mode << " click " << click;
            EXPECT_EQ(p->Timer1().interval(), 1000) << mode;
            EXPECT_TRUE(Panel().GridTooPending) << mode;
            if (mode == ModeFM) {
                EXPECT_EQ(Panel().gShowLI, click == 0 ? !licensed : licensed);
            }
        }
        p->Timer1().stop();
        frmDispJobControl::Unload();
    }
}

}  // namespace

namespace {

TEST(RangeEntry, AnswersAreTakenAsTypedWithinTheModesBounds)
{
    struct Case {
        const char* answer;
        int mode;
        std::optional<int> value;
        int maximum;
    };
    const Case cases[] = {
        {"abc", ModeFM, std::nullopt, 0}, {"", ModeFM, std::nullopt, 0},     {"-20.5", ModeFM, std::nullopt, 0},
        {"-5", ModeFM, std::nullopt, 0},  {"12.5", ModeFM, std::nullopt, 0}, {"5000", ModeFM, std::nullopt, 0},
        {"750", ModeFM, 750, 750},        {"0", ModeTV, 0, 100},             {"300", ModeAM, 300, 500},
        {"4600", ModeAM, std::nullopt, 0}, {"4500", ModeAM, 4500, 4500},     {"150", ModeTV, 150, 150},
        {"751", ModeTV, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto e = frmDispJobControl::RangeFromEntry(QString::fromLatin1(c.answer), c.mode);
        ASSERT_EQ(e.has_value(), c.value.has_value()) << c.answer;
        if (e) {
            EXPECT_EQ(e->value, *c.value) << c.answer;
            EXPECT_EQ(e->maximum, c.maximum) << c.answer;
        }
    }
}

}  // namespace

namespace {

// A main window that only records the commands it is asked to run.
class RecordingMain final : public MainWindowInterface {
public:
    explicit RecordingMain(std::vector<QString>& ran) : ran_(ran) {}
    void initMainButtons() override {}
    void SetButtonState(const QString&, const QString&, int) override {}
    void My_Buttons() override {}
    void ShowMRU(const QStringList&) override {}
    void RunItem(const QString& key, const QString&) override { ran_.push_back(key); }
    void UnloadAllWindows() override {}
    void ShowMain() override {}
    void CloseMain() override {}

private:
    std::vector<QString>& ran_;
};

TEST_F(JobControlTest, UnderlayRowsOpenTheUserChoiceAskForThePropagationJobOnceAndCloseTheKeys)
{
    frmDispJobControl* p = Open(ModeFM);
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    std::vector<QString> ran;
    SetMainWindowFactory([&ran] { return std::make_unique<RecordingMain>(ran); });
    ASSERT_NE(MainWindow(), nullptr);
    QWidget key;
    key.setObjectName(QStringLiteral("frmKeyScale"));
    key.show();

    // The user underlay row runs the underlay component's choice.
    p->ClickRow(PanelList::LbUnderlayA, 1);
    EXPECT_EQ(Panel().gUnderlaySel, 8);
    EXPECT_EQ(ran, std::vector<QString>{QStringLiteral("SelectUnderlays")});
    EXPECT_FALSE(key.isVisible());

    const QString a = tmp.filePath(QStringLiteral("a.qvprop")), b = tmp.filePath(QStringLiteral("b.qvprop"));
    struct Step {
        int answer;     // to "open a different Job?" (0: not asked)
        QString file;   // chosen in the file dialog ("" cancels, "-" not asked)
        QString after;  // gPropJobName afterwards
    };
    const Step steps[] = {
        {0, QString(), QString()},                 // no job yet: asked, cancelled
        {0, a, a},                                 // asked again, chosen
        {vbNo, QStringLiteral("-"), a},            // kept: no file dialog
        {vbYes, b, b},                             // a different job
    };
    for (const Step& s : steps) {
        if (Panel().rowSelected(PanelList::LbUnderlayA, 2))
            p->ClickRow(PanelList::LbUnderlayA, 2);  // off first
        const auto asked = msg->asked().size();
        const auto opened = dialogs->asked().size();
        if (s.answer)
            msg->QueueAnswer(s.answer);
        if (s.file.isEmpty())
            dialogs->QueueCancel();
        else if (s.file != QStringLiteral("-"))
            dialogs->Queue(s.file);
        underlays::CoverageState().refused = QStringLiteral("x");
        p->ClickRow(PanelList::LbUnderlayA, 2);
        EXPECT_EQ(Panel().gUnderlaySel, 32);
        EXPECT_EQ(Panel().gPropJobName, s.after);
        EXPECT_EQ(msg->asked().size(), asked + (s.answer ? 1 : 0));
        EXPECT_EQ(dialogs->asked().size(), opened + (s.file == QStringLiteral("-") ? 0 : 1));
        // A new choice is unpacked afresh by the next paint.
        EXPECT_EQ(underlays::CoverageState().refused.isEmpty(), s.file != QStringLiteral("-"));
    }
    EXPECT_EQ(msg->asked().back().text,
              QStringLiteral("The current Propagation Job is ") + a + QStringLiteral(". Do you wish to open a different Job?"));
    UnloadMainWindow();
    SetMainWindowFactory({});
    underlays::ForgetCoverageFile();
    p->Timer1().stop();
}

}  // namespace
