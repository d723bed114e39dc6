#pragma once
// Nad83Place: a place held in NAD 83, the datum of jobs, contours and the map.
// Given a place of either datum it keeps that place's NAD 83 form, so a record
// that holds one cannot hold figures of another datum: a site given in NAD 27
// is shifted once, as it is given, and whoever reads its figures reads NAD 83.
// Whoever needs it in NAD 27 asks it (ToNad27, In).

#include "platform/tools/GeoPlace.h"

#include <optional>

class Nad83Place {
public:
    Nad83Place() = default;
    // Implicit: a record's site is given as a place of whatever datum it comes in.
    Nad83Place(const GeoPlace& place)  // NOLINT(google-explicit-constructor)
        : place_(place.GetDatum() == Datum::NAD83 ? place : place.ToNad83())  // the scans set thousands
    {
    }

    double Lat() const { return place_.Lat(); }
    double Lon() const { return place_.Lon(); }
    const GeoPlace& Place() const { return place_; }
    operator const GeoPlace&() const { return place_; }  // NOLINT(google-explicit-constructor)

    GeoPlace ToNad27() const { return place_.ToNad27(); }
    std::optional<GeoPlace> In(Datum datum) const { return place_.In(datum); }

    friend bool operator==(const Nad83Place&, const Nad83Place&) = default;

private:
    GeoPlace place_;
};
