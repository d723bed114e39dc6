#include "components/am/skywave/windows/frmSkyWaveTest.h"

#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

using amengines::frmSkyWaveTest;

namespace {

struct RowResult {
    int row;
    const char* r50;
    const char* r25;
    const char* r0;
};

void ExpectRows(const frmSkyWaveTest& w, std::initializer_list<RowResult> rows)
{
    for (const RowResult& r : rows) {
        EXPECT_EQ(w.lbl50(r.row)->text(), QString::fromLatin1(r.r50)) << "row " << r.row;
        EXPECT_EQ(w.lbl25(r.row)->text(), QString::fromLatin1(r.r25)) << "row " << r.row;
        EXPECT_EQ(w.lbl0(r.row)->text(), QString::fromLatin1(r.r0)) << "row " << r.row;
    }
}

} // namespace

// 47 CFR 73.182(k): each station counts in the 50 % and 25 % sums only when
// it is above that share of the RSS of the stronger ones; the initial rows
// are six stations in descending order of field.
TEST(frmSkyWaveTest, RssToolWithTheInitialRows)
{
    frmSkyWaveTest w;
    w.cmdRSSToolCalc->click();
    ExpectRows(w, {{2, "27.4430", "27.4430", "27.4430"},
                   {3, "27.4430", "27.4430", "27.7070"},
                   {7, "27.4430", "27.4430", "28.1738"},
                   {8, "", "", ""},
                   {10, "", "", ""}});
}

TEST(frmSkyWaveTest, RssToolReadsRowsUntilAFieldIsNotAboveZero)
{
    frmSkyWaveTest w;
    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        w.tbxField(row)->setText(QString::number(12 - row));
    w.cmdRSSToolCalc->click();
    // 10 then 9: the 25 % test admits 9 (above 2.5), the 50 % one too (above 5).
    EXPECT_EQ(w.lbl0(3)->text(), "13.4536");
    EXPECT_FALSE(w.lbl0(frmSkyWaveTest::kLastRow)->text().isEmpty());

    // A field that is not a number ends the list; rows after it are cleared.
    w.tbxField(5)->setText(QStringLiteral("n/a"));
    w.cmdRSSToolCalc->click();
    EXPECT_FALSE(w.lbl0(4)->text().isEmpty());
    ExpectRows(w, {{5, "", "", ""}, {6, "", "", ""}, {10, "", "", ""}});

    w.tbxField(2)->setText(QStringLiteral("0"));
    w.cmdRSSToolCalc->click();
    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        ExpectRows(w, {{row, "", "", ""}});
}

// 47 CFR 73.185(d): a 724 km path departs at 9.6 and 16.6 degrees.
TEST(frmSkyWaveTest, ZenithTool)
{
    frmSkyWaveTest w;
    w.cmdZenToolCalc->click();
    for (QLabel* l : {w.lblSCDistkm, w.lblDIDistkm, w.lblCIDistkm})
        EXPECT_EQ(l->text(), "100.0");
    EXPECT_EQ(w.lblSCZen->text(), w.lblCIZen->text());
    EXPECT_EQ(w.lblDIMult->text(), w.lblCIMult->text());
    EXPECT_TRUE(w.lblSCMult->text().contains(QLatin1String("E-")));

    w.doZen(724);
    EXPECT_EQ(w.tbxDistkm->text(), "724");
    EXPECT_EQ(w.lblSCDistkm->text(), "724.0");
    const QStringList span = w.lblDISpan->text().split(QStringLiteral(" - "));
    ASSERT_EQ(span.size(), 2);
    EXPECT_NEAR(span[0].toDouble(), 9.6, 0.05);
    EXPECT_NEAR(span[1].toDouble(), 16.6, 0.05);

    // A distance that is not a number counts as 0 km.
    w.tbxDistkm->setText(QStringLiteral("far"));
    w.cmdZenToolCalc->click();
    EXPECT_EQ(w.lblSCDistkm->text(), "0.0");
    EXPECT_EQ(w.lblSCZen->text(), "0.0000");
    EXPECT_EQ(w.lblDISpan->text(), "0.00 - 0.00");
}

