/*
 * Holds the power and distance limits of the FM classes and derives from them the greatest ERP a
 * station may use at a given height. InitContour has to run first: until then each row is zero
 * with an empty name, and the lookups return those zeros without complaint. Class stations are
 * solved by bisection on the propagation curves against the class's reference distance, while
 * translators read a stepped height table chosen by zone. The two stored-flag calculations catch
 * their own exceptions, report them and return 0, so a caller cannot tell a failure from a real 0.
 */
#include "app/contours/FMClassTable.h"

#include "app/core/StoredFlags.h"

#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourEngine.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "app/core/modErrorTrap.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

std::array<FMClassInfo, 18>& table()
{
    static std::array<FMClassInfo, 18> t{};
    return t;
}

}  // namespace

// A row's position is its key: class number n sits at index n + 1, so "A" at index 5 is class 4.
// Inserting or moving a row renumbers the classes after it.
void InitContour()
{
    // Class, largest and smallest ERP (kW), reference HAAT (m), reference
    // distance (km). Classes A to C: 47 CFR 73.211(b)(1); L1/L2: 73.811;
    // D: 73.509 and 73.512; DX: 74.1235.
    table() = {{{QStringLiteral("Unknown"), 0.0f, 0.0f, 0, 0.0f},
                {QStringLiteral("L2"), 0.01f, 0.01f, 30, 3.15f},
                {QStringLiteral("L1"), 0.1f, 0.1f, 30, 5.6f},
                {QStringLiteral("A3"), 3.0f, 3.0f, 100, 24.2f},
                {QStringLiteral("A1"), 0.0f, 0.0f, 0, 0.0f},
                {QStringLiteral("A"), 6.0f, 0.1f, 100, 28.0f},
                {QStringLiteral("AA"), 6.0f, 6.0f, 100, 28.3f},
                {QStringLiteral("B1"), 25.0f, 6.0f, 100, 39.0f},
                {QStringLiteral("B"), 50.0f, 25.0f, 150, 52.0f},
                {QStringLiteral("C3"), 25.0f, 6.0f, 100, 39.0f},
                {QStringLiteral("C2"), 50.0f, 25.0f, 150, 52.0f},
                {QStringLiteral("C1"), 100.0f, 50.0f, 299, 72.0f},
                {QStringLiteral("C0"), 100.0f, 100.0f, 450, 83.0f},
                {QStringLiteral("C"), 100.0f, 100.0f, 600, 92.0f},
                {QStringLiteral("D"), 0.099f, 0.099f, 30, 5.6f},
                {QStringLiteral("DM"), 0.0f, 0.0f, 0, 0.0f},
                {QStringLiteral("DX"), 0.25f, 0.001f, 0, 0.0f},
                {QStringLiteral("DB"), 0.0f, 0.0f, 0, 0.0f}}};
}

std::optional<FMClassInfo> FMClassRow(int classNumber)
{
    // The check comes before the cast, since a number below -1 would turn into a huge unsigned
    // index. -1 maps to row 0 and 16 to the last row, 17.
    if (classNumber < -1 || classNumber > 16)
        return std::nullopt;
    return table()[static_cast<std::size_t>(classNumber + 1)];
}

const std::array<FMClassInfo, 18>& FMClassTable() { return table(); }

namespace {

// The ERP step of a power (kW): the first bound it does not exceed.
double ErpStep(double kw)
{
    static const double bounds[][2] = {{0.003, 0.00005}, {0.01, 0.0001}, {0.03, 0.0005}, {0.1, 0.001},
                                       {0.3, 0.005},     {1, 0.01},       {3, 0.05},      {10, 0.1},
                                       {30, 0.5},        {100, 1},        {300, 5},       {1000, 10}};
    // The bounds ascend, so the first match is the finest step that applies: 6 kW passes 3 and
    // stops at 10, giving 0.1 kW; 25 kW gives 0.5.
    for (const auto& b : bounds)
        if (kw <= b[0])
            return b[1];
    return 0;
}

}  // namespace

