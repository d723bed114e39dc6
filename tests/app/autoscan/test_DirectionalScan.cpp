// The NCE contour AutoScan with a proposed contour that is not a circle and
// stations off the axes: each station's overlap is measured on the proposed
// radial that faces it, and only that radial gives the expected shares.
#include "AutoScanFixture.h"

#include "app/autoscan/NCEScan.h"

#include <map>

namespace directionalscan {

using namespace astest;
using namespace autoscan;

class DirectionalNCEScanTest : public AutoScanTest {
protected:
    // Every proposed contour row reaches 10 km, except two lobes: 50 km on
    // radials 30..44 (toward a station at 37 degrees) and 40 km on radials
    // 204..218 (toward one at 211 degrees). A pattern read mirrored
    // (360 - radial), from the station's side (the bearing not turned round)
    // or with north and east swapped (90 - radial) meets another lobe or none.
    static std::array<float, 360> Pattern()
    {
        std::array<float, 360> r{};
        r.fill(10);
        for (int a = 30; a <= 44; ++a)
            r[static_cast<std::size_t>(a)] = 50;
        for (int a = 204; a <= 218; ++a)
            r[static_cast<std::size_t>(a)] = 40;
        return r;
    }

    ScanContours Directional()
    {
        ScanContours c;
        c.contours = [](std::int32_t, const QString&, double, double, const std::vector<int>& curves,
                        const std::vector<float>&, std::vector<std::optional<std::array<float, 360>>>& d,
                        std::vector<std::shared_ptr<Contour>>& outlines) {
            d.assign(curves.size(), Pattern());
            outlines.assign(curves.size(), nullptr);
        };
        c.reach = [this](LINEAffectedStation_Type& a, const QString&) {
            const auto& r = reachKm.at(a.application_id);
            std::copy(r.begin(), r.end(), a.ContourDist.begin());
            return true;
        };
        return c;
    }

    // Station reach toward the site (km): protected, co-, first-,
    // second/third-adjacent interfering.
    std::map<int, std::array<float, 4>> reachKm;
};

TEST_F(DirectionalNCEScanTest, EachStationIsMeasuredOnTheProposedRadialThatFacesIt)
{
    // Both 80 km out, class A: neither holds the site (protected 40 km) nor
    // puts it inside an interfering contour (60 / 45 / 5 km).
    const Point ne = Place(80, 37), sw = Place(80, 211);
    AddFM(1, "KNE", 205, "A", ne);
    AddFM(2, "KSW", 214, "A", sw);
    reachKm[1] = {40, 60, 45, 5};
    reachKm[2] = {40, 60, 45, 5};
    ContourSearch s;
    s.job = &job;
    s.log = [](const std::string&) {};
    ContourScanHooks h;
    const NCEScanResult r = AutoScanContoursNCE(s, {kSiteLat, kSiteLon, 10.0, 300.0f, JobPath()}, Directional(), h);
    ASSERT_EQ(r.end, NCEScanEnd::Complete);
    ASSERT_EQ(r.stations.size(), 2u);
    // Each station's bearing is the one from it toward the site: the
    // bearing out from the site turned round, plus the meridians'
    // convergence (great-circle initial bearing on a sphere, within half a degree).
    auto towardSite = [](const Point& from) {
        const double f1 = Rad(from.lat), f2 = Rad(kSiteLat), dl = Rad(kSiteLon - from.lon);
        const double b = std::atan2(std::sin(dl) * std::cos(f2),
                                    std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl));
        return std::fmod(b * 180.0 / 3.14159265358979323846 + 360.0, 360.0);
    };
    for (const auto& a : r.stations) {
        const Point& at = a.application_id == 1 ? ne : sw;
        EXPECT_NEAR(a.bearing, towardSite(at), 0.5) << a.callsign;
        EXPECT_NEAR(a.distance, KmFromSite(at), 0.2) << a.callsign;
    }

    // Percent clear = 100 - overlap share, the overlap share of a gap
    // d - station reach - proposed reach below 0 being |gap| / proposed reach.
    // KNE faces the 50 km lobe:
    //   co-channel 205: (80 - 60 - 50) = -30 of 50 -> 40 %;
    //   first adjacent 204, 206: (80 - 45 - 50) = -15 -> 70 %;
    //   second and third 202, 203, 207, 208: its 5 km contour leaves a gap,
    //   and its protected 40 km one against the lobe (80 - 40 - 50) = -10 -> 80 %.
    // KSW faces the 40 km lobe:
    //   co-channel 214: (80 - 60 - 40) = -20 of 40 -> 50 %;
    //   first adjacent 213, 215: (80 - 45 - 40) = -5 -> 87.5 %;
    //   second and third 211, 212, 216, 217: the protected contour just
    //   touches (80 - 40 - 40 = 0) -> 100 %.
    // The distance the scan measures differs from 80 km by the stored
    // positions' rounding: a tenth of a per cent.
    // Channels no station is searched on (201, 209, 210, 218..220) are clear
    // without a share.
    const std::map<int, float> want{{202, 80}, {203, 80}, {204, 70},   {205, 40},  {206, 70},  {207, 80},
                                    {208, 80}, {211, 100}, {212, 100}, {213, 87.5}, {214, 50}, {215, 87.5},
                                    {216, 100}, {217, 100}};
    for (int channel = 201; channel <= 220; ++channel) {
        const auto w = want.find(channel);
        EXPECT_EQ(r.status[static_cast<std::size_t>(channel)], w == want.end() ? kClear : kUndecided) << channel;
        if (w != want.end()) {
            EXPECT_NEAR(r.pctClear[static_cast<std::size_t>(channel)], w->second, 0.6) << channel;
        }
    }
}

}  // namespace directionalscan
