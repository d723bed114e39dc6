// The request in the settings store: defaults, reading back what was stored, and the
// not-given transmitter height.
#include "server/pathloss/RequestInfo.h"

#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <cmath>
#include <string>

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
}

// The polarization and climate are taken as the client's ITM options show them, from the
// request's own store and title: a value those options do not offer is their default.
TEST(RequestInfo, ThePolarizationAndClimateAreTakenAsTheClientShowsThem)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx FM client");
    struct Case {
        const char* polarization;
        const char* climate;
        int vertical, climate_;
    };
    for (const Case& c : {Case{"1", "3", 1, 3}, Case{"2", "9", 0, 5}, Case{"x", "", 0, 5}, Case{" 1 ", "7", 1, 7}}) {
        store.SaveSetting(app, "ITM", "iHor", QString::fromLatin1(c.polarization));
        store.SaveSetting(app, "ITM", "iRadioClimate", QString::fromLatin1(c.climate));
        const PathLossHead_Type h = GetCurrentInfo(store, app);
        EXPECT_EQ(h.ITM.Polarization, c.vertical) << c.polarization;
        EXPECT_EQ(h.ITM.RadioClimate, c.climate_) << c.climate;
    }
}

// A request value is read whole: a text that is not all one number is refused, naming the key
// and the text as stored, and the field keeps its default; a blank takes the default unnamed.
TEST(RequestInfo, AValueThatIsNotANumberIsRefusedByName)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    struct Case {
        const char* text;
        float freq;        // what the frequency reads as
        const char* said;  // the refusal, or "" for none
    };
    const Case cases[] = {
        {"2OOO", 100.0f, "SITE/dFreq is not a number: \"2OOO\""},
        {"00x10", 100.0f, "SITE/dFreq is not a number: \"00x10\""},
        {"5abc", 100.0f, "SITE/dFreq is not a number: \"5abc\""},
        {"+95", 95.0f, ""},
        {"\t95 ", 95.0f, ""},
        {" \t", 100.0f, ""},
        {"1e-400", 100.0f, "SITE/dFreq is a number too small to hold (not 0): \"1e-400\""},
        {"1e400", 100.0f, "SITE/dFreq is a number too large to hold: \"1e400\""},
    };
    for (const Case& c : cases) {
        store.SaveSetting(app, "SITE", "dFreq", QString::fromLatin1(c.text));
        std::string refused = "left over";
        const PathLossHead_Type h = GetCurrentInfo(store, app, nullptr, &refused);
        EXPECT_EQ(h.Site.Frequency, c.freq) << c.text;
        EXPECT_EQ(refused, c.said) << c.text;
    }
    // Every refused key is named, in the order read.
    store.SaveSetting(app, "SITE", "dFreq", "98.1");
    store.SaveSetting(app, "ITM", "dCond", "0,005");
    store.SaveSetting(app, "SITE", "dRad", "40km");
    std::string refused;
    const PathLossHead_Type h = GetCurrentInfo(store, app, nullptr, &refused);
    EXPECT_EQ(refused, "ITM/dCond is not a number: \"0,005\"\nSITE/dRad is not a number: \"40km\"");
    EXPECT_DOUBLE_EQ(h.ITM.Conductivity, 0.005);
    EXPECT_EQ(h.Site.Radius, 40);
}

// Every number of the request reads back as the very number stored: doubles that 15
// digits do not carry, and single-precision values that 7 digits do not.
TEST(RequestInfo, EveryNumberReadsBackExactly)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    const PathLossHead_Type d = GetCurrentInfo(store, app);
    struct Case {
        double lat, lon, cond, bin;
        float freq, txHt, rxHt;
    };
    const double third = 1.0 / 3.0;
    for (const Case& c : {Case{41.124916666666664, -100.76666666666667, 0.1 + 0.2, 15.0 / 3600.0,
                               std::nextafter(98.1f, 200.0f), std::nextafter(412.5f, 0.0f), 9.0f},
                          Case{-33.0 - third, 151.0 + third, 0.005 + 1e-17, 3.0 / 3600.0,
                               std::nextafter(1852.3f, 2000.0f), -9.0f, std::nextafter(9.0f, 0.0f)},
                          Case{1e-7 - 1e-23, -1e-300, 0.02 / 3.0, 1.0 / 7200.0, 1700.0f, 0.1f + 0.2f, 1e-7f}}) {
        PathLossHead_Type h = d;
        h.Site.Lat = c.lat;
        h.Site.Lon = c.lon;
        h.North = c.lat + third;
        h.South = c.lat - third / 7.0;
        h.East = c.lon + 0.1 + 0.2;
        h.West = c.lon - 0.7;
        h.ITM.Conductivity = c.cond;
        h.ITM.Dielectric = 15.0 + third;
        h.ITM.SurfRef = 301.0 + 0.1;
        h.Site.BinSize = c.bin;
        h.Site.Frequency = c.freq;
        h.Site.TxHeightAMSL = c.txHt;
        h.Site.RxHeightAGL = c.rxHt;
        UpdateCurrentInfo(store, app, h);
        const PathLossHead_Type back = GetCurrentInfo(store, app);
        EXPECT_EQ(back.Site.Lat, h.Site.Lat) << c.lat;
        EXPECT_EQ(back.Site.Lon, h.Site.Lon) << c.lon;
        EXPECT_EQ(back.North, h.North) << c.lat;
        EXPECT_EQ(back.South, h.South) << c.lat;
        EXPECT_EQ(back.East, h.East) << c.lon;
        EXPECT_EQ(back.West, h.West) << c.lon;
        EXPECT_EQ(back.ITM.Conductivity, h.ITM.Conductivity) << c.cond;
        EXPECT_EQ(back.ITM.Dielectric, h.ITM.Dielectric);
        EXPECT_EQ(back.ITM.SurfRef, h.ITM.SurfRef);
        EXPECT_EQ(back.Site.BinSize, h.Site.BinSize) << c.bin;
        EXPECT_EQ(back.Site.Frequency, h.Site.Frequency) << c.freq;
        EXPECT_EQ(back.Site.TxHeightAMSL, h.Site.TxHeightAMSL) << c.txHt;
        EXPECT_EQ(back.Site.RxHeightAGL, h.Site.RxHeightAGL) << c.rxHt;
    }
}

}  // namespace
