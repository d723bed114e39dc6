// The curve model class: flags and refusals of every member, the F(50,90) iterations, the FM
// class contour distances of 47 CFR 73.211, field/distance inverse, TV channel 6 protected
// ratios, and errors reaching the component's trap.
#include "components/curves/Model.h"

#include "components/curves/modData.h"
#include "app/core/ComponentTrapHost.h"
#include "platform/ui/MsgBox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <span>

using namespace qvxFCCCurves02;

namespace {

constexpr std::int16_t kFm = 250; // any FM channel: low VHF curves

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modErrorTrap::ResetForTests();
        InstallComponentTrapHost();
        ASSERT_TRUE(folder_.isValid());
        modErrorTrap::SetCurrentClientApp(
            std::make_shared<const ClientApp>(ClientApp{"Orbalyx Test", folder_.path().toStdString()}));
    }
    void TearDown() override { modErrorTrap::ResetForTests(); }

    std::string Log() const
    {
        std::ifstream in(folder_.path().toStdString() + "/qvxErrorLog.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    QTemporaryDir folder_;
    std::shared_ptr<ScriptedMsgBoxService> boxes_ = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped_{boxes_};
    Model m_;
};

} // namespace

TEST_F(ModelTest, NewInstanceHasNoFlag)
{
    EXPECT_EQ(Model().LastFlag(), "");
}

TEST_F(ModelTest, FieldAndDistanceWithTheirFlags)
{
    EXPECT_NEAR(m_.GetdBu(1.0f, 30.48f, 4, 16.09344f, F50_50), 52.0, 1e-5);
    EXPECT_EQ(m_.LastFlag(), "  ");
    EXPECT_NEAR(m_.GetdBu(1.0f, 30.48f, 4, 1.0f, F50_50), 106.92, 1e-9);
    EXPECT_EQ(m_.LastFlag(), "A1");
    EXPECT_NEAR(m_.GetDistTOdBu(1.0f, 30.48f, 4, 106.92, F50_50), 1.0, 1e-3);
    EXPECT_EQ(m_.LastFlag(), "A1");
    // Height limits give a value, not a refusal.
    const double at30 = m_.GetdBu(1.0f, 30.0f, 4, 40.0f, F50_50);
    EXPECT_EQ(m_.GetdBu(1.0f, 20.0f, 4, 40.0f, F50_50), at30);
    EXPECT_EQ(m_.LastFlag(), "A7");
    const double at1600 = m_.GetdBu(1.0f, 1600.0f, 4, 40.0f, F50_50);
    EXPECT_EQ(m_.GetdBu(1.0f, 2000.0f, 4, 40.0f, F50_50), at1600);
    EXPECT_EQ(m_.LastFlag(), "A8");
}

