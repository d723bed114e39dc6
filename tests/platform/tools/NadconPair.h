#pragma once
// The NADCON pair of a place as the tests name it, longitude first as the
// grids' own examples give it, worked out through GeoPlace: the one road the
// program converts by. False (outputs untouched) outside every grid.
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoPlace.h"

namespace nadcon {

inline bool Shift(const DatumShift& through, Datum from, double lon, double lat, double& lonOut, double& latOut)
{
    const auto p = GeoPlace(lat, lon, from).In(from == Datum::NAD27 ? Datum::NAD83 : Datum::NAD27, through);
    if (!p)
        return false;
    lonOut = p->Lon();
    latOut = p->Lat();
    return true;
}

inline bool Nad27ToNad83(const DatumShift& through, double lon27, double lat27, double& lon83, double& lat83)
{
    return Shift(through, Datum::NAD27, lon27, lat27, lon83, lat83);
}

inline bool Nad83ToNad27(const DatumShift& through, double lon83, double lat83, double& lon27, double& lat27)
{
    return Shift(through, Datum::NAD83, lon83, lat83, lon27, lat27);
}

}  // namespace nadcon
