/*
 * Lays out the NCE window around the controls its base class creates and leads the user through
 * heights, ERP and scan. InitValues puts the window back at the first step, heights that come back
 * enable Max ERP, and a Max ERP the scan takes enables Scan. cmdScan_Click locks the inputs and
 * hands RunScan a function that packs them and calls the NCE service; the rows arrive through
 * ShowAutoScanResults. The scan has ended by the time RunScan returns, so the controls are
 * restored right after it, and only then is a close asked for meanwhile carried out.
 */
#include "app/autoscan/windows/frmAutoScanContour.h"

#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/windows/WindowParts.h"
#include "app/contours/FMClassTable.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/FMClassLookup.h"
#include "app/terrain/modPropagation.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace autoscan;

namespace {

// Filled by position, so the order must follow ContourScanWindowRule. The base class keeps a
// reference to it, so it has to outlive every window, as a namespace constant does.
const ContourScanWindowRule kRule{"frmAutoScanContour",
                                  "NCE Contour AutoScan",
                                  "100",
                                  kNCEErp_kW,
                                  "Set Heights...",
                                  "Set Max ERP",
                                  {"lstClear", "lstPossible", "lstShort"},
                                  {"Clear:", "Partial:", "Blocked:"},
                                  ReportKind::NCE};

}  // namespace

