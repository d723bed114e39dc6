#pragma once
// The translator study: for one FM channel, the full-service, LPFM and
// translator stations on the channel and its first to third adjacent channels
// that a translator near the map centre must be studied against, each with its
// protected contour, collected in a new contour group of the job.
//
// The search and the contour records are built here; computing the contour
// distances, the station rule, the antenna patterns and the job's contour
// groups belong to the FM contour engine, reached through TranslatorStudyHost.

#include "platform/db/Database.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ModInHouseTools {

// Distance K (km) added to the map range within which a station of a class
// qualifies at relation r (0 co-channel, 1 first, 2 or 3 second/third
// adjacent); nullopt when it never qualifies.
std::optional<int> QualifyingDistance(const QString& stationClass, int relation);

// One station of the job a translator must be studied against.
struct TranslatorNeighbour {
    std::int32_t applicationId = 0;
    int relation = 0;       // |chan - station_channel|: 0 co-channel .. 3 third adjacent
    QString stationClass;   // trimmed; a null reads as ""
    double distanceKm = 0;  // from the centre, GeoCalc's local projection
};

// The search both the translator study and the translator job's contours
// use: FM, LPFM and translator services ("FM", "FL", "FX") licensed,
// permitted or on STA, or applied for when the station class is L1 (LPFM) or
// DX (translator), on chan-3..chan+3, closer to the centre than
// rangeKm + K(class, relation). A translator protects full-service FM, LPFM
// and other translator stations (47 CFR 74.1204); in the station data an
// LPFM station has the service "FL" and the class L1, so applications are
// matched on the class L1 ("FL" is never a class, and the table above has a
// distance only for L1 and DX). Stations are appended to `found`
// in query order; a database failure throws with those found so far kept.
// The centre is in decimal degrees, longitude east positive.
void FindTranslatorNeighbours(db::Database& job, int chan, double rangeKm, double centreLat, double centreLon,
                              std::vector<TranslatorNeighbour>& found);

// The keys of FindTranslatorNeighbours with the map range as rangeKm, in the
// order met; {-1} when none. A failing search keeps the keys found so far.
std::vector<std::int32_t> GetTranslatorShortKeys(db::Database& job, int chan, int mapRangeKm, double centreLat,
                                                 double centreLon);

// The fields of one protected contour that the study fills (the rest of the
// contour record is the engine's).
struct TranslatorContour {
    QString name;                 // contour name before MakeContourID
    std::int32_t applicationId = 0;
    double lat = 0, lon = 0;      // decimal degrees, north and EAST positive (the
                                  // table's positive-west lon negated on reading)
    QString stationClass;
    float dBu = 60;               // protected level
    std::int16_t chan = 0;
    std::int16_t stationRule = 4;
    std::int16_t tres = 1;
    std::int16_t numRads = 360;
    QString ant;                  // pattern number or "Omni"
    std::vector<float> apat;      // 360 relative field values when a pattern is read
    std::int16_t antRot = 0;
    float antHaat = 0, antAmsl = 0;
    float mERP = 0;
    std::int16_t curve = 0;       // F(50,50)
    QString adjacency = QStringLiteral("Unknown");
    std::int32_t color = 0;
    std::int16_t visible = -1;    // 11 rule error, 12 antenna pattern not found
    // A power of the row no study can use, named ("KBAD: horiz_erp '-5.5' is a
    // negative power (kW)"): the row makes no contour. Empty for a usable row.
    QString unusablePower;
};

// Settings the contour record takes (section "Contour").
struct ContourSettings {
    QString conTRes = QStringLiteral("1");
    QString conNumRads = QStringLiteral("360");
    QString conIDName = QStringLiteral("1");
    QString conIDChan = QStringLiteral("0");
    QString conIDStatus = QStringLiteral("0");
    QString conPatternDatabase;
};

// What the study needs of the contour engine and the job.
class TranslatorStudyHost {
public:
    virtual ~TranslatorStudyHost() = default;
    virtual std::int16_t StatusRule(std::int32_t applicationId) = 0;
    // 360 relative field values, element 0 -1 when the pattern is not in the file
    // (the pattern files' own reader unless a host knows better).
    virtual std::vector<float> GetAntPat(const QString& patternFile, std::int32_t patternNumber);
    virtual QString ApplicationStatus(std::int32_t applicationId) = 0;
    virtual QString DefaultPatternFile() = 0;  // "fcc.pat" in the data folder
    // Computes the distances to the contour level (terrain included).
    virtual void ComputeDistances(TranslatorContour& contour) = 0;
    // The names of the job's contour groups; adding a group puts it before "Deleted".
    virtual bool GroupExists(const QString& name) = 0;
    virtual void AddGroup(const QString& name) = 0;
    virtual void PutInGroup(const QString& group, const TranslatorContour& contour) = 0;
    virtual void ProcessEvents() {}
    // A station the study leaves out, named with its field, value and why.
    virtual void SetAside(const QString& named) { (void)named; }
};

// The contour record of one master-database row (the row of "SELECT *").
TranslatorContour ContourFromRow(db::Statement& row, std::int16_t rule, const ContourSettings& s,
                                 TranslatorStudyHost& host);

// Adjacency and colour by the channel difference (A: "CoCh" orange, "1st"
// cyan, "2nd"/"3rd" magenta; otherwise "Unknown" and 0).
void ClassifyByChannel(TranslatorContour& c, int chan);

// The first free group name "Chan<chan>_<n>".
QString NewGroupName(int chan, TranslatorStudyHost& host);

// The channels the FM contour manager's translator buttons study: "TX1" and
// "Affected" the job channel; "TXAll" every channel of its band segment (201
// to 220 below 221, else 221 to 300); "TX3" the job channel, up to three
// above and below, and 53 and 54 below and above, all within 201 to 300.
enum class TranslatorButton { TX1, TXAll, TX3, Affected };
std::vector<int> TranslatorChannels(TranslatorButton button, int jobChan);

// The whole study for one channel; returns the new group's name.
QString TranslatorStudy(db::Database& job, db::Database& master, int chan, int mapRangeKm, double centreLat,
                        double centreLon, const ContourSettings& settings, TranslatorStudyHost& host);

}  // namespace ModInHouseTools
