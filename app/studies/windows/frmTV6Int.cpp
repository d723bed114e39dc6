#include "app/studies/windows/frmTV6Int.h"

#include "app/contours/StationRule.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/studies/StudyHooks.h"
#include "app/studies/StudyLoaders.h"
#include "app/studies/StudyPolygons.h"
#include "app/studies/windows/StudyRunner.h"
#include "app/studies/windows/frmTV6Input.h"
#include "app/studies/windows/frmTV6Options.h"
#include "app/core/modUtilForm.h"
#include "app/studies/windows/StudyWindowSupport.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("TV Channel 6 Interference Analyzer");

QString Option0()
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("TV6"), QStringLiteral("0"), QStringLiteral("0"));
}

std::vector<std::shared_ptr<Polygon>> Outlines(const std::vector<TracedRegion>& regions)
{
    std::vector<std::shared_ptr<Polygon>> polys;
    for (const TracedRegion& t : regions)
        if (t.polygon)
            polys.push_back(t.polygon);
    return polys;
}

}  // namespace

frmTV6Int::frmTV6Int(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTV6Int"));
    setWindowTitle(kTitle);
    auto* top = new QVBoxLayout(this);

    auto* stations = new QGroupBox(QStringLiteral("Stations:"), this);
    auto* sl = new QFormLayout(stations);
    lblTV = new QLabel(stations);
    lblFM = new QLabel(stations);
    sl->addRow(QStringLiteral("TV Station:"), lblTV);
    sl->addRow(QStringLiteral("FM Station:"), lblFM);
    top->addWidget(stations);

    chkOption = new QCheckBox(QStringLiteral("Do Not Apply 6dB Adjustment for Receive Antennas."), this);
    chkOption->setChecked(Option0().trimmed() == QLatin1String("1"));
    top->addWidget(chkOption);

    auto* sets = new QGroupBox(QStringLiteral("Save To:"), this);
    auto* setl = new QHBoxLayout(sets);
    SaveTo[0] = new QRadioButton(QStringLiteral("Polygon 1"), sets);
    SaveTo[1] = new QRadioButton(QStringLiteral("Polygon 2"), sets);
    SaveTo[0]->setChecked(true);
    cmdClearPoly[0] = new QPushButton(QStringLiteral("Clear"), sets);
    cmdClearPoly[1] = new QPushButton(QStringLiteral("Clear"), sets);
    setl->addWidget(SaveTo[0]);
    setl->addWidget(cmdClearPoly[0]);
    setl->addWidget(SaveTo[1]);
    setl->addWidget(cmdClearPoly[1]);
    top->addWidget(sets);

    auto* results = new QGroupBox(QStringLiteral("Results:"), this);
    auto* rl = new QFormLayout(results);
    lblPop = new QLabel(QStringLiteral("0"), results);
    lblArea = new QLabel(QStringLiteral("0"), results);
    lblStatus = new QLabel(results);
    rl->addRow(QStringLiteral("Population:"), lblPop);
    rl->addRow(QStringLiteral("Area:"), lblArea);
    rl->addRow(QStringLiteral("Status:"), lblStatus);
    top->addWidget(results);

    auto* edits = new QHBoxLayout;
    cmdEditFM = new QPushButton(QStringLiteral("Edit &FM..."), this);
    cmdEditTV = new QPushButton(QStringLiteral("Edit &TV..."), this);
    cmdOptions = new QPushButton(QStringLiteral("&Options..."), this);
    cmdOptions->hide();
    edits->addWidget(cmdEditFM);
    edits->addWidget(cmdEditTV);
    edits->addWidget(cmdOptions);
    top->insertLayout(1, edits);

    auto* buttons = new QHBoxLayout;
    cmdGo[0] = new QPushButton(QStringLiteral("C&alculate"), this);
    cmdGo[1] = new QPushButton(QStringLiteral("Ca&ncel"), this);
    cmdLoadFile = new QPushButton(QStringLiteral("Load File..."), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdGo[1]->setEnabled(false);
    for (QPushButton* b : {cmdGo[0], cmdGo[1], cmdLoadFile, cmdClose})
        buttons->addWidget(b);
    top->addLayout(buttons);

    runner_ = new StudyRunner(lblPop, lblArea, lblStatus, this);
    connect(cmdGo[0], &QPushButton::clicked, this, [this] { cmdGo_Click(0); });
    connect(cmdGo[1], &QPushButton::clicked, this, [this] { cmdGo_Click(1); });
    // The first Clear empties set 1, the second set 2.
    connect(cmdClearPoly[0], &QPushButton::clicked, this, [this] { cmdClearPoly_Click(1); });
    connect(cmdClearPoly[1], &QPushButton::clicked, this, [this] { cmdClearPoly_Click(2); });
    connect(cmdLoadFile, &QPushButton::clicked, this, &frmTV6Int::cmdLoadFile_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(chkOption, &QCheckBox::toggled, this, [this](bool on) {
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("TV6"), QStringLiteral("0"),
                               on ? QStringLiteral("1") : QStringLiteral("0"));
        InitOpt();
    });
    connect(cmdEditFM, &QPushButton::clicked, this, &frmTV6Int::cmdEditFM_Click);
    connect(cmdEditTV, &QPushButton::clicked, this, &frmTV6Int::cmdEditTV_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmTV6Int::cmdOptions_Click);
    InitOpt();
    ShowStations();
}

frmTV6Int::~frmTV6Int() = default;

bool frmTV6Int::Running() const { return runner_->Running(); }

void frmTV6Int::InitOpt() { TV6Opt = ReadTV6Options(); }

void frmTV6Int::cmdEditFM_Click()
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kTV6FM, false, this);
    ShowStations();
}

