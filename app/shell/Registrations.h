// The one place where the program wires its parts together: every window,
// command, start-up step, mode step and hook that a subsystem offers is
// registered from RegisterEverything, so a forgotten registration is found
// here and nowhere else.
#pragma once

// Called once from main() before start-up runs.
void RegisterEverything();

// The station table and job control panel block of RegisterEverything (tests
// of a job open call it alone).
void RegisterJobView();
// The job control panel's hooks (part of RegisterJobView).
void RegisterPanelHooks();
// The LPFM grid window the panel opens.
void RegisterLPFMGrid();
// The AutoScan windows and what they read of the job.
void RegisterAutoScan();

// The FM contour manager block of RegisterEverything.
void RegisterContourManager();

// The map repaint and draw-order block: the "InitDrawOrder" mode step, the
// close-up's Refresh and the "Drawing Order" dialog.
void RegisterMapRepaint();

// The new-job wizard and the station search windows.
void RegisterDatabaseWindows();

// The export, import, print and option block of RegisterEverything
// (RegistrationsExport.cpp).
void RegisterExportPrintOptions();
