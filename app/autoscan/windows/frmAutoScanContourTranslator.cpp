/*
 * Lays out the translator window and passes its entries to the translator scan. The constructor
 * sets no site, so whoever opens the window calls InitValues with one before scanning. Heights and
 * Max ERP each work out anew whether Scan is enabled and refresh the label that says what it waits
 * for. During a scan SetBusy locks the inputs, and this matters most for the channel range, which
 * is read once as scan input and again when the results are sorted into lists.
 */
#include "app/autoscan/windows/frmAutoScanContourTranslator.h"

#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/windows/WindowParts.h"
#include "app/contours/FMClassTable.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/FMClassLookup.h"
#include "app/terrain/modPropagation.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/windows/WaitsFor.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace autoscan;

namespace {

// Filled by position like the NCE window's rule; the unnamed namespace keeps the two kRule
// constants apart. The base class holds a reference to it for the window's whole life.
const ContourScanWindowRule kRule{"frmAutoScanContourTranslator",
                                  "Contour AutoScan for Translators",
                                  "0.25",
                                  kTranslatorErp_kW,
                                  "Heights",
                                  "Max ERP",
                                  {"lstAcceptable", "lstInside", "lstIFShort"},
                                  {"Possible locations", "In another contour", "73.207 IF shorts"},
                                  ReportKind::Translator};

}  // namespace

frmAutoScanContourTranslator::frmAutoScanContourTranslator(QWidget* parent) : AutoScanContourWindow(kRule, parent)
{
    // Done while the window is still hidden, because Qt hides a visible window when its flags
    // change.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    lstAcceptable = ResultList(0);
    lstInside = ResultList(1);
    lstIFShort = ResultList(2);

    auto* ll = new QVBoxLayout(frLatLon);
    ll->addWidget(QVXLatLon1);

    auto* range = new QGroupBox(QStringLiteral("Channel Range"), this);
    auto* rl = new QVBoxLayout(range);
    cboChannels = new QComboBox(range);
    cboChannels->setObjectName(QStringLiteral("cboChannels"));
    // These texts are data as well as captions: the current one goes to the scan as its
    // channelRange, and ShowAutoScanResults compares it with "201-220". Rewording an entry breaks
    // both uses.
    cboChannels->addItems({QStringLiteral("201-220"), QStringLiteral("221-300")});
    rl->addWidget(cboChannels);

    QGroupBox* heights = HeightsBox(true);

    auto* erp = new QGroupBox(QStringLiteral("ERP"), this);
    auto* el = new QHBoxLayout(erp);
    el->addWidget(txtPower);
    el->addWidget(new QLabel(QStringLiteral("kW"), erp));
    el->addWidget(cmdMaxERP);

    cmdScan->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", "Cancel");
    // Enabled only between SetBusy(true) and SetBusy(false), so it can't raise CancelScan while no
    // scan is running.
    cmdCancel->setEnabled(false);
    auto* scanWaits = new QLabel(this);
    scanWaits->setObjectName(QStringLiteral("lblScanWaits"));
    waitsfor::Say(cmdScan, scanWaits, [this] { return ScanWaitsFor(); });

    grid->addWidget(frLatLon, 0, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdScan);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(scanWaits);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(range, 1, 0);
    grid->addWidget(heights, 1, 1, 1, 2);
    grid->addWidget(erp, 2, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(ListCaption(i), 3, i);
        grid->addWidget(ResultList(i), 4, i);
    }
    grid->addWidget(lblStatus, 5, 0, 1, 3);
    // Tab follows the window from the site down to the lists.
    ChainTabOrder({QVXLatLon1, cboChannels, cmdHeights, txtPower, cmdMaxERP, cmdScan, cmdCancel,
                        lstAcceptable, lstInside, lstIFShort});

    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    FinishLoad();
}

void frmAutoScanContourTranslator::InitValues(double lat, double lon)
{
    try {
        OpenSite(lat, lon);
    } catch (...) {
        Trap("InitValues", 1);
    }
}

