// The running program with a job open, for the shell's tests: the AM job
// several of them open, and the program started and the job opened as the
// user does it.
#pragma once

#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/modMainWindow.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace programtest {

// "<root>/jobs/Kilo.amj": an AM job on 660 kHz centred at 41 15 N, 96 30 W
// holding one licensed station, WTST (class B, 1 kW, one tower) at 41 24 N,
// 96 12 W. Its database is built in "<root>/build".
inline QString MakeKiloAMJob(const QDir& root)
{
    root.mkpath(QStringLiteral("build"));
    root.mkpath(QStringLiteral("jobs"));
    const QString db = root.filePath("build/Kilo.tdb");
    modAMJobDb::CreateEmptyAMJobDB(db);
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO Information (cdate, iGUID, comments, Source, TFreq, TLat, TLon, OffSetN, OffSetW, "
               "ScanRange) VALUES ('2024-01-02', '{00000000-0000-0000-0000-000000000000}', 'c', 's', 660, 41.25, "
               "-96.5, 0, 0, 100)");
        d.Exec("INSERT INTO am_ant_sys (ant_sys_id, application_id, dLat, dLon, hours_operation, am_dom_status, "
               "tower_count, aug_count, power, rms_theoretical) VALUES (7, 7, 41.4, -96.2, 'U', 'L', 1, 0, 1, 305)");
        d.Exec("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio) VALUES (7, 1, 1)");
        d.Exec("INSERT INTO application (application_id, facility_id, fac_frequency, fac_callsign) "
               "VALUES (7, 7, 660, 'WTST')");
        d.Exec("INSERT INTO am_eng_data (application_id, facility_id, station_class) VALUES (7, 7, 'B')");
        d.Exec("INSERT INTO facility (facility_id, fac_frequency, fac_callsign) VALUES (7, 660, 'WTST')");
    }
    const QString job = root.filePath("jobs/Kilo.amj");
    Archiver().Pack(job, {db});
    return job;
}

// The program as it starts (every registration, the main window's buttons,
// the window shown) with the job opened by File > Open Job; null when the
// program has no main window.
inline frmMain* OpenJobInProgram(const QString& job)
{
    RegisterEverything();
    if (!MainWindow())
        return nullptr;
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    w.RunItem("OpenJob", job);
    QCoreApplication::processEvents();
    return &w;
}

}  // namespace programtest
