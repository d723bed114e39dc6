#include "app/allocation/ContourLevels.h"
#include "app/core/modLookupTables.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace contourlevels;

TEST(ContourLevels, ProtectedByClassAndChannel)
{
    // 47 CFR 73.215(a)(1): 54 dBu class B, 57 dBu class B1, 60 dBu the other
    // classes; 47 CFR 73.509(b): 60 dBu for every class on channels 201-220.
    // US-Canada agreement: 58 dBu class C, 54 dBu the others.
    struct Case {
        const char* cls;
        int chan;
        float prot, canadian;
    };
    const Case cases[] = {{"B", 250, 54, 54},  {"B1", 250, 57, 54}, {"A", 250, 60, 54}, {"C", 250, 60, 58},
                          {"C3", 221, 60, 54}, {"B", 221, 54, 54},  {"B", 220, 60, 54}, {"B1", 201, 60, 54},
                          {"b", 250, 60, 54}};
    for (const Case& c : cases) {
        const QString cls = QString::fromLatin1(c.cls);
        EXPECT_FLOAT_EQ(Protected(cls, c.chan), c.prot) << c.cls << " " << c.chan;
        EXPECT_FLOAT_EQ(CanadianProtected(cls), c.canadian) << c.cls;
        const std::int16_t number = ClassStrToNum(cls);
        if (c.chan > kReservedLast && cls == cls.toUpper()) {
            EXPECT_FLOAT_EQ(ProtectedOfClassNumber(number), c.prot) << c.cls;
            EXPECT_FLOAT_EQ(CanadianProtectedOfClassNumber(number), c.canadian) << c.cls;
        }
    }
}

TEST(ContourLevels, InterferingFacingAProtectedLevel)
{
    // 47 CFR 73.215(a)(2): co-channel 40/34/37, first adjacent 54/48/51,
    // second and third adjacent 100/94/97 dBu facing 60/54/57 dBu; the
    // US-Canada agreement: second adjacent 78/74 dBu facing 58/54 dBu.
    struct Case {
        float prot;
        bool canadian;
        float co, first, second, third;
    };
    const Case cases[] = {{60, false, 40, 54, 100, 100}, {54, false, 34, 48, 94, 94}, {57, false, 37, 51, 97, 97},
                          {58, true, 38, 52, 78, 98},    {54, true, 34, 48, 74, 94}};
    for (const Case& c : cases) {
        const float expected[4] = {c.co, c.first, c.second, c.third};
        for (int relation = 0; relation < 4; ++relation)
            EXPECT_FLOAT_EQ(Interfering(c.prot, relation, c.canadian), expected[relation])
                << c.prot << " " << c.canadian << " " << relation;
    }
    EXPECT_THROW(Interfering(60, 4), std::out_of_range);
    EXPECT_THROW(Interfering(60, -1), std::out_of_range);
}
