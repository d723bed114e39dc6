// The separation AutoScan's job for its tests: stations about the site on
// channels and classes whose clearances are worked from the published tables
// of 47 CFR 73.207(b) and the distance of 73.208(c).
#pragma once

#include "tests/app/autoscan/AutoScanFixture.h"

#include "app/autoscan/SepScan.h"

#include <array>
#include <map>

namespace astest {

// 47 CFR 73.207(b)(1) Table 1, proposed class A against the class; columns
// co-channel, 200 kHz, 400 kHz, 600 kHz, 10.6/10.8 MHz.
inline const std::map<QString, std::array<int, 5>> kTable1A = {
    {"A", {115, 72, 31, 31, 10}}, {"B", {178, 113, 69, 69, 15}}, {"C2", {166, 106, 55, 55, 15}},
    {"C1", {200, 133, 75, 75, 22}}, {"C", {226, 165, 95, 95, 29}}};
// 73.207(b)(2) Table 2 (Canada), A to B.
inline const std::array<int, 5> kCanadaAtoB = {210, 137, 78, 69, 15};

inline int RelationOf(int p, int s)
{
    const int d = std::abs(p - s);
    return d <= 3 ? d : (d == 53 || d == 54) ? 4 : -1;
}

struct Expect {
    Point at;
    int channel;
    std::array<int, 5> seps;
};

class SepScanTest : public AutoScanTest {
protected:
    void BuildFixture()
    {
        AddFM(1, "KCOC", 250, "B", Place(150, 10));
        AddFM(2, "KFIR", 251, "C2", Place(90, 100));
        AddFM(3, "KSEC", 252, "A", Place(40, 200));
        AddFM(4, "KIFS", 280, "C1", Place(12, 300));
        AddFM(5, QString(QChar(0x00A4)) + "KHID", 250, "C", Place(5, 45));
        // Across the border and deleted: counts whatever the status choices.
        AddFM(6, "CBXX", 249, "B", Place(200, 0), "DEL", "A", "B");
        // Deleted at home: not counted while "Deleted" is not chosen.
        AddFM(7, "KDEL", 250, "C", Place(3, 90), "DEL");
        counted = {{Place(150, 10), 250, kTable1A.at("B")},
                   {Place(90, 100), 251, kTable1A.at("C2")},
                   {Place(40, 200), 252, kTable1A.at("A")},
                   {Place(12, 300), 280, kTable1A.at("C1")},
                   {Place(200, 0), 249, kCanadaAtoB}};
    }
    double Worked(int channel) const
    {
        double m = 350;
        for (const auto& e : counted) {
            const int r = RelationOf(channel, e.channel);
            if (r < 0)
                continue;
            m = std::min(m, KmFromSite(e.at) - e.seps[static_cast<std::size_t>(r)]);
        }
        return m;
    }
    autoscan::SepScanInput Input() const
    {
        autoscan::SepScanInput in;
        in.lat = kSiteLat;
        in.lon = kSiteLon;
        in.cls = 4;   // A
        in.intlCls = -1;
        in.analysisFlags = [] { return 1; };
        return in;
    }
    std::vector<Expect> counted;
};

}  // namespace astest
