// The information row of a job database as a colleague's job file brings it:
// the input's lines are the row's fields (CDate, Comments, Source, TChan,
// TLat, TLon, TClass, TIClass, OffSetN, OffSetW, ScanRange, TFreq), written as
// text into an FM, a TV and an AM job database, each then checked as a job
// being opened checks it.
#include "FuzzTarget.h"

#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

namespace {

const char* const kJobInfoFields[] = {"CDate",   "Comments", "Source",  "TChan",   "TLat",      "TLon",
                               "TClass",  "TIClass",  "OffSetN", "OffSetW", "ScanRange", "TFreq"};

// The row's values from the input's lines, into the columns the table has; a
// missing line leaves the field Null.
void WriteJobInfoRow(const QString& path, const QStringList& values)
{
    db::Database d(path, db::OpenMode::ReadWrite);
    const QStringList columns = d.Columns(QStringLiteral("information"));
    d.Exec(QStringLiteral("DELETE FROM information"));
    d.Exec(QStringLiteral("INSERT INTO information DEFAULT VALUES"));
    for (int i = 0; i < values.size() && i < static_cast<int>(std::size(kJobInfoFields)); ++i) {
        const QString field = QString::fromLatin1(kJobInfoFields[i]);
        bool known = false;
        for (const QString& c : columns)
            known = known || c.compare(field, Qt::CaseInsensitive) == 0;
        if (known)
            d.Execute(QStringLiteral("UPDATE information SET %1 = ?1").arg(db::Database::QuoteIdentifier(field)),
                      values[i]);
    }
}

QString FreshJobInfoFile(const QString& name)
{
    const QString path = QDir(fuzz::ScratchFolder()).filePath(name);
    QFile::remove(path);
    return path;
}

std::vector<QByteArray> JobInfoSeeds()
{
    return {QByteArray("2024-01-02\nc\nVandrik|/db/x.fmd|1.6\n250\n40.5\n75.25\nA\nA\n0\n0\n350\n1240\n"),
            QByteArray("2024-01-02\nc\ns\n48\n44.35\nNaN\n\n\n0\n0\n300\n0\n"),
            QByteArray("2024-01-02\nc\ns\n999\n95.5\n-181\nA\nA\n1e308\n-0\n40000\n1800\n")};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"jobinfo",
                     [](const QByteArray& b) {
                         const QStringList values = QString::fromUtf8(b.left(4096)).split(QLatin1Char('\n'));
                         const QString fm = FreshJobInfoFile(QStringLiteral("info.tdb"));
                         if (CreateEmptyJobDB(fm, true)) {
                             WriteJobInfoRow(fm, values);
                             (void)ValidJobFile(fm);
                         }
                         const QString tv = FreshJobInfoFile(QStringLiteral("infotv.tdb"));
                         if (CreateEmptyTVJobDB(tv, true)) {
                             WriteJobInfoRow(tv, values);
                             (void)ValidTVJobFile(tv);
                         }
                         const QString am = FreshJobInfoFile(QStringLiteral("infoam.tdb"));
                         {
                             db::Database d(am, db::OpenMode::ReadWriteCreate);
                             d.Exec(QStringLiteral(
                                 "CREATE TABLE information (cdate timestamp, comments varchar(255), Source "
                                 "varchar(255), TFreq float, TLat float, TLon float, OffSetN float, OffSetW float, "
                                 "ScanRange int)"));
                         }
                         WriteJobInfoRow(am, values);
                         (void)AMJobInformationProblem(am);
                     },
                     JobInfoSeeds, 300});
