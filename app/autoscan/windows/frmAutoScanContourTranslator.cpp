#include "app/autoscan/windows/frmAutoScanContourTranslator.h"

#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/AutoScanReport.h"
#include "app/autoscan/windows/LabelProgress.h"
#include "app/autoscan/windows/WindowParts.h"
#include "app/contours/FMClassTable.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/FMClassLookup.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

using namespace autoscan;

namespace {

constexpr const char* kName = "frmAutoScanContourTranslator";

void Trap(const char* procedure, int line)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string(kName) + ":" + procedure + ":" + std::to_string(line), ask,
                          std::current_exception());
}

QStringList Rows(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

void Fill(QListWidget* l, const QStringList& rows)
{
    l->clear();
    l->addItems(rows);
}

}  // namespace

frmAutoScanContourTranslator::frmAutoScanContourTranslator(QWidget* parent) : QDialog(parent), contours(ProgramContours())
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Contour AutoScan for Translators"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);

    frLatLon = new QGroupBox(QStringLiteral("NAD-27"), this);
    frLatLon->setObjectName(QStringLiteral("frLatLon"));
    auto* ll = new QVBoxLayout(frLatLon);
    QVXLatLon1 = new QVXLatLon(frLatLon);
    ll->addWidget(QVXLatLon1);

    auto* range = new QGroupBox(QStringLiteral("Channel Range"), this);
    auto* rl = new QVBoxLayout(range);
    cboChannels = new QComboBox(range);
    cboChannels->setObjectName(QStringLiteral("cboChannels"));
    cboChannels->addItems({QStringLiteral("201-220"), QStringLiteral("221-300")});
    rl->addWidget(cboChannels);

    auto* heights = new QGroupBox(QStringLiteral("Heights"), this);
    auto* hl = new QGridLayout(heights);
    lblAMSL = new QLabel(heights);
    lblAMSL->setObjectName(QStringLiteral("lblAMSL"));
    lblHAAT = new QLabel(heights);
    lblHAAT->setObjectName(QStringLiteral("lblHAAT"));
    cmdHeights = Button(heights, "cmdHeights", "Heights");
    hl->addWidget(new QLabel(QStringLiteral("Antenna AMSL:"), heights), 0, 0);
    hl->addWidget(lblAMSL, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("Antenna HAAT:"), heights), 1, 0);
    hl->addWidget(lblHAAT, 1, 1);
    hl->addWidget(cmdHeights, 0, 2, 2, 1);

    auto* erp = new QGroupBox(QStringLiteral("ERP"), this);
    auto* el = new QHBoxLayout(erp);
    txtPower = new QLineEdit(QStringLiteral("0.25"), erp);
    txtPower->setObjectName(QStringLiteral("txtPower"));
    txtPower->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), txtPower));
    cmdMaxERP = Button(erp, "cmdMaxERP", "Max ERP");
    el->addWidget(txtPower);
    el->addWidget(new QLabel(QStringLiteral("kW"), erp));
    el->addWidget(cmdMaxERP);

    cmdScan = Button(this, "cmdScan", "Scan");
    cmdScan->setEnabled(false);
    cmdScan->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", "Cancel");
    cmdCancel->setEnabled(false);
    lstAcceptable = List(this, "lstAcceptable");
    lstInside = List(this, "lstInside");
    lstIFShort = List(this, "lstIFShort");
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    grid->addWidget(frLatLon, 0, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdScan);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(range, 1, 0);
    grid->addWidget(heights, 1, 1, 1, 2);
    grid->addWidget(erp, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Possible locations"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("In another contour"), this), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("73.207 IF shorts"), this), 3, 2);
    grid->addWidget(lstAcceptable, 4, 0);
    grid->addWidget(lstInside, 4, 1);
    grid->addWidget(lstIFShort, 4, 2);
    grid->addWidget(lblStatus, 5, 0, 1, 3);

    connect(cmdHeights, &QPushButton::clicked, this, [this] { cmdHeights_Click(); });
    connect(cmdMaxERP, &QPushButton::clicked, this, [this] { cmdMaxERP_Click(); });
    connect(cmdScan, &QPushButton::clicked, this, [this] { cmdScan_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, [this] { QVXLatLon1_Change(); });
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, [this] { QVXLatLon1_Change(); });
    connect(QVXLatLon1, &QVXLatLon::DblClick, this,
            [this] { QVXLatLon1->setResolution(latlonRes(QVXLatLon1->Resolution())); });
    for (QListWidget* l : {lstAcceptable, lstInside, lstIFShort})
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] { ChooseChannel(l); });

    try {
        modUtilForm::UpdateFormList(kName, "Load");
        resize(modUtilForm::PxX(6120), modUtilForm::PxY(5325));
        modUtilForm::RestoreFormPosn(this, kName, false);
    } catch (...) {
        Trap("Form_Load", 1);
    }
    CancelScan = false;
}

frmAutoScanContourTranslator::~frmAutoScanContourTranslator() { Form_Unload(); }

void frmAutoScanContourTranslator::Form_Unload()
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

void frmAutoScanContourTranslator::InitValues(double lat, double lon)
{
    try {
        datum_ = MapDatum();
        SiteLat = lat;
        SiteLon = lon;
        const bool nad27 = datum_ == QLatin1String("NAD-27");
        frLatLon->setTitle(nad27 ? QStringLiteral("NAD 27") : QStringLiteral("NAD 83"));
        autoscan::ShowSite(*QVXLatLon1, lat, lon, nad27);
        choices_ = CopyPanelChoices();
        job_.Close();
        const QString path = HostJobName();
        if (!path.isEmpty())
            job_.Open(path, db::OpenMode::ReadOnly);
    } catch (...) {
        Trap("InitValues", 1);
    }
}

