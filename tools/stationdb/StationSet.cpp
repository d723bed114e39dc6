/*
 * Keeps the counts of rows read and skipped, derives application numbers for records that come
 * without one, spreads facility types between records of one facility, and moves positions to NAD
 * 27. The derived numbers rest on their arguments alone, not on reading order. FillFacilityTypes
 * searches the whole FM list, so it belongs after the stations are gathered.
 */
#include "tools/stationdb/StationSet.h"

#include "platform/tools/GeoPlace.h"

#include <cctype>

namespace stationdb {

void StationSet::CountRead(const std::string& table, long n)
{
    for (auto& [name, count] : read)
        if (name == table) {
            count += n;
            return;
        }
    read.emplace_back(table, n);
}

void StationSet::CountSkipped(const std::string& what)
{
    for (auto& [name, count] : skipped)
        if (name == what) {
            ++count;
            return;
        }
    skipped.emplace_back(what, 1);
}

namespace {

// FNV-1a over the lower-case id, folded into low .. below - 1.
std::int64_t hashInto(const std::string& lmsId, std::int64_t low, std::int64_t below)
{
    std::uint64_t h = 1469598103934665603ull;
    // Case and white space do not count: "AB 1" and "ab1" give the same number.
    for (unsigned char c : lmsId) {
        if (std::isspace(c))
            continue;
        h ^= static_cast<std::uint64_t>(std::tolower(c));
        h *= 1099511628211ull;
    }
    return low + static_cast<std::int64_t>(h % static_cast<std::uint64_t>(below - low));
}

}  // namespace

std::int64_t NumberFromLmsId(const std::string& lmsId) { return hashInto(lmsId, 10000000, 100000001); }

std::int64_t AMNumberFromLmsId(const std::string& lmsId) { return hashInto(lmsId, 10000000, 20000000); }

void FillFacilityTypes(StationSet& set)
{
    std::map<std::int64_t, QString> byFacility;
    // Two passes, so that a type found late in the list reaches a station before it; emplace keeps
    // the first type where records of one facility disagree.
    for (const FMStation& s : set.fm)
        if (s.facilityId && !s.facType.isEmpty())
            byFacility.emplace(*s.facilityId, s.facType);
    for (FMStation& s : set.fm)
        if (s.facType.isEmpty() && s.facilityId)
            if (const auto it = byFacility.find(*s.facilityId); it != byFacility.end())
                s.facType = it->second;
}

std::optional<std::int64_t> DtsSiteApplicationId(std::int64_t facilityId, std::int64_t site)
{
    constexpr std::int64_t kBase = 80000000, kTop = 100000000;
    // The facility must be below 2,000,000: 1,999,999 with site 9 gives 99,999,999, and 12345 with
    // site 3 gives 80,123,453.
    if (site < 1 || site > 9 || facilityId < 0 || facilityId >= (kTop - kBase) / 10)
        return std::nullopt;
    return kBase + facilityId * 10 + site;
}

void ToNad27(StationSet& set, const Origin& from, double& lat, double& lonW)
{
    // GeoPlace is given longitude east positive, hence the sign change here and again on the way
    // out.
    const auto p27 = GeoPlace::Nad83(lat, -lonW).In(Datum::NAD27);
    if (!p27) {
        set.unconverted.push_back({from, "position outside every NADCON grid, kept as given (NAD 83)"});
        return;
    }
    lat = p27->Lat();
    lonW = -p27->Lon();
}

}  // namespace stationdb
