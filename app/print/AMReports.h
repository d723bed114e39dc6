#pragma once
// The two printed AM reports of the current AM station: the antenna polar
// plot (the standard horizontal pattern on a polar grid, its RMS circle, a
// ten-times expanded plot of deep nulls and a table of key values) and the
// tower array report (the towers drawn to scale with quarter-wavelength
// circles, above a table of the tower records). Each is one page, laid out in
// twips (1440 to the inch) on the printer's printable area.

#include <QString>

#include <array>

class DrawSurface;
struct AmPattern_Type;
class QPrinter;

namespace modAM {

struct PolarStats {
    double emax = 0, emin = 0, erms = 0;
};
// Largest, smallest and root-mean-square field of the 72 pattern values; a
// largest field of 0 is taken as 1 (the plot needs a scale).
PolarStats PatternStats(const std::array<double, 72>& field);

// The plot's full scale: the next value of the form (one digit) x 10^k above
// the largest field rounded to a whole number (348 -> 400, 950 -> 1000).
int FullScale(double emax);

// The number of equal ring steps (5 to 8) and the step of a full scale: the
// steps 10 j s for s = 1, 2, 2.5, 5 and j = 1, 2, ... in that order; scales
// those steps cannot divide (40 and below, 90) take the first of F/5 .. F/8
// that is a multiple of 5, else of 1/8. False only for a scale of 0 or less.
bool RingSteps(int fullScale, int& rings, double& step);

// Picture formats of the reports ("#,##0.0", "##0.00", "##0.000", "###0",
// "##0.0", "000.0", "0.000"): '0' a digit always written, '#' only when
// significant, ',' groups thousands; rounded to the last digit shown.
QString Picture(double value, const QString& format);

// The empty polar grid: frame, outer circle, rings, spokes every 10 degrees
// with labels, short spokes at the odd 5 degrees, axes and axis labels.
void DrawPolarGraph(DrawSurface& target, float radius, float boxSize, float boxTop, float boxLeft, int ringCount);

// The reports of the current station; true when the page was ended as a
// printed document. Failures are shown and give false.
bool PrintAMPolarReport(QPrinter& printer);
// The polar page of a pattern already worked out (its standard field EO).
bool PrintAMPolarReportOf(QPrinter& printer, const AmPattern_Type& pattern);
bool PrintAMArrayReport(QPrinter& printer);

// Whether a current AM station with towers is there to print.
bool AMReportReady();

}  // namespace modAM
