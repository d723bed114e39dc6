// The request in the settings store: defaults, reading back what was stored, and the
// not-given transmitter height.
#include "server/pathloss/RequestInfo.h"

#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pathloss;

namespace {

TEST(RequestInfo, DefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    float ant = 0;
    const PathLossHead_Type d = GetCurrentInfo(store, app, &ant);
    EXPECT_EQ(d.ITM.RadioClimate, 5);
    EXPECT_DOUBLE_EQ(d.ITM.Conductivity, 0.005);
    EXPECT_DOUBLE_EQ(d.ITM.Confidence, 50.0);
    EXPECT_DOUBLE_EQ(d.Site.Lat, 29.6611);
    EXPECT_EQ(d.Site.TerrainCode, 3);
    EXPECT_EQ(d.Site.TxHeightAMSL, -9.0f);
    EXPECT_EQ(ant, -999.0f);
    EXPECT_EQ(d.Site.Radius, 40);
    EXPECT_EQ(d.BoundFlag(), 1);
    EXPECT_EQ(d.ModelCode(), 0);

    PathLossHead_Type h = d;
    h.Site.ID = "KXYZ-FM";
    h.Site.Frequency = 98.1f;
    h.Site.TxHeightAMSL = 412.5f;
    h.ITM.Reliability = 90.0;
    h.North = 30.25;
    h.SetModelCode(0);
    UpdateCurrentInfo(store, app, h);
    const PathLossHead_Type back = GetCurrentInfo(store, app);
    EXPECT_EQ(back, h);
    EXPECT_EQ(store.GetSetting(app, "ITM", "dReliability"), "0.9");

    // A height not given takes the antenna height of the height dialog.
    store.SaveSetting(app, "SITE", "dStaHt", "-9");
    store.SaveSetting(app, "SITE", "dAntAMSL", "1234.5");
    EXPECT_EQ(GetCurrentInfo(store, app).Site.TxHeightAMSL, 1234.5f);
    // Text that is not a number reads as 0.
    store.SaveSetting(app, "SITE", "dFreq", "abc");
    EXPECT_EQ(GetCurrentInfo(store, app).Site.Frequency, 0.0f);
}

}  // namespace
