/*
 * Keeps a list of stations picked from the job database and exports it as CSV. The click handlers
 * work on one process-wide list, and the selected application id comes from the panel state.
 * Adding looks up the station's kind first, because the kind decides whether it is accepted and
 * which fields are filled. Saving writes the file and then empties the list.
 */
#include "app/jobview/modExternalList.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>

#include <QStringConverter>

namespace externallist {

namespace {
std::vector<clsSPRIL> gList;

// Call this only from within a catch block: std::current_exception() is null elsewhere.
void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + procedure + ":1", ask, std::current_exception());
}

// "##0.00": two decimals, at least one digit before the point.
QString TwoDecimals(double v) { return QString::number(v, 'f', 2); }

bool Has(db::Database& d, const char* table, long id)
{
    // The table test comes first because a query on an absent table would be an error. The table
    // name is joined into the SQL since a name cannot be bound as a parameter; the callers pass
    // literals only.
    const QString t = QString::fromLatin1(table);
    return d.TableExists(t) &&
           d.QueryValue(QStringLiteral("SELECT application_id FROM ") + t + QStringLiteral(" WHERE application_id = ?"),
                        static_cast<qint64>(id))
               .has_value();
}
}  // namespace

std::vector<clsSPRIL>& List() { return gList; }

bool Contains(long appId)
{
    for (const auto& e : gList)
        if (e.AppID() == appId)
            return true;
    return false;
}

SubmenuState mnuPUGridExternalList_Click(long selAppId)
{
    SubmenuState s;
    // With an empty list the state goes back as constructed. Otherwise exactly one of add and
    // remove is set, depending on whether the selected station is already listed.
    if (gList.empty())
        return s;
    s.clear = s.save = true;
    s.remove = Contains(selAppId);
    s.add = !s.remove;
    return s;
}

// Returns 0 for a row in fm_data, 70 for tv6_data, 80 for am_data and -1 for none. The first match
// wins, so an id present in both fm_data and tv6_data counts as 0.
int StationKind(const QString& jobDbPath, long appId)
{
    db::Database d(jobDbPath, db::OpenMode::ReadOnly);
    if (Has(d, "fm_data", appId))
        return 0;
    if (Has(d, "tv6_data", appId))
        return 70;
    if (Has(d, "am_data", appId))
        return 80;
    return -1;
}

