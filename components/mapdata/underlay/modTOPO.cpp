#include "components/mapdata/underlay/modTOPO.h"

#include <cmath>
#include <optional>

namespace modTOPO {

namespace {

struct Degrees {
    long lat = 0, lon = 0;
    double latFraction = 0, lonFraction = 0;
};

std::optional<Degrees> Split(double lat, double lon)
{
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 32767 || std::fabs(lon) > 32767)
        return std::nullopt;
    Degrees d;
    d.lat = static_cast<long>(std::floor(lat));
    d.lon = static_cast<long>(std::floor(std::fabs(lon)));
    d.latFraction = lat - d.lat;
    d.lonFraction = std::fabs(lon) - d.lon;
    return d;
}

// Eighths with the upper end of each bin included: 0.125 is still bin 0.
int Eighth(double f)
{
    for (int k = 0; k < 8; ++k)
        if (f <= (k + 1) / 8.0)
            return k;
    return 7;
}

QString Name(char series, long lat, long lon, const QString& cell)
{
    const QString latText = lat < 0 ? QStringLiteral("-%1").arg(-lat, 2, 10, QChar('0'))
                                    : QStringLiteral("%1").arg(lat, 2, 10, QChar('0'));
    return QString(QChar::fromLatin1(series)) + latText + QStringLiteral("%1").arg(lon, 3, 10, QChar('0')) + cell +
           QStringLiteral(".tpq");
}

}  // namespace

QString GetQFileName(double lat, double lon)
{
    const auto d = Split(lat, lon);
    if (!d)
        return {};
    const QString cell = QString(QChar::fromLatin1(static_cast<char>('A' + Eighth(d->latFraction)))) +
                         QString::number(Eighth(d->lonFraction) + 1);
    return Name('Q', d->lat, d->lon, cell);
}

QString GetKFileName(double lat, double lon)
{
    const auto d = Split(lat, lon);
    if (!d)
        return {};
    return Name('K', d->lat, d->lon, d->latFraction <= 0.5 ? QStringLiteral("A1") : QStringLiteral("E1"));
}

QString GetFFileName(double lat, double lon)
{
    const auto d = Split(lat, lon);
    if (!d)
        return {};
    // Whole-number division truncates toward zero: -34 becomes -30.
    return Name('F', d->lat / 5 * 5, d->lon / 5 * 5, QStringLiteral("A1"));
}

QString GetGFileName(double lat, double lon)
{
    const auto d = Split(lat, lon);
    if (!d)
        return {};
    return Name('G', d->lat, d->lon, QStringLiteral("A1"));
}

QString GetFKQfilename(const QString& series, double lat, double lon)
{
    if (series == QLatin1String("Q"))
        return GetQFileName(lat, lon);
    if (series == QLatin1String("K"))
        return GetKFileName(lat, lon);
    if (series == QLatin1String("F"))
        return GetFFileName(lat, lon);
    if (series == QLatin1String("G"))
        return GetGFileName(lat, lon);
    return {};
}

}  // namespace modTOPO
