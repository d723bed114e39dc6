/*
 * Offers fourteen contour exports in one window and runs the chosen one on OK. The open editor
 * hands over a set of functions through SetSource, and the window calls them instead of holding a
 * contour itself. EnabledOptions turns the program mode and those functions into one flag per
 * option; the constructor applies the flags to the radio buttons, and OKButton_Click switches on
 * the same option number to ask for a file and call the writer. The source has to be set before
 * the window is built, or every option is disabled.
 */
#include "app/export/windows/frmExportData.h"

#include "app/core/modBinDB.h"

#include "app/core/BasicVal.h"
#include "app/terrain/AntPatternReport.h"
#include "app/terrain/modPropagation.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modPlainFailure.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/coverage/modWhiteGrayState.h"
#include "app/export/AMDistanceReport.h"
#include "app/export/ContourCsv.h"
#include "app/export/ExportText.h"
#include "app/export/RadialHeights.h"
#include "app/export/WhiteGrayExport.h"
#include "app/export/ZipExport.h"
#include "app/export/XlatorLimits.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"

#include <cmath>
#include <QFileInfo>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace exportdata {

// The position in this table is the option number: the button's id, the index in EnabledOptions
// and the case in OKButton_Click. A caption moved here alone would start a different export than
// it names.
const std::array<const char*, kOptions> kCaptions = {
    "Details of the Current Contour to CSV.",
    "Summary of all Contours to CSV.",
    "Radial Details to CSV.",
    "Translator Power Limits (73.1235(b).",
    "Current Contour as Lat/Lon Pairs.",
    "Current Contour to KML.",
    "Current Contour Group to KMLs.",
    "Current Contour to GEO.",
    "Current Contour Group to GEO.",
    "Current Contour White/Gray Population Counts.",
    "Current Contour Zip Code Centroids.",
    "Distance to Contour Report for Current Contour.",
    "FM Antenna Pattern Check.",
    "Contour Radial Point Heights 0 to 359",
};

namespace {
Source& Held()
{
    // Until SetSource runs, the functions in here are empty, which reads as no editor being open.
    static Source s;
    return s;
}

// The contour of the window's mode as a ring source, if the editor gave one.
std::optional<contourexport::ContourShape> ModeShape(int mode, const Source& s)
{
    // A TV or AM window returns from its own branch even when that editor gave nothing, so it
    // cannot fall through to the FM contour below.
    if (mode == ModeTV)
        return s.tvContour ? s.tvContour() : std::nullopt;
    if (mode == ModeAM)
        return s.amContour ? s.amContour() : std::nullopt;
    if (s.fmContour) {
        if (auto r = s.fmContour())
            return contourexport::FromFM(*r);
    }
    return std::nullopt;
}
}  // namespace

// Replaces the whole source, so a function the new editor leaves empty does not survive from the
// one before. The functions are called later, while the window is in use, so what they capture has
// to live until another source is set.
void SetSource(Source source)
{
    Held() = std::move(source);
}

const Source& CurrentSource()
{
    return Held();
}

QString TerrainSourceName(int code)
{
    // The names the terrain definitions file gives each source.
    QString path;
    return QString::fromStdString(modBinDB::GetDBDefn(static_cast<std::int16_t>(code), path).DBName.trimmed());
}

