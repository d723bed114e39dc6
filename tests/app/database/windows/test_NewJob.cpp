// The new-job wizard: its frames and rules, the builds (job database, layers,
// packing) and the prefills from the map, the station table and a search.
#include "DatabaseWindowsFixture.h"

#include "app/core/FmZones.h"
#include "app/database/NewJobLogic.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/modSrch.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/map/files/JobMapFiles.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/ResourcePath.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "tests/platform/tools/NadconPair.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

#include <cstring>

namespace {

QByteArray I(std::int32_t v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}
QByteArray F(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}
QByteArray Pt(float lon, float lat) { return F(lon) + F(lat); }

class NewJobTest : public DatabaseWindowsTest {
protected:
    void SetUp() override
    {
        DatabaseWindowsTest::SetUp();
        MakeFMMaster();
        DbState().gFMDBHasTV6x = true;
        DbState().gFMDBVersion = 1.6f;
        QDir().mkpath(path("jobs"));
        NewJobHosts().runItem = [this](const QString& key, const QString& param) { ran << key + "|" + param; };
        SetResourceFolderOverride(path("res").toStdString());
    }
    void TearDown() override
    {
        SetResourceFolderOverride({});
        NewJobHosts().runItem = nullptr;
        NewJobHosts().buildAMJob = nullptr;
        DatabaseWindowsTest::TearDown();
    }
    // National state and county sources of one chain each around 41 N, 75 W.
    void WriteSources()
    {
        auto write = [this](const char* name, float id) {
            QDir().mkpath(JobMapFiles::NationalMapFolder());
            QFile f(QDir(JobMapFiles::NationalMapFolder()).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(I(1) + F(id) + Pt(-75.2f, 40.6f) + Pt(-75.5f, 40.4f) + Pt(-75.0f, 40.8f) + I(0) + F(0));
        };
        write("stmapH.dat", 42);
        write("comapH.dat", 42001);
    }
    // Frames 0 to 4 as a user fills them: NAD-83 entry, centre, scan radius,
    // layers.
    frmNewJob* Fill(const QString& name, double lat, double lon, bool nad27 = false)
    {
        frmNewJob* w = frmNewJob::Load();
        w->optSelectionMethod_Click(nad27 ? 0 : 1);
        w->btnNext_Click();
        w->tbxJName->setText(name);
        w->EnterCentre(lat, lon);
        w->btnNext_Click();
        w->btnNext_Click();
        for (QCheckBox* b : {w->cbxR1, w->cbxR2, w->cbxRR, w->cbxHY, w->cbxPL})
            b->setChecked(false);
        w->cbxST->setChecked(true);
        w->cbxCO->setChecked(true);
        w->btnNext_Click();
        EXPECT_EQ(WizardState().CurFrame, 4);
        return w;
    }
    QStringList Files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    QStringList ran;
};

// The wizard walked with the keyboard: Return on each page presses its
// default button (Next, Build Job on the last page), also from the name box
// once a name is typed; on the last page the focus starts in Comments and
// Tab leaves it without putting a TAB into the comment.
TEST_F(NewJobTest, ReturnPressesEachPagesDefaultButtonAndTabLeavesTheComments)
{
    WriteSources();
    frmNewJob* w = frmNewJob::Load();
    w->show();
    const auto press = [w](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* to = w->focusWidget() ? w->focusWidget() : w;
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &up);
    };
    w->optSelectionMethod_Click(1);
    press(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 1);
    w->tbxJName->setFocus();
    w->tbxJName->setText(QStringLiteral("Gamma"));
    w->EnterCentre(40.5, -75.25);
    w->tbxJName->setFocus();
    press(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 2);
    press(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 3);
    for (QCheckBox* b : {w->cbxR1, w->cbxR2, w->cbxRR, w->cbxHY, w->cbxPL})
        b->setChecked(false);
    w->cbxST->setChecked(true);
    w->cbxCO->setChecked(true);
    press(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 4);
    ASSERT_EQ(w->focusWidget(), w->JobComments);
    w->JobComments->setPlainText(QStringLiteral("Site survey"));
    for (int i = 0; i < 3; ++i) {
        w->JobComments->setFocus();
        press(Qt::Key_Tab);
        EXPECT_NE(w->focusWidget(), w->JobComments) << "Tab " << i;
    }
    w->JobComments->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(w->focusWidget(), w->JobComments);
    EXPECT_EQ(w->JobComments->toPlainText(), QStringLiteral("Site survey"));
    // Return in a box of the page builds the job.
    EXPECT_TRUE(w->btnBuildJob->isDefault());
    w->tbxExclude->setFocus();
    dialogs->Queue(path("jobs/Gamma.fmj"));
    press(Qt::Key_Return);
    EXPECT_EQ(Files(path("jobs")), QStringList{"Gamma.fmj"});
}

// The centre page opened by Return: the name is typed where the focus is,
// with no click first. Next is disabled until a name is typed, so a focus
// left where Qt moves it (Cancel) made the name go nowhere and the next
// Return cancel the wizard.
TEST_F(NewJobTest, TheCentrePageTakesTheNameFromTheKeyboardAtOnce)
{
    frmNewJob* w = frmNewJob::Load();
    w->show();
    w->activateWindow();
    QApplication::processEvents();
    const auto key = [w](Qt::Key k, const QString& text = {}) {
        QWidget* to = w->focusWidget() ? w->focusWidget() : w;
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &up);
    };
    w->optSelectionMethod_Click(1);
    w->btnNext->setFocus();
    key(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 1);
    EXPECT_EQ(w->focusWidget(), w->tbxJName) << (w->focusWidget() ? w->focusWidget()->objectName().toStdString() : "none");
    key(Qt::Key_Return);   // no name yet: nothing happens
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(WizardState().CurFrame, 1);
    for (const QChar c : QStringLiteral("Kappa"))
        key(static_cast<Qt::Key>(c.toUpper().unicode()), c);
    EXPECT_EQ(w->tbxJName->text(), QStringLiteral("Kappa"));
    EXPECT_TRUE(w->btnNext->isEnabled());
    // Back to the centre page from the next: the name is where the focus is.
    w->EnterCentre(40.5, -75.25);
    key(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 2);
    w->btnBack_Click();
    ASSERT_EQ(WizardState().CurFrame, 1);
    EXPECT_EQ(w->focusWidget(), w->tbxJName);
}

