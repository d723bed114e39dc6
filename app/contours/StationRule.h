// Station-rule classification of a station of a job database: under which
// allocation rule its contours are drawn (47 CFR 73.215 or 73.207, NCE, low
// power, translator, vacancy/allotment, Mexican or Canadian border records,
// TV channel 6, AM), and small look-ups in a station record the contour
// engine shares.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct StationRecord;

// The rule code of the station's row: fm_data first, then tv6_data (70), then
// am_data (80); -1 when none holds it. omniDefault turns an undecided FM row
// (0) into 4. 0 in TV mode and after an error in the row (reported).
std::int16_t Status_Rule(const StationRecord& station, bool omniDefault);
// The words of a rule code ("215 directional", ..., "Undefined").
QString GetStationRuleText(int code);

// True when tv6_data of the database holds the key (false after an error,
// reported). A request's steps read the same from its record (InTV6).
bool IsTV6ByKey(std::int32_t key, const QString& dbPath);
// station_channel of the station's fm_data row; none when there is no row or
// the channel is NULL (a value of the file, which the request's own check
// names: see SetAsideFromContours).
std::optional<std::int16_t> GetChannelByKey(const StationRecord& station);

// The first value of the station's row that no contour can be drawn from: a
// channel outside the FM band or none, a place off the earth or none, no
// status, a power no study can use (negative, or a text that is no number).
// "KBAD: station_channel NULL is not an FM channel (...)"; empty when
// the row serves (and for a station no table holds, which the rule code tells).
QString UnusableStationValue(const StationRecord& station);
// True when the station's row holds such a value: the station is set aside
// from the request, named to the user as a want of data (not the error trap)
// and in the error log. `procedure` names the caller in the log.
bool SetAsideFromContours(const StationRecord& station, const char* procedure);
// The same for a scan, which reads many stations: the station is left out and
// logged only (no message a station).
bool SetAsideFromScan(const StationRecord& station, const char* procedure);
// fm_dom_status of the station's fm_data row; empty when there is none.
QString GetApplicationStatus(const StationRecord& station);
