#include "app/dbeditor/frmOptionsDB.h"

#include "app/core/modDatedNames.h"
#include "app/core/modErrorTrap.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/dbeditor/modOptionsDB.h"
#include "app/jobs/DbSelect.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/WaitsFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>

namespace {
constexpr const char* kFormName = "frmOptionsDB";
using modUtilForm::PxX;
using modUtilForm::PxY;

QRect twips(long left, long top, long width, long height)
{
    return QRect(PxX(left), PxY(top), PxX(width), PxY(height));
}

void trap(const std::string& procedure, int line, const std::exception& e)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(kFormName) + ":" + procedure + ":" + std::to_string(line), show, e);
}
}  // namespace

frmOptionsDB::frmOptionsDB(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Database Options"));
    // The designed outer size less the frame and title bar.
    setFixedSize(PxX(7575 - 60), PxY(4140 - 405));

    TabStrip1 = new QTabBar(this);
    TabStrip1->addTab(QStringLiteral("Status"));
    TabStrip1->addTab(QStringLiteral("Options"));
    TabStrip1->setGeometry(twips(120, 120, 7335, 360));
    auto* body = new QFrame(this);
    body->setFrameShape(QFrame::StyledPanel);
    // Body and pages end inside the window (its inner height is 3735 twips).
    body->setGeometry(twips(120, 480, 7335, 3135));
    for (int p = 1; p <= 2; ++p) {
        frDatabase[p] = new QFrame(this);
        frDatabase[p]->setGeometry(twips(120, p == 1 ? 600 : 4200, 7095, 3015));
        frDatabase[p]->setVisible(p == 1);
    }

    static const char* const rowCaptions[4] = {"FM Master Database:", "AM Master Database:",
                                               "Antenna Structure Database:", "Airport Database:"};
    static const char* const rowNames[4] = {"frFM", "frAM", "frASR", "frAIR"};
    for (int i = 0; i < 4; ++i) {
        frRow[i] = new QGroupBox(QString::fromLatin1(rowCaptions[i]), frDatabase[1]);
        frRow[i]->setObjectName(QString::fromLatin1(rowNames[i]));
        frRow[i]->setGeometry(twips(120, 120 + 600 * i, 5415, 615));
        lbLocal[i] = new QLabel(QStringLiteral("Local: Unknown"), frRow[i]);
        lbLocal[i]->setGeometry(twips(120, 240, 1815 + 300, 255));
        lbOnline[i] = new QLabel(QStringLiteral("On Line: Unknown"), frRow[i]);
        lbOnline[i]->setGeometry(twips(2280, 240, 1815 + 300, 255));
        lbStatus[i] = new QLabel(QStringLiteral("OK"), frRow[i]);
        lbStatus[i]->setAlignment(Qt::AlignCenter);
        lbStatus[i]->setGeometry(twips(4560, 240, 615, 255));
        cmdUpdate[i] = new QPushButton(QStringLiteral("Update"), frDatabase[1]);
        cmdUpdate[i]->setGeometry(twips(5760, 240 + 600 * i, 1095, 375));
        cmdUpdate[i]->setAutoDefault(false);
        cmdUpdate[i]->setEnabled(false);
        connect(cmdUpdate[i], &QPushButton::clicked, this, [this, i] { cmdUpdate_Click(i); });
    }
    cmdUpdate[3]->setDefault(true);
    auto* updateWaits = new QLabel(frDatabase[1]);
    updateWaits->setObjectName(QStringLiteral("lblUpdateWaits"));
    updateWaits->setGeometry(twips(120, 2640, 5535, 375));
    waitsfor::Say(cmdUpdate[3], updateWaits,
                  [] { return QStringLiteral("Waits for a newer airport database on line."); });
    cmdStatusOK = new QPushButton(QStringLiteral("OK"), frDatabase[1]);
    cmdStatusOK->setGeometry(twips(5760, 2640, 1095, 375));
    cmdStatusOK->setAutoDefault(false);
    connect(cmdStatusOK, &QPushButton::clicked, this, [this] { close(); });

    QWidget* opt = frDatabase[2];
    optLoadOnStartup = new QCheckBox(QStringLiteral("Load Default Database on Program Start."), opt);
    optLoadOnStartup->setGeometry(twips(240, 360, 6000, 300));
    optMRUDef = new QCheckBox(QStringLiteral("Set Most-Recently-Used Database as Default."), opt);
    optMRUDef->setGeometry(twips(240, 795, 6000, 300));
    optUseLocalDB = new QCheckBox(QStringLiteral("Use Local Database Corrections"), opt);
    optUseLocalDB->setGeometry(twips(240, 1200, 6000, 300));
    auto* frDef = new QGroupBox(QStringLiteral("Default Database:"), opt);
    frDef->setGeometry(twips(120, 1800, 6735, 735));
    tbxDefDB = new QLineEdit(frDef);
    tbxDefDB->setGeometry(twips(120, 300, 5295, 285));
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), frDef);
    cmdBrowse->setGeometry(twips(5520, 270, 1095, 345));
    cmdBrowse->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), opt);
    btnOK->setGeometry(twips(3120, 2640, 1095, 375));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), opt);
    btnCancel->setGeometry(twips(4440, 2640, 1095, 375));
    btnApply = new QPushButton(QStringLiteral("Apply"), opt);
    btnApply->setGeometry(twips(5760, 2640, 1095, 375));
    for (QPushButton* b : {btnOK, btnCancel, btnApply})
        b->setAutoDefault(false);

    connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int i) { TabStrip1_Click(i + 1); });
    connect(btnOK, &QPushButton::clicked, this, &frmOptionsDB::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOptionsDB::btnCancel_Click);
    connect(btnApply, &QPushButton::clicked, this, &frmOptionsDB::btnApply_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmOptionsDB::cmdBrowse_Click);
    connect(tbxDefDB, &QLineEdit::textChanged, this, &frmOptionsDB::tbxDefDB_Change);
    connect(optLoadOnStartup, &QCheckBox::clicked, this, &frmOptionsDB::tbxDefDB_Change);
    connect(optMRUDef, &QCheckBox::clicked, this, &frmOptionsDB::tbxDefDB_Change);

    // Opening: Status page in front, saved top and left, the options as held.
    TabStrip1_Click(1);
    modUtilForm::RestoreFormPosn(this, kFormName, false);
    modUtilForm::UpdateFormList(kFormName, "load");
    const auto& g = Globals();
    // Each tick shows, and OK sets, the option the database code reads.
    const std::pair<QCheckBox*, const storedflags::Flag*> ticks[] = {
        {optLoadOnStartup, &storedflags::kDBLoadOnStartup},
        {optMRUDef, &storedflags::kDBMRUDefault},
        {optUseLocalDB, &storedflags::kDBUseLocal}};
    for (const auto& [box, flag] : ticks) {
        box->setProperty(storedflags::kControlProperty, storedflags::Name(*flag));
        box->setChecked(storedflags::Read(*flag));
    }
    tbxDefDB->setText(QDir(g.DatabaseFolder).filePath(g.gDataFile));
    tbxDefDB_Change();
    if (parent)
        setWindowIcon(parent->windowIcon());
    localDate_.fill(NoDateValue());
    onlineDate_.fill(NoDateValue());
}

