// The nighttime interference-free calculator: for a study point, a frequency
// and the AM station database, the stations that can put skywave
// interference on the point and the three nighttime root-sum-squares there
// (all contributions, 25 % and 50 % exclusion; 47 CFR 73.182(k)), in mV/m.
// Lazy: setting an input marks the list and the sums stale; reading
// computes what is stale. A getter answers -1 when no sum can be computed
// (no database, a table or column missing); Message() then says why.
#pragma once

#include "components/am/nif/AmNifStation.h"

#include <QString>

#include <cstdint>

namespace qvxAMNIF {

class NIF {
public:
    // Takes the caller's list as it stands (no reload) for the given point and frequency.
    void ManualLoad(const AmNifStationList& Stations, double lat, double lon, std::int16_t FreqkHz);
    double lat() const { return lat_; }
    void lat(double deg);
    double lon() const { return lon_; }
    void lon(double deg);
    AmNifStationList Stations();
    // The caller's list (for example with Include changed); the sums follow it.
    void Stations(const AmNifStationList& stations);
    double RSS50();
    double RSS25();
    double RSS0();
    std::int16_t FkHz() const { return freq_; }
    void FkHz(std::int16_t kHz);
    void UcompAMdb(const QString& path);
    // Why the last selection gave no list (for the caller to show); empty when it did.
    const QString& Message() const { return message_; }
    // When set, and the setting "AMNIF"/"StationDump" of the host program is
    // "1", every computation writes "StationTest2.csv" into this folder.
    void StationDumpFolder(const QString& folder) { dumpFolder_ = folder; }

private:
    bool InitStationList();
    bool EnsureSums();
    void Inputs();

    AmNifStationList list_;
    double lat_ = 34 + 2.0 / 60;
    double lon_ = -(84 + 19.0 / 60 + 9.0 / 3600);
    double rss50_ = 0, rss25_ = 0, rss0_ = 0;
    std::int16_t freq_ = 830;
    bool listStale_ = true;
    // Nothing summed yet: the first sums are asked of the list, whatever inputs were set.
    bool sumsStale_ = true;
    QString path_;
    QString message_;
    QString dumpFolder_;
    // The point and frequency of the list in hand, for the dump.
    double listLat_ = 0, listLon_ = 0, listFreq_ = 0;
};

// True when the host's setting "AMNIF"/"StationDump" is "1".
bool StationDumpWanted();

} // namespace qvxAMNIF
