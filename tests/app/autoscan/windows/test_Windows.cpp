// The NCE contour AutoScan window and the main window's way to the three
// AutoScan windows.
#include "tests/app/autoscan/AutoScanFixture.h"

#include "app/autoscan/windows/frmAutoScan.h"
#include "app/autoscan/windows/frmAutoScanContour.h"
#include "app/contours/ContourDialogue.h"
#include "app/autoscan/windows/frmAutoScanContourTranslator.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/EngineDialogue.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modSettings.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/SettingsStore.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "tests/platform/tools/NadconPair.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace astest;
using namespace autoscan;

namespace {

class NCEWindowTest : public AutoScanTest {
protected:
    void SetUp() override
    {
        AutoScanTest::SetUp();
        if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
            DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
        Globals().gResourceFolder = QStringLiteral(ORBALYX_DATA_DIR);
        InitContour();
        job.Close();
        Host().mapCentre = [] { return GeoPlace::Nad83(kSiteLat, kSiteLon); };
        Host().jobClass = [this] { return jobClass; };
        Host().jobName = [this] { return JobPath(); };
        Host().heights = [] { return std::pair<QString, QString>(QStringLiteral("30"), QStringLiteral("600")); };
        // The contour engine asks the translator zone as the program does: a message box.
        InstallContourDialogue();
    }
    void TearDown() override
    {
        ResetContourDialogue();
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                               QStringLiteral("NAD-83"));
        SaveContourSetting(QStringLiteral("Con_DXZone"), QStringLiteral("0"));
        AutoScanTest::TearDown();
    }
    QString jobClass = QStringLiteral("DX");
};

TEST_F(NCEWindowTest, StepsHeightsTranslatorErpAskedOnceAndScan)
{
    SaveContourSetting(QStringLiteral("Con_DXZone"), QStringLiteral("0"));
    SaveContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("1"));
    frmAutoScanContour w;
    w.contours = ScanContours{};
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Step 1: Set Heights."));
    EXPECT_EQ(w.txtPower->text(), QStringLiteral("100"));
    EXPECT_FALSE(w.cmdScan->isEnabled());
    EXPECT_FALSE(w.cmdMaxERP->isEnabled());
    w.cmdHeights_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Step 2: Set ERP."));
    EXPECT_TRUE(w.cmdMaxERP->isEnabled());

    // 47 CFR 74.1235(b)(1), east of the Mississippi River or Zone I-A: 250 W up to 32 m HAAT.
    msg->QueueAnswer(vbYes);
    w.cmdMaxERP_Click();
    EXPECT_EQ(w.txtPower->text(), QStringLiteral("0.25"));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_NE(msg->asked()[0].text.indexOf(QLatin1String("Zone I-A")), -1);
    EXPECT_NE(msg->asked()[0].text.indexOf(QLatin1String("east of the Mississippi River")), -1);
    EXPECT_NE(msg->asked()[0].text.indexOf(QLatin1String("Puerto Rico")), -1);
    w.cmdMaxERP_Click();
    EXPECT_EQ(msg->asked().size(), 1u) << "the zone is asked once and remembered";
    // 32.5 m lies in the band of 33 m: 170 W.
    w.lblHAAT->setText(QStringLiteral("32.5"));
    w.cmdMaxERP_Click();
    EXPECT_EQ(w.txtPower->text(), QStringLiteral("0.17"));
    w.lblHAAT->setText(QStringLiteral("30"));
    w.cmdMaxERP_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Ready to Scan."));
    EXPECT_TRUE(w.cmdScan->isEnabled());

    // A power typed with a decimal comma is refused with a message, not
    // scanned at 2 kW.
    w.txtPower->setText(QStringLiteral("2,5"));
    const std::size_t before = msg->asked().size();
    w.cmdScan_Click();
    ASSERT_EQ(msg->asked().size(), before + 1);
    EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String("decimal point")));
    EXPECT_EQ(w.lstPossible->count() + w.lstClear->count() + w.lstShort->count(), 0);
    w.txtPower->setText(QStringLiteral("0.17"));

    // No station in the job: every channel shows clear.
    w.cmdScan_Click();
    EXPECT_EQ(w.lstClear->count(), 20);
    EXPECT_TRUE(w.lblStatus->text().startsWith(QLatin1String("Scan Complete.")));
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("?")), QStringLiteral("1"));
    EXPECT_TRUE(w.cmdClose->isEnabled());
    EXPECT_EQ(w.cmdClose->text(), QStringLiteral("Close"));

    // An emptied power box: Scan runs nothing and says what the box takes.
    w.txtPower->clear();
    const std::size_t emptied = msg->asked().size();
    w.cmdScan_Click();
    ASSERT_EQ(msg->asked().size(), emptied + 1);
    EXPECT_TRUE(msg->asked().back().text.startsWith(QLatin1String("ERP (kW) is empty")));
}

