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

// The skeleton both contour AutoScans (NCE and translator) run: the site and
// channel block set, the status line kept, Cancel asked between steps, the
// stations' contours one station at a time, the last pass over the channels
// and the results shown and offered. What differs between the services (the
// stations searched, the contours and how one station bears on one channel)
// the scan passes in as values and steps.
class ContourScanRun {
public:
    // `statusText` receives each status line; `cancelText` is said when the
    // user cancels (none: the line stays as it was).
    ContourScanRun(const ContourScanHooks& hooks, QString& statusText, QString cancelText = {});

    // The channel block, the proposed site (NAD-83 degrees) and classes, and
    // "Initializing".
    void Start(ContourSearch& s, int firstChannel, int lastChannel, double lat, double lon, std::int16_t cls,
               std::int16_t intlCls);
    void Status(const QString& text);
    // True once the user has cancelled; says so as the rule gives.
    bool Cancelled();
    void Yield() { YieldTo(hooks_); }

    // One step a station, Cancel asked before each and the window kept
    // alive after it; `statusOf` (optional) gives the status line of station
    // i (0-based) of n. False when the user cancelled.
    bool EachStation(std::size_t n, const std::function<QString(std::size_t i, std::size_t n)>& statusOf,
                     const std::function<void(std::size_t i)>& step);

    // The last pass: each channel first..last still `open` takes the smallest
    // share clear (percent) over the n stations, 100 where none bears on it;
    // `share` gives station i's share on a channel, nullopt where that station
    // does not bear on it. The window is kept alive and Cancel asked after
    // each station that bears on the channel. False when the user cancelled.
    bool SmallestShareClear(int first, int last, const std::function<bool(int channel)>& open,
                            const std::function<QString(int channel)>& statusOf, std::size_t n,
                            const std::function<std::optional<float>(std::size_t i, int channel)>& share,
                            ChannelValues& values);

    // The results shown and the report offered, while the scratch database
    // still exists.
    void Finish(const ChannelStatus& status, const ChannelValues& values, const QString& scratchDbPath,
                const std::vector<std::string>& notes);

private:
    const ContourScanHooks& hooks_;
    QString& statusText_;
    QString cancelText_;
};

}  // namespace autoscan
