// The shell's own hooks as the registration code sees them, without the
// record types the hooks carry (so it can be included beside any subsystem's
// headers).
#pragma once

// Registers the drawing layer's readers and writers with the job file code,
// the job-changed mark with the drawing layer, and the label tool window.
void InstallShellHooks();
void ResetShellHooks();

// Whether the hooks later subsystems fill are set.
bool SelectedAMStationReaderSet();
bool CensusAvailabilitySet();
