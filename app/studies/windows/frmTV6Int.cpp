#include "app/studies/windows/frmTV6Int.h"

#include "app/contours/StationRule.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/studies/StudyHooks.h"
#include "app/studies/StudyLoaders.h"
#include "app/studies/StudyPolygons.h"
#include "app/studies/windows/StudyRunner.h"
#include "app/studies/windows/frmTV6Input.h"
#include "app/studies/windows/frmTV6Options.h"
#include "app/core/windows/modUtilForm.h"
#include "app/studies/windows/StudyWindowSupport.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "app/contours/ContourStudies.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QCloseEvent>

#include <algorithm>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("TV Channel 6 Interference Analyzer");

QString Option0()
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("TV6"), QStringLiteral("0"), QStringLiteral("0"));
}

}  // namespace

frmTV6Int::frmTV6Int(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmTV6Int"));
    setWindowTitle(kTitle);
    auto* top = new QVBoxLayout(this);

    // The two station frames side by side: the button that edits the station
    // and its ID.
    auto* stationRow = new QHBoxLayout;
    auto stationFrame = [this, stationRow](const QString& title, QLabel*& id, QPushButton*& edit,
                                           const QString& caption, const QString& idName) {
        auto* frame = new QGroupBox(title, this);
        auto* fl = new QVBoxLayout(frame);
        edit = new QPushButton(caption, frame);
        auto* idFrame = new QGroupBox(QStringLiteral("ID:"), frame);
        auto* il = new QHBoxLayout(idFrame);
        id = new QLabel(QStringLiteral("User"), idFrame);
        id->setObjectName(idName);
        il->addWidget(id);
        fl->addWidget(edit);
        fl->addWidget(idFrame);
        stationRow->addWidget(frame);
    };
    stationFrame(QStringLiteral("TV Station:"), lblTV, cmdChangeTV, QStringLiteral("Edit &TV..."),
                 QStringLiteral("lblTVID"));
    stationFrame(QStringLiteral("FM Station:"), lblFM, cmdChangeFM, QStringLiteral("Edit &FM..."),
                 QStringLiteral("lblFMID"));
    top->addLayout(stationRow);

    auto* show = new QGroupBox(QStringLiteral("Show Contours:"), this);
    auto* shl = new QGridLayout(show);
    const char* shown[] = {"TV Grade A", "TV Grade B", "FM Interfering", "FM \"X\""};
    for (int i = 0; i < 4; ++i) {
        ckShowContour[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(shown[i]), show);
        shl->addWidget(ckShowContour[static_cast<std::size_t>(i)], i / 2, i % 2);
    }
    top->addWidget(show);

    auto* levels = new QHBoxLayout;
    auto* prot = new QGroupBox(QStringLiteral("TV Protected Contour:"), this);
    auto* pl = new QHBoxLayout(prot);
    tbxProtdBu = new QLineEdit(QStringLiteral("47.0"), prot);
    tbxProtdBu->setObjectName(QStringLiteral("tbxProtdBu"));
    UpDown1Up = new QToolButton(prot);
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = new QToolButton(prot);
    UpDown1Down->setArrowType(Qt::DownArrow);
    tbxInc = new QLineEdit(QStringLiteral("1"), prot);
    tbxInc->setObjectName(QStringLiteral("tbxInc"));
    pl->addWidget(tbxProtdBu);
    pl->addWidget(UpDown1Up);
    pl->addWidget(UpDown1Down);
    pl->addWidget(new QLabel(QStringLiteral("Step By:"), prot));
    pl->addWidget(tbxInc);
    levels->addWidget(prot);
    auto readOut = [this, levels](const QString& title, QLabel*& label, const QString& name) {
        auto* frame = new QGroupBox(title, this);
        auto* fl = new QHBoxLayout(frame);
        label = new QLabel(frame);
        label->setObjectName(name);
        fl->addWidget(label);
        levels->addWidget(frame);
    };
    readOut(QStringLiteral("Interfering Contour:"), lblIntdBu, QStringLiteral("lblIntdBu"));
    readOut(QStringLiteral("U/D Ratio:"), lblU_D, QStringLiteral("lblU_D"));
    top->addLayout(levels);

    auto* options = new QGroupBox(QStringLiteral("Options:"), this);
    auto* ol = new QHBoxLayout(options);
    chkOption = new QCheckBox(QStringLiteral("Do Not Apply 6dB Adjustment for Receive Antennas."), options);
    chkOption->setChecked(Option0().trimmed() == QLatin1String("1"));
    ol->addWidget(chkOption);
    top->addWidget(options);

    // Each set with its colour swatch (a click picks the colour) and its Clear.
    auto* sets = new QGroupBox(QStringLiteral("Save To:"), this);
    auto* setl = new QGridLayout(sets);
    SaveTo[0] = new QRadioButton(QStringLiteral("Polygon 1"), sets);
    SaveTo[1] = new QRadioButton(QStringLiteral("Polygon 2"), sets);
    SaveTo[0]->setChecked(true);
    for (std::size_t i = 0; i < 2; ++i) {
        PolyColor[i] = new QPushButton(sets);
        PolyColor[i]->setObjectName(QStringLiteral("PolyColor%1").arg(i));
        PolyColor[i]->setFlat(true);
        PolyColor[i]->setAutoFillBackground(true);
        PolyColor[i]->setMinimumSize(36, 18);
        cmdClearPoly[i] = new QPushButton(QStringLiteral("Clear"), sets);
        setl->addWidget(SaveTo[i], static_cast<int>(i), 0);
        setl->addWidget(PolyColor[i], static_cast<int>(i), 1);
        setl->addWidget(cmdClearPoly[i], static_cast<int>(i), 2);
    }
    top->addWidget(sets);
    // The colours are not stored: each opening starts from green and blue.
    StudyPolys().PolyColor = StudyPolygons::kPolyColorDefaults;
    ShowPolyColors();

    auto* results = new QGroupBox(QStringLiteral("Results:"), this);
    auto* rl = new QFormLayout(results);
    lblPop = new QLabel(QStringLiteral("0"), results);
    lblArea = new QLabel(QStringLiteral("0"), results);
    lblStatus = new QLabel(results);
    rl->addRow(QStringLiteral("Population:"), lblPop);
    rl->addRow(QStringLiteral("Area:"), lblArea);
    rl->addRow(QStringLiteral("Status:"), lblStatus);
    top->addWidget(results);

    cmdOptions = new QPushButton(QStringLiteral("&Options..."), this);
    cmdOptions->hide();

    auto* buttons = new QHBoxLayout;
    cmdGo[0] = new QPushButton(QStringLiteral("C&alculate"), this);
    cmdGo[1] = new QPushButton(QStringLiteral("Ca&ncel"), this);
    cmdLoadFile = new QPushButton(QStringLiteral("Load File..."), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdGo[1]->setEnabled(false);
    goStack_ = studywin::StackOnOneSpot(this, cmdGo[0], cmdGo[1]);
    buttons->addWidget(goStack_->parentWidget());
    for (QPushButton* b : {cmdLoadFile, cmdClose})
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
    connect(cmdChangeFM, &QPushButton::clicked, this, &frmTV6Int::cmdChangeFM_Click);
    connect(cmdChangeTV, &QPushButton::clicked, this, &frmTV6Int::cmdChangeTV_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmTV6Int::cmdOptions_Click);
    for (int i = 0; i < 4; ++i)
        connect(ckShowContour[static_cast<std::size_t>(i)], &QCheckBox::toggled, this,
                [this, i] { ckShowContour_Click(i); });
    connect(tbxProtdBu, &QLineEdit::textChanged, this, &frmTV6Int::tbxProtdBu_Change);
    connect(UpDown1Up, &QToolButton::clicked, this, &frmTV6Int::UpDown1_UpClick);
    connect(UpDown1Down, &QToolButton::clicked, this, &frmTV6Int::UpDown1_DownClick);
    for (int i = 0; i < 2; ++i)
        connect(PolyColor[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { PolyColorClick_Click(i); });
    InitOpt();
    // Every opening starts the protected contour at 47.0 dBu (TV Grade B).
    TV6Data().ProtdBu = 47.0f;
    Init();
}

namespace {

// A text's value as the boxes read it: the number it begins with, else 0.
float LeadingValue(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && (t[n].isDigit() || t[n] == QLatin1Char('.') || (n == 0 && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+')))))
        ++n;
    for (; n > 0; --n) {
        bool ok = false;
        const float v = t.left(n).toFloat(&ok);
        if (ok)
            return v;
    }
    return 0.0f;
}

TV6StudyStation ContourStation(const QString& id, double lat, double lon, float amsl,
                               const std::array<float, 360>& pattern, float rotation, std::int32_t antenna, float erp,
                               std::int16_t chan)
{
    TV6StudyStation l;
    l.ID = id;
    l.Lat = lat;
    l.Lon = lon;
    l.AMSL = amsl;
    l.Pattern = pattern;
    l.Rotation = rotation;
    l.AntennaId = antenna;
    l.ERP = erp;
    l.Chan = chan;
    return l;
}

}  // namespace

void frmTV6Int::Init()
{
    try {
        ShowStations();
        const TV6ShowContour& show = StudyPolys().TV6ShowContour;
        for (std::size_t i = 0; i < 4; ++i) {
            const QSignalBlocker quiet(ckShowContour[i]);
            ckShowContour[i]->setChecked(show[i]);
        }
        const TV6Int_Type& d = TV6Data();
        TV6Study study;
        study.TV = ContourStation(d.TV.fac_callsign, d.TV.lat, d.TV.lon, d.TV.rcamsl, d.TV.Pattern, d.TV.ant_rotation,
                                  d.TV.antenna_id, d.TV.ERP, 6);
        study.FM = ContourStation(d.FM.fac_callsign, d.FM.lat, d.FM.lon, d.FM.rcamsl, d.FM.Pattern, d.FM.ant_rotation,
                                  d.FM.antenna_id, d.FM.ERP, d.FM.station_channel);
        bool ok = false;
        const int tres = Settings()
                             .GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_TRes"),
                                         QStringLiteral("3"))
                             .trimmed()
                             .toInt(&ok);
        study.Tres = static_cast<std::int16_t>(ok ? (tres == 0 ? 1 : tres) : 3);
        study.ProtLevel = d.ProtdBu;
        // Nothing to build while no box asks for a contour.
        if (std::any_of(show.begin(), show.end(), [](bool b) { return b; })) {
            if (const std::optional<TV6Labels> labels = GetContourInfoForTV6(study, show)) {
                lblIntdBu->setText(labels->intdBu);
                lblU_D->setText(labels->ratio);
            }
        }
        studywin::RefreshMap();
    } catch (const std::exception& e) {
        bool ask = true;
        modErrorTrap::ErrTrap("frmTV6Int:Init:1", ask, e);
    }
}

void frmTV6Int::ckShowContour_Click(int index)
{
    StudyPolys().TV6ShowContour[static_cast<std::size_t>(index)] =
        ckShowContour[static_cast<std::size_t>(index)]->isChecked();
    Init();
}

void frmTV6Int::tbxProtdBu_Change()
{
    if (updating_)
        return;
    updating_ = true;
    const int caret = tbxProtdBu->cursorPosition();
    // Above 120 dBu no curve answers; a typed value below 47 is accepted
    // (only the down arrow stops at the Grade B level).
    const float v = std::min(LeadingValue(tbxProtdBu->text()), 120.0f);
    tbxProtdBu->setText(QString::number(v, 'f', 1));
    tbxProtdBu->setCursorPosition(std::min(caret, static_cast<int>(tbxProtdBu->text().size())));
    TV6Data().ProtdBu = v;
    Init();
    updating_ = false;
}

namespace {

// A step moves the protected value within its 47 to 120 dBu: above 0 (a
// step of 0 stands still, a negative one turns the arrows round) and at
// most the whole span.
constexpr numberbox::Range kStep_dB{0, 73, true};

}  // namespace

void frmTV6Int::UpDown1_UpClick()
{
    const auto step = numberbox::Read(tbxInc, QStringLiteral("Step By"), kStep_dB);
    if (!step)
        return;
    const float v = std::min(LeadingValue(tbxProtdBu->text()) + static_cast<float>(*step), 120.0f);
    tbxProtdBu->setText(QString::number(v, 'f', 1));
}

void frmTV6Int::UpDown1_DownClick()
{
    const auto step = numberbox::Read(tbxInc, QStringLiteral("Step By"), kStep_dB);
    if (!step)
        return;
    const float v = std::max(LeadingValue(tbxProtdBu->text()) - static_cast<float>(*step), 47.0f);
    tbxProtdBu->setText(QString::number(v, 'f', 1));
}

void frmTV6Int::ShowPolyColors()
{
    for (std::size_t i = 0; i < 2; ++i) {
        QPalette pal = PolyColor[i]->palette();
        pal.setColor(QPalette::Button, VbToQColor(StudyPolys().PolyColor[i]));
        PolyColor[i]->setPalette(pal);
    }
}

void frmTV6Int::PolyColorClick_Click(int index)
{
    auto& colour = StudyPolys().PolyColor[static_cast<std::size_t>(index)];
    const std::optional<QColor> c = CurrentDialogService().GetColor(QStringLiteral("Select Color"), VbToQColor(colour), this);
    if (!c || !c->isValid())
        return;
    colour = QColorToVb(*c);
    ShowPolyColors();
    studywin::RefreshMap();
}

frmTV6Int::~frmTV6Int() = default;

bool frmTV6Int::Running() const { return runner_->Running(); }

void frmTV6Int::InitOpt() { TV6Opt = ReadTV6Options(); }

void frmTV6Int::cmdChangeFM_Click()
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kTV6FM, false, this);
    Init();
}

void frmTV6Int::cmdChangeTV_Click()
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kTV6TV, false, this);
    Init();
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
    // A station not chosen from a job is the user's own.
    const auto id = [](const QString& callsign) {
        return callsign.trimmed().isEmpty() ? QStringLiteral("User") : callsign;
    };
    lblTV->setText(id(TV6Data().TV.fac_callsign));
    lblFM->setText(id(TV6Data().FM.fac_callsign));
}

