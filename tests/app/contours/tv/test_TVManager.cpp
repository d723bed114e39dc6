// The TV contour manager: grid cells, group names, highlight and delete, the
// window's grid, units and keys, and the Proposed insert through its dialogs.
#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/TVContourFile.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/tv/TVManager.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/contours/tv/frmTVEditMultiContour.h"
#include "components/antenna/antdisp/qvXAntDisp.h"
#include "app/contours/tv/TVReports.h"
#include "app/contours/tv/TVPopArea.h"
#include "app/contours/tv/TVEditor.h"
#include "tests/app/contours/reports/FakeCensus.h"
#include "app/contours/reports/ReportDocument.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/DecimalCommaGuard.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/platform/tools/NadconPair.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace {

TVContourInfo Rec(const char* name, double lat, float dBu, int curve, int tres)
{
    TVContourInfo r;
    r.ID = MakeContourID(QString::fromLatin1(name), 7);
    r.Site = GeoPlace::Nad83(lat, -72);
    r.dBu = dBu;
    r.Curve = static_cast<std::int16_t>(curve);
    r.Tres = static_cast<std::int16_t>(tres);
    r.Color = 255;
    return r;
}

class TVManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetJobHooks();
        ResetDbState();
        ResetContourEngine(true);
        ResetTVContourEngine(true);
        modStationList::ResetForTests();
        contourmgr::ResetForTests();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scoped = std::make_unique<ScopedMsgBoxService>(msg);
        modErrorTrap::SetEndProgramHook([](int) {});
        Globals().gProgramMode = ModeTV;
        auto& e = TVContourEngine();
        for (const char* name : {"Group_1", "Deleted"}) {
            auto g = std::make_shared<TVContourGroup>();
            g->Name = QString::fromLatin1(name);
            e.gTVContourGroups.Add(g, g->Name);
        }
        e.gTVContourGroup = e.gTVContourGroups.Item(1);
        e.terrain.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& r, std::int16_t&) {
            r.fill(0.0f);
            n = 360;
            return true;
        };
        e.host.managerLoaded = [] { return frmTVContour::Instance() != nullptr; };
        e.host.loadStations = [](int row) {
            if (frmTVContour* f = frmTVContour::Instance())
                f->LoadStations(row);
        };
        e.questions.jobCentre = []() -> std::optional<TVJobCentreInput> {
            auto& p = tvmgr::PendingProposal();
            return p ? std::optional<TVJobCentreInput>(p->facility) : std::nullopt;
        };
        DbState().gTVAzimuthDBPath = tmp.filePath(QStringLiteral("none.azm"));
        modStationList::View().JobChan = 30;
        modStationList::View().JobClass = QStringLiteral("Digital TV");
    }
    void TearDown() override
    {
        if (frmTVContour* f = frmTVContour::Instance())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        contourmgr::ModalDriverForTesting() = {};
        contourmgr::ResetForTests();
        modUtilForm::ResetForTests();
        tvmgr::PendingProposal().reset();
        ResetTVContourEngine(true);
        scoped.reset();
        SetSettingsStoreForTesting(nullptr);
        modErrorTrap::SetEndProgramHook({});
        ResetDbState();
    }
    std::shared_ptr<TVContourGroup> Group(const char* name)
    {
        return TVContourEngine().gTVContourGroups.Find(QString::fromLatin1(name));
    }
    // The manager loaded with its first two rows selected, the first current,
    // and "Edit Multiple Contours:" opened on them.
    frmTVEditMultiContour* OpenMultiEditOnTheFirstTwo(frmTVContour*& m)
    {
        m = frmTVContour::Load();
        if (!m)
            return nullptr;
        TVContourIndex() = 1;
        m->MSFlexGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
        return frmTVEditMultiContour::Load();
    }

    // A fresh group of two directional contours, unlike in ERP (100, 80 kW) and rotation (10, 20).
    void AddDirectionalPair()
    {
        // The engine's hooks as SetUp installed them, over an engine emptied of contours.
        const auto host = TVContourEngine().host;
        const auto questions = TVContourEngine().questions;
        const auto terrain = TVContourEngine().terrain;
        ResetTVContourEngine(true);
        TVContourEngine().host = host;
        TVContourEngine().questions = questions;
        TVContourEngine().terrain = terrain;
        for (const char* name : {"Group_1", "Deleted"}) {
            auto g = std::make_shared<TVContourGroup>();
            g->Name = QString::fromLatin1(name);
            TVContourEngine().gTVContourGroups.Add(g, g->Name);
        }
        TVContourEngine().gTVContourGroup = TVContourEngine().gTVContourGroups.Item(1);
        for (const auto& [erp, rot] : {std::pair{100.0f, 10}, std::pair{80.0f, 20}}) {
            TVContourInfo r = Rec("WAAA", erp / 50, 41, TVCurve::kF5090, 2);
            r.ant = QStringLiteral("Edited");
            r.APat.fill(1.0f);
            r.ant_rot = static_cast<std::int16_t>(rot);
            r.mERP = erp;
            r.Chan = 30;
            AddTVContourSite(r);
        }
    }

    // One omni site on channel 30 with a flat 200 m terrain, the manager loaded on it: the
    // editor's box tests start here. Gives back the record as the group holds it.
    TVContourInfo LoadOmniSite(const char* call, float erp)
    {
        modUtilForm::UpdateFormList("frmDispJobMap", "load");
        TVContourInfo r = Rec(call, 1, 41, 2, 2);
        r.ant = QStringLiteral("Omni");
        r.mERP = erp;
        r.Chan = 30;
        r.Radial_HAT.fill(200);
        r.Ant_AMSL = 450;
        AddTVContourSite(r);
        if (!frmTVContour::Load())
            ADD_FAILURE() << "the manager did not load";
        TVContourIndex() = 1;
        TVContourEngine().terrain.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& h,
                                                   std::int16_t&) {
            h.fill(200.0f);
            n = 360;
            return true;
        };
        return TVContourEngine().gTVContours[0];
    }

    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scoped;
};

}  // namespace

TEST_F(TVManagerTest, GridCellTexts)
{
    const std::pair<int, const char*> curves[] = {{0, "F(50:50)"}, {1, "F(50:10)"}, {2, "F(50:90)"}, {5, ""}};
    for (auto [c, want] : curves)
        EXPECT_EQ(tvmgr::CurveLabel(c), want) << c;
    const std::pair<int, const char*> res[] = {{-1, "ERROR"}, {0, "Unknown"}, {1, "NGDC-30"}, {2, "USGS-03"},
                                               {3, "FCC-30"}, {4, ""},        {8, "NED-03"}};
    for (auto [t, want] : res)
        EXPECT_EQ(tvmgr::ResolutionLabel(t), want) << t;
    // 60 dB above 1 uV/m is 1 mV/m.
    EXPECT_EQ(tvmgr::LevelText(60, 1), "1.00");
    EXPECT_EQ(tvmgr::LevelText(41, 0), "41.0");
}

TEST_F(TVManagerTest, GroupNamesAreChecked)
{
    const std::pair<QString, bool> cases[] = {{"1abc", false},          {"a.b", false},
                                              {QString(33, 'x'), false}, {QString(32, 'x'), true},
                                              {"group_1", false},       {"Chan 27's", true},
                                              {"a/b", false}};
    for (const auto& [name, good] : cases)
        EXPECT_EQ(!tvmgr::TVGroupNameProblem(name).has_value(), good) << name.toStdString();
    tvmgr::AddTVGroupBeforeDeleted(QStringLiteral("New"));
    QStringList order;
    for (const auto& e : TVContourEngine().gTVContourGroups)
        order << e.key;
    EXPECT_EQ(order, (QStringList{"Group_1", "New", "Deleted"}));
    EXPECT_TRUE(JobFiles().gJobChanged);
}

TEST_F(TVManagerTest, HighlightAndDeleteMarkTheJobOnlyWhenSomethingChanged)
{
    for (const auto& r : {Rec("A", 1, 41, 2, 2), Rec("B", 2, 41, 2, 2)})
        AddTVContourSite(r);
    JobFiles().gJobChanged = false;
    tvmgr::HighlightDim(1, 1);
    EXPECT_EQ(ContourName(TVContourEngine().gTVContours[0].ID), "A*");
    EXPECT_EQ(TVContourEngine().gTVContours[0].ID.right(7).trimmed(), "000007");   // the key kept
    EXPECT_TRUE(JobFiles().gJobChanged);
    JobFiles().gJobChanged = false;
    tvmgr::DeleteRows(5, 6);   // rows holding no record
    EXPECT_FALSE(JobFiles().gJobChanged);
    tvmgr::DeleteRows(1, 2);
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_EQ(Group("Group_1")->Count(), 0);
    EXPECT_EQ(Group("Deleted")->Count(), 2);
    TVContourEngine().gTVContourGroup = Group("Deleted");
    tvmgr::DeleteRows(1, 1);   // from "Deleted" for good
    EXPECT_EQ(Group("Deleted")->Count(), 1);
}

// A contour's name (a call sign from the station database, or the user's)
// shows in its row with its control and format characters by code and, where
// it needs it, isolated.
TEST_F(TVManagerTest, NamesInRowsShowAsTheyAre)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString name, cell;
    };
    const Case cases[] = {
        {QStringLiteral("\u05E7\u05D5\u05DC-TV"), fsi + QStringLiteral("\u05E7\u05D5\u05DC-TV") + pdi},
        {QStringLiteral("W\u202EVT"), fsi + QStringLiteral("W<U+202E>VT") + pdi},
        {QStringLiteral("WTVA"), QStringLiteral("WTVA")},
    };
    int key = 0;
    for (const Case& c : cases) {
        TVContourInfo r = Rec("X", 1 + key, 60, 2, 2);
        r.ID = MakeContourID(c.name, ++key);
        Group("Group_1")->PutInGroup(r);
    }
    frmTVContour* f = frmTVContour::Load();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->MSFlexGrid1->rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row)
        EXPECT_EQ(f->MSFlexGrid1->item(row, 0)->text(), cases[row].cell) << row;
}