frmAutoScanContour::frmAutoScanContour(QWidget* parent) : AutoScanContourWindow(kRule, parent)
{
    auto* grid = new QGridLayout(this);
    // The indexes follow listNames in kRule, and ShowAutoScanResults fills by the same numbers; a
    // reordering has to touch all three places.
    lstClear = ResultList(0);
    lstPossible = ResultList(1);
    lstShort = ResultList(2);

    auto* ll = new QVBoxLayout(frLatLon);
    cmdMapCenter = Button(frLatLon, "cmdMapCenter", "Set Map Center");
    cmdMapCenter->setDefault(true);
    ll->addWidget(QVXLatLon1);
    ll->addWidget(cmdMapCenter);

    QGroupBox* heights = HeightsBox(false);

    auto* erp = new QGroupBox(QStringLiteral("ERP"), this);
    auto* el = new QGridLayout(erp);
    lblClass = new QLabel(erp);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    el->addWidget(txtPower, 0, 0);
    el->addWidget(new QLabel(QStringLiteral("kW"), erp), 0, 1);
    el->addWidget(new QLabel(QStringLiteral("Class:"), erp), 1, 0);
    el->addWidget(lblClass, 1, 1);
    el->addWidget(cmdMaxERP, 2, 0, 1, 2);

    cmdClose = Button(this, "cmdClose", "Close");

    grid->addWidget(frLatLon, 0, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdScan);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->addWidget(heights, 1, 0);
    grid->addWidget(erp, 1, 1);
    grid->addWidget(lblStatus, 2, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(ListCaption(i), 3, i);
        grid->addWidget(ResultList(i), 4, i);
    }
    // Tab follows the window from the site down to the lists.
    ChainTabOrder({QVXLatLon1, cmdMapCenter, cmdHeights, txtPower, cmdMaxERP, cmdScan, cmdClose,
                        lstClear,   lstPossible,  lstShort});

    connect(cmdMapCenter, &QPushButton::clicked, this, [this] { cmdMapCenter_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    // Comes after the layout and the controls made here, since InitValues writes to lblClass and
    // FinishLoad needs the window laid out.
    FinishLoad();
    InitValues();
}

// Runs at opening and again on Set Map Center, where it drops the heights and ERP entered for the
// former site. The controls are reset before the host is asked for anything, so a failure leaves
// the window at step 1 with Scan greyed.
void frmAutoScanContour::InitValues()
{
    try {
        lblHAAT->clear();
        lblAMSL->clear();
        // The same text as initialPower in kRule; change the two together.
        txtPower->setText(QStringLiteral("100"));
        cmdScan->setEnabled(false);
        cmdMaxERP->setEnabled(false);
        lblStatus->setText(QStringLiteral("Step 1: Set Heights."));
        const auto [lat, lon] = HostMapCentre();
        lblClass->setText(HostJobClass());
        OpenSite(lat, lon);
    } catch (...) {
        Trap("InitValues", 1);
    }
}

void frmAutoScanContour::cmdMapCenter_Click() { InitValues(); }

void frmAutoScanContour::cmdHeights_Click()
{
    try {
        // Cleared first, so that an error in the heights dialog can't leave the former heights
        // standing.
        lblHAAT->clear();
        lblAMSL->clear();
        // The dialog runs with gCallingForm set to "Proposed"; the former value is put back when
        // it returns. Without a heights hook the pair is empty and counts as a cancelled dialog.
        const QString saved = Globals().gCallingForm;
        Globals().gCallingForm = QStringLiteral("Proposed");
        const auto [haat, amsl] = Host().heights ? Host().heights() : std::pair<QString, QString>{};
        Globals().gCallingForm = saved;
        lblHAAT->setText(haat);
        lblAMSL->setText(amsl);
        // No height came back (the dialog was cancelled, or closed as it
        // opened for want of terrain under the site): still the first step.
        const bool none = haat.trimmed().isEmpty() && amsl.trimmed().isEmpty();
        // One height is enough to move on: an empty HAAT with an AMSL of 120 still gives step 2.
        lblStatus->setText(none ? QStringLiteral("Step 1: Set Heights.") : QStringLiteral("Step 2: Set ERP."));
        cmdMaxERP->setEnabled(!none);
    } catch (...) {
        Trap("cmdHeights_Click", 1);
    }
}

void frmAutoScanContour::cmdMaxERP_Click()
{
    try {
        const std::int16_t cls = ClassStrToNum(lblClass->text());
        bool ok = false;
        const float h = lblHAAT->text().trimmed().toFloat(&ok);
        // The limit depends on HAAT, so without a numeric one the box is emptied instead of
        // keeping a figure from other heights.
        if (!ok) {
            txtPower->clear();
            return;
        }
        float erp = 0;
        // These two classes use the table the translator window uses. Its value is divided by 1000
        // for the kW box: a HAAT of 32.4 is looked up as 33, and a table value of 250 becomes
        // 0.25.
        if (cls == 15 || cls == 18) {
            EnsureTranslatorZone();
            // A fractional height falls in the band of the next whole metre.
            erp = GetDXmERP(std::ceil(h)) / 1000.0f;
        } else {
            erp = GetMaxERP(cls, 250, h, 0);
        }
        // The scan reads its power back from this text, so it runs with the figure as formatted
        // here, not with erp itself.
        txtPower->setText(FormatNumber(erp, QStringLiteral("##0.###")));
        if (ReadyToScan()) {
            cmdScan->setEnabled(true);
            lblStatus->setText(QStringLiteral("Ready to Scan."));
        }
    } catch (...) {
        // Errors aren't reported here; the emptied box is the only sign.
        txtPower->clear();
    }
}

// Scan is left out because cmdScan_Click sets it itself, and Close stays enabled because it serves
// as Cancel.
void frmAutoScanContour::SetBusy(bool busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdMapCenter, cmdHeights, cmdMaxERP, QVXLatLon1, txtPower})
        w->setEnabled(!busy);
    // The loop has just enabled Max ERP regardless of the heights; this greys it again when both
    // labels are empty.
    if (!busy)
        cmdMaxERP->setEnabled(!lblHAAT->text().isEmpty() || !lblAMSL->text().isEmpty());
    cmdClose->setText(busy ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void frmAutoScanContour::cmdScan_Click()
{
    // PowerTaken tells the user what is wrong with the power, whereas ReadyToScan below is silent.
    if (scanning() || !PowerTaken())
        return;
    if (ReadyToScan()) {
        for (QListWidget* l : {lstClear, lstPossible, lstShort})
            l->clear();
        cmdScan->setEnabled(false);
        SetBusy(true);
        RunScan(3, [this](ContourSearch& search, ContourScanHooks& hooks) {
            NCEScanInput in;
            in.lat = SiteLat;
            in.lon = SiteLon;
            in.erp_kW = txtPower->text().trimmed().toDouble();
            // HAAT serves Max ERP and isn't passed on; this scan gets the AMSL height alone.
            in.antAmsl_m = Val(lblAMSL->text());
            in.jobDbPath = HostJobName();
            result_ = AutoScanContoursNCE(search, in, contours, hooks);
        });
        SetBusy(false);
    }
    cmdScan->setEnabled(ReadyToScan());
    // Kept last, so that the window closes only after its controls are back in their resting
    // state.
    CloseWhenAsked();
}

void frmAutoScanContour::ShowAutoScanResults(const ChannelStatus& status, const ChannelValues& pctClear)
{
    try {
        // The channel range is fixed here, with no choice as in the translator window. Errors are
        // trapped in this method, so trouble in filling the lists doesn't travel up into a running
        // scan.
        const NCELists l = ShowNCEResults(status, pctClear, 201, 220);
        FillList(0, l.clear);
        FillList(1, l.possible);
        FillList(2, l.blocked);
    } catch (...) {
        Trap("ShowAutoScanResults", 1);
    }
}

void frmAutoScanContour::cmdClose_Click()
{
    // Only raises the flag; the button turns back to "Close" when RunScan has returned and
    // SetBusy(false) runs.
    if (scanning()) {
        CancelScan = true;
        return;
    }
    close();
}
