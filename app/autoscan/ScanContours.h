// What the contour AutoScans need of the FM contour engine, behind one small
// service table so the engines can be run over given contours in tests, and
// the scratch job database that carries the proposed station to the engine
// and to the report.
#pragma once

#include "app/autoscan/ShortStations.h"
#include "app/core/Contour.h"

#include <QString>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ProcessingProgress;

namespace autoscan {

struct ScanContours {
    // The contours of station `key` of the database for each (curve, level):
    // 360 distances (km, one per whole degree of bearing) and the outline in
    // the plane about the origin; nullopt / nullptr where it could not be
    // computed.
    std::function<void(std::int32_t key, const QString& dbPath, double originLat, double originLon,
                       const std::vector<int>& curves, const std::vector<float>& levels,
                       std::vector<std::optional<std::array<float, 360>>>& distances,
                       std::vector<std::shared_ptr<Contour>>& outlines)>
        contours;
    // How far the station's contours (ContourLevel / ContourCurve) reach toward
    // the site along its bearing; fills ContourDist, AntAMSL, RadialERP and
    // RadialHAAT. False when the reach could not be computed.
    std::function<bool(LINEAffectedStation_Type& station, const QString& jobDbPath)> reach;
};

// The program's FM contour engine (GetContourInfoForAutoscan,
// LINEGetContourInfoForAutoscan).
ScanContours ProgramContours();

// The proposed station's one fm_data row in a scratch job database.
struct ProposedRow {
    double lat = 0, lon = 0;          // degrees, east positive
    double erp_kW = 0;
    bool setVertErp = true;           // the translator row leaves vert_erp empty
    QString stationClass;
    std::optional<int> antennaId;     // empty: column left Null
    double amsl_m = 0;
    double haat_m = 0;
    int channel = 201;
};

// A private job database made for one scan in its own temporary folder (under
// the program's work folder), removed with the object on every way out.
class ScratchJobDb {
public:
    // Creates the database with the job schema and writes the row; throws
    // when it cannot.
    explicit ScratchJobDb(const ProposedRow& row);
    const QString& path() const { return path_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

// The hooks a running contour scan reports to; every member is optional.
struct ContourScanHooks {
    ProcessingProgress* progress = nullptr;        // status line and yields
    std::function<bool()> cancelled;               // tested between steps
    std::function<void(const ChannelStatus&, const ChannelValues&)> showResults;
    // The report offer, while the scratch database still exists; `notes`
    // names the stations the scan had to judge without a contour.
    std::function<void(const QString& scratchDbPath, const std::vector<std::string>& notes)> saveReport;
};

// Shows a status text and yields (when there is a progress target).
void ShowStatus(const ContourScanHooks& h, const QString& text);
void YieldTo(const ContourScanHooks& h);
bool Cancelled(const ContourScanHooks& h);

}  // namespace autoscan
