/*
 * Keeps each part's walk as a small text file, one "reached" or "walked" line per entry, and
 * merges the files of one pass into a single Record. Writer and reader meet only through the file
 * name, so both must run with the same environment variables and the same count of parts. With no
 * folder named, clearing and writing do nothing, while reading fails the test.
 */
#include "CrawlRecords.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace crawlrecords {

namespace {

QString Folder() { return QString::fromLocal8Bit(qgetenv("ORBALYX_CRAWL_RECORDS")); }

// Parts count from 0 in the code and from 1 in the name: mode 1, pass 0, part 0 of 3 with neither
// variable set gives default_slowed0_mode1_pass0_1of3.txt.
QString PathOf(int mode, int pass, int part, int parts)
{
    const QByteArray screen = qgetenv("ORBALYX_TEST_SCREEN");
    const QByteArray slowed = qgetenv("ORBALYX_CRAWL_SLOWED_US");
    return QDir(Folder()).filePath(QStringLiteral("%1_slowed%2_mode%3_pass%4_%5of%6.txt")
                                       .arg(screen.isEmpty() ? QStringLiteral("default") : QString::fromLatin1(screen))
                                       .arg(slowed.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(slowed))
                                       .arg(mode)
                                       .arg(pass)
                                       .arg(part + 1)
                                       .arg(parts));
}

}  // namespace

void Clear(int mode, int part, int parts)
{
    if (Folder().isEmpty())
        return;
    for (int pass = 0; pass < 2; ++pass)
        QFile::remove(PathOf(mode, pass, part, parts));
}

void Write(int mode, int pass, int part, int parts, const Record& record)
{
    if (Folder().isEmpty())
        return;
    ASSERT_TRUE(QDir().mkpath(Folder())) << Folder().toStdString();
    // Written aside and put in place whole: a reader never meets half a record.
    const QString path = PathOf(mode, pass, part, parts);
    QFile f(path + QStringLiteral(".new"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    QStringList lines;
    for (const QString& r : record.reached)
        lines << QStringLiteral("reached ") + r;
    for (const QString& k : record.walked)
        lines << QStringLiteral("walked ") + k;
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    f.close();
    // QFile::rename does not overwrite, so the earlier record has to go first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(f.fileName(), path)) << path.toStdString();
}

bool ReadAll(int mode, int pass, int parts, Record& whole)
{
    if (Folder().isEmpty()) {
        ADD_FAILURE() << "ORBALYX_CRAWL_RECORDS names no folder of the parts' records";
        return false;
    }
    // A missing part does not end the loop, so one run names every part that left no record.
    // Entries are added to what the caller's Record already holds.
    bool all = true;
    for (int part = 0; part < parts; ++part) {
        QFile f(PathOf(mode, pass, part, parts));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "part " << part + 1 << " of " << parts << " left no record of its walk ("
                          << f.fileName().toStdString() << "): it has not run to its end";
            all = false;
            continue;
        }
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Takes all that follows the first space, so a name with spaces in it stays whole.
            const QString what = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("reached ")))
                whole.reached.insert(what);
            else if (line.startsWith(QLatin1String("walked ")))
                whole.walked.insert(what);
        }
    }
    return all;
}

}  // namespace crawlrecords
