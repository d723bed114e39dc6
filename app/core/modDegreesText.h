// Latitudes and longitudes as degrees:minutes:seconds text, the one form the
// job tables' latdms/londms fields, the reports and the map share.
#pragma once

#include <QString>

namespace modMapping {

// Sign, three-digit degrees, two-digit minutes and seconds: "-082:22:30",
// "+029:30:00" (always 10 characters).
QString fDDtoDMS(double degrees);
// "N28:30:00" / "S..": the hemisphere letter and the last 8 characters.
QString LatDMS(double latitude);
// "W081:15:00" / "E..": the hemisphere letter and the last 9 characters.
QString LonDMS(double longitude);

}  // namespace modMapping
