/*
 * Looks up the permitted translator power for an antenna height and lays it beside a contour's own
 * figures as CSV text. XlatorLimitLines writes the station part, then steps round the compass,
 * working out field, power and height for each bearing and asking MaxXlatorPower for both limits.
 * ExportXlatorLimitsToCSV sends the lines to a file when the path is usable.
 */
#include "app/export/XlatorLimits.h"

#include "app/export/ExportText.h"

#include <iterator>

namespace xlatorlimits {

using exporttext::FormatPicture;

namespace {

// Rows must stand in ascending height, since the lookup takes the first one whose upper end is not
// exceeded.
struct Row {
    float upTo_m;   // last height of the row; a whole-metre row ends half a metre later
    float erp_w;
};

// 47 CFR 74.1235(b)(1)
constexpr Row kEast1A[] = {{32.4999f, 250}, {39.4999f, 170}, {47.4999f, 120}, {57.4999f, 80}, {68.4999f, 55},
                           {82.4999f, 38},  {96.4999f, 27},  {115.4999f, 19}, {140.4999f, 13}};
// 47 CFR 74.1235(b)(2)
constexpr Row kOther[] = {{107.4999f, 250}, {118.4999f, 205}, {130.4999f, 170}, {144.4999f, 140}, {157.4999f, 115},
                          {173.4999f, 92},  {192.4999f, 75},  {212.4999f, 62},  {235.4999f, 50},  {260.4999f, 41},
                          {285.4999f, 34},  {310.4999f, 28},  {345.4999f, 23},  {380.4999f, 19},  {425.4999f, 15.5f},
                          {480.4999f, 13},  {540.4999f, 11}};
// Applies above the last row of either table, so from about 140.5 m in kEast1A and 540.5 m in
// kOther.
constexpr float kLastRowW = 10;

QString Plain(double v) { return exporttext::NumberText(v); }
QString Plain(float v) { return exporttext::SingleText(v); }

}  // namespace

float MaxXlatorPower(float haat_m, bool east1A)
{
    const Row* begin = east1A ? std::begin(kEast1A) : std::begin(kOther);
    const Row* end = east1A ? std::end(kEast1A) : std::end(kOther);
    // A height of 40 m passes 39.4999 and stops at 47.4999 in kEast1A, giving 120 W, while the
    // first row of kOther already gives 250 W. A NaN height fails every comparison and ends at
    // kLastRowW.
    for (const Row* r = begin; r != end; ++r)
        if (haat_m <= r->upTo_m)
            return r->erp_w;
    return kLastRowW;
}

QStringList XlatorLimitLines(const FMContourInfo& c)
{
    QString name, key;
    SplitContourID(c.ID, name, key);
    QStringList lines;
    lines << QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Avg Terrain AMSL', 'Radials Used', "
                            "'Antenna', 'Antenna AMSL'");
    lines << QStringList{exporttext::CsvCell(name.trimmed()), key, Plain(c.Site.Lat()), Plain(c.Site.Lon()), Plain(c.Site_HAT),
                         QString::number(c.numRads), exporttext::CsvCell(c.ant), Plain(c.Ant_AMSL)}
                 .join(QStringLiteral(", "));
    lines << QStringLiteral("'Bearing', 'Ant Gain (Field)', 'HAT (meters)', 'HAAT (meters)', 'erp (kW)', "
                            "'Max East 1A(kW)', 'Max Other (kW)'");
    const bool omni = c.ant == QStringLiteral("Omni");
    for (int b = 0; b < 360; b += 5) {
        // The pattern is indexed relative to the antenna's rotation. C++ keeps the sign in a
        // remainder, hence the second turn: bearing 10 with rotation 30 gives -20, then 340.
        const int patIndex = (((b - c.ant_rot) % 360) + 360) % 360;
        const double field = omni ? 1.0 : c.APat[patIndex];
        // Power goes with the square of the relative field, so a field of 0.5 leaves a quarter of
        // mERP.
        const double erp = omni ? c.mERP : field * field * c.mERP;
        // The 30-degree radial nearest the bearing; a bearing halfway takes the lower one.
        const int radial = ((b + 14) / 30) * 30 % 360;
        // The limits use the height on the 30-degree radial, whereas the HAT and HAAT columns show
        // the bearing's own terrain. Bearing 345 uses radial 330, and 355 wraps round to 0. The
        // limits come back in watts and are divided by 1000 for the kW columns.
        const float sectorHaat = c.Ant_AMSL - c.Radial_HAT[radial];
        lines << FormatPicture(b, QStringLiteral("000.0")) + QLatin1Char(',')
                     + FormatPicture(field, QStringLiteral("0.00000")) + QStringLiteral(", ")
                     + FormatPicture(c.Radial_HAT[b], QStringLiteral("##0.000")) + QStringLiteral(", ")
                     + FormatPicture(c.Ant_AMSL - c.Radial_HAT[b], QStringLiteral("##0.000")) + QStringLiteral(", ")
                     + FormatPicture(erp, QStringLiteral("##0.00000000")) + QStringLiteral(", ")
                     + FormatPicture(MaxXlatorPower(sectorHaat, true) / 1000.0, QStringLiteral("##0.00000000"))
                     + QStringLiteral(", ")
                     + FormatPicture(MaxXlatorPower(sectorHaat, false) / 1000.0, QStringLiteral("##0.00000000"));
    }
    return lines;
}

void ExportXlatorLimitsToCSV(const QString& path, const FMContourInfo& c)
{
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, XlatorLimitLines(c));
}

}  // namespace xlatorlimits
