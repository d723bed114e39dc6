// The layer export: Tools > Export > Layers... opens the dialog, and every
// layer of its list draws through the map's own routine. The FM contour
// manager's level unit, which names the contour files, comes from its window.

#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/contours/manager/frmContour.h"
#include "app/core/windows/modUtilForm.h"
#include "app/export/LayerExport.h"
#include "app/export/LayerExportPainters.h"
#include "app/export/windows/frmExportLayers.h"
#include "app/shell/frmMain.h"

namespace {

// One dialog at a time: opening it again brings it forward.
void OpenExportLayers()
{
    if (frmExportLayers* f = frmExportLayers::Instance()) {
        f->show();
        f->raise();
        return;
    }
    auto* f = new frmExportLayers(modUtilForm::MainWindow());
    f->Form_Load();
    f->show();
}

const CommandRow kExportLayersCommands[] = {
    {"mnuToolsExportLayers", commandrules::kJobView, OpenExportLayers},
};

void InstallLayerPainters()
{
    LayerExport::PainterHooks hooks;
    hooks.fmFieldUnits = [] { return frmContour::Instance() ? frmContour::CurrentFieldUnits() : 0; };
    LayerExport::ProgramLayers() = LayerExport::ProgramLayerTable(hooks);
}

}  // namespace

void RegisterExportLayers()
{
    RegisterCommands(kExportLayersCommands);
    InstallLayerPainters();
}
