#include "app/contours/FMContourInfo.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Fits a text into a field of n characters: blanks added on the right, or cut.
QString LeftJustify(const QString& text, int n) { return text.leftJustified(n, QLatin1Char(' '), true); }

// The key in the form "#000000": at least six digits, a minus in front of a
// negative key.
QString KeyDigits(std::int32_t key)
{
    const qint64 k = key;
    const QString digits = QString::number(k < 0 ? -k : k).rightJustified(6, QLatin1Char('0'));
    return k < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString MakeContourID(const QString& name, std::int32_t key)
{
    const QString right = name.rightJustified(23, QLatin1Char(' '));  // a longer name stays whole here
    // The key is never cut: application ids have grown past seven digits,
    // and a cut key names another application (78847121 is not 7884712).
    // Keys of up to six digits keep the 30-character form.
    return LeftJustify(right, 23) + KeyDigits(key).leftJustified(7, QLatin1Char(' '));
}

void SplitContourID(const QString& id, QString& name, QString& key)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    // The name field is always 23 characters; the key is the rest, 7
    // characters or more.
    if (id.size() >= 30 && number.match(id.mid(23)).hasMatch()) {
        name = id.left(23).trimmed();
        key = id.mid(23);
        return;
    }
    name = id.trimmed();
    key.clear();
}

QString ContourName(const QString& id)
{
    QString name, key;
    SplitContourID(id, name, key);
    return name;
}

bool CompareContourStationType(const FMContourInfo& a, const FMContourInfo& b)
{
    return a.ID == b.ID && a.Site == b.Site && a.Site_HAT == b.Site_HAT && a.Ant_HAAT == b.Ant_HAAT &&
           a.Ant_AMSL == b.Ant_AMSL && a.ant == b.ant && a.APat == b.APat && a.mERP == b.mERP && a.Curve == b.Curve &&
           a.dBu == b.dBu && a.Chan == b.Chan && a.StnClass == b.StnClass && a.numRads == b.numRads &&
           a.Tres == b.Tres;
}

std::array<float, 360> ErpPerDegree(const FMContourInfo& r)
{
    std::array<float, 360> erp{};
    const bool omni = r.ant == QLatin1String("Omni") || r.Visible == ContourVisible::kAntennaError;
    const int rot = ((r.ant_rot % 360) + 360) % 360;
    for (int b = 0; b < 360; ++b) {
        if (omni) {
            erp[static_cast<std::size_t>(b)] = r.mERP;
        } else {
            const float f = r.APat[static_cast<std::size_t>((b - rot + 360) % 360)];
            erp[static_cast<std::size_t>(b)] = f * f * r.mERP;
        }
    }
    return erp;
}
