/*
 * Checks that the AM records keep their fixed layout and that AmVariant converts or refuses as its
 * callers expect. The record tests write through a named member and read back through Fields(), so
 * a list put in another order fails here even though the members still hold the right values. The
 * conversion test then separates an empty variant, which counts as 0, from a null, which throws.
 */
#include "components/am/records/AmRecords.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AmRecords, FieldsStandInTheirFixedOrder)
{
    AmFacility_Type fac;
    fac.facility_id = AmVariant::FromInt32(123);
    fac.fac_status = AmVariant::FromText("LICEN");
    EXPECT_EQ(fac.Fields()[7]->ToDouble(), 123);   // facility_id before fac_status
    EXPECT_EQ(fac.Fields()[8]->ToText(), "LICEN");

    AmAntSys_Type sys;
    sys.hours_operation = AmVariant::FromText("U");
    sys.dLat = AmVariant::FromDouble(41.5);
    // 305.5, like the other fractions here, is exact in single precision, so the plain equality
    // after widening to double holds.
    sys.rms_Theoretical = AmVariant::FromSingle(305.5f);
    EXPECT_EQ(sys.Fields()[10]->ToText(), "U");
    EXPECT_EQ(sys.Fields()[11]->ToDouble(), 41.5);
    EXPECT_EQ(sys.Fields()[23]->ToDouble(), 305.5);

    AmTower_Type twr;
    twr.tower_num = AmVariant::FromInt16(2);
    twr.topload_apparent_hgt = AmVariant::FromSingle(12.5f);
    EXPECT_EQ(twr.Fields()[10]->ToInt16(), 2);
    EXPECT_EQ(twr.Fields()[12]->ToDouble(), 12.5);

    AmAug_Type aug;
    aug.span_deg = AmVariant::FromSingle(30);
    EXPECT_EQ(aug.Fields()[2]->ToDouble(), 30);
}

TEST(AmRecords, VariantConversions)
{
    struct Case { AmVariant v; double asDouble; };
    // True reads as -1, not 1, and blanks around a number in a text are ignored.
    const Case cases[] = {
        {AmVariant{}, 0},
        {AmVariant::FromInt16(-7), -7},
        {AmVariant::FromBool(true), -1},
        {AmVariant::FromSingle(0.25f), 0.25},
        {AmVariant::FromText(" 12.5 "), 12.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.ToDouble(), c.asDouble);
    // A null column and a text that is no number hold no value.
    EXPECT_THROW(AmVariant::MakeNull().ToDouble(), std::invalid_argument);
    EXPECT_THROW(AmVariant::FromText("N").ToDouble(), std::invalid_argument);
    // 40000 is above the 16-bit limit of 32767 and must throw instead of wrapping to -25536.
    EXPECT_THROW(AmVariant::FromInt32(40000).ToInt16(), std::overflow_error);
    // A loaded null stays null, distinct from an empty field.
    EXPECT_NE(AmVariant::MakeNull(), AmVariant{});
}

TEST(AmRecords, PatternAzimuthsRunInFiveDegreeSteps)
{
    // The steps stop at 355 because 360 would repeat the bearing 0.
    const AmPattern_Type p = AmPattern_Type::WithAzimuths();
    EXPECT_EQ(p.Az.front(), 0);
    EXPECT_EQ(p.Az[1], 5);
    EXPECT_EQ(p.Az.back(), 355);
}
