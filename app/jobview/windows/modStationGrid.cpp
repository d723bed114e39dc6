/*
 * Holds the table windows of the open job and fills them from the job database. CreateStationTable
 * makes a mode's window hidden, NewGridData refills it, and ShowStationTable brings it up; the AM
 * side tables are instead made anew when the focus moves to another antenna system. Column widths
 * travel both ways between the grids and the field tables of stationtables, matched by caption.
 * The station in focus and the record count live in the shared panel state. PopupItemStates only
 * works out menu states; the shower registered here is what applies them.
 */
#include "app/jobview/windows/modStationGrid.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/windows/GridColumns.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/modStationQuery.h"
#include "app/jobview/modStationTables.h"
#include "platform/db/Database.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <cmath>

using modPanelState::Panel;

namespace stationgrid {

namespace {

// The windows delete themselves on close, which sets these pointers to null. Code that uses one
// has to test it first, even if the table was created earlier in the job.
QPointer<FrmDispGridOnly> gFM, gAM, gTower, gAug, gTV;
PopupShower gShower;
GridHooks gHooks;

// Call this only from inside a catch block: it passes on the exception being handled at that
// moment. The step number ends up in the procedure text, as in
// "frmDispJobControl:NewFMGridData:3".
void Trap(const char* procedure, int step)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobControl:") + procedure + ":" + std::to_string(step), ask,
                          std::current_exception());
}

// Width of a caption in the grid's font, twips, plus 100 (halves to even).
int CaptionWidth(const QWidget& w, const QString& caption)
{
    // At 15 twips per pixel, a caption 50 pixels wide gives 50 * 15 + 100 = 850 twips.
    const double px = QFontMetrics(w.font()).horizontalAdvance(caption);
    return static_cast<int>(std::nearbyint(px * modUtilForm::TwipsPerPixelX() + 100));
}

// The map's switches are read afresh at each call, so a refill follows the choices of that moment.
stationquery::MapChoices Choices()
{
    stationquery::MapChoices m;
    m.AllFM = jobview::MapAllFM();
    m.AllTV = jobview::MapAllTV();
    m.AMon = jobview::MapAMon();
    m.Orderby = jobview::MapOrderBy();
    return m;
}

}  // namespace

// These accessors return references to the pointers themselves, so a caller can replace a window
// as well as look at it.
QPointer<FrmDispGridOnly>& gFMGrid() { return gFM; }
QPointer<FrmDispGridOnly>& gAMGrid() { return gAM; }
QPointer<FrmDispGridOnly>& gAMTowerGrid() { return gTower; }
QPointer<FrmDispGridOnly>& gAMAugGrid() { return gAug; }
QPointer<FrmDispGridOnly>& gTVGrid() { return gTV; }
// A mode that is neither AM nor TV falls to the FM table.
QPointer<FrmDispGridOnly>& GridOfMode(int mode) { return mode == ModeAM ? gAM : mode == ModeTV ? gTV : gFM; }

GridHooks& Hooks() { return gHooks; }
void SetPopupShower(PopupShower shower) { gShower = std::move(shower); }
const PopupShower& CurrentPopupShower() { return gShower; }

FrmDispGridOnly* CreateStationTable(int mode, QWidget* parent)
{
    // A second call for the same mode returns the existing window unchanged, and the parent
    // argument then has no effect.
    auto& ref = GridOfMode(mode);
    if (!ref) {
        const int kind = mode == ModeAM ? FrmDispGridOnly::AMTable
                         : mode == ModeTV ? FrmDispGridOnly::TVTable
                                          : FrmDispGridOnly::FMTable;
        ref = new FrmDispGridOnly(kind, parent ? parent : modUtilForm::MainWindow());
        ref->setAttribute(Qt::WA_DeleteOnClose);
        ref->DataSource = ModeName(mode);
        ref->hide();
    }
    return ref.data();
}

void ShowStationTable(int mode)
{
    if (FrmDispGridOnly* g = GridOfMode(mode).data()) {
        // show() alone would leave a minimized window minimized, so that case is restored with
        // showNormal().
        if (g->isMinimized())
            g->showNormal();
        else
            g->show();
    }
}