TEST(frmSkyWaveTest, SkywaveCalculatorShowsLossesAndRefusesAnAntipodalPath)
{
    frmSkyWaveTest w;
    EXPECT_DOUBLE_EQ(w.LLT->LatDDeg(), 29.666561);
    EXPECT_DOUBLE_EQ(w.LLT->LonDDeg(), -82.337477);
    EXPECT_DOUBLE_EQ(w.LLR->LatDDeg(), 40.27);
    EXPECT_DOUBLE_EQ(w.LLR->LonDDeg(), -79.58);

    // 40 N 90 W to 35 N 80 W: F50 23.9665 and F10 31.6833 dB above 1 uV/m for 100 mV/m.
    w.LLT->setLatDDeg(40);
    w.LLT->setLonDDeg(-90);
    w.LLR->setLatDDeg(35);
    w.LLR->setLonDDeg(-80);
    w.cmdSkyCalc->click();
    EXPECT_EQ(w.lb50Loss->text(), "76.0335");
    EXPECT_EQ(w.lb10Loss->text(), "68.3167");
    EXPECT_TRUE(w.lblSkyStatus->text().isEmpty());

    w.LLT->setLatDDeg(0);
    w.LLT->setLonDDeg(0);
    w.LLR->setLatDDeg(0);
    w.LLR->setLonDDeg(180);
    w.cmdSkyCalc->click();
    EXPECT_TRUE(w.lb50Loss->text().isEmpty());
    EXPECT_TRUE(w.lb10Loss->text().isEmpty());
    EXPECT_FALSE(w.lblSkyStatus->text().isEmpty());
}

TEST(frmSkyWaveTest, ViewsPlaceTheFrames)
{
    frmSkyWaveTest w;
    w.show();
    const QSize opening = w.size();
    EXPECT_EQ(opening, QSize(348, 529));
    EXPECT_EQ(w.windowTitle(), "SkyWave Test:");
    EXPECT_TRUE(w.frSkywave->isVisible());
    EXPECT_TRUE(w.FrZenith->isVisible());
    EXPECT_FALSE(w.FrRSS->isVisible());
    EXPECT_EQ(w.FrZenith->y(), 248);

    w.ShowRSSView();
    EXPECT_EQ(w.size(), QSize(450, 485));
    EXPECT_TRUE(w.FrRSS->isVisible());
    EXPECT_EQ(w.FrRSS->y(), 8);
    EXPECT_FALSE(w.frSkywave->isVisible());
    EXPECT_FALSE(w.FrZenith->isVisible());

    w.ShowZenithView();
    EXPECT_EQ(w.size(), opening);
    EXPECT_EQ(w.frSkywave->y(), 8);
    EXPECT_EQ(w.FrZenith->y(), 248);
    EXPECT_FALSE(w.FrRSS->isVisible());
}

// A distance, frequency or field typed with a decimal comma is refused with
// a message; what the tools showed stays, rather than a result for the part
// before the comma.
TEST(frmSkyWaveTest, ToolsRefuseADecimalComma)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    frmSkyWaveTest w;
    w.doZen(724);
    w.tbxDistkm->setText(QStringLiteral("1234,5"));
    w.cmdZenToolCalc->click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("\"1234,5\"")));
    EXPECT_EQ(w.lblSCDistkm->text(), "724.0");

    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        w.tbxField(row)->setText(QString::number(12 - row));
    w.cmdRSSToolCalc->click();
    const QString shown = w.lbl0(3)->text();
    ASSERT_FALSE(shown.isEmpty());
    w.tbxField(4)->setText(QStringLiteral("7,5"));
    w.cmdRSSToolCalc->click();
    EXPECT_EQ(boxes->asked().size(), 2u);
    EXPECT_EQ(w.lbl0(3)->text(), shown);
}
