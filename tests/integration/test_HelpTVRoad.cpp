// The Help's first TV job as a new user walks it, from a fresh user's
// settings and data: the mode button to TV, the basic search for WLED,
// "Build This Job" on WLED-TV with the wizard's own choices, the station
// table's "Add to Contour List", the one box the Help names ticked on the
// "Digital TV" tab, the contour drawn once "Signal Contours" is ticked, and
// "Proposed" with the station's own antenna. Nothing is set that the Help
// does not tell the user to set; the figures it gives are the windows'.
#include "app/allocation/modPanelState.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/core/modGlobals.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/shell/frmMain.h"
#include "platform/ui/VbColor.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace integration {
namespace {

class HelpTVRoad : public ProgramFixture {
protected:
    void TearDown() override
    {
        contourmgr::ModalDriverForTesting() = nullptr;
        stationgrid::SetPopupShower({});
        ProgramFixture::TearDown();
    }
};

TEST_F(HelpTVRoad, TheHelpsTVRoadShowsItsFigures)
{
    const QString help = QStringLiteral("doc/help/README.md"), section = QStringLiteral("## A first TV job");
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    // Step 1: the mode button until it reads "TV Mode".
    // A change of mode lays the toolbar out anew: the button is looked up for each press.
    for (int k = 0; k < 3 && Globals().gProgramMode != ModeTV; ++k) {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        ASSERT_NE(bar, nullptr);
        auto* mode = qobject_cast<QToolButton*>(bar->widgetForAction(w->toolAction(QStringLiteral("PgmMode"))));
        ASSERT_NE(mode, nullptr);
        mode->click();
        Settle(300);
    }
    ASSERT_EQ(Globals().gProgramMode, ModeTV);
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        ASSERT_NE(bar, nullptr);
        auto* mode = qobject_cast<QToolButton*>(bar->widgetForAction(w->toolAction(QStringLiteral("PgmMode"))));
        ASSERT_NE(mode, nullptr);
        ExpectDocumentText(help, section, QStringLiteral("until it reads \"([^\"]+)\""), mode->text(),
                           QStringLiteral("step 1's mode button"));
    }
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();

    // Step 2: Tools > Basic Database Search..., WLED, Search; "Build This
    // Job" on the WLED-TV row; Next, Next, Next, Build Job, a file name.
    w->menuItem(QStringLiteral("mnuFindSimple"))->trigger();
    frmSrchBasic* search = frmSrchBasic::Loaded();
    ASSERT_NE(search, nullptr);
    search->CallSign->setText(QStringLiteral("WLED"));
    search->cmdButton[2]->click();
    frmDispData* results = frmDispData::Loaded(frmDispData::Service::TV);
    ASSERT_NE(results, nullptr);
    int row = -1;
    for (int i = 0; i < results->Adodc1->rowCount() && row < 0; ++i)
        if (results->Adodc1->value(i, QStringLiteral("Application CallSign")).toString().trimmed() == "WLED-TV")
            row = i;
    ASSERT_GE(row, 0);
    ExpectDocumentFigure(help, section, QStringLiteral("New Hampshire, channel ([0-9]+)\\)"),
                         results->Adodc1->value(row, QStringLiteral("Station Channel")).toDouble(),
                         QStringLiteral("step 2's channel of WLED-TV"));
    frmNewJob* wizard = BuildThisJobFrom(*w, *results, row, QStringLiteral("frmTVDispData"));
    ASSERT_NE(wizard, nullptr);
    for (int k = 0; k < 3; ++k)
        wizard->btnNext->click();
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/WLED.tvj")));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << Asked().join(" | ").toStdString();

