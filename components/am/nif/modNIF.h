// Nighttime interference at a point from the AM station database: the
// station selection (every antenna system within 10 kHz that operates at
// night, with its path, skywave angles, peak radiation between them and its
// 10 % skywave contribution, 47 CFR 73.182 and 73.190), the root-sum-square
// sums with the 25 % and 50 % exclusions of 73.182(k), the station
// particulars and the optional station dump.
#pragma once

#include "components/am/field/DA.h"
#include "components/am/field/ND.h"
#include "components/am/nif/AmNifStation.h"
#include "components/am/records/AmRecords.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace db {
class Database;
}

namespace qvxAMNIF {

inline constexpr const char* kComponentTitle = "qvxAMNIF";

// Status name of a database status code ("A" gives "Application", "LICEN"
// "LICENSED"); codes compared exactly; an unknown code gives "".
QString GetStatus(const QString& code);

// A column value as the records carry it.
AmVariant ToAmVariant(const QVariant& value);

// What the peak search drives: a directional or a non-directional antenna.
class RadiationSource {
public:
    virtual ~RadiationSource() = default;
    virtual void SetElevation(double deg) = 0;
    // mV/m at 1 km toward the point at the current elevation.
    virtual double Field() = 0;
    virtual bool Valid() = 0;
    virtual std::string Reason() = 0;
};

// A directional array toward one azimuth: its augmented field when it has
// augmentations, else its standard field.
class DirectionalSource final : public RadiationSource {
public:
    DirectionalSource(qvxAMField::DA& da, double azimuth_deg);
    void SetElevation(double deg) override { da_.Elevation(deg); }
    double Field() override { return augmented_ ? da_.Eaug() : da_.Estd(); }
    bool Valid() override { return da_.Valid(); }
    std::string Reason() override { return da_.Reason(); }

private:
    qvxAMField::DA& da_;
    bool augmented_;
};

class NonDirectionalSource final : public RadiationSource {
public:
    explicit NonDirectionalSource(qvxAMField::ND& nd) : nd_(nd) {}
    void SetElevation(double deg) override { nd_.Elevation(deg); }
    double Field() override { return nd_.Etheo(); }
    bool Valid() override { return nd_.Valid(); }
    std::string Reason() override { return nd_.Reason(); }

private:
    qvxAMField::ND& nd_;
};

// Highest field from the lower to the upper of the two angles (degrees) in
// steps of 0.1 degree, the upper angle always tried; of equal fields the
// lowest elevation wins. False (results unwritten) when the source gives no
// valid field.
bool GetPeakRad(RadiationSource& source, double angle1_deg, double angle2_deg, double& peakElevation_deg,
                double& peakField);

// The towers and augmentations of one antenna system. False, with the
// reason, when it has no towers or a row is missing or unreadable.
bool InitAMAnt(db::Database& db, qint64 antSysId, AmTowerArray& towers, AmAugArray& augs, QString* reason = nullptr);

// Call sign, frequency, facility, class, country and comment of a station
// whose App_ID is set; Status receives the international status name. A
// station without an international row is taken as licensed when its
// domestic status is a licence.
void GetNIFStationInfo(AmNifStation_Type& station, db::Database& db, const QString& domesticStatusName);

struct Selection {
    AmNifStationList stations;  // sorted by Field10, largest first
    bool ok = false;            // false: the database could not be read (message says why)
    QString message;
};

// Every antenna system of an application within 10 kHz of freq_kHz whose
// hours are "U" or "N", seen from the study point.
Selection GetStations(const QString& path, std::int16_t freq_kHz, double lat_deg, double lon_deg);

// Sorts the list by Field10 (largest first, stable) and sums the included
// stations: rss0 all, rss25 and rss50 those not less than 25 % or 50 % of the
// RSS of the larger ones admitted before them (47 CFR 73.182(k)). Every
// station's RSS25_Inc and RSS50_Inc are written anew: RSS_Eligible |
// RSS_Selected when admitted to that sum, RSS_Ineligible when included but
// excluded by the rule, 0 when not included. A station without a value
// (Field10 NaN) is passed over like one not included. False for an infinite
// field.
bool GetNIF(AmNifStationList& stations, double& rss50, double& rss25, double& rss0);

// The station dump: study point, the three sums, and one line per station.
// 8-bit text, CRLF; written whole or not at all.
bool WriteStationDump(const QString& path, const AmNifStationList& stations, double lat_deg, double lon_deg,
                      double freq_kHz, double rss50, double rss25, double rss0, QString* reason = nullptr);

} // namespace qvxAMNIF
