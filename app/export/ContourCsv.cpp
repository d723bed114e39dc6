#include "app/export/ContourCsv.h"

#include "app/export/ExportText.h"

#include <cmath>
#include <stdexcept>

namespace contourcsv {

using exporttext::FormatPicture;

QStringList ContourDetailLines(const FMContourInfo& c)
{
    // 360 / n rounded half to even: 720 radials and more would give a step of 0.
    if (c.numRads < 1 || std::nearbyint(360.0 / c.numRads) < 1)
        throw std::invalid_argument("The contour has " + std::to_string(c.numRads)
                                    + " radials; 1 to 719 can be exported.");
    QString name, key;
    SplitContourID(c.ID, name, key);
    QStringList lines;
    lines << QStringLiteral("'ID', 'Key', 'Site Latitude', 'Site Longitude', 'Site AMSL', 'Radials Used', 'Antenna', "
                            "'Antenna AMSL', 'Curve', 'dBu'");
    lines << exporttext::CsvCell(name.trimmed()) + QStringLiteral(", ") + key + QStringLiteral(", ")
                 + exporttext::NumberText(c.Lat) + QStringLiteral(", ") + exporttext::NumberText(c.Lon)
                 + QStringLiteral(", ") + exporttext::SingleText(c.Site_HAT) + QStringLiteral(", ")
                 + QString::number(c.numRads) + QStringLiteral(", ") + exporttext::CsvCell(c.ant) + QStringLiteral(", ")
                 + exporttext::SingleText(c.Ant_AMSL) + QStringLiteral(", ")
                 + (c.Curve != 0 ? QStringLiteral("50:10 , ") : QStringLiteral("50:50 , "))
                 + exporttext::SingleText(c.dBu);
    lines << QStringLiteral("'Bearing', 'To-Contour (km)', 'miles', 'eirp (kW)', 'Ant Gain (Field)', 'HAT (meters)', "
                            "'HAAT (meters)'");
    const int step = static_cast<int>(std::nearbyint(360.0 / c.numRads));
    const bool omni = c.ant == QStringLiteral("Omni");
    for (int b = 0; b < 360; b += step) {
        const double field = omni ? 1.0 : c.APat[static_cast<std::size_t>((((b - c.ant_rot) % 360) + 360) % 360)];
        const double erp = omni ? c.mERP : field * field * c.mERP;
        lines << FormatPicture(b, QStringLiteral("000.0")) + QLatin1Char(',')
                     + FormatPicture(c.Dist_to_Cont[b], QStringLiteral("##0.000")) + QLatin1Char(',')
                     + FormatPicture(c.Dist_to_Cont[b] * 0.62137, QStringLiteral("##0.00")) + QStringLiteral(", ")
                     + FormatPicture(erp, QStringLiteral("##0.0000")) + QStringLiteral(", ")
                     + FormatPicture(field, QStringLiteral("0.0000")) + QStringLiteral(", ")
                     + FormatPicture(c.Radial_HAT[b], QStringLiteral("##0.000")) + QStringLiteral(", ")
                     + FormatPicture(c.Ant_AMSL - c.Radial_HAT[b], QStringLiteral("##0.000"));
    }
    return lines;
}

void ExportContourToCSV(const QString& path, const FMContourInfo& c)
{
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, ContourDetailLines(c));
}

}  // namespace contourcsv
