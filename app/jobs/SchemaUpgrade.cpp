/*
 * Adds missing columns and a table to SQLite files in place, and lifts a file's read-only state.
 * The three upgrades open the file through openExisting and send their statements one at a time
 * through tryExec, so a refused statement leaves the next one to run. MakeReadWrite stands apart:
 * it changes permissions and opens no database.
 */
#include "app/jobs/SchemaUpgrade.h"

#include "app/core/modErrorTrap.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

std::optional<db::Database> openExisting(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        return db::Database(path, db::OpenMode::ReadWrite);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Runs a statement whose refusal is the expected outcome on a current file.
bool tryExec(db::Database& database, const QString& sql)
{
    // False tells no more than that this call did not do it: a locked file and a duplicate column
    // look alike.
    try {
        database.Exec(sql);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void UpdateVariousTables(const QString& path)
{
    auto database = openExisting(path);
    if (!database)
        return;
    tryExec(*database, QStringLiteral("ALTER TABLE fm_data ADD COLUMN fac_type varchar(3);"));
    tryExec(*database, QStringLiteral("ALTER TABLE fm_data ADD COLUMN facility_id int;"));
    // The copy depends on the column being new: on a later run asd_service may hold values of its
    // own, which app_service would overwrite.
    if (tryExec(*database, QStringLiteral("ALTER TABLE fm_data ADD COLUMN asd_service char(2);")))
        tryExec(*database, QStringLiteral("UPDATE fm_data SET asd_service = app_service;"));
}

void UpdateMarkerTable(const QString& path)
{
    auto database = openExisting(path);
    if (!database)
        return;
    tryExec(*database, QStringLiteral("ALTER TABLE markers ADD COLUMN ShowDot BIT;"));
    tryExec(*database, QStringLiteral("ALTER TABLE markers ADD COLUMN ShowRing BIT;"));
    tryExec(*database, QStringLiteral("ALTER TABLE markers ADD COLUMN RingRadius INT;"));
}

void UpdateTV6xTable(const QString& path)
{
    auto database = openExisting(path);
    if (!database)
        return;
    tryExec(*database, TV6xCreateSql());
    // Waiting events are handled here, so other handlers may run before this returns.
    QCoreApplication::processEvents();
}

void MakeReadWrite(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile file(path);
    // Adds the owner's bits to those already set; group and other permissions stay as they were.
    const auto wanted = file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.setPermissions(wanted))
        FMdbTrap("Sub MakeReadWrite1", ErrObject(75, "Path/File access error: " + path.toStdString(),
                                                  "modFMdb.MakeReadWrite"));
}
