#include "components/mapdata/underlay/modTOPO.h"

#include <gtest/gtest.h>

TEST(TopoQuadNames, WorkedTable)
{
    struct Case {
        double lat, lon;
        const char *q, *k, *f, *g;
    };
    const Case cases[] = {
        {37.3, -122.3, "Q37122C3.tpq", "K37122A1.tpq", "F35120A1.tpq", "G37122A1.tpq"},
        {37.125, -122.0, "Q37122A1.tpq", "K37122A1.tpq", "F35120A1.tpq", "G37122A1.tpq"},
        {35.5, -97.5, "Q35097D4.tpq", "K35097A1.tpq", "F35095A1.tpq", "G35097A1.tpq"},
        {35.51, -97.49, "Q35097E4.tpq", "K35097E1.tpq", "F35095A1.tpq", "G35097A1.tpq"},
        {44.9, -89.9, "Q44089H8.tpq", "K44089E1.tpq", "F40085A1.tpq", "G44089A1.tpq"},
        {5.5, -66.2, "Q05066D2.tpq", "K05066A1.tpq", "F05065A1.tpq", "G05066A1.tpq"},
        {37.0, -122.125, "Q37122A1.tpq", "K37122A1.tpq", "F35120A1.tpq", "G37122A1.tpq"},
        {37.3, 122.3, "Q37122C3.tpq", "K37122A1.tpq", "F35120A1.tpq", "G37122A1.tpq"},
        {-33.3, 151.2, "Q-34151F2.tpq", "K-34151E1.tpq", "F-30150A1.tpq", "G-34151A1.tpq"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modTOPO::GetFKQfilename(QStringLiteral("Q"), c.lat, c.lon), QString::fromLatin1(c.q)) << c.lat;
        EXPECT_EQ(modTOPO::GetFKQfilename(QStringLiteral("K"), c.lat, c.lon), QString::fromLatin1(c.k)) << c.lat;
        EXPECT_EQ(modTOPO::GetFKQfilename(QStringLiteral("F"), c.lat, c.lon), QString::fromLatin1(c.f)) << c.lat;
        EXPECT_EQ(modTOPO::GetFKQfilename(QStringLiteral("G"), c.lat, c.lon), QString::fromLatin1(c.g)) << c.lat;
    }
    EXPECT_EQ(modTOPO::GetFKQfilename(QStringLiteral("X"), 37.3, -122.3), QString());
    EXPECT_EQ(modTOPO::GetQFileName(std::nan(""), 1.0), QString());
}
