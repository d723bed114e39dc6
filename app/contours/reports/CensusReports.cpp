/*
 * Lays out the population reports on a ReportDocument and, when a log is given, records the texts
 * and rules it printed. PrintCensusReport prints the header, the spread row and then the rows of
 * the P4 categories, repeating the header on a new page when a row would not fit. Header and body
 * draw through separate Pens, each setting its own font before it uses the page, so neither
 * disturbs the other. A std::exception during layout aborts the document and gives false;
 * otherwise the result is that of End().
 */
#include "app/contours/reports/CensusReports.h"

#include "app/terrain/modPropagation.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

constexpr double kCensusLeft = 700;       // left margin of header and rules
constexpr double kCaptionX = 840;   // category captions
// Left edges of the figures. The header's level titles stand 250 units left of them (700 + 4750 =
// 5450 against 5700), so both must move together.
constexpr double kCellX[3] = {5700, 7700, 9700};

// Prints on the document's current page at explicit positions (a print
// never moves the vertical position) and notes what it printed.
class Pen {
public:
    Pen(ReportDocument& doc, CensusReportLog* log, int page) : doc_(doc), log_(log), page_(page) {}

    void Font(const char* family, int points, bool bold)
    {
        font_ = QFont(QString::fromLatin1(family));
        font_.setPointSizeF(points);
        font_.setBold(bold);
    }
    void Bold(bool bold) { font_.setBold(bold); }
    double Height()
    {
        Surface();
        return doc_.Page().TextHeight(QStringLiteral("ABC"));
    }
    double Width(const QString& text)
    {
        Surface();
        return doc_.Page().TextWidth(text);
    }
    void Text(double x, double y, const QString& text)
    {
        DrawSurface& s = Surface();
        s.CurrentX = x;
        s.CurrentY = y;
        s.Print(text, false);
        if (log_)
            log_->texts.push_back({page_, x, y, text, font_.bold()});
    }
    void Rule(double x1, double y, double x2)
    {
        Surface().Line(x1, y, x2, y, 0);
        if (log_)
            log_->rules.emplace_back(page_, y);
    }
    // The count belongs to this Pen alone; the body passes Page() on to the header, which prints
    // the number it is given.
    void NewPage()
    {
        doc_.NewPage();
        ++page_;
    }
    int Page() const { return page_; }
    const DrawSurface& Measure() { return Surface(); }

private:
    // A new page comes with a fresh surface: the font is set again every time.
    DrawSurface& Surface()
    {
        DrawSurface& s = doc_.Page();
        s.Font = font_;
        return s;
    }
    ReportDocument& doc_;
    CensusReportLog* log_;
    int page_;
    QFont font_;
};

QString CensusDateLine(const QDateTime& t)
{
    const QLocale l;
    return QStringLiteral("Date: ") + l.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           l.toString(t.time(), QLocale::ShortFormat);
}

// "##.0#"-style: no digit before the point when the value is below 1.
QString WithoutLeadingZero(QString s)
{
    // "0.5" becomes ".5" and "-0.5" becomes "-.5"; "10.5" does not match and stays.
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    return s;
}

QString Count(long long v) { return FormatGrouped(static_cast<double>(v), 0); }

bool IsCoverage(CensusReportKind k)
{
    return k == CensusReportKind::CoverageSummary || k == CensusReportKind::CoverageDetail;
}

bool IsDetail(CensusReportKind k)
{
    return k == CensusReportKind::CoverageDetail || k == CensusReportKind::SelectedDetail;
}

}  // namespace

// "Data X" gives "Based on data X:", with the capital lowered because the word now stands inside
// the line. A blank title counts as unavailable.
QString CensusSourceLine(const QString& dataTitle, bool available, bool adultsOnly)
{
    const QString title = dataTitle.trimmed();
    if (!available || title.isEmpty() || title == QLatin1String("not available"))
        return QStringLiteral("Data Source Unknown:");
    QString t = title;
    if (t.startsWith(QStringLiteral("Data ")))
        t[0] = QLatin1Char('d');
    return (adultsOnly ? QStringLiteral("18 Years & Older ") : QString()) + QStringLiteral("Based on ") + t +
           QLatin1Char(':');
}