// The method page by the keyboard alone: a method is always shown chosen and
// holds the focus, so the arrows move the choice and Return takes the one
// shown. With none shown, the arrows moved only the focus and Next went on to
// a centre entry whatever the focus stood on; after Back the focus fell to
// Cancel, which the next Return pressed.
TEST_F(NewJobTest, TheMethodPageIsChosenByTheArrowsAndReturn)
{
    frmNewJob* w = frmNewJob::Load();
    w->show();
    w->activateWindow();
    QApplication::processEvents();
    const auto key = [w](Qt::Key k) {
        QWidget* to = w->focusWidget() ? w->focusWidget() : w;
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &up);
    };
    const auto checked = [w] {
        int n = -1;
        for (int i = 0; i < 3; ++i)
            if (w->optSelectionMethod[i]->isChecked())
                n = i;
        return n;
    };
    ASSERT_EQ(WizardState().CurFrame, 0);
    const int shown = checked();
    ASSERT_NE(shown, -1) << "no method shown chosen";
    EXPECT_EQ(w->focusWidget(), w->optSelectionMethod[shown]);
    // Return on the method shown: its centre entry, in its datum.
    key(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 1);
    EXPECT_EQ(w->Frame8->title(), shown == 0 ? "Latitude - Longitude NAD-27" : "Latitude - Longitude NAD-83");
    w->tbxJName->setText(QStringLiteral("Lambda"));
    w->btnBack->setFocus();
    key(Qt::Key_Space);
    ASSERT_EQ(WizardState().CurFrame, 0);
    EXPECT_EQ(w->focusWidget(), w->optSelectionMethod[shown]);
    // Up to the NAD-27 entry, then down to the search.
    for (int i = 0; i < 2; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(checked(), 0);
    key(Qt::Key_Return);
    ASSERT_EQ(WizardState().CurFrame, 1);
    EXPECT_EQ(w->Frame8->title(), "Latitude - Longitude NAD-27");
    w->btnBack_Click();
    ASSERT_EQ(WizardState().CurFrame, 0);
    EXPECT_EQ(w->focusWidget(), w->optSelectionMethod[0]);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(checked(), 2);
    key(Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ran, QStringList{"SrchBasic|"});
}

TEST_F(NewJobTest, NAD27CentreIsStoredNAD83)
{
    WriteSources();
    frmNewJob* w = Fill("Alpha", 40.5, -75.25, true);
    double lon83 = 0, lat83 = 0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -75.25, 40.5, lon83, lat83));
    EXPECT_NEAR(WizardState().Centre.Lat(), lat83, 1e-9);
    EXPECT_NEAR(WizardState().Centre.Lon(), lon83, 1e-9);
    EXPECT_EQ(w->Frame8->title(), "Latitude - Longitude NAD-27");
    dialogs->Queue(path("jobs/Alpha"));
    w->btnBuildJob_Click();
    ASSERT_EQ(ran, QStringList{"OpenJob|" + path("jobs/Alpha.fmj")});
    const QString unpacked = path("unpacked");
    Archiver().Unpack(path("jobs/Alpha.fmj"), unpacked);
    db::Database d(QDir(unpacked).filePath("Alpha.tdb"), db::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT TLat, TLon, TChan FROM information");
    ASSERT_TRUE(st.Step());
    EXPECT_NEAR(st.GetDouble(0), lat83, 1e-9);
    EXPECT_NEAR(st.GetDouble(1), -lon83, 1e-9);   // stored positive west
    EXPECT_EQ(st.GetInt(2), 250);
}

