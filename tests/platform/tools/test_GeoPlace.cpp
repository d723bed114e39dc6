#include "platform/tools/GeoPlace.h"

#include <gtest/gtest.h>

namespace {

// The example given with the NADCON conus grid (data/nadcon/README.md):
// 46.0656290 N, 120.0669370 W in NAD 27 is 46.0654821 N, 120.0680908 W in
// NAD 83, printed to seven decimals.
const GeoPlace kExample27 = GeoPlace::Nad27(46.0656290, -120.0669370);
constexpr double kLat83 = 46.0654821, kLon83 = -120.0680908;

TEST(GeoPlace, APlaceAskedForTheOtherDatumIsThePublishedPairEitherWay)
{
    const std::optional<GeoPlace> p83 = kExample27.In(Datum::NAD83);
    ASSERT_TRUE(p83);
    EXPECT_EQ(p83->GetDatum(), Datum::NAD83);
    EXPECT_NEAR(p83->Lat(), kLat83, 5e-8);
    EXPECT_NEAR(p83->Lon(), kLon83, 5e-8);

    const GeoPlace back = GeoPlace::Nad83(kLat83, kLon83).ToNad27();
    EXPECT_EQ(back.GetDatum(), Datum::NAD27);
    EXPECT_NEAR(back.Lat(), kExample27.Lat(), 5e-8);
    EXPECT_NEAR(back.Lon(), kExample27.Lon(), 5e-8);
}

// Asked for the datum it is in, a place is itself, to the last bit: a road
// that asks twice shifts nothing twice.
TEST(GeoPlace, APlaceAskedForItsOwnDatumIsUnchanged)
{
    for (const GeoPlace& p : {kExample27, GeoPlace::Nad83(32.328056, -88.691944)}) {
        EXPECT_EQ(p.InOrAsIs(p.GetDatum()), p);
        const GeoPlace there = p.InOrAsIs(p.GetDatum() == Datum::NAD27 ? Datum::NAD83 : Datum::NAD27);
        EXPECT_EQ(there.ToNad83().ToNad83(), there.ToNad83());
        EXPECT_NE(there.Lon(), p.Lon());
    }
}

TEST(GeoPlace, OutsideEveryGridThereIsNoShiftAndTheFiguresStay)
{
    const GeoPlace atSea = GeoPlace::Nad27(35.0, -40.0);
    EXPECT_FALSE(atSea.In(Datum::NAD83));
    const GeoPlace kept = atSea.ToNad83();
    EXPECT_EQ(kept.GetDatum(), Datum::NAD83);
    EXPECT_EQ(kept.Lat(), 35.0);
    EXPECT_EQ(kept.Lon(), -40.0);
}

}  // namespace
