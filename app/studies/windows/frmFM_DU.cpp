#include "app/studies/windows/frmFM_DU.h"

#include "platform/tools/NumericLocale.h"

#include "app/contours/ContourStudies.h"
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
#include "app/studies/windows/StudyWindowSupport.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

float NumberOf(const QString& text, bool* ok = nullptr)
{
    bool good = false;
    const float v = text.trimmed().toFloat(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good ? v : 0.0f;
}

QString OneDecimal(float v) { return QString::number(v, 'f', 1); }

TV6StudyStation LineStation(const FMStudyStation_Type& st)
{
    TV6StudyStation l;
    l.ID = st.fac_callsign;
    l.Lat = st.lat;
    l.Lon = st.lon;
    l.AMSL = st.rcamsl;
    l.Pattern = st.Pattern;
    l.Rotation = st.ant_rotation;
    l.AntennaId = st.antenna_id;
    l.ERP = st.ERP;
    l.Chan = st.station_channel;
    return l;
}

}  // namespace

frmFM_DU::frmFM_DU(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmFM_DU"));
    setWindowTitle(QStringLiteral("D/U Ratio Interference Calculator:"));
    auto* top = new QVBoxLayout(this);

    // One frame a station: its ID and the button that edits it.
    auto stationFrame = [this, top](const QString& title, QLabel*& id, QPushButton*& edit, const QString& caption) {
        auto* frame = new QGroupBox(title, this);
        auto* fl = new QHBoxLayout(frame);
        auto* idFrame = new QGroupBox(QStringLiteral("ID:"), frame);
        auto* il = new QHBoxLayout(idFrame);
        id = new QLabel(QStringLiteral("User"), idFrame);
        il->addWidget(id);
        edit = new QPushButton(caption, frame);
        fl->addWidget(idFrame, 1);
        fl->addWidget(edit);
        top->addWidget(frame);
    };
    stationFrame(QStringLiteral("Protected Station:"), lblProt, cmdChangeProtected, QStringLiteral("Edit Protected"));
    stationFrame(QStringLiteral("Interfering Station:"), lblIntr, cmdChangeInt, QStringLiteral("Edit Interfering"));
    lblProt->setObjectName(QStringLiteral("lblTVID"));
    lblIntr->setObjectName(QStringLiteral("lblFMID"));

    auto* limits = new QGroupBox(QStringLiteral("Limits:"), this);
    auto* ll = new QFormLayout(limits);
    tbxProtdBu = new QLineEdit(QStringLiteral("60.0"), limits);
    tbxDU = new QLineEdit(QStringLiteral("20.0"), limits);
    tbxInterdBu = new QLineEdit(QStringLiteral("40.0"), limits);
    tbxPRes = new QLineEdit(QStringLiteral("3"), limits);
    tbxProtdBu->setObjectName(QStringLiteral("tbxProtdBu"));
    tbxDU->setObjectName(QStringLiteral("tbxDU"));
    tbxInterdBu->setObjectName(QStringLiteral("tbxInterdBu"));
    tbxPRes->setObjectName(QStringLiteral("tbxPRes"));
    tbxProtdBu->setToolTip(QStringLiteral("The station is not protected beyond this limit."));
    tbxDU->setToolTip(QStringLiteral("The Desired Signal must exceed the Interfering Signal by this value."));
    tbxInterdBu->setToolTip(QStringLiteral("Interference Threshold at the Protected Limit."));
    tbxPRes->setToolTip(QStringLiteral("Distance between study points in seconds of arc."));
    auto withUnit = [limits](QLineEdit* box, const char* unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(new QLabel(QString::fromLatin1(unit), limits));
        return row;
    };
    ll->addRow(QStringLiteral("Protected Limit:"), withUnit(tbxProtdBu, "dBu"));
    ll->addRow(QStringLiteral("D/U Ratio:"), withUnit(tbxDU, "dB"));
    ll->addRow(QStringLiteral("Interference Thld:"), withUnit(tbxInterdBu, "dBu"));
    ll->addRow(QStringLiteral("Study Resolution:"), withUnit(tbxPRes, "Secs"));
    top->addWidget(limits);

    // The swatch of the polygons' colour; a click picks another.
    auto* colourFrame = new QGroupBox(QStringLiteral("Polygon Color:"), this);
    auto* cl = new QHBoxLayout(colourFrame);
    PolyColor = new QPushButton(colourFrame);
    PolyColor->setObjectName(QStringLiteral("PolyColor"));
    PolyColor->setFlat(true);
    PolyColor->setAutoFillBackground(true);
    PolyColor->setMinimumSize(48, 20);
    cl->addWidget(PolyColor);
    cl->addStretch();
    top->addWidget(colourFrame);
    ShowPolygonColor();

    auto* results = new QGroupBox(QStringLiteral("Results:"), this);
    auto* rl = new QFormLayout(results);
    lblPop = new QLabel(QStringLiteral("0"), results);
    lblArea = new QLabel(QStringLiteral("0"), results);
    lblStatus = new QLabel(results);
    rl->addRow(QStringLiteral("Population:"), lblPop);
    rl->addRow(QStringLiteral("Area:"), lblArea);
    rl->addRow(QStringLiteral("Status:"), lblStatus);
    top->addWidget(results);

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
    connect(cmdLoadFile, &QPushButton::clicked, this, &frmFM_DU::cmdLoadFile_Click);
    connect(cmdChangeProtected, &QPushButton::clicked, this, [this] { cmdEdit_Click(true); });
    connect(cmdChangeInt, &QPushButton::clicked, this, [this] { cmdEdit_Click(false); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(PolyColor, &QPushButton::clicked, this, &frmFM_DU::PolyColor_Click);
    connect(tbxDU, &QLineEdit::textEdited, this, &frmFM_DU::tbxDU_Change);
    connect(tbxInterdBu, &QLineEdit::textEdited, this, &frmFM_DU::tbxInterdBu_Change);
    // Shown to one decimal as it is left; a number typed with a comma is
    // left for the program's watch over number boxes to refuse, not
    // rewritten as the digits before the comma.
    connect(tbxProtdBu, &QLineEdit::editingFinished, this, [this] {
        if (!HasDecimalComma(tbxProtdBu->text()))
            tbxProtdBu->setText(OneDecimal(NumberOf(tbxProtdBu->text())));
    });

    // Each opening starts a fresh collection of D/U polygons for the map.
    StudyPolys().gDUPolys.emplace();
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptDUStudy"),
                           QStringLiteral("1"));
    ShowStations();
}

frmFM_DU::~frmFM_DU() = default;

bool frmFM_DU::Running() const { return runner_->Running(); }

void frmFM_DU::ShowStations()
{
    // A station not chosen from a job is the user's own.
    const auto id = [](const QString& callsign) {
        return callsign.trimmed().isEmpty() ? QStringLiteral("User") : callsign;
    };
    lblProt->setText(id(gFMDUStudy().Protected.fac_callsign));
    lblIntr->setText(id(gFMDUStudy().Interfering.fac_callsign));
}

void frmFM_DU::ShowPairContours()
{
    const FMDUStudy_Type& st = gFMDUStudy();
    if (st.Protected.ERP > 0 && st.Interfering.ERP > 0) {
        FMDUPair pair;
        pair.Protected = LineStation(st.Protected);
        pair.Interfering = LineStation(st.Interfering);
        pair.Tres = st.TRes;
        pair.ProtdBu = NumberOf(tbxProtdBu->text());
        pair.Ratio_dB = dBuIntr();
        GetContourInfoForFMDU(pair);
    } else {
        ClearFMDUContours();
    }
    studywin::RefreshMap();
}

float frmFM_DU::dBuIntr() const { return NumberOf(tbxDU->text()); }

void frmFM_DU::ShowPolygonColor()
{
    QPalette pal = PolyColor->palette();
    pal.setColor(QPalette::Button, VbToQColor(PolygonColor()));
    PolyColor->setPalette(pal);
}

void frmFM_DU::PolyColor_Click()
{
    const std::optional<QColor> c =
        CurrentDialogService().GetColor(QStringLiteral("Select Color"), VbToQColor(PolygonColor()), this);
    if (!c || !c->isValid())
        return;
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("FM_DU"), QStringLiteral("PolyColor"),
                           QString::number(QColorToVb(*c)));
    ShowPolygonColor();
}