float GetMaxERP(int classNumber, int channel, float haatM, int offsetM)
{
    try {
        if (classNumber == 15 || classNumber == 18 || classNumber == 19)
            return 0;
        // The curves and the reference HAAT are both compared with this sum, so a positive offset
        // can push a station over the reference height and into the search.
        const float height = haatM + static_cast<float>(offsetM);
        const std::optional<FMClassInfo> row = FMClassRow(classNumber);
        // Thrown inside the try on purpose of control flow: the handler below reports it and the
        // caller gets 0.
        if (!row)
            throw ErrObject(9, "Subscript out of range", "modContour");
        double trial = row->MaxERP;
        if (row->RefHAAT < height) {
            const double step = ErpStep(row->MaxERP);
            const bool limitFreeSpace = storedflags::Read(storedflags::kConLimitFreespace);
            // The answer is kept between these two bounds. Lower powers fall short of the
            // reference distance, higher ones reach it.
            double lower = 0.001, upper = row->MaxERP;
            // Starting one step under the maximum settles small reductions quickly. For 6 kW the
            // first trial is 5.9: if it falls short, only 5.9 to 6 is left to halve; if it
            // reaches, the range becomes 0.001 to 5.9 and the next trial is 2.9505.
            trial = row->MaxERP - step;
            for (int rounds = 1;; ++rounds) {
                qvxFCCCurves02::Model& model = modPropagation::Curves();
                float dist = model.GetDistTOdBu(static_cast<float>(trial), height, static_cast<std::int16_t>(channel),
                                                60.0, qvxFCCCurves02::F50_50);
                // LastFlag belongs to the distance call just made, so it must be read before the
                // model is used again.
                if (limitFreeSpace && model.LastFlag() == "A1" && dist > 1.609344f)
                    dist = 1.609344f;
                // A distance the curves cannot give (-9999) counts as short of the target.
                if (dist < row->RefDist)
                    lower = trial;
                else
                    upper = trial;
                // Stops once the range is a thirtieth of the ERP step, well inside what the final
                // rounding can show; for 6 kW that is about 0.0033 kW. The round limit ends the
                // loop whatever the curves return.
                if (upper - lower > step / 30.0 && rounds < 500)
                    trial = lower + (upper - lower) / 2.0;
                else
                    break;
            }
            trial = modPropagation::RoundPower(static_cast<float>(trial)).trimmed().toDouble();
        }
        return static_cast<float>(trial);
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modContour:GetMaxERP:", ask, std::current_exception());
        return 0;
    }
}

bool AskTranslatorZoneIA()
{
    const ContourDialogue& h = ContourDialogueHooks();
    // GetDXmERP catches this and returns 0; a direct caller has to handle it.
    if (!h.askTranslatorZoneIA)
        throw std::runtime_error("Nobody can be asked whether the translator is in Zone I-A: set the translator zone "
                                 "in the contour options.");
    return h.askTranslatorZoneIA();
}

float TranslatorMaxERPWatts(float haatM, bool zoneIA)
{
    // 47 CFR 74.1235(b): upper HAAT (m) of each row and its ERP (W); above the
    // last row 10 W.
    static const float zone1[][2] = {{32, 250}, {39, 170}, {47, 120}, {57, 80}, {68, 55},
                                     {82, 38},  {96, 27},  {115, 19}, {140, 13}};
    static const float other[][2] = {{107, 250}, {118, 205}, {130, 170}, {144, 140}, {157, 115}, {173, 92},
                                     {192, 75},  {212, 62},  {235, 50},  {260, 41},  {285, 34},  {310, 28},
                                     {345, 23},  {380, 19},  {425, 15.5f}, {480, 13}, {540, 11}};
    // Whole metres, so a fractional HAAT between two rows falls in the row it rounds into.
    const float h = std::nearbyint(haatM);
    // Rows ascend and their heights are inclusive, so the first fit wins. In the first table 32.4
    // m rounds to 32 and gives 250 W, while 32.6 m rounds to 33 and gives 170 W.
    if (zoneIA) {
        for (const auto& r : zone1)
            if (h <= r[0])
                return r[1];
    } else {
        for (const auto& r : other)
            if (h <= r[0])
                return r[1];
    }
    return 10;
}

float GetDXmERP(float haatM)
{
    try {
        int zone = storedflags::Read(storedflags::kConTranslatorZone);
        // The answer serves this call alone and is not stored, so a setting of 0 asks again next
        // time. Any stored value other than 0 and 1 takes the second table.
        if (zone == 0) {
            zone = AskTranslatorZoneIA() ? 1 : 2;
        }
        return TranslatorMaxERPWatts(haatM, zone == 1);
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modContour:GetDXmERP:", ask, std::current_exception());
        return 0;
    }
}
