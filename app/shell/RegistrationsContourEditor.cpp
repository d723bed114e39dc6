// The FM contour editor block of RegisterEverything: the contour editor, the
// manual contour dialog, the contour options and the maximum ERP calculator,
// and what the editor asks of the contour manager and the main window.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/SingleWindow.h"

#include "app/contours/editor/EditorCommon.h"
#include "app/contours/editor/frmCalcERP.h"
#include "app/contours/editor/frmContourUserDef.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/editor/frmOptionsContour.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmMouseContour.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/core/modPrintState.h"
#include "app/core/windows/modUtilForm.h"
#include "app/shell/frmMain.h"

#include <QPointer>
#include <QTabBar>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace {

// One window at a time, owned by the main window and deleted when it closes;
// a modal one runs until it is closed, a modeless one takes the focus.
template <typename Form>
FormEntry OneWindow(std::function<Form*()> make, bool modal, bool fresh = false)
{
    return SingleWindow<Form>(std::move(make), modal, [](Form& f) { f.activateWindow(); }, fresh);
}

// Opening the editor for another row closes the one that is open.
const WindowRow kContourEditorWindows[] = {
    {"frmEditContour",
     [] { return OneWindow<frmEditContour>([] { return new frmEditContour(modUtilForm::MainWindow()); }, false, true); }},
    {"frmMouseContour",
     [] { return OneWindow<frmMouseContour>([] { return new frmMouseContour(modUtilForm::MainWindow()); }, false); }},
    {"frmContourUserDef",
     [] { return OneWindow<frmContourUserDef>([] { return new frmContourUserDef(modUtilForm::MainWindow()); }, false); }},
    {"frmOptionsContour",
     [] { return OneWindow<frmOptionsContour>([] { return new frmOptionsContour(modUtilForm::MainWindow()); }, true); }},
    {"frmCalcERP", [] { return OneWindow<frmCalcERP>([] { return new frmCalcERP(modUtilForm::MainWindow()); }, false); }},
};

// The editor's reports in the Print dialog, while a contour is open in it.
constexpr const char* kContourEditorReports[] = {
    "HAT Radial Report",           "Contour Summary Report",          "Antenna Pattern Report",
    "Coverage Contours Summary Report", "Coverage Contours Detailed Report", "Selected Contour Summary Report",
    "Selected Contour Detailed Report"};

}  // namespace

void RegisterContourEditor()
{
    ContourEditorHooks& h = EditorHooks();
    h.lockManager = [](bool locked) {
        if (frmContour* m = frmContour::Instance()) {
            if (m->MSFlexGrid1)
                m->MSFlexGrid1->setEnabled(!locked);
            if (m->TabStrip1)
                m->TabStrip1->setEnabled(!locked);
        }
    };
    h.managerFieldUnits = [] { return frmContour::Instance() ? frmContour::CurrentFieldUnits() : 0; };
    h.openForm = [](const QString& name) { return frmMain::OpenRegisteredForm(name); };

    RegisterWindows(kContourEditorWindows);
    frmMouseContour::JobClass() = [] { return MapState().JobClass; };
    frmMouseContour::MapMouse() = [](bool on) { MapState().gMapMouseMode = on ? MouseContour : MouseMeasure; };
    MapShell().mouseContourClick = [](const GeoPlace& place) {
        frmMouseContour* f = frmMouseContour::Instance();
        return f && f->MapClick(place.Lat(), place.Lon());
    };
    for (const char* item : kContourEditorReports) {
        const QString name = QString::fromLatin1(item);
        modPrintState::RegisterPrintRoutine(
            name, modPrintState::kModeFM, [name](QPrinter& p) { return PrintEditorReport(name, p); },
            [name] { return EditorReportReady(name); });
    }
}
