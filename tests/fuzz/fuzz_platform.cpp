// The platform layer's readers: zip archives, packed databases, settings
// (INI), XML stores and NADCON grids.
#include "FuzzTarget.h"

#include "app/jobs/DatabaseFolder.h"
#include "app/jobs/StationDbCheck.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/FileExpander.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "platform/tools/XmlStore.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace {

// Both archives are packed to the same path, so the bytes of the first are taken into memory
// before the second packing. The seeds are one archive with a single entry and one with two.
std::vector<QByteArray> ZipSeeds()
{
    const QString a = fuzz::ScratchFile(QStringLiteral("a.txt"), "first file\n");
    // 300 equal bytes and a four-byte tail, 304 in all: repetitive data that a compressing writer
    // can shorten, with a different ending.
    const QString b = fuzz::ScratchFile(QStringLiteral("b.tdb"), QByteArray(300, 'x') + "tail");
    const QString zip = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed.zip"));
    std::vector<QByteArray> out;
    Archiver().PackEntries(zip, {{QStringLiteral("a.txt"), a}});
    out.push_back(fuzz::FileBytes(zip));
    // The entry names differ from the names on disk, and "sub/a.txt" has a folder in it, so
    // unpacking this seed also has to deal with a path below the target folder.
    Archiver().PackEntries(zip, {{QStringLiteral("job.tdb"), b}, {QStringLiteral("sub/a.txt"), a}});
    out.push_back(fuzz::FileBytes(zip));
    return out;
}

// Packs two kinds of content: a real database with two tables and one row, then a short text that
// is no database at all.
std::vector<QByteArray> PackedSeeds()
{
    const QString plain = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed.adb"));
    // CREATE TABLE fails on a table that exists, so a seed.adb left by an earlier run has to go
    // first.
    QFile::remove(plain);
    {
        // The inner block ends the life of the Database object before Pack reads the file from
        // disk.
        db::Database d(plain);
        d.Exec(QStringLiteral("CREATE TABLE information (version varchar(10)); CREATE TABLE am_ant_sys (id int);"));
        d.Execute(QStringLiteral("INSERT INTO information (version) VALUES (?1)"), QStringLiteral("2.0"));
    }
    const QString packed = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed.amd"));
    FileExpander::Pack(plain, packed);
    std::vector<QByteArray> out{fuzz::FileBytes(packed)};
    // Twelve bytes of text under a name with no extension. They are packed over the same seed.amd,
    // whose first content is already held in the list.
    fuzz::ScratchFile(QStringLiteral("small"), "station data");
    FileExpander::Pack(QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("small")), packed);
    out.push_back(fuzz::FileBytes(packed));
    return out;
}

// The first seed is what the store itself writes, the second is text typed by hand, so mutation
// starts from both styles of file.
std::vector<QByteArray> SettingsSeeds()
{
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("settings-seed"));
    SettingsStore s(folder);
    // The value has an equals sign of its own, the character that also parts key from value in INI
    // text.
    s.SaveSetting("Seed", "Settings", "gUpdateServerURL", "https://example.org/x?a=b");
    s.SaveSetting("Seed", "Map", "ArrowPolyColor", 16711680);
    // Section, key and value carry the characters that mean something in INI text: brackets,
    // equals sign, comment marks, backslashes and line breaks. The store has to keep them apart
    // from its own syntax.
    s.SaveSetting("Seed", "Odd [section] = ;#", "key=with\\escapes", "line\nbreak\rand \\ slash");
    std::vector<QByteArray> out{fuzz::FileBytes(s.filePath("Seed"))};
    // Forms that a hand edit can leave: a comment line, an indented section header, keys that
    // differ in case, a line with no separator, and section A given twice with another value for
    // K.
    out.push_back("; hand edit\n[A]\nk=1\n  [b]  \nK = 2\nno separator\n[A]\nK=3\n");
    return out;
}

std::vector<QByteArray> XmlSeeds()
{
    XmlStore x;
    x.SetValue("Data/frmMain/L-T-W-H", "120,80,9000,6000");
    // A last part that begins with a digit cannot be an XML element name as it stands, so this
    // path tests how the store writes such names.
    x.SetValue("MRU/FM/1", "/home/u/jobs/a b.fmj");
    // A raw ampersand or less-than sign would break the XML, so this value comes back whole only
    // if it is escaped on the way out.
    x.SetValue("MRU/FM/2", "tab\there & <there>");
    const QString path = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed.xml"));
    x.Save(path);
    return {fuzz::FileBytes(path)};
}

std::vector<QByteArray> GridSeeds()
{
    // A 3 by 2 grid by hand, and the smallest shipped grid.
    std::vector<QByteArray> out{"Test area\n   3   2   1  -171.00000      .05000    57.00000      .05000\n"
                                "0: 8296187 2122305 -3912 11095 -4068 10686\n"
                                "1: 8315261 2123191 -2711 12146 -2778 11862\n"};
    // This seed is read from the resource folder, so it depends on the program's resources being
    // found at run time.
    out.push_back(fuzz::FileBytes(QString::fromStdString((ResourceFolder() / "nadcon" / "stpaul.lla").string())));
    return out;
}

}  // namespace

