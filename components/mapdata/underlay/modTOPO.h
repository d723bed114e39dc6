// Names of the topographic quad files (".tpq") holding a point, per map
// series: Q (7.5 minute cells, 8 x 8 a degree), K (30 minutes by a degree),
// F (5 x 5 degrees) and G (1 x 1 degree). A name is the series letter, the
// floor of the latitude ("00", a minus sign kept), the floor of the absolute
// longitude ("000"), the cell code and ".tpq". Only the longitude's size
// counts: columns run away from longitude zero.
#pragma once

#include <QString>

namespace modTOPO {

QString GetQFileName(double lat_deg, double lon_deg);
QString GetKFileName(double lat_deg, double lon_deg);
QString GetFFileName(double lat_deg, double lon_deg);
QString GetGFileName(double lat_deg, double lon_deg);
// By series letter ("Q", "K", "F", "G"); empty for any other.
QString GetFKQfilename(const QString& series, double lat_deg, double lon_deg);

}  // namespace modTOPO
