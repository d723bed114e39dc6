#pragma once
// The antenna pattern analysis report: an FM pattern listed azimuth by
// azimuth on three pages, with its deep nulls, extremes, sharp changes of
// slope and changes of more than 2 dB over ten degrees marked.
#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace modPropagation {
// The report's lines (without line ends) for a pattern of 360 relative
// fields; reportName is the report file's own name.
QStringList AntPatCheckLines(std::span<const float> values, const QString& reportName);
// fromContour: the current FM contour's pattern; else an ".apf" file the user
// picks. Asks for the report file and writes it.
void ExportFMAntPatCheck(bool fromContour);
// The save-as-text dialog: title (empty: "Save to Text File"), ".txt"; empty
// on cancel.
QString GetTXTDialog(const QString& title);
// The current FM contour's pattern for the report: ant "Omni" gives 1.0
// everywhere. Set by the contour editor; empty until then.
struct CurrentContourPattern {
    QString ant;
    std::array<float, 360> APat{};
    bool set = false;
};
CurrentContourPattern& CurrentContourPatternForReport();
}  // namespace modPropagation
