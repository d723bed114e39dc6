// The running program with a job open, for the shell's tests: the AM job
// several of them open, and the program started and the job opened as the
// user does it.
#pragma once

#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/modMainWindow.h"
#include "app/jobs/JobLock.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <string>

namespace programtest {

// The environment of the real program started unattended under `root`: its
// settings, data and temporary folders there ("config", "data", "tmp", made
// here), its message boxes to standard error with their default taken. The
// runtime folder is private, as a desktop session's is: Qt takes no other (it
// says so and falls back to one of its own making), so the program runs here
// as on the user's desktop whatever made the folder and under whatever umask.
inline QProcessEnvironment UnattendedProgramEnvironment(const QDir& root)
{
    for (const char* d : {"config", "data", "tmp"})
        root.mkpath(QString::fromLatin1(d));
    QFile::setPermissions(root.filePath(QStringLiteral("tmp")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("ORBALYX_UNATTENDED"), QStringLiteral("1"));
    return env;
}

#ifdef ORBALYX_EXE
// Starts the real program (ORBALYX_EXE, given to the sources that name it) on
// the job file with the environment given and waits until the job is open (its
// lock is there and the open has finished); "" then, else what went wrong.
inline std::string StartWithTheJobOpen(QProcess& program, const QProcessEnvironment& environment, const QString& job)
{
    program.setProcessEnvironment(environment);
    program.start(ORBALYX_EXE, {job});
    if (!program.waitForStarted(10000))
        return "the program did not start";
    const QString lock = JobLock::LockPathOf(job);
    for (int i = 0; i < 1800 && program.state() == QProcess::Running && !QFileInfo::exists(lock); ++i)
        program.waitForFinished(50);
    if (!QFileInfo::exists(lock))
        return "the job never opened: " + program.readAllStandardError().toStdString();
    program.waitForFinished(1500);   // the open finished
    return program.state() == QProcess::Running ? std::string() : "the program ended after the open";
}
#endif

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