// A power the scan does not take, typed into either window's ERP box, is
// refused by the box's name and range when Scan is pressed (a leading-number
// reader scanned "12abc" at 12 kW); nothing is scanned and the text stays.
TEST_F(NCEWindowTest, ThePowerBoxRefusesWhatIsNoPowerOfItsRange)
{
    frmAutoScanContour nce;
    nce.contours = ScanContours{};
    frmAutoScanContourTranslator tx;
    tx.contours = ScanContours{};
    struct Case {
        AutoScanContourWindow* w;
        const char* text;
        const char* said;   // the message begins so; "" for the decimal comma's
    };
    const QString nceMost = QStringLiteral("enter a number above 0 and at most 100.");
    const QString txMost = QStringLiteral("enter a number above 0 and at most 0.25.");
    const Case cases[] = {
        {&nce, "", "ERP (kW) is empty"},         {&nce, "-5", "ERP (kW) \"-5\""},
        {&nce, "12abc", "ERP (kW) \"12abc\""}, {&nce, "1e400", "ERP (kW) \"1e400\""},
        {&nce, "nan", "ERP (kW) \"nan\""},     {&nce, "0", "ERP (kW) \"0\""},
        {&nce, "150", "ERP (kW) \"150\""},     {&nce, "1.2.3", "ERP (kW) \"1.2.3\""},
        {&nce, "3,5", ""},
        {&tx, "", "ERP (kW) is empty"},          {&tx, "12abc", "ERP (kW) \"12abc\""},
        {&tx, "0.3", "ERP (kW) \"0.3\""},      {&tx, "nan", "ERP (kW) \"nan\""},
        {&tx, "3,5", ""},
    };
    for (AutoScanContourWindow* w : {static_cast<AutoScanContourWindow*>(&nce), static_cast<AutoScanContourWindow*>(&tx)})
        w->cmdHeights_Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w->objectName().toStdString()) + " \"" + c.text + "\"");
        c.w->txtPower->setText(QString::fromLatin1(c.text));
        c.w->lblStatus->setText(QStringLiteral("before"));
        const std::size_t before = msg->asked().size();
        c.w->cmdScan_Click();
        ASSERT_EQ(msg->asked().size(), before + 1);
        const QString& said = msg->asked().back().text;
        if (*c.said) {
            EXPECT_TRUE(said.startsWith(QLatin1String(c.said))) << said.toStdString();
            EXPECT_TRUE(said.endsWith(c.w == &nce ? nceMost : txMost)) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QLatin1String("decimal point"))) << said.toStdString();
        }
        EXPECT_EQ(c.w->lblStatus->text(), QStringLiteral("before")) << "a scan ran";
        EXPECT_EQ(c.w->txtPower->text(), QString::fromLatin1(c.text));
    }
}

