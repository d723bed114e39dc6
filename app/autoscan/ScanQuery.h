// The station queries of the channel searches: the relation and status
// choices they copy from the job control panel, the WHERE conditions over
// fm_data in their four dialects, the per-scan indexed copy of fm_data the
// queries run on, and the reading of one station row.
//
// The conditions are written as the searches have always written them, with
// two translations for SQLite: every channel number and LIKE pattern is a
// bound value ("?"), and the Jet "*" wildcard is "%". Column texts that may be
// blank-padded (class, border code) are compared trimmed.
#pragma once

#include "app/allocation/FMStation.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <string>

namespace autoscan {

// The twelve panel choices a search copies when it starts (settings keys
// Pri, First, Second, Third, IFreq; LI, CP, AP, AD, VA, DE, ST).
struct StationChoices {
    bool Pri = true, First = true, Second = true, Third = true, IFreq = true;
    bool LI = true, CP = true, AP = true, AD = true, VA = true, DE = false, ST = true;
};
// The copy of the job control panel's current choices.
StationChoices CopyPanelChoices();

// The flat earth of 47 CFR 73.208(c), on which every scan measures its
// distances and bearings, as the separation rules do.
const GeoCalc& FlatEarth();
// The three choices read at the moment of use (Translators, LPFMs, TV Ch 6).
bool PanelXlators();
bool PanelLPFMs();
bool PanelTV6();

// A condition text with "?" placeholders and their values in order.
struct Where {
    QString text;
    QVariantList values;
};

// Which search the condition serves; they differ in the band term, the class
// filters, the order of the status terms and the vacant "U.N." term.
enum class WhereDialect {
    Separation,    // the separation AutoScan
    Contour,       // the NCE window's tests and commercial/NCE searches (modes 1, 2, 3)
    Line,          // the NCE window's line-method search (modes 1, 2, 4)
    Translator,    // the translator window's searches
};
// mode: 1 channels below 221, 2 channels above 220, anything else no band term.
Where BuildWhere(WhereDialect dialect, int channel, const StationChoices& choices, bool xlators, bool lpfms,
                 int mode = 0);

// The part of the condition that does not depend on the channel (classes,
// statuses, services): a search of many channels reads its stations once with
// it and takes each channel's related channels from them. Empty text when no
// relation is chosen (no station qualifies).
Where StationFilter(WhereDialect dialect, const StationChoices& choices, bool xlators, bool lpfms);

// The scan's view of fm_data: a temporary copy on the connection with an index
// on the channel, so a scan of many channels reads only related rows. The job
// file itself is never written. Made again for every scan.
inline constexpr const char* kScanTable = "temp.autoscan_fm";
// "SELECT ... FROM <table>" of the scan's view of an fm_data table: its
// columns, the class among them as fmrow::Class gives it, named fm_row_class as
// every reader of the computed class names it (the table's own station_class
// is the class as filed).
QString ScanRowsSql(const QString& table);
void PrepareScanTable(db::Database& job);

// "SELECT <columns> FROM <scan table> WHERE <condition>" with the values bound.
db::Statement PrepareStations(db::Database& job, const QString& columns, const Where& where);
inline constexpr const char* kStationColumns =
    "application_id, fac_callsign, station_channel, lat, lon, fm_row_class, intl_class, border_code";

// The hidden-station mark of the station table (Windows-1252 code 164).
QString HiddenMark();
// True when the call sign is Null or holds the hidden mark.
bool SkipHiddenOrUnnamed(const QVariant& callsign);

// The relation of a station's channel s to the proposed channel p: 0..3 for a
// difference of 0..3, 4 for 53 or 54, -1 for any other.
std::int16_t Relation(int p, int s);

// One fm_data row of a station query read into a cleared record (service
// "FM", position, channel, relation to `proposedChannel`, classes, border
// code, application id). Throws when a required field cannot be read.
void ReadStationRow(db::Statement& st, int proposedChannel, FMStation_Type& s);
// The same from the row's kStationColumns values, in order.
using StationValues = std::array<QVariant, 8>;
StationValues StationRowValues(db::Statement& st);
void ReadStationRow(const StationValues& v, int proposedChannel, FMStation_Type& s);

}  // namespace autoscan
