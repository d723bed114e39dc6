// The AM station database as the nighttime interference calculator reads it:
// antenna systems, applications, towers, augmentations and the particulars
// tables of an SQLite file, which may come damaged or from another source.
#include "FuzzTarget.h"

#include "components/am/nif/modNIF.h"
#include "platform/db/Database.h"
#include "tests/testmain/AmNifTables.h"

#include <QFile>

namespace {

// Builds two small databases as starting inputs, one without an augmentation row and one with it,
// by writing each through db::Database and taking back the file's bytes. The target puts each
// input into a scratch file, lets GetStations query it, and passes whatever was selected on to
// GetNIF. Rows with odd values therefore reach the arithmetic as well as the query.
QByteArray SeedDatabase(bool withAugs)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("amnif-seed.db"), QByteArray());
    QFile::remove(path);
    {
        // The inner block ends db's lifetime before FileBytes opens the same path.
        db::Database db(path);
        db.Exec(QString::fromLatin1(testutil::kAmNifTables) +
            "INSERT INTO am_ant_sys VALUES (1, 11, 40, -100, 'L', 1, 0, 'N', 0, 1, 300, 'U');"
            "INSERT INTO am_ant_sys VALUES (2, 12, 42, -85, 'C', 2, 1, 'Y', 20, 5, 0, 'N');"
            "INSERT INTO application VALUES (11, 830, 'KONE', 101), (12, 840, 'WTWO', 102);"
            "INSERT INTO am_towers VALUES (1, 1, 90, 1, 0, 0, 0, '0', 0, 0, 0, 0, '0', 0);"
            "INSERT INTO am_towers VALUES (2, 1, 90, 1, 0, 0, 0, '0', 0, 0, 0, 0, '0', 0);"
            "INSERT INTO am_towers VALUES (2, 2, 120, 0.8, 45, -90, 90, '1', 100, 20, 0, 0, '1', 0);"
            "INSERT INTO intl_tracking VALUES (12, 'B', 'LICEN');"
            "INSERT INTO am_eng_data VALUES (11, 101, 'B', '');"
            "INSERT INTO facility VALUES (101, 830, 'KONE', 'US'), (102, 840, 'WTWO', 'US');"
            "INSERT INTO amcmnts VALUES (11, 'a comment, with commas');");
        // The row's first value is 2, the antenna system that has two am_towers rows above.
        if (withAugs)
            db.Exec("INSERT INTO am_augs VALUES (2, 1, 350, 400, 40);");
    }
    const QByteArray bytes = fuzz::FileBytes(path);
    QFile::remove(path);
    return bytes;
}

ORBALYX_FUZZ_TARGET({"amnif",
                     [](const QByteArray& bytes) {
                         const QString path = fuzz::ScratchFile(QStringLiteral("amnif.db"), bytes);
                         // The seeded 830 and 840 both lie 5 from 835, one on each side.
                         qvxAMNIF::Selection sel = qvxAMNIF::GetStations(path, 835, 44.4, -93.5);
                         double r50 = 0, r25 = 0, r0 = 0;
                         qvxAMNIF::GetNIF(sel.stations, r50, r25, r0);
                     },
                     [] { return std::vector<QByteArray>{SeedDatabase(false), SeedDatabase(true)}; }, 300});

} // namespace
