/*
 * Holds the common working of the contour AutoScan windows, with names, captions and the power
 * range taken from rule_. OpenSite sets the site, copies the station choices and opens the job;
 * RunScan then wraps a supplied scan with a search object, progress, cancel and result hooks.
 * While scanning_ is set, closing or rejecting the window only raises CancelScan, which the scan
 * polls. A close asked for during a scan is remembered, and CloseWhenAsked carries it out
 * afterwards. Exceptions caught in the handlers go to Trap.
 */
#include "app/core/StoredFlags.h"
#include "platform/tools/GeoPlace.h"
#include "app/autoscan/windows/AutoScanContourWindow.h"

#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/windows/LabelProgress.h"
#include "app/autoscan/windows/WindowParts.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/jobs/FMClassLookup.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/SettingsStore.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace autoscan;

namespace {

const QString kPowerCaption = QStringLiteral("ERP (kW)");

}  // namespace

AutoScanContourWindow::AutoScanContourWindow(const ContourScanWindowRule& rule, QWidget* parent)
    : QDialog(parent), contours(ProgramContours()), rule_(rule)
{
    setObjectName(QString::fromLatin1(rule_.formName));
    setWindowTitle(QString::fromLatin1(rule_.title));

    frLatLon = new QGroupBox(QStringLiteral("NAD-27"), this);
    frLatLon->setObjectName(QStringLiteral("frLatLon"));
    QVXLatLon1 = new QVXLatLon(frLatLon);
    QVXLatLon1->setDatum(MapDatum());
    lblAMSL = new QLabel(this);
    lblAMSL->setObjectName(QStringLiteral("lblAMSL"));
    lblHAAT = new QLabel(this);
    lblHAAT->setObjectName(QStringLiteral("lblHAAT"));
    cmdHeights = Button(this, "cmdHeights", rule_.heightsCaption);
    txtPower = new QLineEdit(QString::fromLatin1(rule_.initialPower), this);
    txtPower->setObjectName(QStringLiteral("txtPower"));
    // Digits and the point only, as typed.
    txtPower->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), txtPower));
    // The validator's pattern still lets through an empty text and 1.2.3, so whether the power is
    // usable is decided by numberbox with this same caption and range.
    numberbox::Declare(txtPower, kPowerCaption, rule_.power);
    cmdMaxERP = Button(this, "cmdMaxERP", rule_.maxErpCaption);
    cmdScan = Button(this, "cmdScan", "Scan");
    // The height labels are still empty at this point, a state ReadyToScan refuses.
    cmdScan->setEnabled(false);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The position in lists_ is the shared key: listNames, FillList and the report rows use the
    // same order.
    for (std::size_t i = 0; i < lists_.size(); ++i)
        lists_[i] = List(this, rule_.listNames[i]);

    connect(cmdHeights, &QPushButton::clicked, this, [this] { cmdHeights_Click(); });
    connect(cmdMaxERP, &QPushButton::clicked, this, [this] { cmdMaxERP_Click(); });
    connect(cmdScan, &QPushButton::clicked, this, [this] { cmdScan_Click(); });
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, [this] { QVXLatLon1_Change(); });
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, [this] { QVXLatLon1_Change(); });
    connect(QVXLatLon1, &QVXLatLon::DblClick, this,
            [this] { QVXLatLon1->setResolution(latlonRes(QVXLatLon1->Resolution())); });
    for (QListWidget* l : lists_)
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] { ChooseChannel(l); });
}

// Covers a window destroyed without being closed; after a normal close the unloaded_ flag makes
// this call do nothing.
AutoScanContourWindow::~AutoScanContourWindow() { Form_Unload(); }

void AutoScanContourWindow::FinishLoad()
{
    try {
        modUtilForm::UpdateFormList(rule_.formName, "Load");
        // The default size comes first so that it cannot overwrite what RestoreFormPosn brings
        // back.
        resize(modUtilForm::PxX(6120), modUtilForm::PxY(5325));
        modUtilForm::RestoreFormPosn(this, rule_.formName, false);
    } catch (...) {
        Trap("Form_Load", 1);
    }
}

