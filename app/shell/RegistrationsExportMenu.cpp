// The Tools menu's station-table and contour-transfer items: "Station Table
// to CSV...", "Station Table to LatLon...", "Contours to XFR..." and
// "Contours from XFR...". Each does nothing while the program is busy, asks
// for its file through the one family of file questions and hands the path to
// the writer or reader that owns the format; a cancelled question ends it.

#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/am/AMContourGroup.h"
#include "app/am/modAMContour.h"
#include "app/am/modAMRequest.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourFile.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/TVContourFile.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileContent.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modPlainFailure.h"
#include "app/export/StationTableExport.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/modStationTables.h"
#include "platform/db/Database.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/shell/frmMain.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// A file that cannot be written or read is told plainly; only a fault of the
// program reaches the trap.
void ExportMenuTrap(const char* procedure)
{
    const std::string location = std::string("frmMain:") + procedure + ":1";
    if (modPlainFailure::TellPlainFailure(std::current_exception(), location))
        return;
    bool show = true;
    modErrorTrap::ErrTrap(location, show, std::current_exception());
}

// The positions behind the table's DMS columns, read from the job's
// tempdisplay: each "...dms" field has its number in the column of the same
// name without "dms" (lat27dms and lat27). A table or job that cannot give
// them leaves the export to the DMS text.
void ExactPositions(stationexport::StationTable& t, const StationTableModel& m)
{
    const int key = m.column(QStringLiteral("application_id"));
    if (key < 0 || Globals().gJobDBPath.isEmpty())
        return;
    try {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        const QStringList have = d.Columns(QStringLiteral("tempdisplay"));
        for (const DispField_Type& f : stationtables::FieldsOfMode(Globals().gProgramMode)) {
            if (!t.columns.contains(f.Caption) || !f.FieldName.endsWith(QLatin1String("dms")))
                continue;
            const QString number = f.FieldName.chopped(3);
            if (!have.contains(number, Qt::CaseInsensitive))
                continue;
            QHash<qint64, double> byKey;
            db::Statement st =
                d.Prepare(QStringLiteral("SELECT application_id, %1 FROM tempdisplay").arg(number));
            while (st.Step())
                if (!st.IsNull(0) && !st.IsNull(1))
                    byKey.insert(st.GetInt64(0), st.GetDouble(1));
            std::vector<double> values;
            for (int r = 0; r < m.rowCount(); ++r)
                values.push_back(byKey.value(m.value(r, key).toLongLong(), std::nan("")));
            t.exactDegrees.insert(f.Caption, std::move(values));
        }
    } catch (const std::exception&) {
        t.exactDegrees.clear();
    }
}

// The station table of the program mode as it stands: captions and rows.
std::optional<stationexport::StationTable> CurrentStationTable()
{
    FrmDispGridOnly* grid = stationgrid::GridOfMode(Globals().gProgramMode).data();
    if (!grid || !grid->Adodc1)
        return std::nullopt;
    const StationTableModel& m = *grid->Adodc1;
    stationexport::StationTable t;
    t.columns = m.columns();
    t.am = Globals().gProgramMode == ModeAM;
    for (int c = 0; c < m.columnCount(); ++c)
        t.formats << m.format(c);
    for (int r = 0; r < m.rowCount(); ++r) {
        std::vector<QVariant> row;
        for (int c = 0; c < m.columnCount(); ++c)
            row.push_back(m.value(r, c));
        t.rows.push_back(std::move(row));
    }
    ExactPositions(t, m);
    return t;
}

// The application numbers of the station table's rows, in table order.
std::vector<std::int32_t> StationTableKeys()
{
    std::vector<std::int32_t> keys;
    FrmDispGridOnly* grid = stationgrid::GridOfMode(Globals().gProgramMode).data();
    if (!grid || !grid->Adodc1)
        return keys;
    const StationTableModel& m = *grid->Adodc1;
    const int column = m.column(QStringLiteral("application_id"));
    if (column < 0)
        return keys;
    for (int r = 0; r < m.rowCount(); ++r)
        keys.push_back(static_cast<std::int32_t>(m.value(r, column).toLongLong()));
    return keys;
}

void ExportStationTableCsv()
{
    if (Globals().gBusy)
        return;
    try {
        const QString path = modFileDialogs::GetCSVDialog().trimmed();
        if (path.isEmpty())
            return;
        if (const auto table = CurrentStationTable())
            stationexport::ExportJobToCSV(path, *table);
    } catch (...) {
        ExportMenuTrap("mnuToolsExportGrid_Click");
    }
}

void ExportStationTableLatLon()
{
    if (Globals().gBusy)
        return;
    try {
        const QString path = modFileDialogs::GetTXTDialog();
        if (path.isEmpty() || Globals().gJobDBPath.isEmpty())
            return;
        stationexport::ExportJobGridtoLatLonFile(path, StationTableKeys(), Globals().gJobDBPath);
    } catch (...) {
        ExportMenuTrap("mnuToolsExportGridtoLatLon_Click");
    }
}

bool NoContours(bool empty)
{
    if (empty)
        MsgBox(QStringLiteral("No Contours Found!"), vbOKOnly + vbInformation);
    return empty;
}

// The one name a save question gave, or "" (cancelled, or too short to be a file).
QString OneSaveName()
{
    const QStringList names = modFileDialogs::GetXFRDialog(QStringLiteral("Save"));
    return names.size() == 1 && names[0].size() > 4 ? names[0] : QString();
}

