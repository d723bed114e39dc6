#pragma once
// The coverage underlay: the coloured coverage picture of one propagation
// file (".qvprop"), painted upright over the bounds of its level grid.
//
// The file is chosen by the panel's underlay click, never by a paint: a
// paint with no file chosen paints nothing. The file is unpacked once into
// the work folder; a file that cannot be unpacked is refused with one
// notice and not tried again until it is chosen anew (ForgetCoverageFile).

#include "components/propmanager/PropFiles.h"

#include <QString>

class DrawSurface;

namespace underlays {

struct CoverageUnderlayState {
    QString unpackedFrom;  // the propagation file whose members are in the work folder
    QString refused;       // a file that could not be unpacked
    propmgr::PathLoss grid;  // the level grid of the picture shown
    bool opened = false;
    QString gCovKeyFile;   // key file of the coverage shown, for the coverage key window
};
CoverageUnderlayState& CoverageState();

// gTempFolder/UL_BMP/Coverage.
QString CoverageWorkFolder();

// A new choice: the next paint unpacks the chosen file again.
void ForgetCoverageFile();

// Paints the coverage picture of `propFile`, unpacking it into `workFolder`
// when it is not the file unpacked there. True when a picture was found for
// the file, whether or not any of it lies in the view; false for no file, a
// refused file, a grid that does not open or a missing picture.
bool PaintPropagation(DrawSurface& P, double W, double H, double lat, double lon, const QString& propFile,
                      const QString& workFolder);

// The map's coverage underlay (the panel's propagation job); errors reach the
// error trap and give false.
bool DrawPropagation(DrawSurface& P, double W, double H, double scale, double lat, double lon);

}  // namespace underlays
