// Shared set-up of the station-list tests: a job database built in code with
// stations placed at known distances and bearings from the site, the shipped
// separation tables, scripted message boxes and a recorded program end.
//
// Expected distances are worked out here with the formula of 47 CFR
// 73.208(c) typed in from the rule (not through the program's GeoCalc):
//   ML = (lat1 + lat2) / 2
//   KPD_lat = 111.13209 - 0.56605 cos(2 ML) + 0.00120 cos(4 ML)
//   KPD_lon = 111.41513 cos(ML) - 0.09455 cos(3 ML) + 0.00012 cos(5 ML)
//   NS = KPD_lat (lat1 - lat2), EW = KPD_lon (lon1 - lon2)
//   D = sqrt(NS^2 + EW^2)
// (73.208(c)(8) then rounds to the nearest km for a filing; the list keeps
// the fraction, so the tests compare unrounded values.)
#pragma once

#include "app/allocation/modCloseUp.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/PublishedPairs.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace sltest {

constexpr double kPi = 3.14159265358979323846;

inline double Rad(double deg) { return deg * kPi / 180.0; }

// 47 CFR 73.208(c), unrounded.
inline double Fcc73208Km(double lat1, double lon1, double lat2, double lon2)
{
    const double ml = Rad((lat1 + lat2) / 2.0);
    const double kpdLat = 111.13209 - 0.56605 * std::cos(2 * ml) + 0.00120 * std::cos(4 * ml);
    const double kpdLon = 111.41513 * std::cos(ml) - 0.09455 * std::cos(3 * ml) + 0.00012 * std::cos(5 * ml);
    const double ns = kpdLat * (lat1 - lat2);
    const double ew = kpdLon * (lon1 - lon2);
    return std::sqrt(ns * ns + ew * ew);
}

// A point at a distance and bearing from the site (the program's own
// destination point; the tests check the distance by the formula above).
using Point = published::Point;
inline Point Place(double lat, double lon, double km, double bearing, bool spherical = false)
{
    Point p;
    GeoCalc(spherical).DestinationPoint(lat, lon, p.lat, p.lon, km, bearing);
    return p;
}

// One place in both datums as published (tests/testmain/PublishedPairs.h).
using PublishedPair = published::Pair;
inline constexpr double kSecond = 1.0 / 3600.0;
inline const auto& kPublishedPairs = published::kPairs;
// 0.15 m in degrees of latitude; of longitude at these latitudes, about.
inline constexpr double kLat015m = 0.15 / 111000.0, kLon015m = 0.15 / 77000.0;

// FM-side job table units: 1/14400 degree, longitude positive west.
inline qint64 LatUnits(double lat) { return std::llround(lat * 14400.0); }
inline qint64 LonUnits(double lonEast) { return std::llround(-lonEast * 14400.0); }
// What a stored position reads back as.
inline double Stored(qint64 units) { return static_cast<double>(units) / 14400.0; }

class StationListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        modStationList::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int) { ++endCalls; });
        InitClasses();
        // Number texts follow the user's number settings; the tests use the
        // common English ones.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        msg = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(msg);
        if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
            DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([](const std::string&) {});
        modMinSep::SetCZasC0Reader([] { return false; });
        ASSERT_TRUE(modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations",
                                           std::filesystem::path())
                        .ok());
    }
    void TearDown() override
    {
        job.Close();
        SetMsgBoxService(nullptr);
        modMinSep::ResetForTests();
        modStationList::ResetForTests();
        modErrorTrap::ResetForTests();
    }

    QString JobPath() const { return tmp.filePath(QStringLiteral("job.tdb")); }

    void CreateFMJob()
    {
        job.Open(JobPath());
        for (const TableDef& t : FMJobTables())
            job.Exec(t.CreateSql());
        job.Execute(QStringLiteral("INSERT INTO information (Comments) VALUES (?1);"), QStringLiteral("fixture"));
    }

    // The tables of an AM job database that the AM lists read (columns as
    // the AM job builder makes them).
    void CreateAMJob()
    {
        job.Open(JobPath());
        job.Exec(QStringLiteral(
            "CREATE TABLE am_ant_sys (ant_sys_id int, application_id int NOT NULL, dLat float, dLon float, "
            "power float, am_dom_status char(1), ant_mode char(3), domestic_pattern char(1), q_factor float, "
            "q_factor_custom_ind char(1), bad_data_switch char(1), dummy_data_switch char(1), "
            "hours_operation char(1) NOT NULL, rms_theoretical float, rms_standard float, rms_augmented float, "
            "ant_dir_ind char(1), aug_count int, tower_count int);"
            "CREATE TABLE application (application_id int, facility_id int, fac_frequency float);"
            "CREATE TABLE facility (facility_id int, fac_callsign char(12), comm_city varchar(20), "
            "comm_state char(2), fac_frequency float);"
            "CREATE TABLE fac_party (facility_id int, party_id int);"
            "CREATE TABLE party (party_id int, party_name varchar(60));"
            "CREATE TABLE am_eng_data (facility_id int, station_class char(1));"
            "CREATE TABLE intl_tracking (application_id int, intl_class varchar(2), intl_status char(6));"));
    }

    void AddParty(int partyId, const QString& name)
    {
        job.Execute(QStringLiteral("INSERT INTO party (party_id, party_name) VALUES (?1, ?2);"), partyId, name);
    }

    struct FM {
        int appId = 0;
        QString call;
        int channel = 0;
        QString cls;
        QString intlClass;
        QString border;  // "A": a station across the border
        QString state = QStringLiteral("KS");
        Point at;
        QVariant haat = 150.0;
        int party = 1;
        QString service = QStringLiteral("FM");   // app_service and asd_service: "FX" a translator, "FB" a booster
    };
    void AddFM(const FM& s)
    {
        job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, party_id, lat, lon, comm_city, comm_state, "
                                   "fac_callsign, border_code, fm_dom_status, station_channel, station_class, "
                                   "horiz_erp, vert_erp, facility_id, asd_service, app_service, haat_horiz_rc_mtr, "
                                   "rule_73_215_req_ind, intl_class) "
                                   "VALUES (?1, ?2, ?3, ?4, 'Town', ?5, ?6, ?7, 'LIC', ?8, ?9, 6.0, 5.5, ?10, ?13, "
                                   "?13, ?11, 'Y', ?12);"),
                    s.appId, s.party, LatUnits(s.at.lat), LonUnits(s.at.lon), s.state, s.call, s.border, s.channel,
                    s.cls, s.appId + 5000, s.haat, s.intlClass, s.service);
    }

    void AddAMData(int appId, const QString& call, const QString& antMode, Point at, int party = 1)
    {
        job.Execute(QStringLiteral("INSERT INTO am_data (application_id, comm_city, comm_state, party_id, ant_mode, "
                                   "lat, lon, fac_callsign) VALUES (?1, 'Town', 'KS', ?2, ?3, ?4, ?5, ?6);"),
                    appId, party, antMode, LatUnits(at.lat), LonUnits(at.lon), call);
    }

    void AddTV6(int appId, const QString& call, const QString& zone, Point at, const QString& service = QString())
    {
        job.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, comm_city, comm_state, party_id, lat, lon, "
                                   "fac_zone, fac_callsign) VALUES (?1, 'Town', 'KS', 1, ?2, ?3, ?4, ?5);"),
                    appId, LatUnits(at.lat), LonUnits(at.lon), zone, call);
        if (!service.isEmpty())
            job.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, vsd_service, haat_rc_mtr, "
                                       "effective_erp, tv_dom_status) VALUES (?1, ?2, 300.0, 100.0, 'LIC');"),
                        appId, service);
    }

    // The proposed FM station at the site, as the panel and map hold it.
    void ProposeFM(double lat, double lon, int channel, const QString& cls, const QString& intlClass)
    {
        Globals().gProgramMode = ModeFM;
        auto& v = modStationList::View();
        v.JobName = JobPath();
        v.jobCentre = GeoPlace::Nad83(static_cast<float>(lat), static_cast<float>(lon));
        v.JobChan = static_cast<std::int16_t>(channel);
        v.JobClass = cls;
        v.JobIClass = intlClass;
        modStationList::ChangeStationData();
    }

    // The rows of a work table keyed by call sign.
    std::map<QString, std::map<QString, QVariant>> Rows(const QString& table = QStringLiteral("tempdisplay"))
    {
        std::map<QString, std::map<QString, QVariant>> out;
        db::Cursor c(job, QStringLiteral("SELECT * FROM %1;").arg(table));
        for (c.MoveFirst(); !c.Eof(); c.MoveNext()) {
            std::map<QString, QVariant> r;
            for (const QString& f : c.FieldNames())
                r[f] = c.Field(f);
            out[c.Text(QStringLiteral("fac_callsign")).trimmed()] = r;
        }
        return out;
    }

    QTemporaryDir tmp;
    db::Database job;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    int endCalls = 0;
};

}  // namespace sltest
