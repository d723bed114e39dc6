/*
 * Runs the separation scan on the GUI thread and lets the user carry a listed channel into the
 * job. InitValues has to come first: it opens the job database that ScanChannels reads, and
 * without an open one ScanChannels returns at once. The scan reports through hooks, and whenever
 * it yields through LabelProgress pending events are handled, so button and close handlers can run
 * in the middle of ScanChannels. They speak to it only through flags: abort_ asks it to stop,
 * closeAfterScan_ asks it to close the window at the end, and scanning_ tells them that it is
 * running.
 */
#include "app/core/StoredFlags.h"
#include "app/autoscan/windows/frmAutoScan.h"

#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/windows/LabelProgress.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/windows/WaitsFor.h"
#include "app/core/windows/modUtilForm.h"
#include "app/allocation/modPanelState.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace autoscan;

namespace {

// Call this from inside a catch block only, since std::current_exception() is null elsewhere. The
// number is one the caller picks, not a source line: InitValues reports as
// "frmAutoScan:InitValues:2".
void Trap(const char* procedure, int line)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmAutoScan:") + procedure + ":" + std::to_string(line), ask,
                          std::current_exception());
}

bool CZasC0()
{
    return storedflags::Read(storedflags::kCZasC0);
}

}  // namespace

frmAutoScan::frmAutoScan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoScan"));
    setWindowTitle(QStringLiteral("AutoScan"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* grid = new QGridLayout(this);
    Label2 = new QLabel(QStringLiteral("Channel"), this);
    Label3 = new QLabel(QStringLiteral("Min Clearance"), this);
    lblWhich = new QLabel(this);
    lblWhich->setObjectName(QStringLiteral("lblWhich"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdRescan = new QPushButton(QStringLiteral("Rescan"), this);
    cmdRescan->setObjectName(QStringLiteral("cmdRescan"));
    cmdDisplay = new QPushButton(QStringLiteral("Display"), this);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    cmdDisplay->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Label3, 0, 1);
    grid->addWidget(lblWhich, 0, 2);
    grid->addWidget(List1, 1, 0, 3, 2);
    grid->addWidget(cmdRescan, 1, 2);
    grid->addWidget(cmdDisplay, 2, 2);
    grid->addWidget(cmdClose, 3, 2, Qt::AlignTop);
    grid->addWidget(Label1, 4, 0, 1, 3);
    auto* waits = new QLabel(this);
    waits->setObjectName(QStringLiteral("lblDisplayWaits"));
    grid->addWidget(waits, 5, 0, 1, 3);
    waitsfor::Say(cmdDisplay, waits, [] { return QStringLiteral("Display waits for the scan to end (Cancel stops it)."); });
    resize(modUtilForm::PxX(3210), modUtilForm::PxY(3135));
    connect(cmdRescan, &QPushButton::clicked, this, [this] { cmdRescan_Click(); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { cmdDisplay_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    Form_Load();
}

frmAutoScan::~frmAutoScan() { Form_Unload(); }

void frmAutoScan::Form_Load()
{
    try {
        modUtilForm::RestoreFormPosn(this, "frmAutoScan", false);
        modUtilForm::UpdateFormList("frmAutoScan", "load");
    } catch (...) {
        Trap("Form_Load", 1);
    }
}

// Both closeEvent and the destructor come here, so a window destroyed without being closed still
// saves its place and closes the database; unloaded_ turns the second call into a no-op.
void frmAutoScan::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    abort_ = true;
    try {
        modUtilForm::SaveFormPosn(this, "frmAutoScan", false);
        job_.Close();
        modUtilForm::UpdateFormList("frmAutoScan", "unload");
    } catch (...) {
        Trap("Form_Unload", 1);
    }
}

void frmAutoScan::InitValues(double lat, double lon, std::int16_t cls, std::int16_t intlCls, const QString& path)
{
    try {
        input_.lat = lat;
        input_.lon = lon;
        input_.cls = cls;
        input_.intlCls = intlCls;
        // The flags are a function that reads the panel when it is called, while choices below is
        // filled here and again at each Rescan.
        input_.analysisFlags = [] { return modPanelState::Panel().gAnalysisFlags; };
        job_.Open(path, db::OpenMode::ReadOnly);
        input_.choices = CopyPanelChoices();
    } catch (...) {
        // A database that fails to open ends in the trap and no scan starts, though input_ already
        // holds the new site and class.
        Trap("InitValues", 2);
        return;
    }
    ScanChannels();
}

void frmAutoScan::ShowList(const QStringList& items)
{
    List1->clear();
    List1->addItems(items);
}

void frmAutoScan::ScanChannels()
{
    // Events are handled while a scan runs, so a second call can arrive inside the first; it is
    // dropped, not queued.
    if (scanning_ || !job_.IsOpen())
        return;
    setWindowTitle(QStringLiteral("AutoScan for Class ") + FMClassName(input_.cls));
    cmdRescan->setEnabled(false);
    cmdDisplay->setEnabled(false);
    cmdClose->setText(QStringLiteral("Cancel"));
    // A Cancel left over from the previous scan would otherwise stop this one at its first check.
    abort_ = false;
    List1->clear();
    scanning_ = true;
    // Read at every start, so a changed setting takes hold with the next scan.
    input_.czAsC0 = CZasC0();
    LabelProgress progress(Label1);
    SepScanHooks hooks;
    hooks.progress = &progress;
    // Reads the member afresh at each call, which is how a Cancel handled during a yield reaches
    // the scan.
    hooks.aborted = [this] { return abort_; };
    int failed = 0;
    hooks.channelFailed = [&failed](int channel, std::exception_ptr e) {
        // The first failure of a scan is shown; the others only logged.
        bool ask = ++failed == 1;
        modErrorTrap::ErrTrap("frmAutoScan:FindMinClearance:" + std::to_string(channel), ask, e);
    };
    // ShowList empties the list first, so each finished channel rebuilds all rows from the result
    // so far and a row selected during the scan loses its selection.
    hooks.channelDone = [this](const SepScanResult& r) {
        ShowList(r.shownItems());
        lblWhich->setText(r.rule215 ? QStringLiteral("73.215") : QStringLiteral("73.207"));
    };
    try {
        // When this throws, the assignment never happens: lastResult() keeps the previous scan's
        // result, while the list keeps the rows of the last finished channel.
        result_ = autoscan::ScanChannels(job_, input_, hooks);
        ShowList(result_.shownItems());
        Label1->setText(result_.statusText);
    } catch (...) {
        Label1->setText(QStringLiteral("Scan aborted"));
        Trap("ScanChannels", 3);
    }
    // Must be cleared before the close() below, or closeEvent would take the scan as still running
    // and ignore the event. The catch lets a failed scan come through here too, so the buttons
    // return either way.
    scanning_ = false;
    cmdRescan->setEnabled(true);
    cmdDisplay->setEnabled(true);
    cmdClose->setText(QStringLiteral("Close"));
    if (closeAfterScan_)
        close();
}

// Takes the site and class afresh from the map and the job, but scans the database InitValues
// opened. If any of them can't be read, no scan starts.
void frmAutoScan::cmdRescan_Click()
{
    try {
        const auto [lat, lon] = HostMapCentre();
        input_.lat = lat;
        input_.lon = lon;
        input_.cls = ClassStrToNum(HostJobClass());
        input_.intlCls = ClassStrToNum(HostJobIClass());
        input_.choices = CopyPanelChoices();
    } catch (...) {
        Trap("cmdRescan_Click", 1);
        return;
    }
    ScanChannels();
}

void frmAutoScan::cmdDisplay_Click()
{
    try {
        QListWidgetItem* item = List1->currentItem();
        if (!item)
            return;
        bool ok = false;
        // The first three characters of a row are its channel, so a row starting "247" gives 247.
        // A row that doesn't start with a number leaves the job's channel alone.
        const int channel = item->text().left(3).toInt(&ok);
        if (ok)
            HostSetJobChannel(channel);
    } catch (...) {
        Trap("cmdDisplay_Click", 1);
    }
}

void frmAutoScan::cmdClose_Click()
{
    // Reads "Cancel" at this point: it stops the scan and leaves the window open, unlike
    // closeEvent, which also sets closeAfterScan_.
    if (scanning_) {
        abort_ = true;
        return;
    }
    close();
    if (QWidget* m = modUtilForm::MainWindow())
        m->activateWindow();
}

void frmAutoScan::List1_Click() { cmdDisplay->setEnabled(true); }
void frmAutoScan::List1_DblClick() { cmdDisplay_Click(); }

// A dialog's close asks reject(); closing again from here would be ignored
// and leave the window up, so reject hides it (or stops a running scan).
void frmAutoScan::reject()
{
    if (scanning_) {
        abort_ = true;
        return;
    }
    QDialog::reject();
}

void frmAutoScan::closeEvent(QCloseEvent* event)
{
    // ScanChannels is still on the call stack here, so the close is refused for now and
    // ScanChannels repeats it when it is done.
    if (scanning_) {
        abort_ = true;
        closeAfterScan_ = true;
        event->ignore();
        return;
    }
    // Runs before the base class hides the window through reject(), so the place is saved while
    // the window is still up.
    Form_Unload();
    QDialog::closeEvent(event);
}