// Call this only from inside a catch block: std::current_exception() is null elsewhere. The
// procedure and line join the form name in one key, such as formName:Form_Load:1.
void AutoScanContourWindow::Trap(const char* procedure, int line) const
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string(rule_.formName) + ":" + procedure + ":" + std::to_string(line), ask,
                          std::current_exception());
}

void AutoScanContourWindow::Form_Unload()
{
    if (unloaded_)
        return;
    // Set before the work, so a save that throws is trapped once and not tried again by the
    // destructor.
    unloaded_ = true;
    try {
        modUtilForm::SaveFormPosn(this, rule_.formName, false);
        modUtilForm::UpdateFormList(rule_.formName, "unLoad");
    } catch (...) {
        Trap("Form_Unload", 1);
    }
}

QLabel* AutoScanContourWindow::ListCaption(int which)
{
    return new QLabel(QString::fromLatin1(rule_.listCaptions[static_cast<std::size_t>(which)]), this);
}

QGroupBox* AutoScanContourWindow::HeightsBox(bool buttonBeside)
{
    auto* heights = new QGroupBox(QStringLiteral("Heights"), this);
    auto* hl = new QGridLayout(heights);
    hl->addWidget(new QLabel(QStringLiteral("Antenna AMSL:"), heights), 0, 0);
    // Adding the labels and the button to this layout also moves them from the window into the
    // group box as their parent.
    hl->addWidget(lblAMSL, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("Antenna HAAT:"), heights), 1, 0);
    hl->addWidget(lblHAAT, 1, 1);
    if (buttonBeside)
        hl->addWidget(cmdHeights, 0, 2, 2, 1);
    else
        hl->addWidget(cmdHeights, 2, 0, 1, 2);
    return heights;
}

void AutoScanContourWindow::ChainTabOrder(std::initializer_list<QWidget*> order)
{
    // Links neighbours pairwise: A, B, C gives A to B, then B to C. The first test protects an
    // empty list, where it + 1 would step past the end; a single widget links nothing.
    for (auto it = order.begin(); it != order.end() && it + 1 != order.end(); ++it)
        setTabOrder(*it, *(it + 1));
}

void AutoScanContourWindow::OpenSite(double lat, double lon)
{
    datum_ = MapDatum();
    // The fields hold NAD-83 degrees whatever the map datum is; only the display is switched to
    // NAD-27, and QVXLatLon1_Change converts edits back.
    SiteLat = lat;
    SiteLon = lon;
    const bool nad27 = datum_ == Datum::NAD27;
    frLatLon->setTitle(nad27 ? QStringLiteral("NAD 27") : QStringLiteral("NAD 83"));
    autoscan::ShowSite(*QVXLatLon1, lat, lon, nad27);
    choices_ = CopyPanelChoices();
    // The earlier job is closed even when no new one is named, so a scan can't run on the previous
    // job; RunScan then reports error 91.
    job_.Close();
    const QString path = HostJobName();
    if (!path.isEmpty())
        job_.Open(path, db::OpenMode::ReadOnly);
}

// Returns the first reason that applies, in the order the user can act on them. The ampersand is
// the button's shortcut mark and is removed, so "&Heights" reads "Heights". The last sentence is
// the fallback when no single reason is found.
QString AutoScanContourWindow::ScanWaitsFor()
{
    if (scanning())
        return QStringLiteral("Scanning: Cancel stops the scan.");
    if (lblHAAT->text().isEmpty() || lblAMSL->text().isEmpty())
        return QStringLiteral("Press %1 for the site's heights.").arg(cmdHeights->text().remove(QLatin1Char('&')));
    if (const auto refused = numberbox::Refusal(txtPower->text(), kPowerCaption, rule_.power))
        return *refused;
    return QStringLiteral("Give the site, its heights and the ERP to scan.");
}

// Tests the same power rule and height labels as ScanWaitsFor, so the two should change together.
// An exception counts as not ready.
bool AutoScanContourWindow::ReadyToScan()
{
    try {
        return !numberbox::Refusal(txtPower->text(), kPowerCaption, rule_.power) && !lblHAAT->text().isEmpty() &&
               !lblAMSL->text().isEmpty();
    } catch (...) {
        Trap("ReadyToScan", 1);
        return false;
    }
}