void ReleaseStationTables()
{
    // The loop runs over the addresses of the pointers so that the module's own variables are
    // cleared, not copies. The windows are destroyed at once, without waiting for a close event.
    for (QPointer<FrmDispGridOnly>* p : {&gFM, &gAM, &gTower, &gAug, &gTV}) {
        if (*p)
            delete p->data();
        *p = nullptr;
    }
    // The count belongs to the table just destroyed, so it goes back to zero with it.
    Panel().TotalRec = 0;
}

void ResetForTests()
{
    // The tables go first, while the hooks they may call are still set.
    ReleaseStationTables();
    gShower = nullptr;
    gHooks = GridHooks{};
}

void NewGridData()
{
    // Refills the table in a fixed order: query, row to keep, column visibility, formats and
    // widths, sort mark, current row. The window must already exist; without one nothing happens
    // and TotalRec keeps its value.
    const int mode = Globals().gProgramMode;
    FrmDispGridOnly* g = GridOfMode(mode).data();
    if (!g)
        return;
    auto& p = Panel();
    // The step is only a marker for the error trap. Its values name stages and do not rise in
    // order: 4 is followed by 6 and 7, then 5, then 8 and 9.
    int step = 1;
    try {
        auto& fields = stationtables::FieldsOfMode(mode);
        // The query ends with this many key columns, which serve the code and are never shown.
        // With 12 columns in an AM table, columns 9 to 11 are hidden and the focus key is column
        // 10; in an FM table only column 11 is hidden, and it is also the key.
        const int idColumns = mode == ModeAM ? 3 : 1;
        g->DataGrid1->hide();
        step = 2;
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        const QString sql = stationquery::BuildRecordSource(mode, true, fields, p.MapRange, Choices());
        g->Adodc1->Fill(job, sql);
        step = 3;
        const int rows = g->Adodc1->rowCount();
        p.TotalRec = rows;
        step = 4;
        // The station in focus stays current: its key is the last column (FM,
        // TV: application_id) or the last but one (AM: ant_sys_id).
        const int keyCol = g->Adodc1->columnCount() - (mode == ModeAM ? 2 : 1);
        const long keep = mode == ModeAM ? p.gSelAntSysID : p.gSelAppID;
        int current = -1;
        // If a key appears in more than one row, the first of them becomes current.
        for (int r = 0; r < rows; ++r) {
            if (g->Adodc1->value(r, keyCol).toLongLong() == keep) {
                current = r;
                break;
            }
        }
        // A station the table no longer shows (the AM stations hidden, the
        // range narrowed) is no longer the one in focus: the first row is,
        // as the table shows it, so that the pop-up's items act on a station
        // the user sees (they looked the gone one up and met no record).
        if (current < 0) {
            current = 0;
            if (rows > 0 && mode != ModeAM)
                p.gSelAppID = static_cast<std::int32_t>(g->Adodc1->value(0, keyCol).toLongLong());
        }
        step = 6;
        const int cols = g->Adodc1->columnCount();
        // Each column is shown again first, because hidden marks from the fill before may sit on
        // positions that now hold other columns.
        for (int c = 0; c < cols; ++c)
            g->DataGrid1->setColumnHidden(c, false);
        for (int c = cols - idColumns; c < cols; ++c)
            g->DataGrid1->setColumnHidden(c, true);
        step = 7;
        for (int c = 0; c < cols - idColumns; ++c) {
            const QString caption = g->Adodc1->columns().at(c);
            g->Adodc1->setFormat(c, stationtables::NumberFormat(mode, caption));
            auto it = std::find_if(fields.begin(), fields.end(),
                                   [&caption](const DispField_Type& f) { return f.Caption == caption; });
            // A result column without an entry in the field table stays visible, and its width is
            // left alone.
            if (it == fields.end())
                continue;
            g->DataGrid1->setColumnHidden(c, !it->Disp);
            // Saved widths stand; a column without one (a first run, a
            // column newly shown) is as wide as its caption and its values.
            if (it->ColWidth < stationtables::kMinColWidth)
                it->ColWidth = std::max(CaptionWidth(*g->DataGrid1, caption),
                                        static_cast<int>(modUtilForm::TwipsX(gridcolumns::ContentWidth(*g->DataGrid1, c))));
            // A width worked out above is also stored in the shared field table, so the next
            // refill finds it as a saved one and does not measure again.
            g->setColumnWidthTwips(c, it->ColWidth);
        }
        // The column the rows are sorted by carries the header's sort mark.
        {
            // The sort order names a database field while the grid knows captions, so each caption
            // is first translated through the field table. Key columns are left out of the search.
            // If no column matches, sorted stays -1 and is passed on as such.
            const auto order = stationquery::TableSortOrder(mode, Choices());
            int sorted = -1;
            for (int c = 0; c < cols - idColumns && sorted < 0; ++c) {
                const QString caption = g->Adodc1->columns().at(c);
                auto it = std::find_if(fields.begin(), fields.end(),
                                       [&caption](const DispField_Type& f) { return f.Caption == caption; });
                const QString field = it == fields.end() ? caption : it->FieldName;
                if (field.compare(order.field, Qt::CaseInsensitive) == 0)
                    sorted = c;
            }
            g->MarkSortedColumn(sorted, order.ascending);
        }
        step = 5;
        if (rows > 0) {
            // Making the row current here is not a choice by the user, so listeners of the
            // selection model are not told. The earlier blocking state is put back instead of a
            // plain false, which keeps a block set by a caller.
            const bool blocked = g->DataGrid1->selectionModel()->blockSignals(true);
            g->setCurrentRow(current);
            g->DataGrid1->selectionModel()->blockSignals(blocked);
        }
        step = 8;
        g->DataGrid1->show();
        step = 9;
        // This runs last, when the current row is set, signals are back to their earlier state and
        // the grid is visible.
        if (mode == ModeAM)
            g->FirstInit();
    } catch (...) {
        Trap(mode == ModeAM ? "NewAMGridData" : mode == ModeTV ? "NewTVGridData" : "NewFMGridData", step);
    }
}

