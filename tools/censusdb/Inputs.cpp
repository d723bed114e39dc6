#include "tools/censusdb/Inputs.h"

#include <QFile>

#include <cmath>

namespace censusdb {

namespace {

[[noreturn]] void Refuse(const QString& file, int line, const QString& field, const QString& why)
{
    throw InputError(QStringLiteral("%1, line %2, field %3: %4").arg(file).arg(line).arg(field, why).toStdString());
}

double Number(const QByteArray& text, const QString& file, int line, const QString& field)
{
    QByteArray t = text.trimmed();
    if (t.startsWith('+'))
        t = t.mid(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty() || !std::isfinite(v))
        Refuse(file, line, field, QStringLiteral("\"%1\" is not a number").arg(QString::fromLatin1(text)));
    return v;
}

}  // namespace

std::vector<CensusPoint> ParseCentersOfPopulation(const QByteArray& bytes, const QString& name)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front().trimmed().isEmpty())
        Refuse(name, 1, QStringLiteral("(header)"), QStringLiteral("no header line"));
    QByteArray header = lines.front().trimmed();
    if (header.startsWith("\xEF\xBB\xBF"))
        header = header.mid(3);
    const QList<QByteArray> cols = header.split(',');
    auto column = [&](const char* want, bool required) {
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].trimmed().toUpper() == want)
                return i;
        if (required)
            Refuse(name, 1, QString::fromLatin1(want), QStringLiteral("the column is missing"));
        return -1;
    };
    const int cState = column("STATEFP", true), cCounty = column("COUNTYFP", true), cTract = column("TRACTCE", true);
    const int cGroup = column("BLKGRPCE", false);
    const int cPop = column("POPULATION", true), cLat = column("LATITUDE", true), cLon = column("LONGITUDE", true);
    const int needed = std::max({cState, cCounty, cTract, cGroup, cPop, cLat, cLon}) + 1;

    std::vector<CensusPoint> points;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const int lineNo = i + 1;
        const QList<QByteArray> f = line.split(',');
        if (f.size() < needed)
            Refuse(name, lineNo, QString::fromLatin1(cols[std::min<qsizetype>(f.size(), cols.size() - 1)].trimmed()),
                   QStringLiteral("the line ends before this field"));
        CensusPoint p;
        p.geoId = QString::fromLatin1(f[cState].trimmed() + f[cCounty].trimmed() + f[cTract].trimmed() +
                                      (cGroup >= 0 ? f[cGroup].trimmed() : QByteArray()));
        p.lat_deg = Number(f[cLat], name, lineNo, QStringLiteral("LATITUDE"));
        p.lon_deg = Number(f[cLon], name, lineNo, QStringLiteral("LONGITUDE"));
        if (std::fabs(p.lat_deg) > 90)
            Refuse(name, lineNo, QStringLiteral("LATITUDE"), QStringLiteral("outside -90..90"));
        if (std::fabs(p.lon_deg) > 180)
            Refuse(name, lineNo, QStringLiteral("LONGITUDE"), QStringLiteral("outside -180..180"));
        const double pop = Number(f[cPop], name, lineNo, QStringLiteral("POPULATION"));
        if (pop < 0 || pop != std::floor(pop))
            Refuse(name, lineNo, QStringLiteral("POPULATION"), QStringLiteral("not a whole count"));
        if (pop > 32767)
            Refuse(name, lineNo, QStringLiteral("POPULATION"), QStringLiteral("above 32,767, more than a record holds"));
        p.population = static_cast<std::int32_t>(pop);
        points.push_back(std::move(p));
    }
    return points;
}

std::vector<CensusPoint> ReadCentersOfPopulation(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("%1: cannot be read").arg(path).toStdString());
    return ParseCentersOfPopulation(f.readAll(), path);
}

}  // namespace censusdb