TEST_F(TVManagerTest, WindowShowsTheGroupsAndSwitchesUnits)
{
    EXPECT_EQ(frmTVContour::Load(), nullptr);   // no job open
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (const auto& r : {Rec("A", 1, 60, 2, 2), Rec("B", 2, 74, 5, 4), Rec("C", 3, 41, 1, -1)})
        Group("Group_1")->PutInGroup(r);
    frmTVContour* f = frmTVContour::Load();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TabStrip1->count(), 2);
    EXPECT_EQ(f->TabStrip1->tabText(1), "Deleted");
    auto cell = [f](int row, int col) {
        const QTableWidgetItem* it = f->MSFlexGrid1->item(row, col);
        return it ? it->text() : QString();
    };
    EXPECT_EQ(f->MSFlexGrid1->horizontalHeaderItem(2)->text(), "dBu");
    EXPECT_EQ(cell(0, 0), "A");
    EXPECT_EQ(cell(0, 2), "60.0");
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(cell(1, 3), "");
    EXPECT_EQ(cell(2, 3), "ERROR");
    EXPECT_TRUE(f->MSFlexGrid1->item(0, 0)->font().bold());
    f->optFieldU[1]->click();
    EXPECT_EQ(f->MSFlexGrid1->horizontalHeaderItem(2)->text(), "mV/m");
    EXPECT_EQ(cell(0, 2), "1.00");
    EXPECT_FALSE(f->cmdAll->isEnabled());
    EXPECT_FALSE(f->cmdUserDefined->isEnabled());
    // Esc closes the window and builds nothing.
    f->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f, &esc);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Group("Group_1")->Count(), 3);
}

TEST_F(TVManagerTest, ProposedAddsOneRowPerChosenContour)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    frmTVContour* f = frmTVContour::Load();
    ASSERT_NE(f, nullptr);
    SaveContourSetting(QStringLiteral("Con_TVContours"), QStringLiteral("36"));   // 48 and 41 dBu
    contourmgr::Hooks().siteElevation = [] { return std::optional<std::pair<float, float>>({200.0f, 500.0f}); };
    int dialogs = 0;
    contourmgr::ModalDriverForTesting() = [&](QDialog& d) {
        ++dialogs;
        if (auto* jc = qobject_cast<frmTVContourJCDetails*>(&d)) {
            jc->tbxERP->setText(QStringLiteral("1500"));
            jc->cmdOK_Click();   // refused: above 1000 kW
            EXPECT_TRUE(jc->Result().isEmpty());
            jc->tbxERP->setText(QStringLiteral("100"));
            jc->cmdOK_Click();
        }
    };
    f->cmdAddCenter_Click();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(msg->asked().size(), 1u);   // the refused ERP
    ASSERT_EQ(f->MSFlexGrid1->rowCount(), 2);
    const auto& held = TVContourEngine().gTVContours;
    ASSERT_EQ(held.size(), 2u);
    for (const auto& r : held) {
        EXPECT_EQ(ContourName(r.ID), "*Prop-1");
        EXPECT_EQ(r.mERP, 100.0f);
        EXPECT_EQ(r.Ant_AMSL, 500.0f);
        EXPECT_GT(r.Dist_to_Cont[0], 10.0f);
    }
    EXPECT_EQ(held[0].dBu, 48.0f);
    EXPECT_EQ(held[1].dBu, 41.0f);
    EXPECT_EQ(f->MSFlexGrid1->item(1, 0)->text(), "*Prop-1");
    EXPECT_EQ(f->ProposedContour(), held[0]);
    // Cancel in the site dialog builds nothing.
    contourmgr::Hooks().siteElevation = [] { return std::optional<std::pair<float, float>>(); };
    f->cmdAddCenter_Click();
    EXPECT_EQ(TVContourEngine().gTVContours.size(), 2u);
}

TEST_F(TVManagerTest, ContourTypeDialogStoresItsChoices)
{
    {
        frmTVContourAsk d;
        d.TV_Contours[5]->setChecked(true);
        d.DTVUserDefined[2]->setChecked(true);
        d.tbxUserdBu[1]->setText(QStringLiteral("70"));
        d.optCurve[4]->click();
        d.optProtect[1]->click();
        d.optInterfere[1]->click();
        d.Int_Contours[1]->setChecked(true);
        d.optMask[1]->click();
        d.cmdOK_Click();
    }
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVContours"), "0"), "32");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_DTVUserDefined"), "0"), "4");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_tbxUserdBu1"), "0"), "70");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVCancel"), "x"), "False");
    // UHF, DLP,A,X into DLP,A,X, first adjacent, stringent.
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVInterConts"), "0").toLongLong(),
              4 + 16 + 128 + (1 << 10) + (1 << 21));
    frmTVContourAsk again;
    EXPECT_TRUE(again.TV_Contours[5]->isChecked());
    EXPECT_TRUE(again.optCurve[4]->isChecked());
    EXPECT_TRUE(again.Int_Contours[1]->isChecked());
    again.cmdCancel_Click();
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVCancel"), "x"), "True");
}

// The user-defined levels, typed key by key on a page's box, then OK
// clicked from the first page: a level the curves reach is kept as typed; a
// text that is no level (what the box's keys let through: "", "-", ".",
// a negative, past the curves) is refused naming the page's box, shown on
// its page, and nothing is stored. Cancel keeps nothing typed.
TEST_F(TVManagerTest, ContourTypeLevelsAreTakenAsTypedOrRefusedByName)
{
    struct Case {
        int page;
        const char* typed;
        const char* refusedAs;   // nullptr: taken
        bool cancel = false;
    };
    const Case cases[] = {
        {1, "", "Digital LP, C, Xlator: User Defined dBu"},
        {2, "-", "Analog LP, C, Xlator: User Defined dBu"},
        {0, ".", "Digital TV: User Defined dBu"},
        {1, "-5", "Digital LP, C, Xlator: User Defined dBu"},
        {2, "150.5", "Analog LP, C, Xlator: User Defined dBu"},
        {1, "62.5", nullptr},
        {2, "0", nullptr},
        {0, "150", nullptr},
        {2, "41.25", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("page ") + std::to_string(c.page) + " \"" + c.typed + "\"");
        const QString key = QStringLiteral("Con_tbxUserdBu") + QString::number(c.page);
        SaveContourSetting(key, QStringLiteral("44"));
        msg->Clear();
        frmTVContourAsk d;
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.TabStrip1->setCurrentIndex(c.page);
        QLineEdit* box = d.tbxUserdBu[static_cast<std::size_t>(c.page)];
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        ASSERT_EQ(box->text(), QString::fromLatin1(c.typed));
        // The page's own level ticked: OK with no contour ticked is refused
        // for that alone.
        d.DTVUserDefined[static_cast<std::size_t>(2 * c.page)]->setChecked(true);
        d.TabStrip1->setCurrentIndex(0);
        if (c.refusedAs)
            msg->QueueAnswer(vbOK);
        QTest::mouseClick(c.cancel ? d.cmdCancel : d.cmdOK, Qt::LeftButton);
        if (c.refusedAs) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.contains(QString::fromLatin1(c.refusedAs)))
                << msg->asked()[0].text.toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.TabStrip1->currentIndex(), c.page);
            EXPECT_EQ(ContourSetting(key, "x"), "44");
        } else {
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(ContourSetting(key, "x"), c.cancel ? "44" : c.typed);
        }
    }
}

// The relations open for each protected service and band: analog LP, class A
// and translators on every relation of UHF, the first seven on VHF; digital
// services on co- and first-adjacent channels. A change of band or service
// clears what was chosen.
TEST_F(TVManagerTest, ContourTypeDialogOpensTheRelationsOfTheProtectedService)
{
    struct Case {
        int band, protect;
        int open;   // relations 0 .. open-1 enabled
    };
    const Case cases[] = {{2, 2, 12}, {0, 2, 7}, {1, 2, 7}, {2, 0, 2}, {0, 1, 2}};
    frmTVContourAsk d;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " protected " << c.protect);
        d.Int_Contours[0]->setChecked(true);
        d.optBand[static_cast<std::size_t>(c.band)]->click();
        d.optProtect[static_cast<std::size_t>(c.protect)]->click();
        for (int r = 0; r < 12; ++r) {
            EXPECT_EQ(d.Int_Contours[static_cast<std::size_t>(r)]->isEnabled(), r < c.open) << r;
            EXPECT_FALSE(d.Int_Contours[static_cast<std::size_t>(r)]->isChecked()) << r;
        }
    }
    // UHF, protected ALP,A,X, interferer DLP,A,X, co-channel and N-2, stringent.
    d.optBand[2]->click();
    d.optProtect[2]->click();
    d.optInterfere[1]->click();
    d.Int_Contours[0]->setChecked(true);
    d.Int_Contours[3]->setChecked(true);
    d.optMask[1]->click();
    // Clear All keeps the band, services and mask and unticks the rest.
    d.TV_Contours[7]->setChecked(true);
    d.DTVUserDefined[4]->setChecked(true);
    d.cmdClear_Click();
    EXPECT_FALSE(d.TV_Contours[7]->isChecked());
    EXPECT_FALSE(d.DTVUserDefined[4]->isChecked());
    EXPECT_FALSE(d.Int_Contours[0]->isChecked());
    EXPECT_TRUE(d.optMask[1]->isChecked());
    d.Int_Contours[0]->setChecked(true);
    d.Int_Contours[3]->setChecked(true);
    d.cmdOK_Click();
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVInterConts"), "0").toLongLong(), 2101924);
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVContours"), "x"), "0");
    // Esc is Cancel: only the cancel flag is written.
    frmTVContourAsk esc;
    EXPECT_TRUE(esc.optProtect[2]->isChecked());
    esc.TV_Contours[0]->setChecked(true);
    esc.reject();
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVCancel"), "x"), "True");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_TVContours"), "x"), "0");
}