namespace {
// The side tables follow the AM station in focus. The station table's
// selection handler runs again at every refill (a redraw, a contour
// computation), so a table is made only when the focus moves to another
// antenna system: made again for the same one it would come back over the
// window the user is working in, even after the user closed it. The id is
// kept on the AM station table, so a new job's table starts afresh.
bool SameSystemShown(int kind, long antSysId)
{
    // The test also records the id it is asked about, so call it once per request. Ids 7, 7, 9 in
    // turn answer false, true, false. Without an AM station table there is nowhere to keep the id,
    // and the answer is false each time.
    FrmDispGridOnly* am = gAM.data();
    if (!am)
        return false;
    // Each side table has its own key, so a call for the tower table does not make the
    // augmentation table count as shown.
    const char* key = kind == FrmDispGridOnly::AMTowerTable ? "towerTableSystem" : "augTableSystem";
    const QVariant shown = am->property(key);
    am->setProperty(key, QVariant::fromValue(static_cast<qlonglong>(antSysId)));
    // A property not yet set is invalid and would convert to 0; the validity test keeps a first
    // request for id 0 from passing as a repeat.
    return shown.isValid() && shown.toLongLong() == antSysId;
}

void NewSideTable(QPointer<FrmDispGridOnly>& ref, int kind, long antSysId, const QString& sql, bool hideWhenEmpty,
                  const char* proc)
{
    try {
        // This comes before the old window is deleted, so a repeat for the same system leaves the
        // window as the user has it, open or closed.
        if (SameSystemShown(kind, antSysId))
            return;
        if (ref)
            delete ref.data();
        // Owned by the main window, so it stays above that window only and
        // never over the dialogs and managers the user opens.
        ref = new FrmDispGridOnly(kind, modUtilForm::MainWindow());
        ref->setAttribute(Qt::WA_DeleteOnClose);
        ref->hide();
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        ref->Adodc1->Fill(job, sql);
        const int rows = ref->Adodc1->rowCount();
        // With hideWhenEmpty false, an empty result goes on and is shown as a table with captions
        // and no rows.
        if (rows == 0 && hideWhenEmpty) {
            ref->hide();
            return;
        }
        if (rows > 0)
            ref->setCurrentRow(0);
        for (int c = 0; c < ref->Adodc1->columnCount(); ++c)
            ref->setColumnWidthTwips(c, CaptionWidth(*ref->DataGrid1, ref->Adodc1->columns().at(c)));
        gridcolumns::FitColumnsToContent(*ref->DataGrid1);
        // The sum is taken after the columns are fitted, so the window is sized to their final
        // widths.
        int total = 0;
        for (int c = 0; c < ref->Adodc1->columnCount(); ++c)
            total += ref->columnWidthTwips(c);
        const double tx = modUtilForm::TwipsPerPixelX();
        const double ty = modUtilForm::TwipsPerPixelY();
        const int rowHeight = ref->DataGrid1->verticalHeader()->defaultSectionSize();
        // The added row gives even an empty table the height of one row. With rows of 20 pixels,
        // 15 twips per pixel and 3 data rows, the row part is 300 * 4 = 1200 twips.
        const int heightTwips = static_cast<int>(rowHeight * ty) * (rows + 1) + modUtilForm::WindowTitleHeight() + 240;
        // The sizes are added up in twips and turned into pixels only here: a total of 4320 gives
        // (4320 + 480) / 15 = 320 pixels.
        ref->resize(static_cast<int>((total + 480) / tx), static_cast<int>(heightTwips / ty));
        ref->show();
    } catch (...) {
        // The exception may come before or after the new window was made, hence the test; a
        // half-filled table is not left on screen.
        if (ref)
            ref->hide();
        Trap(proc, 1);
    }
}
}  // namespace

