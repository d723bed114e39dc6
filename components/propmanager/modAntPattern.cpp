/*
 * Finds one antenna pattern in a user pattern file, turns it by a rotation, and converts powers
 * and their text. GetAntPat locates the record and DecodePatternGroups unpacks it; RotatePattern
 * returns a new array, so the loaded pattern can be turned afresh each time.
 */
#include "components/propmanager/modAntPattern.h"

#include "components/propmanager/modPropMgrMain.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace propmgr {

Pattern DecodePatternGroups(const unsigned char* g)
{
    Pattern p{};
    for (int group = 0; group < 90; ++group) {
        std::uint64_t bits = 0;
        // The 10-bit values straddle byte borders, so five bytes are joined first: E8 03 00 00 00
        // gives 1000, 0, 0, 0, that is 1.0 and three zeros.
        for (int b = 0; b < 5; ++b)
            bits |= static_cast<std::uint64_t>(g[5 * group + b]) << (8 * b);
        for (int k = 0; k < 4; ++k)
            p[static_cast<std::size_t>(4 * group + k)] = static_cast<double>((bits >> (10 * k)) & 0x3FF) / 1000.0;
    }
    return p;
}

std::optional<Pattern> GetAntPat(const QString& path, std::int32_t id)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 kRecord = 454;
    for (;;) {
        const QByteArray rec = f.read(kRecord);
        // An incomplete last record ends the search as end of file does.
        if (rec.size() < kRecord)
            return std::nullopt;
        const auto* b = reinterpret_cast<const unsigned char*>(rec.constData());
        const auto number = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
        if (number == id)
            return DecodePatternGroups(b + 4);
    }
}

Pattern RotatePattern(const Pattern& loaded, int rotation)
{
    Pattern shown{};
    // % keeps the sign, hence the added 360: azimuth 10 at rotation 30 gives -20, then 340.
    for (int a = 0; a < 360; ++a)
        shown[static_cast<std::size_t>(a)] =
            std::max(0.001, loaded[static_cast<std::size_t>(((a - rotation) % 360 + 360) % 360)]);
    return shown;
}

std::optional<int> RotationFromText(const QString& text)
{
    const std::optional<double> typed = BoxNumber(text);
    if (!typed)
        return std::nullopt;
    double v = *typed;
    if (v > 359 || v < -359)
        return std::nullopt;
    if (v < 0)
        v += 360;
    // Rounding can reach 360: -0.4 becomes 359.6, rounds to 360 and returns 0.
    const long r = std::lrint(v);
    return static_cast<int>(r % 360);
}

double ErpToEirp(double erp) { return erp * 1.64; }
double EirpToErp(double eirp) { return eirp / 1.64; }

QString PowerText(double kw)
{
    QString t = QString::number(kw, 'f', 4);
    // Keeps one decimal: 1.6400 becomes 1.64, 0.0000 becomes 0.0.
    while (t.endsWith(u'0') && t.indexOf(u'.') < t.size() - 2)
        t.chop(1);
    return t;
}

}  // namespace propmgr
