// The terrain profile tool and the places that use it: the tool itself (so
// ProfileTool::Create answers it everywhere), the Export menu's "Profile to
// CSV..." and "ITM Array to CSV...", the print dialog's "Terrain Profile",
// and the menu state's "profile open".

#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/shell/frmMain.h"
#include "app/terrain/windows/frmProfile.h"
#include "platform/tools/ProfileTool.h"
#include "platform/ui/MsgBox.h"

#include <QPrinter>

namespace {

bool ProfileOpen()
{
    const ProfileTool* t = ProfileTool::Shared();
    return t && t->ProfileShown();
}

void ExportProfile(ProfileTool::Export what)
{
    if (Globals().gBusy)
        return;
    ProfileTool* t = ProfileTool::Shared();
    if (!t || !t->ProfileShown())
        return;
    const QString path = modFileDialogs::GetCSVDialog();
    if (path.trimmed().isEmpty())
        return;
    const QString problem = t->ExportProfile(path, what);
    if (!problem.isEmpty())
        MsgBox(problem, vbOKOnly + vbExclamation, QStringLiteral("Terrain Profile"));
}

void ExportProfileCsv()
{
    ExportProfile(ProfileTool::Export::Profile);
}

// The ITM array is the FM and TV propagation's; AM has none.
void ExportItmArray()
{
    if (Globals().gProgramMode != ModeAM)
        ExportProfile(ProfileTool::Export::ItmArray);
}

bool PrintProfile(QPrinter& printer)
{
    ProfileTool* t = ProfileTool::Shared();
    return t && t->PrintProfile(printer);
}

const CommandRow kProfileCommands[] = {
    {"mnuToolsExportProfile", commandrules::kAnyState, ExportProfileCsv},
    {"mnuToolsExportITM", commandrules::kFMTV, ExportItmArray},
};

const PrintRow kProfilePrintRoutines[] = {
    {"Terrain Profile", modPrintState::kAllModes, PrintProfile, ProfileOpen},
};

}  // namespace

void RegisterProfileTool()
{
    InstallProfileTool();
    JobMap().profileOpen = ProfileOpen;
    RegisterCommands(kProfileCommands);
    RegisterPrintRoutines(kProfilePrintRoutines);
}
