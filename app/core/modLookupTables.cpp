/*
 * Fills the program-wide tables and answers lookups in them. Each Init function fills its own
 * globals and may run again, because it replaces the old contents. FMClassName, ClassNameToNumber
 * and RelationName read the lists InitClasses builds, so it must run before them. ClassStrToNum
 * works on the constant class table, and IntlClassOfClass and TVChannelLowerEdgeMHz on fixed
 * rules, so these need no set-up.
 */
#include "app/core/modLookupTables.h"

#include <cmath>

QStringList gClassNames;
QStringList gAdjNames;
QStringList gToolbarKeys;
std::array<QString, kLULCClasses + 1> gLULCDesc;
std::array<QString, kLULCClasses + 1> gLULCKey;
std::array<std::uint32_t, kLULCClasses + 1> gLULCColor{};
std::array<double, 100> gNormalDeviate{};

void InitClasses()
{
    // The blank goes in first so that number -1 has an entry: class 0, "L2", then sits at index 1
    // and class 19, "x3", at index 20.
    gClassNames = {QStringLiteral(" ")};
    for (std::string_view text : kFMClassText)
        gClassNames << QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    gAdjNames = {QString(), "Co-Chan", "1st Adj", "2nd Adj", "3rd Adj", "IF", "TV6"};
}

std::int16_t ClassStrToNum(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    std::string up(text.substr(b, e - b));
    for (char& c : up)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // Entry 19 is not compared, and entry 18 cannot match because the raised text holds no
    // lower-case x. An empty text equals no entry and ends at -1.
    for (int i = 0; i <= 18; ++i)
        if (kFMClassText[static_cast<std::size_t>(i)] == up)
            return static_cast<std::int16_t>(i);
    return -1;
}

std::int16_t ClassStrToNum(const QString& classText) { return ClassStrToNum(classText.toStdString()); }

// Outer blanks and case are ignored. Classes left out of the list, such as A1, AA and C*, give the
// empty text, just as unknown text does.
QString IntlClassOfClass(const QString& classText)
{
    const QString c = classText.trimmed().toUpper();
    if (c == "DX" || c == "DM" || c == "DB" || c == "D") return QStringLiteral("D");
    if (c == "L1" || c == "L2") return c;
    if (c == "A3" || c == "A") return QStringLiteral("A");
    if (c == "B1" || c == "C3") return QStringLiteral("B1");
    if (c == "B" || c == "C2") return QStringLiteral("B");
    if (c == "C1") return QStringLiteral("C1");
    if (c == "C0" || c == "C") return QStringLiteral("C");
    return QString();
}

QString FMClassName(int classNumber)
{
    const int i = classNumber + 1;
    if (i < 0 || i >= gClassNames.size())
        return {};
    return gClassNames.at(i);
}

int ClassNameToNumber(const QString& name)
{
    // The match is exact in case and blanks. The single blank at index 0 gives -1, so -2 is kept
    // for a text not found; "L1" at index 2 gives 1.
    const int i = gClassNames.indexOf(name);
    return i < 0 ? -2 : i - 1;
}

int TVChannelLowerEdgeMHz(int channel)
{
    if (channel >= 2 && channel <= 4)
        return 54 + 6 * (channel - 2);
    // This group needs its own base because channel 4 ends at 72 MHz and channel 5 starts at 76;
    // channel 6 gives 76 + 6 = 82.
    if (channel >= 5 && channel <= 6)
        return 76 + 6 * (channel - 5);
    if (channel >= 7 && channel <= 13)
        return 174 + 6 * (channel - 7);
    if (channel >= 14 && channel <= 83)
        return 470 + 6 * (channel - 14);
    return 0;
}

QString RelationName(int relation)
{
    const int i = relation + 1;
    if (i < 0 || i >= gAdjNames.size())
        return {};
    return gAdjNames.at(i);
}

void InitToolbarKeys()
{
    gToolbarKeys = {"Contours", "Fill", "Colors", "Calls", "AM", "MapGrid", "Borders", "NewJob",
                    "OpenJob", "CloseJob", "SelFields", "SearchDB", "SrchBasic", "SaveJob", "SortAsc",
                    "SortDesc", "Print", "Calc", "mERP", "Cont", "TRou", "UCon", "Prof", "AutoScan",
                    "GPS", "UndoMove", "RedoMove", "PgmMode", "DrawMode", "MeasureMode", "EditMode",
                    "LabelMode", "CloseupMode"};
}

