// The AM station editor component's wiring: the main window's EditAMStation
// opens it ("What If..." and "Add New Station..." in AM mode), its Save adds
// the station to the open AM job, its Cancel just ends the editing; closing a
// job closes it without an event. Other windows open it by the name
// "frmAMCreate" (the default station on the job's site, editable).
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/am/jobdb/modAMJobDb.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/modAMStationFile.h"
#include "app/shell/frmMain.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "components/am/station/modCreateAMStation.h"

#include <QApplication>

#include <QPointer>

namespace {

// The host's one AMStation; a new one is made for every editing, which makes
// it the instance whose events come. The application owns it, not static
// storage: its end deletes the editor's windows, which past Qt's end (a
// library's exit() when the display goes away) would take the program down.
QPointer<amstation::AMStation>& Host()
{
    static QPointer<amstation::AMStation> host;
    return host;
}

amstation::AMStation& NewHost()
{
    auto* station = new amstation::AMStation();
    station->setParent(qApp);
    QObject::connect(station, &amstation::AMStation::Save,
                     [](AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs) {
                         modAMStationFile::AMsta_Save(fac, sta, twrs, augs);
                     });
    QObject::connect(station, &amstation::AMStation::Cancel, [] { modAMStationFile::AMsta_Cancel(); });
    station->setOwnerForm(MainForm());
    station->setEditable(true);
    // The old instance goes after the new one has taken the events over.
    const QPointer<amstation::AMStation> old = Host();
    Host() = station;
    delete old.data();
    return *station;
}

// What the AM station file asks of its editor: open and close it, and (unless
// set already) put the edited station in the job, list it and name it.
void InstallEditorHooks()
{
    modAMStationFile::AMEditorHooks& hooks = modAMStationFile::AMEditor();
    hooks.openEditor = [](const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                          const AmAugArray& augs) {
        amstation::AMStation& host = NewHost();
        if (!host.LoadStation(fac, sta, twrs, augs))
            return false;
        host.Show();
        return amstation::AMStation::Editor() != nullptr;
    };
    hooks.closeEditor = [] {
        if (Host())
            Host()->Hide();
    };
    if (!hooks.addEditedRecordToAMJob) {
        hooks.addEditedRecordToAMJob = [](const QString& jobDb, const AmFacility_Type& fac, const AmAntSys_Type& sta,
                                          const AmTowerArray& twrs, const AmAugArray& augs) {
            return modAMJobDb::AddEditedRecordToAMJob(jobDb, fac, sta, twrs, augs);
        };
    }
    // The station OK put in the job is listed: the panel's list and table made again.
    if (!hooks.updateDisplay)
        hooks.updateDisplay = [](int ms, bool gridToo) {
            if (DrawHost().updateDisplay)
                DrawHost().updateDisplay(ms, gridToo);
        };
    if (!hooks.currentCallsign)
        hooks.currentCallsign = [] { return amstation::M().gFacility.fac_callsign.ToText().trimmed(); };
}

// "frmAMCreate": an editing under way is brought forward; otherwise the
// default station on the job's site and frequency is edited.
FormEntry AMCreateEntry()
{
    FormEntry e;
    e.open = [](FormShow) {
        if (modAMStationFile::AMstaActive() && amstation::AMStation::Editor()) {
            amstation::AMStation::Editor()->raise();
            return;
        }
        amstation::AMStation& host = NewHost();
        modAMStationFile::SetAMstaActive(true);
        host.Show();
    };
    e.isLoaded = [] { return amstation::AMStation::Editor() != nullptr; };
    e.isVisible = [] { return amstation::AMStation::Editor() && amstation::AMStation::Editor()->isVisible(); };
    e.unload = [] {
        if (Host())
            Host()->Hide();
        modAMStationFile::SetAMstaActive(false);
    };
    return e;
}

const WindowRow kAmStationWindows[] = {
    {"frmAMCreate", AMCreateEntry},
};

}  // namespace

void RegisterAmStation()
{
    InstallEditorHooks();
    RegisterWindows(kAmStationWindows);
}
