#include "app/studies/windows/frmFM_DU.h"
#include "app/core/windows/LinkedControls.h"

#include "app/contours/ContourStudies.h"
#include "app/contours/FMContourInfo.h"
#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/studies/StudyHooks.h"
#include "app/studies/StudyLoaders.h"
#include "app/studies/StudyPolygons.h"
#include "app/studies/windows/frmTV6Input.h"
#include "app/studies/windows/StudyWindowSupport.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

const studywin::CalculatorRule kDURule{
    "frmFM_DU",
    "D/U Ratio Interference Calculator:",
    {"Protected Station:", "Interfering Station:"},
    {"Edit Protected", "Edit Interfering"},
    false,
    "Choose the protected and the interfering station (each with an ERP above 0) before Calculate.",
    "There is No Interference.",
    vbInformation,
    "D/U Study Results:",
    "D/U Study Results:",
    "Working...  Creating polygons from raster.",
    "modFMInt:MakeFMDUIntFile:17",
    AnalysisKind::FMDU};

float NumberOf(const QString& text, bool* ok = nullptr)
{
    bool good = false;
    const float v = text.trimmed().toFloat(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good ? v : 0.0f;
}

QString OneDecimal(float v) { return QString::number(v, 'f', 1); }

// The limits, read at Calculate: a contour's field strength in dBu, the
// study's D/U ratio in dB, and the threshold they make (the protected limit
// less the ratio).
constexpr numberbox::Range kFieldDbu = kContourField_dBu;
constexpr numberbox::Range kRatioDb = kFMDURatio_dB;
constexpr numberbox::Range kThresholdDbu{kFieldDbu.least - kRatioDb.most, kFieldDbu.most - kRatioDb.least};

// The box holds a number, whatever its range (what the linked boxes are
// worked out from as they are typed).
bool IsNumber(const QLineEdit* box) { return !numberbox::Refusal(box->text(), QString(), {-1e300, 1e300}); }

}  // namespace

frmFM_DU::frmFM_DU(QWidget* parent) : StudyCalculatorWindow(kDURule, parent)
{
    lblProt = ids_[0];
    lblIntr = ids_[1];
    cmdChangeProtected = edits_[0];
    cmdChangeInt = edits_[1];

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
    // The interference threshold is the protected level less the D/U ratio:
    // each of the two boxes is worked out from the other.
    linkedcontrols::DeclareFollows(tbxInterdBu, {QStringLiteral("tbxDU"), QStringLiteral("tbxProtdBu")});
    linkedcontrols::DeclareFollows(tbxDU, {QStringLiteral("tbxInterdBu"), QStringLiteral("tbxProtdBu")});
    tbxProtdBu->setToolTip(QStringLiteral("The station is not protected beyond this limit."));
    tbxDU->setToolTip(QStringLiteral("The Desired Signal must exceed the Interfering Signal by this value."));
    tbxInterdBu->setToolTip(QStringLiteral("Interference Threshold at the Protected Limit."));
    tbxPRes->setToolTip(QStringLiteral("Distance between study points in seconds of arc."));
    numberbox::Declare(tbxProtdBu, QStringLiteral("Protected Limit (dBu)"), kFieldDbu);
    numberbox::Declare(tbxDU, QStringLiteral("D/U Ratio (dB)"), kRatioDb);
    numberbox::Declare(tbxInterdBu, QStringLiteral("Interference Thld (dBu)"), kThresholdDbu);
    numberbox::Declare(tbxPRes, QStringLiteral("Study Resolution (s)"), kFMDUResolution_s);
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
    top_->addWidget(limits);

    // The swatch of the polygons' colour; a click picks another.
    auto* colourFrame = new QGroupBox(QStringLiteral("Polygon Color:"), this);
    auto* cl = new QHBoxLayout(colourFrame);
    PolyColor = studywin::ColourSwatch(colourFrame, QStringLiteral("PolyColor"), 48, 20);
    cl->addWidget(PolyColor);
    cl->addStretch();
    top_->addWidget(colourFrame);
    ShowPolygonColor();

    AddResults();
    AddButtons();

    connect(PolyColor, &QPushButton::clicked, this, &frmFM_DU::PolyColor_Click);
    connect(tbxDU, &QLineEdit::textEdited, this, &frmFM_DU::tbxDU_Change);
    connect(tbxInterdBu, &QLineEdit::textEdited, this, &frmFM_DU::tbxInterdBu_Change);
    // Shown to one decimal as it is left; a text that is no number (one
    // typed with a comma among them) is left for Calculate, or the watch over
    // number boxes, to refuse, not rewritten as 0 or as the digits before
    // the comma.
    connect(tbxProtdBu, &QLineEdit::editingFinished, this, [this] {
        if (IsNumber(tbxProtdBu))
            tbxProtdBu->setText(OneDecimal(NumberOf(tbxProtdBu->text())));
    });

    // Each opening starts a fresh collection of D/U polygons for the map.
    StudyPolys().gDUPolys.emplace();
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptDUStudy"),
                           QStringLiteral("1"));
    ShowStations();
}

frmFM_DU::~frmFM_DU() = default;

QString frmFM_DU::StationCallsign(int slot) const
{
    const FMDUStudy_Type& st = gFMDUStudy();
    return (slot == 0 ? st.Protected : st.Interfering).fac_callsign;
}

