/*
 * Checks the helpers that work on a contour record in memory: packing a name and key into an ID
 * and splitting it again, telling whether two records are the same contour, and turning power and
 * pattern into ERP per bearing. No fixture or database is needed.
 */
#include "app/contours/FMContourInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ContourID, MakeAndSplit)
{
    struct Case {
        QString name;
        std::int32_t key;
        QString id;
        QString splitName;
        QString splitKey;
    };
    // The name is right-aligned in 23 characters, or cut to its first 23. The key follows in at
    // least six zero-padded digits, with a minus sign in front or, for a short positive key, a
    // blank behind: 1234 gives "001234 " and -999 gives "-000999".
    const Case cases[] = {
        {QStringLiteral("WAAA"), 1234, QString(19, QLatin1Char(' ')) + QStringLiteral("WAAA001234 "),
         QStringLiteral("WAAA"), QStringLiteral("001234 ")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), 1234567, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW1234567"),
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW"), QStringLiteral("1234567")},
        {QStringLiteral("*Proposed-1"), -999, QString(12, QLatin1Char(' ')) + QStringLiteral("*Proposed-1-000999"),
         QStringLiteral("*Proposed-1"), QStringLiteral("-000999")},
        {QString(), 7, QString(23, QLatin1Char(' ')) + QStringLiteral("000007 "), QString(), QStringLiteral("000007 ")},
        // Eight-digit application ids are kept whole: a cut key would name
        // application 7884712.
        {QStringLiteral("KNTK"), 78847121, QString(19, QLatin1Char(' ')) + QStringLiteral("KNTK78847121"),
         QStringLiteral("KNTK"), QStringLiteral("78847121")},
        {QStringLiteral("KXYZ"), -78847121, QString(19, QLatin1Char(' ')) + QStringLiteral("KXYZ-78847121"),
         QStringLiteral("KXYZ"), QStringLiteral("-78847121")},
    };
    for (const Case& c : cases) {
        const QString id = MakeContourID(c.name, c.key);
        EXPECT_EQ(id, c.id) << c.name.toStdString();
        // Longer keys stretch the usual 30 characters: 78847121 makes 31 and -78847121 makes 32.
        EXPECT_EQ(id.size(), std::max<qsizetype>(30, 23 + c.splitKey.size()));
        QString name, key;
        SplitContourID(id, name, key);
        EXPECT_EQ(name, c.splitName);
        EXPECT_EQ(key, c.splitKey);
    }
}

TEST(ContourID, SplitOfTextThatIsNoID)
{
    // This text has the full 30 characters of an ID, so its non-numeric tail must give it away.
    const QString notNumber = QString(23, QLatin1Char('x')) + QStringLiteral("abcdefg");
    for (const QString& text : {notNumber, QStringLiteral("  MouseClick-3  "), QStringLiteral("12345")}) {
        // Both outputs start filled, so a key that is merely left untouched fails the test.
        QString name = QStringLiteral("old"), key = QStringLiteral("old");
        SplitContourID(text, name, key);
        EXPECT_EQ(name, text.trimmed());
        EXPECT_TRUE(key.isEmpty());
    }
}

TEST(ContourCompare, ComparedAndIgnoredFields)
{
    FMContourInfo a;
    a.ID = MakeContourID(QStringLiteral("WAAA"), 1);
    a.ant = QStringLiteral("Omni");
    a.APat.fill(1.0f);
    struct Case {
        const char* what;
        void (*change)(FMContourInfo&);
        bool equal;
    };
    // Display fields and computed distances leave two records equal; the values that shape the
    // contour do not.
    const Case cases[] = {
        {"Color", [](FMContourInfo& r) { r.Color = 5; }, true},
        {"Visible", [](FMContourInfo& r) { r.Visible = 10; }, true},
        {"Dist_to_Cont", [](FMContourInfo& r) { r.Dist_to_Cont[7] = 3; }, true},
        {"APat", [](FMContourInfo& r) { r.APat[359] = 0.5f; }, false},
        {"ant case", [](FMContourInfo& r) { r.ant = QStringLiteral("omni"); }, false},
        {"dBu", [](FMContourInfo& r) { r.dBu = 54; }, false},
        {"Curve", [](FMContourInfo& r) { r.Curve = 1; }, false},
    };
    for (const Case& c : cases) {
        FMContourInfo b = a;
        c.change(b);
        EXPECT_EQ(CompareContourStationType(a, b), c.equal) << c.what;
    }
}

TEST(ContourErp, PatternRotationAndOmni)
{
    FMContourInfo r;
    r.mERP = 4;
    r.APat.fill(0.5f);
    r.APat[0] = 1.0f;
    r.ant = QStringLiteral("12345");
    struct Case {
        int rot;
        int peak;
    };
    // Rotation wraps around the circle, so 450 peaks at 90 and -90 at 270. ERP follows the square
    // of the field: 4 kW x 0.5 x 0.5 = 1 kW.
    for (const Case c : {Case{0, 0}, Case{90, 90}, Case{450, 90}, Case{-90, 270}}) {
        r.ant_rot = static_cast<std::int16_t>(c.rot);
        const auto erp = ErpPerDegree(r);
        EXPECT_FLOAT_EQ(erp[static_cast<std::size_t>(c.peak)], 4.0f) << c.rot;
        EXPECT_FLOAT_EQ(erp[static_cast<std::size_t>((c.peak + 1) % 360)], 1.0f) << c.rot;
    }
    // The field toward 200 is 0.5, so applying the pattern would give 1 kW here.
    r.Visible = 12;   // pattern not found: omni
    EXPECT_FLOAT_EQ(ErpPerDegree(r)[200], 4.0f);
    r.Visible = -1;
    r.ant = QStringLiteral("Omni");
    EXPECT_FLOAT_EQ(ErpPerDegree(r)[200], 4.0f);
}
