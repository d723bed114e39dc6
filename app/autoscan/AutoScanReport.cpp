/*
 * Writes a finished scan as a plain text report. SaveReport works in two guarded stages, first
 * choosing and confirming the path, then building and writing the text, and a failure in either is
 * reported and answered with false. BuildReport takes the station's data from the first row of the
 * scratch database and the results from the lists handed in. The report kind selects the section
 * titles, the ERP format and the window name used for errors and the remembered folder.
 */
#include "app/autoscan/AutoScanReport.h"

#include "app/allocation/JobCoordinates.h"
#include "app/autoscan/ScanResults.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFormState.h"
#include "app/core/modGlobals.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>

namespace autoscan {

// The name is also part of the key of the remembered folder, so changing a string here makes that
// report forget where it was last saved.
QString ReportWindowName(ReportKind kind)
{
    return kind == ReportKind::NCE ? QStringLiteral("frmAutoScanContour") : QStringLiteral("frmAutoScanContourTranslator");
}

// Only the last extension is removed: a job file "site.v2.mdb" gives "site.v2".
QString ReportJobName() { return QFileInfo(Globals().gJobFilePath).completeBaseName(); }

namespace {

struct Section {
    const char* title;
    const char* heading;   // nullptr: none
};

// The order must match the caller's lists, since BuildReport prints list i under section i.
std::array<Section, 3> Sections(ReportKind kind)
{
    if (kind == ReportKind::NCE)
        return {Section{"Clear Channels:", "Chan"}, Section{"Possible Channels:", "Chan    % Clear"},
                Section{"Short Channels:", nullptr}};
    return {Section{"Possible Open Channels:", "Chan  Pct Clear"},
            Section{"Channels Inside a Protected Contour:", "Chan  # Overlaps"},
            Section{"Channels Short to a 73.207 IF:", nullptr}};
}

QString Stored(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

// The scratch database must hold at least one fm_data row; without one there is no station to
// describe and the call throws error 3021. Empty columns are allowed and leave their label with
// nothing after it.
QByteArray BuildReport(ReportKind kind, const QString& scratchDbPath, const QString& jobName,
                       const std::array<QStringList, 3>& lists, const std::vector<std::string>& notes)
{
    QStringList lines;
    {
        // The block closes the statement and the database before the lists are added; the
        // statement, declared second, goes first.
        db::Database d(scratchDbPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT lat, lon, horiz_erp, vert_erp, station_class, antenna_id, "
                                                    "ant_rotation, rcamsl_horiz_mtr, haat_horiz_rc_mtr FROM fm_data "
                                                    "ORDER BY rowid LIMIT 1;"));
        if (!st.Step())
            throw ErrObject(3021, "No current record", ReportWindowName(kind).toStdString());
        const QString erpPattern = kind == ReportKind::NCE ? QStringLiteral("000.0## kW") : QStringLiteral("00#.0## kW");
        lines << QString() << QStringLiteral("Proposed Station Info:") << jobName << QString();
        lines << QStringLiteral("Lat:") + (st.IsNull(0) ? QString() : modMapping::fDDtoDMS(jobcoords::LatDegrees(st.GetInt(0))));
        lines << QStringLiteral("Lon:") + (st.IsNull(1) ? QString() : modMapping::fDDtoDMS(jobcoords::LonDegrees(st.GetInt(1))));
        QString erp;
        // The ERP shown is the greater of the horizontal and vertical values, with a null one
        // passed over: 6 and 10 give 10, null and 3 give 3. With both null the text stays empty,
        // which keeps a missing ERP distinct from a power of 0.
        if (!st.IsNull(2) || !st.IsNull(3)) {
            double e = st.IsNull(2) ? st.GetDouble(3) : st.GetDouble(2);
            if (!st.IsNull(3) && st.GetDouble(3) > e)
                e = st.GetDouble(3);
            erp = FormatNumber(e, erpPattern);
        }
        lines << QStringLiteral("ERP:") + erp;
        lines << QStringLiteral("Class:") + Stored(st.GetValue(4));
        lines << QStringLiteral("Antenna ID:") + Stored(st.GetValue(5));
        lines << QStringLiteral("Antenna Rotation:") + Stored(st.GetValue(6));
        lines << QStringLiteral("Antenna AMSL:") +
                     (st.IsNull(7) ? QString() : FormatNumber(st.GetDouble(7), QStringLiteral("#### meters")));
        lines << QStringLiteral("Antenna HAAT:") +
                     (st.IsNull(8) ? QString() : FormatNumber(st.GetDouble(8), QStringLiteral("#### meters")));
    }
    const auto sections = Sections(kind);
    for (std::size_t i = 0; i < 3; ++i) {
        // An empty list adds no lines, so its section still appears with title and heading.
        lines << QString() << QStringLiteral("====================") << QString::fromLatin1(sections[i].title);
        if (sections[i].heading)
            lines << QString::fromLatin1(sections[i].heading);
        lines << lists[i];
    }
    if (!notes.empty()) {
        lines << QString() << QStringLiteral("====================")
              << QStringLiteral("Stations Without Contours (taken as blocking):");
        for (const auto& n : notes)
            lines << QString::fromStdString(n);
    }
    QByteArray out;
    // Each line, the last included, ends in CR LF, and the text is written with one byte per
    // character.
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

bool SaveReport(ReportKind kind, const QString& scratchDbPath, const std::array<QStringList, 3>& lists,
                const std::vector<std::string>& notes)
{
    // The same key serves to read the folder here and to save it in the second stage, so the two
    // must not drift apart.
    const std::string key = ReportWindowName(kind).toStdString() + "/SaveReport";
    QString path;
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Save Scan Report To:");
        o.fileName = ReportJobName();
        o.defaultSuffix = QStringLiteral("txt");
        o.filter = QStringLiteral("Text File (*.txt)|*.txt");
        o.confirmOverwrite = false;   // asked below, about the path actually written
        o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(key));
        // Without a remembered folder, as on the first report of a kind, the dialog starts in the
        // jobs folder.
        if (o.initialFolder.isEmpty())
            o.initialFolder = Globals().gJobDIR;
        const auto chosen = CurrentDialogService().GetSaveFileName(o);
        // Cancelling is no error, so it answers false without going through the trap.
        if (!chosen || chosen->isEmpty())
            return false;
        path = *chosen;
        // A path of 205 characters ends up with 204: the first 200 and the new extension. The cut
        // has to come before the existence test, which must see the final path.
        if (path.size() > 200)
            path = path.left(200) + QStringLiteral(".txt");
        if (QFileInfo::exists(path) &&
            MsgBox(path + QStringLiteral(" already exists.\nDo you want to replace it?"), vbYesNo + vbExclamation,
                   QStringLiteral("Save Scan Report To:")) != vbYes)
            return false;
    } catch (...) {
        bool ask = true;
        // The number at the end of the location tells the stages apart: 1 for choosing the path, 2
        // for writing.
        modErrorTrap::ErrTrap(ReportWindowName(kind).toStdString() + ":SaveReport:1", ask, std::current_exception());
        return false;
    }
    try {
        // The folder is saved ahead of the write, so it is remembered even when the write fails.
        modUtilForm::SaveMRUFolder(key, QFileInfo(path).absolutePath().toStdString());
        // The report is built completely before the writer is called, so a database error leaves
        // an existing file at that path unchanged.
        FileTools::WriteFileAtomic(path, BuildReport(kind, scratchDbPath, ReportJobName(), lists, notes));
        return true;
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap(ReportWindowName(kind).toStdString() + ":SaveReport:2", ask, std::current_exception());
        return false;
    }
}

}  // namespace autoscan
