// Distance to the contour on each one-degree radial, and the radial helpers:
// the eight-radial smoothing of the radial terrain, the completion of a
// contour given on some azimuths only, and the refresh of records of the
// older file layout.
#pragma once

#include "app/contours/FMContourInfo.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Computes records 1..count (records[0..count-1]). Each record whose Visible
// is not a fixed-distance code gets either a full Dist_to_Cont (km) or
// Visible 10 with Dist_to_Cont untouched: 10 when its terrain cannot be had,
// when its radial count is 7 or less, or when the curves cannot answer on a
// radial. With terrainFlag the radial terrain is computed first. Mexican
// protected contours (rules 40-49, or the job centre under the Mexican
// proposed kind) are circles by class. The contour kind is the one given, or
// the engine's.
void GCI_DistToContour(int count, bool terrainFlag, std::vector<FMContourInfo>& records);
void GCI_DistToContour(int count, bool terrainFlag, std::vector<FMContourInfo>& records, int contourKind);
// One record: the step of the processing runner's "ProcessFMContours".
void Proc_DistToContour(bool terrainFlag, FMContourInfo& record);
void Proc_DistToContour(bool terrainFlag, FMContourInfo& record, int contourKind);

// GCI_DistToContour for all the records, spread over worker threads: built
// on the UI thread (the settings, the cache look-ups, the records that need
// no terrain), RunUnit for every unit on any thread (radial terrain and
// distances, one unit per site: records asking for the very same radials
// share them), Finish on the UI thread again (cache writes, notices, error
// reports). The records come out as GCI_DistToContour leaves them. Available
// only with the program's own terrain services (their split forms); with a
// stand-in the caller computes on its own thread.
class ConcurrentContours {
public:
    ConcurrentContours(std::vector<FMContourInfo>& records, bool terrainFlag);
    ConcurrentContours(std::vector<FMContourInfo>& records, bool terrainFlag, int contourKind);
    ~ConcurrentContours();
    ConcurrentContours(const ConcurrentContours&) = delete;
    ConcurrentContours& operator=(const ConcurrentContours&) = delete;

    bool Available() const { return available_; }
    int Units() const { return static_cast<int>(groups_.size()); }
    // The name of the first record of a unit (0-based), for the display.
    QString UnitName(int unit) const;
    // Thread-safe for different units; each unit runs once.
    void RunUnit(int unit);
    // False (and nothing finished) unless every unit ran.
    bool Finish();

private:
    struct Group;
    std::vector<FMContourInfo>& records_;
    bool terrainFlag_ = false;
    bool available_ = false;
    int kind_ = 0;
    std::function<void(const std::array<float, 360>&, int, double, int, float, const std::array<float, 360>&,
                       std::array<float, 360>&)>
        distances_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::atomic<int> ran_{0};
};

// Keeps the radials at 0, 45, ..., 315 degrees and lays the others on the
// straight line between their two neighbours of those eight (single precision,
// each step added to the value just written).
void GCI_MexicanizeRadials(std::array<float, 360>& radialTerrain);

// The radius (km) of a Mexican protected circle by class; 92 and false for a
// class the table does not list.
float MexicanCircleKm(const QString& stnClass, bool* listed = nullptr);

// Completes a contour given on some azimuths (values of 0 or more; below 0 =
// no value) by straight lines between the nearest given azimuths, round
// through north. Given values never change.
void DistNtoDist360(std::array<float, 360>& dist);
// Fills the azimuths strictly between the given azimuths a < b.
void FillIn(std::array<float, 360>& dist, int a, int b);

// A record of the older file layout made current: copied field by field
// (numRads capped at 360), then, unless it is a fixed-distance contour, its
// radial terrain and distances computed again.
void UpdateContourStation(FMContourInfo& old, FMContourInfo& target);