// Prints the header on the document's current page and returns the y of the first body row, or 0
// with nothing printed when the record has no radials. `kind` 1 is the single-contour layout,
// titled with the contour's own level; 0 adds channel, ERP, elevations and terrain name, and
// titles three level columns.
double CensusReportHeader(ReportDocument& doc, const CensusReportData& d, int page, int kind, CensusReportLog* log)
{
    const ContourReportData& h = d.header;
    if (h.numRadials == 0)
        return 0;
    Pen p(doc, log, page);
    const double W = doc.Width();
    const double right = W - 3000;
    const double top = 1200;

    p.Font("Times New Roman", 14, true);
    const double h14 = p.Height();
    const QString title =
        kind == 1 ? QStringLiteral("Population in Contour Report") : QStringLiteral("Population in Coverage Report");
    p.Text((W - kCensusLeft) / 2 - p.Width(title) / 2, 400, title);

    double y = top;
    p.Font("Times New Roman", 12, true);
    p.Text(kCensusLeft, y, h.owner);
    y += 2 * p.Height();   // the owner line, empty or not, and a blank line
    p.Font("Times New Roman", 10, false);
    const double lh = p.Height();
    const auto line = [&](const QString& text) {
        p.Text(kCensusLeft, y, text);
        y += lh;
    };
    line(QStringLiteral("Job: ") + h.jobFileName + QLatin1Char(':') + h.name);
    line(ReportCoordinates(h.lat, h.lon, h.datum));
    if (kind == 0) {
        line(QStringLiteral("Channel: %1 Class: %2").arg(h.chan).arg(h.stationClass));
        line(ReportErpLine(h.erpKw, h.haatM));
    }
    // Wrapped to the width between the left margin and the right-hand column, so that a long
    // description does not run into it.
    for (const QString& l : WrapTextInColumn(p.Measure(), (QStringLiteral("Description: ") + h.description).trimmed(),
                                             right - kCensusLeft))
        line(l);
    y += lh;
    if (kind == 0) {
        const auto metres = [](double m) {
            return m <= -999 ? QStringLiteral("n/a") : FormatGrouped(m, 1);
        };
        line(QStringLiteral("Site Elevation: ") + metres(h.siteHatM) + QStringLiteral(" meters AMSL") +
             QStringLiteral("    Rad Center: ") + metres(h.amslM) + QStringLiteral(" meters AMSL"));
    }
    double bottom = y;

    y = top;
    const auto rightLine = [&](const QString& text) {
        p.Text(right, y, text);
        y += lh;
    };
    rightLine(QStringLiteral("Orbalyx Version ") + h.version);
    rightLine(QStringLiteral("by Zorvane, Inc."));
    rightLine(CensusDateLine(h.printed));
    if (kind == 0)
        rightLine(h.terrainName.isEmpty() ? QStringLiteral("Unknown Database") : h.terrainName);
    rightLine(QStringLiteral("Page %1").arg(page));
    // Both columns start at the same top but differ in length; the census line goes below the
    // longer one.
    bottom = std::max(bottom, y);

    y = bottom + 250;
    line(d.censusLine);
    p.Font("Times New Roman", 10, true);
    y += 100;
    if (kind == 1) {
        p.Text(kCensusLeft + 4750, y,
               WithoutLeadingZero(FormatDecimals(modPropagation::dB_to_mV(h.dBu), 1, 2)) + QStringLiteral(" (mV/m) [") +
                   FormatDecimals(h.dBu, 1, 2) + QStringLiteral(" dB(uV/m)]"));
    } else {
        p.Text(kCensusLeft + 140, y, QStringLiteral("Race:"));
        p.Text(kCensusLeft + 4750, y, QStringLiteral("70 dB(uV/m)"));
        p.Text(kCensusLeft + 6750, y, QStringLiteral("60 dB(uV/m)"));
        p.Text(kCensusLeft + 8750, y, QStringLiteral("54 dB(uV/m)"));
    }
    y += h14;
    p.Rule(kCensusLeft, y, W - 700);
    return y + h14 / 2;
}

QStringList CensusCaptionLines(const QString& caption)
{
    // "A;B, not Hispanic or Latino" gives the lines "A" and "& B:".
    QString c = caption;
    const qsizetype cut = c.indexOf(QStringLiteral(", not Hispanic or Latino"));
    if (cut >= 0)
        c.truncate(cut);
    const QStringList parts = c.split(QLatin1Char(';'));
    QStringList lines;
    for (qsizetype k = 0; k < parts.size(); ++k)
        lines << (k == 0 ? parts[k] : QStringLiteral("& ") + parts[k]);
    // split() returns at least one part even for an empty caption, so back() is valid.
    lines.back() += QLatin1Char(':');
    return lines;
}

QString CensusPercent(long long count, long long total)
{
    // A total of zero prints (0.0%) instead of dividing by it; 1 of 3 prints (33.3%).
    const double share = total > 0 ? 100.0 * static_cast<double>(count) / static_cast<double>(total) : 0.0;
    return QLatin1Char('(') + QString::number(share, 'f', 1) + QStringLiteral("%)");
}