void NewAMTowerGridData(long antSysId)
{
    NewSideTable(gTower, FrmDispGridOnly::AMTowerTable, antSysId, stationquery::BuildAMTowerRecordSource(antSysId), false,
                 "NewAMTowerGridData");
}

void NewAMAugGridData(long antSysId)
{
    NewSideTable(gAug, FrmDispGridOnly::AMAugTable, antSysId, stationquery::BuildAMAugRecordSource(antSysId), true,
                 "NewAMAugGridData");
}

void save_ColWidth()
{
    try {
        const int mode = Globals().gProgramMode;
        FrmDispGridOnly* g = GridOfMode(mode).data();
        if (!g)
            return;
        auto& fields = stationtables::FieldsOfMode(mode);
        // Matching by caption keeps widths right when the set or order of columns changes. The
        // first field with the caption takes the width, and columns without a field are passed
        // over. NewGridData reads these widths back at the next refill.
        for (int c = 0; c < g->Adodc1->columnCount(); ++c) {
            const QString caption = g->Adodc1->columns().at(c);
            for (auto& f : fields) {
                if (f.Caption == caption) {
                    f.ColWidth = g->columnWidthTwips(c);
                    break;
                }
            }
        }
    } catch (...) {
        Trap("save_ColWidth", 1);
    }
}

std::vector<TableKey> SelectedTableKeys()
{
    std::vector<TableKey> keys;
    FrmDispGridOnly* g = gFM.data();
    if (!g)
        return keys;
    QList<int> rows;
    for (const QModelIndex& i : g->DataGrid1->selectionModel()->selectedRows())
        rows << i.row();
    // Without selected rows the current row stands in for them; if there is none either, the
    // result is empty.
    if (rows.isEmpty() && g->currentRow() >= 0)
        rows << g->currentRow();
    // Qt does not promise row order for the selection, so sorting makes the keys follow the table
    // from top to bottom.
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        TableKey k;
        k.callsign = g->Adodc1->value(r, QStringLiteral("Callsign")).toString();
        k.service = g->Adodc1->value(r, QStringLiteral("service")).toString();
        k.applicationId = g->Adodc1->value(r, QStringLiteral("application_id")).toLongLong();
        keys.push_back(k);
    }
    return keys;
}