    // Step 3: Manage > Contours...; the station table's WLED-TV row
    // right-clicked, "Add to Contour List"; on "Digital TV", the box the
    // Help names, OK.
    w->menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
    frmTVContour* manager = frmTVContour::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    FrmDispGridOnly* table = stationgrid::gTVGrid().data();
    ASSERT_NE(table, nullptr);
    int tableRow = -1;
    for (int r = 0; r < table->Adodc1->rowCount() && tableRow < 0; ++r)
        if (table->Adodc1->value(r, QStringLiteral("Callsign")).toString().trimmed() == QLatin1String("WLED-TV"))
            tableRow = r;
    ASSERT_GE(tableRow, 0);
    bool offered = false, noneTicked = false, onItsTab = false;
    contourmgr::ModalDriverForTesting() = [&](QDialog& d) {
        auto* ask = qobject_cast<frmTVContourAsk*>(&d);
        if (!ask) {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            d.reject();
            return;
        }
        noneTicked = std::none_of(ask->TV_Contours.begin(), ask->TV_Contours.end(),
                                  [](const QCheckBox* b) { return b->isChecked(); });
        for (int t = 0; t < ask->TabStrip1->count(); ++t)
            if (QString(ask->TabStrip1->tabText(t)).remove(QLatin1Char('&')) == QLatin1String("Digital TV"))
                ask->TabStrip1->setCurrentIndex(t);
        const QString named = DocumentCapture(help, section, QStringLiteral("tick \"([^\"]+)\", OK"),
                                              QStringLiteral("step 3's contour box"));
        const QString group = DocumentCapture(help, section, QStringLiteral("under \"([^\"]+)\", tick"),
                                              QStringLiteral("step 3's group of the box"));
        QCheckBox* service = nullptr;
        for (QCheckBox* b : ask->TV_Contours)
            if (b->text().simplified() == named && qobject_cast<QGroupBox*>(b->parentWidget()) &&
                static_cast<QGroupBox*>(b->parentWidget())->title() == group)
                service = b;
        ASSERT_NE(service, nullptr) << named.toStdString() << " under " << group.toStdString();
        onItsTab = service->isVisibleTo(ask) && ask->TabStrip1->currentWidget()->isAncestorOf(service);
        service->click();
        ask->cmdOK->click();
    };
    table->setCurrentRow(tableRow);
    stationgrid::SetPopupShower([&](const std::map<QString, stationgrid::ItemState>& states) {
        const auto item = states.find(QStringLiteral("mnuPUGridAddToContourList"));
        offered = item != states.end() && item->second.enabled.value_or(true) && item->second.visible.value_or(true);
        if (offered)
            w->menuItem(QStringLiteral("mnuPUGridAddToContourList"))->trigger();
    });
    table->DataGrid1_MouseDown(Qt::RightButton);
    stationgrid::SetPopupShower({});
    contourmgr::ModalDriverForTesting() = nullptr;
    ASSERT_TRUE(offered) << "the pop-up offers no \"Add to Contour List\"";
    EXPECT_TRUE(noneTicked);
    EXPECT_TRUE(onItsTab) << "the box is not on the \"Digital TV\" tab";
    const auto& held = TVContourEngine().gTVContours;
    ASSERT_EQ(held.size(), 1u) << Asked().join(" | ").toStdString();
    EXPECT_EQ(held[0].dBu, 41.0f);
    ExpectDocumentFigure(help, section, QStringLiteral("(\\d+) dBu service contour"), held[0].dBu,
                         QStringLiteral("step 3's service contour"));
    ExpectDocumentFigure(help, section, QStringLiteral("service contour, which reaches ([0-9.]+) km to the north"),
                         held[0].Dist_to_Cont[0], QStringLiteral("step 3's reach of the contour to the north"));
    EXPECT_EQ(manager->MSFlexGrid1->item(0, 0)->text(), "WLED-TV");
    // "Signal Contours" ticked on the Analysis tab: the map draws it, and not before.
    const QRgb colour = VbToQColor(held[0].Color).rgb() & 0xFFFFFF;
    const auto contourPixels = [colour] { return PixelsAfterRefresh(colour); };
    const int unticked = contourPixels();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    const auto signal =
        panel->list(modPanelState::PanelList::LbAnalysisA)->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
    ASSERT_EQ(signal.size(), 1);
    EXPECT_NE(signal.front()->checkState(), Qt::Checked);
    signal.front()->setCheckState(Qt::Checked);
    EXPECT_GT(contourPixels(), unticked + 100) << "the contour is not drawn";

    // Step 4: "Proposed" in the manager; "Site Elevation" shows the station's
    // own antenna over the shipped terrain. The road ends there: what comes
    // after the dialog is closed.
    AnswerSiteElevation();
    contourmgr::ModalDriverForTesting() = [](QDialog& d) { d.reject(); };
    ASSERT_NE(manager->cmdAddCenter, nullptr);
    manager->cmdAddCenter->click();
    contourmgr::ModalDriverForTesting() = nullptr;
    ExpectDocumentFigure(help, section, QStringLiteral("own antenna, ([0-9.]+) m above sea level"), heights.amsl.toDouble(),
                         QStringLiteral("step 4's antenna height above sea level"));
    ExpectDocumentFigure(help, section, QStringLiteral("m above sea level, ([0-9.]+) m above average terrain"),
                         heights.haat.toDouble(), QStringLiteral("step 4's height above average terrain"));
}

}  // namespace
}  // namespace integration
