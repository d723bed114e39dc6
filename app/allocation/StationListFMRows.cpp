#include "app/allocation/StationListFMRows.h"

#include "app/core/modErrorTrap.h"

#include <algorithm>
#include <cstring>

namespace modStationList::fmlist {

std::string Trimmed(std::string text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
        return QString::fromStdString(text).trimmed().toStdString();
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto end = std::find_if_not(text.rbegin(), text.rend(), space).base();
    text.erase(end, text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    return text;
}

void SetMeasure(FMStation_Type& s, const source::Measure& m)
{
    s.target_bearing = m.bearing;
    s.target_distance = m.distance_km;
    s.offset_up = m.north_km;
    s.offset_right = m.west_km;
}

void AddRow(stationlist::TableAppender& table, const FMStation_Type& s)
{
    table.AddNew();
    try {
        stationlist::FMStationToDBRec(s, table);
    } catch (...) {
        bool ask = false;  // logged; the row keeps the columns written before
        modErrorTrap::ErrTrap("frmDispJobControl:FMStationToDBRec:1", ask, std::current_exception());
    }
    table.Update();
}

void RemeasureImage(char* image, const FMKept& k, const source::Measure& m)
{
    using W = stationlist::FMRowWriter;
    const auto put = [&](int value, auto v) {
        std::memcpy(image + k.at[static_cast<std::size_t>(value)], &v, sizeof v);
    };
    const double clearance207 = m.distance_km - k.radius207;
    const double clearance215 = m.distance_km - k.radius215;
    put(W::kMeasureDistance, m.distance_km);
    put(W::kMeasureBearing, static_cast<std::int64_t>(m.bearing));
    put(W::kMeasureUp, m.north_km);
    put(W::kMeasureRight, m.west_km);
    put(W::kMeasureClearance207, clearance207);
    put(W::kMeasureClearance215, clearance215);
    if (k.states) {
        put(W::kMeasureClear207, static_cast<std::int64_t>(stationlist::ClearanceState(clearance207)));
        put(W::kMeasureClear215, static_cast<std::int64_t>(stationlist::ClearanceState(clearance215)));
    }
}

void SetClearances(FMStation_Type& s)
{
    s.target_clearance_207 = s.target_distance - s.radius_207;
    s.clear_207 = stationlist::ClearanceState(s.target_clearance_207);
    s.target_clearance_215 = s.target_distance - s.radius_215;
    s.clear_215 = stationlist::ClearanceState(s.target_clearance_215);
}

}  // namespace modStationList::fmlist
