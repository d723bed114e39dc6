#include "app/core/modGlobals.h"
#include "app/map/modMapScale.h"
#include "app/options/frmMapScales.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file as the layout table gives it, built byte by byte.
QByteArray ByHand(const std::array<long, 20>& fm, const std::array<long, 20>& am)
{
    QByteArray b;
    const auto text = [&b](const char* t, int width) {
        QByteArray s(t);
        b += s + QByteArray(width - s.size(), ' ');
    };
    const auto le = [&b](long v, int n) {
        for (int i = 0; i < n; ++i)
            b += char((static_cast<unsigned long>(v) >> (8 * i)) & 0xFF);
    };
    text("Zorvane, Inc.", 36);
    text("1", 16);
    le(40, 2);
    text("2", 20);
    for (int k = 0; k < 64; ++k)
        b += char(k);
    text("mapscales.bin", 72);
    text("Zorvane Mapscale file.", 256);
    for (long v : fm)
        le(v, 4);
    for (long v : am)
        le(v, 4);
    return b;
}

// The built-in lists, FM/TV and AM, positions 1..20.
const std::array<long, 20> kFM = {24000,   62500,   75000,   100000,  150000,  200000,  250000,
                                  500000,  750000,  1000000, 1250000, 1500000, 1750000, 2000000,
                                  2500000, 3000000, 3500000, 4000000, 4500000, 7500000};
const std::array<long, 20> kAM = {24000,   62500,   75000,   100000,  150000,  200000,  250000,
                                  500000,  750000,  1000000, 1250000, 1500000, 1750000, 2000000,
                                  2500000, 3500000, 5000000, 7500000, 15000000, 25000000};

class MapScalesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetGlobals();
        Globals().gUserFolder = dir.path();
        Globals().DataFolder = dir.filePath(QStringLiteral("shipped"));
    }
    void TearDown() override { ResetGlobals(); }
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(MapScalesTest, DefaultsAndOkWriteTheFileTheMapReads)
{
    frmMapScales f;
    EXPECT_EQ(f.tbxFMScale[9]->text(), QStringLiteral("1,000,000"));
    EXPECT_EQ(f.tbxAMScale[19]->text(), QStringLiteral("25,000,000"));
    f.tbxAMScale[0]->setText(QStringLiteral("30000"));
    f.cmdDefaults_Click();
    f.cmdOK_Click();
    QFile file(mapscaleoptions::UserScaleFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 626);
    EXPECT_EQ(bytes, ByHand(kFM, kAM));
    EXPECT_TRUE(boxes->asked().empty());

    // A changed list is what a new map reads, AM from its own column.
    frmMapScales g;
    g.tbxAMScale[19]->setText(QStringLiteral("30,000,000"));
    g.cmdOK_Click();
    const auto am = mapscale::LoadMapScales(mapscaleoptions::UserScaleFile(), ModeAM);
    EXPECT_EQ(am[19], 30'000'000);
    EXPECT_EQ(mapscale::LoadMapScales(mapscaleoptions::UserScaleFile(), ModeTV)[19], 7'500'000);
    frmMapScales h;
    EXPECT_EQ(h.tbxAMScale[19]->text(), QStringLiteral("30,000,000"));
}

TEST_F(MapScalesTest, BoxesAreHeldToTheRangeAndBadOnesRefused)
{
    struct Case {
        const char* text;
        std::optional<long> value;
    };
    const Case cases[] = {{"0", 1},           {"-5", 1},           {"80000000", 75'000'000}, {"1,000,000", 1'000'000},
                          {"2500.5", 2500},   {"", std::nullopt}, {"abc", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(mapscaleoptions::BoxValue(QString::fromLatin1(c.text)), c.value) << c.text;

    frmMapScales f;
    f.tbxFMScale[4]->setText(QStringLiteral("wide"));
    f.cmdOK_Click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("FM scale 5: enter a whole number from 1 to 75,000,000."));
    EXPECT_FALSE(QFile::exists(mapscaleoptions::UserScaleFile()));
}