std::array<bool, kOptions> EnabledOptions(int programMode, const Source& s)
{
    // A mode that is neither AM nor TV counts as FM, just as it ends in the FM branch of
    // ModeShape.
    const int mode = (programMode == ModeAM || programMode == ModeTV) ? programMode : ModeFM;
    std::array<bool, kOptions> on{};
    // This tests whether a function was given, not whether it returns a contour. An enabled option
    // can still find none when OK is pressed, which is why OKButton_Click tests the optional
    // results before using them.
    const bool ring = mode == ModeTV ? bool(s.tvContour) : mode == ModeAM ? bool(s.amContour) : bool(s.fmContour);
    const bool fm = mode == ModeFM && bool(s.fmContour);
    const bool group = mode == ModeFM && bool(s.fmGroup);
    on[0] = fm;                                  // the details writer reads an FM record
    on[1] = mode == ModeFM && bool(s.fmGroups);  // the summary reads the FM groups
    on[3] = fm;
    on[4] = ring;
    on[5] = ring;
    on[6] = group;
    on[7] = ring && mode != ModeTV;
    on[8] = group;
    on[9] = fm;  // the white/gray counts read the FM contour under edit
    on[10] = fm;
    on[11] = mode == ModeAM && bool(s.amRecord);
    on[12] = fm;
    on[13] = fm;
    // The radial details need the HAAT to have been worked on more than six radials.
    if (fm) {
        // The one flag that needs the contour itself, so the function is called while the window
        // is being built. An empty result gives false before HAT_RadInfo is touched; 6 radials
        // leave the option disabled, 7 enable it.
        const auto r = s.fmContour();
        on[2] = r && r->HAT_RadInfo[1].NumRadials > 6;
    }
    return on;
}

}  // namespace exportdata

