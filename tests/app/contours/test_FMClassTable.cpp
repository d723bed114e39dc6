#include "ContourFixture.h"

#include "app/jobs/FMClassLookup.h"

using ClassTableTest = ctest::ContourTest;

TEST_F(ClassTableTest, ClassesOf73211)
{
    // 47 CFR 73.211(b)(1): maximum ERP (kW), reference HAAT (m) and class
    // contour distance (km) of each class.
    struct Case {
        const char* cls;
        float maxKw;
        int haat;
        float km;
    };
    const Case cases[] = {{"A", 6, 100, 28},   {"B1", 25, 100, 39}, {"B", 50, 150, 52}, {"C3", 25, 100, 39},
                          {"C2", 50, 150, 52}, {"C1", 100, 299, 72}, {"C0", 100, 450, 83}, {"C", 100, 600, 92}};
    for (const Case& c : cases) {
        const auto row = FMClassRow(ClassStrToNum(QString::fromLatin1(c.cls)));
        ASSERT_TRUE(row) << c.cls;
        EXPECT_EQ(row->ClassName, QString::fromLatin1(c.cls));
        EXPECT_FLOAT_EQ(row->MaxERP, c.maxKw) << c.cls;
        EXPECT_EQ(row->RefHAAT, c.haat) << c.cls;
        EXPECT_FLOAT_EQ(row->RefDist, c.km) << c.cls;
    }
    const auto unknown = FMClassRow(-1);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->ClassName, QStringLiteral("Unknown"));
    EXPECT_EQ(unknown->MaxERP, 0);
    const auto dx = FMClassRow(15);
    EXPECT_FLOAT_EQ(dx->MaxERP, 0.25f);
    EXPECT_FLOAT_EQ(dx->MinERP, 0.001f);
    EXPECT_EQ(dx->RefHAAT, 0);
    // "C*" and "x2" have class numbers but no row; nothing reads past the table.
    EXPECT_FALSE(FMClassRow(17));
    EXPECT_FALSE(FMClassRow(18));
}

TEST_F(ClassTableTest, MaximumErp)
{
    // Up to the reference HAAT the class maximum.
    EXPECT_FLOAT_EQ(GetMaxERP(ClassStrToNum(QStringLiteral("A")), 250, 100, 0), 6.0f);
    EXPECT_FLOAT_EQ(GetMaxERP(ClassStrToNum(QStringLiteral("C3")), 250, 90, 0), 25.0f);
    EXPECT_EQ(GetMaxERP(15, 250, 500, 0), 0.0f);
    // Above it, the ERP whose 60 dBu F(50,50) contour reaches the class
    // distance of 47 CFR 73.211(b)(1) (to the nearest km).
    struct Case {
        const char* cls;
        float haat;
        float km;
    };
    for (const Case c : {Case{"A", 150, 28}, Case{"B1", 200, 39}, Case{"C2", 300, 52}, Case{"C1", 450, 72}}) {
        const float erp = GetMaxERP(ClassStrToNum(QString::fromLatin1(c.cls)), 250, c.haat, 0);
        const auto row = FMClassRow(ClassStrToNum(QString::fromLatin1(c.cls)));
        EXPECT_GT(erp, 0) << c.cls;
        EXPECT_LT(erp, row->MaxERP) << c.cls;
        const float d = modPropagation::Curves().GetDistTOdBu(erp, c.haat, 250, 60.0, qvxFCCCurves02::F50_50);
        EXPECT_EQ(std::lround(d), std::lround(c.km)) << c.cls << " " << erp << " kW " << d << " km";
    }
}

TEST_F(ClassTableTest, TranslatorErpTables)
{
    // 47 CFR 74.1235(b) HAAT tables (W).
    struct Case {
        const char* zone;
        float haat;
        float watts;
    };
    const Case cases[] = {{"1", 32, 250},  {"1", 33, 170},  {"1", 115, 19},   {"1", 116, 13},  {"1", 140, 13},
                          {"1", 141, 10},  {"1", 32.4f, 250}, {"2", 107, 250}, {"2", 108, 205}, {"2", 425, 15.5f},
                          {"2", 540, 11},  {"2", 541, 10},  {"2", 107.6f, 205}};
    for (const Case& c : cases) {
        Contour("Con_DXZone", c.zone);
        EXPECT_FLOAT_EQ(GetDXmERP(c.haat), c.watts) << c.zone << " " << c.haat;
    }
    // Zone not set: the question is asked through the hook each time.
    Contour("Con_DXZone", "0");
    std::vector<bool> answers{true, false};
    ContourDialogueHooks().askTranslatorZoneIA = [&answers] {
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    EXPECT_FLOAT_EQ(GetDXmERP(33), 170);
    EXPECT_FLOAT_EQ(GetDXmERP(33), 250);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(msg->asked().size(), 0u);
    // Nobody to ask: no table is guessed, the error is reported and no power given.
    ContourDialogueHooks().askTranslatorZoneIA = {};
    EXPECT_FLOAT_EQ(GetDXmERP(33), 0);
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("Zone I-A")));
}
