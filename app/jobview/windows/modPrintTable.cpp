/*
 * Collects what the printout of the current mode's station table needs and passes it to
 * PrintDataGrid. The window found through GridOfMode gives the font, the columns and the cell
 * values; the panel, the globals, the map state and the job's FM station fill the header. In TV
 * and AM jobs some header values are then replaced by the map state's own. The table window is
 * only read, and an exception ends in the error trap with false as the result.
 */
#include "app/jobview/windows/modPrintTable.h"

#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobview/modStationTables.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/modMapState.h"
#include "platform/tools/SettingsStore.h"

#include <QTableView>

namespace printgrid {

bool PrintGrid(Target& t, bool landscape, const QString& description)
{
    try {
        Grid g;
        const int mode = Globals().gProgramMode;
        // With no table window loaded for the mode, the grid keeps no columns and no rows, and
        // PrintDataGrid still gets it with the header filled.
        if (FrmDispGridOnly* w = stationgrid::GridOfMode(mode).data()) {
            g.font = w->DataGrid1->font();
            const int cols = w->Adodc1->columnCount();
            for (int c = 0; c < cols; ++c) {
                Column col;
                col.caption = w->Adodc1->columns().at(c);
                col.widthTwips = w->columnWidthTwips(c);
                // Hidden columns are copied too and only marked, so that column c of the list
                // stays matched with cell c of each row.
                col.visible = !w->DataGrid1->isColumnHidden(c);
                col.format = stationtables::NumberFormat(mode, col.caption);
                g.columns.push_back(col);
            }
            for (int r = 0; r < w->Adodc1->rowCount(); ++r) {
                std::vector<QVariant> row;
                for (int c = 0; c < cols; ++c)
                    row.push_back(w->Adodc1->value(r, c));
                g.rows.push_back(std::move(row));
            }
        }
        const auto& p = modPanelState::Panel();
        const auto& fm = modStationList::Current().gJobFMStation;
        Header h;
        h.ownerLine = Globals().ReportOwnerLine;
        h.jobFile = Globals().gJobFilePath;
        h.masterDb = MapState().SourceMasterDB;
        h.comments = MapState().JobComments;
        h.site = fm.site.Nad83();
        h.channel = fm.station_channel;
        h.classNumber = fm.station_class_num;
        h.datum = storedflags::ReadText(storedflags::kDatumNAD83);
        h.mapRange = p.MapRange;
        h.description = description;
        h.showLI = p.gShowLI;
        h.showCP = p.gShowCP;
        h.showAP = p.gShowAP;
        h.showSTA = p.gShowSTA;
        h.showAD = p.gShowAD;
        h.showVA = p.gShowVA;
        h.showDE = p.gShowDE;
        h.showCoChan = p.gShowCoChan;
        h.show1st = p.gShow1stAdj;
        h.show2nd = p.gShow2ndAdj;
        h.show3rd = p.gShow3rdAdj;
        h.showIF = p.gShowIFreq;
        h.showTV6 = p.gShowTV6;
        h.showXlators = p.gShowXlators;
        h.showLPFMs = p.gShowLPFMs;
        // This has to follow the general filling above, because it overwrites the FM site set
        // there. ownLines goes with the three texts filled here. An AM job with JobFreq 1010 and
        // JobClass B gets "Frequency: 1010 Class: B".
        if (mode == ModeTV || mode == ModeAM) {
            const auto& m = MapState();
            h.ownLines = true;
            h.site = m.Site();
            h.channelLine = mode == ModeAM ? QStringLiteral("Frequency: ") + QString::number(m.JobFreq) +
                                                 QStringLiteral(" Class: ") + m.JobClass
                                           : QStringLiteral("Channel: ") + QString::number(JobChan()) +
                                                 QStringLiteral(" Service: ") + m.JobClass;
            const modPanelState::TickedLists lists = modPanelState::TickedListsOf(p, mode);
            h.statusText = lists.status;
            h.relationText = lists.relations;
        }
        return PrintDataGrid(t, g, h, landscape);
    } catch (...) {
        bool ask = false;
        modErrorTrap::ErrTrap("frmDispJobControl:PrintGrid:1", ask, std::current_exception());
        return false;
    }
}

}  // namespace printgrid