void frmTV6Int::cmdEditTV_Click()
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kTV6TV, false, this);
    ShowStations();
}

void frmTV6Int::cmdOptions_Click()
{
    {
        frmTV6Options d(modUtilForm::MainWindow());
        d.exec();
    }
    InitOpt();
    const QSignalBlocker quiet(chkOption);
    chkOption->setChecked(TV6Opt[0] != 0);
}

void frmTV6Int::ShowStations()
{
    lblTV->setText(TV6Data().TV.fac_callsign);
    lblFM->setText(TV6Data().FM.fac_callsign);
}

bool frmTV6Int::TakeStation(int applicationId)
{
    try {
        TV6Int_Type copy = TV6Data();
        const bool tv = IsTV6ByKey(applicationId, Globals().gJobDBPath);
        (tv ? copy.TV.application_id : copy.FM.application_id) = applicationId;
        GetInfoByKey(tv ? 1 : 0, Globals().gJobDBPath, copy);
        TV6Data() = copy;
        ShowStations();
        return true;
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmTV6Int:Change:1", show, e);
        return false;
    }
}

void frmTV6Int::SetRunning(bool running)
{
    cmdGo[0]->setEnabled(!running);
    cmdGo[1]->setEnabled(running);
    cmdClose->setEnabled(!running);
    cmdLoadFile->setEnabled(!running);
    cmdEditFM->setEnabled(!running);
    cmdEditTV->setEnabled(!running);
}

void frmTV6Int::cmdClearPoly_Click(int index)
{
    (index == 1 ? StudyPolys().gTV6Polys1 : StudyPolys().gTV6Polys2).clear();
    studywin::RefreshMap();
}