// A name pasted longer than a job's file name can be (255 bytes with its
// ".fmj") is refused by its limit as the name page is left, and again by
// Build Job, before any file dialog; one at the limit goes on.
TEST_F(NewJobTest, AJobNameLongerThanItsFileCanBeIsRefusedByItsLimit)
{
    const QString refusal = QStringLiteral("That job name is too long.  251 characters maximum (fewer where they are "
                                           "accented or other than plain letters and digits).");
    struct Case {
        const char* what;
        QString name;
        bool refused;
    };
    const Case cases[] = {
        {"at the limit", QString(251, QLatin1Char('K')), false},
        {"one past it", QString(252, QLatin1Char('K')), true},
        {"pasted, 100,000 characters", QString(100000, QLatin1Char('K')), true},
        // 126 two-byte letters: 252 bytes.
        {"accented, past it in bytes", QString(126, QChar(0x00E9)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmNewJob* w = frmNewJob::Load();
        w->optSelectionMethod_Click(1);
        w->btnNext_Click();
        ASSERT_EQ(WizardState().CurFrame, 1);
        w->tbxJName->setText(c.name);
        w->EnterCentre(40.5, -75.25);
        msg->Clear();
        w->btnNext_Click();
        if (c.refused) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_EQ(msg->asked()[0].text, refusal);
            EXPECT_EQ(WizardState().CurFrame, 1);
            // A name that reached Build Job by another road is refused there.
            msg->Clear();
            w->btnBuildJob_Click();
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_EQ(msg->asked()[0].text, refusal);
            EXPECT_TRUE(dialogs->asked().empty());
        } else {
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_EQ(WizardState().CurFrame, 2);
        }
        w->close();
    }
}

TEST_F(NewJobTest, RefusedCentresTouchNoFile)
{
    struct Case {
        double lat, lon;
        const char* message;
    } cases[] = {{76.0001, -75.0, "Latitude out of Range!"},
                 {-76.0001, -75.0, "Latitude out of Range!"},
                 {0.0, 0.0, "Location Error! Check lat/lon."}};
    QFile old(path("jobs/Beta.fmj"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier job");
    old.close();
    for (const auto& c : cases) {
        frmNewJob* w = Fill("Beta", c.lat, c.lon);
        msg->Clear();
        w->btnBuildJob_Click();
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_EQ(msg->asked()[0].text, c.message);
        EXPECT_EQ(WizardState().CurFrame, 4);
        EXPECT_EQ(Files(path("jobs")), QStringList{"Beta.fmj"});
        EXPECT_TRUE(dialogs->asked().empty());
        w->close();
    }
}

// A centre in South Dakota (Zone II): the job's class B1 or B is refused
// naming the zone before any file is asked for; a class the zone allows goes on
// to the file dialog.
TEST_F(NewJobTest, AClassTheCentresZoneHasNoneOfIsRefusedNamingTheZone)
{
    constexpr int kSouthDakota = 46;
    FmZones::SetStateAtHook([](double lat, double lon) {
        return lat > 42.5 && lat < 45.9 && lon > -104.0 && lon < -96.4 ? kSouthDakota : 0;
    });
    struct Case {
        const char* cls;
        const char* said;  // "" goes on
    } const cases[] = {{"B1", "Class B1 is not allowed in Zone II."},
                       {"C3", ""},
                       {"B", "Class B is not allowed in Zone II."},
                       {"A", ""}};
    for (const Case& c : cases) {
        MapState().JobClass = QString::fromLatin1(c.cls);
        frmNewJob* w = Fill("Epsilon", 43.5446, -96.7311);
        EXPECT_EQ(WizardState().NewClass, QString::fromLatin1(c.cls));
        msg->Clear();
        dialogs->QueueCancel();
        const auto opened = dialogs->asked().size();
        w->btnBuildJob_Click();
        const bool said = *c.said != 0;
        if (said) {
            ASSERT_EQ(msg->asked().size(), 1u) << c.cls;
            EXPECT_EQ(msg->asked()[0].text, QString::fromLatin1(c.said));
            EXPECT_EQ(WizardState().CurFrame, 4);
        } else {
            EXPECT_TRUE(msg->asked().empty()) << c.cls;
        }
        EXPECT_EQ(dialogs->asked().size(), opened + (said ? 0 : 1)) << c.cls;
        EXPECT_TRUE(Files(path("jobs")).isEmpty());
        w->close();
    }
    FmZones::SetStateAtHook({});
}

// After a B1 job, a new job in Iowa (Zone II): the channel page shows the
// class the job will be built with, the user picks C3 there with the arrow
// keys, and Build Job goes on to the file dialog.
TEST_F(NewJobTest, TheChannelPageShowsTheJobsClassAndTakesAnother)
{
    constexpr int kIowa = 19;
    FmZones::SetStateAtHook([](double lat, double lon) {
        return lat > 40.4 && lat < 43.5 && lon > -96.6 && lon < -90.2 ? kIowa : 0;
    });
    MapState().JobClass = QStringLiteral("B1");
    frmNewJob* w = frmNewJob::Load();
    w->show();
    w->optSelectionMethod_Click(1);
    w->btnNext_Click();
    w->tbxJName->setText(QStringLiteral("Zeta"));
    w->EnterCentre(42.0308, -93.6319);   // Ames, Iowa
    w->btnNext_Click();
    ASSERT_EQ(WizardState().CurFrame, 2);
    auto* box = w->findChild<QComboBox*>(QStringLiteral("cboClass"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), QStringLiteral("B1"));
    box->setFocus();
    for (int i = 0; i < 2; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(box, &down);
    }
    EXPECT_EQ(box->currentText(), QStringLiteral("C3"));
    EXPECT_EQ(WizardState().NewClass, QStringLiteral("C3"));
    EXPECT_EQ(WizardState().NewIClass, QStringLiteral("B1"));
    w->btnNext_Click();
    for (QCheckBox* b : {w->cbxR1, w->cbxR2, w->cbxRR, w->cbxHY, w->cbxPL, w->cbxST, w->cbxCO})
        b->setChecked(false);
    w->btnNext_Click();
    ASSERT_EQ(WizardState().CurFrame, 4);
    msg->Clear();
    dialogs->QueueCancel();
    const auto opened = dialogs->asked().size();
    w->btnBuildJob_Click();
    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
    EXPECT_EQ(dialogs->asked().size(), opened + 1);
    w->close();
    FmZones::SetStateAtHook({});
}

// Next from the centre reads its boxes through the one refusal: a box
// emptied or holding what it cannot take is refused naming it and the wizard
// stays on the centre; a good position goes on.
TEST_F(NewJobTest, ABadCentreNumberIsRefusedAtNextNamingTheBox)
{
    enum Box { LatD, LatM, LatS, LonD, LonS };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {LatD, "", "Job Center latitude degrees"},      {LatD, "-5", "Job Center latitude degrees"},
        {LatD, "91", "Job Center latitude degrees"},    {LatD, "nan", "Job Center latitude degrees"},
        {LatM, "60", "Job Center latitude minutes"},    {LatS, "1e309", "Job Center latitude seconds"},
        {LonD, "99999999", "Job Center longitude degrees"}, {LonS, "", "Job Center longitude seconds"},
        {LatD, "42", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        frmNewJob* w = frmNewJob::Load();
        w->optSelectionMethod_Click(1);
        w->btnNext_Click();
        w->tbxJName->setText(QStringLiteral("Gamma"));
        w->EnterCentre(41.25, -75.5);
        QLineEdit* const boxes[] = {w->QVXLatLon1->txtLatD, w->QVXLatLon1->txtLatM, w->QVXLatLon1->txtLatS,
                                    w->QVXLatLon1->txtLonD, w->QVXLatLon1->txtLonS};
        boxes[c.box]->setText(QString::fromLatin1(c.text));
        msg->Clear();
        w->btnNext->click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QLatin1String(c.named))) << msg->asked()[0].text.toStdString();
            EXPECT_EQ(WizardState().CurFrame, 1);
        } else {
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_EQ(WizardState().CurFrame, 2);
            EXPECT_NEAR(WizardState().Centre.Lat(), 42.25, 1e-9);
        }
        w->close();
    }
}

// The centre typed box by box with the keyboard, N 31 37 22.56 W 87 13 15.34: with a Tab after
// each box (a full box has already handed the keys on, and the Tab must not skip the next), and
// with a click into each box first. Each key lands in the box typed, the seconds take
// hundredths, and a key past the last full box is refused with a word, the focus staying there.
TEST_F(NewJobTest, ACentreTypedBoxByBoxLandsInTheBoxesTyped)
{
    const char* const parts[] = {"31", "37", "22.56", "87", "13", "15.34"};
    for (const bool clickEach : {false, true}) {
        SCOPED_TRACE(clickEach ? "a click into each box" : "Tab between boxes");
        frmNewJob* w = frmNewJob::Load();
        w->show();
        w->activateWindow();
        w->optSelectionMethod_Click(1);
        w->btnNext_Click();
        w->tbxJName->setText(QStringLiteral("Pensacola"));
        QVXLatLon* ll = w->QVXLatLon1;
        ll->Clear();  // the boxes empty, as a clicked box then shows only what is typed
        QLineEdit* const boxes[] = {ll->txtLatD, ll->txtLatM, ll->txtLatS, ll->txtLonD, ll->txtLonM, ll->txtLonS};
        QApplication::processEvents();
        const auto type = [](const QString& keys) {
            for (const QChar c : keys)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        for (int i = 0; i < 6; ++i) {
            if (clickEach || i == 0) {
                QTest::mouseClick(boxes[i], Qt::LeftButton);
                QApplication::processEvents();
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            ASSERT_EQ(QApplication::focusWidget(), boxes[i]) << "box " << i;
            type(QString::fromLatin1(parts[i]));
        }
        EXPECT_EQ(ll->LatText(), QStringLiteral("N 31 37 22.56"));
        EXPECT_EQ(ll->LonText(), QStringLiteral("W 87 13 15.34"));
        EXPECT_EQ(ll->LastRefusal(), QString());
        // A digit past the last box's hundredths is part of the seconds typed, never dropped: the
        // seconds read 15.347 whole, and the focus stays.
        type(QStringLiteral("7"));
        EXPECT_EQ(QApplication::focusWidget(), ll->txtLonS);
        EXPECT_EQ(ll->LonText(), QStringLiteral("W 87 13 15.347"));
        EXPECT_EQ(ll->LatText(), QStringLiteral("N 31 37 22.56"));
        EXPECT_EQ(ll->LastRefusal(), QString());
        w->btnNext->click();
        EXPECT_EQ(WizardState().CurFrame, 2);
        EXPECT_NEAR(WizardState().Centre.Lat(), 31 + 37 / 60.0 + 22.56 / 3600.0, 1e-9);
        EXPECT_NEAR(WizardState().Centre.Lon(), -(87 + 13 / 60.0 + 15.347 / 3600.0), 1e-9);
        w->close();
        QApplication::processEvents();
    }
}

// Alt with a letter on the centre page, as a user tries for a button: Alt+Q,
// which no control has, types nothing into the seconds box (it typed "q",
// and Alt+N, when Next had no access key, "n": "51.1n"); Alt+N goes on to the
// next page with the centre typed, and Alt+B comes back.
TEST_F(NewJobTest, AnAltLetterNeverTypesIntoTheCentreAndAltNGoesOn)
{
    frmNewJob* w = frmNewJob::Load();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->optSelectionMethod_Click(1);
    QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QTest::keyClick(from, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return WizardState().CurFrame == 1; }, 5000));
    ASSERT_EQ(QApplication::focusWidget(), w->tbxJName);
    QTest::keyClicks(w->tbxJName, QStringLiteral("Watertown"));
    QVXLatLon* ll = w->QVXLatLon1;
    ll->Clear();
    QLineEdit* const boxes[] = {ll->txtLatD, ll->txtLatM, ll->txtLatS, ll->txtLonD, ll->txtLonM, ll->txtLonS};
    const char* const parts[] = {"44", "53", "51.1", "97", "6", "52"};
    for (int i = 0; i < 6; ++i) {
        for (int t = 0; t < 10 && QApplication::focusWidget() != boxes[i]; ++t)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), boxes[i]) << "box " << i;
        QTest::keyClicks(boxes[i], QString::fromLatin1(parts[i]));
        if (i == 2) {
            QTest::keyClick(boxes[i], Qt::Key_Q, Qt::AltModifier);
            EXPECT_EQ(boxes[i]->text(), QStringLiteral("51.1"));
        }
    }
    ll->txtLatS->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(ll->txtLatS, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(ll->txtLatS->text(), QStringLiteral("51.1"));
    ASSERT_TRUE(QTest::qWaitFor([] { return WizardState().CurFrame == 2; }, 5000));
    EXPECT_NEAR(WizardState().Centre.Lat(), 44 + 53 / 60.0 + 51.1 / 3600.0, 1e-9);
    EXPECT_NEAR(WizardState().Centre.Lon(), -(97 + 6 / 60.0 + 52 / 3600.0), 1e-9);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return WizardState().CurFrame == 1; }, 5000));
    w->close();
    QApplication::processEvents();
}