TEST_F(TVManagerTest, EditorAppliesRecomputesAndCancelLeavesTheGroup)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    TVContourInfo r = Rec("WAAA", 1, 41, 2, 2);
    r.ant = QStringLiteral("Omni");
    r.mERP = 100;
    r.Chan = 70;   // off the table of TV channels: kept as it is
    r.Radial_HAT.fill(200);
    r.Ant_AMSL = 450;
    AddTVContourSite(r);
    frmTVContour* m = frmTVContour::Load();
    ASSERT_NE(m, nullptr);
    TVContourIndex() = 1;
    TVContourEngine().terrain.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& h,
                                               std::int16_t&) {
        h.fill(200.0f);
        n = 360;
        return true;
    };
    frmTVEditContour* e = frmTVEditContour::Load();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(m->MSFlexGrid1->isEnabled());
    EXPECT_EQ(e->tbxAntHAAT->text(), "250.0");
    // OK without a change recomputes nothing.
    e->cmdOK_Click();
    EXPECT_EQ(TVContourEngine().gTVContours[0].Dist_to_Cont[0], 0.0f);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    e = frmTVEditContour::Load();
    ASSERT_NE(e, nullptr);
    e->tbxAntHAAT->setText(QStringLiteral("300"));
    e->tbxdBu->setText(QStringLiteral("48"));
    emit e->tbxdBu->textEdited(QStringLiteral("48"));
    e->cmdApply_Click();
    const TVContourInfo& held = TVContourEngine().gTVContours[0];
    EXPECT_EQ(held.Ant_AMSL, 500.0f);   // 300 m above 200 m average terrain
    EXPECT_EQ(held.dBu, 48.0f);
    EXPECT_EQ(held.Chan, 70);
    EXPECT_GT(held.Dist_to_Cont[0], 1.0f);
    EXPECT_EQ(Group("Group_1")->Records()[0], held);
    EXPECT_EQ(m->MSFlexGrid1->item(0, 2)->text(), "48.0");   // the manager row follows

    // Cancel leaves the group as it was.
    e->tbxdBu->setText(QStringLiteral("30"));
    emit e->tbxdBu->textEdited(QStringLiteral("30"));
    e->cmdCancel_Click();
    EXPECT_EQ(Group("Group_1")->Records()[0].dBu, 48.0f);
    EXPECT_TRUE(m->MSFlexGrid1->isEnabled());
}

// Esc pressed in a box of the TV contour editor or of "Edit Multiple
// Contours" is the window's Cancel: the window goes, the level typed is
// dropped and the manager's grid takes clicks again.
TEST_F(TVManagerTest, EscInABoxOfAnEditingWindowIsItsCancel)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (double lat : {1.0, 2.0}) {
        TVContourInfo r = Rec("WAAA", lat, 41, TVCurve::kF5090, 2);
        r.ant = QStringLiteral("Omni");
        AddTVContourSite(r);
    }
    struct Case {
        const char* window;
        std::function<std::pair<QWidget*, QLineEdit*>()> open;
    };
    const Case cases[] = {
        {"frmTVEditContour",
         [] {
             frmTVEditContour* e = frmTVEditContour::Load();
             return std::pair<QWidget*, QLineEdit*>(e, e ? e->tbxdBu : nullptr);
         }},
        {"frmTVEditMultiContour",
         [] {
             frmTVEditMultiContour* d = frmTVEditMultiContour::Load();
             return std::pair<QWidget*, QLineEdit*>(d, d ? d->tbxdBu : nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        frmTVContour* m = frmTVContour::Load();
        ASSERT_NE(m, nullptr);
        TVContourIndex() = 1;
        m->MSFlexGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
        const auto [w, box] = c.open();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(box, nullptr);
        QPointer<QWidget> window(w);
        w->show();
        EXPECT_FALSE(m->MSFlexGrid1->isEnabled());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("30"));
        QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window && window->isVisible());
        for (const TVContourInfo& r : TVContourEngine().gTVContours)
            EXPECT_EQ(r.dBu, 41.0f);
        EXPECT_TRUE(m->MSFlexGrid1->isEnabled());
    }
}

