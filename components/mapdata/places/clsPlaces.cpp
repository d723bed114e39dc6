/*
 * Answers which cities lie in a box, from a database read on demand, and builds such a database
 * from a text list. BigCities and SmallCities check the bounds and call GetCities when the lists
 * are stale; one read fills both lists, so asking for the second needs no further query.
 * CreatePlaces works apart from the class, turning the list line by line into rows. Both take
 * default paths from the shared resource folder, so SetResourceFolderPath or SCA has to come
 * before their use.
 */
#include "components/mapdata/places/clsPlaces.h"
#include "platform/tools/FileTools.h"

#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace places {

namespace {
QString& Folder()
{
    static QString folder;
    return folder;
}
}  // namespace

void SetResourceFolderPath(const QString& folder) { Folder() = folder; }
QString ResourceFolderPath() { return Folder(); }

void SCA()
{
    if (!Folder().isEmpty())
        return;
    try {
        Folder() = SettingsStore::instance()
                       .GetSetting(QStringLiteral("Common"), QStringLiteral("Folders"), QStringLiteral("ResourceFolder"),
                                   QString())
                       .trimmed();
    } catch (...) {
        // No settings: the folder stays unset and an empty DataSource finds nothing.
    }
}

QString StripTic(QString text, QChar c) { return text.remove(c); }

bool clsPlaces::BoundsOK() const
{
    // The limits themselves are refused, and a NaN fails every comparison. The initial bounds, all
    // 0, fail because north must exceed south. East above west also rules out a box across the 180
    // degree meridian.
    auto inside = [](double v, double limit) { return v > -limit && v < limit; };
    return inside(north_, 90) && inside(south_, 90) && inside(east_, 180) && inside(west_, 180) && north_ > south_ &&
           east_ > west_;
}

void clsPlaces::GetCities()
{
    // The default path is stored in source_, so a later change of the resource folder does not
    // affect this object.
    if (source_.isEmpty())
        source_ = QDir(ResourceFolderPath()).filePath(QStringLiteral("Places.mdb"));
    big_.clear();
    small_.clear();
    // Cleared before the file check, so a missing database is not looked for again until a bound
    // changes.
    stale_ = false;
    if (!QFileInfo::exists(source_))
        return;
    ++reads_;
    db::Database d(source_, db::OpenMode::ReadOnly);
    // popTest is joined into the SQL because a comparison cannot be bound as a parameter; both
    // calls pass fixed texts. A population of exactly 50000 goes to big_, 49999 to small_, and a
    // null one to neither.
    auto fill = [&](const char* popTest, std::vector<CityType>& out) {
        db::Statement st = d.Prepare(QStringLiteral("SELECT Name, Lat, Lon FROM Places WHERE Lat BETWEEN ?1 AND ?2 "
                                                    "AND Lon BETWEEN ?3 AND ?4 AND ") +
                                     QLatin1String(popTest) + QStringLiteral(" ORDER BY Pop DESC"));
        st.BindAll(south_, north_, west_, east_, kBigCityPopulation);
        while (st.Step())
            out.push_back({st.GetText(0), static_cast<float>(st.GetDouble(1)), static_cast<float>(st.GetDouble(2))});
    };
    fill("Pop >= ?5", big_);
    fill("Pop < ?5", small_);
}

std::vector<CityType> clsPlaces::BigCities()
{
    if (!BoundsOK()) {
        // The list cleared here no longer matches the last read, so the next call with good bounds
        // must read again.
        stale_ = true;
        big_.clear();
        return {};
    }
    if (stale_)
        GetCities();
    return big_;
}

std::vector<CityType> clsPlaces::SmallCities()
{
    if (!BoundsOK()) {
        stale_ = true;
        small_.clear();
        return {};
    }
    if (stale_)
        GetCities();
    return small_;
}

PlacesBuild CreatePlaces(QString source, QString destination)
{
    PlacesBuild result;
    if (source.isEmpty())
        source = QDir(ResourceFolderPath()).filePath(QStringLiteral("Places.txt"));
    // Set before the existence check: for a missing list the caller gets this path with an empty
    // destination and no rows.
    result.source = source;
    if (!QFileInfo::exists(source))
        return result;
    if (destination.isEmpty())
        destination = QDir(ResourceFolderPath()).filePath(QStringLiteral("Places.mdb"));
    result.source = source;
    result.destination = destination;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(source.toStdString() + ": cannot be read");

    const QString temp = FileTools::TemporaryPath(destination);
    QFile::remove(temp);
    try {
        {
            db::Database d(temp, db::OpenMode::ReadWriteCreate);
            d.Exec(QStringLiteral("CREATE TABLE Places (Name varchar(72), Pop int, Lat double, Lon double, Boundary varchar(72));"
                                  "CREATE INDEX s_lat_lon ON Places (Lat, Lon);"));
            db::Transaction tx(d);
            db::Statement ins = d.Prepare(
                QStringLiteral("INSERT INTO Places (Name, Pop, Lat, Lon, Boundary) VALUES (?1, ?2, ?3, ?4, ?5)"));
            int lineNo = 0;
            while (!in.atEnd()) {
                ++lineNo;
                QByteArray line = in.readLine();
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                const QList<QByteArray> f = line.split('\t');
                if (f.size() < 4) {
                    // A blank line splits into one field and is counted here as well.
                    ++result.skippedLines;
                    continue;
                }
                auto number = [&](int i, const char* what) {
                    bool ok = false;
                    const double v = f[i].trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(v))
                        throw std::runtime_error(QStringLiteral("%1, line %2: the %3 is not a number")
                                                     .arg(source)
                                                     .arg(lineNo)
                                                     .arg(QLatin1String(what))
                                                     .toStdString());
                    return v;
                };
                // 8-bit text of the Windows code page: Latin-1 is its nearest.
                QString name = StripTic(QString::fromLatin1(f[0]), QChar('"')).left(72);
                const double pop = number(1, "population");
                // Checked before the cast below, since converting a double outside the int range
                // is undefined behaviour.
                if (std::fabs(pop) > 2147483647.0)
                    throw std::runtime_error(QStringLiteral("%1, line %2: the population is out of range")
                                                 .arg(source)
                                                 .arg(lineNo)
                                                 .toStdString());
                // A field of 576000 becomes 576000 / 14400 = 40 degrees.
                const double lat = number(2, "latitude") / 14400.0;
                const double lon = number(3, "longitude") / 14400.0;
                QString boundary;
                if (f.size() >= 5) {
                    boundary = QString::fromLatin1(f[4]);
                    // Unlike a name, a boundary loses just one enclosing pair of quotes; the size
                    // test keeps a lone quote from counting as both ends.
                    if (boundary.size() >= 2 && boundary.startsWith(QChar('"')) && boundary.endsWith(QChar('"')))
                        boundary = boundary.mid(1, boundary.size() - 2);
                    boundary = boundary.left(72);
                }
                ins.Reset();
                ins.BindAll(name, static_cast<int>(std::nearbyint(pop)), lat, lon, boundary);
                ins.Execute();
                ++result.rows;
            }
            tx.Commit();
        }
        // The block above has closed the database by now; Windows can refuse to rename an open
        // file.
        std::filesystem::rename(temp.toStdString(), destination.toStdString());
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    return result;
}

}  // namespace places
