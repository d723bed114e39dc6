// The main window's frame rules that need no window: what a dropped file asks
// for, where a dropped toolbar docks, the docking toggle on double-click, and
// which AutoScan window fits the open job.
#pragma once

#include <QString>

namespace modMainFrame {

// What a file dropped on the main window does, by its extension (upper-cased).
enum class DropAction { OpenAMJob, OpenFMJob, SelectAMDatabase, SelectFMDatabase, NotValid };
DropAction ActionForDroppedFile(const QString& path);
// "<file name> is not a valid Job or Database."
QString NotValidMessage(const QString& path);

// Toolbar docking edges: 0 none, 1 top, 2 bottom, 3 left, 4 right.
// The edge of a toolbar dropped at (x, y) on a frame of width w and height h
// (twips); -1 when the drop changes nothing (corners, centre, on a threshold).
// The thresholds w/3, w/1.5, h/3, h/1.5 are single precision and compared
// strictly; the bottom-middle region gives 0 (no alignment).
int DockAlignForDrop(long w, long h, long x, long y);
// Top and bottom swap; left, right and none stay.
int ToggleDock(int align);

// The AutoScan window for a job: "frmAutoScanContourTranslator" for class DX,
// "frmAutoScanContour" below channel 221 (the reserved band), else "frmAutoScan".
QString AutoScanWindowFor(int channel, const QString& jobClass);

}  // namespace modMainFrame