void frmAutoScanContourTranslator::cmdHeights_Click()
{
    try {
        const QString saved = Globals().gCallingForm;
        Globals().gCallingForm = QStringLiteral("Proposed");
        const auto [haat, amsl] = Host().heights ? Host().heights() : std::pair<QString, QString>{};
        Globals().gCallingForm = saved;
        // A cancelled dialog that returns empty texts wipes the former heights too, and
        // ReadyToScan then greys Scan.
        lblHAAT->setText(haat);
        lblAMSL->setText(amsl);
        cmdScan->setEnabled(ReadyToScan());
        // What Scan waits for can change while the button stays grey, from heights to power for
        // instance, so the label is refreshed explicitly.
        waitsfor::Update(cmdScan);
    } catch (...) {
        Trap("cmdHeights_Click", 1);
    }
}

void frmAutoScanContourTranslator::cmdMaxERP_Click()
{
    try {
        bool ok = false;
        const float h = lblHAAT->text().trimmed().toFloat(&ok);
        // The throw lands in the catch below, so a missing HAAT ends like a failed lookup: the box
        // is emptied and no message appears.
        if (!ok)
            throw ErrObject(13, "Type mismatch", rule_.formName);
        EnsureTranslatorZone();
        // A fractional height falls in the band of the next whole metre.
        txtPower->setText(FormatNumber(GetDXmERP(std::ceil(h)) / 1000.0f, QStringLiteral("##0.###")));
    } catch (...) {
        txtPower->clear();
    }
    // Placed after the catch so that both outcomes get here: a new power can enable Scan, and an
    // emptied box greys it.
    cmdScan->setEnabled(ReadyToScan());
    waitsfor::Update(cmdScan);
}

// Scan is in the list here, unlike in the NCE window, and Cancel is its mirror image: one is
// enabled exactly when the other isn't.
void frmAutoScanContourTranslator::SetBusy(bool busy)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdHeights, cmdMaxERP, QVXLatLon1, txtPower, cboChannels, cmdScan})
        w->setEnabled(!busy);
    cmdCancel->setEnabled(busy);
}

void frmAutoScanContourTranslator::cmdScan_Click()
{
    // The order matters to the user: PowerTaken comes first and explains a bad power, while
    // missing heights end silently because the label beside Scan already names them.
    if (scanning() || !PowerTaken() || !ReadyToScan())
        return;
    SetBusy(true);
    RunScan(4, [this](ContourSearch& search, ContourScanHooks& hooks) {
        TranslatorScanInput in;
        in.lat = SiteLat;
        in.lon = SiteLon;
        in.channelRange = cboChannels->currentText();
        // Power and heights go over as text, so the service does the converting; the NCE window
        // converts them itself.
        in.power = txtPower->text();
        in.haat = lblHAAT->text();
        in.amsl = lblAMSL->text();
        in.jobDbPath = HostJobName();
        result_ = AutoScanContours(search, in, contours, hooks);
    });
    SetBusy(false);
    // Needs no new ReadyToScan: it held on entry, and the power box and the Heights button were
    // locked throughout the scan.
    cmdScan->setEnabled(true);
    CloseWhenAsked();
}

// Only raises the flag. The controls come back in cmdScan_Click once the scan has noticed it and
// RunScan returns.
void frmAutoScanContourTranslator::cmdCancel_Click() { CancelScan = true; }

void frmAutoScanContourTranslator::ShowAutoScanResults(const ChannelStatus& status, const ChannelValues& values)
{
    try {
        // "201-220" gives channels 201 to 220 and any other text 221 to 300, so a third range in
        // the box would need its own case here.
        const bool low = cboChannels->currentText() == QLatin1String("201-220");
        const TranslatorLists l = ShowTranslatorResults(status, values, low ? 201 : 221, low ? 220 : 300);
        FillList(0, l.acceptable);
        FillList(1, l.inside);
        FillList(2, l.ifShort);
    } catch (...) {
        Trap("ShowAutoScanResults", 1);
    }
}
