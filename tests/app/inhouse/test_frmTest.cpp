#include "app/inhouse/frmTest.h"

#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/ButtonsPressed.h"
#include "tests/testmain/FileQuestionSeen.h"
#include "tests/testmain/WidgetTree.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

struct Panel {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped{box};
    Panel() { Globals().gUserFolder = dir.path(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList said() const
    {
        QStringList out;
        for (const auto& a : box->asked())
            out << a.text;
        return out;
    }
};

// The close request of the window's own close box: a spontaneous close
// event; true when the window accepted it.
bool CloseBox(QWidget& w)
{
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    // sendEvent would clear the flag; notify delivers the event as it is.
    QCoreApplication::instance()->notify(&w, &e);
    return e.isAccepted();
}

bool Listed(const char* name)
{
    const auto& l = modUtilForm::FormList();
    return std::find(l.begin(), l.end(), std::string(name)) != l.end();
}

}  // namespace

TEST(frmTest, TextsReadLenientlyAndFacilityIdsRoundHalvesToEven)
{
    struct Case {
        const char* text;
        double number;
        int fid;
    };
    const Case cases[] = {{"12.5", 12.5, 12},  {"13.5", 13.5, 14},   {"abc", 0, 0},        {"", 0, 0},
                          {" 9 48.1x", 948.1, 948}, {"-2.5", -2.5, -2}, {"1e3kHz", 1000, 1000}, {".5", 0.5, 0},
                          {"1e", 1, 1},         {"-", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(frmTest::ReadNumber(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(frmTest::RoundHalfEven(frmTest::ReadNumber(QString::fromLatin1(c.text))), c.fid) << c.text;
    }
    EXPECT_EQ(frmTest::RoundHalfEven(1e12), 2147483647);
    EXPECT_EQ(frmTest::RoundHalfEven(std::nan("")), 0);
}

TEST(frmTest, MailListBandLimitsAreInclusiveAndTheCentreIsTestedFirst)
{
    struct Case {
        double centre, bandwidth_mhz;
        const char* error;
    };
    const char* range = "Center Frequency out of range!";
    const char* wide = "Bandwidth too wide for this frequency!";
    const Case cases[] = {{944.0125, 0.025, ""}, {951.9875, 0.025, ""}, {944.0124, 0.0, range},
                          {951.9876, 0.0, range}, {948.0, 8.0, ""},       {948.0, 8.001, wide},
                          {944.0124, 50.0, range}, {944.1, 0.3, wide}};
    for (const auto& c : cases)
        EXPECT_EQ(frmTest::MailListBandError(c.centre, c.bandwidth_mhz), QString::fromLatin1(c.error))
            << c.centre << " " << c.bandwidth_mhz;
}

TEST(frmTest, NumberedStudyDatabasesTakeTheFirstTwoFreeNumbers)
{
    Panel p;
    const QString dest = p.path("path.mdb");
    auto [a, b] = frmTest::NumberedStudyPaths(dest);
    EXPECT_EQ(a, p.path("path0.mdb"));
    EXPECT_EQ(b, p.path("path1.mdb"));
    Touch(p.path("path0.mdb"));
    Touch(p.path("path2.mdb"));
    std::tie(a, b) = frmTest::NumberedStudyPaths(dest);
    EXPECT_EQ(a, p.path("path1.mdb"));
    EXPECT_EQ(b, p.path("path3.mdb"));
}

// The panel's controls, captions, states, tab order and wiring as built,
// held against the copy kept beside this test (the run's own folder named
// by a placeholder).
TEST(frmTest, WindowMakeUpStaysAsBuilt)
{
    Panel p;
    frmTest w(std::nullopt);
    QString tree = testutil::WidgetTree(&w);
    tree.replace(p.dir.path(), QStringLiteral("<folder>"));
    EXPECT_EQ(tree.toStdString(),
              testutil::Golden(QStringLiteral(ORBALYX_TEST_DIR "/golden/frmTest.txt"), tree).toStdString());
}

TEST(frmTest, ContourRunNeedsBothFilesAndANumber)
{
    Panel p;
    const QString list = p.path("list.txt"), cdbs = p.path("cdbs.mdb");
    Touch(list);
    Touch(cdbs);
    frmTest w(std::nullopt);
    EXPECT_FALSE(w.cmdRun->isEnabled());
    w.tbxListFile->setText(list);
    EXPECT_FALSE(w.cmdRun->isEnabled());
    w.tbxCDBSFile->setText(cdbs);
    EXPECT_TRUE(w.cmdRun->isEnabled());
    for (const char* bad : {"   ", "54x", ""}) {
        w.tbxdBu->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(w.cmdRun->isEnabled()) << bad;
    }
    w.tbxdBu->setText(QStringLiteral(" 60.5 "));
    EXPECT_TRUE(w.cmdRun->isEnabled());
    w.tbxListFile->setText(p.dir.path());  // a folder is no list file
    EXPECT_FALSE(w.cmdRun->isEnabled());
    w.tbxListFile->setText(list);
    EXPECT_TRUE(w.cmdRun->isEnabled());
    w.tbxListFile->clear();
    EXPECT_FALSE(w.cmdRun->isEnabled());
}

TEST(frmTest, OpensOnTheContourFrameWithTheDefaultTransmitterAndSwitchesFrames)
{
    Panel p;
    {
        frmTest w(std::nullopt);
        EXPECT_TRUE(Listed("frmTest"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Test"));
        EXPECT_EQ(w.shownFrame(), frmTest::Frame::Contour);
        EXPECT_NEAR(w.QVXLatLon1[0]->LatDDeg(), 34.0333333, 1e-6);
        EXPECT_NEAR(w.QVXLatLon1[0]->LonDDeg(), -84.3191667, 1e-6);
        EXPECT_EQ(w.QVXLatLon1[1]->LatDDeg(), 0.0);

        EXPECT_FALSE(w.cmdRunSearch->isEnabled());
        w.cmdSearch->click();
        EXPECT_EQ(w.shownFrame(), frmTest::Frame::Search);
        EXPECT_TRUE(w.cmdRunSearch->isEnabled());
        w.cmdSTL->click();
        EXPECT_EQ(w.shownFrame(), frmTest::Frame::STL);
        EXPECT_TRUE(w.cmdRunSearch->isEnabled());  // stays enabled

        // "<--" copies RX into TX, RX unchanged.
        w.QVXLatLon1[1]->setLatDDeg(40.5);
        w.QVXLatLon1[1]->setLonDDeg(-100.25);
        w.cmdRXtoTX->click();
        EXPECT_NEAR(w.QVXLatLon1[0]->LatDDeg(), 40.5, 1e-6);
        EXPECT_NEAR(w.QVXLatLon1[0]->LonDDeg(), -100.25, 1e-6);
        EXPECT_NEAR(w.QVXLatLon1[1]->LatDDeg(), 40.5, 1e-6);

        // The mailing list frame with an empty destination: an empty source
        // label, and the map answers " Not Found." alone.
        w.cmdExportList->click();
        EXPECT_EQ(w.shownFrame(), frmTest::Frame::MailList);
        EXPECT_EQ(w.lblSourceDatabase->text(), QString());
        w.cmdMapContributers->click();
        w.tbxCenterFreq->setText(QStringLiteral("951"));
        w.tbxMWBandwidth->setText(QStringLiteral("3000"));
        w.cmdRunMailList->click();
        EXPECT_EQ(p.said(), (QStringList{QStringLiteral(" Not Found."),
                                         QStringLiteral("Bandwidth too wide for this frequency!")}));
    }
    EXPECT_FALSE(Listed("frmTest"));

    frmTest job(std::pair<double, double>{30.5, -97.75});
    EXPECT_NEAR(job.QVXLatLon1[0]->LatDDeg(), 30.5, 1e-6);
    EXPECT_NEAR(job.QVXLatLon1[0]->LonDDeg(), -97.75, 1e-6);
}

TEST(frmTest, StlRunChecksItsSourcesInOrderAndAnEmptyBoxIsSilent)
{
    Panel p;
    const QString l = p.path("l_MW.mdb"), a = p.path("a_MW.mdb");
    Touch(l);
    Touch(a);
    frmTest w(std::nullopt);
    w.cmdSTL->click();
    EXPECT_FALSE(w.cmdRunSTLStudy->isEnabled());
    // The destination's Browse enables Run even when its dialog is cancelled;
    // here the run is driven directly.
    w.cmdRunSTLStudy->setEnabled(true);

    w.tbxULSMWdatabase[1]->setText(a);
    w.tbxSLTOutFile->setText(p.path("out.mdb"));
    w.cmdRunSTLStudy->click();  // empty first box: nothing at all
    EXPECT_TRUE(p.said().isEmpty());

    w.tbxULSMWdatabase[0]->setText(p.path("missing.mdb"));
    w.tbxULSMWdatabase[1]->setText(p.path("missing2.mdb"));
    w.cmdRunSTLStudy->click();
    w.tbxULSMWdatabase[0]->setText(l);
    w.cmdRunSTLStudy->click();
    w.tbxULSMWdatabase[1]->setText(a);
    w.tbxSLTOutFile->clear();
    w.cmdRunSTLStudy->click();  // empty destination: nothing
    EXPECT_EQ(p.said(), (QStringList{QStringLiteral("The first ULS Microwave Source database was not found!"),
                                     QStringLiteral("The second ULS Microwave Source database was not found!")}));
}

TEST(frmTest, CloseBoxKeepsThePanelShownWhileCancelCloses)
{
    Panel p;
    frmTest w(std::nullopt);
    w.show();
    w.move(150, 90);
    // The window system's close request, as the close box sends it: the
    // panel stays, shown and not minimised.
    EXPECT_FALSE(CloseBox(w));
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Listed("frmTest"));
    // Minimised by other means, the close box brings it back.
    w.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(CloseBox(w));
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());

    w.CancelButton->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(Listed("frmTest"));
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmTest", top, left, width, height);
    EXPECT_EQ(width, 7200);
    EXPECT_EQ(height, 4100);
}

// Esc pressed in a box of the panel is its Cancel: the panel closes and
// leaves the list of open windows, as Cancel does (the close box does not).
TEST(frmTest, EscInABoxIsThePanelsCancel)
{
    Panel p;
    frmTest w(std::nullopt);
    w.show();
    QLineEdit* box = nullptr;
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        if (!box && e->isVisible())
            box = e;
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &esc);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(Listed("frmTest"));
}

// Each tool's Run reads its number boxes through the one refusal: a text
// outside the box's range is refused by a message naming the box, and the
// tool is not run (its own messages, a file not found, do not follow); the
// range's own ends are taken. The panel has no OK that would do nothing.
TEST(frmTest, EachRunRefusesABadNumberNamingTheBoxAndRunsNothing)
{
    struct Case {
        frmTest::Frame frame;
        const char* box;
        const char* typed;
        const char* named;  // empty: taken
    };
    const Case cases[] = {
        {frmTest::Frame::Contour, "dBu", "-5", "Contour Value (dBu)"},
        {frmTest::Frame::Contour, "dBu", "99999999", "Contour Value (dBu)"},
        {frmTest::Frame::Contour, "dBu", "120.5", "Contour Value (dBu)"},
        {frmTest::Frame::Search, "FID", "0", "Facility ID"},
        {frmTest::Frame::Search, "FID", "12.5", "Facility ID"},
        {frmTest::Frame::Search, "FID", "", "Facility ID"},
        {frmTest::Frame::MailList, "centre", "1e309", "Center Frequency (MHz)"},
        {frmTest::Frame::MailList, "centre", "944.0124", "Center Frequency (MHz)"},
        {frmTest::Frame::MailList, "width", "0", "Bandwidth (kHz)"},
        {frmTest::Frame::MailList, "width", "", "Bandwidth (kHz)"},
        {frmTest::Frame::STL, "TX", "", "TX latitude degrees"},
        {frmTest::Frame::STL, "RX", "ab", "RX longitude seconds"},
        {frmTest::Frame::Contour, "dBu", "0", ""},
        {frmTest::Frame::Search, "FID", "1", ""},
        {frmTest::Frame::MailList, "centre", "944.0125", ""},
        {frmTest::Frame::STL, "RX", "59.9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        Panel p;
        // A tool that runs asks for its report file: cancelled here.
        auto files = std::make_shared<ScriptedDialogService>();
        ScopedDialogService scopedFiles{files};
        for (int i = 0; i < 4; ++i)
            files->QueueCancel();
        const QString l = p.path("l_MW.mdb"), a = p.path("a_MW.mdb"), list = p.path("list.txt"), cdbs = p.path("c.mdb");
        for (const QString& f : {l, a, list, cdbs})
            Touch(f);
        frmTest w(std::nullopt);
        w.show();
        for (QPushButton* b : w.findChildren<QPushButton*>())
            EXPECT_NE(b->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
        const QString box = QString::fromLatin1(c.box);
        QLineEdit* e = box == QLatin1String("dBu")      ? w.tbxdBu
                       : box == QLatin1String("FID")    ? w.tbxFID
                       : box == QLatin1String("centre") ? w.tbxCenterFreq
                       : box == QLatin1String("width")  ? w.tbxMWBandwidth
                       : box == QLatin1String("TX")     ? w.QVXLatLon1[0]->txtLatD
                                                        : w.QVXLatLon1[1]->txtLonS;
        QPushButton* run = nullptr;
        switch (c.frame) {
        case frmTest::Frame::Contour:
            w.CmdContours->click();
            w.tbxListFile->setText(list);
            w.tbxCDBSFile->setText(cdbs);
            run = w.cmdRun;
            break;
        case frmTest::Frame::Search:
            w.cmdSearch->click();
            w.tbxSearchCDBSFile->setText(cdbs);
            run = w.cmdRunSearch;
            break;
        case frmTest::Frame::MailList:
            w.cmdExportList->click();
            run = w.cmdRunMailList;
            break;
        case frmTest::Frame::STL:
            w.cmdSTL->click();
            w.tbxULSMWdatabase[0]->setText(l);
            w.tbxULSMWdatabase[1]->setText(a);
            w.tbxSLTOutFile->setText(p.path("out.mdb"));
            w.cmdRunSTLStudy->setEnabled(true);
            run = w.cmdRunSTLStudy;
            break;
        }
        e->setText(QString::fromLatin1(c.typed));
        ASSERT_EQ(e->text(), QString::fromLatin1(c.typed));
        p.box->Clear();
        if (c.frame == frmTest::Frame::Contour) {
            ASSERT_TRUE(run->isEnabled());
        }
        run->click();
        EXPECT_TRUE(w.isVisible());
        const QStringList said = p.said();
        if (*c.named) {
            ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(said[0].startsWith(QString::fromLatin1(c.named))) << said[0].toStdString();
            EXPECT_FALSE(QFileInfo::exists(p.path("out.mdb")));
        } else {
            for (const QString& m : said)
                EXPECT_FALSE(m.contains(QStringLiteral("is not taken")) || m.contains(QStringLiteral("is empty")))
                    << m.toStdString();
        }
        w.CancelButton->click();
    }
}

// Each button runs a study or leaves: Return in a box of the frame shown
// presses none of them ("Cancel", the first, least of all).
TEST(frmTest, ReturnInABoxPressesNoButton)
{
    Panel p;
    frmTest w(std::nullopt);
    w.show();
    QLineEdit* box = nullptr;
    for (QLineEdit* b : w.findChildren<QLineEdit*>())
        if (!box && b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ButtonsPressed(&w, box, Qt::Key_Return), QStringList());
    EXPECT_TRUE(w.isVisible());
}

// The contour frame by the keys alone: Tab from the CDBS database's Browse
// reaches the chosen curve; the list choices,
// once they have held the focus, do not take the curve choices out of the
// Tab order (they did: Qt's set of a frame's choices took in the curve's).
TEST(frmTest, TabReachesTheCurveChoiceAfterTheListChoicesHeldTheFocus)
{
    Panel p;
    frmTest w(std::nullopt);
    w.show();
    // Active, so that the focus events come as a user's would.
    w.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &w);
    const auto tab = [&w] {
        QWidget* at = w.focusWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(at, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(w.focusWidget(), &release);
    };
    w.Opt[1]->setFocus(Qt::TabFocusReason);
    w.Opt[1]->click();
    w.cmdBrowseCDBS->setFocus(Qt::TabFocusReason);
    tab();
    EXPECT_EQ(w.focusWidget(), w.optCurve[0]) << (w.focusWidget() ? w.focusWidget()->metaObject()->className() : "none");
}

// The source list's Browse, reached by Tab and pressed by Space with a job
// open, asks in the job's folder, not wherever the program was started.
TEST(frmTest, BrowseByTheKeysAsksInTheOpenJobsFolder)
{
    Panel p;
    ASSERT_TRUE(QDir(p.dir.path()).mkpath(QStringLiteral("Jobs/Watertown")));
    const QString job = p.path("Jobs/Watertown/Watertown.fmj");
    Touch(job);
    Globals().gJobFilePath = job;
    modFileDialogs::StartEveryFileQuestionInTheJobsFolder();
    frmTest w(std::nullopt);
    w.show();
    w.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &w);
    const auto key = [&w](Qt::Key k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w.focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(w.focusWidget(), &release);
    };
    for (int i = 0; i < 60 && w.focusWidget() != w.cmdBrowseSourceList; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(w.focusWidget(), w.cmdBrowseSourceList);
    const FileQuestionSeen seen = SeeFileQuestion([&] { key(Qt::Key_Space, QStringLiteral(" ")); });
    SetFileQuestionStart(nullptr);
    Globals().gJobFilePath.clear();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder.toStdString(), QFileInfo(job).absolutePath().toStdString());
}