// A refusal said beside a centre box is gone once a good value is put there: "75" minutes
// typed is refused with its words beside the box, then the box's text selected and "53"
// pasted (or "12" typed over it) is taken, and no refusal is left over it (its words stayed
// shown over the good value, and the box kept saying it was refused).
TEST_F(NewJobTest, ARefusalsWordsGoOnceAGoodValueIsPastedOrTyped)
{
    struct Case {
        const char* box;
        const char* refused;
        const char* good;
        bool pasted;
    };
    const Case cases[] = {{"txtLatM", "75", "53", true}, {"txtLonS", "4a", "12", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        frmNewJob* w = frmNewJob::Load();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->optSelectionMethod_Click(1);
        w->btnNext_Click();
        QVXLatLon* ll = w->QVXLatLon1;
        ll->Clear();
        auto* box = ll->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, QString::fromLatin1(c.refused));
        const QString refusal = ll->LastRefusal();
        ASSERT_FALSE(refusal.isEmpty());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), refusal);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.good));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, QString::fromLatin1(c.good));
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.good));
        EXPECT_EQ(ll->LastRefusal(), QString());
        // The words fade out as the desktop's tips do.
        EXPECT_TRUE(QTest::qWaitFor([&refusal] { return !QToolTip::isVisible() || QToolTip::text() != refusal; }, 5000))
            << QToolTip::text().toStdString();
        w->close();
        QApplication::processEvents();
    }
}

// The centre copied whole from a station list ("40 48 12.5 N") and pasted with Ctrl+V into the
// degrees box the Tab selected, over N 31 37 22.56: Next builds the job at the place pasted, not at
// N 40 37 22.56 (the paste cut to the box's two digits, the rest dropped without a word).
TEST_F(NewJobTest, ACentrePastedWholeIntoTheDegreesBoxIsThePlaceNextBuildsAt)
{
    frmNewJob* w = frmNewJob::Load();
    w->show();
    w->activateWindow();
    w->optSelectionMethod_Click(1);
    w->btnNext_Click();
    w->tbxJName->setText(QStringLiteral("Pensacola"));
    QVXLatLon* ll = w->QVXLatLon1;
    ll->UserSetPosition(31 + 37 / 60.0 + 22.56 / 3600.0, -(87 + 13 / 60.0 + 15.34 / 3600.0));
    for (auto [box, text] : {std::pair{ll->txtLatS, "22.56"}, {ll->txtLonS, "15.34"}})
        box->setText(QString::fromLatin1(text));
    QApplication::processEvents();
    QTest::mouseClick(w->tbxJName, Qt::LeftButton);
    QApplication::processEvents();
    while (QApplication::focusWidget() != ll->txtLatD && QApplication::focusWidget()) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), before) << "Tab reached no box";
        if (QApplication::focusWidget() == w->tbxJName)
            FAIL() << "Tab went round without the latitude degrees box";
    }
    ASSERT_EQ(QApplication::focusWidget(), ll->txtLatD);
    EXPECT_TRUE(ll->txtLatD->hasSelectedText());
    QApplication::clipboard()->setText(QStringLiteral("40 48 12.5 N"));
    QTest::keyClick(ll->txtLatD, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ll->LatText(), QStringLiteral("N 40 48 12.5"));
    w->btnNext->click();
    EXPECT_EQ(WizardState().CurFrame, 2);
    EXPECT_NEAR(WizardState().Centre.Lat(), 40 + 48 / 60.0 + 12.5 / 3600.0, 1e-9);
    EXPECT_NEAR(WizardState().Centre.Lon(), -(87 + 13 / 60.0 + 15.34 / 3600.0), 1e-9);
    w->close();
    QApplication::processEvents();
}

TEST_F(NewJobTest, ScanRadiusIsHeldToTheServiceLimits)
{
    struct Case {
        const char* text;
        double min, max;
        std::optional<int> want;
    } cases[] = {{"5000", 150, 2000, 2000}, {"100", 150, 2000, 150},  {"-300", 150, 2000, 300},
                 {"abc", 150, 2000, std::nullopt}, {"1800", 150, 1500, 1500}, {"25000", 150, 20000, 20000},
                 {"250.5", 150, 2000, 250}};
    for (const auto& c : cases)
        EXPECT_EQ(newjob::ClampScanRange(c.text, c.min, c.max), c.want) << c.text;
    frmNewJob* w = frmNewJob::Load();
    EXPECT_EQ(w->tbxScanRange->text(), "425");
    w->tbxScanRange->setText("1800");
    EXPECT_TRUE(w->tbxScanRange_Validate());
    EXPECT_EQ(w->tbxScanRange->text(), "1800");
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Settings", "ScanRange", QString()), "1800");
}