// The user types into one box of the TV contour editor and presses OK: a
// text the box cannot take is refused by a message naming the box, the
// editor stays on the record and the group keeps it as it was; a number at
// the edge of the box's range is taken as typed.
TEST_F(TVManagerTest, EditorRefusesABadNumberByTheBoxsNameOnOK)
{
    const TVContourInfo before = LoadOmniSite("WAAA", 100);
    ASSERT_NE(frmTVContour::Instance(), nullptr);
    enum Box { Chan, Level, Erp, Haat, Rotation };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {Chan, "", "Channel"},          {Chan, "1", "Channel"},           {Chan, "84", "Channel"},
        {Level, "-5", "Signal Level"},  {Level, "1e309", "Signal Level"}, {Level, "nan", "Signal Level"},
        {Erp, "0", "ERP (kW)"},         {Erp, "99999999", "ERP (kW)"},    {Erp, "", "ERP (kW)"},
        {Haat, "-501", "HAAT"},         {Haat, "", "HAAT"},               {Rotation, "", "Rotation"},
        {Chan, "2", nullptr},           {Erp, "1000", nullptr},           {Level, "0", nullptr},
        // Past a contour's antenna HAAT.
        {Haat, "3000.5", "HAAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        frmTVEditContour* e = frmTVEditContour::Load();
        ASSERT_NE(e, nullptr);
        QLineEdit* box = c.box == Chan ? e->cbxChan : c.box == Level ? e->tbxdBu : c.box == Erp ? e->tbxERP
                         : c.box == Haat ? e->tbxAntHAAT : e->tbxRotation;
        box->setText(QString::fromLatin1(c.text));
        emit box->textEdited(box->text());
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        e->cmdOK_Click();
        const TVContourInfo& held = TVContourEngine().gTVContours[0];
        if (c.named) {
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_TRUE(script->asked().front().text.contains(QLatin1String(c.named)))
                << script->asked().front().text.toStdString();
            EXPECT_EQ(frmTVEditContour::Instance(), e);
            EXPECT_TRUE(e->cmdApply->isEnabled());   // the edit is still pending
            EXPECT_EQ(held, before);
            e->cmdCancel_Click();
        } else {
            EXPECT_TRUE(script->asked().empty());
            const double v = QString::fromLatin1(c.text).toDouble();
            EXPECT_EQ(c.box == Chan ? double(held.Chan) : c.box == Erp ? double(held.mERP) : double(held.dBu), v);
            // The record back as it was for the next case.
            TVContourEngine().gTVContours[0] = before;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each number box of the editor given a text by its keys, one by one, and by a paste of the whole
// text: the box keeps every key ("-5" stays "-5", never 5 with its sign dropped), and OK takes the
// whole text's reading or refuses it by the box's name with the record as it was.
TEST_F(TVManagerTest, TheEditorsBoxesKeepEveryKeyAndOKReadsTheWholeText)
{
    const TVContourInfo before = LoadOmniSite("WAAA", 100);
    ASSERT_NE(frmTVContour::Instance(), nullptr);
    enum Box { Chan, Erp, Haat };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken, as `value`
        double value;
    };
    const Case cases[] = {
        {Erp, "-5", "ERP (kW)", 0},      {Erp, "1000kW", "ERP (kW)", 0}, {Erp, "+5", nullptr, 5},
        {Erp, "1 000", "ERP (kW)", 0},   {Erp, "5 ", nullptr, 5},        {Chan, "1e1", nullptr, 10},
        {Chan, "-24", "Channel", 0},     {Haat, "-5", nullptr, -5},
    };
    for (const bool pasted : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (pasted ? " pasted" : " typed"));
            frmTVEditContour* e = frmTVEditContour::Load();
            ASSERT_NE(e, nullptr);
            QLineEdit* box = c.box == Chan ? e->cbxChan : c.box == Erp ? e->tbxERP : e->tbxAntHAAT;
            box->selectAll();
            const QString text = QString::fromLatin1(c.text);
            if (pasted) {
                QApplication::clipboard()->setText(text);
                box->paste();   // where Ctrl+V and the box's menu's Paste both go
            } else {
                QTest::keyClicks(box, text);
            }
            EXPECT_EQ(box->text(), text);
            auto script = std::make_shared<ScriptedMsgBoxService>();
            ScopedMsgBoxService scoped(script);
            e->cmdOK_Click();
            const TVContourInfo& held = TVContourEngine().gTVContours[0];
            if (c.named) {
                ASSERT_EQ(script->asked().size(), 1u);
                EXPECT_TRUE(script->asked().front().text.contains(QLatin1String(c.named)))
                    << script->asked().front().text.toStdString();
                EXPECT_TRUE(script->asked().front().text.contains(text.trimmed()));
                EXPECT_EQ(held, before);
                e->cmdCancel_Click();
            } else {
                EXPECT_TRUE(script->asked().empty());
                const double v = c.box == Chan ? double(held.Chan) : c.box == Erp ? double(held.mERP)
                                                                                    : double(tvedit::Haat(held));
                EXPECT_NEAR(v, c.value, 1e-3);
                TVContourEngine().gTVContours[0] = before;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    // The manager reads the clipboard for contours to paste: nothing of this test is left there.
    QApplication::clipboard()->clear();
}

// The editor's ERP given "1,5" by its keys and left by Tab, as on a German desktop: the box shows
// "1,5", the text the message names, whatever it held before (the record's 65.400, or a "-5" OK
// had just refused); OK then refuses it and the record keeps its ERP.
TEST_F(TVManagerTest, AnErpTypedWithADecimalCommaStaysInItsBoxAsTyped)
{
    decimalcomma::InstallGuard();   // as the main window installs it
    const TVContourInfo before = LoadOmniSite("WLED", 65.4f);
    ASSERT_NE(frmTVContour::Instance(), nullptr);
    // What the box held before "1,5": the record's own ERP, or a text OK refused first.
    for (const char* first : {"", "-5"}) {
        SCOPED_TRACE(std::string("first ") + first);
        frmTVEditContour* e = frmTVEditContour::Load();
        ASSERT_NE(e, nullptr);
        e->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e->window()));
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        ASSERT_EQ(e->tbxERP->text(), QStringLiteral("65.400"));
        e->tbxERP->setFocus(Qt::TabFocusReason);
        if (*first) {
            QTest::keyClick(e->tbxERP, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e->tbxERP, QString::fromLatin1(first));
            e->cmdOK_Click();
            ASSERT_EQ(script->asked().size(), 1u);
            ASSERT_EQ(e->tbxERP->text(), QString::fromLatin1(first));
        }
        const std::size_t told = script->asked().size();
        e->tbxERP->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e->tbxERP, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e->tbxERP, QStringLiteral("1,5"));
        QTest::keyClick(e->tbxERP, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), e->tbxERP);
        ASSERT_EQ(script->asked().size(), told + 1);
        EXPECT_EQ(script->asked().back().text, DecimalCommaMessage(QStringLiteral("1,5")));
        EXPECT_EQ(e->tbxERP->text(), QStringLiteral("1,5"));
        e->cmdOK_Click();
        ASSERT_EQ(script->asked().size(), told + 2);
        EXPECT_EQ(script->asked().back().text, DecimalCommaMessage(QStringLiteral("1,5")));
        EXPECT_EQ(e->tbxERP->text(), QStringLiteral("1,5"));
        EXPECT_EQ(TVContourEngine().gTVContours[0], before);
        e->cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The job centre's details of a proposed TV facility: OK reads the ERP and,
// for a directional antenna, the rotation, each refused by its caption.
TEST_F(TVManagerTest, JobCentreDetailsRefuseABadNumberByTheBoxsName)
{
    struct Case {
        bool directional;
        const char* erp;
        const char* rotation;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {false, "-5", "0", "ERP (kW)"},    {false, "0", "0", "ERP (kW)"},   {false, "", "0", "ERP (kW)"},
        {false, "1e309", "0", "ERP (kW)"}, {false, "nan", "0", "ERP (kW)"}, {false, "99999999", "0", "ERP (kW)"},
        {true, "15", "", "Rotation"},      {true, "15", "360", "Rotation"}, {false, "1000", "", nullptr},
        {true, "0.001", "359", nullptr},
        // Past the TV engine's largest ERP, which the job centre's proposal refuses too.
        {false, "1000.5", "0", "ERP (kW)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.erp) + " / " + c.rotation);
        frmTVContourJCDetails jc(QStringLiteral("Digital TV"), 30);
        if (c.directional)
            jc.optOmni[0]->click();
        jc.tbxERP->setText(QString::fromLatin1(c.erp));
        jc.txtRotation->setText(QString::fromLatin1(c.rotation));
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        jc.cmdOK_Click();
        if (c.named) {
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_TRUE(script->asked().front().text.contains(QLatin1String(c.named)))
                << script->asked().front().text.toStdString();
            EXPECT_TRUE(jc.Result().isEmpty());
        } else {
            EXPECT_TRUE(script->asked().empty());
            EXPECT_FALSE(jc.Result().isEmpty());
            EXPECT_FLOAT_EQ(jc.f_ERP(), QString::fromLatin1(c.erp).toFloat());
            EXPECT_EQ(jc.AntRot(), c.directional ? QString::fromLatin1(c.rotation).toInt() : 0);
        }
    }
}

TEST_F(TVManagerTest, ContourReportOfATVContour)
{
    TVContourInfo r = Rec("WLED-TV", 44.35, 41, 2, 2);
    r.Chan = 48;
    r.mERP = 108;
    r.ant = QStringLiteral("Omni");
    r.numRads = 360;
    r.Dist_to_Cont.fill(87.5f);
    const ContourReportData d = TVReportDataOf(r);
    EXPECT_EQ(d.name, "WLED-TV");
    EXPECT_EQ(d.curve, 2);
    EXPECT_EQ(d.apat[123], 1.0f);   // omni
    // A printable area of 11520 x 15120 twips, a 4480-twip header and
    // 216-twip rows: 4 column groups of 46 rows, 184 rows a page, so 360
    // radials take two pages.
    const ContourTableLayout l = ContourReportLayout(11520, 15120, 4480, 216, 360);
    EXPECT_EQ(l.groups * l.rows, 184);
    EXPECT_EQ(l.pages, 2);
    ImageReportDocument doc(11520, 15120, 20);
    ASSERT_TRUE(PrintTVContourReport(doc, r));
    EXPECT_GE(doc.Pages().size(), 2u);
    ImageReportDocument polar(11520, 15120, 20);
    EXPECT_TRUE(PrintTVPolarReport(polar, r));
    EXPECT_EQ(polar.Pages().size(), 1u);
}

TEST_F(TVManagerTest, GroupRenameRemoveCopyAndPaste)
{
    AddTVContourSite(Rec("A", 1, 41, 2, 2));
    AddTVContourSite(Rec("B", 2, 41, 2, 2));
    tvmgr::AddTVGroupBeforeDeleted(QStringLiteral("Spare"));
    const auto copies = tvmgr::CopyRows(1, 9);   // rows past the records are not copied
    ASSERT_EQ(copies.size(), 2u);
    auto order = [] {
        QStringList o;
        for (const auto& e : TVContourEngine().gTVContourGroups)
            o << e.key;
        return o;
    };
    EXPECT_THROW(tvmgr::RenameCurrentGroup(QStringLiteral("spare")), std::invalid_argument);
    tvmgr::RenameCurrentGroup(QStringLiteral("Main"));
    EXPECT_EQ(order(), (QStringList{"Main", "Spare", "Deleted"}));
    EXPECT_EQ(TVContourEngine().gTVContourGroup->Count(), 2);
    EXPECT_FALSE(tvmgr::CanRemoveCurrentGroup());   // it holds records
    TVContourEngine().gTVContourGroup = Group("Spare");
    RefreshTVContours();
    JobFiles().gJobChanged = false;
    tvmgr::PasteRows(copies);
    EXPECT_EQ(Group("Spare")->Count(), 2);
    EXPECT_TRUE(JobFiles().gJobChanged);
    TVContourEngine().gTVContourGroup = Group("Deleted");
    EXPECT_FALSE(tvmgr::CanRemoveCurrentGroup());
    tvmgr::AddTVGroupBeforeDeleted(QStringLiteral("Empty"));
    TVContourEngine().gTVContourGroup = Group("Empty");
    ASSERT_TRUE(tvmgr::CanRemoveCurrentGroup());
    tvmgr::RemoveCurrentGroup();
    EXPECT_EQ(order(), (QStringList{"Main", "Spare", "Deleted"}));
    EXPECT_EQ(TVContourEngine().gTVContourGroup->Name, "Main");
}

TEST_F(TVManagerTest, WindowGroupAndDeleteCommandsKeepTheTVPromptsAndRules)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    AddTVContourSite(Rec("A", 1, 41, 2, 2));
    AddTVContourSite(Rec("B", 2, 48, 1, 1));
    frmTVContour* f = frmTVContour::Load();
    ASSERT_NE(f, nullptr);
    struct Asked {
        QString title, def;
    };
    std::vector<Asked> asked;
    std::deque<QString> answers;
    contourmgr::Hooks().inputBox = [&](const QString&, const QString& title, const QString& def) {
        asked.push_back({title, def});
        const QString a = answers.front();
        answers.pop_front();
        return std::optional<QString>(a);
    };
    auto tabs = [f] {
        QStringList t;
        for (int i = 0; i < f->TabStrip1->count(); ++i)
            t << f->TabStrip1->tabText(i);
        return t;
    };
    // A taken name is an error here, and no name is proposed.
    answers = {QStringLiteral("group_1"), QStringLiteral("Spare")};
    f->mnuGroupAdd_Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Add Contour Group:");
    EXPECT_EQ(asked[0].def, "");
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, "That Group already exists.");
    EXPECT_EQ(msg->asked()[0].buttons & vbCritical, vbCritical);
    f->mnuGroupAdd_Click();
    EXPECT_EQ(tabs(), (QStringList{"Group_1", "Spare", "Deleted"}));
    // The group's own name says nothing; a change of letter case alone is allowed.
    answers = {QStringLiteral("Group_1"), QStringLiteral("GROUP_1")};
    f->mnuGroupRename_Click();
    EXPECT_EQ(msg->asked().size(), 1u);
    f->mnuGroupRename_Click();
    EXPECT_EQ(tabs(), (QStringList{"GROUP_1", "Spare", "Deleted"}));
    // The second row moves to "Deleted"; there a cancelled delete leaves the job as it was.
    f->MSFlexGrid1->selectRow(1);
    TVContourIndex() = 2;
    f->mnuContourDelete_Click();
    ASSERT_EQ(Group("Deleted")->Count(), 1);
    EXPECT_EQ(ContourName(Group("Deleted")->Records()[0].ID), "B");
    f->TabStrip1->setCurrentIndex(2);
    EXPECT_EQ(TVContourEngine().gTVContourGroup->Name, "Deleted");
    f->MSFlexGrid1->selectRow(0);
    JobFiles().gJobChanged = false;
    msg->QueueAnswer(vbCancel);
    f->mnuContourDelete_Click();
    ASSERT_EQ(msg->asked().size(), 2u);
    EXPECT_EQ(msg->asked()[1].text, "Delete Contours?");
    EXPECT_EQ(msg->asked()[1].buttons & vbQuestion, vbQuestion);
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_EQ(Group("Deleted")->Count(), 1);
    answers = {QStringLiteral("Bin")};
    f->mnuGroupRename_Click();
    EXPECT_EQ(msg->asked().back().text, "The Deleted group keeps its name.");
    EXPECT_EQ(tabs(), (QStringList{"GROUP_1", "Spare", "Deleted"}));
}