std::int32_t frmFM_DU::PolygonColor() const
{
    bool ok = false;
    const int c = Settings()
                      .GetSetting(Globals().AppTitle, QStringLiteral("FM_DU"), QStringLiteral("PolyColor"),
                                  QStringLiteral("65280"))
                      .trimmed()
                      .toInt(&ok);
    return ok ? c : 65280;
}

void frmFM_DU::tbxDU_Change()
{
    if (syncing_ || HasDecimalComma(tbxDU->text()))
        return;
    syncing_ = true;
    tbxInterdBu->setText(OneDecimal(NumberOf(tbxProtdBu->text()) - NumberOf(tbxDU->text())));
    syncing_ = false;
}

void frmFM_DU::tbxInterdBu_Change()
{
    if (syncing_ || HasDecimalComma(tbxInterdBu->text()))
        return;
    syncing_ = true;
    tbxDU->setText(OneDecimal(NumberOf(tbxProtdBu->text()) - NumberOf(tbxInterdBu->text())));
    syncing_ = false;
}

bool frmFM_DU::TakeStation(bool protectedSlot, int applicationId)
{
    try {
        FMDUStudy_Type& st = gFMDUStudy();
        FMDUStudy_Type copy = st;
        (protectedSlot ? copy.Protected : copy.Interfering).application_id = applicationId;
        GetDUInfoByKey(protectedSlot ? 1 : 0, Globals().gJobDBPath, copy);
        st = copy;
        ShowStations();
        ShowPairContours();
        return true;
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmFM_DU:Change:1", show, e);
        return false;
    }
}