// A Station Scan Radius outside the service's limits, typed on frame 2, is
// refused at Next naming the box, never held to a limit without a word; the
// wizard stays on frame 2 and nothing is stored.
TEST_F(NewJobTest, AScanRadiusOutsideTheLimitsIsRefusedAtNextNamingTheBox)
{
    frmNewJob* w = frmNewJob::Load();
    w->optSelectionMethod_Click(1);
    w->btnNext_Click();
    w->tbxJName->setText("Gamma");
    w->EnterCentre(40.7, -75.3);
    w->btnNext_Click();
    ASSERT_EQ(WizardState().CurFrame, 2);
    for (const char* typed : {"-5", "0", "", "1e309", "nan", "5000", "100", "250.5"}) {
        SCOPED_TRACE(typed);
        msg->Clear();
        w->tbxScanRange->setText(QString::fromLatin1(typed));
        w->btnNext->click();
        EXPECT_EQ(WizardState().CurFrame, 2);
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.contains("Station Scan Radius")) << msg->asked()[0].text.toStdString();
        EXPECT_EQ(w->tbxScanRange->text(), QString::fromLatin1(typed));
        EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Settings", "ScanRange", QString()), QString());
    }
    w->tbxScanRange->setText("150");
    w->btnNext->click();
    EXPECT_EQ(WizardState().CurFrame, 3);
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Settings", "ScanRange", QString()), "150");
    // Its sibling on the next page, the Vector Scan Radius, likewise.
    for (const char* typed : {"-5", "0", "", "nan", "5000"}) {
        SCOPED_TRACE(typed);
        msg->Clear();
        w->tbxVectors->setText(QString::fromLatin1(typed));
        w->btnNext->click();
        EXPECT_EQ(WizardState().CurFrame, 3);
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.contains("Vector Scan Radius")) << msg->asked()[0].text.toStdString();
    }
    w->tbxVectors->setText("125");
    w->btnNext->click();
    EXPECT_EQ(WizardState().CurFrame, 4);
    w->close();
}

// The Vector Scan Radius typed (or pasted) on its page is remembered for the next job only where
// the box holds one number: a text that only begins with one ("120abc", "95 km") keeps the radius
// remembered before, never the number it begins with.
TEST_F(NewJobTest, AVectorRadiusIsRememberedOnlyWhereTheBoxHoldsOneNumber)
{
    frmNewJob* w = frmNewJob::Load();
    w->optSelectionMethod_Click(1);
    w->btnNext_Click();
    w->tbxJName->setText("Gamma");
    w->EnterCentre(40.7, -75.3);
    w->btnNext_Click();
    w->tbxScanRange->setText("150");
    w->btnNext->click();
    ASSERT_EQ(WizardState().CurFrame, 3);
    const auto remembered = [] { return Settings().GetSetting(Globals().AppTitle, "Settings", "VRange1", QString()); };
    const struct {
        const char* typed;
        const char* remembered;   // after the text is typed over a remembered 175
    } cases[] = {
        {"12abc", "175"}, {"2OOO", "175"}, {"+95", "95"},     {" \t95", "95"},  {"1e-400", "175"},
        {"1,5", "175"},   {"", "175"},     {"120abc", "175"}, {"95 km", "175"}, {"120", "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w->tbxVectors->setText("175");
        ASSERT_EQ(remembered(), "175");
        msg->Clear();
        w->tbxVectors->selectAll();
        if (*c.typed)
            w->tbxVectors->insert(QString::fromLatin1(c.typed));   // as typed or pasted: the box's guard runs
        else
            w->tbxVectors->del();
        EXPECT_EQ(remembered(), QString::fromLatin1(c.remembered));
    }
    w->close();
}

TEST_F(NewJobTest, OpHoursAndRecentreNames)
{
    EXPECT_EQ(newjob::OpHoursSet({"Daytime", "Nighttime"}), 34);
    EXPECT_EQ(newjob::OpHoursSet({}), 0);
    EXPECT_EQ(newjob::OpHoursSet({"Critical", "Undefined"}), 65);
    struct Case {
        const char* file;
        const char* name;
        bool hundred;
    } cases[] = {{"/j/WXYZ.fmj", "WXYZ_Recenter01", false},       {"/j/WXYZ_Recenter01.fmj", "WXYZ_Recenter02", false},
                 {"/j/WXYZ_Recenter9.fmj", "WXYZ_Recenter10", false}, {"/j/WXYZ_Recenter99.fmj", "WXYZ_Recenter100", true},
                 {"/j/WXYZ_Recenter100.fmj", "WXYZ_Recenter101", false}, {"/j/WXYZ_RecenterAB.fmj", "WXYZ_Recenter01", false},
                 {"", "_Recenter01", false}};
    for (const auto& c : cases) {
        bool hundred = false;
        EXPECT_EQ(newjob::RecenterName(c.file, &hundred), c.name) << c.file;
        EXPECT_EQ(hundred, c.hundred) << c.file;
    }
    // The map pop-up's wizard proposes the next name after the message.
    Globals().gJobFilePath = "/j/WXYZ_Recenter99.fmj";
    Globals().gCallingForm = "frmDispJobMap|Map";
    MapState().SetCentre(GeoPlace::Nad83(41.0f, -96.0f));
    frmNewJob* w = frmNewJob::Load();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, "You really need to become more\r\ncreative with your file names!");
    EXPECT_EQ(w->tbxJName->text(), "WXYZ_Recenter100");
    EXPECT_NEAR(WizardState().Centre.Lat(), 41.0, 1e-6);
}

// The map pop-up's wizard names the job at the map centre after the open job: the counter is the
// whole rest of the name after "_Recenter", read as one number; a rest that is none starts the
// count again, not at the number it begins with ("12abc" was counted as 12, "2OOO" as 2).
TEST_F(NewJobTest, ARecentreCounterIsTheWholeRestOfTheName)
{
    struct Case {
        const char* rest;
        const char* name;
    };
    const Case cases[] = {{"12abc", "KQRS_Recenter01"}, {"2OOO", "KQRS_Recenter01"}, {"+95", "KQRS_Recenter96"},
                          {" \t95", "KQRS_Recenter96"}, {"1e-400", "KQRS_Recenter01"}, {"1,5", "KQRS_Recenter01"},
                          {"", "KQRS_Recenter01"},       {"07", "KQRS_Recenter08"},    {"3 (copy)", "KQRS_Recenter01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        msg->Clear();
        Globals().gJobFilePath = QStringLiteral("/j/KQRS_Recenter") + QString::fromLatin1(c.rest) + QStringLiteral(".tvj");
        Globals().gCallingForm = "frmDispJobMap|Map";
        frmNewJob* w = frmNewJob::Load();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->tbxJName->text(), QString::fromLatin1(c.name));
        EXPECT_TRUE(msg->asked().empty());
        if (QPointer<frmNewJob> open = frmNewJob::Loaded())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NewJobTest, AMOpHoursFromTheList)
{
    Globals().gProgramMode = ModeAM;
    frmNewJob* w = frmNewJob::Load();
    EXPECT_EQ(w->windowTitle(), "Build New AM Job");
    QStringList sel;
    for (QListWidgetItem* i : w->ListAM->selectedItems())
        sel << i->text();
    EXPECT_EQ(newjob::OpHoursSet(sel), 2 + 8 + 32);
    w->ListAM->clearSelection();
    w->tbxJName->setText("AMJOB");
    w->btnBuildJob_Click();
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, "No Op Hour Selected");
    EXPECT_EQ(WizardState().CurFrame, 1);
}