frmExportData::frmExportData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportData"));
    setWindowTitle(QStringLiteral("Export Data:"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* group = new QButtonGroup(this);
    auto* options = new QVBoxLayout;
    for (int i = 0; i < exportdata::kOptions; ++i) {
        optExport[i] = new QRadioButton(QString::fromLatin1(exportdata::kCaptions[i]), this);
        group->addButton(optExport[i], i);
    }
    // Screen order only: the ids stay as given above, so option 11 shows second yet still runs
    // case 11. Each number has to stand here once, or its button is left out of the layout.
    for (int i : {0, 11, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 12, 13})
        options->addWidget(optExport[i]);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(options);
    top->addLayout(buttons);

    // Kept for OKButton_Click, so the contour written belongs to the mode the buttons were enabled
    // for.
    mode_ = Globals().gProgramMode;
    const auto on = exportdata::EnabledOptions(mode_, exportdata::CurrentSource());
    for (int i = 0; i < exportdata::kOptions; ++i)
        optExport[i]->setEnabled(on[i]);
    optExport[0]->setChecked(true);

    modUtilForm::RestoreFormPosn(this, "frmExportData", false);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
}

void frmExportData::OKButton_Click()
{
    try {
        // 14 matches no case below. In AM mode option 0 is checked from the start but disabled, so
        // pressing OK at once leaves index at 14: nothing is written and the window closes.
        int index = exportdata::kOptions;
        for (int i = 0; i < exportdata::kOptions; ++i) {
            if (optExport[i]->isChecked() && optExport[i]->isEnabled()) {
                index = i;
                break;
            }
        }
        const exportdata::Source& s = exportdata::CurrentSource();
        const GeoCalc& geo = GeoCalc::Instance();
        auto fm = [&s]() -> std::optional<FMContourInfo> { return s.fmContour ? s.fmContour() : std::nullopt; };
        switch (index) {
        case 0:
            if (auto r = fm())
                contourcsv::ExportContourToCSV(modFileDialogs::GetCSVDialog(), *r);
            break;
        case 1:
            if (s.fmGroups) {
                // The path is settled before s.fmGroups() gathers the groups, so an unusable path
                // costs no gathering.
                const QString path = modFileDialogs::GetCSVDialog();
                if (exporttext::UsablePath(path))
                    contourcsv::ExportAllContourSummaryToCSV(path, s.fmGroups(), s.lookups);
            }
            break;
        case 2:
            if (auto r = fm()) {
                // Rounded rather than cut: 50.9 gives 51, where the cast alone would give 50.
                const int points = static_cast<int>(std::nearbyint(
                    modPropagation::ContourNumber(QStringLiteral("Con_NumPoints"), 51)));
                contourcsv::ExportDataToCSV(modFileDialogs::GetCSVDialog(), *r, points,
                                            exportdata::TerrainSourceName(r->Tres));
            }
            break;
        case 3:
            if (auto r = fm())
                xlatorlimits::ExportXlatorLimitsToCSV(modFileDialogs::GetCSVDialog(), *r);
            break;
        case 4:
            if (auto c = exportdata::ModeShape(mode_, s))
                contourexport::ExportContourToLatLonSegs(modFileDialogs::GetCSVDialog(), *c, geo);
            break;
        case 5:
            if (auto c = exportdata::ModeShape(mode_, s))
                contourexport::ExportContourToKML(modFileDialogs::GetKMLDialog(), *c, geo);
            break;
        case 7:
            if (auto c = exportdata::ModeShape(mode_, s))
                contourexport::ExportContourToGEO(
                    modFileDialogs::GetGEODialog(contourexport::ContourNamePart(c->id)), *c, geo);
            break;
        case 6:
        case 8:
            // Both group exports share these checks and part by index: 6 writes KML, 8 writes GEO.
            // The group's name serves only the GEO dialog and is empty when the editor gives none.
            if (s.fmGroup) {
                const QString name = s.fmGroupName ? s.fmGroupName() : QString();
                const QString path =
                    index == 6 ? modFileDialogs::GetKMLDialog() : modFileDialogs::GetGEODialog(name);
                if (!path.isEmpty()) {
                    if (index == 6)
                        contourexport::ExportContourGroupToKML(path, s.fmGroup(), geo);
                    else
                        contourexport::ExportContourGroupToGEO(path, s.fmGroup(), geo);
                }
            }
            break;
        case 9:
            if (auto r = fm())
                wgexport::ExportCurrentContourWGPop(modFileDialogs::GetTXTDialog(), *r,
                                                    modWhiteGray::State().analysisPath, MapState().Centre().Lat(),
                                                    MapState().Centre().Lon());
            break;
        case 10:
            if (auto r = fm()) {
                const QString zipDb = Globals().gZipDBPath;
                // The database is checked before the file is asked for.
                if (zipDb.isEmpty() || !QFileInfo(zipDb).isFile())
                    MsgBox(QStringLiteral("Zip Code Database Missing!"), vbOKOnly);
                else
                    zipexport::ExportCurrentContourZips(modFileDialogs::GetTXTDialog(), *r, zipDb,
                                                        MapState().Centre().Lat(), MapState().Centre().Lon());
            }
            break;
        case 11:
            if (s.amRecord) {
                if (auto r = s.amRecord())
                    amreport::MakeAMReportFile(*r, modFileDialogs::GetTXTDialog());
            }
            break;
        case 12:
            // The check asks for its own file; it reads the pattern handed it here.
            if (auto r = fm()) {
                // A reference, because the check reads modPropagation's own pattern: filling a
                // copy would leave it without this contour. The fields have to be set before
                // ExportFMAntPatCheck is called.
                auto& p = modPropagation::CurrentContourPatternForReport();
                p.ant = r->ant;
                p.APat = r->APat;
                p.set = true;
                modPropagation::ExportFMAntPatCheck(true);
            }
            break;
        case 13:
            if (auto r = fm())
                radialheights::ExportRadialPointHeights(modFileDialogs::GetTXTDialog(), *r);
            break;
        default:
            break;
        }
        // Reached by every case, also when there was no contour or no file was chosen; only an
        // exception skips it.
        close();
    } catch (...) {
        // A folder that cannot be written is said plainly; only a fault of
        // the program reaches the trap.
        if (modPlainFailure::TellPlainFailure(std::current_exception(), "frmExportData:OKButton_Click:1"))
            return;
        bool show = true;
        modErrorTrap::ErrTrap("frmExportData:OKButton_Click:1", show, std::current_exception());
    }
}

void frmExportData::closeEvent(QCloseEvent* e)
{
    // OK and Cancel both end in close(), so either one saves the position, under the name the
    // constructor restores it from.
    modUtilForm::SaveFormPosn(this, "frmExportData", true);
    QDialog::closeEvent(e);
}
