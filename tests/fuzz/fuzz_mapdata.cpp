// Map data files that come from outside: a places text list (Places.txt), a
// places database read for the user city database, and a job's state and
// county outline files (".mst", ".mco").
#include "FuzzTarget.h"

#include "app/coverage/modFIPS.h"
#include "app/map/files/JobMapFiles.h"
#include "components/mapdata/placedb/modMain.h"
#include "components/mapdata/places/clsPlaces.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

namespace {

// Registers three fuzz targets that write each input to a scratch file and read it as a place
// list, an outline file or a places database. The outline target looks names up in the small
// database built here, whose numbers 53033 and 53 are the ones its two seeds carry. The places
// database target runs a whole chain: read the places of a region, choose some by name, work out
// those left over and write the chosen ones to a new database.
QString NamesDb()
{
    const QString path = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("fuzz_NCES_FIPS.mdb"));
    // Built once and then reused by each input. A file already in the folder is taken as it is, so
    // changed tables or rows show only after it is gone.
    if (!QFile::exists(path)) {
        db::Database d(path);
        d.Exec(QStringLiteral("CREATE TABLE CountyPoly (Poly INTEGER, Name TEXT, CFIPS INTEGER, SFIPS INTEGER);"
                              "CREATE TABLE StatePoly (Poly INTEGER, Name TEXT, FIPS INTEGER);"
                              "INSERT INTO CountyPoly VALUES (53033, 'King', 33, 53);"
                              "INSERT INTO StatePoly VALUES (53, 'Washington', 53);"));
    }
    return path;
}

// Builds an outline file with two rings under the same number. At 4 bytes a value, each ring takes
// 4 for the number, 32 for four points and 4 for the closing zero, so the file has 4 + 2 * 40 + 4
// = 88 bytes.
QByteArray SampleOutline(float chain)
{
    QByteArray b;
    JobMapFiles::AppendInt32(b, 0);
    for (float c : {chain, chain}) {
        JobMapFiles::AppendFloat(b, c);
        // Longitude comes before latitude, and the first corner is not repeated at the end. The
        // first element names the pair type, which the bare braces after it need.
        for (auto [lon, lat] : {std::pair{-122.0f, 47.5f}, {-123.0f, 47.0f}, {-121.0f, 47.0f}, {-121.0f, 48.0f}}) {
            JobMapFiles::AppendFloat(b, lon);
            JobMapFiles::AppendFloat(b, lat);
        }
        JobMapFiles::AppendInt32(b, 0);
    }
    JobMapFiles::AppendInt32(b, 0);
    return b;
}

}  // namespace

ORBALYX_FUZZ_TARGET({"places_list",
                     [](const QByteArray& bytes) {
                         const QString src = fuzz::ScratchFile(QStringLiteral("Places.txt"), bytes);
                         const QString dst = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("Places_fuzz.mdb"));
                         try {
                             places::CreatePlaces(src, dst);
                         } catch (const std::runtime_error&) {
                         }
                     },
                     [] {
                         return std::vector<QByteArray>{"Big Town\t50000\t583200\t-1515600\n"
                                                        "\"Quoted\" Village\t49999\t583200\t-1515600\t\"County\"\n"};
                     },
                     200});

ORBALYX_FUZZ_TARGET({"fips_outlines",
                     [](const QByteArray& bytes) {
                         const QString path = fuzz::ScratchFile(QStringLiteral("fuzz.mco"), bytes);
                         try {
                             // Each input goes to both readers, whichever kind of outline it
                             // holds, but a runtime_error here skips the state reader.
                             modFIPS::MakeCountyPolyCollection(path, NamesDb());
                             modFIPS::MakeStatePolyCollection(path, NamesDb());
                         } catch (const std::runtime_error&) {
                         }
                     },
                     [] { return std::vector<QByteArray>{SampleOutline(53033.0f), SampleOutline(53.0f)}; },
                     500});

ORBALYX_FUZZ_TARGET({"placedb",
                     [](const QByteArray& bytes) {
                         const QString src = fuzz::ScratchFile(QStringLiteral("Places_in.mdb"), bytes);
                         try {
                             // The limits take in two of the seed's towns, at 47.6, -122.3 and
                             // 47.1, -121.9, and leave out Far Town at 40, -100.
                             const auto main = placedb::ReadMainPlace(src, 48.0, 46.5, -121.0, -123.0);
                             QStringList lines;
                             // Takes at most indices 0, 2 and 4, so that with two or more places
                             // some stay unchosen for AvailablePlaces.
                             for (std::size_t i = 0; i < main.size() && i < 5; i += 2)
                                 lines << main[i].Name;
                             // Adds a name the seed does not hold, so the lookup also has to deal
                             // with a miss.
                             lines << QStringLiteral("No such place");
                             const auto chosen = placedb::ChosenPlaces(lines, main);
                             (void)placedb::AvailablePlaces(main, chosen);
                             placedb::CreatePlacesDB(chosen, QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("Places_out.mdb")));
                         } catch (const std::exception&) {
                         }
                     },
                     [] {
                         const QString path = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("Places_seed.mdb"));
                         // Keeps a database from an earlier run out of the seed.
                         QFile::remove(path);
                         placedb::CreatePlacesDB({{QStringLiteral("Big Town"), 50000, 47.6, -122.3, QStringLiteral("King")},
                                                  {QStringLiteral("Small Town"), 800, 47.1, -121.9, QString()},
                                                  {QStringLiteral("Far Town"), 900, 40.0, -100.0, QString()}},
                                                 path);
                         return std::vector<QByteArray>{fuzz::FileBytes(path)};
                     },
                     300});
