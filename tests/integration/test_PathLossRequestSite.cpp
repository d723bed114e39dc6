// The job's site on its way to the path-loss server: Propagation > Path Loss
// Queue... writes the job's map centre as the request, and the server's
// "Add New..." window shows it as the user typed it, to the tenth of a second.
#include "app/core/modGlobals.h"
#include "app/coverage/modQuellbox.h"
#include "app/map/modMapState.h"
#include "app/shell/frmMain.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "server/pathloss/windows/frmAdd.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

class PathLossRequestSite : public integration::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        modQuellbox::ResetLink();
        modQuellbox::ResetState();
    }
    void TearDown() override
    {
        modQuellbox::ResetState();
        modQuellbox::ResetLink();
        ProgramFixture::TearDown();
    }
};

}  // namespace

// Seconds whose degrees need more than seven digits: 100 46 00.0 W is
// 100.766666... degrees, which seven digits make 100.7667 (00.1 seconds, 2.6 m
// east). The latitude's seconds have a fraction of their own.
TEST_F(PathLossRequestSite, TheServerShowsTheSiteAsTyped)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const integration::TypedSite site{QStringLiteral("NPlatte"), QStringLiteral("N41:07:29.7"),
                                      QStringLiteral("W100:46:00.0"), 250};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, site));
    ASSERT_TRUE(JobMap().jobCentre);
    const GeoPlace centre = JobMap().jobCentre();
    const double lat = centre.Lat(), lon = centre.Lon();

    // A server is taken as attached; the command it is sent finds none to
    // answer, which the program says, and the request stays for it.
    modQuellbox::State().mQuellboxAvailable = true;
    QAction* queue = w->menuItem(QStringLiteral("mnuPropQueue"));
    ASSERT_NE(queue, nullptr);
    queue->trigger();

    const std::filesystem::path folder = QDir(FolderTable::UserFolder()).filePath(QStringLiteral("Tsv_Queue")).toStdString();
    std::filesystem::create_directories(folder);
    pathloss::ElevationLookup none = [](double, double, int&) -> std::optional<double> { return std::nullopt; };
    pathloss::frmAdd add(folder, folder, Globals().AppTitle, SettingsStore::instance(), none);
    Settle(100);
    EXPECT_EQ(add.QVXLatLon1->LatDDeg(), lat);
    EXPECT_EQ(add.QVXLatLon1->LonDDeg(), lon);
    QVXLatLon typed;
    typed.setResolution(add.QVXLatLon1->Resolution());
    typed.setLatDDeg(41.0 + 7.0 / 60.0 + 29.7 / 3600.0);
    typed.setLonDDeg(-(100.0 + 46.0 / 60.0));
    EXPECT_EQ(add.QVXLatLon1->LatText().toStdString(), typed.LatText().toStdString());
    EXPECT_EQ(add.QVXLatLon1->LonText().toStdString(), typed.LonText().toStdString());
}
