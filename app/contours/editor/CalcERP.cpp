/*
 * Finds the largest ERP for a class and height, then the distance at which the F(50,50) curves
 * give 60 dBu for it. Calc does both in that order, since the distance needs the ERP, and
 * FormatPointed writes the two figures. The only state kept between sums is the answer about a
 * translator's zone, which ClassChanged clears.
 */
#include "app/contours/editor/CalcERP.h"

#include "app/core/StoredFlags.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modLookupTables.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"

#include <QStringList>

#include <cmath>

const QStringList& CalcERPClasses()
{
    static const QStringList classes = {
        QStringLiteral("D"),  QStringLiteral("DM"), QStringLiteral("DB"), QStringLiteral("DX"), QStringLiteral("L2"),
        QStringLiteral("L1"), QStringLiteral("A3"), QStringLiteral("A"),  QStringLiteral("B1"), QStringLiteral("B"),
        QStringLiteral("C3"), QStringLiteral("C2"), QStringLiteral("C1"), QStringLiteral("C0"), QStringLiteral("C")};
    return classes;
}

QString FormatPointed(double v, int decimals)
{
    QString s = QString::number(std::abs(v), 'f', decimals);
    // The trimming stops at the point, so decimals must be at least 1. 6 goes from "6.000" to
    // "6.", 0.25 to ".25" and 0 to "."; -0.0001 at three decimals also ends as ".", without a
    // sign.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (v < 0 && s != QLatin1String("."))
        s.prepend(QLatin1Char('-'));
    return s;
}

void CalcERPModel::ClassChanged() { zoneIA_.reset(); }

CalcERPResult CalcERPModel::Calc(const QString& stationClass, int channel, const QString& haatText)
{
    CalcERPResult r;
    bool ok = false;
    const float haat = haatText.trimmed().toFloat(&ok);
    // Text that is no number or a height out of range returns with all three texts empty, so no
    // note is given either.
    if (!ok || !kCalcHaat_m.Holds(haat))
        return r;
    const std::int16_t classNumber = ClassStrToNum(stationClass);
    const auto row = FMClassRow(classNumber);
    float erpKw = 0;
    // Class number 15 is the translator, whose limit depends on the zone instead of on a row of
    // the class table.
    if (classNumber == 15) {
        const int zone = storedflags::Read(storedflags::kConTranslatorZone);
        bool zoneIA = zone == 1;
        // A setting of 0 means the zone is asked for, and the answer is kept so that further sums
        // do not ask again. Setting 1 takes zone IA, any other value does not, and neither touches
        // the kept answer.
        if (zone == 0) {
            if (!zoneIA_)
                zoneIA_ = askZoneIA ? askZoneIA() : AskTranslatorZoneIA();
            zoneIA = *zoneIA_;
        }
        erpKw = TranslatorMaxERPWatts(haat, zoneIA) / 1000.0f;
    } else {
        if (!row || row->MaxERP <= 0) {
            r.note = QStringLiteral("Class %1 has no maximum ERP.").arg(stationClass);
            return r;
        }
        erpKw = GetMaxERP(classNumber, channel, haat, 0);
    }
    r.maxErp = FormatPointed(erpKw, 3);
    auto& curves = modPropagation::Curves();
    // The curves get the unrounded ERP, not the three decimals shown.
    double d = curves.GetDistTOdBu(erpKw, haat, static_cast<std::int16_t>(channel), 60.0, qvxFCCCurves02::F50_50);
    // The user may limit a distance the curves give in free space to one mile.
    if (curves.LastFlag() == "A1" && d > 1.609344 &&
        storedflags::Read(storedflags::kConLimitFreespace))
        d = 1.609344;
    // A result of -9999 or less stands for no distance. The maximum ERP is already set and stays
    // in the result beside the note.
    if (d <= -9999) {
        r.note = QStringLiteral("The curves give no distance for this height.");
        return r;
    }
    r.distance = FormatPointed(d, 3);
    return r;
}