// The current group's contours of the program mode as a transfer file.
void ExportContoursXfr()
{
    if (Globals().gBusy)
        return;
    try {
        switch (Globals().gProgramMode) {
        case ModeAM: {
            const auto& list = AMContours().gAMContours;
            if (NoContours(list.empty()))
                return;
            if (const QString path = OneSaveName(); !path.isEmpty())
                modAMContour::PutAMContoursInFile(list, path, true);
            break;
        }
        case ModeTV: {
            // TV contours have a transfer form of their own; it is written
            // rather than nothing.
            const auto& list = TVContourEngine().gTVContours;
            if (NoContours(list.empty()))
                return;
            if (const QString path = OneSaveName(); !path.isEmpty())
                PutTVContoursInFile(list, path, true);
            break;
        }
        default: {
            const auto& list = ContourEngine().gContours;
            if (NoContours(list.empty()))
                return;
            if (const QString path = OneSaveName(); !path.isEmpty())
                PutContoursInFile(list, path, true);
            break;
        }
        }
    } catch (...) {
        const char* location = "Form=frmMain|Procedure=mnuToolsExportContours_xfr_Click|Line=1";
        if (modPlainFailure::TellPlainFailure(std::current_exception(), location))
            return;
        bool show = true;
        modErrorTrap::ErrTrap(location, show, std::current_exception());
    }
}

// Each chosen transfer file's contours join the current group in file order;
// the contour manager is shown after each file read. A file that is gone is
// passed over. In FM mode FM transfer files of both generations, job contour
// files and AM transfer files go to the FM group; in AM mode AM transfer files
// go to the current AM group, which the AM job draws and saves (an AM job
// has no FM group: its own contours sent out would come back to nothing); in
// TV mode TV transfer files go to the TV group.
void ImportContoursXfr()
{
    if (Globals().gBusy)
        return;
    try {
        const QStringList paths = modFileDialogs::GetXFRDialog(QStringLiteral("Open"));
        const bool tv = Globals().gProgramMode == ModeTV;
        for (const QString& path : paths) {
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            // Either reader would take an empty file for no file at all (FM)
            // or for another kind (TV): it is said to be empty, and the next
            // chosen file is read.
            if (QFileInfo(path).size() == 0) {
                MsgBox(*modFileContent::EmptyFault(QByteArray(), QStringLiteral("contour transfer"),
                                                   QStringLiteral("no contour was read")) +
                           QStringLiteral(".\n\nFile: ") + path,
                       vbOKOnly + vbExclamation);
                continue;
            }
            if (tv) {
                std::optional<std::vector<TVContourInfo>> records;
                try {
                    records = GetTVContoursFromFile(path);
                } catch (const TVContourFileError& e) {
                    throw PlainFailure(QStringLiteral("The TV contour file is damaged (%1); no contour was read")
                                           .arg(QString::fromStdString(e.what())),
                                       path);
                }
                if (!records) {
                    // Another kind of file: said, and the next chosen file is read.
                    MsgBox(QStringLiteral("Not a TV contour file: its head carries no TV contour title; no "
                                          "contour was read.\n\nFile: ") +
                               path,
                           vbOKOnly + vbExclamation);
                    continue;
                }
                for (const TVContourInfo& r : *records)
                    AddTVContourSite(r);
                frmMain::OpenRegisteredForm(QStringLiteral("frmTVContour"));
                continue;
            }
            if (Globals().gProgramMode == ModeAM) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw PlainFailure(QStringLiteral("The file cannot be read; no contour was read"), path);
                std::optional<std::vector<AMContourInfo>> records;
                try {
                    records = DecodeAMContourFile(file.readAll());
                } catch (const std::exception& e) {
                    throw PlainFailure(QStringLiteral("The AM contour file is damaged (%1); no contour was read")
                                           .arg(QString::fromStdString(e.what())),
                                       path);
                }
                if (!records) {
                    MsgBox(QStringLiteral("Not an AM contour file: its head carries no AM contour title; no "
                                          "contour was read.\n\nFile: ") +
                               path,
                           vbOKOnly + vbExclamation);
                    continue;
                }
                for (const AMContourInfo& r : *records)
                    modAMContour::AddAMContourSite(r);
                frmMain::OpenRegisteredForm(QStringLiteral("frmContourAM"));
                continue;
            }
            std::vector<FMContourInfo> records;
            if (GetContoursFromFile(records, path) != ContourFileRead::Read)
                continue;
            for (const FMContourInfo& r : records)
                AddContourSite(r);
            try {
                frmMain::OpenRegisteredForm(QStringLiteral("frmContour"));
            } catch (...) {
                // The contours are in the group; the manager shows them when next opened.
            }
        }
    } catch (...) {
        ExportMenuTrap("mnuToolsImportContours_xfr_Click");
    }
}

// The Tools menu's station table and contour list exports and imports.
const CommandRow kExportMenuCommands[] = {
    {"mnuToolsExportGrid", commandrules::kJobView, ExportStationTableCsv},
    {"mnuToolsExportGridtoLatLon", commandrules::kViewOrSearch, ExportStationTableLatLon},
    {"mnuToolsExportContours_xfr", commandrules::kJobView, ExportContoursXfr},
    {"mnuToolsImportContours_xfr", commandrules::kJobView, ImportContoursXfr},
};

}  // namespace

void RegisterExportMenu() { RegisterCommands(kExportMenuCommands); }
