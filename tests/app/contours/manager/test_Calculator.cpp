// The contour calculator and the display patterns of the manager's windows.
#include "ManagerFixture.h"

#include "app/contours/manager/ContourCalc.h"
#include "app/contours/manager/frmCalcContour.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QLabel>
#include <QPushButton>

using namespace mtest;

TEST(VbFormat, DisplayPatterns)
{
    struct Case {
        double v;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {6, "##,##0.0##", "6.0"},        {1500, "##,##0.0##", "1,500.0"}, {0.12345, "##,##0.0##", "0.123"},
        {100, "###0.0", "100.0"},        {152.34, "####.#", "152.3"},     {30, "####.#", "30."},
        {0.5, "####.#", ".5"},           {6, "#,###.###", "6."},          {1234.5678, "#,###.###", "1,234.568"},
        {60, "###.###", "60."},          {28.3, "###.###", "28.3"},       {0.501, "##.0#", ".5"},
        {1, "##.0#", "1.0"},             {0.4, "###", ""},                {60, "##0.0", "60.0"},
        {0.1, "##0.00", "0.10"},         {6, "##0.0##kW", "6.0kW"},       {0.25, "##0.0##kW", "0.25kW"},
        {2, "0.000", "2.000"},           {0.25, "##0.0", "0.3"},          {-2.5, "##0.0", "-2.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contourmgr::VbFormat(c.v, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
            << c.v << " " << c.pattern;
}

class CalculatorTest : public ManagerTest {
protected:
    // Answers the next input box and clicks the label.
    void Enter(frmCalcContour& d, int label, const char* text)
    {
        answers = {QString::fromLatin1(text)};
        d.ValueLabel_Click(label);
    }
};

TEST_F(CalculatorTest, StartsAsDesignedAndComputesNothing)
{
    frmCalcContour d;
    EXPECT_EQ(d.lblHAAT2->text(), "100");
    EXPECT_EQ(d.lblERP2->text(), "6");
    EXPECT_EQ(d.lbldBu2->text(), "60");
    EXPECT_EQ(d.lblDist2->text(), "28.3");
    EXPECT_EQ(d.DispChannel2->Channel(), 220);
    EXPECT_EQ(d.DispChannel2->FrequencyText(), "91.9 MHz");
    EXPECT_EQ(d.Find(), 0);
    EXPECT_EQ(d.Curve(), 0);
    // The label being found opens no input box.
    d.ValueLabel_Click(0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(CalculatorTest, OpensOnTheOpenJobsChannel)
{
    struct Case {
        int mode;
        int jobChannel;
        int shown;
        const char* freq;
    };
    // An FM job on 237 (95.3 MHz), a TV job on 31; a channel outside the
    // service's range leaves the designed start.
    const Case cases[] = {{ModeFM, 237, 237, "95.3 MHz"}, {ModeTV, 31, 31, "TV 31"}, {ModeFM, 12, 220, "91.9 MHz"}};
    const int keptMode = Globals().gProgramMode;
    for (const Case& c : cases) {
        Globals().gProgramMode = c.mode;
        SetJobMapValuesProvider([&c] {
            JobMapValues v;
            v.JobChan = c.jobChannel;
            return std::optional<JobMapValues>(v);
        });
        frmCalcContour d;
        EXPECT_EQ(d.DispChannel2->Channel(), c.shown) << c.jobChannel;
        EXPECT_EQ(d.DispChannel2->FrequencyText(), c.freq) << c.jobChannel;
        // Still nothing computed at load.
        EXPECT_EQ(d.lblDist2->text(), "28.3");
    }
    SetJobMapValuesProvider(nullptr);
    Globals().gProgramMode = keptMode;
}

TEST_F(CalculatorTest, FindsDistanceAndClampsInputs)
{
    frmCalcContour d;
    d.optCalc_Click(3);
    // 6 kW at 100 m: the 60 dBu F(50,50) contour of a class A station lies at
    // 28 km (47 CFR 73.211(b)(1)); the curves give about 28.3 km.
    Enter(d, 1, "6");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, "Enter Max ERP in kiloWatts.");
    EXPECT_EQ(d.lblERP2->text(), "6.0");
    EXPECT_NEAR(d.lblDist2->text().toDouble(), 28.3, 0.2);

    Enter(d, 0, "2000");
    EXPECT_EQ(d.lblHAAT2->text(), "1600.0");
    Enter(d, 0, "10");
    EXPECT_EQ(d.lblHAAT2->text(), "30.0");
    Enter(d, 2, "-50");
    EXPECT_EQ(d.lbldBu2->text(), "-20.0");
    Enter(d, 1, "20000");
    EXPECT_EQ(d.lblERP2->text(), "16,000.0");
    // Not a number, or cancelled: nothing changes.
    const QString dist = d.lblDist2->text();
    Enter(d, 1, "lots");
    answers = {std::nullopt};
    d.ValueLabel_Click(1);
    EXPECT_EQ(d.lblERP2->text(), "16,000.0");
    EXPECT_EQ(d.lblDist2->text(), dist);
    // A decimal comma is refused once, in words, and nothing is computed from
    // the number before the comma.
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(boxes);
    for (int label : {0, 1, 2}) {
        const QString before[] = {d.lblHAAT2->text(), d.lblERP2->text(), d.lbldBu2->text(), d.lblDist2->text()};
        const std::size_t shown = boxes->asked().size();
        Enter(d, label, "6,5");
        ASSERT_EQ(boxes->asked().size(), shown + 1) << label;
        EXPECT_EQ(boxes->asked().back().text, DecimalCommaMessage(QStringLiteral("6,5")));
        const QString after[] = {d.lblHAAT2->text(), d.lblERP2->text(), d.lbldBu2->text(), d.lblDist2->text()};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(after[i], before[i]) << label << " " << i;
    }
    SetMsgBoxService(nullptr);
}

TEST_F(CalculatorTest, FindsHaatBackFromTheDistance)
{
    frmCalcContour d;
    // Field 60 dBu at the distance the curves give for 6 kW and 150 m.
    const float dist = modPropagation::Curves().GetDistTOdBu(6, 150, 220, 60, qvxFCCCurves02::F50_50);
    Enter(d, 3, QString::number(dist, 'f', 3).toLatin1().constData());
    EXPECT_NEAR(d.lblHAAT2->text().toDouble(), 150.0, 0.2);
    EXPECT_TRUE(msg->asked().empty());

    // A field that needs less than 30 m.
    Enter(d, 2, "40");
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, "HAAT LESS THAN 30 METERS, SET TO 30 METERS.");
    EXPECT_EQ(d.lblHAAT2->text(), "30.");
}

TEST_F(CalculatorTest, FindsErpAndField)
{
    frmCalcContour d;
    d.optCalc_Click(1);
    Enter(d, 0, "100");
    EXPECT_NEAR(d.lblERP2->text().toDouble(), 6.0, 0.15);   // back to class A's 6 kW at 28.3 km
    d.optCalc_Click(2);
    Enter(d, 3, "28.3");
    EXPECT_NEAR(d.lbldBu2->text().toDouble(), 60.0, 0.1);
    // An invalid channel: the HAAT search says why and gives no value.
    auto& m = modPropagation::Curves();
    EXPECT_EQ(contourcalc::Get_HAAT(m, 6, 60, 199, 28.3f, 0), contourcalc::kFailed);
    EXPECT_EQ(msg->asked().back().text, "INVALID CHANNEL NUMBER.");
}

TEST_F(CalculatorTest, ErpSearchThatCannotSettle)
{
    // Even 0.00001 kW puts more than -100 dBu at 10 km: the ERP stays at its
    // floor and the search runs out.
    auto& m = modPropagation::Curves();
    const contourcalc::Search s = contourcalc::SearchERP(m, 100, -100, 220, 10, 0);
    EXPECT_FALSE(s.converged);
    EXPECT_EQ(s.iterations, contourcalc::kMaxIterations);
    EXPECT_FLOAT_EQ(s.value, 0.00001f);
}
