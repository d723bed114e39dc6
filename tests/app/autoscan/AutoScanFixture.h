// Shared set-up of the AutoScan tests: a job database built in code around a
// site, the shipped separation tables, scripted message boxes and dialogs,
// a private work folder and a recorded program end.
//
// Expected distances use the formula of 47 CFR 73.208(c), typed in from the
// rule (not the program's GeoCalc):
//   ML = (lat1 + lat2) / 2
//   KPD_lat = 111.13209 - 0.56605 cos(2 ML) + 0.00120 cos(4 ML)
//   KPD_lon = 111.41513 cos(ML) - 0.09455 cos(3 ML) + 0.00012 cos(5 ML)
//   D = sqrt((KPD_lat (lat1 - lat2))^2 + (KPD_lon (lon1 - lon2))^2)
#pragma once

#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/autoscan/AutoScanHost.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFormState.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace astest {

inline constexpr double kSiteLat = 40.5;
inline constexpr double kSiteLon = -98.0;

inline double Rad(double deg) { return deg * 3.14159265358979323846 / 180.0; }

inline double Fcc73208Km(double lat1, double lon1, double lat2, double lon2)
{
    const double ml = Rad((lat1 + lat2) / 2.0);
    const double kpdLat = 111.13209 - 0.56605 * std::cos(2 * ml) + 0.00120 * std::cos(4 * ml);
    const double kpdLon = 111.41513 * std::cos(ml) - 0.09455 * std::cos(3 * ml) + 0.00012 * std::cos(5 * ml);
    const double ns = kpdLat * (lat1 - lat2);
    const double ew = kpdLon * (lon1 - lon2);
    return std::sqrt(ns * ns + ew * ew);
}

struct Point {
    double lat = 0, lon = 0;
};
// A point at a distance and bearing from the site; its stored position (whole
// 1/14400 degree) is what the scans read, so Stored() gives the point back.
inline Point Place(double km, double bearing, double lat = kSiteLat, double lon = kSiteLon)
{
    Point p;
    GeoCalc(false).DestinationPoint(lat, lon, p.lat, p.lon, km, bearing);
    p.lat = std::llround(p.lat * 14400.0) / 14400.0;
    p.lon = std::llround(p.lon * 14400.0) / 14400.0;
    return p;
}
inline double KmFromSite(const Point& p) { return Fcc73208Km(kSiteLat, kSiteLon, p.lat, p.lon); }

class AutoScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        Globals().gTempFolder = tmp.path();
        Globals().gJobDIR = tmp.path();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int) { ++endCalls; });
        InitClasses();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        msg = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        SetDialogService(dialogs);
        modPanelState::ResetPanelState();
        autoscan::Host() = {};
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([](const std::string&) {});
        ASSERT_TRUE(modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations",
                                           std::filesystem::path())
                        .ok());
        job.Open(JobPath());
        for (const TableDef& t : FMJobTables())
            job.Exec(t.CreateSql());
    }
    void TearDown() override
    {
        job.Close();
        SetMsgBoxService(nullptr);
        SetDialogService(nullptr);
        autoscan::Host() = {};
        modMinSep::ResetForTests();
        modPanelState::ResetPanelState();
        modErrorTrap::ResetForTests();
    }

    QString JobPath() const { return tmp.filePath(QStringLiteral("job.tdb")); }

    // lat: a value stored in place of the position's latitude (a damaged row).
    void AddFM(int appId, const QString& call, int channel, const QString& cls, Point at,
               const QString& status = QStringLiteral("LIC"), const QString& border = QString(),
               const QString& intlClass = QString(), const QVariant& lat = QVariant())
    {
        job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, lat, lon, fac_callsign, border_code, "
                                   "fm_dom_status, station_channel, station_class, intl_class, app_service, "
                                   "horiz_erp, vert_erp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'FM', 6, 6);"),
                    appId, lat.isValid() ? lat : QVariant(std::llround(at.lat * 14400.0)),
                    std::llround(-at.lon * 14400.0), call, border, status, channel, cls, intlClass);
    }
    void AddTV6(int appId, const QString& zone, Point at)
    {
        job.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, fac_zone, fac_callsign) "
                                   "VALUES (?1, ?2, ?3, ?4, 'WTV');"),
                    appId, std::llround(at.lat * 14400.0), std::llround(-at.lon * 14400.0), zone);
    }

    // Leftover scan folders in the work folder.
    int ScratchFolders() const
    {
        return static_cast<int>(
            QDir(tmp.path()).entryList({QStringLiteral("autoscan-*")}, QDir::Dirs | QDir::NoDotAndDotDot).size());
    }

    QTemporaryDir tmp;
    db::Database job;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    int endCalls = 0;
};

}  // namespace astest