TEST_F(TVManagerTest, PopAreaTabAreaAndOverlapWithTheOtherContoursOfTheGroup)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_SpreadCensusData"),
                       QStringLiteral("0"));
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_HRCensusData"),
                       QStringLiteral("1"));
    auto circle = [](const char* name, double lat, double lon, int chan) {
        TVContourInfo r = Rec(name, lat, 41, 2, 2);
        r.Site = GeoPlace::Nad83(lat, lon);
        r.Chan = static_cast<std::int16_t>(chan);
        r.numRads = 360;
        r.Dist_to_Cont.fill(30.0f);
        return r;
    };
    const TVContourInfo a = circle("WAAA", 41, -72, 20);
    AddTVContourSite(a);
    AddTVContourSite(circle("WAAA", 41, -72, 21));            // the same ID: never offered
    AddTVContourSite(circle("WBBB", 41 + 40 / 111.195, -72, 22));   // 40 km north
    AddTVContourSite(circle("WCCC", 43, -72, 23));            // far away
    ASSERT_EQ(TVContourEngine().gTVContours.size(), 4u);

    const auto choices = tvpop::OverlapChoices(TVContourEngine().gTVContours, a.ID);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].text, "WBBB - Channel: 22");
    EXPECT_EQ(choices[1].text, "WCCC - Channel: 23");

    frmTVContour* m = frmTVContour::Load();
    ASSERT_NE(m, nullptr);
    TVContourIndex() = 1;
    frmTVEditContour* e = frmTVEditContour::Load();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->PopAreaLoaded());
    e->tbsOptions->setCurrentIndex(1);
    ASSERT_TRUE(e->PopAreaLoaded());
    // A 30 km circle: pi r^2 = 2827.4 km^2, measured on the WGS-84 ellipsoid
    // its 73.208 points lie on: at 41 N the 73.208 km per degree against the
    // ellipsoid's make it 0.999989 of that, and the 360-sided outline
    // sin(1°)/(pi/180) = 0.999949: 2827.26 km^2.
    EXPECT_NEAR(tvpop::AreaKm2(a), 2827.26, 0.3);
    EXPECT_EQ(e->lblArea->text(), FormatAreaKm2(tvpop::AreaKm2(a)));
    EXPECT_EQ(e->lblPopCount->text(), "[n/a]");   // no census installed
    ASSERT_EQ(e->cbxOverlap->count(), 3);
    EXPECT_EQ(e->cbxOverlap->itemText(0), "");

    // Two 30 km circles 40 km apart share a lens of
    // 2 r^2 acos(d / 2r) - (d / 2) sqrt(4 r^2 - d^2) = 619.5 km^2.
    e->cbxOverlap_Click(1);
    const QString area = e->lblOLArea->text();
    ASSERT_TRUE(area.endsWith(QStringLiteral(" km\u00B2"))) << area.toStdString();
    EXPECT_NEAR(QString(area).remove(QLatin1Char(',')).section(QLatin1Char(' '), 0, 0).toDouble(), 619.5, 6.0);
    EXPECT_EQ(e->lblOLPopCount->text(), "[n/a]");
    e->cbxOverlap_Click(2);
    EXPECT_EQ(e->lblOLArea->text(), "No Overlap");
    EXPECT_EQ(e->lblOLPopCount->text(), "");
    e->cbxOverlap_Click(0);
    EXPECT_EQ(e->lblOLArea->text(), "");

    // Filling again rebuilds the list from scratch.
    e->LoadPopAreaTab();
    EXPECT_EQ(e->cbxOverlap->count(), 3);
    EXPECT_EQ(e->lblOLArea->text(), "");
    // Export... waits for pending changes.
    e->tbxdBu->setText(QStringLiteral("48"));
    emit e->tbxdBu->textEdited(QStringLiteral("48"));
    EXPECT_FALSE(e->cmdExportChoose->isEnabled());
    EXPECT_FALSE(e->cmdExportContour->isEnabled());
    e->close();
}

// A 100 kW omni UHF station 300 m above flat terrain: the selected-contour
// report counts the record as it is, the coverage reports recompute copies at
// 70, 60 and 54 dBu on F(50,50), each with its own blocks; the Pop/Area page
// shows the spread and block counts of the same census.
TEST_F(TVManagerTest, CensusCountsOfTheContourUnderEditAndItsCoverageContours)
{
    using fakecensus::Counts;
    using fakecensus::NorthOf;
    auto census = std::make_shared<fakecensus::BlockCensus>();
    SetPopulationSource(census);
    TVContourInfo r = Rec("WAAA", 41, 41, TVCurve::kF5090, 2);
    r.ant = QStringLiteral("Omni");
    r.mERP = 100;
    r.Chan = 30;
    r.numRads = 360;
    r.Ant_AMSL = 300;
    r.Radial_HAT.fill(0.0f);
    r.Dist_to_Cont.fill(10.0f);
    auto at = [&](float level) {
        TVContourInfo c = r;
        c.Curve = TVCurve::kF5050;
        c.dBu = level;
        Proc_DistToContour(false, c);
        return c.Dist_to_Cont[0];
    };
    const float d70 = at(70), d60 = at(60), d54 = at(54);
    ASSERT_GT(d70, 12);
    ASSERT_GT(d60 - d70, 4);
    ASSERT_GT(d54 - d60, 4);
    census->blocks = {{NorthOf(41, 5), -72, Counts({{0, 7}, {1, 3}})},
                      {NorthOf(41, d70 - 2), -72, Counts({{0, 1}})},
                      {NorthOf(41, d70 + 2), -72, Counts({{0, 10}})},
                      {NorthOf(41, d60 + 2), -72, Counts({{0, 100}})},
                      {NorthOf(41, d54 + 2), -72, Counts({{0, 1000}})}};
    census->grid.people = {{41, -72, 300}, {NorthOf(41, 20), -72, 12}};

    const TVContourInfo before = r;
    const CensusReportData sel = TVCensusReportDataOf(r, CensusReportKind::SelectedSummary);
    ASSERT_EQ(sel.counts.size(), 1u);
    ASSERT_TRUE(sel.counts[0].sums);
    EXPECT_EQ((*sel.counts[0].sums)[0], 7);
    EXPECT_EQ((*sel.counts[0].sums)[1], 3);
    EXPECT_EQ(sel.counts[0].spread, 300);
    EXPECT_EQ(sel.header.name, "WAAA");

    const CensusReportData cov = TVCensusReportDataOf(r, CensusReportKind::CoverageDetail);
    ASSERT_EQ(cov.counts.size(), 3u);
    const long long expected[3] = {8, 18, 118};
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(cov.counts[k].sums) << k;
        EXPECT_EQ((*cov.counts[k].sums)[0], expected[k]) << k;
    }
    EXPECT_EQ(r, before);   // the record under edit is left as it was

    ImageReportDocument doc(11520, 15120, 20);
    EXPECT_TRUE(PrintTVCensusReport(doc, r, CensusReportKind::SelectedSummary));
    EXPECT_EQ(doc.Pages().size(), 1u);

    // The Pop/Area page: spread count, then the block count in brackets.
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_HRCensusData"),
                       QStringLiteral("1"));
    EXPECT_EQ(tvpop::PopCountText(r, true, true), "300 - [7]");
    r.Dist_to_Cont.fill(25.0f);
    EXPECT_EQ(tvpop::PopCountText(r, true, false), "312");

    // "Display All Population." off: the chosen categories of the P4 records
    // inside (1 Hispanic or Latino, 4..10 by race), marked apart.
    r.Dist_to_Cont.fill(10.0f);
    census->blocks[0].counts.Counts[4] = 2;
    census->blocks[0].counts.Counts[10] = 5;
    census->blocks[0].counts.Counts[2] = 40;   // not a category of the count
    struct CategoryCase {
        const char* all;
        const char* hispanic;
        const char* mixed;
        const char* text;
    };
    const CategoryCase cases[] = {{"True", "1", "1", "300 - [7]"},
                                  {"False", "1", "1", "300 - **[10]**"},
                                  {"False", "0", "1", "300 - **[7]**"},
                                  {"False", "0", "0.4", "300 - **[2]**"},
                                  {"False", "1.2", "1", "300 - **[10]**"}};
    for (const CategoryCase& c : cases) {
        store->SaveSetting(Globals().AppTitle, QStringLiteral("CensusBlock"), QStringLiteral("0"),
                           QString::fromLatin1(c.all));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("CensusBlock"), QStringLiteral("1"),
                           QString::fromLatin1(c.hispanic));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("CensusBlock"), QStringLiteral("10"),
                           QString::fromLatin1(c.mixed));
        EXPECT_EQ(tvpop::PopCountText(r, true, true), QString::fromLatin1(c.text)) << c.all << c.hispanic << c.mixed;
    }
    EXPECT_EQ(tvpop::PopCountText(r, false, true), "**[10]**");
    EXPECT_EQ(tvpop::PopCountText(r, true, false), "300");
    store->SaveSetting(Globals().AppTitle, QStringLiteral("CensusBlock"), QStringLiteral("0"), QStringLiteral("True"));
    census->blocks[0].counts = Counts({{0, 7}, {1, 3}});

    // The report header: the population lines the options ask for, the site
    // elevation as stored (unknown prints as -999.0) and the site in the map's datum.
    r.Dist_to_Cont.fill(10.0f);
    r.Site_AMSL = -999;
    const ContourReportData h = TVReportDataOf(r);
    EXPECT_TRUE(h.showSpreadPop);
    EXPECT_EQ(h.spreadPop, 300);
    EXPECT_TRUE(h.showBlockPop);
    EXPECT_EQ(h.blockPop, 7);
    EXPECT_EQ(h.siteHatM, -999.0f);
    EXPECT_EQ(h.haatM, 300.0f);
    EXPECT_EQ(h.datum, "NAD-83");
    EXPECT_EQ(h.lat, 41.0);
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"), QStringLiteral("NAD-27"));
    const ContourReportData h27 = TVReportDataOf(r);
    double lon27 = 0, lat27 = 0;
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), r.Site.Lon(), r.Site.Lat(), lon27, lat27));
    EXPECT_EQ(h27.datum, "NAD-27");
    EXPECT_DOUBLE_EQ(h27.lat, lat27);
    EXPECT_DOUBLE_EQ(h27.lon, lon27);
    EXPECT_NE(h27.lat, 41.0);
    SetPopulationSource(nullptr);
}

