#include "tools/stationdb/StationSet.h"

#include "platform/tools/DatumShift.h"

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

std::int64_t NumberFromLmsId(const std::string& lmsId)
{
    // FNV-1a over the lower-case id, folded into the range.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : lmsId) {
        if (std::isspace(c))
            continue;
        h ^= static_cast<std::uint64_t>(std::tolower(c));
        h *= 1099511628211ull;
    }
    constexpr std::int64_t kLow = 10000000;
    constexpr std::int64_t kSpan = 100000001 - kLow;
    return kLow + static_cast<std::int64_t>(h % static_cast<std::uint64_t>(kSpan));
}

void ToNad27(StationSet& set, const Origin& from, double& lat, double& lonW)
{
    double lonE27 = -lonW;
    double lat27 = lat;
    if (!DatumShift::Instance().Nad83ToNad27(-lonW, lat, lonE27, lat27)) {
        set.unconverted.push_back({from, "position outside every NADCON grid, kept as given (NAD 83)"});
        return;
    }
    lat = lat27;
    lonW = -lonE27;
}

}  // namespace stationdb
