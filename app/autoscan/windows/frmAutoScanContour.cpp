#include "app/autoscan/windows/frmAutoScanContour.h"

#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/AutoScanReport.h"
#include "app/autoscan/windows/LabelProgress.h"
#include "app/autoscan/windows/WindowParts.h"
#include "app/contours/FMClassTable.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/FMClassLookup.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

using namespace autoscan;

namespace {

constexpr const char* kName = "frmAutoScanContour";

void Trap(const char* procedure, int line)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string(kName) + ":" + procedure + ":" + std::to_string(line), ask,
                          std::current_exception());
}

}  // namespace

frmAutoScanContour::frmAutoScanContour(QWidget* parent) : QDialog(parent), contours(ProgramContours())
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("NCE Contour AutoScan"));
    auto* grid = new QGridLayout(this);

    frLatLon = new QGroupBox(QStringLiteral("NAD-27"), this);
    frLatLon->setObjectName(QStringLiteral("frLatLon"));
    auto* ll = new QVBoxLayout(frLatLon);
    QVXLatLon1 = new QVXLatLon(frLatLon);
    cmdMapCenter = Button(frLatLon, "cmdMapCenter", "Set Map Center");
    cmdMapCenter->setDefault(true);
    ll->addWidget(QVXLatLon1);
    ll->addWidget(cmdMapCenter);

    auto* heights = new QGroupBox(QStringLiteral("Heights"), this);
    auto* hl = new QGridLayout(heights);
    lblAMSL = new QLabel(heights);
    lblAMSL->setObjectName(QStringLiteral("lblAMSL"));
    lblHAAT = new QLabel(heights);
    lblHAAT->setObjectName(QStringLiteral("lblHAAT"));
    cmdHeights = Button(heights, "cmdHeights", "Set Heights...");
    hl->addWidget(new QLabel(QStringLiteral("Antenna AMSL:"), heights), 0, 0);
    hl->addWidget(lblAMSL, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("Antenna HAAT:"), heights), 1, 0);
    hl->addWidget(lblHAAT, 1, 1);
    hl->addWidget(cmdHeights, 2, 0, 1, 2);

    auto* erp = new QGroupBox(QStringLiteral("ERP"), this);
    auto* el = new QGridLayout(erp);
    txtPower = new QLineEdit(QStringLiteral("100"), erp);
    txtPower->setObjectName(QStringLiteral("txtPower"));
    // Digits and the point only, as typed.
    txtPower->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), txtPower));
    lblClass = new QLabel(erp);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    cmdMaxERP = Button(erp, "cmdMaxERP", "Set Max ERP");
    el->addWidget(txtPower, 0, 0);
    el->addWidget(new QLabel(QStringLiteral("kW"), erp), 0, 1);
    el->addWidget(new QLabel(QStringLiteral("Class:"), erp), 1, 0);
    el->addWidget(lblClass, 1, 1);
    el->addWidget(cmdMaxERP, 2, 0, 1, 2);

    cmdScan = Button(this, "cmdScan", "Scan");
    cmdScan->setEnabled(false);
    cmdClose = Button(this, "cmdClose", "Close");
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lstClear = List(this, "lstClear");
    lstPossible = List(this, "lstPossible");
    lstShort = List(this, "lstShort");

    grid->addWidget(frLatLon, 0, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdScan);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->addWidget(heights, 1, 0);
    grid->addWidget(erp, 1, 1);
    grid->addWidget(lblStatus, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Clear:"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Partial:"), this), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Blocked:"), this), 3, 2);
    grid->addWidget(lstClear, 4, 0);
    grid->addWidget(lstPossible, 4, 1);
    grid->addWidget(lstShort, 4, 2);

    connect(cmdMapCenter, &QPushButton::clicked, this, [this] { cmdMapCenter_Click(); });
    connect(cmdHeights, &QPushButton::clicked, this, [this] { cmdHeights_Click(); });
    connect(cmdMaxERP, &QPushButton::clicked, this, [this] { cmdMaxERP_Click(); });
    connect(cmdScan, &QPushButton::clicked, this, [this] { cmdScan_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, [this] { QVXLatLon1_Change(); });
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, [this] { QVXLatLon1_Change(); });
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, [this] { QVXLatLon1_DblClick(); });
    for (QListWidget* l : {lstClear, lstPossible, lstShort})
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] { ChooseChannel(l); });

    try {
        modUtilForm::UpdateFormList(kName, "Load");
        resize(modUtilForm::PxX(6120), modUtilForm::PxY(5325));
        modUtilForm::RestoreFormPosn(this, kName, false);
    } catch (...) {
        Trap("Form_Load", 1);
    }
    InitValues();
}

