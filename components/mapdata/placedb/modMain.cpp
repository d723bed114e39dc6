/*
 * Reads the places of a box from a places database, sorts them by name into available and chosen,
 * and writes chosen ones to a new database. ReadMainPlace supplies the list that AvailablePlaces
 * and ChosenPlaces work on, and ChosenPlaces returns the form CreatePlacesDB takes. The functions
 * keep no state between calls; the two that open a database report failure by throwing.
 */
#include "components/mapdata/placedb/modMain.h"
#include "platform/tools/FileTools.h"

#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace placedb {

QString DefaultPlacesDatabase()
{
    const QString folder =
        SettingsStore::instance()
            .GetSetting(QStringLiteral("Common"), QStringLiteral("Folders"), QStringLiteral("ResourceFolder"), QString())
            .trimmed();
    // Just the folder is checked here; a missing Places.mdb shows up when ReadMainPlace throws.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return QDir(folder).filePath(QStringLiteral("Places.mdb"));
}

std::vector<Place_Type> ReadMainPlace(const QString& placesDb, double nLat, double sLat, double eLon, double wLon)
{
    if (placesDb.isEmpty() || !QFileInfo(placesDb).isFile())
        throw std::runtime_error("The places database " + placesDb.toStdString() + " was not found");
    db::Database d(placesDb, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT DISTINCT Name, Pop, Lat, Lon, Boundary FROM Places WHERE Lat "
                                                "BETWEEN ?1 AND ?2 AND Lon BETWEEN ?3 AND ?4 ORDER BY Pop ASC"));
    // BETWEEN matches nothing when its first value is the larger, so each pair is sorted:
    // longitudes -100 and -110 are bound as -110 and -100.
    st.BindAll(std::min(nLat, sLat), std::max(nLat, sLat), std::min(eLon, wLon), std::max(eLon, wLon));
    std::vector<Place_Type> out;
    while (st.Step()) {
        // Columns 0 to 3 are required. Boundary may be null; it is not copied, so the entries
        // returned have an empty one.
        for (int c = 0; c < 4; ++c)
            if (st.IsNull(c))
                throw std::runtime_error("A place of " + placesDb.toStdString() + " lacks its name, population or position");
        out.push_back({st.GetText(0), st.GetValue(1).toInt(), st.GetDouble(2), st.GetDouble(3), QString()});
    }
    return out;
}

std::vector<Place_Type> AvailablePlaces(const std::vector<Place_Type>& main, const std::vector<Place_Type>& chosen)
{
    std::vector<Place_Type> out;
    // Places are compared by name alone, so choosing one hides every place of main with that name.
    for (const Place_Type& p : main)
        if (std::none_of(chosen.begin(), chosen.end(), [&p](const Place_Type& c) { return c.Name == p.Name; }))
            out.push_back(p);
    return out;
}

std::vector<Place_Type> ChosenPlaces(const QStringList& lines, const std::vector<Place_Type>& main)
{
    std::vector<Place_Type> out;
    for (const QString& line : lines) {
        const auto it = std::find_if(main.begin(), main.end(), [&line](const Place_Type& p) { return p.Name == line; });
        // The empty entry keeps result index and line index equal.
        out.push_back(it == main.end() ? Place_Type{} : *it);
    }
    return out;
}

void CreatePlacesDB(const std::vector<Place_Type>& places, const QString& path)
{
    if (path.isEmpty())
        throw std::runtime_error("No file was named for the city database");
    const QString temp = FileTools::TemporaryPath(path);
    QFile::remove(temp);
    try {
        {
            // The inner block ends before the rename so that statement, transaction and database
            // are destroyed first; Windows can refuse to rename an open file.
            db::Database d(temp, db::OpenMode::ReadWriteCreate);
            d.Exec(QStringLiteral(
                "CREATE TABLE Places (Name varchar(72), Pop int, Lat double, Lon double, Boundary varchar(72));"
                "CREATE INDEX s_lat_lon ON Places (Lat, Lon);"));
            db::Transaction tx(d);
            db::Statement ins =
                d.Prepare(QStringLiteral("INSERT INTO Places (Name, Pop, Lat, Lon, Boundary) VALUES (?1, ?2, ?3, ?4, ?5)"));
            for (const Place_Type& p : places) {
                QString boundary = p.Boundary.left(72);
                // A boundary of spaces alone counts as empty too.
                if (boundary.trimmed().isEmpty())
                    boundary = QStringLiteral(" ");
                ins.Reset();
                ins.BindAll(p.Name.left(72), p.Pop, p.Lat, p.Lon, boundary);
                ins.Execute();
            }
            tx.Commit();
        }
        std::filesystem::rename(temp.toStdString(), path.toStdString());
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

}  // namespace placedb
