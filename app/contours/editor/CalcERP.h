// The maximum ERP calculator's sums: for an FM class, channel and HAAT the
// largest ERP the class allows (47 CFR 73.211(b); translators 74.1235(b))
// and the distance to that ERP's 60 dBu F(50,50) contour.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "platform/tools/Range.h"

#include <QString>

#include <functional>
#include <optional>

struct CalcERPResult {
    QString maxErp;     // kW, "###.###" ("6.", ".25"); empty when not computed
    QString distance;   // km, "##.###"
    QString note;       // said to the user instead of a figure (a class without a maximum)
};

// The HAATs the sums are made for: a contour's own (a site deep in a valley
// below its terrain's average to one over the highest land); past them the
// class tables and the curves give nothing meant.
inline constexpr valuerange::Range kCalcHaat_m = kContourHaat_m;

// The classes of the calculator's list, in order.
const QStringList& CalcERPClasses();

// "###.###"-style text: rounded to the decimals, no leading zero, no trailing
// zeros, always the point ("6.", "100.", ".25", ".").
QString FormatPointed(double v, int decimals);

class CalcERPModel {
public:
    // Asks whether a translator site takes the first table of 74.1235(b);
    // by default the contour engine's question.
    std::function<bool()> askZoneIA;

    // A change of class: a translator's zone is asked again at the next sum.
    void ClassChanged();
    // The results for the class text, channel and HAAT box text. A HAAT that
    // is not a number of kCalcHaat_m gives empty results; a translator's zone comes from
    // Con_DXZone, or is asked once per class change while that is "0".
    CalcERPResult Calc(const QString& stationClass, int channel, const QString& haatText);

private:
    std::optional<bool> zoneIA_;
};