void frmFM_DU::SetRunning(bool running)
{
    cmdGo[0]->setEnabled(!running);
    cmdGo[1]->setEnabled(running);
    goStack_->setCurrentWidget(cmdGo[running ? 1 : 0]);
    cmdClose->setEnabled(!running);
    cmdLoadFile->setEnabled(!running);
    cmdChangeProtected->setEnabled(!running);
    cmdChangeInt->setEnabled(!running);
}

void frmFM_DU::cmdEdit_Click(bool protectedStation)
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kFMDU, protectedStation, this);
    ShowStations();
    ShowPairContours();
}

void frmFM_DU::cmdGo_Click(int index)
{
    if (index == 1) {
        runner_->Cancel();
        return;
    }
    if (runner_->Running())
        return;
    FMDUStudy_Type& study = gFMDUStudy();
    if (!(study.Protected.ERP > 0) || !(study.Interfering.ERP > 0)) {
        MsgBox(QStringLiteral("Choose the protected and the interfering station (each with an ERP above 0) "
                              "before Calculate."),
               vbOKOnly | vbExclamation, windowTitle());
        return;
    }
    // The study grid steps from a tenth of a second to 30 seconds of arc.
    const auto typedRes = numberbox::Read(tbxPRes, QStringLiteral("Study Resolution (s)"), {0.1, 30, false});
    if (!typedRes)
        return;
    float res = static_cast<float>(*typedRes);
    study.ProtdBu = NumberOf(tbxProtdBu->text());
    lblStatus->setText(QStringLiteral("Working..."));
    lblPop->setText(QStringLiteral("0"));
    lblArea->setText(QStringLiteral("0"));
    SetRunning(true);
    try {
        const StudyInputs in = studywin::ProgramInputs(study.Protected.lat, study.Protected.lon);
        StudyPolys().gDURun.reset();
        ShowPairContours();
        const auto plan = PrepareFMDUStudy(study, res, dBuIntr(), in, GeoCalc::Instance());
        tbxPRes->setText(QString::number(res));
        if (!plan) {
            SetRunning(false);
            lblStatus->setText(QString());
            MsgBox(QStringLiteral("There is No Interference."), vbInformation, QStringLiteral("D/U Study Results:"));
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
        const std::int32_t colour = PolygonColor();
        // The box and the cells found are drawn on the map while the grid runs.
        StudyPolygons::DURun run;
        run.North = plan->North;
        run.South = plan->South;
        run.East = plan->East;
        run.West = plan->West;
        run.cell_deg = plan->cell_deg;
        run.color = colour;
        StudyPolys().gDURun = run;
        studywin::RefreshMap();
        runner_->onTick = [](StudyProgress& progress) {
            std::vector<std::array<double, 2>> cells = TakeMarks(progress);
            auto& shown = StudyPolys().gDURun;
            if (cells.empty() || !shown)
                return;
            shown->cells.insert(shown->cells.end(), cells.begin(), cells.end());
            studywin::RefreshMap();
        };
        runner_->Start(*plan, in, [this, path, in, colour](const StudyPlan& p, const GridResult& r) {
            if (r.cancelled) {
                lblStatus->setText(QStringLiteral("Calculation Canceled"));
                SetRunning(false);
                return;
            }
            try {
                lblStatus->setText(QStringLiteral("Working...  Creating polygons from raster."));
                const StudyOutputs out = FinishStudy(p, r, path, in, GeoCalc::Instance());
                const std::vector<std::shared_ptr<Polygon>> polys = ZoneRings(out.regions);
                for (const auto& t : polys)
                    t->DrawColor = VariantValue(colour);
                StudyPolys().gTV6Polys1 = polys;
                StudyPolys().gDUPolys = polys;   // each run replaces the last
                if (StudyPolys().gDURun)
                    StudyPolys().gDURun->cells.clear();   // the polygons take their place
                lblPop->setText(PopText(out.popCount));
                lblArea->setText(AreaText(out.area_km2));
                lblStatus->setText(QStringLiteral("Calculation Complete"));
                studywin::RefreshMap();
            } catch (const StudyError& e) {
                lblStatus->setText(QStringLiteral("Calculation Failed"));
                MsgBox(QString::fromStdString(e.what()), vbInformation, QStringLiteral("D/U Study Results:"));
            } catch (const std::exception& e) {
                lblStatus->setText(QStringLiteral("Calculation Failed"));
                bool show = true;
                modErrorTrap::ErrTrap("modFMInt:MakeFMDUIntFile:17", show, e);
            }
            SetRunning(false);
        });
    } catch (const StudyError& e) {
        SetRunning(false);
        lblStatus->setText(QStringLiteral("Calculation Failed"));
        MsgBox(QString::fromStdString(e.what()), vbInformation, QStringLiteral("D/U Study Results:"));
    } catch (const std::exception& e) {
        SetRunning(false);
        lblStatus->setText(QStringLiteral("Calculation Failed"));
        bool show = true;
        modErrorTrap::ErrTrap("frmFM_DU:cmdGo_Click:1", show, e);
    }
}

bool frmFM_DU::LoadAnalysis(const QString& path)
{
    AnalysisFile f;
    try {
        f = ReadAnalysisFile(path, AnalysisKind::FMDU);
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Error Reading Analysis File!"), vbInformation, QStringLiteral("File Error:"));
        return false;
    }
    std::vector<TracedRegion> regions;
    try {
        regions = TraceRegions(f.grid, f.South, f.West, f.CellSize, GeoCalc::Instance());
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Error Reading Analysis File!"), vbInformation, QStringLiteral("File Error:"));
        return false;
    }
    lblPop->setText(PopText(ZonePopulation(regions, f.PopCount)));
    lblArea->setText(AreaText(f.AreaKm2));
    gFMDUStudy().Protected = f.protectedSta;
    gFMDUStudy().Interfering = f.interfering;
    const std::int32_t colour = PolygonColor();
    const std::vector<std::shared_ptr<Polygon>> polys = ZoneRings(regions);
    for (const auto& t : polys)
        t->DrawColor = VariantValue(colour);
    StudyPolys().gTV6Polys1 = polys;
    StudyPolys().gDUPolys = polys;
    ShowStations();
    studywin::RefreshMap();
    return true;
}

void frmFM_DU::cmdLoadFile_Click()
{
    const QString path = studywin::ReadAnalysisPath(this, QStringLiteral("frmFM_DU/cmdLoadFile_Click"));
    if (!path.isEmpty())
        LoadAnalysis(path);
}

void frmFM_DU::closeEvent(QCloseEvent* e)
{
    if (runner_->Running()) {
        e->ignore();
        return;
    }
    // Nothing of the calculator stays on the map once it is closed.
    StudyPolys().gDUPolys.reset();
    StudyPolys().gDURun.reset();
    ClearFMDUContours();
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptDUStudy"),
                           QStringLiteral("0"));
    if (StudyHooks().duClosed)
        StudyHooks().duClosed();
    studywin::RefreshMap();
    QWidget::closeEvent(e);
}
