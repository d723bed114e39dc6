// The topographic block: the "Topographic Map Manager" window, and what the
// topographic underlay does when the view needs maps that are not stored:
// after the repaint (never inside it) the user is asked once per view, the
// maps are looked for on the disk folders and mounted map disks, converted,
// and the map repainted.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/shell/SingleWindow.h"
#include "app/shell/frmTopoInfo.h"
#include "app/map/modMapState.h"
#include "app/underlays/Underlays.h"
#include "app/underlays/topo/frmTopoMap.h"
#include "app/underlays/topo/modTopoUnderlay.h"
#include "components/mapdata/underlay/TopoDiskIndex.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QStorageInfo>
#include <QTimer>

namespace {

QStringList MapFolders()
{
    QStringList folders{modPanelState::Panel().gTopoDiskFolder, topounderlay::TopoSourceFolder()};
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        const QByteArray fs = s.fileSystemType().toLower();
        if (s.isValid() && s.isReady() && (fs == "iso9660" || fs == "udf"))
            folders << s.rootPath();
    }
    return folders;
}

void FetchAndRepaint(const std::vector<clsTOPOFile>& maps)
{
    const auto r = topounderlay::FetchMaps(maps, MapFolders());
    if (!r.errors.isEmpty())
        MsgBox(QStringLiteral("Some maps could not be imported:\n") + r.errors.join('\n'), vbExclamation,
               QStringLiteral("Topographic Maps"));
    if (r.converted > 0)
        RequestMapRepaint(0, false);
    if (r.notFound.empty())
        return;
    QStringList lines;
    for (const clsTOPOFile& m : r.notFound) {
        const QStringList disks = modTopoDisk::FindTopoDisk(m);
        lines << (disks.isEmpty() ? m.V2Name() : m.V2Name() + QStringLiteral(" (on ") + disks.join(", ") + ')');
    }
    if (MsgBox(QStringLiteral("These topographic maps are not stored yet:\n") + lines.mid(0, 20).join('\n') +
                   (lines.size() > 20 ? QStringLiteral("\n...") : QString()) +
                   QStringLiteral("\n\nChoose the folder or disk that holds them?"),
               vbYesNo + vbQuestion, QStringLiteral("Topographic Maps")) != vbYes)
        return;
    const auto folder = CurrentDialogService().GetFolder(QStringLiteral("Topographic Map Disk"),
                                                         modPanelState::Panel().gTopoDiskFolder,
                                                         modUtilForm::MainWindow());
    if (!folder || folder->isEmpty())
        return;
    modPanelState::Panel().gTopoDiskFolder = *folder;
    const auto again = topounderlay::FetchMaps(r.notFound, MapFolders());
    if (again.converted > 0)
        RequestMapRepaint(0, false);
}

void AskForMaps(const topounderlay::MapRequest& request)
{
    try {
        if (request.mapCount > 16 &&
            MsgBox(QStringLiteral("You are requesting a LARGE number of maps to process!\n"
                                  "       Are you SURE you wish to proceed?"),
                   vbOKCancel, QStringLiteral("Are you really, really sure?")) == vbCancel)
            return;
        FetchAndRepaint(request.maps);
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawTopoUnderlay:0", show, e);
    }
}

template <typename Form>
FormEntry TopoWindow()
{
    return SingleWindow<Form>([] { return new Form(modUtilForm::MainWindow()); }, false);
}

// The map manager's "Topo Map Information..." opens frmTopoInfo by its name.
const WindowRow kTopoWindows[] = {
    {"frmTopoMap", TopoWindow<frmTopoMap>},
    {"frmTopoInfo", TopoWindow<frmTopoInfo>},
};

// The topographic painter joins the other underlays, so the main map, the
// close-ups and the printed page all draw it; maps it lacks are asked for
// after the repaint.
void InstallTopoUnderlay()
{
    underlays::Painters().topo = [](DrawSurface& P, double W, double H, double scale, double lat, double lon) {
        const auto& m = MapState();
        topounderlay::DrawTopoUnderlay(P, W, H, lat, lon, {scale, m.mapScales, m.ZoomX});
    };
    auto& hooks = topounderlay::TopoHooks();
    hooks.log = [](const QString& line) { modErrorTrap::WriteErrorLog(line.toStdString()); };
    hooks.requestMaps = [](const topounderlay::MapRequest& request) {
        QTimer::singleShot(0, [request] { AskForMaps(request); });
    };
}

}  // namespace

void RegisterTopo()
{
    RegisterWindows(kTopoWindows);
    frmTopoMap::OpenTopoInfo() = [] { frmMain::OpenRegisteredForm(QStringLiteral("frmTopoInfo")); };
    InstallTopoUnderlay();
}