void mnuPUGridExternalListAdd_Click()
{
    try {
        const long id = modPanelState::Panel().gSelAppID;
        const QString job = Globals().gJobDBPath;
        const int kind = StationKind(job, id);
        if (kind == -1) {
            MsgBox(QStringLiteral("Database Seek Error!"), vbOKOnly + vbCritical, QStringLiteral("Cannot Comply!"));
            return;
        }
        if (kind == 80) {
            MsgBox(QStringLiteral("This function not supported for AM stations"), vbOKOnly + vbInformation,
                   QStringLiteral("Cannot Comply!"));
            return;
        }
        // This test applies to kind 70 alone; FM stations are added whatever the flag says.
        if (kind == 70 && !DbState().gJobHasTV6x) {
            MsgBox(QStringLiteral("TV requires a job built by a Database newer than August 20, 2004"),
                   vbOKOnly + vbInformation, QStringLiteral("Cannot Comply!"));
            return;
        }
        db::Database d(job, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT fac_callsign, station_channel, station_class, target_distance, radius_215, radius_207, comm_city, "
            "comm_state, fm_dom_status, facility_id, application_id FROM tempdisplay WHERE application_id = ?;"));
        st.Bind(1, static_cast<qint64>(id));
        // No tempdisplay row for the id ends the call silently, with the list unchanged.
        if (!st.Step())
            return;
        clsSPRIL e;
        const double dist = st.GetDouble(QStringLiteral("target_distance"));
        const double r207 = st.GetDouble(QStringLiteral("radius_207"));
        const double r215 = st.GetDouble(QStringLiteral("radius_215"));
        e.setAppID(st.GetValue(QStringLiteral("application_id")));
        e.setID(st.GetText(QStringLiteral("fac_callsign")).trimmed());
        // Kind 70 gets a fixed channel of 6 instead of the table's value, and further down "N/A"
        // for the 215 clearance and an empty status.
        e.setChan(kind == 70 ? QVariant(6) : st.GetValue(QStringLiteral("station_channel")));
        e.setClass(st.GetText(QStringLiteral("station_class")));
        e.setDistance(TwoDecimals(dist));
        e.setMin207(TwoDecimals(r207));
        // Clearance is the distance less the radius: 100 with a radius of 60.25 gives "39.75". It
        // turns negative when the station lies inside the radius. The subtraction uses the
        // unrounded values, and only the result is rounded.
        e.setClear207(TwoDecimals(dist - r207));
        e.setClear215(kind == 70 ? QStringLiteral("N/A") : TwoDecimals(dist - r215));
        e.setCity(st.GetText(QStringLiteral("comm_city")));
        e.setState(st.GetText(QStringLiteral("comm_state")));
        e.setStatus(kind == 70 ? QString() : st.GetText(QStringLiteral("fm_dom_status")));
        e.setFacID(st.GetValue(QStringLiteral("facility_id")));
        // Only FM entries take their ARN and prefix from fm_data. A missing row there abandons the
        // whole entry, since it is not yet in the list.
        if (kind == 0) {
            db::Statement fm = d.Prepare(QStringLiteral("SELECT app_arn, file_prefix FROM fm_data WHERE application_id = ?;"));
            fm.Bind(1, static_cast<qint64>(id));
            if (!fm.Step())
                return;
            e.setARN(fm.GetText(0));
            e.setPrefix(fm.GetText(1).trimmed());
        }
        // Keeps application ids unique, which lets Remove stop at its first match. Adding a listed
        // station again leaves the old entry as it was.
        if (!Contains(id))
            gList.push_back(e);
    } catch (...) {
        Trap("mnuPUGridExternalListAdd_Click");
    }
}

void mnuPUGridExternalListRemove_Click()
{
    const long id = modPanelState::Panel().gSelAppID;
    for (auto it = gList.begin(); it != gList.end(); ++it) {
        if (it->AppID() == id) {
            gList.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            break;
        }
    }
}

void mnuPUGridExternalListClear_Click() { gList.clear(); }

void WriteList(const QString& path, const std::vector<clsSPRIL>& entries)
{
    // Every line ends in CR LF, the last one included. An empty list still produces the header
    // line.
    QString text = clsSPRIL::CsvHeader() + QStringLiteral("\r\n");
    for (const auto& e : entries)
        text += e.CsvLine() + QStringLiteral("\r\n");
    // Latin-1 output takes one byte per character and carries no byte order mark.
    auto encode = QStringEncoder(QStringConverter::Latin1);
    FileTools::WriteFileAtomic(path, encode(text));
}

void mnuPUGridExternalListSave_Click()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Save List To:");
        o.filter = QStringLiteral("Comma Separated Values (*.csv)|*.csv");
        o.defaultSuffix = QStringLiteral("csv");
        // Beside the job it lists stations of, named after it (the question
        // started wherever the program was started from, with no name).
        if (const QString job = Globals().gJobFilePath; !job.isEmpty()) {
            o.initialFolder = QFileInfo(job).absolutePath();
            // completeBaseName drops only the last suffix, so a job file "a.b.job" suggests
            // "a.b.csv".
            o.fileName = QFileInfo(job).completeBaseName() + QStringLiteral(".csv");
        } else {
            o.initialFolder = Globals().gJobDIR;
        }
        const auto path = CurrentDialogService().GetSaveFileName(o);
        // A cancelled dialog leaves the list intact for another try.
        if (!path || path->isEmpty())
            return;
        WriteList(*path, gList);
        // Clearing comes after the write, so an exception from WriteList skips it and the entries
        // survive.
        gList.clear();
    } catch (...) {
        Trap("mnuPUGridExternalListSave_Click");
    }
}

}  // namespace externallist
