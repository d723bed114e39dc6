#include "components/mapdata/underlay/clsTOPOFile.h"

void clsTOPOFile::SetV2Name(const QString& name)
{
    v2_ = name.toUpper();
    v3_ = TopoV3Name(v2_);
}

QString clsTOPOFile::TopoV3Name(const QString& v2Name)
{
    const QString name = v2Name.toUpper();
    if (name.contains(QLatin1String("_MAP1")))
        return QStringLiteral("US1_Map1.tpq");
    if (name.contains(QLatin1String("_MAP2")))
        return QStringLiteral("US1_Map2.tpq");
    if (name.size() >= 2 && name.at(1).isDigit() && name.at(1).unicode() < 128) {
        switch (name.at(0).unicode()) {
        case 'F':
            return QLatin1Char('G') + name.mid(1);
        case 'K':
            return QLatin1Char('C') + name.mid(1);
        case 'Q':
            return QLatin1Char('N') + name.mid(1);
        default:
            break;
        }
    }
    return name;
}
