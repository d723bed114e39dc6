/*
 * Gathers what the printed contour reports share: header lines, census source line and category
 * captions, drawn from the program's globals, print state and stored settings.
 * PrintGatheredCensusReport also runs the counting and hands the result to PrintCensusReport.
 */
#include "app/contours/reports/ReportHeader.h"

#include "app/core/StoredFlags.h"

#include "app/contours/FMContourInfo.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/modSettings.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"

#include <QFileInfo>
#include <QGuiApplication>

void FillReportHeader(ContourReportData& d, const QString& contourId, double lat, double lon)
{
    const auto& g = Globals();
    d.owner = g.ReportOwnerLine;
    d.jobFileName = QFileInfo(g.gJobFilePath).fileName();
    d.version = g.gProgramVersion;
    d.description = modPrintState::Print().gPrintDescription;
    d.printed = QDateTime::currentDateTime();
    QString key;
    SplitContourID(contourId, d.name, key);
    d.name = d.name.trimmed();
    // The position as given stays unless both the setting names NAD27 and the shift gives a
    // result. The datum's name is set only together with the shifted degrees, so the two cannot
    // disagree.
    d.lat = lat;
    d.lon = lon;
    const QString datum = storedflags::ReadText(storedflags::kDatumNAD83);
    if (DatumNamed(datum) == Datum::NAD27) {
        if (const auto p27 = GeoPlace::Nad83(lat, lon).In(Datum::NAD27)) {
            d.lat = p27->Lat();
            d.lon = p27->Lon();
            d.datum = datum;
        }
    }
}

QString CensusLineInUse(bool adultsOption)
{
    // The source may be null: the title is then empty and the data counts as not available.
    const auto source = PopulationSource();
    const bool adults = adultsOption && gCurrentCensus == 2 && storedflags::Read(storedflags::kCensusAdults);
    return CensusSourceLine(source ? source->DataTitle() : QString(), source && gCensusAvailable, adults);
}

void FillCensusCaptions(CensusReportData& d)
{
    for (int i = 0; i < kP4Categories; ++i)
        d.captions[static_cast<std::size_t>(i)] = P4Caption(i);
}

bool PrintGatheredCensusReport(ReportDocument& doc, const std::function<CensusReportData()>& gather,
                               CensusReportKind kind)
{
    // Qt stacks override cursors, so this one needs exactly one restore on each way out: before
    // the rethrow when counting fails, and before printing when it succeeds.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CensusReportData d;
    try {
        d = gather();
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        doc.Abort();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    return PrintCensusReport(doc, d, kind);
}