void InitLULCNames()
{
    // Red takes the lowest byte, which holds as long as no part passes 255: rgb(128, 0, 128) is
    // 128 + 8388608 = 8388736.
    auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r + 256 * g + 65536 * b; };
    struct Row {
        const char* desc;
        const char* key;
        std::uint32_t color;
    };
    // Row order is the class number less one. A surplus row does not compile, while a missing one
    // would leave the last class without texts and with colour 0.
    const std::array<Row, kLULCClasses> rows{{
        {"Urban", "Urban and Built-Up Land", rgb(128, 0, 128)},
        {"Pasture", "Dryland Cropland and Pasture", rgb(54, 205, 54)},
        {"Irrigated", "Irrigated Cropland and Pasture", rgb(0, 128, 0)},
        {"Crop/Pasture", "Mixed Dryland/Irrigated Cropland and Pasture", rgb(30, 128, 0)},
        {"Crop/Grass", "Cropland/Grassland Mosaic", rgb(60, 128, 0)},
        {"Crop/Wood", "Cropland/Woodland Mosaic", rgb(90, 128, 0)},
        {"Grassland", "Grassland", rgb(135, 227, 51)},
        {"Shrubland", "Shrubland", rgb(183, 196, 30)},
        {"Shrub/Grass", "Mixed Shrubland/Grassland", rgb(159, 211, 40)},
        {"Savanna", "Savanna", rgb(208, 222, 41)},
        {"Dec Broad", "Deciduous Broadleaf Forest", rgb(128, 156, 0)},
        {"Dec Needle", "Deciduous Needleleaf Forest", rgb(30, 121, 30)},
        {"Evrgrn Broad", "Evergreen Broadleaf Forest", rgb(115, 136, 0)},
        {"Evrgrn Needle", "Evergreen Needleleaf Forest", rgb(0, 100, 0)},
        {"Mixed Forest", "Mixed Forest", rgb(141, 176, 0)},
        {"Water Bodies", "Water Bodies", rgb(64, 64, 255)},
        {"Herb Wetland", "Herbaceous Wetland", rgb(0, 80, 0)},
        {"Wood Wetland", "Wooded Wetland", rgb(0, 138, 58)},
        {"Barren", "Barren or Sparsely Vegetated", rgb(165, 171, 90)},
        {"Herb Tundra", "Herbaceous Tundra", rgb(64, 176, 68)},
        {"Wood Tundra", "Wooded Tundra", rgb(64, 166, 88)},
        {"Mixed Tundra", "Mixed Tundra", rgb(64, 156, 108)},
        {"Bare Tundra", "Bare Ground Tundra", rgb(64, 146, 128)},
        {"Snow or Ice", "Snow or Ice", rgb(190, 190, 255)},
    }};
    gLULCDesc[0].clear();
    gLULCKey[0].clear();
    gLULCColor[0] = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        gLULCDesc[i + 1] = QString::fromLatin1(rows[i].desc);
        gLULCKey[i + 1] = QString::fromLatin1(rows[i].key);
        gLULCColor[i + 1] = rows[i].color;
    }
}

namespace {
// Upper-tail standard normal deviate: the z with Q(z) = p, found by bisection
// on Q(z) = erfc(z / sqrt 2) / 2, which is monotone and exact to double precision.
double upperTailDeviate(double p)
{
    // The bracket must hold the answer from the start; for 1 to 99 percent it lies within about
    // 2.33 of zero.
    double lo = -10.0, hi = 10.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double q = 0.5 * std::erfc(mid / std::sqrt(2.0));
        if (q > p)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}
} // namespace

void InitNormalDeviateTable()
{
    gNormalDeviate[0] = 0.0;
    // Zero percent has no finite deviate and the bisection would run to the bracket's end at 10,
    // so entry 0 is set by hand.
    for (int pct = 1; pct < 100; ++pct) {
        const double z = upperTailDeviate(pct / 100.0);
        // For 10 percent z is about 1.2816, which becomes 128 and then 1.28; 90 percent gives
        // -1.28.
        gNormalDeviate[pct] = std::round(z * 100.0) / 100.0 + 0.0; // no negative zero at 50 %
    }
}
