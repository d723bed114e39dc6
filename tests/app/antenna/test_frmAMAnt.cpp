/*
 * Checks how the AM antenna window turns a table of 72 fields, one every 5 degrees, into a text
 * list and a normalised plot. The table behind gAMAntField is shared by the whole program, and
 * after changing it the test calls updateList to bring the window up to date.
 */
#include "app/antenna/frmAMAnt.h"
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

using amant::gAMAntField;

TEST(frmAMAnt, FieldTextKeepsOneToFourDecimals)
{
    // A tiny negative value rounds to zero and must lose its minus sign.
    const std::pair<float, const char*> cases[] = {
        {12.0f, "12.0"}, {0.25f, "0.25"}, {305.5f, "305.5"}, {0.0f, "0.0"}, {1.23456f, "1.2346"}, {-0.00001f, "0.0"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(amant::FieldText(v), QString::fromLatin1(text)) << v;
}

TEST(frmAMAnt, DisplayIsNormalisedAndFilledPerDegree)
{
    std::array<float, 72> f{};
    f.fill(10.0f);
    f[0] = 100.0f;
    f[1] = 50.0f;
    f[71] = 20.0f;
    const auto d = amant::DisplayValues(f);
    // The peak of 100 becomes 1.0 and the 50 at azimuth 5 becomes 0.5, with straight-line steps of
    // 0.1 between them.
    const double expect[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5};
    for (int a = 0; a < 6; ++a)
        EXPECT_NEAR(d[a], expect[a], 1e-12) << a;
    EXPECT_NEAR(d[355], 0.2, 1e-12);
    EXPECT_NEAR(d[359], 0.2 + 4 * (1.0 - 0.2) / 5, 1e-12);  // 355 runs into 0

    // An all-zero table has no peak to divide by and must stay zero.
    std::array<float, 72> zero{};
    for (double v : amant::DisplayValues(zero))
        ASSERT_EQ(v, 0.0);
}

TEST(frmAMAnt, LoadListsTheStartValuesAndRefreshKeepsTheCaret)
{
    frmAMAnt w;
    QString list = w.ListText();
    EXPECT_EQ(list.count(QStringLiteral("\r\n")), 72);
    EXPECT_TRUE(list.endsWith(QStringLiteral("355\t305.5\r\n")));
    EXPECT_TRUE(list.startsWith(QStringLiteral("0\t305.5\r\n5\t305.5\r\n")));
    EXPECT_DOUBLE_EQ(w.AntDisp->Field(100), 1.0);

    QTextCursor c = w.TFieldList->textCursor();
    c.setPosition(40);
    w.TFieldList->setTextCursor(c);
    gAMAntField().fill(0.0f);
    gAMAntField()[2] = 12.0f;
    w.TID = QStringLiteral("KXYZ");
    w.updateList();
    EXPECT_EQ(w.TFieldList->textCursor().position(), 40);
    list = w.ListText();
    EXPECT_TRUE(list.startsWith(QStringLiteral("0\t0.0\r\n5\t0.0\r\n10\t12.0\r\n")));
    EXPECT_DOUBLE_EQ(w.AntDisp->Field(10), 1.0);
    EXPECT_DOUBLE_EQ(w.AntDisp->Field(12), 0.6);
    w.show();
    w.cmdClose_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.TID, QStringLiteral("KXYZ"));
}
