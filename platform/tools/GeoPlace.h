#pragma once
// GeoPlace: a place and the datum its figures are in. The station databases
// give their sites in NAD 27; jobs, contours and the map hold NAD 83; the user
// types either. A place carries its datum with it, and whoever needs it in
// another datum asks the place, which converts through the one NADCON
// conversion (DatumShift). A caller never shifts bare figures itself: a pair of
// numbers that has lost its datum is how a site gets shifted twice, or not at
// all.
//
// Figures are decimal degrees, latitude north-positive, longitude
// east-positive (west longitudes are negative).

#include <QString>

#include <optional>

class DatumShift;

enum class Datum { NAD27, NAD83 };

// The datum a text names, as the map's datum setting, the windows and the reports write it
// ("NAD-27", "NAD-83"): only "NAD-27" names NAD 27; every other text, empty or unknown, is the
// map's own NAD 83. Every reading of such a text goes through here, so that one that tests
// "is it NAD-83" and one that tests "is it NAD-27" cannot part on a third text.
Datum DatumNamed(const QString& text);
// The text that names `datum` ("NAD-27", "NAD-83").
QString DatumText(Datum datum);

class GeoPlace {
public:
    GeoPlace() = default;
    GeoPlace(double lat_deg, double lon_deg, Datum datum) : lat_(lat_deg), lon_(lon_deg), datum_(datum) {}
    static GeoPlace Nad27(double lat_deg, double lon_deg) { return {lat_deg, lon_deg, Datum::NAD27}; }
    static GeoPlace Nad83(double lat_deg, double lon_deg) { return {lat_deg, lon_deg, Datum::NAD83}; }

    double Lat() const { return lat_; }
    double Lon() const { return lon_; }
    Datum GetDatum() const { return datum_; }

    // The same place in `datum`; empty outside every NADCON grid, where no
    // shift is known. `through` is the program's grids unless a test names
    // others.
    std::optional<GeoPlace> In(Datum datum) const;
    std::optional<GeoPlace> In(Datum datum, const DatumShift& through) const;
    // The same place in `datum`; outside every grid the figures as they are
    // (the rule the program has always kept for such a place: no shift known,
    // none made).
    GeoPlace InOrAsIs(Datum datum) const;
    GeoPlace ToNad83() const { return InOrAsIs(Datum::NAD83); }
    GeoPlace ToNad27() const { return InOrAsIs(Datum::NAD27); }

    friend bool operator==(const GeoPlace&, const GeoPlace&) = default;

private:
    double lat_ = 0.0;
    double lon_ = 0.0;
    Datum datum_ = Datum::NAD83;
};