void frmTV6Int::cmdGo_Click(int index)
{
    if (index == 1) {
        runner_->Cancel();
        return;
    }
    if (runner_->Running())
        return;
    TV6Int_Type& study = TV6Data();
    if (!(study.TV.ERP > 0) || !(study.FM.ERP > 0))
        return;
    bool ok = false;
    const int tres = Settings()
                         .GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_TRes"),
                                     QStringLiteral("3"))
                         .trimmed()
                         .toInt(&ok);
    study.TRes = static_cast<std::int16_t>(ok && tres != 0 ? tres : (ok ? 1 : 3));
    lblStatus->setText(QStringLiteral("Working..."));
    lblPop->setText(QStringLiteral("0"));
    lblArea->setText(QStringLiteral("0"));
    SetRunning(true);
    try {
        const StudyInputs in = studywin::ProgramInputs(study.TV.lat, study.TV.lon);
        const int option = TV6Opt[0] != 0 ? 1 : 0;
        const auto plan = PrepareTV6Study(study, option, in, GeoCalc::Instance());
        if (!plan) {
            SetRunning(false);
            lblStatus->setText(QString());
            MsgBox(QStringLiteral("No Interference."), vbOKOnly, Globals().AppTitle);
            return;
        }
        // The study box is drawn where it lies: a study leaves the job's
        // view (its centre, scale and station table) as it found it.
        studywin::RefreshMap();
        const QString path = studywin::SaveAnalysisPath(this);
        if (path.isEmpty()) {
            SetRunning(false);
            lblStatus->setText(QStringLiteral("Calculation Canceled"));
            return;
        }
        const bool set1 = SaveTo[0]->isChecked();
        runner_->Start(*plan, in, [this, path, in, set1](const StudyPlan& p, const GridResult& r) {
            if (r.cancelled) {
                lblStatus->setText(QStringLiteral("Calculation Canceled"));
                SetRunning(false);
                return;
            }
            try {
                const StudyOutputs out = FinishStudy(p, r, path, in, GeoCalc::Instance());
                (set1 ? StudyPolys().gTV6Polys1 : StudyPolys().gTV6Polys2) = Outlines(out.regions);
                lblPop->setText(PopText(out.popCount));
                lblArea->setText(AreaText(out.area_km2));
                lblStatus->setText(QStringLiteral("Calculation Complete"));
                studywin::RefreshMap();
            } catch (const StudyError& e) {
                lblStatus->setText(QStringLiteral("Calculation Failed"));
                MsgBox(QString::fromStdString(e.what()), vbInformation, kTitle);
            } catch (const std::exception& e) {
                lblStatus->setText(QStringLiteral("Calculation Failed"));
                bool show = true;
                modErrorTrap::ErrTrap("modTV6Int:MakeTV6IntFile:17", show, e);
            }
            SetRunning(false);
        });
    } catch (const StudyError& e) {
        SetRunning(false);
        lblStatus->setText(QStringLiteral("Calculation Failed"));
        MsgBox(QString::fromStdString(e.what()), vbInformation, kTitle);
    } catch (const std::exception& e) {
        SetRunning(false);
        lblStatus->setText(QStringLiteral("Calculation Failed"));
        bool show = true;
        modErrorTrap::ErrTrap("frmTV6Int:cmdGo_Click:1", show, e);
    }
}

bool frmTV6Int::LoadAnalysis(const QString& path)
{
    AnalysisFile f;
    std::vector<TracedRegion> regions;
    try {
        f = ReadAnalysisFile(path, AnalysisKind::TV6);
        regions = TraceRegions(f.grid, f.South, f.West, f.CellSize, GeoCalc::Instance());
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Error Reading Analysis File!"), vbInformation, QStringLiteral("File Error:"));
        return false;
    }
    lblPop->setText(PopText(f.PopCount));
    lblArea->setText(AreaText(f.AreaKm2));
    TV6Data().FM = f.fm;
    TV6Data().TV = f.tv;
    StudyPolys().gTV6Polys1 = Outlines(regions);
    ShowStations();
    studywin::RefreshMap();
    return true;
}

void frmTV6Int::cmdLoadFile_Click()
{
    const QString path = studywin::ReadAnalysisPath(this, QStringLiteral("frmTV6Int/cmdLoadFile_Click"));
    if (!path.isEmpty())
        LoadAnalysis(path);
}

void frmTV6Int::closeEvent(QCloseEvent* e)
{
    if (runner_->Running()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