bool frmAutoScanContourTranslator::ReadyToScan()
{
    try {
        return Val(txtPower->text()) > 0 && !lblHAAT->text().isEmpty() &&
               !lblAMSL->text().isEmpty();
    } catch (...) {
        Trap("ReadyToScan", 1);
        return false;
    }
}

void frmAutoScanContourTranslator::cmdHeights_Click()
{
    try {
        const QString saved = Globals().gCallingForm;
        Globals().gCallingForm = QStringLiteral("Proposed");
        const auto [haat, amsl] = Host().heights ? Host().heights() : std::pair<QString, QString>{};
        Globals().gCallingForm = saved;
        lblHAAT->setText(haat);
        lblAMSL->setText(amsl);
        cmdScan->setEnabled(ReadyToScan());
    } catch (...) {
        Trap("cmdHeights_Click", 1);
    }
}

void frmAutoScanContourTranslator::cmdMaxERP_Click()
{
    try {
        bool ok = false;
        const float h = lblHAAT->text().trimmed().toFloat(&ok);
        if (!ok)
            throw ErrObject(13, "Type mismatch", kName);
        EnsureTranslatorZone();
        // A fractional height falls in the band of the next whole metre.
        txtPower->setText(FormatNumber(GetDXmERP(std::ceil(h)) / 1000.0f, QStringLiteral("##0.###")));
    } catch (...) {
        txtPower->clear();
    }
    cmdScan->setEnabled(ReadyToScan());
}

void frmAutoScanContourTranslator::SetBusy(bool busy)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdHeights, cmdMaxERP, QVXLatLon1, txtPower, cboChannels, cmdScan})
        w->setEnabled(!busy);
    cmdCancel->setEnabled(busy);
}

void frmAutoScanContourTranslator::cmdScan_Click()
{
    if (scanning_ || RefuseDecimalComma(txtPower->text(), windowTitle()) || !ReadyToScan())
        return;
    SetBusy(true);
    CancelScan = false;
    scanning_ = true;
    try {
        const CalcMethHold hold;
        if (!job_.IsOpen())
            throw ErrObject(91, "No job database is open", kName);
        ContourSearch search;
        search.job = &job_;
        search.choices = choices_;
        search.czAsC0 = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapCZasC0"),
                                              QStringLiteral("0")) == QLatin1String("1");
        TranslatorScanInput in;
        in.lat = SiteLat;
        in.lon = SiteLon;
        in.channelRange = cboChannels->currentText();
        in.power = txtPower->text();
        in.haat = lblHAAT->text();
        in.amsl = lblAMSL->text();
        in.jobDbPath = HostJobName();
        LabelProgress progress(lblStatus);
        ContourScanHooks hooks;
        hooks.progress = &progress;
        hooks.cancelled = [this] { return CancelScan; };
        hooks.showResults = [this](const ChannelStatus& st, const ChannelValues& v) { ShowAutoScanResults(st, v); };
        hooks.saveReport = [this](const QString& path, const std::vector<std::string>& notes) {
            SaveReport(ReportKind::Translator, path, {Rows(lstAcceptable), Rows(lstInside), Rows(lstIFShort)}, notes);
        };
        result_ = AutoScanContours(search, in, contours, hooks);
    } catch (...) {
        Trap("cmdScan_Click", 4);
    }
    scanning_ = false;
    SetBusy(false);
    cmdScan->setEnabled(true);
    if (closeAfterScan_)
        close();
}

void frmAutoScanContourTranslator::cmdCancel_Click() { CancelScan = true; }

void frmAutoScanContourTranslator::ShowAutoScanResults(const ChannelStatus& status, const ChannelValues& values)
{
    try {
        const bool low = cboChannels->currentText() == QLatin1String("201-220");
        const TranslatorLists l = ShowTranslatorResults(status, values, low ? 201 : 221, low ? 220 : 300);
        Fill(lstAcceptable, l.acceptable);
        Fill(lstInside, l.inside);
        Fill(lstIFShort, l.ifShort);
    } catch (...) {
        Trap("ShowAutoScanResults", 1);
    }
}

void frmAutoScanContourTranslator::ChooseChannel(QListWidget* list)
{
    try {
        if (QListWidgetItem* item = list->currentItem())
            if (const int c = ChannelOfRow(item->text()); c > 0)
                HostSetJobChannel(c);
    } catch (...) {
        Trap("lstAcceptable_DblClick", 1);
    }
}

void frmAutoScanContourTranslator::QVXLatLon1_Change()
{
    try {
        autoscan::SiteNad83(*QVXLatLon1, datum_ == QLatin1String("NAD-27"), SiteLat, SiteLon);
    } catch (...) {
        Trap("QVXLatLon1_LatChange", 1);
    }
}

void frmAutoScanContourTranslator::reject()
{
    if (scanning_) {
        CancelScan = true;
        return;
    }
    QDialog::reject();
}

void frmAutoScanContourTranslator::closeEvent(QCloseEvent* event)
{
    if (scanning_) {
        CancelScan = true;
        closeAfterScan_ = true;
        event->ignore();
        return;
    }
    Form_Unload();
    QDialog::closeEvent(event);
}
