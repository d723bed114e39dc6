/*
 * Turns a list of places into a new database file, either at a path the user picks or at one the
 * caller supplies. The dialog route settles the path, remembers its folder and hands over to the
 * writer, whose exceptions it passes to the error trap; direct callers of the writer receive them
 * instead. The writer edits the caller's list as it goes, so shortened names and filled boundaries
 * remain there afterwards, even when the write fails.
 */
#include "app/jobs/CityNameDb.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modFormState.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
const char* kDialogKey = "frmMain/GetSaveToDialog";
}

void WriteCityNameDB(const QString& path, std::vector<Place_Type>& places)
{
    if (QFileInfo::exists(path))
        throw ErrObject(3204, "Database already exists: " + path.toStdString(), "modFMdb.CreateCityNameDB");
    // Written under a temporary name and renamed when whole.
    const QString temp = FileTools::TemporaryPath(path);
    // Clears any leftover of that name, so the CREATE TABLE below meets an empty database.
    QFile::remove(temp);
    try {
        db::Database database(temp, db::OpenMode::ReadWriteCreate);
        database.Exec(QStringLiteral(
            "CREATE TABLE Places (Name varchar(72), Pop int, Lat double, Lon double, Boundary varchar(72));"));
        database.Exec(QStringLiteral("CREATE INDEX s_lat_lon ON Places (Lat, Lon);"));
        db::Transaction tx(database);
        auto insert = database.Prepare(
            QStringLiteral("INSERT INTO Places (Name, Pop, Lat, Lon, Boundary) VALUES (?1, ?2, ?3, ?4, ?5)"));
        for (Place_Type& p : places) {
            if (p.Name.size() > 72)
                p.Name.truncate(72);
            if (p.Boundary.size() > 72)
                p.Boundary.truncate(72);
            if (p.Boundary.trimmed().isEmpty())
                p.Boundary = QStringLiteral(" ");
            insert.Reset();
            insert.BindAll(p.Name, static_cast<int>(p.Pop), p.Lat, p.Lon, p.Boundary);
            insert.Execute();
            // Pending events run between rows, so no handler may add to or remove from places
            // while this loop walks it.
            QCoreApplication::processEvents();
        }
        tx.Commit();
    } catch (...) {
        // Unwinding has already destroyed the statement, transaction and database, so the file is
        // closed before it is removed.
        QFile::remove(temp);
        throw;
    }
    FileTools::MoveFile(temp, path, false);
}

void CreateCityNameDB(std::vector<Place_Type>& places)
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Save City Name Database To:");
        o.defaultSuffix = QStringLiteral("mdb");
        o.filter = QStringLiteral("Database File (*.mdb)|*.mdb");
        o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(kDialogKey));
        // No overwrite question is needed, since WriteCityNameDB throws when the file exists.
        o.confirmOverwrite = false;
        const auto chosen = CurrentDialogService().GetSaveFileName(o);
        if (!chosen || chosen->isEmpty())
            return;
        QString path = *chosen;
        // A 230-character path becomes its first 200 characters plus ".mdb", 204 in all.
        if (path.size() > 200)
            path = path.left(200) + QStringLiteral(".mdb");
        modUtilForm::SaveMRUFolder(kDialogKey, QFileInfo(path).absolutePath().toStdString());
        WriteCityNameDB(path, places);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modFMdb:CreateCityNameDB:0", show, std::current_exception());
    }
}