TEST_F(ModelTest, RequestsTheCurvesCannotAnswerGiveMinus9999)
{
    struct Case {
        float kw;
        std::int16_t channel;
        std::int32_t curve;
        float km;
        double dBu;
        const char* field;    // flag of GetdBu
        const char* distance; // flag of GetDistTOdBu
    };
    const Case cases[] = {
        {0.0f, 4, F50_50, 20.0f, 60.0, "A6", "A6"},   {1.0f, 100, F50_50, 20.0f, 60.0, "A3", "A3"},
        {1.0f, 4, 3, 20.0f, 60.0, "A4", "A4"},        {1.0f, 4, -1, 20.0f, 60.0, "A4", "A4"},
        {1.0f, 4, F50_50, 310.0f, -80.0, "A2", "A2"}, {1.0f, 4, F50_10, 0.0f, -80.0, "A9", "A2"},
        // F(50,90) refused the same way rather than iterating to a meaningless 0.
        {0.0f, 4, F50_90, 20.0f, 40.0, "A6", "A6"},   {1.0f, 100, F50_90, 20.0f, 40.0, "A3", "A3"},
        {1.0f, 4, F50_90, 0.0f, -80.0, "A9", "A2"},   {1.0f, 4, F50_90, 320.0f, -80.0, "A2", "A2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_.GetdBu(c.kw, 100.0f, c.channel, c.km, static_cast<FCC_Curve>(c.curve)), kNoAnswer)
            << c.kw << " " << c.channel << " " << c.curve << " " << c.km;
        EXPECT_EQ(m_.LastFlag(), c.field) << c.kw << " " << c.channel << " " << c.curve;
        EXPECT_EQ(m_.GetDistTOdBu(c.kw, 100.0f, c.channel, c.dBu, static_cast<FCC_Curve>(c.curve)),
                  static_cast<float>(kNoAnswer))
            << c.kw << " " << c.channel << " " << c.curve << " " << c.dBu;
        EXPECT_EQ(m_.LastFlag(), c.distance) << c.kw << " " << c.channel << " " << c.curve;
    }
    EXPECT_EQ(m_.GetDist5090(0.0f, 100.0f, 4, 40.0), kNoAnswer);
    EXPECT_EQ(m_.LastFlag(), "A6");
    EXPECT_EQ(m_.GetdBu5090(0.0f, 100.0f, 4, 20.0), kNoAnswer);
    EXPECT_EQ(m_.LastFlag(), "A6");
    EXPECT_TRUE(boxes_->asked().empty());
}

TEST_F(ModelTest, FmClassContourDistancesOf73211)
{
    // 47 CFR 73.211(b)(1) and (b)(3): maximum ERP, reference HAAT and class contour distance;
    // the 1 mV/m (60 dBu) F(50,50) distance rounded to the nearest km, as (b)(1)(i) rounds.
    struct Case {
        const char* cls;
        float kw;
        float haat;
        int km;
    };
    const Case cases[] = {
        {"A", 6, 100, 28},   {"B1", 25, 100, 39},  {"B", 50, 150, 52},     {"C3", 25, 100, 39},
        {"C2", 50, 150, 52}, {"C1", 100, 299, 72}, {"C0", 100, 450, 83},   {"C", 100, 600, 92},
        {"A (PR/VI)", 6, 240, 42}, {"B1 (PR/VI)", 25, 150, 46}, {"B (PR/VI)", 50, 472, 78},
    };
    for (const Case& c : cases) {
        const float d = m_.GetDistTOdBu(c.kw, c.haat, kFm, 60.0, F50_50);
        EXPECT_EQ(m_.LastFlag(), "  ") << c.cls;
        EXPECT_EQ(std::lround(d), c.km) << c.cls << ": " << d << " km";
    }
}

TEST_F(ModelTest, DistanceAndFieldAreInverse)
{
    // Over the curves' range (F(50,50) 1 to 186 miles, F(50,10) 10 to 300 miles) for every
    // band, a spread of heights and powers. The distance search samples the curve every km
    // and interpolates linearly, which costs up to 0.07 km inside 3 miles, where the curves
    // bend hardest, and stays within 0.05 km beyond.
    double worstNear = 0.0, worstFar = 0.0;
    for (std::int16_t ch : {4, 10, 30})
        for (float haat : {30.48f, 75.0f, 300.0f, 1000.0f, 1600.0f})
            for (float kw : {0.1f, 50.0f})
                for (int curve = 0; curve < 2; ++curve) {
                    const double from = curve == 0 ? 1.609344 : 16.09344, to = curve == 0 ? 300.0 : 482.8;
                    for (double d = from; d <= to; d += 0.731) {
                        const double f = m_.GetdBu(kw, haat, ch, static_cast<float>(d), static_cast<FCC_Curve>(curve));
                        const double back = m_.GetDistTOdBu(kw, haat, ch, f, static_cast<FCC_Curve>(curve));
                        (d < 4.828032 ? worstNear : worstFar) = std::max(d < 4.828032 ? worstNear : worstFar, std::fabs(back - d));
                    }
                }
    EXPECT_LT(worstFar, 0.05);
    EXPECT_LT(worstNear, 0.07);
}

TEST_F(ModelTest, F5090RequestsLeaveAnEmptyFlag)
{
    const double f = m_.GetdBu(1.0f, 30.48f, 4, 16.09344f, F50_90);
    EXPECT_EQ(m_.LastFlag(), "");
    EXPECT_NEAR(f, 51.8, 0.05); // 2 x 52.0 - 52.2 at this node
    const float d = m_.GetDistTOdBu(1.0f, 30.48f, 4, 51.8, F50_90);
    EXPECT_EQ(m_.LastFlag(), "");
    EXPECT_NEAR(d, 16.09, 0.05);
    // Close to the transmitter the iteration meets free space and still ends with no flag.
    m_.GetdBu(1.0f, 30.48f, 4, 1.0f, F50_90);
    EXPECT_EQ(m_.LastFlag(), "");
}

TEST_F(ModelTest, F5090IterationsAreInverse)
{
    for (double dist : {20.0, 60.0, 150.0, 280.0}) {
        const double x = m_.GetdBu5090(10.0f, 200.0f, 8, dist);
        EXPECT_NEAR(m_.GetDist5090(10.0f, 200.0f, 8, x), dist, 0.005) << dist;
    }
}

TEST_F(ModelTest, F5090AtTheNodesIsTwiceF5050LessF5010)
{
    // F(50,90) = F(50,50) - (F(50,10) - F(50,50)) at the nodes the two curves share within
    // the F(50,50) limit of 300 km (10 ... 180 miles), for every band, at 1 kW. The iteration converges on the distance
    // (0.005 km) and the distance search interpolates between 1 km samples, so the field
    // agrees to a few hundredths of a dB.
    struct Band {
        std::int16_t channel;
        modData::Band band;
    };
    const Band bands[] = {{4, modData::Band::LowVhf}, {10, modData::Band::HighVhf}, {30, modData::Band::Uhf}};
    // Every height: the 10-mile nodes where the search passes inside 15 km (F(50,10) read on
    // the F(50,50) table there), the two UHF nodes where F(50,10) lies below F(50,50), and
    // the far nodes whose F(50,90) field is reached inside the curves while the same value on
    // F(50,50) is not, all included. The distance comes back to the node as well.
    double worst = 0.0, worstKm = 0.0;
    for (const Band& b : bands) {
        const auto t50 = modData::CurveTable(b.band, 0), t10 = modData::CurveTable(b.band, 1);
        for (int j = 0; j < modData::kHeights; ++j)
            for (int i = 0; i < 18; ++i) {
                const double want = 2.0 * t50[5 + i + modData::kDist5050 * j] - t10[i + modData::kDist5010 * j];
                const double got = m_.GetdBu(1.0f, modData::H5050[j], b.channel, modData::D5010[i], F50_90);
                worst = std::max(worst, std::fabs(got - want));
                EXPECT_NEAR(got, want, 0.1) << b.channel << " node " << i << "," << j;
                const float km = m_.GetDistTOdBu(1.0f, modData::H5050[j], b.channel, want, F50_90);
                worstKm = std::max(worstKm, std::fabs(static_cast<double>(km) - modData::D5010[i]));
                EXPECT_NEAR(km, modData::D5010[i], 0.05) << b.channel << " node " << i << "," << j;
            }
    }
    EXPECT_LT(worst, 0.05);
    EXPECT_LT(worstKm, 0.05);
}

TEST_F(ModelTest, F5090NearerThan15KmIsF5050)
{
    // F(50,10) has no data nearer than 10 miles and is read on the F(50,50) table inside
    // 15 km, so F(50,90) = 2 F(50,50) - F(50,10) equals F(50,50) there: the iterations must
    // give the F(50,50) answers, not stall on a nil excess.
    for (std::int16_t ch : {4, 10, 30})
        for (float haat : {30.48f, 300.0f, 914.4f})
            for (float km : {2.0f, 5.0f, 10.0f, 14.5f}) {
                const double f50 = m_.GetdBu(1.0f, haat, ch, km, F50_50);
                EXPECT_NEAR(m_.GetdBu(1.0f, haat, ch, km, F50_90), f50, 1e-3) << ch << " " << haat << " " << km;
                EXPECT_NEAR(m_.GetDistTOdBu(1.0f, haat, ch, f50, F50_90), m_.GetDistTOdBu(1.0f, haat, ch, f50, F50_50),
                            1e-3)
                    << ch << " " << haat << " " << km;
            }
}

TEST_F(ModelTest, Tv6ProtectedRatios)
{
    struct Case {
        std::int16_t chan;
        float dB;
        float ratio;
        const char* flag;
    };
    // Values of the U/D charts of 47 CFR 73.599 (Figures 1 and 2), interpolated between
    // whole dB.
    const Case cases[] = {
        {201, 40.0f, 1.0f, ""},    {220, 90.0f, 13.5f, ""},   {207, 40.0f, 20.4f, ""},
        {211, 40.0f, 20.4f, ""},   {209, 60.0f, 6.9f, ""},    {215, 43.7f, 27.0f, ""},
        {201, 47.5f, 0.85f, ""},   {206, 58.25f, 6.95f, ""},  {212, 73.5f, 2.25f, ""},
        {201, 89.5f, -6.5f, ""},   {201, 90.01f, -9999.0f, "A2"}, {201, 39.99f, -9999.0f, "A2"},
        {200, 60.0f, -9999.0f, "A3"}, {221, 60.0f, -9999.0f, "A3"}, {221, 30.0f, -9999.0f, "A3"},
        {210, std::numeric_limits<float>::quiet_NaN(), -9999.0f, "A2"},
        // A channel 214 station against a Grade B contour: the ratio the TV
        // channel 6 analyser shows for the default protected value.
        {214, 47.0f, 24.7f, ""},   {217, 55.5f, 18.45f, ""},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(m_.GetTV6ProtectedRatio(c.chan, c.dB), c.ratio, 1e-5) << c.chan << " at " << c.dB;
        EXPECT_EQ(m_.LastFlag(), c.flag) << c.chan << " at " << c.dB;
    }
}

TEST_F(ModelTest, FlagTexts)
{
    EXPECT_EQ(FlagMessage("A1"), "FREE SPACE EQUATION USED TO FIND REQUESTED ARGUMENT.");
    EXPECT_EQ(FlagMessage("A2"), "DISTANCE EXCEEDS GREATEST VALUE ON CURVES.");
    EXPECT_EQ(FlagMessage(" A7 "), "HAAT LESS THAN 30 METERS, SET TO 30 METERS.");
    EXPECT_EQ(FlagMessage("A9"), "INVALID DISTANCE VALUE FOR SWITCH = 1.");
    EXPECT_EQ(FlagMessage("  "), "");
    EXPECT_EQ(FlagMessage(""), "");
}

TEST_F(ModelTest, CurveOutside16BitsIsAnErrorForTheTrap)
{
    m_.GetdBu(1.0f, 30.48f, 4, 1.0f, F50_50); // leaves "A1"
    boxes_->QueueAnswer(vbYes);
    EXPECT_EQ(m_.GetdBu(1.0f, 100.0f, 4, 20.0f, static_cast<FCC_Curve>(70000)), 0.0);
    EXPECT_EQ(m_.LastFlag(), "A1"); // the flag keeps what it held
    ASSERT_EQ(boxes_->asked().size(), 1u);
    const std::string asked = boxes_->asked()[0].text.toStdString();
    EXPECT_NE(asked.find("In Orbalyx Test::qvxFCCCurves02"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Model:GetdBu:0"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Error Number: 6"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Attempt to Continue?"), std::string::npos) << asked;
    const std::string log = Log();
    EXPECT_NE(log.find("Model:GetdBu:0"), std::string::npos) << log;
    EXPECT_EQ(log.find("Attempt to Continue?"), std::string::npos) << log;

    int ended = -1;
    modErrorTrap::SetEndProgramHook([&](int code) { ended = code; });
    boxes_->QueueAnswer(vbNo);
    EXPECT_EQ(m_.GetDistTOdBu(1.0f, 100.0f, 4, 60.0, static_cast<FCC_Curve>(-40000)), 0.0f);
    EXPECT_EQ(ended, 6);
}

TEST_F(ModelTest, FieldThatIsNotANumberReportsTheLogicError)
{
    const float d = m_.GetDistTOdBu(1.0f, 100.0f, 4, std::numeric_limits<double>::quiet_NaN(), F50_50);
    EXPECT_EQ(d, static_cast<float>(kNoAnswer));
    ASSERT_EQ(boxes_->asked().size(), 1u);
    EXPECT_EQ(boxes_->asked()[0].text, "LOGIC ERROR #200 FROM TVFMFS");
    EXPECT_EQ(boxes_->asked()[0].buttons, vbOKOnly);
}

TEST_F(ModelTest, SetClientAppWithNoObjectKeepsTheOneBefore)
{
    m_.SetClientApp(std::make_shared<const ClientApp>(ClientApp{"Host", folder_.path().toStdString()}));
    m_.SetClientApp(nullptr);
    EXPECT_EQ(modErrorTrap::CurrentClientApp()->Title, "Host");
    // Shared by every instance of the process.
    Model other;
    other.SetClientApp(std::make_shared<const ClientApp>(ClientApp{"Server", folder_.path().toStdString()}));
    EXPECT_EQ(modErrorTrap::CurrentClientApp()->Title, "Server");
}

TEST_F(ModelTest, ArgumentsAreNotWritten)
{
    const float kw = 5.0f, haat = 150.0f, km = 25.0f;
    const std::int16_t ch = 230;
    const double dBu = 54.0;
    m_.GetdBu(kw, haat, ch, km, F50_10);
    m_.GetDistTOdBu(kw, haat, ch, dBu, F50_90);
    EXPECT_EQ(kw, 5.0f);
    EXPECT_EQ(haat, 150.0f);
    EXPECT_EQ(km, 25.0f);
    EXPECT_EQ(dBu, 54.0);
}

TEST_F(ModelTest, F5090DistanceOfTheF5050FieldAt15KmGivesThatFieldBack)
{
    // From 15 km on F(50,10) is read on its own table, so at 15.0 km F(50,90) already lies a
    // few hundredths of a dB off F(50,50). The F(50,50) field at 15 km is met on F(50,90) just
    // inside 15 km (where the two are one): the distance found must give that field back on
    // F(50,90), not stop at 15.0 km, where F(50,90) is another field.
    struct Case { std::int16_t channel; float haat; };
    const Case cases[] = {{4, 150.0f}, {10, 300.0f}, {30, 150.0f}};
    for (const Case& c : cases) {
        const double f50 = m_.GetdBu(1.0f, c.haat, c.channel, 15.0f, F50_50);
        ASSERT_GT(std::fabs(m_.GetdBu(1.0f, c.haat, c.channel, 15.0f, F50_90) - f50), 0.01) << c.channel;
        const float km = m_.GetDistTOdBu(1.0f, c.haat, c.channel, f50, F50_90);
        EXPECT_NEAR(km, 15.0f, 0.01) << c.channel;
        EXPECT_NEAR(m_.GetdBu(1.0f, c.haat, c.channel, km, F50_90), f50, 0.005) << c.channel << " at " << km << " km";
    }
}