// The power box takes digits and the point as the window builds it; declared as a number box it
// keeps every key typed into either window ("1e1" stays whole, not 11; "-5" keeps its minus;
// "1000 m" stays), and Scan refuses what is no power of the window's range by the text typed.
TEST_F(NCEWindowTest, EveryKeyTypedIntoThePowerBoxStaysForItsReading)
{
    frmAutoScanContour nce;
    nce.contours = ScanContours{};
    frmAutoScanContourTranslator tx;
    tx.contours = ScanContours{};
    struct Case {
        AutoScanContourWindow* w;
        const char* typed;
        bool refused;   // by Scan, quoting the text typed; a power taken is not scanned here
    };
    const Case cases[] = {
        {&nce, "1e1", false}, {&nce, "-5", true}, {&nce, "1000 m", true},
        {&tx, "1e1", true},   {&tx, "-5", true},  {&tx, "1000 m", true},
    };
    for (AutoScanContourWindow* w : {static_cast<AutoScanContourWindow*>(&nce), static_cast<AutoScanContourWindow*>(&tx)})
        w->cmdHeights_Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w->objectName().toStdString()) + " \"" + c.typed + "\"");
        c.w->txtPower->selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(c.w->txtPower, &key);
        }
        EXPECT_EQ(c.w->txtPower->text(), QString::fromLatin1(c.typed));
        if (!c.refused) {
            EXPECT_EQ(numberbox::Read(c.w->txtPower), std::optional<double>(10.0));
            continue;
        }
        c.w->lblStatus->setText(QStringLiteral("before"));
        const std::size_t before = msg->asked().size();
        c.w->cmdScan_Click();
        ASSERT_EQ(msg->asked().size(), before + 1);
        EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("ERP (kW) \"") + c.typed + "\""))
            << msg->asked().back().text.toStdString();
        EXPECT_EQ(c.w->lblStatus->text(), QStringLiteral("before")) << "a scan ran";
        EXPECT_EQ(c.w->txtPower->text(), QString::fromLatin1(c.typed));
    }
}

TEST_F(NCEWindowTest, Nad27EntryScansTheWorkingDatumPoint)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                           QStringLiteral("NAD-27"));
    frmAutoScanContour w;
    EXPECT_EQ(w.frLatLon->title(), QStringLiteral("NAD 27"));
    double lon27 = 0, lat27 = 0;
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -97.5, 41.0, lon27, lat27));
    w.QVXLatLon1->UserSetPosition(lat27, lon27);
    EXPECT_NEAR(w.SiteLat, 41.0, 1e-6);
    EXPECT_NEAR(w.SiteLon, -97.5, 1e-6);
}

// The site elevation dialog gives no height back when it was cancelled or
// found no terrain under the site (it closes as it opens): the window stays
// at its first step, not telling the user to set an ERP no height holds.
TEST_F(NCEWindowTest, HeightsThatCameBackEmptyLeaveTheFirstStep)
{
    jobClass = QStringLiteral("C2");
    int asked = 0;
    Host().heights = [&asked] {
        ++asked;
        return asked == 1 ? std::pair<QString, QString>() : std::pair<QString, QString>(QStringLiteral("140"), QStringLiteral("575"));
    };
    frmAutoScanContour w;
    w.cmdHeights->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Step 1: Set Heights."));
    EXPECT_FALSE(w.cmdMaxERP->isEnabled());
    w.cmdHeights->click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Step 2: Set ERP."));
    EXPECT_EQ(w.lblHAAT->text(), QStringLiteral("140"));
    ASSERT_TRUE(w.cmdMaxERP->isEnabled());
    w.cmdMaxERP->click();
    EXPECT_EQ(w.txtPower->text(), QStringLiteral("50"));
}

TEST_F(NCEWindowTest, ClassErpAndNoHeightsEmptiesThePowerBox)
{
    jobClass = QStringLiteral("C2");
    frmAutoScanContour w;
    w.cmdMaxERP_Click();   // no heights: not a number
    EXPECT_TRUE(w.txtPower->text().isEmpty());
    w.cmdHeights_Click();
    w.cmdMaxERP_Click();
    // 47 CFR 73.211(b)(1): class C2, 50 kW at up to 150 m.
    EXPECT_EQ(w.txtPower->text(), QStringLiteral("50"));
}

}  // namespace