TEST_F(NewJobTest, AMWizardSaysOnItsFirstPageThatAMJobsCannotBeBuiltYet)
{
    Globals().gProgramMode = ModeAM;
    frmNewJob* w = frmNewJob::Load();
    w->show();
    EXPECT_EQ(WizardState().CurFrame, 0);
    EXPECT_TRUE(w->lblAMNotice->isVisible());
    EXPECT_EQ(w->lblAMNotice->text(), "Building AM jobs is not part of this program.");
    // No way through the four pages: only Cancel is offered.
    EXPECT_FALSE(w->btnNext->isVisible());
    EXPECT_FALSE(w->btnBuildJob->isVisible());
    EXPECT_TRUE(w->btnCancel->isVisible());
    EXPECT_TRUE(msg->asked().empty());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Once a builder is there, the wizard walks as the FM and TV ones do.
    int built = 0;
    NewJobHosts().buildAMJob = [&built](frmNewJob&) { ++built; };
    w = frmNewJob::Load();
    w->show();
    EXPECT_FALSE(w->lblAMNotice->isVisible());
    EXPECT_TRUE(w->btnNext->isVisible());
    w->tbxJName->setText("AMJOB");
    w->btnBuildJob_Click();
    EXPECT_EQ(built, 1);
    NewJobHosts().buildAMJob = nullptr;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The wizard's frequency or channel typed and entered by Return, or left by a click on Next: one the
// box does not take (AM 1005, 1605, 1705 kHz; TV channel 70) is refused in a message naming the box,
// and the wizard stays on its page with the value it had, never going on with the value kept behind
// a tip that closed as the focus moved.
TEST_F(NewJobTest, ARefusedFrequencyOrChannelKeepsTheWizardOnItsPage)
{
    NewJobHosts().buildAMJob = [](frmNewJob&) {};
    struct Case {
        int mode;
        const char* typed;
        const char* box;   // the refusal begins with it, quoted
    };
    const Case cases[] = {
        {ModeAM, "1005", "\"1005\" is not taken: The AM frequency (kHz)"},
        {ModeAM, "1605", "\"1605\" is not taken: The AM frequency (kHz)"},
        {ModeAM, "1705", "\"1705\" is not taken: The AM frequency (kHz)"},
        {ModeTV, "70", "\"70\" is not taken: The TV channel"},
        {ModeTV, "1e1x", "\"1e1x\" is not taken: The TV channel"},
    };
    for (const bool byReturn : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byReturn ? " Return" : " Next clicked"));
            Globals().gProgramMode = c.mode;
            frmNewJob* w = frmNewJob::Load();
            w->show();
            w->activateWindow();
            QApplication::processEvents();
            w->optSelectionMethod_Click(1);
            w->btnNext_Click();
            w->tbxJName->setText(QStringLiteral("Pensacola"));
            w->EnterCentre(30.5, -87.25);
            QSpinBox* box = c.mode == ModeAM ? static_cast<QSpinBox*>(w->DispAMFreq1) : w->DispChan;
            for (int page = 0; page < 4 && !box->isVisible(); ++page)
                w->btnNext_Click();
            ASSERT_TRUE(box->isVisible());
            const int page = WizardState().CurFrame;
            const int before = box->value();
            box->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            msg->Clear();
            if (byReturn) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                QTest::mouseClick(w->btnNext, Qt::LeftButton);
                QApplication::processEvents();
            }
            EXPECT_EQ(WizardState().CurFrame, page);
            EXPECT_EQ(box->value(), before);
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QString::fromLatin1(c.box))) << msg->asked()[0].text.toStdString();
            EXPECT_EQ(QApplication::focusWidget(), box);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    NewJobHosts().buildAMJob = nullptr;
}

