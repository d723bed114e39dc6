/*
 * Builds the CSV exports of FM contours: one contour by bearing, a summary of the shown contours
 * in all groups, and the terrain points behind one contour's HAAT. Each export pairs a function
 * that returns the lines with a thin writer that first asks UsablePath and does nothing if the
 * answer is no. The lines are complete before WriteLines is called, so a contour refused with an
 * exception never reaches the file. Names, numbers and number pictures go through exporttext,
 * which the three share.
 */
#include "app/export/ContourCsv.h"

#include "app/core/modDegreesText.h"
#include "app/contours/StationRule.h"
#include "app/export/ExportText.h"
#include "app/map/ContourOverlay.h"
#include "app/terrain/modPropagation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace contourcsv {

using exporttext::FormatPicture;

// Throws std::invalid_argument for a radial count that gives no usable step. The test for less
// than 1 is needed on its own: 360.0 / 0 is infinite and would pass the second test.
QStringList ContourDetailLines(const FMContourInfo& c)
{
    // 360 / n rounded half to even: 720 radials and more would give a step of 0.
    if (c.numRads < 1 || std::nearbyint(360.0 / c.numRads) < 1)
        throw std::invalid_argument("The contour has " + std::to_string(c.numRads)
                                    + " radials; 1 to 719 can be exported.");
    QString name, key;
    SplitContourID(c.ID, name, key);
    QStringList lines;
    // Site_HAT is the average terrain around the site (m AMSL), not the
    // ground at the site and not a height above terrain: labelled as such.
    lines << QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Avg Terrain AMSL', 'Radials Used', "
                            "'Antenna', 'Antenna AMSL', 'Curve', 'dBu'");
    lines << exporttext::CsvCell(name.trimmed()) + QStringLiteral(", ") + key + QStringLiteral(", ")
                 + exporttext::NumberText(c.Site.Lat()) + QStringLiteral(", ") + exporttext::NumberText(c.Site.Lon())
                 + QStringLiteral(", ") + exporttext::SingleText(c.Site_HAT) + QStringLiteral(", ")
                 + QString::number(c.numRads) + QStringLiteral(", ") + exporttext::CsvCell(c.ant) + QStringLiteral(", ")
                 + exporttext::SingleText(c.Ant_AMSL) + QStringLiteral(", ")
                 + (c.Curve != 0 ? QStringLiteral("50:10 , ") : QStringLiteral("50:50 , "))
                 + exporttext::SingleText(c.dBu);
    lines << QStringLiteral("'Bearing', 'To-Contour (km)', 'miles', 'eirp (kW)', 'Ant Gain (Field)', 'HAT (meters)', "
                            "'HAAT (meters)'");
    // Rows fall on whole degrees, so the rounded step sets how many there are: 360 radials give
    // 360 rows, while 100 radials give 3.6, rounded to 4, and so 90 rows.
    const int step = static_cast<int>(std::nearbyint(360.0 / c.numRads));
    const bool omni = c.ant == QStringLiteral("Omni");
    for (int b = 0; b < 360; b += step) {
        // The pattern is stored relative to the antenna's own zero, so the rotation is taken off
        // the bearing. C++ keeps the sign in %, hence the added 360: bearing 10 with rotation 90
        // gives -80, then entry 280.
        const double field = omni ? 1.0 : c.APat[static_cast<std::size_t>((((b - c.ant_rot) % 360) + 360) % 360)];
        // Power goes with the square of the relative field: a field of 0.5 on 10 kW gives 2.5 kW.
        // An omni antenna has full power on each bearing and its pattern table is not read.
        const double erp = omni ? c.mERP : field * field * c.mERP;
        // Radial_HAT is the terrain level along the bearing, and the last column is the antenna's
        // height above it: an antenna at 500 m over terrain at 320 m gives 180.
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

// Codes listed here have fixed names and never reach the lookup.
QString SummaryTerrainText(int code, const SummaryLookups& lookups)
{
    switch (code) {
    case 0: return QStringLiteral("Unknown");
    case 1: return QStringLiteral("GLOBE 30-sec");
    case 2: return QStringLiteral("USGS 3-sec");
    case 3: return QStringLiteral("FCC 30-sec");
    case 8: return QStringLiteral("NED 3-sec");
    default: break;
    }
    // The lookup may be unset, and a blank answer counts as none: code 12 without a name comes out
    // as "Code 12".
    const QString name = lookups.terrainName ? lookups.terrainName(code).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Code %1").arg(code) : name;
}

// Returns the heading alone when no group has a contour to show.
QStringList ContourSummaryLines(const std::vector<SummaryGroup>& groups, const SummaryLookups& lookups)
{
    using exporttext::CsvCell;
    using exporttext::SingleText;
    QStringList lines;
    lines << QStringLiteral("'Group', 'ID', 'Adjacency', 'Antenna', 'Antenna AMSL', 'Antenna Rotation',"
                            "'Channel', 'Class', 'Color', 'Curve', 'dB(uV/m)', 'Latitude (NAD 83)', 'Longitude (NAD 83)',"
                            "'ERP(kW)', 'Avg Terrain AMSL', 'Station Rule', 'Terrain', 'App ID', 'Service', 'Fac ID'");
    const QString user = QStringLiteral("User");
    for (const SummaryGroup& g : groups) {
        // The name must match exactly; contours in this group are left out even if their codes
        // would show them.
        if (g.name == QStringLiteral("Deleted"))
            continue;
        for (const FMContourInfo& c : g.records) {
            // Only what the map shows: the hidden codes of fixed and failed
            // contours are not zero but are hidden all the same.
            if (MapOverlays::IsHiddenContourCode(c.Visible))
                continue;
            QString name, key;
            SplitContourID(c.ID, name, key);
            key = key.trimmed();
            // The sign of the key tells stations from user contours: "1234" is looked up as 1234,
            // "-3" gives "User" in the last three columns. A blank key counts as 0, and so as a
            // station with an empty App ID; toInt also gives 0 for text that is not a number.
            const std::int32_t keyValue = key.isEmpty() ? 0 : key.toInt();
            const bool station = keyValue >= 0;
            // An unset lookup leaves an empty cell, so the row keeps its full number of columns.
            auto ask = [&](const std::function<QString(std::int32_t)>& f) {
                return station ? CsvCell(f ? f(keyValue) : QString()) : user;
            };
            const QString facility = ask(lookups.facility);
            const QString service = ask(lookups.service);
            // Cells are tied to the headings by position alone; a column added or moved must
            // change in both lists.
            const QStringList cells = {
                CsvCell(g.name),
                CsvCell(name.trimmed()),
                CsvCell(c.Adjacency),
                CsvCell(c.ant),
                SingleText(c.Ant_AMSL),
                QString::number(c.ant_rot),
                QString::number(c.Chan),
                CsvCell(c.StnClass),
                QString::number(c.Color),
                c.Curve == 1 ? QStringLiteral("F(50:10)") : QStringLiteral("F(50:50)"),
                SingleText(c.dBu),
                modMapping::fDDtoDMS(c.Site.Lat()),
                modMapping::fDDtoDMS(c.Site.Lon()),
                SingleText(c.mERP),
                SingleText(c.Site_HAT),
                CsvCell(GetStationRuleText(c.Station_Rule)),
                CsvCell(SummaryTerrainText(c.Tres, lookups)),
                station ? key : user,
                service,
                facility,
            };
            lines << cells.join(QStringLiteral(", "));
        }
    }
    return lines;
}

void ExportAllContourSummaryToCSV(const QString& path, const std::vector<SummaryGroup>& groups,
                                  const SummaryLookups& lookups)
{
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, ContourSummaryLines(groups, lookups));
}

