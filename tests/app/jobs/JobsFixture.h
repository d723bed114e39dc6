// Shared set-up of the database tests: a private folder per test, the program
// state back at its start values, scripted message boxes and file dialogs, a
// settings store of the test's own, and station database fixtures built in
// code (nothing binary is copied from anywhere).
#pragma once

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class JobsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetDbState();
        ResetDbSelectForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int) { ++endCalls; });
        InitClasses();
        auto& g = Globals();
        g.gTempFolder = path("temp");
        g.gFMWorkFolder = path("temp/_36fmds");
        g.gAMWorkFolder = path("temp/_36amds");
        QDir().mkpath(g.gFMWorkFolder);
        QDir().mkpath(g.gAMWorkFolder);
        g.DatabaseFolder = path("db");
        QDir().mkpath(g.DatabaseFolder);
        g.gResourceFolder = path("res");
        QDir().mkpath(g.gResourceFolder);
        store = std::make_unique<SettingsStore>(path("config"));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        SetDialogService(dialogs);
        // Set once: setting it drops the grids already read.
        if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
            DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    }
    void TearDown() override
    {
        SetMsgBoxService(nullptr);
        SetDialogService(nullptr);
        SetSettingsStoreForTesting(nullptr);
        ResetDbSelectForTests();
        modErrorTrap::ResetForTests();
    }

    QString path(const QString& rel) const { return QDir(tmp.path()).filePath(rel); }

    // Texts of the message boxes shown so far.
    QStringList shown() const
    {
        QStringList t;
        for (const auto& a : msg->asked())
            t << a.text;
        return t;
    }

    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    int endCalls = 0;
};

// Station positions are given in degrees (longitude positive west) and stored
// as the databases keep them: whole 1/14400 degree, NAD 27.
inline qint64 Units(double deg) { return static_cast<qint64>(std::llround(deg * 14400.0)); }

// An FM station database with the tables the program reads. `withTV6x` false
// makes an older database without tv6x_data.
inline void MakeFMStationDb(const QString& file, bool withTV6x = true, const QString& version = "1.6")
{
    db::Database d(file, db::OpenMode::ReadWriteCreate);
    for (const TableDef& t : FMJobTables()) {
        if (t.name == QLatin1String("information") || t.name == QLatin1String("markers"))
            continue;
        if (!withTV6x && t.name == QLatin1String("tv6x_data"))
            continue;
        d.Exec(t.CreateSql());
    }
    d.Exec("CREATE TABLE information (version varchar(10));");
    d.Execute("INSERT INTO information (version) VALUES (?1)", version);
}

struct FMRow {
    int id;
    double lat;
    double lonW;
    QString call;
    int party;
    QString arn;
    int fid;
    int channel = 250;
};

inline void AddFM(db::Database& d, const FMRow& r)
{
    d.Execute("INSERT INTO fm_data (application_id, party_id, lat, lon, app_arn, app_service, fac_callsign, "
              "station_channel, station_class, facility_id, fm_dom_status, comm_city, comm_state) "
              "VALUES (?1, ?2, ?3, ?4, ?5, 'FM', ?6, ?7, 'A', ?8, 'LIC', 'TOWN', 'KS')",
              r.id, r.party, Units(r.lat), Units(r.lonW), r.arn, r.call, r.channel, r.fid);
}
