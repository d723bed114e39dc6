// Station-rule classification of a station of a job database: under which
// allocation rule its contours are drawn (47 CFR 73.215 or 73.207, NCE, low
// power, translator, vacancy/allotment, Mexican or Canadian border records,
// TV channel 6, AM), and small key look-ups the contour engine shares.
#pragma once

#include <QString>

#include <cstdint>

struct StationRecord;

// The rule code of the key's row: fm_data first, then tv6_data (70), then
// am_data (80); -1 when none holds it. An empty path reads the open job's
// database. omniDefault turns an undecided FM row (0) into 4. 0 in TV mode and
// after a database error (reported).
std::int16_t Status_Rule(std::int32_t key, const QString& dbPath, bool omniDefault);
// The same for a station already read (no database is read again).
std::int16_t Status_Rule(const StationRecord& station, bool omniDefault);
// The words of a rule code ("215 directional", ..., "Undefined").
QString GetStationRuleText(int code);

// True when tv6_data of the database holds the key (false after an error).
bool IsTV6ByKey(std::int32_t key, const QString& dbPath);
// station_channel of the key's fm_data row; 0 when there is none.
std::int16_t GetChannelByKey(std::int32_t key, const QString& dbPath);
std::int16_t GetChannelByKey(const StationRecord& station);
// fm_dom_status of the key's fm_data row; empty when there is none.
QString GetApplicationStatus(std::int32_t key, const QString& dbPath);
QString GetApplicationStatus(const StationRecord& station);