namespace {

class AutoScanRegistrationTest : public AutoScanTest {
protected:
    void TearDown() override
    {
        for (const char* f : {"frmAutoScan", "frmAutoScanContour", "frmAutoScanContourTranslator"})
            frmMain::UnloadRegisteredForm(QString::fromLatin1(f));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmMain::ClearForms();
        ResetMapState();
        AutoScanTest::TearDown();
    }
};

TEST_F(AutoScanRegistrationTest, TheMainWindowOpensTheThreeWindowsWithTheMapCentre)
{
    job.Close();
    RegisterAutoScan();
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kSiteLat), static_cast<float>(kSiteLon)));
    MapState().JobClass = QStringLiteral("A");
    MapState().JobName = JobPath();
    for (const char* f : {"frmAutoScan", "frmAutoScanContour", "frmAutoScanContourTranslator"}) {
        ASSERT_TRUE(frmMain::OpenRegisteredForm(QString::fromLatin1(f))) << f;
        EXPECT_TRUE(frmMain::FormLoaded(QString::fromLatin1(f))) << f;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* sep = qobject_cast<frmAutoScan*>(w)) {
            EXPECT_EQ(sep->List1->count(), 101) << "the separation window scans as it opens";
            EXPECT_EQ(sep->windowTitle(), QStringLiteral("AutoScan for Class A"));
        }
        if (auto* tx = qobject_cast<frmAutoScanContourTranslator*>(w)) {
            EXPECT_NEAR(tx->SiteLat, kSiteLat, 1e-4);
            EXPECT_NEAR(tx->SiteLon, kSiteLon, 1e-4);
        }
        if (auto* nce = qobject_cast<frmAutoScanContour*>(w)) {
            EXPECT_EQ(nce->lblClass->text(), QStringLiteral("A"));
        }
    }
}

// The window's own Close button and the title bar's close both take the
// window away (a dialog's close asks its reject(), which must not close again).
TEST_F(AutoScanRegistrationTest, CloseAndTheTitleBarCloseTakeEachWindowAway)
{
    job.Close();
    RegisterAutoScan();
    MapState().JobClass = QStringLiteral("A");
    MapState().JobName = JobPath();
    for (const bool button : {true, false})
        for (const char* f : {"frmAutoScan", "frmAutoScanContour", "frmAutoScanContourTranslator"}) {
            SCOPED_TRACE(std::string(f) + (button ? " Close" : " close()"));
            ASSERT_TRUE(frmMain::OpenRegisteredForm(QString::fromLatin1(f)));
            QDialog* d = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(f) || w->metaObject()->className() == QByteArray(f))
                    d = qobject_cast<QDialog*>(w);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->isVisible());
            auto* cmdClose = d->findChild<QPushButton*>(QStringLiteral("cmdClose"));
            if (button && cmdClose)   // the translator window has no Close button
                cmdClose->click();
            else
                d->close();
            EXPECT_FALSE(d->isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(frmMain::FormLoaded(QString::fromLatin1(f)));
        }
}

}  // namespace

// Scan greyed as the translator window opens says what it waits for, on its
// tip and on the line under it, and says the next thing once the heights
// are in but the power is not.
TEST_F(NCEWindowTest, AGreyedScanSaysWhatItWaitsFor)
{
    frmAutoScanContourTranslator tx;
    tx.contours = ScanContours{};
    tx.show();
    QApplication::processEvents();
    auto* line = tx.findChild<QLabel*>(QStringLiteral("lblScanWaits"));
    ASSERT_NE(line, nullptr);
    const auto says = [&](const char* begins) {
        EXPECT_FALSE(tx.cmdScan->isEnabled());
        EXPECT_TRUE(tx.cmdScan->isDefault());
        EXPECT_TRUE(tx.cmdScan->toolTip().startsWith(QLatin1String(begins))) << tx.cmdScan->toolTip().toStdString();
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), tx.cmdScan->toolTip());
    };
    says("Press Heights");
    tx.txtPower->clear();
    tx.cmdHeights_Click();
    says("ERP (kW) is empty");
}
