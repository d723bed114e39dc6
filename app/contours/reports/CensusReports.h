// The census population reports of the FM contour editor: the people inside
// the edited contour, or inside its 70, 60 and 54 dB(uV/m) coverage
// contours side by side, as the spread-grid total and as the census-block
// counts of each P4 category with its share of the block total. Summary
// reports print the first 12 categories, detailed reports every category
// that has anyone in it. Each page starts with the census report header.
#pragma once

#include "app/contours/reports/CensusCounts.h"
#include "app/contours/reports/ContourReports.h"

#include <QString>

#include <vector>

enum class CensusReportKind {
    CoverageSummary,
    CoverageDetail,
    SelectedSummary,
    SelectedDetail,
};

struct CensusReportData {
    ContourReportData header;   // the contour under edit, as the contour report prints it
    QString censusLine;         // CensusSourceLine of the data in use
    // One entry for a selected-contour report, three (70, 60, 54 dBu) for a
    // coverage report.
    std::vector<CensusCounts> counts;
    std::array<QString, kP4Categories> captions;   // P4Caption of each category
};

// What a report printed, for the tests: every text with its page, position
// (twips) and weight, the rules and the page count.
struct CensusReportLog {
    struct Text {
        int page = 0;
        double x = 0, y = 0;
        QString text;
        bool bold = false;
    };
    std::vector<Text> texts;
    std::vector<std::pair<int, double>> rules;   // page, y
    int pages = 0;
};

// The header's census line: "Based on data from the 2020 US Census
// Redistricting Files:" from the population source's data title, with
// "18 Years & Older " in front when the counts are of adults only;
// "Data Source Unknown:" without census data.
QString CensusSourceLine(const QString& dataTitle, bool available, bool adultsOnly);

// Draws the census report header on the current page and returns the y
// (twips) where the body starts; 0 without drawing for a contour without
// radials. Coverage reports (kind 0) add the station lines and the three
// level headings, contour reports (kind 1) the contour's level.
double CensusReportHeader(ReportDocument& doc, const CensusReportData& d, int page, int kind,
                          CensusReportLog* log = nullptr);

// A category caption as the report prints it: the ", not Hispanic or
// Latino" ending cut off, one line per part between semicolons, the later
// parts after "& ", the last line ending in ":".
QStringList CensusCaptionLines(const QString& caption);
// "(12.3%)": count as a share of the block total; 0 when the total is none.
QString CensusPercent(long long count, long long total);

// Prints the whole report and ends the document; false (the document
// aborted) when the fonts have no height, the header leaves no room for a
// row or the drawing fails.
bool PrintCensusReport(ReportDocument& doc, const CensusReportData& d, CensusReportKind kind,
                       CensusReportLog* log = nullptr);
