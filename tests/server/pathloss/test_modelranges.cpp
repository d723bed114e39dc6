// The path-loss server's readers of the Longley-Rice model's ranges: each expected text and
// each end is made from the model's own range, so these pass again in the build that moves
// the model's ranges (movedranges/) only when every reader reads the range from the model.
#include "PathLossFixture.h"

#include "platform/itm/itm.h"
#include "server/pathloss/CsvImport.h"

#include <gtest/gtest.h>

#include <charconv>

#ifndef ORBALYX_MODEL_RANGES_SUITE
#define ORBALYX_MODEL_RANGES_SUITE CsvImport
#endif

using namespace pathloss;

namespace {

// A bound as the program writes it in a refusal: the shortest text that reads back.
std::string Shown(double v)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A frequency, refractivity or dielectric constant the file's rules let pass but the model gives
// no loss for is refused by name when the line is queued, not left to make an empty grid; the
// ends of the model's ranges are queued. A frequency outside the model's is refused by the file's
// own check, which reads the same range.
TEST(ORBALYX_MODEL_RANGES_SUITE, GroundAndRefractivityTheModelRefusesAreNamedWhenQueued)
{
    const auto& ns = itm::kRefractivity_N;
    const auto& eps = itm::kPermittivity;
    const auto& mhz = itm::kFrequency_MHz;
    const std::string nsRefused =
        "The job's surface refractivity is not between " + Shown(ns.least) + " and " + Shown(ns.most) + " in line #";
    struct Case { std::string id; double freq, ns, eps; std::string said; };
    const Case cases[] = {
        {"LOWNS", 98.1, ns.least - 30, 15, nsRefused + "1"},
        {"LOWEPS", 98.3, 301, eps.least / 2, "The job's dielectric constant is not between " + Shown(eps.least) +
                                                 " and 100 in line #2"},
        {"ENDNS", 98.5, ns.least, 15, ""},
        {"TOPNS", 98.7, ns.most, 15, ""},
        {"OVERNS", 98.9, ns.most + 1, 15, "Invalid refractivity in Line #5 field #19"},
        {"ENDEPS", 99.1, 302, eps.least, ""},
        {"LOWMHZ", mhz.least - 1, 301, 15, "Frequency out of bounds in line #7 field #2"},
        {"ENDMHZ", mhz.least, 301, 15, ""},
        {"TOPMHZ", mhz.most, 301, 15, ""},
        {"OVERMHZ", mhz.most + 1, 301, 15, "Frequency out of bounds in line #10 field #2"},
    };
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "ground.csv";
    {
        std::ofstream out(csv);
        for (const Case& c : cases)
            out << c.id << "," << Shown(c.freq) << ",46.5,-121.5,2000,9,2,15,5,46.6,-121.4,46.4,-121.6,0,1,50,50,5,"
                << Shown(c.ns) << "," << Shown(c.eps) << ",0.005\n";
    }
    const ImportReport r = ImportCSVFile(csv, f.queue, f.output, f.Opener());
    std::vector<std::string> expected;
    int queued = 0;
    for (const Case& c : cases)
        if (c.said.empty())
            ++queued;
        else
            expected.push_back(c.said);
    EXPECT_EQ(LogLines(f.queue.parent_path() / "ground.log"), expected);
    EXPECT_EQ(r.queued, queued);
}

}  // namespace
