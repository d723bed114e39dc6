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

// Pairs from two FCC records of one tower: the FM station's site in NAD 27
// as filed (FM Query, Florida, December 2016, whole seconds) and its TV
// neighbour's in NAD 83 (the 2015 TV baseline, to a millionth of a degree),
// both shipped in data/stations. Each pair is one place, in Florida, far from
// the grid's published example.
TEST(GeoPlace, SameTowerFccRecordsAreOnePlaceInEitherDatum)
{
    constexpr double kSecond = 1.0 / 3600.0;
    const struct Case {
        const char* tower;
        double lat27, lonW27;  // FM record, NAD 27
        double lat83, lonW83;  // TV record, NAD 83
    } cases[] = {
        {"WUFT-FM / WUFT", 29 + 42 / 60.0 + 34 * kSecond, 82 + 23 / 60.0 + 40 * kSecond, 29.709689, 82.394274},
        {"WJCT-FM / WJCT", 30 + 16 / 60.0 + 51 * kSecond, 81 + 34 / 60.0 + 12 * kSecond, 30.281074, 81.569813},
        {"WLRN-FM / WLRN-TV", 25 + 58 / 60.0 + 46 * kSecond, 80 + 11 / 60.0 + 46 * kSecond, 25.979814, 80.195881},
        {"WINK-FM / WINK-TV", 26 + 48 / 60.0 + 1 * kSecond, 81 + 45 / 60.0 + 48 * kSecond, 26.800621, 81.763138},
    };
    // 0.1 m in degrees of latitude and, at these latitudes, of longitude.
    constexpr double kLat01m = 0.1 / 111000.0, kLon01m = 0.1 / 99000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tower);
        const std::optional<GeoPlace> p83 = GeoPlace::Nad27(c.lat27, -c.lonW27).In(Datum::NAD83);
        ASSERT_TRUE(p83);
        EXPECT_NEAR(p83->Lat(), c.lat83, kLat01m);
        EXPECT_NEAR(p83->Lon(), -c.lonW83, kLon01m);
        const std::optional<GeoPlace> p27 = GeoPlace::Nad83(c.lat83, -c.lonW83).In(Datum::NAD27);
        ASSERT_TRUE(p27);
        EXPECT_NEAR(p27->Lat(), c.lat27, kLat01m);
        EXPECT_NEAR(p27->Lon(), -c.lonW27, kLon01m);
    }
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

// The datum a stored or shown text names: only "NAD-27" names NAD 27, every other text the map's own
// NAD 83, whichever way a caller asks; each datum's text names it again.
TEST(GeoPlace, ADatumTextNamesNad27OnlyAsWrittenAndEveryOtherTextNad83)
{
    struct Case {
        const char* text;
        Datum datum;
    };
    const Case cases[] = {
        {"NAD-27", Datum::NAD27}, {"NAD-83", Datum::NAD83}, {"", Datum::NAD83},
        {"nad-27", Datum::NAD83}, {"NAD 27", Datum::NAD83}, {"WGS-84", Datum::NAD83},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatumNamed(QString::fromLatin1(c.text)), c.datum) << c.text;
    for (const Datum d : {Datum::NAD27, Datum::NAD83})
        EXPECT_EQ(DatumNamed(DatumText(d)), d);
    EXPECT_EQ(DatumText(Datum::NAD27), QStringLiteral("NAD-27"));
    EXPECT_EQ(DatumText(Datum::NAD83), QStringLiteral("NAD-83"));
}
