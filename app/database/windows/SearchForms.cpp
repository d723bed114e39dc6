/*
 * Routes the lookup of one record to the results of the current mode and runs the export command.
 * The FM and TV lookups build a query and hand it to the service's frmDispData window, which fills
 * its tables and shows itself; the AM lookup fills a work table and then calls the registered
 * callback with the database used. Each lookup and command catches its own exceptions and reports
 * them through Trap, so its caller sees no error and gets no result to test.
 */
#include "app/database/windows/SearchForms.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/database/SearchFields.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/database/modSrch.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

namespace modSrch {

namespace {
// Call only from inside a catch block: std::current_exception() is null anywhere else.
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("modSrch:") + procedure + ":1", show, std::current_exception());
}
}  // namespace

// Handed out by reference so that a window registers by assigning to it. It starts empty, which is
// why AMSearchByKey tests it before the call.
std::function<void(const QString&)>& AMResultsRequery()
{
    static std::function<void(const QString&)> f;
    return f;
}

void SearchByKey(std::int32_t applicationId, const QString& dbPath)
{
    try {
        switch (Globals().gProgramMode) {
        case ModeFM:
            FMSearchByKey(applicationId, dbPath);
            break;
        case ModeAM:
            AMSearchByKey(applicationId, dbPath);
            break;
        case ModeTV:
            TVsearchByKey(applicationId, dbPath);
            break;
        default:
            break;
        }
    } catch (...) {
        Trap("SearchByKey");
    }
}

void FMSearchByKey(std::int32_t applicationId, const QString& dbPath)
{
    try {
        QStringList columns;
        {
            // The inner scope closes this connection before NewSearch rebuilds tables in the same
            // file.
            db::Database d(dbPath, db::OpenMode::ReadOnly);
            columns = d.Columns(QStringLiteral("fm_data"));
        }
        frmDispData::Get(frmDispData::Service::FM)
            ->NewSearch(dbPath, FMLookupQuery(applicationId, columns),
                        searchfields::FMColumnDefinition(searchfields::FMLookupColumnOrder()));
    } catch (...) {
        Trap("FMSearchByKey");
    }
}

void TVsearchByKey(std::int32_t applicationId, const QString& dbPath)
{
    try {
        frmDispData::Get(frmDispData::Service::TV)
            ->NewSearch(dbPath, TVLookupQuery(applicationId), searchfields::TVColumnDefinition());
    } catch (...) {
        Trap("TVsearchByKey");
    }
}

void AMSearchByKey(std::int32_t applicationId, const QString& dbPath)
{
    try {
        const QString used = modSrch::FillAMDetails(applicationId, dbPath);
        if (AMResultsRequery())
            AMResultsRequery()(used);
    } catch (...) {
        Trap("AMSearchByKey");
    }
}

void Load_Search_Forms()
{
    try {
        const int mode = Globals().gProgramMode;
        if (mode == ModeFM || mode == ModeTV)
            frmSrchBasic::Instance()->hide();
    } catch (...) {
        Trap("Load_Search_Forms");
    }
}

void ExportSearchResults()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Save to 'Comma Separated Value' File");
        o.filter = QStringLiteral("Comma Separated Value (*.csv)|*.csv");
        o.defaultSuffix = QStringLiteral("csv");
        // A cancelled dialog becomes an empty path and carries on; the length rule of the CSV
        // writer turns it into no export.
        const QString path = CurrentDialogService().GetSaveFileName(o).value_or(QString());
        frmDispData* w = frmDispData::Loaded(Globals().gProgramMode == ModeTV ? frmDispData::Service::TV
                                                                              : frmDispData::Service::FM);
        if (!w) {
            // Same limit as the CSV writer: a cancelled dialog stays silent, while "a.csv",
            // exactly five characters, gets the message.
            if (path.size() >= 5)
                throw std::runtime_error("No search results to export");
            return;
        }
        w->ExportDataToCSV(path);
    } catch (...) {
        Trap("ExportSearchResults");
    }
}

}  // namespace modSrch