TEST_F(TVManagerTest, EditMultipleContoursWritesTheTickedFieldsIntoTheSelection)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (double lat : {1.0, 2.0, 3.0}) {
        TVContourInfo r = Rec("WAAA", lat, 41, TVCurve::kF5090, 2);
        r.ant = QStringLiteral("Omni");
        r.mERP = 100;
        r.Chan = 30;
        r.Radial_HAT.fill(200);
        r.Ant_AMSL = 450;
        AddTVContourSite(r);
    }
    frmTVContour* m = nullptr;
    frmTVEditMultiContour* d = OpenMultiEditOnTheFirstTwo(m);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(m->MSFlexGrid1->isEnabled());
    EXPECT_FALSE(d->cmdApply->isEnabled());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(d->Checked[static_cast<std::size_t>(i)]->isChecked()) << i;
    EXPECT_TRUE(d->optPattern[0]->isChecked());
    EXPECT_FALSE(d->tbxRotation->isEnabled());
    EXPECT_EQ(d->tbxdBu->text(), "41");

    // Typing ticks a group; clearing the text unticks it again, and the
    // emptied box is refused by name, not dropped, until it holds a number.
    d->tbxERP->setText(QStringLiteral("50"));
    EXPECT_TRUE(d->Checked[2]->isChecked());
    EXPECT_TRUE(d->cmdApply->isEnabled());
    d->tbxERP->setText(QString());
    EXPECT_FALSE(d->Checked[2]->isChecked());
    EXPECT_FALSE(d->cmdApply->isEnabled());
    {
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        d->cmdOK_Click();
        ASSERT_EQ(script->asked().size(), 1u);
        EXPECT_TRUE(script->asked().front().text.startsWith(QLatin1String("ERP (kW) is empty")));
        EXPECT_TRUE(TVContourEngine().gTVMultiEditResult.isEmpty());   // nothing applied
    }
    d->tbxERP->setText(QStringLiteral("100"));
    d->Checked[2]->setChecked(false);

    // 70 dBu shown in mV/m is 3.16; typing 3.16 mV/m is 20 log10(3160) dBu.
    d->tbxdBu->setText(QStringLiteral("70"));
    d->optSig[1]->click();
    EXPECT_EQ(d->tbxdBu->text(), "3.16");
    EXPECT_NEAR(d->EditRecord().dBu, 70.0, 0.01);
    d->tbxdBu->setText(QStringLiteral("3.16"));
    EXPECT_NEAR(d->EditRecord().dBu, 20 * std::log10(3160.0), 0.01);
    d->Checked[4]->setChecked(false);

    // Only the colour: written into the two selected rows, nothing recomputed.
    d->SetColor(TVRgb(0, 255, 0));
    d->cmdApply_Click();
    const auto& shown = TVContourEngine().gTVContours;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Color, TVRgb(0, 255, 0));
    EXPECT_EQ(shown[1].Color, TVRgb(0, 255, 0));
    EXPECT_EQ(shown[2].Color, 255);
    EXPECT_EQ(shown[0].Dist_to_Cont[0], 0.0f);
    EXPECT_FALSE(d->Checked[3]->isChecked());
    EXPECT_FALSE(d->cmdApply->isEnabled());

    // The curve and a new name: both rows recomputed, each keeping its key.
    d->optCurve[0]->click();
    d->tbxID->setText(QStringLiteral("WNEW"));
    d->cmdApply_Click();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i].Curve, TVCurve::kF5050) << i;
        EXPECT_GT(shown[i].Dist_to_Cont[0], 1.0f) << i;
        EXPECT_EQ(shown[i].ID, MakeContourID(QStringLiteral("WNEW"), 7)) << i;
        EXPECT_EQ(Group("Group_1")->Records()[i], shown[i]) << i;
    }
    EXPECT_EQ(shown[2].Curve, TVCurve::kF5090);
    EXPECT_EQ(ContourName(shown[2].ID), "WAAA");

    // Cancel keeps what was applied and gives the grid back.
    d->cmdCancel_Click();
    EXPECT_EQ(TVContourEngine().gTVMultiEditResult, "Cancel");
    EXPECT_EQ(shown[0].Curve, TVCurve::kF5050);
    EXPECT_TRUE(m->MSFlexGrid1->isEnabled());
}

// A number typed into a box and given back to what it showed is no edit:
// its group is unticked again, and Apply of another group leaves the
// selection's powers and levels as they were (nothing recomputed). A group
// the user ticked by hand stays ticked when its box is given back.
TEST_F(TVManagerTest, EditMultipleContoursTakesATextGivenBackAsNoEdit)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (const auto& [erp, level] : {std::pair{100.0f, 41.0f}, std::pair{80.0f, 47.0f}}) {
        TVContourInfo r = Rec("WAAA", erp / 50, level, TVCurve::kF5090, 2);
        r.ant = QStringLiteral("Omni");
        r.mERP = erp;
        r.Chan = 30;
        AddTVContourSite(r);
    }
    frmTVContour* m = nullptr;
    frmTVEditMultiContour* d = OpenMultiEditOnTheFirstTwo(m);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->tbxERP->text(), "100");
    ASSERT_EQ(d->tbxdBu->text(), "41");
    d->tbxERP->setText(QStringLiteral("50"));
    d->tbxdBu->setText(QStringLiteral("45"));
    EXPECT_TRUE(d->cmdApply->isEnabled());
    d->tbxERP->setText(QStringLiteral("100"));
    d->tbxdBu->setText(QStringLiteral("41"));
    EXPECT_FALSE(d->Checked[2]->isChecked());
    EXPECT_FALSE(d->Checked[4]->isChecked());
    EXPECT_FALSE(d->cmdApply->isEnabled());
    // Ticked by hand, then typed into and given back: still ticked.
    d->Checked[1]->click();
    d->tbxAdj->setText(QStringLiteral("x"));
    emit d->tbxAdj->textEdited(d->tbxAdj->text());
    d->tbxAdj->clear();
    emit d->tbxAdj->textEdited(d->tbxAdj->text());
    EXPECT_TRUE(d->Checked[1]->isChecked());
    d->Checked[1]->click();

    d->SetColor(TVRgb(0, 0, 9));
    d->cmdOK_Click();
    const auto& shown = TVContourEngine().gTVContours;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Color, TVRgb(0, 0, 9));
    EXPECT_EQ(shown[1].Color, TVRgb(0, 0, 9));
    EXPECT_FLOAT_EQ(shown[0].mERP, 100.0f);
    EXPECT_FLOAT_EQ(shown[1].mERP, 80.0f);
    EXPECT_FLOAT_EQ(shown[1].dBu, 47.0f);
    EXPECT_EQ(shown[1].Dist_to_Cont[0], 0.0f);
}

// A level box that stops holding a number while it is typed (a decimal
// comma, a sign alone) takes the level out of the edit; Apply refuses it by
// the box's name and writes nothing, and once the box shows its level again
// Apply writes the other ticked fields and leaves every level as it was.
TEST_F(TVManagerTest, EditMultipleContoursLeavesALevelThatIsNoNumber)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (double lat : {1.0, 2.0}) {
        TVContourInfo r = Rec("WAAA", lat, 41, TVCurve::kF5090, 2);
        r.ant = QStringLiteral("Omni");
        AddTVContourSite(r);
    }
    frmTVContour* m = frmTVContour::Load();
    ASSERT_NE(m, nullptr);
    TVContourIndex() = 1;
    m->MSFlexGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    frmTVEditMultiContour* d = frmTVEditMultiContour::Load();
    ASSERT_NE(d, nullptr);
    // Each typed key by key; the first keys of "6,5" and "47," are numbers.
    for (const char* typed : {"6,5", "-", "47,"}) {
        SCOPED_TRACE(typed);
        const QString text = QString::fromLatin1(typed);
        for (qsizetype i = 1; i <= text.size(); ++i)
            d->tbxdBu->setText(text.left(i));
        EXPECT_FALSE(d->Checked[4]->isChecked());
        EXPECT_FALSE(d->cmdApply->isEnabled());
    }
    d->SetColor(TVRgb(0, 255, 0));
    const auto& shown = TVContourEngine().gTVContours;
    ASSERT_EQ(shown.size(), 2u);
    {
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        d->cmdApply_Click();
        ASSERT_EQ(script->asked().size(), 1u);   // "47," is refused by the one decimal-comma message
        for (const TVContourInfo& r : shown)
            EXPECT_EQ(r.Color, 255);
    }
    d->tbxdBu->setText(QStringLiteral("41"));
    d->Checked[4]->setChecked(false);
    d->cmdApply_Click();
    for (const TVContourInfo& r : shown) {
        EXPECT_EQ(r.Color, TVRgb(0, 255, 0));
        EXPECT_FLOAT_EQ(r.dBu, 41.0f);
    }
    d->cmdCancel_Click();
}