bool AutoScanContourWindow::PowerTaken() { return numberbox::Read(txtPower, kPowerCaption, rule_.power).has_value(); }

void AutoScanContourWindow::RunScan(int trapLine, const std::function<void(ContourSearch&, ContourScanHooks&)>& run)
{
    scanning_ = true;
    // Cleared at each start, or a Cancel from the previous scan would stop this one at its first
    // poll.
    CancelScan = false;
    try {
        // Lives to the end of the try block, so it spans the whole run and is released on a throw
        // too.
        const CalcMethHold hold;
        if (!job_.IsOpen())
            throw ErrObject(91, "No job database is open", rule_.formName);
        ContourSearch search;
        search.job = &job_;
        // The choices are those copied by OpenSite, whereas the translator and LPFM switches keep
        // ContourSearch's default functions and are asked at query time, unless the run replaces
        // them.
        search.choices = choices_;
        search.czAsC0 = storedflags::Read(storedflags::kCZasC0);
        LabelProgress progress(lblStatus);
        ContourScanHooks hooks;
        // Points to a local of this try block, so a scan must not keep the hooks after it returns.
        hooks.progress = &progress;
        hooks.cancelled = [this] { return CancelScan; };
        hooks.showResults = [this](const ChannelStatus& st, const ChannelValues& v) { ShowAutoScanResults(st, v); };
        // The rows are read back from the list widgets, so the results have to be shown before the
        // report is saved.
        hooks.saveReport = [this](const QString& path, const std::vector<std::string>& notes) {
            std::array<QStringList, 3> rows;
            for (std::size_t i = 0; i < lists_.size(); ++i)
                for (int r = 0; r < lists_[i]->count(); ++r)
                    rows[i] << lists_[i]->item(r)->text();
            SaveReport(rule_.report, path, rows, notes);
        };
        run(search, hooks);
    } catch (...) {
        Trap("cmdScan_Click", trapLine);
    }
    // Reached after success and after a trapped error alike; otherwise the window would go on
    // refusing to close.
    scanning_ = false;
}

void AutoScanContourWindow::FillList(int which, const QStringList& rows)
{
    QListWidget* l = ResultList(which);
    l->clear();
    l->addItems(rows);
}

void AutoScanContourWindow::ChooseChannel(QListWidget* list)
{
    try {
        // No current item, or a row from which no channel above 0 can be read, leaves the job's
        // channel unchanged.
        if (QListWidgetItem* item = list->currentItem())
            if (const int c = ChannelOfRow(item->text()); c > 0)
                HostSetJobChannel(c);
    } catch (...) {
        Trap((std::string(rule_.listNames[0]) + "_DblClick").c_str(), 1);
    }
}

void AutoScanContourWindow::QVXLatLon1_Change()
{
    try {
        // Reads both coordinates on either signal, because a datum conversion makes each NAD-83
        // value depend on latitude and longitude together.
        autoscan::SiteNad83(*QVXLatLon1, SiteLat, SiteLon);
    } catch (...) {
        Trap("QVXLatLon1_LatChange", 1);
    }
}

void AutoScanContourWindow::CloseWhenAsked()
{
    // Call it once scanning_ is false again; before that, close() would land in the scanning
    // branch of closeEvent and be ignored.
    if (closeAfterScan_)
        close();
}

// A dialog's close asks reject(); closing again from here would be ignored
// and leave the window up, so reject hides it (or cancels a running scan).
void AutoScanContourWindow::reject()
{
    // Unlike closeEvent, this leaves closeAfterScan_ alone: Esc during a scan stops the scan and
    // keeps the window open.
    if (scanning_) {
        CancelScan = true;
        return;
    }
    QDialog::reject();
}

void AutoScanContourWindow::closeEvent(QCloseEvent* event)
{
    if (scanning_) {
        CancelScan = true;
        closeAfterScan_ = true;
        // The window has to survive until the running scan returns, since its hooks use this
        // object and its lists.
        event->ignore();
        return;
    }
    // The position is saved while the window is still up, before the base class hides it through
    // reject().
    Form_Unload();
    QDialog::closeEvent(event);
}
