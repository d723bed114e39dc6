#pragma once
// Layer 10 "Registered Towers": the FCC antenna structure registrations near
// the map centre from the work copy of the newest "_structure.rtr", filtered
// by status and height above ground, each with a symbol and a label; and the
// creation dates the structure databases carry.

#include <cstdint>
#include <memory>

#include <QString>

class DrawSurface;

namespace RegisteredTowers {

// mapRange_km is the job control panel's map range: the query box is at most
// that (and at most 200 km, at least 1 km) across, and never more than the
// view. sff = km per mm of the target.
void DrawASR(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km, double sff,
             double cntrLat, double cntrLon, double mapRange_km, bool ignoreFlag);

// Layer 11 "FCC Monitoring Stations" (table FCCMonSta of the same
// database): symbol and office name, without the overlap test.
void DrawFCCMonSta(DrawSurface& target, double mapWidth_km, double mapHeight_km, double sff, double cntrLat,
                   double cntrLon, bool ignoreFlag);

// The label of one structure: status prefix ("C_", "G_", "T_" or none) and
// the parts switched on, comma separated.
struct TowerRow {
    QString status;
    QString sId;
    QString height;     // as stored ("" when null)
    QString type;
    QString siteAmsl;   // as stored ("" when null)
};
struct LabelOptions {
    bool regNo = true, height = true, type = true, amsl = true;
};
QString TowerLabel(const QString& prefix, const TowerRow& row, const LabelOptions& options);

// creation_date of the first row of table "information": of a packed
// structure database (unpacked into a work copy first) or of a plain
// database. -9999 when the file is missing or holds no date. The value is a
// 32-bit number: today's dates (a date serial, yyyymmdd) do not fit 16 bits.
std::int32_t GetStructFileDate(const QString& packedPath);
std::int32_t GetMDBFileDate(const QString& path);

}  // namespace RegisteredTowers