// The ERP and the rotation of a multiple edit are read whole at OK and at Apply: a text that is
// not one number is refused by its box's name and nothing is written into the selection; one
// number, with a "+" or blanks round it, is written into every selected contour.
TEST_F(TVManagerTest, EditMultipleContoursRefusesAnErpOrRotationThatIsNotOneNumberByName)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    enum Box { Erp, Rotation };
    enum Press { OK, Apply };
    struct Case {
        Box box;
        const char* typed;
        const char* named;   // nullptr: taken; "": the decimal comma's own words
    };
    const Case cases[] = {
        {Erp, "12abc", "ERP (kW)"},      {Erp, "2OOO", "ERP (kW)"},      {Erp, "1e-400", "ERP (kW)"},
        {Erp, "1,5", ""},                {Erp, "", "ERP (kW)"},          {Erp, "+95", nullptr},
        {Erp, " \t95", nullptr},         {Rotation, "12abc", "Rotation"}, {Rotation, "2OOO", "Rotation"},
        {Rotation, "1e-400", "Rotation"}, {Rotation, "1,5", ""},          {Rotation, "", "Rotation"},
        {Rotation, "+95", nullptr},       {Rotation, " \t95", nullptr},
    };
    for (const Press press : {OK, Apply})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(press == OK ? "OK " : "Apply ") + (c.box == Erp ? "ERP " : "rotation ") + c.typed);
            AddDirectionalPair();
            frmTVContour* m = nullptr;
            frmTVEditMultiContour* d = OpenMultiEditOnTheFirstTwo(m);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->tbxRotation->isEnabled());
            QLineEdit* box = c.box == Erp ? d->tbxERP : d->tbxRotation;
            box->setText(QString::fromLatin1(c.typed));
            emit box->textEdited(box->text());
            d->SetColor(TVRgb(0, 0, 9));   // something for Apply to write in any case
            auto script = std::make_shared<ScriptedMsgBoxService>();
            {
                ScopedMsgBoxService scoped(script);
                if (press == OK)
                    d->cmdOK->click();
                else
                    d->cmdApply->click();
            }
            const auto& shown = TVContourEngine().gTVContours;
            ASSERT_EQ(shown.size(), 2u);
            if (c.named) {
                ASSERT_EQ(script->asked().size(), 1u);
                if (*c.named) {
                    EXPECT_TRUE(script->asked().front().text.startsWith(QLatin1String(c.named)))
                        << script->asked().front().text.toStdString();
                }
                EXPECT_EQ(frmTVEditMultiContour::Instance(), d);
                EXPECT_FLOAT_EQ(shown[0].mERP, 100.0f);
                EXPECT_FLOAT_EQ(shown[1].mERP, 80.0f);
                EXPECT_EQ(shown[0].ant_rot, 10);
                EXPECT_EQ(shown[1].ant_rot, 20);
                EXPECT_EQ(shown[1].Color, 255);   // nothing written
            } else {
                EXPECT_TRUE(script->asked().empty()) << script->asked().front().text.toStdString();
                for (std::size_t i = 0; i < 2; ++i) {
                    EXPECT_EQ(shown[i].Color, TVRgb(0, 0, 9)) << i;
                    if (c.box == Erp) {
                        EXPECT_FLOAT_EQ(shown[i].mERP, 95.0f) << i;
                    } else {
                        EXPECT_EQ(shown[i].ant_rot, 95) << i;
                    }
                }
            }
            if (frmTVEditMultiContour* open = frmTVEditMultiContour::Instance())
                open->cmdCancel_Click();
            m->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// A number box of a multiple edit that stops holding one number while it is typed leaves the
// sample as it was: the pattern editor is handed the sample's ERP and rotation, never 0 for
// "12abc", and a pattern chosen then shows the sample's ERP again, so OK writes the pattern and
// no ERP the user never typed (before, "0" came back into the box and OK refused it).
TEST_F(TVManagerTest, EditMultipleContoursKeepsTheSampleWhereABoxIsNotOneNumber)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (const char* typed : {"12abc", "2OOO", "1e-400", "1,5"}) {
        SCOPED_TRACE(typed);
        AddDirectionalPair();
        frmTVContour* m = nullptr;
        frmTVEditMultiContour* d = OpenMultiEditOnTheFirstTwo(m);
        ASSERT_NE(d, nullptr);
        for (QLineEdit* box : {d->tbxERP, d->tbxRotation}) {
            box->setText(QString::fromLatin1(typed));
            emit box->textEdited(box->text());
        }
        EXPECT_FLOAT_EQ(d->EditRecord().mERP, 100.0f);
        EXPECT_EQ(d->EditRecord().ant_rot, 10);
        FMContourInfo handed;
        contourmgr::Hooks().editAntPattern = [&]() -> std::optional<contourmgr::AntEditResult> {
            handed = contourmgr::gPatternContour();
            contourmgr::AntEditResult chosen;
            chosen.ant = QStringLiteral("FCC Pattern #12");
            chosen.APat.fill(0.5f);
            chosen.ant_rot = 30;
            return chosen;
        };
        d->cmdBrowse_Click();
        contourmgr::Hooks().editAntPattern = nullptr;
        EXPECT_FLOAT_EQ(handed.mERP, 100.0f);
        EXPECT_EQ(handed.ant_rot, 10);
        EXPECT_EQ(d->tbxERP->text(), "100");
        auto script = std::make_shared<ScriptedMsgBoxService>();
        {
            ScopedMsgBoxService scoped(script);
            d->cmdOK->click();
        }
        EXPECT_TRUE(script->asked().empty()) << script->asked().front().text.toStdString();
        const auto& shown = TVContourEngine().gTVContours;
        ASSERT_EQ(shown.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(shown[i].ant, "FCC Pattern #12") << i;
            EXPECT_EQ(shown[i].ant_rot, 30) << i;
        }
        EXPECT_FLOAT_EQ(shown[0].mERP, 100.0f);
        EXPECT_FLOAT_EQ(shown[1].mERP, 80.0f);
        if (frmTVEditMultiContour* open = frmTVEditMultiContour::Instance())
            open->cmdCancel_Click();
        m->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TVManagerTest, EditMultipleContoursBrowsesForAPatternAndListsTheTerrain)
{
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (double lat : {1.0, 2.0}) {
        TVContourInfo r = Rec("WAAA", lat, 41, TVCurve::kF5090, 2);
        r.ant = QStringLiteral("Omni");
        r.mERP = 100;
        r.Chan = 30;
        r.Radial_HAT.fill(200);
        r.Ant_AMSL = 450;
        AddTVContourSite(r);
    }
    frmTVContour* m = frmTVContour::Load();
    ASSERT_NE(m, nullptr);
    TVContourIndex() = 1;
    m->MSFlexGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    frmTVEditMultiContour* d = frmTVEditMultiContour::Load();
    ASSERT_NE(d, nullptr);
    // An omni sample: no browsing, no rotation, no pattern shown.
    EXPECT_FALSE(d->cmdBrowse->isEnabled());
    EXPECT_TRUE(d->qvXAntDisp1->isHidden());
    // Four terrain entries; one without data changes nothing.
    ASSERT_EQ(d->cboTRes->count(), 4);
    for (int i = 0; i < 4; ++i)
        if (d->cboTRes->itemText(i).startsWith(QStringLiteral("No ")))
            d->cboTRes_Change(i);
    EXPECT_FALSE(d->Checked[6]->isChecked());

    d->optPattern[1]->click();
    EXPECT_TRUE(d->cmdBrowse->isEnabled());
    d->Checked[7]->setChecked(false);
    int rescaled = 0;
    TVContourEngine().host.rescaleMap = [&] { ++rescaled; };
    // The pattern editor cancelled: nothing ticked; accepted: its pattern.
    std::optional<contourmgr::AntEditResult> answer;
    QString caller;
    Globals().gCallingForm = QStringLiteral("frmMain");
    contourmgr::Hooks().editAntPattern = [&] {
        caller = Globals().gCallingForm;
        return answer;
    };
    d->cmdBrowse_Click();
    EXPECT_FALSE(d->Checked[7]->isChecked());
    // The pattern editor knows its caller by name; the name is put back.
    EXPECT_EQ(caller, QStringLiteral("frmTVEditContour"));
    EXPECT_EQ(Globals().gCallingForm, QStringLiteral("frmMain"));
    answer = contourmgr::AntEditResult{};
    answer->ant = QStringLiteral("FCC Pattern #12");
    answer->APat.fill(0.5f);
    answer->ant_rot = 30;
    d->cmdBrowse_Click();
    EXPECT_EQ(rescaled, 2);
    EXPECT_TRUE(d->Checked[7]->isChecked());
    EXPECT_EQ(d->tbxRotation->text(), "30");
    d->cmdApply_Click();
    const auto& shown = TVContourEngine().gTVContours;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i].ant, "FCC Pattern #12") << i;
        EXPECT_EQ(shown[i].ant_rot, 30) << i;
        EXPECT_EQ(shown[i].APat[200], 0.5f) << i;
        EXPECT_GT(shown[i].Dist_to_Cont[0], 1.0f) << i;
    }
    contourmgr::Hooks().editAntPattern = nullptr;
    TVContourEngine().host.rescaleMap = nullptr;
    d->cmdCancel_Click();
}

