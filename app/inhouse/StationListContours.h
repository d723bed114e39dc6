#pragma once
// FM contours for a list of stations taken from a CDBS station database
// (SQLite, read only): by facility id, by call sign or by application
// reference number. Every station's contour at one level and curve goes into
// a new contour group of the open FM job, and one line of a text report gives
// its call sign, status, facility, reference number, level, curve and the
// population inside it.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Contour;

namespace ModInHouseTools {

// The stations of one facility: one record per application that has an
// engineering row (its first), in the order the database holds them; one
// blank record (empty ID) when none has. The call sign is "Missing" when the
// facility table has no row for the id. Terrain source the one the
// contour options show (modPropagation::StoredTerrainCode). Throws std::runtime_error naming
// the table or value that could not be read.
std::vector<FMContourInfo> Inhouse_GetStationDataFromFID(std::int32_t facilityId, const QString& cdbsPath);

// Radials over terrain, distances to the record's level on its curve, and the
// contour outline when the radial at azimuth 1 has a distance; colour red.
// Returns the outline, or nullopt when there is none.
std::optional<Contour> RunContourSteps(FMContourInfo& record);

// "50", "10" or "90" for the curves F(50,50), F(50,10), F(50,90).
QString CurveText(int curve);

// The report's head lines and one record line; nullopt when a field reaches
// past the next field's column (the line would be misread).
QStringList ListReportHead();
std::optional<QString> ListReportLine(const QString& callSign, const QString& status, const QString& facilityId,
                                      const QString& arn, const QString& level, const QString& curve,
                                      const QString& population);
// The facility-id tool's ARN field: prefix in 5, "-", number in 11.
QString ArnField(const QString& filePrefix, const QString& appArn);
// The shortest text of a single-precision level, in the user's locale.
QString LevelText(float dBu);

// The first free group name "<report base name>_<n>", n from 1.
QString ListGroupName(const QString& reportPath, const QStringList& groupNames);

// The facility id a list line gives: its leading number rounded, 0 for none.
std::int32_t ListLineFacilityId(const QString& line);

struct ListRun {
    float dBu = 54;
    int curve = 0;           // 0 F(50,50), 1 F(50,10)
    QString listFile;
    QString cdbsPath;
    QString reportPath;
    std::function<void()> yield;  // lets windows repaint between stations
};

struct ListRunResult {
    QString group;           // empty when no group was made
    int listLines = 0;       // lines of the list read (the ARN tool's count)
    int recordsWritten = 0;
    int linesNotFitting = 0; // record lines whose fields did not fit their columns
    // Engineering rows whose power no study can use, each named ("KABC: vert_erp
    // '-5.5' is a negative power (kW)"): no contour, no report line.
    QStringList setAside;
};

// The three tools. Each makes its group (the ARN tool only when no report of
// that name exists yet), computes every station, writes the report whole and
// only then puts it in place. Throws std::runtime_error on a failure; the
// contours added before it stay in the group.
ListRunResult MakeContoursFromFIDList(const ListRun& run);
ListRunResult MakeContoursFromCallsignList(const ListRun& run);
ListRunResult MakeContoursFromARNList(const ListRun& run);

// The panel's "Run": asks for the report ("Save Analysis To:"), runs the
// chosen tool (0 facility ids, 1 call signs, 2 reference numbers) and closes
// with "done" or "<n> Records Processed", after naming in one box the rows
// whose power no study can use. Refused with a message when no FM job is open.
void Inhouse_MakeContoursFromList(int kind, float dBu, int curve, const QString& listFile, const QString& cdbsPath);

}  // namespace ModInHouseTools