QStringList RadialDetailLines(const FMContourInfo& c, int numPoints, const QString& sourceName)
{
    // The radial count is read from element 1, though the loops below start at element 0. It is
    // checked against the array's size because it bounds both loops and divides the sum and the
    // bearings.
    const int r = c.HAT_RadInfo[1].NumRadials;
    if (r < 1 || r > static_cast<int>(c.HAT_RadInfo.size()))
        throw std::invalid_argument("The contour has " + std::to_string(r) + " HAAT radials; 1 to 12 can be exported.");
    if (numPoints < 1)
        throw std::invalid_argument("The number of terrain points per radial must be above 0.");
    int used = 0;
    // The extremes start outside the expected range of heights so that the first radial replaces
    // them.
    float maxH = -999.0f, minH = 9000.0f, sum = 0.0f;
    for (int k = 0; k < r; ++k) {
        const HATRadInfo& h = c.HAT_RadInfo[static_cast<std::size_t>(k)];
        // Valid affects only the count of radials used; the extremes and the average take in all r
        // radials.
        used += h.Valid != 0 ? 1 : 0;
        maxH = std::max(maxH, h.MaxHeight);
        minH = std::min(minH, h.MinHeight);
        sum += h.AvgHeight;
    }
    QString name, key;
    SplitContourID(c.ID, name, key);
    const QString sep = QStringLiteral(", ");
    QStringList lines;
    lines << QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Avg Terrain AMSL', 'Radials Used', "
                            "'Max Elevation', 'Min Elevation', 'Average Elevation', 'Data Source'");
    lines << exporttext::CsvCell(name.trimmed()) + sep + key + sep + exporttext::NumberText(c.Site.Lat()) + sep
                 + exporttext::NumberText(c.Site.Lon()) + sep + exporttext::SingleText(c.Site_HAT) + sep
                 + QString::number(used) + sep + exporttext::SingleText(maxH) + sep + exporttext::SingleText(minH)
                 + sep + exporttext::SingleText(sum / static_cast<float>(r)) + sep + sourceName;
    lines << QStringLiteral("'Bearing', 'km from Site', 'Elevation', 'Radial Used', 'Max Elevation', "
                            "'Min Elevation', 'Average Elevation', 'Point Number'");
    for (int k = 0; k < r; ++k) {
        const HATRadInfo& h = c.HAT_RadInfo[static_cast<std::size_t>(k)];
        // The stored count is held to the size limit of Heights before it is used to index it; a
        // radial with no points adds no rows.
        const int points = std::clamp<int>(h.NumPoints, 0, HATRadInfo::kMaxPoints);
        // Bearings are spread evenly: radial k = 3 of 8 is at 135 degrees. Points are numbered
        // from 1 in the output, but Heights and PointDistance take j - 1. The 3.0 moves
        // PointDistance's result out to a distance from the site. Here numPoints affects only that
        // distance; the number of rows comes from the radial itself.
        for (int j = 1; j <= points; ++j)
            lines << FormatPicture(360.0 * k / r, QStringLiteral("000")) + sep
                         + FormatPicture(3.0 + modPropagation::PointDistance(13.0f, numPoints, j - 1),
                                         QStringLiteral("#0.000"))
                         + sep
                         + exporttext::SingleText(h.Heights[static_cast<std::size_t>(j - 1)]) + sep
                         + (h.Valid != 0 ? QStringLiteral("Yes") : QStringLiteral("No")) + sep
                         + exporttext::SingleText(h.MaxHeight) + sep + exporttext::SingleText(h.MinHeight) + sep
                         + exporttext::SingleText(h.AvgHeight) + sep + QString::number(j);
    }
    return lines;
}

void ExportDataToCSV(const QString& path, const FMContourInfo& c, int numPoints, const QString& sourceName)
{
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, RadialDetailLines(c, numPoints, sourceName));
}

}  // namespace contourcsv
