// Propagation job files: path-loss grids and level grids (".pathloss", ".index"), coverage keys,
// population files and ".qvprop" archives, which arrive from colleagues and other machines.
#include "FuzzTarget.h"

#include "components/propmanager/PropFiles.h"
#include "components/propmanager/modAntPattern.h"

#include <QDir>
#include <QFile>

namespace {

// One header serves the grid, key and population seeds, so they all describe the same area. The
// site lies at its centre: 46.5 is midway between 46.4 and 46.6, and -121.5 between -121.6 and
// -121.4.
propmgr::PathLossHead_Type SeedHead()
{
    propmgr::PathLossHead_Type h;
    h.Head.Key1 = "Copyright 2011.";
    h.Head.Block[3] = 3;
    h.Site.ID = "KAAA-FM";
    h.Site.FilePath = "C:\\q\\grid.queued";
    h.Site.BinSize = 0.1;
    h.Site.Lat = 46.5;
    h.Site.Lon = -121.5;
    // The first row starts at the north edge, so both fields take the same latitude.
    h.RowLat = h.North = 46.6;
    h.South = 46.4;
    h.West = -121.6;
    h.East = -121.4;
    // The last column's index, not the number of columns: from -121.6 to -121.4 in steps of 0.1
    // gives columns 0, 1 and 2.
    h.LastColumn = 2;
    return h;
}

QByteArray GridSeed()
{
    const auto head = propmgr::WritePathLossHead(SeedHead());
    QByteArray b(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
    // Three rows of three columns, two bytes each, make 18 bytes after the header. The bytes 10 27
    // are 10000 when read low byte first.
    for (int i = 0; i < 9; ++i)
        b.append("\x10\x27", 2);
    return b;
}

QByteArray KeySeed()
{
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.key");
    propmgr::WriteCoverageKeyFile(path, SeedHead(), propmgr::CoverageKey_Type{});
    return fuzz::FileBytes(path);
}

QByteArray PopSeed()
{
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.pop");
    propmgr::WritePopFile(path, SeedHead(), true, false, propmgr::PopRanges{});
    return fuzz::FileBytes(path);
}

// Points are looked up only if Init accepts the file. There is no catch, unlike in the other
// readers here, so an exception leaves the function.
void ReadGrid(const QByteArray& bytes)
{
    propmgr::PathLoss p;
    if (p.Init(fuzz::ScratchFile(QStringLiteral("grid.pathloss"), bytes)))
        for (double lat : {46.6, 46.5, 46.4, 47.0})
            for (double lon : {-121.6, -121.5, -121.4, -120.0}) {
                // The first three values of each list are the edges and middle of the seed grid;
                // 47.0 and -120.0 lie outside it. The 16 pairs therefore mix hits with misses.
                p.SetPoint(lat, lon);
                (void)p.GetLoss();
            }
}

void ReadKey(const QByteArray& bytes)
{
    // PropFileError is the expected answer to a bad file and ends the run quietly. Another type of
    // exception still gets out, here and in the readers below.
    try {
        (void)propmgr::ReadCoverageKeyFile(fuzz::ScratchFile(QStringLiteral("grid.key"), bytes));
    } catch (const propmgr::PropFileError&) {
    }
}

void ReadPop(const QByteArray& bytes)
{
    try {
        (void)propmgr::ReadPopFile(fuzz::ScratchFile(QStringLiteral("grid.pop"), bytes));
    } catch (const propmgr::PropFileError&) {
    }
}

QByteArray SetSeed()
{
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.bin");
    propmgr::SeedFiller(1);
    propmgr::WritePropSetFile(path, propmgr::PropSetFile{});
    return fuzz::FileBytes(path);
}

void ReadSet(const QByteArray& bytes)
{
    try {
        (void)propmgr::ReadPropSetFile(fuzz::ScratchFile(QStringLiteral("set.bin"), bytes));
    } catch (const propmgr::PropFileError&) {
    }
}

void ReadPattern(const QByteArray& bytes)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("user.apf"), bytes);
    // One file is searched three times, once with a negative id.
    for (std::int32_t id : {0, 1, -1})
        (void)propmgr::GetAntPat(path, id);
}

QByteArray PatternSeed()
{
    // A record of 454 bytes whose first four are zero. The seed holds it twice, 908 bytes, so a
    // search also meets two records that start alike.
    QByteArray rec(454, '\x55');
    rec[0] = rec[1] = rec[2] = rec[3] = 0;
    return rec + rec;
}

void ReadArchive(const QByteArray& bytes)
{
    const QString out = fuzz::ScratchFolder() + QStringLiteral("/unpacked");
    try {
        (void)propmgr::UnpackPropFile(fuzz::ScratchFile(QStringLiteral("job.qvprop"), bytes), out);
    } catch (const propmgr::PropFileError&) {
    }
    // Runs after a normal return and after a PropFileError alike, so members unpacked from one
    // input are not left for the next.
    QDir(out).removeRecursively();
}

QByteArray ArchiveSeed()
{
    const QString dir = fuzz::ScratchFolder() + QStringLiteral("/seedjob");
    QDir().mkpath(dir);
    propmgr::PropFileMembers m{dir + QStringLiteral("/grid.index"), dir + QStringLiteral("/grid.key"),
                               dir + QStringLiteral("/grid.bmp"), dir + QStringLiteral("/grid.pop")};
    // The local QFile closes when the lambda returns, so the bytes are on disk before PackPropFile
    // reads them.
    auto put = [](const QString& path, const QByteArray& b) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(b);
    };
    put(m.index, GridSeed());
    propmgr::WriteCoverageKeyFile(m.key, SeedHead(), propmgr::CoverageKey_Type{});
    // Just the two letters that open a bitmap file, with no picture behind them.
    put(m.bmp, QByteArray("BM"));
    propmgr::WritePopFile(m.pop, SeedHead(), false, false, propmgr::PopRanges{});
    const QString zip = fuzz::ScratchFolder() + QStringLiteral("/seed.qvprop");
    // Packing comes last because the four members have to exist on disk by then. Index, key and
    // population file share the header from SeedHead.
    propmgr::PackPropFile(zip, m);
    return fuzz::FileBytes(zip);
}

}  // namespace

// The seed functions return one byte array each, so a small lambda wraps it in the vector that a
// target takes.
ORBALYX_FUZZ_TARGET({"propgrid", ReadGrid, [] { return std::vector<QByteArray>{GridSeed()}; }, 2000});
ORBALYX_FUZZ_TARGET({"propkey", ReadKey, [] { return std::vector<QByteArray>{KeySeed()}; }, 2000});
ORBALYX_FUZZ_TARGET({"proppop", ReadPop, [] { return std::vector<QByteArray>{PopSeed()}; }, 2000});
ORBALYX_FUZZ_TARGET({"propset", ReadSet, [] { return std::vector<QByteArray>{SetSeed()}; }, 2000});
ORBALYX_FUZZ_TARGET({"proppattern", ReadPattern, [] { return std::vector<QByteArray>{PatternSeed()}; }, 2000});
ORBALYX_FUZZ_TARGET({"qvprop", ReadArchive, [] { return std::vector<QByteArray>{ArchiveSeed()}; }, 300});
