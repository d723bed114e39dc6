// The one place where the program wires its parts together: every window,
// command, start-up step, mode step and hook that a subsystem offers is
// registered from RegisterEverything, so a forgotten registration is found
// here and nowhere else.
#pragma once

#include <functional>

class QMenu;
class frmMain;

// Called once from main() before start-up runs.
void RegisterEverything();

// The map window's right-click menu: the drawing menu in draw and edit
// modes, else the Display menu with the map's own items shown and on; every
// item touched gets its state back when exec (which shows the menu) returns.
void ShowMapPopupMenu(frmMain& m, bool drawMenu, bool linesUnderEdit, const std::function<void(QMenu&)>& exec);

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
// The FM contour editor, manual contours, contour options and maximum ERP
// windows (RegistrationsContourEditor.cpp).
void RegisterContourEditor();

// The raster underlays' hooks: the scale keys' AutoScale and their tile
// caches (RegistrationsUnderlays.cpp).
void RegisterUnderlays();

// The map repaint and draw-order block: the "InitDrawOrder" mode step, the
// close-up's Refresh and the "Drawing Order" dialog.
void RegisterMapRepaint();

// The new-job wizard and the station search windows.
void RegisterDatabaseWindows();

// The AM engines' windows ("frmSkyWaveTest", "frmRMSReport").
void RegisterAmEngineWindows();
// The antenna pattern editor and picker behind the contour windows' hooks,
// and the antenna data component's notice of a missing or damaged pattern
// database.
void RegisterAntennaWindows();
// The AM side: the new-job wizard's AM build.
void RegisterAm();
// The AM contour manager and editor and the AM search results
// (RegistrationsAmWindows.cpp); after RegisterAm, whose hooks it extends.
void RegisterAmWindows();
// The AM station editor component (RegistrationsAmStation.cpp): EditAMStation's
// editor and the window "frmAMCreate".
void RegisterAmStation();
// The terrain profile tool and its menu, export and print items
// (RegistrationsProfile.cpp).
void RegisterProfileTool();
// The small tools: the range and bearing calculator (RegistrationsDbTools.cpp).
void RegisterDbTools();
// The coverage block: the path-loss server client and its menu commands
// (RegistrationsCoverage.cpp).
void RegisterCoverage();
// The path-loss client's start (a start-up step RegisterCoverage registers): attaches to a running
// server and looks at it every 5 s, its state shown in the main window's status bar.
void StartPathLossClient();
// The census block: the census set at start-up, the population source and the
// census availability the menus ask.
void RegisterCensus();
// The field measurement layer and the user underlays (RegistrationsFieldData.cpp).
void RegisterFieldData();
// The topographic map manager and the fetching of missing maps for the
// topographic underlay (RegistrationsTopo.cpp).
void RegisterTopo();
// The export, import, print and option block of RegisterEverything
// (RegistrationsExport.cpp).
void RegisterExportPrintOptions();
// The layer export: Tools > Export > Layers... and the routine of every layer
// (RegistrationsExportLayers.cpp).
void RegisterExportLayers();
// The Tools menu's station-table and contour-transfer items, called from
// RegisterExportPrintOptions (RegistrationsExportMenu.cpp).
void RegisterExportMenu();
// The interference study windows and their hooks (RegistrationsStudies.cpp).
void RegisterStudies();
// The drawing tools and the map's information windows: the GPS tracking
// window and its receiver (RegistrationsDraw.cpp).
void RegisterDraw();
// The propagation manager window (RegistrationsPropagation.cpp).
void RegisterPropagation();
// The loss/gain area study, started from the in-house tools panel.
void RunLossAreaStudy();
// The TV side: TVInit, the TV contour groups and engine hooks (RegistrationsTv.cpp).
void RegisterTv();
// The station table's "Add to Contour List" in TV mode: the selected station's contours.
void AddTVStationContours();
