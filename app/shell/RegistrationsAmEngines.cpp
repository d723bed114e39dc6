// The AM engines' own windows: the skywave hand-test window and the RMS
// report page, opened by name from the in-house tools window.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/SingleWindow.h"

#include "app/shell/frmMain.h"
#include "components/am/skywave/windows/frmRMSReport.h"
#include "components/am/skywave/windows/frmSkyWaveTest.h"

#include <QPointer>

#include <memory>

namespace {

// One instance at a time, deleted when it closes; both windows are modeless.
template <typename Form>
FormEntry OneModelessWindow()
{
    return SingleWindow<Form>([] { return new Form; }, false);
}

const WindowRow kAmEngineWindows[] = {
    {"frmSkyWaveTest", OneModelessWindow<amengines::frmSkyWaveTest>},
    {"frmRMSReport", OneModelessWindow<amengines::frmRMSReport>},
};

} // namespace

void RegisterAmEngineWindows()
{
    RegisterWindows(kAmEngineWindows);
}