frmAutoScanContour::~frmAutoScanContour() { Form_Unload(); }

void frmAutoScanContour::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        modUtilForm::SaveFormPosn(this, kName, false);
        modUtilForm::UpdateFormList(kName, "unLoad");
    } catch (...) {
        Trap("Form_Unload", 1);
    }
}

void frmAutoScanContour::InitValues()
{
    try {
        lblHAAT->clear();
        lblAMSL->clear();
        txtPower->setText(QStringLiteral("100"));
        cmdScan->setEnabled(false);
        cmdMaxERP->setEnabled(false);
        lblStatus->setText(QStringLiteral("Step 1: Set Heights."));
        const auto [lat, lon] = HostMapCentre();
        SiteLat = lat;
        SiteLon = lon;
        datum_ = MapDatum();
        const bool nad27 = datum_ == QLatin1String("NAD-27");
        frLatLon->setTitle(nad27 ? QStringLiteral("NAD 27") : QStringLiteral("NAD 83"));
        autoscan::ShowSite(*QVXLatLon1, SiteLat, SiteLon, nad27);
        lblClass->setText(HostJobClass());
        job_.Close();
        const QString path = HostJobName();
        if (!path.isEmpty())
            job_.Open(path, db::OpenMode::ReadOnly);
        choices_ = CopyPanelChoices();
    } catch (...) {
        Trap("InitValues", 1);
    }
}

bool frmAutoScanContour::ReadyToScan()
{
    try {
        return Val(txtPower->text()) > 0 && !lblHAAT->text().isEmpty() &&
               !lblAMSL->text().isEmpty();
    } catch (...) {
        Trap("ReadyToScan", 1);
        return false;
    }
}

void frmAutoScanContour::cmdMapCenter_Click() { InitValues(); }

void frmAutoScanContour::cmdHeights_Click()
{
    try {
        lblHAAT->clear();
        lblAMSL->clear();
        const QString saved = Globals().gCallingForm;
        Globals().gCallingForm = QStringLiteral("Proposed");
        const auto [haat, amsl] = Host().heights ? Host().heights() : std::pair<QString, QString>{};
        Globals().gCallingForm = saved;
        lblHAAT->setText(haat);
        lblAMSL->setText(amsl);
        lblStatus->setText(QStringLiteral("Step 2: Set ERP."));
        cmdMaxERP->setEnabled(true);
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
        if (!ok) {
            txtPower->clear();
            return;
        }
        float erp = 0;
        if (cls == 15 || cls == 18) {
            EnsureTranslatorZone();
            // A fractional height falls in the band of the next whole metre.
            erp = GetDXmERP(std::ceil(h)) / 1000.0f;
        } else {
            erp = GetMaxERP(cls, 250, h, 0);
        }
        txtPower->setText(FormatNumber(erp, QStringLiteral("##0.###")));
        if (ReadyToScan()) {
            cmdScan->setEnabled(true);
            lblStatus->setText(QStringLiteral("Ready to Scan."));
        }
    } catch (...) {
        txtPower->clear();
    }
}