// The number of an outside text: a number is finite and reads back from its own shortest text.
ORBALYX_FUZZ_TARGET({"textnumber",
                     [](const QByteArray& b) {
                         // The view is made from pointer and length, so a zero byte within the
                         // input reaches the reader instead of ending the text.
                         const textnumber::Reading r = textnumber::Read(std::string_view(b.constData(), b.size()));
                         // Seventeen significant digits tell any two doubles apart: 0.1 goes out
                         // as 0.10000000000000001 and has to read back as the same value. Text
                         // that is refused as a number passes without a check.
                         if (r.ok() && (!std::isfinite(r.value) ||
                                        textnumber::Read(QByteArray::number(r.value, 'g', 17).toStdString()).value != r.value))
                             throw std::logic_error("a number that does not read back");
                     },
                     [] {
                         // Beside plain numbers, these hold outer spaces and a tab, a value too
                         // small for a double (1e-400), one too large (1E400), letters O in place
                         // of zeros, and a fraction with no leading digit.
                         return std::vector<QByteArray>{"95", " +0.005\t", "-121.6", "1e-400", "1E400", "2OOO", ".5"};
                     },
                     4000});

ORBALYX_FUZZ_TARGET({"zip",
                     [](const QByteArray& b) {
                         // The target folder is asked for anew on each input, so that files from
                         // one archive do not mix with those of the next. Nothing is caught here:
                         // what Unpack throws goes on to the harness.
                         Archiver().Unpack(fuzz::ScratchFile(QStringLiteral("in.zip"), b),
                                           fuzz::FreshScratchFolder(QStringLiteral("unzip")));
                     },
                     ZipSeeds, 2000});

ORBALYX_FUZZ_TARGET({"packeddb",
                     [](const QByteArray& b) {
                         const QString target = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("out.adb"));
                         // Without this, an unpacking that writes nothing would leave the previous
                         // input's database for ValidAMDFile to look at.
                         QFile::remove(target);
                         FileExpander::Unpack(fuzz::ScratchFile(QStringLiteral("in.amd"), b), target);
                         (void)ValidAMDFile(target);
                     },
                     PackedSeeds, 150});

// A database list file (XML) the newest-database pick reads: its count and links.
ORBALYX_FUZZ_TARGET({"databaselist",
                     [](const QByteArray& b) {
                         (void)NewestDatabase(QString(), fuzz::ScratchFile(QStringLiteral("list.xml"), b));
                         (void)NewestDatabase(QStringLiteral("AM_"), fuzz::ScratchFile(QStringLiteral("list.xml"), b));
                     },
                     [] {
                         XmlStore s;
                         // The count agrees with the two links below. Mutation can make them
                         // disagree, which the reader then has to cope with.
                         s.SetValue(QStringLiteral("Data/Zorvane/count"), QStringLiteral("2"));
                         s.SetValue(QStringLiteral("Data/Zorvane/link1"), QStringLiteral("2010_Dec_01.zip"));
                         // This link has a folder and the "AM_" prefix that the second call above
                         // asks for; link1 has neither.
                         s.SetValue(QStringLiteral("Data/Zorvane/link2"), QStringLiteral("dl/AM_2011_Jan_05.zip"));
                         const QString file = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed-list.xml"));
                         s.Save(file);
                         return std::vector<QByteArray>{fuzz::FileBytes(file)};
                     },
                     300});

ORBALYX_FUZZ_TARGET({"settings",
                     [](const QByteArray& b) {
                         const QString folder = fuzz::FreshScratchFolder(QStringLiteral("settings"));
                         SettingsStore s(folder);
                         // The bytes go straight into the file the store uses for "Fuzz", before
                         // the first read, so the store parses the input and not its own output.
                         QFile f(s.filePath("Fuzz"));
                         // A short write would test other bytes than the input, so the run ends
                         // here without a result.
                         if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size())
                             return;
                         // QFile buffers its writes and f lives to the end of the lambda, so
                         // without the close the store could read a file that is still incomplete.
                         f.close();
                         const QStringList sections = s.GetSections("Fuzz");
                         // The caps keep one input to at most 20 times 20, or 400, lookups.
                         // Shorter lists are fine, since mid() takes what there is.
                         for (const QString& section : sections.mid(0, 20))
                             for (const QString& key : s.GetKeys("Fuzz", section).mid(0, 20))
                                 (void)s.GetSetting("Fuzz", section, key);
                         // Saving comes after the reads, so the store has to change a file whose
                         // content came from the input.
                         s.SaveSetting("Fuzz", "Map", "Added", "1");
                         // value(0) gives an empty string when no section was found, where an
                         // index would be out of range. The list dates from before the save, so a
                         // name in it comes from the input.
                         s.DeleteSection("Fuzz", sections.value(0));
                     },
                     SettingsSeeds, 2000});

ORBALYX_FUZZ_TARGET({"xml",
                     [](const QByteArray& b) {
                         XmlStore x;
                         x.Load(fuzz::ScratchFile(QStringLiteral("in.xml"), b));
                         // Walks two levels down with names found in the input, at most 20 on each
                         // level, and joins them with a slash into the path that GetValue takes.
                         for (const QString& top : x.Children(QString()).mid(0, 20))
                             for (const QString& child : x.Children(top).mid(0, 20))
                                 (void)x.GetValue(top + QLatin1Char('/') + child);
                         // Adds to the same store that took the input, so the save below writes
                         // loaded and new content together.
                         x.SetValue("Data/Added", "1");
                         x.Save(QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("out.xml")));
                     },
                     XmlSeeds, 6000});

ORBALYX_FUZZ_TARGET({"nadcon",
                     [](const QByteArray& b) {
                         // stpaul.lla is the first grid read; alone in its folder,
                         // a sound one is followed by "missing" for the next.
                         const QString folder = fuzz::FreshScratchFolder(QStringLiteral("nadcon"));
                         QFile f(QDir(folder).filePath(QStringLiteral("stpaul.lla")));
                         if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size())
                             return;
                         f.close();
                         // A new object for each input, so a grid held from one run does not
                         // answer for the next.
                         DatumShift ds;
                         ds.SetGridFolder(folder.toStdString());
                         (void)ds.GridName(-170.28, 57.15);
                     },
                     GridSeeds, 5000});