TEST_F(NewJobTest, AMBuildPacksTheMadeDatabaseIntoAnAMJobAndOpensIt)
{
    Globals().gProgramMode = ModeAM;
    struct Case {
        const char* name;
        bool makes;
        bool nad27;   // the centre typed in NAD 27: the job is asked at its NAD 83 place
    };
    double lon83 = 0, lat83 = 0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -75.25, 40.5, lon83, lat83));
    QStringList made;   // the jobs built so far stay in the folder
    for (const Case c : {Case{"Kappa", true, false}, Case{"Lambda", false, false}, Case{"Mu", true, true}}) {
        ran.clear();
        msg->Clear();
        std::vector<AMJobRequest> asked;
        QString dbAsked;
        const AMJobDbMaker maker = [&](const AMJobRequest& r, const JobFileNames& n, QString& comments) {
            asked.push_back(r);
            dbAsked = n.dbPath;
            if (!c.makes)
                return false;
            comments = "No Comments";
            QFile f(n.dbPath);
            return f.open(QIODevice::WriteOnly) && f.write("db") == 2;
        };
        NewJobHosts().buildAMJob = [&maker](frmNewJob& w) { w.BuildAMJobWith(maker); };
        frmNewJob* w = frmNewJob::Load();
        w->optSelectionMethod_Click(c.nad27 ? 0 : 1);
        w->btnNext_Click();
        w->tbxJName->setText(c.name);
        w->EnterCentre(40.5, -75.25);
        w->DispAMFreq1->setFrequency(1010);
        w->tbxUserChans->setText("2");
        for (QCheckBox* b : {w->cbxST, w->cbxCO, w->cbxR1, w->cbxR2, w->cbxRR, w->cbxHY, w->cbxPL})
            b->setChecked(false);
        dialogs->Queue(path("jobs/") + c.name);
        w->btnBuildJob_Click();
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].centre.GetDatum(), Datum::NAD83) << c.name;
        EXPECT_NEAR(asked[0].centre.Lat(), c.nad27 ? lat83 : 40.5, 1e-9) << c.name;
        EXPECT_NEAR(asked[0].centre.Lon(), c.nad27 ? lon83 : -75.25, 1e-9) << c.name;   // east positive, not negated
        EXPECT_EQ(asked[0].freq_kHz, 1010);
        EXPECT_EQ(asked[0].channelSpan, 2);
        EXPECT_EQ(asked[0].opHours, 2 + 8 + 32);
        EXPECT_EQ(dbAsked, path("jobs/") + c.name + ".tdb");
        const QString job = path("jobs/") + c.name + ".amj";
        if (c.makes) {
            made << QString(c.name) + ".amj";
            EXPECT_EQ(Files(path("jobs")), made);
            QStringList members;
            for (const ArchiveEntry& e : Archiver().List(job))
                members << e.name;
            EXPECT_EQ(members, QStringList{QString(c.name) + ".tdb"});
            EXPECT_EQ(ran, QStringList{"OpenJob|" + job});
            EXPECT_EQ(w->JobComments->toPlainText(), "No Comments");
        } else {
            ASSERT_FALSE(msg->asked().empty());
            EXPECT_EQ(msg->asked().back().text, "Error building job!");
            EXPECT_EQ(WizardState().CurFrame, 1);
            EXPECT_FALSE(QFile::exists(job));
            EXPECT_TRUE(ran.isEmpty());
        }
        if (QPointer<frmNewJob> open = frmNewJob::Loaded())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NewJobTest, BuildWithStateAndCountyOnlyLeavesOneJobFile)
{
    WriteSources();
    frmNewJob* w = Fill("Gamma", 40.5, -75.25);
    dialogs->Queue(path("jobs/Gamma.fmj"));
    w->btnBuildJob_Click();
    EXPECT_EQ(Files(path("jobs")), QStringList{"Gamma.fmj"});
    QStringList members;
    for (const ArchiveEntry& e : Archiver().List(path("jobs/Gamma.fmj")))
        members << e.name;
    members.sort();
    EXPECT_EQ(members, (QStringList{"Gamma.mco", "Gamma.mst", "Gamma.tdb"}));
    EXPECT_EQ(w->lblProgress[0]->text(), "Scanning for Stations... Done!");
    EXPECT_EQ(w->lblProgress[1]->text(), "Building State Maps... Done!");
    EXPECT_EQ(w->lblProgress[2]->text(), "Building County Maps... Done!");
    const char* skipped[] = {"Building Road 1 Maps... Skipped.", "Building Road 2 Maps... Skipped.",
                             "Building Railroad Maps... Skipped.", "Building Hydrology Maps... Skipped.",
                             "Building City Maps... Skipped."};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->lblProgress[3 + i]->text(), skipped[i]);
    const std::pair<const char*, const char*> keys[] = {{"IncludeSTinJob", "1"}, {"IncludeCOinJob", "1"},
                                                        {"IncludeR1inJob", "0"}, {"IncludePLinJob", "0"}};
    for (const auto& [k, v] : keys)
        EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Settings", k, QString()), v) << k;
    EXPECT_TRUE(WizardState().CloseRequested);
    // The scan used the radius the wizard showed (425), not the unset setting's 350.
    const QString unpacked = path("unpacked");
    Archiver().Unpack(path("jobs/Gamma.fmj"), unpacked);
    db::Database d(QDir(unpacked).filePath("Gamma.tdb"), db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT ScanRange FROM information")->toInt(), 425);
}