bool frmTV6Int::TakeStation(int applicationId)
{
    try {
        TV6Int_Type copy = TV6Data();
        const bool tv = IsTV6ByKey(applicationId, Globals().gJobDBPath);
        (tv ? copy.TV.application_id : copy.FM.application_id) = applicationId;
        GetInfoByKey(tv ? 1 : 0, Globals().gJobDBPath, copy);
        TV6Data() = copy;
        Init();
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
    goStack_->setCurrentWidget(cmdGo[running ? 1 : 0]);
    cmdClose->setEnabled(!running);
    cmdLoadFile->setEnabled(!running);
    cmdChangeFM->setEnabled(!running);
    cmdChangeTV->setEnabled(!running);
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
    if (!(study.TV.ERP > 0) || !(study.FM.ERP > 0)) {
        MsgBox(QStringLiteral("Choose the TV station and the FM station (each with an ERP above 0) before Calculate."),
               vbOKOnly | vbExclamation, windowTitle());
        return;
    }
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
                (set1 ? StudyPolys().gTV6Polys1 : StudyPolys().gTV6Polys2) = ZoneRings(out.regions);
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
    lblPop->setText(PopText(ZonePopulation(regions, f.PopCount)));
    lblArea->setText(AreaText(f.AreaKm2));
    TV6Data().FM = f.fm;
    TV6Data().TV = f.tv;
    StudyPolys().gTV6Polys1 = ZoneRings(regions);
    Init();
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
