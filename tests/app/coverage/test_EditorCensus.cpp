// The contour editor's population figures on the shipped census data, read
// through the census module as the program reads them.
#include "app/contours/editor/PopArea.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reference figure: the population within 30 km of downtown Providence
// (41.8240 N, 71.4128 W) is 1,324,073 by the 2020 census block groups
// (Rhode Island 916,330 and Massachusetts 407,743).
TEST(EditorCensus, PopAreaOfA30KmCircleAtProvidence)
{
    QTemporaryDir dir;
    ResetGlobals();
    modCensus::ResetForTesting();
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    Globals().gTempFolder = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(Globals().gTempFolder);
    const QString built = QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census");
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      built + QStringLiteral("/c2010geo.mdb"));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                      built + QStringLiteral("/P1_2010"));
    modCensus::InstallCensus();
    ASSERT_TRUE(gCensusAvailable);

    // A manual circle contour: 360 radials of 30 km.
    FMContourInfo c;
    c.Site = GeoPlace::Nad83(41.8240, -71.4128);
    c.numRads = 360;
    c.Dist_to_Cont.fill(30.0f);
    // pi 30² on the WGS-84 ellipsoid the 73.208 points lie on: at 41.824 N
    // the 73.208 km per degree (111.06829 by 83.08095) against the
    // ellipsoid's (111.06987 by 83.07867) make it 0.999987 of pi r², and the
    // 360-sided outline sin(1°)/(pi/180) = 0.999949 of that: 2,827.25 km².
    EXPECT_NEAR(ContourAreaKm2(c), 2827.25, 0.3);
    const QString text = ContourPopCountText(c, false, true);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\[(\\d),(\\d{3}),(\\d{3})\\]$")).match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_NEAR((m.captured(1) + m.captured(2) + m.captured(3)).toDouble(), 1324073, 13241) << text.toStdString();

    // The spread grid built from the same block groups gives the same figure,
    // and the source hands out no grid for a census it has none for.
    FolderTable::SetDataFolder(QStringLiteral(ORBALYX_BUILT_DATA_DIR));
    const QString spread = ContourPopCountText(c, true, false);
    EXPECT_NEAR(QString(spread).remove(QLatin1Char(',')).toDouble(), 1324073, 13241) << spread.toStdString();
    gCurrentCensus = 1;  // the 30" grid
    const QString coarse = ContourPopCountText(c, true, false);
    EXPECT_NEAR(QString(coarse).remove(QLatin1Char(',')).toDouble(), 1324073, 13241) << coarse.toStdString();
    gCurrentCensus = 5;
    EXPECT_EQ(ContourPopCountText(c, true, false), QStringLiteral("n/a"));
    gCurrentCensus = 2;
    FolderTable::SetDataFolder(QString());

    SetPopulationSource(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modCensus::ResetForTesting();
    ResetGlobals();
}

}  // namespace