void frmFM_DU::ShowPairContours()
{
    const FMDUStudy_Type& st = gFMDUStudy();
    // The pair is drawn at the limits the boxes hold, never at a text read
    // as 0 dBu ("abc" drew the protected contour at 0 dBu, far past the map):
    // until both are numbers in range it waits, as Calculate refuses them.
    const bool limits = !numberbox::Refusal(tbxProtdBu->text(), QString(), kFieldDbu) &&
                        !numberbox::Refusal(tbxDU->text(), QString(), kRatioDb);
    if (st.Protected.ERP > 0 && st.Interfering.ERP > 0 && limits) {
        FMDUPair pair;
        pair.Protected = studywin::ContourStation(st.Protected, st.Protected.station_channel);
        pair.Interfering = studywin::ContourStation(st.Interfering, st.Interfering.station_channel);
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

void frmFM_DU::ShowPolygonColor() { studywin::PaintSwatch(PolyColor, PolygonColor()); }

void frmFM_DU::PolyColor_Click()
{
    const std::optional<std::int32_t> c = studywin::PickColour(PolygonColor(), this);
    if (!c)
        return;
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("FM_DU"), QStringLiteral("PolyColor"),
                           QString::number(*c));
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
    if (syncing_ || !IsNumber(tbxDU) || !IsNumber(tbxProtdBu))
        return;
    syncing_ = true;
    tbxInterdBu->setText(OneDecimal(NumberOf(tbxProtdBu->text()) - NumberOf(tbxDU->text())));
    syncing_ = false;
}

void frmFM_DU::tbxInterdBu_Change()
{
    if (syncing_ || !IsNumber(tbxInterdBu) || !IsNumber(tbxProtdBu))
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
    } catch (const StudyError& e) {
        // A value of the station's row no study can use: named, the study
        // left on the stations it had.
        MsgBox(QString::fromStdString(e.what()), vbOKOnly | vbExclamation, windowTitle());
        return false;
    } catch (const std::exception& e) {
        Trap("Change:1", e);
        return false;
    }
}

void frmFM_DU::cmdEdit_Click(bool protectedStation)
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kFMDU, protectedStation, this);
    ShowStations();
    ShowPairContours();
}

bool frmFM_DU::StationsChosen() const
{
    const FMDUStudy_Type& study = gFMDUStudy();
    return study.Protected.ERP > 0 && study.Interfering.ERP > 0;
}

bool frmFM_DU::ReadStudy()
{
    const auto typedRes = numberbox::Read(tbxPRes);
    if (!typedRes)
        return false;
    const std::optional<double> protectedDbu = numberbox::Read(tbxProtdBu);
    if (!protectedDbu || !numberbox::Read(tbxDU) || !numberbox::Read(tbxInterdBu))
        return false;
    res_ = static_cast<float>(*typedRes);
    gFMDUStudy().ProtdBu = static_cast<float>(*protectedDbu);
    return true;
}

StudyInputs frmFM_DU::Inputs() const
{
    const FMDUStudy_Type& study = gFMDUStudy();
    return studywin::ProgramInputs(study.Protected.lat, study.Protected.lon);
}

std::optional<StudyPlan> frmFM_DU::Plan(const StudyInputs& in)
{
    StudyPolys().gDURun.reset();
    ShowPairContours();
    auto plan = PrepareFMDUStudy(gFMDUStudy(), res_, dBuIntr(), in, GeoCalc::Instance());
    tbxPRes->setText(QString::number(res_));
    return plan;
}

void frmFM_DU::Starting(const StudyPlan& plan)
{
    runColour_ = PolygonColor();
    // The box and the cells found are drawn on the map while the grid runs.
    StudyPolygons::DURun run;
    run.North = plan.North;
    run.South = plan.South;
    run.East = plan.East;
    run.West = plan.West;
    run.cell_deg = plan.cell_deg;
    run.color = runColour_;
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
}

void frmFM_DU::ShowPolygons(const std::vector<TracedRegion>& regions, std::int32_t colour)
{
    const std::vector<std::shared_ptr<Polygon>> polys = ZoneRings(regions);
    for (const auto& t : polys)
        t->DrawColor = VariantValue(colour);
    StudyPolys().gTV6Polys1 = polys;
    StudyPolys().gDUPolys = polys;   // each run replaces the last
}

void frmFM_DU::TakePolygons(const StudyOutputs& out)
{
    ShowPolygons(out.regions, runColour_);
    if (StudyPolys().gDURun)
        StudyPolys().gDURun->cells.clear();   // the polygons take their place
}

void frmFM_DU::TakeAnalysis(const AnalysisFile& f, const std::vector<TracedRegion>& regions)
{
    gFMDUStudy().Protected = f.protectedSta;
    gFMDUStudy().Interfering = f.interfering;
    ShowPolygons(regions, PolygonColor());
    ShowStations();
}

void frmFM_DU::Closing()
{
    // Nothing of the calculator stays on the map once it is closed.
    StudyPolys().gDUPolys.reset();
    StudyPolys().gDURun.reset();
    ClearFMDUContours();
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptDUStudy"),
                           QStringLiteral("0"));
    if (StudyHooks().duClosed)
        StudyHooks().duClosed();
    studywin::RefreshMap();
}