void frmAutoScanContour::SetBusy(bool busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdMapCenter, cmdHeights, cmdMaxERP, QVXLatLon1, txtPower})
        w->setEnabled(!busy);
    if (!busy)
        cmdMaxERP->setEnabled(!lblHAAT->text().isEmpty() || !lblAMSL->text().isEmpty());
    cmdClose->setText(busy ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void frmAutoScanContour::cmdScan_Click()
{
    if (scanning_ || RefuseDecimalComma(txtPower->text(), windowTitle()))
        return;
    if (ReadyToScan()) {
        lstClear->clear();
        lstPossible->clear();
        lstShort->clear();
        cmdScan->setEnabled(false);
        SetBusy(true);
        scanning_ = true;
        cancel_ = false;
        try {
            const CalcMethHold hold;
            if (!job_.IsOpen())
                throw ErrObject(91, "No job database is open", kName);
            ContourSearch search;
            search.job = &job_;
            search.choices = choices_;
            search.czAsC0 = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                  QStringLiteral("gMapCZasC0"), QStringLiteral("0")) == QLatin1String("1");
            NCEScanInput in;
            in.lat = SiteLat;
            in.lon = SiteLon;
            in.erp_kW = Val(txtPower->text());
            in.antAmsl_m = Val(lblAMSL->text());
            in.jobDbPath = HostJobName();
            LabelProgress progress(lblStatus);
            ContourScanHooks hooks;
            hooks.progress = &progress;
            hooks.cancelled = [this] { return cancel_; };
            hooks.showResults = [this](const ChannelStatus& st, const ChannelValues& v) { ShowAutoScanResults(st, v); };
            hooks.saveReport = [this](const QString& path, const std::vector<std::string>& notes) {
                auto rows = [](QListWidget* l) {
                    QStringList r;
                    for (int i = 0; i < l->count(); ++i)
                        r << l->item(i)->text();
                    return r;
                };
                SaveReport(ReportKind::NCE, path, {rows(lstClear), rows(lstPossible), rows(lstShort)}, notes);
            };
            result_ = AutoScanContoursNCE(search, in, contours, hooks);
        } catch (...) {
            Trap("cmdScan_Click", 3);
        }
        scanning_ = false;
        SetBusy(false);
    }
    cmdScan->setEnabled(ReadyToScan());
    if (closeAfterScan_)
        close();
}

void frmAutoScanContour::ShowAutoScanResults(const ChannelStatus& status, const ChannelValues& pctClear)
{
    try {
        const NCELists l = ShowNCEResults(status, pctClear, 201, 220);
        lstClear->clear();
        lstClear->addItems(l.clear);
        lstPossible->clear();
        lstPossible->addItems(l.possible);
        lstShort->clear();
        lstShort->addItems(l.blocked);
    } catch (...) {
        Trap("ShowAutoScanResults", 1);
    }
}

void frmAutoScanContour::ChooseChannel(QListWidget* list)
{
    try {
        if (QListWidgetItem* item = list->currentItem())
            if (const int c = ChannelOfRow(item->text()); c > 0)
                HostSetJobChannel(c);
    } catch (...) {
        Trap("lstClear_DblClick", 1);
    }
}

void frmAutoScanContour::QVXLatLon1_Change()
{
    try {
        autoscan::SiteNad83(*QVXLatLon1, datum_ == QLatin1String("NAD-27"), SiteLat, SiteLon);
    } catch (...) {
        Trap("QVXLatLon1_LatChange", 1);
    }
}

void frmAutoScanContour::QVXLatLon1_DblClick() { QVXLatLon1->setResolution(latlonRes(QVXLatLon1->Resolution())); }

void frmAutoScanContour::cmdClose_Click()
{
    if (scanning_) {
        cancel_ = true;
        return;
    }
    close();
}

// A dialog's close asks reject(); closing again from here would be ignored
// and leave the window up, so reject hides it (or cancels a running scan).
void frmAutoScanContour::reject()
{
    if (scanning_) {
        cancel_ = true;
        return;
    }
    QDialog::reject();
}

void frmAutoScanContour::closeEvent(QCloseEvent* event)
{
    if (scanning_) {
        cancel_ = true;
        closeAfterScan_ = true;
        event->ignore();
        return;
    }
    Form_Unload();
    QDialog::closeEvent(event);
}