frmOptionsDB::~frmOptionsDB()
{
    stopJob();
    unload();
}

void frmOptionsDB::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    modUtilForm::SaveFormPosn(this, kFormName, false);
    modUtilForm::UpdateFormList(kFormName, "unload");
}

void frmOptionsDB::TabStrip1_Click(int index)
{
    if (index != 1 && index != 2)
        return;
    // The page not chosen is hidden as well as moved aside: left shown, it
    // hangs below the window's edge, its buttons out of reach.
    frDatabase[index == 1 ? 2 : 1]->move(PxX(120), PxY(4200));
    frDatabase[index == 1 ? 2 : 1]->hide();
    frDatabase[index]->setGeometry(twips(120, 600, 7095, 3015));
    frDatabase[index]->show();
    if (TabStrip1->currentIndex() != index - 1)
        TabStrip1->setCurrentIndex(index - 1);
}

void frmOptionsDB::showLocal()
{
    for (int i = 0; i < 4; ++i) {
        localDate_[i] = modOptionsDB::LocalDateOf(modOptionsDB::LocalFileOf(i));
        const bool known = localDate_[i] != NoDateValue();
        lbLocal[i]->setText(known ? QStringLiteral("Local: ") + modOptionsDB::DateText(localDate_[i])
                                  : QStringLiteral("Local: Unknown"));
        lbStatus[i]->setText(known ? QStringLiteral("OK") : QStringLiteral("?"));
    }
}

void frmOptionsDB::showOnline(const std::array<QDate, 4>& dates)
{
    onlineDate_ = dates;
    for (int i = 0; i < 4; ++i) {
        const bool known = onlineDate_[i] != NoDateValue();
        lbOnline[i]->setText(known ? QStringLiteral("On Line: ") + modOptionsDB::DateText(onlineDate_[i])
                                   : QStringLiteral("On Line: Unknown"));
        const bool newer = onlineDate_[i] > localDate_[i];
        cmdUpdate[i]->setEnabled(newer);
        if (newer)
            lbStatus[i]->setText(QStringLiteral("NEW!"));
    }
}

// Only called when no job runs: an earlier worker has ended or is ending.
void frmOptionsDB::startJob(std::function<void()> work)
{
    if (worker_.joinable())
        worker_.join();
    cancel_ = false;
    busy_ = true;
    worker_ = std::thread(std::move(work));
}

// Abandons a running job and waits for its thread; a transfer notices the flag
// within a second.
void frmOptionsDB::stopJob()
{
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    busy_ = false;
    if (hourglass_) {
        hourglass_ = false;
        QApplication::restoreOverrideCursor();
    }
}