// The editor's step into the record refuses an ERP past the TV engine's and a
// HAAT past a contour's by name, leaving the record as it was; at the bounds
// the antenna is put there above the average terrain.
TEST_F(TVManagerTest, TheEditorsStepRefusesAnErpOrHaatPastItsRangeByName)
{
    TVContourInfo r = Rec("WAAA", 1, 41, 2, 2);
    r.mERP = 100;
    r.Radial_HAT.fill(200);
    r.Ant_AMSL = 450;
    struct Case {
        float erpKw, haat_m;
        const char* said;   // nullptr: taken
    };
    const Case cases[] = {
        {1000, 3000, nullptr},
        {0.001f, -500, nullptr},
        {1000.5f, 100, "The ERP must be above 0 and at most 1000 kW."},
        {50, 3000.5f, "The antenna HAAT (m) 3000.5 is not a number from -500 to 3000."},
        {50, -500.5f, "The antenna HAAT (m) -500.5 is not a number from -500 to 3000."},
        {50, 99999, "The antenna HAAT (m) 99999 is not a number from -500 to 3000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.erpKw) + " / " + std::to_string(c.haat_m));
        tvedit::Fields f = tvedit::FieldsOf(r);
        f.erpKw = c.erpKw;
        f.haat_m = c.haat_m;
        TVContourInfo next = r;
        const std::optional<QString> why = tvedit::Apply(f, next);
        if (!c.said) {
            EXPECT_FALSE(why) << why->toStdString();
            EXPECT_FLOAT_EQ(next.Ant_AMSL, 200 + c.haat_m);
            EXPECT_FLOAT_EQ(next.mERP, c.erpKw);
            continue;
        }
        ASSERT_TRUE(why);
        EXPECT_EQ(*why, QString::fromLatin1(c.said));
        EXPECT_FLOAT_EQ(next.Ant_AMSL, 450);
    }
}

TEST_F(TVManagerTest, AntennaAndTerrainChoicesMarkTheEditPending)
{
    // Terrain: the stored database gives back the stored ground, another one
    // leaves it unknown, a reader without data changes nothing.
    TVContourInfo stored = Rec("WAAA", 1, 41, 2, 3);
    stored.Site_AMSL = 212;
    TVContourInfo work = stored;
    EXPECT_TRUE(tvedit::ChooseTerrain(work, stored, 2));
    EXPECT_EQ(work.Tres, 2);
    EXPECT_EQ(work.Site_AMSL, -999.0f);
    EXPECT_TRUE(tvedit::ChooseTerrain(work, stored, 3));
    EXPECT_EQ(work.Site_AMSL, 212.0f);
    EXPECT_FALSE(tvedit::ChooseTerrain(work, stored, 0));
    EXPECT_EQ(work.Tres, 3);

    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    TVContourInfo r = Rec("WAAA", 1, 41, 2, 2);
    r.ant = QStringLiteral("Omni");
    r.Zone = 2;
    r.mERP = 100;
    AddTVContourSite(r);
    ASSERT_NE(frmTVContour::Load(), nullptr);
    TVContourIndex() = 1;
    frmTVEditContour* e = frmTVEditContour::Load();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->cboTRes->count(), 4);
    for (int i = 0; i < 4; ++i)
        if (e->cboTRes->itemText(i).startsWith(QStringLiteral("No ")))
            e->cboTRes_Click(i);
    EXPECT_FALSE(e->EditPending());

    // The pattern editor cancelled: nothing changes, but the map's scale is
    // set again after the pattern editor either way.
    int rescaled = 0;
    TVContourEngine().host.rescaleMap = [&] { ++rescaled; };
    std::optional<contourmgr::AntEditResult> answer;
    FMContourInfo seen;
    contourmgr::Hooks().editAntPattern = [&] {
        seen = contourmgr::gPatternContour();
        return answer;
    };
    e->cmdChoosePattern_Click();
    EXPECT_EQ(rescaled, 1);
    EXPECT_EQ(seen.ID, r.ID);
    EXPECT_EQ(seen.Station_Rule, 2);
    EXPECT_FALSE(e->EditPending());
    // Accepted: the pattern and rotation are taken and the edit is pending.
    answer = contourmgr::AntEditResult{};
    answer->ant = QStringLiteral("FCC Pattern #12");
    answer->APat.fill(0.25f);
    answer->ant_rot = 45;
    e->cmdChoosePattern_Click();
    EXPECT_EQ(rescaled, 2);
    TVContourEngine().host.rescaleMap = nullptr;
    EXPECT_TRUE(e->EditPending());
    EXPECT_EQ(e->WorkContour().ant, "FCC Pattern #12");
    EXPECT_EQ(e->WorkContour().APat[100], 0.25f);
    EXPECT_EQ(e->tbxRotation->text(), "45");
    EXPECT_FALSE(e->cmdExportChoose->isEnabled());
    contourmgr::Hooks().editAntPattern = nullptr;
    e->cmdCancel_Click();
    EXPECT_EQ(TVContourEngine().gTVContours[0].ant, "Omni");
}

// An Affected study that filed nothing says why, by how many stations it
// looked at.
TEST_F(TVManagerTest, AStudyThatFiledNothingSaysWhy)
{
    Globals().gJobFilePath = tmp.filePath(QStringLiteral("Quiet.tvj"));
    const struct Case {
        int studied;
        const char* said;
    } cases[] = {
        {0, "no station of the job \u2068Quiet\u2069 on the band of channel 30 has a clearance below the job panel's range of "
            "40 km, so none was looked at. Widen the range there"},
        {1, "none of the one station of the job \u2068Quiet\u2069 within the job panel's range of 40 km has a contour that "
            "overlaps the proposal's on channel 30."},
        {3, "none of the 3 stations of the job \u2068Quiet\u2069 within"},
    };
    for (const Case& c : cases) {
        TVAffectedResult r;
        r.studied = c.studied;
        const QString text = tvmgr::NoAffectedStationsText(r, 30, 40);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
    }
    // A job whose name holds a right-to-left override: shown by its code, the
    // name isolated from the words after it.
    Globals().gJobFilePath = tmp.filePath(QString::fromUtf8("\u05E9\u05E7\u202E\u05D8.tvj"));
    const QString text = tvmgr::NoAffectedStationsText(TVAffectedResult{}, 30, 40);
    EXPECT_TRUE(text.contains(QString::fromUtf8("of the job \u2068\u05E9\u05E7<U+202E>\u05D8\u2069 on the band")))
        << text.toStdString();
}

// A box typed by keys and closed by OK (or Apply then Cancel) shows, opened again, what it
// showed at the close. The contour keeps the terrain it was computed over while its site and
// terrain database stay (a reading of the ground here 0.7 m higher on average would move the
// HAAT box under a change of channel); after another terrain database was chosen the ground is
// read, and the box then shows the HAAT over it, the antenna where it was.
TEST_F(TVManagerTest, TheEditorsBoxesShowWhatWasKeptWhenOpenedAgain)
{
    struct Case {
        const char* box;    // "chan", "haat" or "terrain" (the channel, on a contour whose terrain database changed)
        const char* keys;
        bool byApply;
        const char* haatAfter;   // the HAAT box after the close
    };
    const Case cases[] = {{"chan", "31", false, "377.0"},  {"haat", "377.1", false, "377.1"},
                          {"chan", "33", true, "377.0"},   {"haat", "401.6", true, "401.6"},
                          {"terrain", "34", true, "376.3"}};
    modUtilForm::UpdateFormList("frmDispJobMap", "load");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.keys + (c.byApply ? " Apply" : " OK"));
        for (auto g = Group("Group_1"); g->Count() > 0;)
            g->RemoveFromGroup(1);
        TVContourInfo r = Rec("WLED", 1, 41.25f, 2, 2);   // finer than the level box shows
        r.ant = QStringLiteral("Omni");
        r.mERP = 100.0625f;                                 // finer than the ERP box shows
        r.Chan = 30;
        r.numRads = 360;
        r.Radial_HAT.fill(200);
        r.Ant_AMSL = 577.04f;   // 377.0 m (to the box's tenth) above the stored terrain
        const bool terrain = std::string(c.box) == "terrain";
        if (terrain)
            r.Site_AMSL = -999.0f;   // as the multiple edit leaves another terrain database
        AddTVContourSite(r);
        static int reads = 0;
        reads = 0;
        TVContourEngine().terrain.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& h,
                                                   std::int16_t&) {
            ++reads;
            for (std::size_t i = 0; i < h.size(); ++i)
                h[i] = i % 2 == 0 ? 200.0f : 201.4f;
            n = 360;
            return true;
        };
        frmTVContour* m = frmTVContour::Load();
        ASSERT_NE(m, nullptr);
        TVContourIndex() = 1;
        frmTVEditContour* e = frmTVEditContour::Load();
        ASSERT_NE(e, nullptr);
        e->show();
        ASSERT_EQ(e->tbxAntHAAT->text(), "377.0");
        QLineEdit* box = std::string(c.box) == "haat" ? e->tbxAntHAAT : e->cbxChan;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        const QString chanAtClose = e->cbxChan->text();
        if (c.byApply) {
            e->cmdApply->click();
            EXPECT_EQ(e->tbxAntHAAT->text(), c.haatAfter);
            e->cmdCancel->click();
        } else {
            e->cmdOK->click();
        }
        EXPECT_EQ(reads, terrain ? 1 : 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(frmTVEditContour::Instance() && frmTVEditContour::Instance()->isVisible());
        TVContourIndex() = 1;
        e = frmTVEditContour::Load();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->cbxChan->text(), chanAtClose);
        EXPECT_EQ(e->tbxAntHAAT->text(), c.haatAfter);
        // What was not typed is kept to its last bit: the antenna, the power and the level.
        const TVContourInfo& kept = TVContourEngine().gTVContours.at(0);
        EXPECT_EQ(kept.mERP, 100.0625f);
        EXPECT_EQ(kept.dBu, 41.25f);
        if (std::string(c.box) != "haat") {
            EXPECT_EQ(kept.Ant_AMSL, 577.04f);
        }
        e->cmdCancel->click();
        m->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A TV contour record whose ERP another program left negative in the job's TV
// contour file, read as the job's contours are: the editor shows it in the ERP
// box and, when the user goes on with another box changed, refuses it by the
// box's name and value, the record as it was; a power typed over it is taken.
TEST_F(TVManagerTest, AStoredErpNoStudyCanUseShowsInItsBoxAndIsRefusedByNameUntilTypedOver)
{
    TVContourInfo written = LoadOmniSite("WAAA", 100);
    written.mERP = -5.5f;
    const QString file = tmp.filePath(QStringLiteral("edited.tcr"));
    PutTVContoursInFile({written}, file, false);
    const std::optional<std::vector<TVContourInfo>> read = GetTVContoursFromFile(file);
    ASSERT_TRUE(read && read->size() == 1u);
    TVContourEngine().gTVContours[0] = read->front();
    TVContourEngine().gTVContourGroup->RemoveFromGroup(1);
    TVContourEngine().gTVContourGroup->PutInGroup(read->front());
    const TVContourInfo before = TVContourEngine().gTVContours[0];
    frmTVEditContour* e = frmTVEditContour::Load();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tbxERP->text(), QStringLiteral("-5.500"));
    e->tbxdBu->setText(QStringLiteral("48"));
    emit e->tbxdBu->textEdited(e->tbxdBu->text());
    msg->Clear();
    e->cmdOK_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("ERP (kW) \"-5.500\" is not taken")))
        << msg->asked()[0].text.toStdString();
    EXPECT_EQ(TVContourEngine().gTVContours[0], before);
    EXPECT_EQ(frmTVEditContour::Instance(), e);
    e->tbxERP->setText(QStringLiteral("6"));
    emit e->tbxERP->textEdited(e->tbxERP->text());
    msg->Clear();
    e->cmdOK_Click();
    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
    EXPECT_FLOAT_EQ(TVContourEngine().gTVContours[0].mERP, 6.0f);
    EXPECT_FLOAT_EQ(TVContourEngine().gTVContours[0].dBu, 48.0f);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
