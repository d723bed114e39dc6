// The contour editor's printed reports: the contour report (distance to the
// contour on every radial, in column groups across as many pages as needed)
// and the polar antenna pattern report. Both draw on a ReportDocument in
// twips of the printable area from a ContourReportData, which the FM and TV
// editors fill from their records.
#pragma once

#include "app/contours/reports/ReportDocument.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

struct ContourReportData {
    QString owner;          // the owner or company line under the title
    QString jobFileName;    // file name part of the job file
    QString description;
    QString version;        // "1.2.3"
    QDateTime printed;
    QString name;           // contour name
    double lat = 0;         // degrees, north positive, in `datum`
    double lon = 0;         // degrees, east positive
    QString datum = QStringLiteral("NAD-83");
    int chan = 0;
    QString stationClass;
    float dBu = 0;
    int curve = 0;          // 0 F(50,50), 2 F(50,90), otherwise F(50,10)
    float erpKw = 0;
    float haatM = 0;
    float amslM = 0;
    QString terrainName;    // the terrain database the contour was computed on
    // Population lines: shown when asked for, "n/a" when the figure is not available.
    bool showSpreadPop = false;
    std::optional<long long> spreadPop;
    bool showBlockPop = false;
    std::optional<long long> blockPop;
    int numRadials = 0;
    std::array<float, 360> dist{};   // km at each whole degree; -999 not computed
    std::array<float, 360> apat{};   // relative field, unrotated
    int rotation = 0;                // degrees clockwise
    // The HAT radial report: the site's terrain, the 8 or 12 HAT radials and
    // the average terrain of every whole-degree radial (-999 not computed).
    float siteHatM = 0;
    struct HatRadial {
        bool valid = false;
        float avgM = 0, maxM = 0, minM = 0;   // m AMSL
    };
    std::vector<HatRadial> hatRadials;
    std::array<float, 360> radialHat{};
};

// One averages row of the HAT radial report: the mean terrain (m AMSL) over
// 8, 12, 72 or 360 radials and the antenna HAAT it gives. The row of the
// contour's own HAT radial count repeats the contour's own figures; a mean
// of -500 m or less (radials without terrain) keeps the HAAT of the row above.
struct RadialAverageRow {
    QString label;
    double terrainM = 0;
    double haatM = 0;
};
std::vector<RadialAverageRow> RadialAverageRows(const ContourReportData& d);

// Prints the one-page HAT radial report (radial table and averages) and ends
// the document. False (the document aborted) without HAT radials or when
// the per-degree terrain has not been computed.
bool PrintRadialReport(ReportDocument& doc, const ContourReportData& d);

// Number formats of the reports.
// Digits after the point between minDec and maxDec ("##0.0#": 1, 2).
QString FormatDecimals(double v, int minDec, int maxDec);
// "#,##0.0"-style grouping with the given decimals.
QString FormatGrouped(double v, int decimals);
// A distance in km ("##0.000") or "n/a" for a radial that was not computed.
QString FormatReportDistance(double km);

// The header's coordinates line: "N28:32:10  W081:22:33 NAD-83", the
// hemisphere letters by the signs.
QString ReportCoordinates(double lat, double lon, const QString& datum);
// "Signal Level: 60dBu(1.0mV/m) [50-50]".
QString ReportSignalLine(float dBu, int curve);
// "Max ERP: 6kW(7.78dBk)     HAAT: 100.0 meters"; "n/a" for a power not above 0.
QString ReportErpLine(float erpKw, float haatM);

// The contour report's table: G column groups of R rows a page.
struct ContourTableLayout {
    int groups = 1;      // G
    int rows = 1;        // R
    int pages = 0;       // P
};
ContourTableLayout ContourReportLayout(double widthTwips, double heightTwips, double headerHeight, double rowHeight,
                                       int radials);

// Prints the whole contour report and ends the document. False (after the
// document is aborted) when there are no radials, a header leaves no room
// for a row, or drawing fails; true when the document ended well.
bool PrintContourReport(ReportDocument& doc, const ContourReportData& d);

// The polar plot of a printable area W x H (twips).
struct PolarGeometry {
    double D, top, left, bottom, right, cx, cy, R, rightX, tableTop;
};
PolarGeometry PolarReportGeometry(double widthTwips, double heightTwips);
// Square root of the mean square of the 360 relative fields.
double PatternRMS(const std::array<float, 360>& apat);
// The field at a true bearing of a pattern turned clockwise by rotation
// degrees (any rotation, taken modulo 360).
float RotatedField(const std::array<float, 360>& apat, int rotation, int bearing);

// Prints the one-page polar pattern report and ends the document.
bool PrintPolarReport(ReportDocument& doc, const ContourReportData& d);

// Lines of text of at most the given width in the surface's current font,
// broken between words (a word longer than the width keeps a line of its own).
QStringList WrapTextInColumn(const DrawSurface& s, const QString& text, double width);