void frmOptionsDB::UpdateStatus()
{
    if (busy_)
        return;
    try {
        showLocal();
    } catch (const std::exception& e) {
        trap("UpdateStatus", 1, e);
        return;
    }
    for (QPushButton* b : cmdUpdate)
        b->setEnabled(false);
    const QString base = Globals().gUpdateServerURL;
    const int timeoutSec = Globals().gDownloadTimeoutSec;
    startJob([this, base, timeoutSec] {
        const auto dates = modOptionsDB::FetchOnlineDates(base, timeoutSec, &cancel_);
        if (cancel_)
            return;
        // Runs on the dialog's thread; dropped when the dialog is gone.
        QMetaObject::invokeMethod(
            this,
            [this, dates] {
                if (unloaded_)
                    return;
                if (worker_.joinable())
                    worker_.join();
                busy_ = false;
                showOnline(dates);
                emit jobFinished();
            },
            Qt::QueuedConnection);
    });
}

void frmOptionsDB::cmdUpdate_Click(int row)
{
    if (busy_ || row < 0 || row > 3)
        return;
    const auto& fam = modOptionsDB::Families()[row];
    const QString name = modOptionsDB::ArchiveName(QLatin1String(fam.prefix), onlineDate_[row]);
    const QString url = modOptionsDB::WithSlash(Globals().gUpdateServerURL) + QLatin1String(fam.folderWord) +
                        QLatin1Char('/') + name;
    const QString folder = Globals().DatabaseFolder;
    const QString target = QDir(folder).filePath(name);
    const int timeoutSec = Globals().gDownloadTimeoutSec;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
    for (QPushButton* b : cmdUpdate)
        b->setEnabled(false);
    startJob([this, url, target, folder, timeoutSec] {
        const auto r = modOptionsDB::DownloadAndUnpack(url, target, folder, timeoutSec, &cancel_);
        if (r.outcome == modOptionsDB::UpdateOutcome::Cancelled)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, r] {
                if (unloaded_)
                    return;
                if (worker_.joinable())
                    worker_.join();
                busy_ = false;
                if (hourglass_) {
                    hourglass_ = false;
                    QApplication::restoreOverrideCursor();
                }
                using modOptionsDB::UpdateOutcome;
                const QString title = Globals().AppTitle;
                if (r.outcome != UpdateOutcome::Done) {
                    bool show = false;
                    const ErrObject err(r.outcome == UpdateOutcome::UnpackFailed ? 31 : 53,
                                        r.detail.toStdString(), kFormName);
                    modErrorTrap::ErrTrap(std::string(kFormName) + ":UpdateDatabase:6", show, err);
                }
                if (r.outcome == UpdateOutcome::NoConnection)
                    MsgBox(QStringLiteral("Error opening Internet connection"), vbOKOnly, title);
                if (r.outcome == UpdateOutcome::NoConnection || r.outcome == UpdateOutcome::DownloadFailed)
                    MsgBox(QStringLiteral("Error Downloading Database"), vbOKOnly, title);
                else if (r.outcome == UpdateOutcome::UnpackFailed)
                    MsgBox(QStringLiteral("Error Unpacking Database"), vbOKOnly, title);
                UpdateStatus();
                if (!busy_)
                    emit jobFinished();
            },
            Qt::QueuedConnection);
    });
}

void frmOptionsDB::tbxDefDB_Change()
{
    btnOK->setEnabled(true);
    btnApply->setEnabled(true);
    QPalette p = tbxDefDB->palette();
    const bool exists = QFileInfo(tbxDefDB->text()).isFile();
    p.setColor(QPalette::Text, exists ? QColor(Qt::black) : QColor(Qt::red));
    tbxDefDB->setPalette(p);
    if (!exists && (optLoadOnStartup->isChecked() || optMRUDef->isChecked())) {
        btnOK->setEnabled(false);
        btnApply->setEnabled(false);
    }
}

void frmOptionsDB::btnApply_Click()
{
    auto& g = Globals();
    storedflags::Write(storedflags::kDBLoadOnStartup, optLoadOnStartup->isChecked());
    storedflags::Write(storedflags::kDBMRUDefault, optMRUDef->isChecked());
    storedflags::Write(storedflags::kDBUseLocal, optUseLocalDB->isChecked());
    if (storedflags::Read(storedflags::kDBMRUDefault))
        return;
    const QFileInfo f(tbxDefDB->text().trimmed());
    g.DatabaseFolder = f.absolutePath();
    g.gDataFile = f.fileName();
}

void frmOptionsDB::btnOK_Click()
{
    btnApply_Click();
    btnCancel_Click();
}

void frmOptionsDB::btnCancel_Click()
{
    close();
    if (QWidget* m = modUtilForm::MainWindow()) {
        m->show();
        m->activateWindow();
    }
}

void frmOptionsDB::reject()
{
    btnCancel_Click();
}

void frmOptionsDB::cmdBrowse_Click()
{
    try {
        QString none;
        const QString chosen = GetFMDDialog(false, none);
        if (!chosen.isEmpty())
            tbxDefDB->setText(chosen);
    } catch (const std::exception& e) {
        trap("cmdBrowse_Click", 1, e);
    }
}

void frmOptionsDB::closeEvent(QCloseEvent* e)
{
    stopJob();
    unload();
    setAttribute(Qt::WA_DeleteOnClose);
    e->accept();
}