bool PrintCensusReport(ReportDocument& doc, const CensusReportData& d, CensusReportKind kind, CensusReportLog* log)
{
    const bool coverage = IsCoverage(kind);
    const bool detail = IsDetail(kind);
    const int headerKind = coverage ? 0 : 1;
    try {
        const std::size_t levels = coverage ? 3 : 1;
        // The loops below index counts up to `levels`, so a wrong number is refused before
        // anything is printed.
        if (d.counts.size() != levels)
            throw std::invalid_argument("census counts of the wrong number of contours");
        Pen p(doc, log, 1);
        p.Font("Tahoma", 9, false);
        const double lh = p.Height();
        // The negated test also catches NaN. Row positions and page breaks are multiples of this
        // height; at zero the rows would print on top of each other.
        if (!(lh > 0))
            throw std::runtime_error("the body font has no height");
        const double W = doc.Width();
        const double H = doc.Height();
        const double y0 = CensusReportHeader(doc, d, 1, headerKind, log);
        // The spread row and one category row must fit under the header.
        if (y0 + 4 * lh > H)
            throw std::runtime_error("the header leaves no room for the report");

        p.Bold(true);
        p.Text(kCaptionX, y0, QStringLiteral("Spread Population Count:"));
        p.Bold(false);
        for (std::size_t k = 0; k < levels; ++k)
            p.Text(kCellX[k], y0, d.counts[k].spread ? Count(*d.counts[k].spread) : QStringLiteral("n/a"));
        // y stays one line above the next caption. The one-contour summary puts its first category
        // directly under the spread row; the other kinds leave a blank line.
        double y = kind == CensusReportKind::SelectedSummary ? y0 : y0 + lh;

        const int last = detail ? 71 : 11;   // the six-race combination (72) is its own total: not printed
        for (int i = 0; i <= last; ++i) {
            const auto idx = static_cast<std::size_t>(i);
            // Detail kinds leave out a category in which no contour has people. When no contour
            // has P4 sums this drops every row and just the spread line remains; summaries print
            // n/a instead.
            if (detail && std::none_of(d.counts.begin(), d.counts.end(),
                                       [&](const CensusCounts& c) { return c.sums && (*c.sums)[idx] > 0; }))
                continue;
            const QString& caption = d.captions[idx];
            const QStringList lines = CensusCaptionLines(caption);
            // Captions stand at y + lh to y + rows * lh and the rule at y + (rows + 1) * lh: with
            // lh 200, y 1000 and two lines, that is 1200, 1400 and 1600.
            const double rows = static_cast<double>(lines.size());
            // A row is never split across pages: it starts a new page when its
            // caption and rule would run past the printable area.
            if (y + (rows + 1) * lh > H) {
                p.NewPage();
                // Less one lh because the row adds it back: the first caption lands exactly where
                // the header ended. A row that does not fit even here throws, which aborts the
                // report instead of printing past the edge.
                y = CensusReportHeader(doc, d, p.Page(), headerKind, log) - lh;
                if (y + (rows + 1) * lh > H)
                    throw std::runtime_error("the header leaves no room for the report");
            }
            p.Font("Tahoma", 9, caption.contains(QStringLiteral("Population")) ||
                                    (kind == CensusReportKind::SelectedDetail &&
                                     caption.contains(QStringLiteral("Block Level Count"))));
            double ly = y + lh;
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (k > 0)
                    ly += lh;
                p.Text(kCaptionX, ly, lines[k]);
            }
            p.Font("Tahoma", 9, false);
            // ly is now at the last caption line, so the figures of a wrapped caption stand beside
            // its end.
            for (std::size_t k = 0; k < levels; ++k) {
                const auto& sums = d.counts[k].sums;
                if (!sums) {
                    p.Text(kCellX[k], ly, QStringLiteral("n/a"));
                    continue;
                }
                const QString count = Count((*sums)[idx]);
                // Shares are of category 0, the block total, not of the spread count.
                const QString share = CensusPercent((*sums)[idx], (*sums)[0]);
                if (coverage) {
                    p.Text(kCellX[k], ly, count + QStringLiteral("  ") + share);
                } else {
                    p.Text(kCellX[0], ly, count);
                    p.Text(kCellX[1], ly, share);
                }
            }
            y = ly + lh;
            p.Rule(kCensusLeft, y, W - 700);
        }
        // Set once all rows are out; an aborted report leaves it as it was.
        if (log)
            log->pages = p.Page();
    } catch (const std::exception&) {
        doc.Abort();
        return false;
    }
    return doc.End();
}