// The states are built in layers: a general setting first, then the one for the mode. A later call
// for the same item overrides the earlier one, so the order of the blocks matters.
std::map<QString, ItemState> PopupItemStates(const PopupCase& c)
{
    std::map<QString, ItemState> s;
    // An empty optional leaves that half of the item as an earlier call set it, so visibility and
    // enabling can be set apart.
    auto set = [&s](const char* item, std::optional<bool> visible, std::optional<bool> enabled) {
        ItemState& st = s[QString::fromLatin1(item)];
        if (visible)
            st.visible = visible;
        if (enabled)
            st.enabled = enabled;
    };
    static const char* const kAll[] = {"mnuPUGridSortAsc",        "mnuPUGridSortDesc",       "mnuBar7",
                                       "mnuPUGridSelFields",      "mnuPUGridShowDetails",    "mnuPUMapCenterHere",
                                       "mnuPUGridBldJob",         "mnuBar8",                 "mnuPUGridWhatIf",
                                       "mnuPUGridAddNew",         "mnuPUGridHide",           "mnuPUGridunHide",
                                       "mnuPUGridDeleteEdited",   "mnuPUBar9",               "mnuPUGridAddToContourList",
                                       "mnuPUGridExternalList",   "mnuPUGridAddToPropQueue", "mnuPUGridAddToFMDU",
                                       "mnuPUGridAddToTV6"};
    set("mnuPUGridSelFields", false, std::nullopt);
    // A header click leaves just the two sort items visible and returns before any rule about the
    // row is applied.
    if (c.columnSelected) {
        for (const char* item : kAll)
            set(item, false, std::nullopt);
        set("mnuPUGridSortAsc", true, true);
        set("mnuPUGridSortDesc", true, true);
        return s;
    }
    for (const char* item : {"mnuPUGridSortAsc", "mnuPUGridSortDesc", "mnuBar7"})
        set(item, false, std::nullopt);
    for (const char* item : {"mnuPUGridHide", "mnuPUGridunHide", "mnuBar8", "mnuPUGridShowDetails", "mnuPUBar9",
                             "mnuPUGridAddToContourList", "mnuPUGridExternalList"})
        set(item, true, std::nullopt);
    for (const char* item : {"mnuPUGridWhatIf", "mnuPUGridBldJob", "mnuPUGridSelFields", "mnuPUMapCenterHere"})
        set(item, true, true);

    const QString mark = Globals().gHiddenMark;
    // The test for an empty mark is needed because contains() is true for an empty string, which
    // would make each station count as hidden.
    const bool hidden = !mark.isEmpty() && c.callsign.trimmed().contains(mark);
    // In an FM job only rows of these two services can be hidden or unhidden, and the mark decides
    // which of the two items is enabled. For other services both are disabled, and so are the
    // details.
    const bool fmRow = c.service == QLatin1String("FM") || c.service == QLatin1String("ED");
    // In an AM job the delete item is enabled from id 20000000 on: 19999999 leaves it visible but
    // disabled.
    if (c.mode == ModeAM) {
        set("mnuPUGridAddNew", true, std::nullopt);
        set("mnuPUGridDeleteEdited", true, c.selAntSysID >= 20000000);
        set("mnuPUGridAddToContourList", true, std::nullopt);
        set("mnuPUGridExternalList", false, std::nullopt);
        set("mnuPUGridAddToPropQueue", false, std::nullopt);
        set("mnuPUGridAddToFMDU", false, std::nullopt);
        set("mnuPUGridAddToTV6", false, std::nullopt);
        // Hiding marks fm_data, which an AM job does not have.
        set("mnuPUGridHide", std::nullopt, false);
        set("mnuPUGridunHide", std::nullopt, false);
    } else if (c.mode == ModeTV) {
        set("mnuPUGridAddNew", true, std::nullopt);
        set("mnuPUGridDeleteEdited", true, false);
        set("mnuPUGridAddToContourList", true, std::nullopt);
        set("mnuPUGridExternalList", true, std::nullopt);
        set("mnuPUGridAddToPropQueue", false, std::nullopt);
        set("mnuPUGridAddToFMDU", false, std::nullopt);
        set("mnuPUGridAddToTV6", false, std::nullopt);
        set("mnuPUGridHide", std::nullopt, false);
        set("mnuPUGridunHide", std::nullopt, false);
    } else {
        // The AM-only items are hidden, so an id left from an earlier AM job
        // can never reach a delete in an FM job.
        set("mnuPUGridAddNew", false, std::nullopt);
        set("mnuPUGridDeleteEdited", false, false);
        set("mnuPUGridAddToContourList", true, std::nullopt);
        set("mnuPUGridExternalList", true, std::nullopt);
        set("mnuPUGridAddToPropQueue", true, std::nullopt);
        set("mnuPUGridAddToFMDU", c.fmduLoaded, std::nullopt);
        set("mnuPUGridAddToTV6", c.tv6Loaded, std::nullopt);
        set("mnuPUGridHide", std::nullopt, fmRow && !hidden);
        set("mnuPUGridunHide", std::nullopt, fmRow && hidden);
        set("mnuPUGridShowDetails", std::nullopt, fmRow);
    }
    return s;
}

}  // namespace stationgrid
