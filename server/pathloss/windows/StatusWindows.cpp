/*
 * Shows how far the running job has come, and provides the about box. The progress window holds no
 * job state: a timer has it ask two callbacks, one for the status text and one for the fraction of
 * work left, and both its title and its bar are drawn from that one fraction. Its close event is
 * refused until the program itself asks for the close, which sets a flag first. The about box
 * restores its place when made and saves it on the way out.
 */
#include "server/pathloss/windows/StatusWindows.h"
#include "server/pathloss/windows/ServerPlaces.h"

#include "platform/tools/FileTools.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pathloss {

QString RemainingCaption(double work_left)
{
    const double f = std::clamp(std::isfinite(work_left) ? work_left : 0.0, 0.0, 1.0);
    const int pct = static_cast<int>(std::lround(f * 100.0));
    return QStringLiteral("%1% Remaining").arg(pct, 2, 10, QLatin1Char('0'));
}

// Both callbacks are called for the first time inside this constructor, so what they read must
// exist already, and it must outlive the window.
frmPropStatus::frmPropStatus(std::function<QString()> status, std::function<double()> work_left, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      status_(std::move(status)),
      workLeft_(std::move(work_left))
{
    setObjectName(QStringLiteral("frmPropStatus"));
    lblProcessing = new QLabel(this);
    lblProcessing->setObjectName(QStringLiteral("lblProcessing"));
    lblProcessing->setAlignment(Qt::AlignCenter);
    lblProcessing->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProcessing, 1);
    layout->addWidget(ProgressBar1);
    setFixedSize(320, 100);
    Timer1 = new QTimer(this);
    Timer1->setInterval(2500);
    connect(Timer1, &QTimer::timeout, this, &frmPropStatus::UpdateForm);
    setWindowState(Qt::WindowNoState);
    // The first reading is taken at once; the timer's first tick comes only after its interval.
    UpdateForm();
    Timer1->start();
}

void frmPropStatus::UpdateForm()
{
    // Without a work callback nothing counts as left, and the bar stands at 100.
    const double left = std::clamp(workLeft_ ? workLeft_() : 0.0, 0.0, 1.0);
    setWindowTitle(RemainingCaption(left));
    lblProcessing->setText(status_ ? status_() : QString());
    // The bar fills as the work shrinks: 0.25 left shows 75.
    ProgressBar1->setValue(static_cast<int>(std::lround(100.0 - left * 100.0)));
}

void frmPropStatus::CloseByProgram()
{
    // Set before close(), whose close event would otherwise be ignored and the window minimized
    // instead.
    programClose_ = true;
    Timer1->stop();
    close();
}

void frmPropStatus::closeEvent(QCloseEvent* event)
{
    // The job goes on while the window exists: the user's close only puts it out of the way.
    if (!programClose_) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
}

frmAbout::frmAbout(const QString& client_app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), clientApp_(client_app)
{
    // The saved place is keyed by this name, which has to be set before RestorePlace reads it.
    setObjectName(QStringLiteral("frmAbout"));
    const QString title = QStringLiteral("Quellbox01");
    setWindowTitle(QStringLiteral("About ") + title);
    lblTitle = new QLabel(title, this);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblTitle->setFont(big);
    const QStringList v = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    // A missing or empty part of the version reads 0: "2.5" is shown as "Version 2.5.0".
    auto part = [&](int i) { return i < v.size() && !v[i].isEmpty() ? v[i] : QStringLiteral("0"); };
    lblVersion = new QLabel(QStringLiteral("Version ") + part(0) + "." + part(1) + "." + part(2), this);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblDescription = new QLabel(
        tr("Computes path-loss grids with the Longley-Rice Irregular Terrain Model for the coverage "
           "studies of Orbalyx, one job after another from the shared queue."),
        this);
    lblDescription->setWordWrap(true);
    lblDisclaimer = new QLabel(tr("Results are engineering estimates; check them before a filing relies on them."), this);
    lblDisclaimer->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* banner = new QLabel(title, this);
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("background:#1d3b5c;color:white;padding:8px;"));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* left = new QVBoxLayout;
    left->addWidget(lblDescription);
    left->addWidget(lblDisclaimer);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(lblTitle);
    right->addWidget(lblVersion);
    right->addStretch();
    right->addWidget(ok);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(banner);
    all->addWidget(line);
    all->addLayout(body);
    setFixedSize(400, 260);

    RestorePlace(this);
}

void frmAbout::done(int r)
{
    // Esc (reject) and Enter (accept) both end here: either way the place is kept.
    pathloss::SavePlace(this);
    QDialog::done(r);
}

}  // namespace pathloss