TEST_F(NewJobTest, FailedBuildKeepsTheEarlierJobFile)
{
    QFile old(path("jobs/Delta.fmj"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier job");
    old.close();
    QFile stale(path("jobs/Delta.mst"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    DbState().gFMWorkDBPath = path("temp/_36fmds/missing.fdb");   // the maker cannot read its database
    frmNewJob* w = Fill("Delta", 40.5, -75.25);
    dialogs->Queue(path("jobs/Delta.fmj"));
    w->btnBuildJob_Click();
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, "Error Building Job!");
    EXPECT_EQ(WizardState().CurFrame, 1);
    QFile kept(path("jobs/Delta.fmj"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier job");
    EXPECT_FALSE(QFile::exists(path("jobs/Delta.mst")));   // stale components still go
    EXPECT_TRUE(ran.isEmpty());
}

// A translator as the licence files record it (class "D", service FX): the
// search shows it as class DX, as the station table does, and Build This Job
// on it builds a translator job and shows that class.
TEST_F(NewJobTest, ASearchedTranslatorIsClassDXInTheResultsAndTheWizard)
{
    {
        db::Database d(DbState().gFMWorkDBPath, db::OpenMode::ReadWrite);
        d.Exec(QStringLiteral("UPDATE fm_data SET station_class = 'D', app_service = 'FX', asd_service = 'FX', "
                              "intl_class = NULL WHERE application_id = 13"));
    }
    frmDispData* results = SearchFM({"WCCC", "", "", "", ""});
    ASSERT_EQ(results->NumRecs, 1);
    EXPECT_EQ(results->Adodc1->value(0, QStringLiteral("Class")).toString().trimmed(), QStringLiteral("DX"));
    results->DataGrid1_MouseDown(Qt::RightButton);
    ASSERT_EQ(modPanelState::Panel().gSelAppID, 13);
    Globals().gCallingForm = "frmDispData";
    frmNewJob* w = frmNewJob::Load();
    EXPECT_EQ(WizardState().NewClass, QStringLiteral("DX"));
    w->btnNext_Click();
    ASSERT_EQ(WizardState().CurFrame, 2);
    auto* box = w->findChild<QComboBox*>(QStringLiteral("cboClass"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("DX"));
    w->close();
}

TEST_F(NewJobTest, BuildThisJobOnASearchRowFillsTheWizard)
{
    // The search's pick.
    frmDispData* results = SearchFM({"WAAA", "", "", "", ""});
    ASSERT_EQ(results->NumRecs, 1);
    results->DataGrid1_MouseDown(Qt::RightButton);   // reads the key (no menu shown here)
    EXPECT_EQ(modPanelState::Panel().gSelAppID, 11);
    Globals().gCallingForm = "frmDispData";
    frmNewJob* w = frmNewJob::Load();
    EXPECT_EQ(w->tbxJName->text(), "WAAA");
    double lon83 = 0, lat83 = 0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -75.25, 40.5, lon83, lat83));
    EXPECT_NEAR(WizardState().Centre.Lat(), lat83, 1e-9);
    EXPECT_NEAR(WizardState().Centre.Lon(), lon83, 1e-9);
    EXPECT_EQ(WizardState().NewChan, "250");
    EXPECT_EQ(w->DispChan->channel(), 250);
    // The picked channel shows its frequency as a typed one does.
    EXPECT_EQ(w->findChild<QLabel*>("lblFMFreq")->text(), "97.9");
    EXPECT_EQ(WizardState().NewClass, "A");
    EXPECT_EQ(WizardState().NewIClass, "A");
    EXPECT_EQ(WizardState().CurFrame, 1);
}

TEST_F(NewJobTest, StationTableRowsPrefillTheWizard)
{
    const QString job = path("job.tdb");
    ASSERT_TRUE(CreateEmptyJobDB(job, true));
    {
        db::Database d(job, db::OpenMode::ReadWrite);
        AddFM(d, {21, 40.5, 75.25, "KFM ", 1, "BLH-21", 2100, 240});
        d.Exec("UPDATE fm_data SET station_class = 'C1' WHERE application_id = 21");
        d.Execute("INSERT INTO tv6_data (application_id, party_id, lat, lon, fac_callsign) VALUES (22, 1, ?1, ?2, "
                  "' KTV6 ')",
                  Units(41.0), Units(76.0));
    }
    Globals().gJobDBPath = job;
    MapState().loadedChannel = 260;
    MapState().JobClass = "A";
    struct Case {
        const char* source;
        int id;
        const char* name;
        double lat, lon;   // NAD 83, east positive
        const char* chan;
        const char* cls;
        const char* freq;
    } cases[] = {{"frmDispJobMap:FM|Grid", 21, "KFM", 40.5, -75.25, "240", "C1", "95.9"},
                 // A TV channel 6 row keeps the open job's channel and class.
                 {"frmDispJobMap:TV|Grid", 22, "KTV6", 41.0, -76.0, "260", "A", "99.9"},
                 // A row the job does not hold changes nothing.
                 {"frmDispJobMap:FM|Grid", 99, "KTV6", 41.0, -76.0, "260", "A", "99.9"}};
    for (const auto& c : cases) {
        modPanelState::Panel().gPopupSource = c.source;
        modPanelState::Panel().gSelAppID = c.id;
        frmNewJob* w = frmNewJob::Load();
        if (c.id != 99) {
            EXPECT_EQ(w->tbxJName->text(), c.name);
        }
        EXPECT_NEAR(WizardState().Centre.Lat(), c.lat, 1e-9) << c.source;
        EXPECT_NEAR(WizardState().Centre.Lon(), c.lon, 1e-9);
        EXPECT_EQ(WizardState().NewChan, c.chan);
        EXPECT_EQ(WizardState().NewClass, c.cls);
        EXPECT_EQ(w->findChild<QLabel*>("lblFMFreq")->text(), c.freq) << c.source;
        EXPECT_EQ(WizardState().CurFrame, 0);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    modPanelState::Panel().gPopupSource.clear();
}

TEST_F(NewJobTest, PickingARowFillsAnOpenWizard)
{
    frmNewJob* w = frmNewJob::Load();
    w->optSelectionMethod_Click(2);
    w->btnNext_Click();
    EXPECT_EQ(ran, QStringList{"SrchBasic|"});
    EXPECT_EQ(Globals().gCallingForm, "frmNewJob");
    frmDispData* results = SearchFM({"", "", "", "", "250"});
    ASSERT_EQ(results->NumRecs, 3);
    results->selectRow(1);   // a row change while the wizard is open fills it
    EXPECT_EQ(w->tbxJName->text(), "WBBB");
    EXPECT_EQ(WizardState().CurFrame, 1);
}

TEST_F(NewJobTest, NameKeysAndChannelRule)
{
    struct Case {
        QChar c;
        bool refused, beep;
    } cases[] = {{'|', true, true}, {'[', true, true}, {'<', true, false}, {'?', true, false},
                 {']', false, false}, {'-', false, false}};
    for (const auto& c : cases) {
        bool beep = false;
        EXPECT_EQ(frmNewJob::RefusedNameChar(c.c, &beep), c.refused) << QString(c.c).toStdString();
        EXPECT_EQ(beep, c.beep);
    }
    frmNewJob* w = frmNewJob::Load();
    WizardState().NewChan.clear();
    w->DispChan_chanChange();
    EXPECT_EQ(w->DispChan->channel(), 220);
    EXPECT_EQ(w->findChild<QLabel*>("lblFMFreq")->text(), "91.9");
}

}  // namespace

// Cancel, and the close the wizard asks for itself after a build, take the
// window away.
TEST_F(NewJobTest, CancelClosesTheWizard)
{
    frmNewJob* w = frmNewJob::Load();
    w->show();
    ASSERT_TRUE(w->isVisible());
    const QPointer<frmNewJob> held(w);
    w->btnCancel->click();
    w->CancelTimer_Timer();
    EXPECT_TRUE(held.isNull() || !held->isVisible());
    EXPECT_EQ(frmNewJob::Loaded(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(NewJobTest, AStationSiteFromTheTablesIsShiftedToTheWizardsDatum)
{
    // KFOR Lincoln NE as the AM tables hold it (NAD 27: N 40 49 10.0,
    // W 96 39 31.0); the FCC's AM query gives its NAD 83 site as N 40 49 10.0,
    // W 96 39 32.1: the two datums differ by 1.1 seconds of longitude.
    const double lat27 = 40.8194434842095, lon27 = -96.6586239585601;
    const double lat83 = 40 + 49 / 60.0 + 10.0 / 3600, lon83 = -(96 + 39 / 60.0 + 32.1 / 3600);
    struct Case {
        int method;
        double lat, lon;
    } cases[] = {{1, lat83, lon83}, {0, lat27, lon27}};  // NAD-83 entry, NAD-27 entry
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        frmNewJob* w = frmNewJob::Load();
        w->optSelectionMethod_Click(c.method);
        w->TakeStationSite(GeoPlace::Nad27(lat27, lon27));
        EXPECT_NEAR(w->QVXLatLon1->LatDDeg(), c.lat, 0.06 / 3600);
        EXPECT_NEAR(w->QVXLatLon1->LonDDeg(), c.lon, 0.06 / 3600);
        EXPECT_NEAR(WizardState().Centre.Lat(), lat83, 0.06 / 3600);
        EXPECT_NEAR(WizardState().Centre.Lon(), lon83, 0.06 / 3600);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Next greyed on the centre page until a name is typed says so, on its tip
// and on the line under the buttons; typing the name takes both away.
TEST_F(NewJobTest, AGreyedNextSaysWhatItWaitsFor)
{
    WriteSources();
    frmNewJob* w = frmNewJob::Load();
    w->show();
    w->optSelectionMethod_Click(1);
    w->btnNext->click();
    ASSERT_EQ(WizardState().CurFrame, 1);
    auto* line = w->findChild<QLabel*>(QStringLiteral("lblWaits"));
    ASSERT_NE(line, nullptr);
    w->tbxJName->clear();
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->btnNext->isDefault());
    EXPECT_EQ(w->btnNext->toolTip().toStdString(), "Type the job's name to go on.");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), w->btnNext->toolTip());
    w->tbxJName->setFocus();
    QTest::keyClicks(w->tbxJName, QStringLiteral("Gamma"));
    EXPECT_TRUE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->btnNext->toolTip().isEmpty());
    EXPECT_FALSE(line->isVisible());
}
