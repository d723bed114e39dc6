// The translator contour AutoScan's job for its tests: three stations about
// the site whose contours, and the proposed station's, are given circles.
#pragma once

#include "tests/app/autoscan/AutoScanFixture.h"

#include "app/autoscan/ScanResults.h"
#include "app/autoscan/TranslatorScan.h"

#include <array>
#include <map>
#include <optional>

namespace astest {

inline std::shared_ptr<Contour> Circle(double lat, double lon, float km)
{
    std::array<float, 360> r{};
    r.fill(km);
    auto c = std::make_shared<Contour>();
    c->Create(360, r, lon, lat, kSiteLon, kSiteLat, GeoCalc(false));
    return c;
}

class TranslatorScanTest : public AutoScanTest {
protected:
    void SetUp() override
    {
        AutoScanTest::SetUp();
        // A B1 station 8 km east on 280, 53 and 54 channels from 227 and 226;
        // an A station 20 km north on 250 whose 30 km protected contour holds
        // the site; a hidden B station 5 km away on 240 that must never count.
        AddFM(1, "KIFB", 280, "B1", Place(8, 90));
        AddFM(2, "KINS", 250, "A", Place(20, 0));
        AddFM(3, QString(QChar(0x00A4)) + "KHID", 240, "B", Place(5, 180));
        stations = {{1, {Place(8, 90), 5}}, {2, {Place(20, 0), 30}}, {3, {Place(5, 180), 50}}};
    }

    std::map<int, std::pair<Point, float>> stations;   // id -> centre, protected radius
    std::map<float, float> proposedKm{{40, 20}, {54, 2}, {100, 1}, {34, 20}, {48, 2}, {94, 1}, {37, 20}, {51, 2}, {97, 1}};

    autoscan::ScanContours Fake()
    {
        autoscan::ScanContours c;
        c.contours = [this](std::int32_t key, const QString& path, double, double, const std::vector<int>&,
                            const std::vector<float>& levels, std::vector<std::optional<std::array<float, 360>>>& d,
                            std::vector<std::shared_ptr<Contour>>& out) {
            d.assign(levels.size(), std::nullopt);
            out.assign(levels.size(), nullptr);
            for (std::size_t i = 0; i < levels.size(); ++i) {
                if (path == JobPath()) {
                    const auto& [at, km] = stations.at(key);
                    out[i] = Circle(at.lat, at.lon, km);
                } else {
                    out[i] = Circle(kSiteLat, kSiteLon, proposedKm.at(levels[i]));
                }
            }
        };
        return c;
    }

    autoscan::TranslatorScanResult Run(const QString& power, autoscan::TranslatorLists& l, autoscan::ContourScanHooks h = {})
    {
        autoscan::ContourSearch s;
        s.job = &job;
        s.log = [](const std::string&) {};
        autoscan::TranslatorScanInput in{kSiteLat, kSiteLon, QStringLiteral("221-300"), power, QStringLiteral("100"),
                               QStringLiteral("400"), JobPath()};
        h.showResults = [&l](const autoscan::ChannelStatus& st, const autoscan::ChannelValues& v) { l = autoscan::ShowTranslatorResults(st, v, 221, 300); };
        return autoscan::AutoScanContours(s, in, Fake(), h);
    }
};

}  // namespace astest
