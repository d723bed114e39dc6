// Path-loss server files: the job file header (queued, paused, working and pathloss files may
// come from another machine sharing the queue), the terrain height cache (".hts"), the
// surface's node slopes beside it (".slopes", mapped by every server of a machine) and the
// list of jobs the queue window imports (".csv"), and the job log PropLog.dat.
#include "FuzzTarget.h"

#include "server/pathloss/HeightGrid.h"
#include "server/pathloss/PathLossHead.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/Communications.h"
#include "server/pathloss/CsvImport.h"
#include "server/pathloss/PropLog.h"
#include "server/pathloss/QueueControl.h"
#include "server/pathloss/SurfaceCache.h"

#include <QFile>

namespace {

QByteArray HeaderSeed(const std::string& queue, const std::string& output)
{
    pathloss::PathLossHead_Type h;
    h.Head = pathloss::MakeBinHead("job.queued");
    h.Site.ID = "KAAA-FM";
    h.Site.FilePath = "job.queued";
    h.Site.BinSize = 15.0 / 3600.0;
    h.North = 46.6;
    h.South = 46.4;
    h.East = -121.4;
    h.West = -121.6;
    h.QueuePath = queue;
    h.OutputBase = output;
    const auto bytes = pathloss::WriteHeader(h);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void ReadJobFile(const QByteArray& bytes)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("job.queued"), bytes);
    const auto head = pathloss::GetCurrentHeaderInfo(path.toStdString());
    // A header another machine wrote goes through the job check and the name coder, which must
    // both stand any value the file holds.
    if (head) {
        (void)pathloss::CheckJobHeader(*head);
        (void)pathloss::EncodePathLossFileName(*head);
    }
}

// Each input is a fresh import: empty queue and output folders, no log of an earlier one.
void ReadJobList(const QByteArray& bytes)
{
    const QString queue = fuzz::FreshScratchFolder(QStringLiteral("jobs-queue"));
    const QString output = fuzz::FreshScratchFolder(QStringLiteral("jobs-output"));
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("jobs-in"));
    const QString path = folder + QStringLiteral("/jobs.csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(bytes);
    f.close();
    (void)pathloss::ImportCSVFile(path.toStdString(), queue.toStdString(), output.toStdString(), {});
}

std::vector<QByteArray> JobListSeeds()
{
    return {QByteArray("KAAA-FM,98.1,46.5,-121.5,2000,9,2,15,5,46.6,-121.4,46.4,-121.6,0,1,50,50,5,301,15,0.005\r\n"
                       "KBBB,98.1,46.5,-121.5,2000,9,2,15,0,46.6,-121.4,46.4,-121.6,0,0,50,50,5,301,15,0.005\r\n"),
            QByteArray("ID,Frequency,Latitude,Longitude,TxAMSL,RxAGL,Terrain,Bin,Radius,N,E,S,W\n\nA,B,C\n"),
            // Quoted fields as spreadsheets write them: a comma and a doubled quote inside, a
            // quote left open, text after a closing quote.
            QByteArray("\"K\"\"Q,1\",\"98.1\", \"46.5\" ,-121.5,2000,9,2,15,\"2,000\",46.6,-121.4,46.4,-121.6,0,1,50,50,5,301,15,0.005\n"
                       "KOPEN,\"98.1,46.5\n\"KAFTER\"x,98.1\n\"\"\n")};
}

QByteArray CacheSeed()
{
    pathloss::HeightArray g;
    g.nRows = 3;
    g.nCols = 2;
    g.Lats = {46.0, 46.1, 46.2};
    g.Lons = {-121.0, -120.9};
    g.Heights = {1, 2, 3, 4, 5, 6};
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.hts");
    pathloss::PutHeightArrayInFile(path.toStdString(), g);
    return fuzz::FileBytes(path);
}

void ReadCache(const QByteArray& bytes)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("grid.hts"), bytes);
    (void)pathloss::GetHeightArrayFromFile(path.toStdString());
}

// The grid the slopes file is read for: 4 rows of 6 columns, uneven heights.
const pathloss::HeightArray& SlopesGrid()
{
    static const pathloss::HeightArray g = [] {
        pathloss::HeightArray a;
        a.nRows = 4;
        a.nCols = 6;
        a.Lats = {46.0, 46.001, 46.002, 46.003};
        a.Lons = {-121.0, -120.9985, -120.997, -120.9955, -120.994, -120.9925};
        for (int k = 0; k < 24; ++k) a.Heights.push_back(static_cast<float>(800 + 13 * k - 4 * (k % 5) * (k % 3)));
        return a;
    }();
    return g;
}

QByteArray SlopesSeed()
{
    const pathloss::HeightArray& g = SlopesGrid();
    const std::vector<double> z(g.Heights.begin(), g.Heights.end());
    const AkimaGrid surface(g.Lons, g.Lats, z);
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.slopes");
    pathloss::PutSurfaceInFile(path.toStdString(), g, surface);
    return fuzz::FileBytes(path);
}

// A file taken, mapped as from a local disk and read into memory as from a network folder, is
// asked for heights inside and beyond the grid.
void ReadSlopes(const QByteArray& bytes)
{
    const pathloss::HeightArray& g = SlopesGrid();
    const std::vector<double> z(g.Heights.begin(), g.Heights.end());
    const QString path = fuzz::ScratchFile(QStringLiteral("grid.slopes"), bytes);
    for (const auto access : {pathloss::SlopesAccess::Mapped, pathloss::SlopesAccess::Copied})
        if (const auto surface = pathloss::ReadSurfaceFile(path.toStdString(), g, z, access)) {
            (void)surface->Value(-120.9962, 46.0017);
            (void)surface->Value(-121.01, 46.004);
        }
}

// A client's bytes on the server's socket, cut into lines as they arrive in two reads, each line
// answered (commands are only scheduled: no event loop runs them here).
void ReadRequests(const QByteArray& bytes)
{
    static pathloss::Communications* server = [] {
        pathloss::BatchOptions o;
        const QString folder = fuzz::FreshScratchFolder(QStringLiteral("requests"));
        o.queue = (folder + QStringLiteral("/q")).toStdString();
        o.output = (folder + QStringLiteral("/o")).toStdString();
        o.cache = (folder + QStringLiteral("/c")).toStdString();
        return new pathloss::Communications(o);
    }();
    pathloss::RequestLines lines;
    const std::size_t half = static_cast<std::size_t>(bytes.size()) / 2;
    for (const auto& piece : {std::pair<std::size_t, std::size_t>{0, half}, {half, static_cast<std::size_t>(bytes.size()) - half}})
        for (const auto& line : lines.Feed(bytes.constData() + piece.first, piece.second))
            if (line) (void)server->HandleRequest(*line);
}

// The note a server leaves beside a job it gave back (another machine may have written it).
void ReadJobNote(const QByteArray& bytes)
{
    (void)fuzz::ScratchFile(QStringLiteral("job.givenback"), bytes);
    (void)pathloss::JobNote((fuzz::ScratchFolder() + QStringLiteral("/job.queued")).toStdString());
}

// PropLog.dat as any server sharing the output folder may have left it: a job's start clears its
// section but for the kept keys and writes its own. The section then holds each key once, and
// nothing outside it changes.
void EditPropLog(const QByteArray& bytes)
{
    const std::string text = bytes.toStdString();
    const std::string cleared = pathloss::ClearSectionText(text, "KAAA", {"Complete"});
    const std::string written = pathloss::PutParmText(cleared, "KAAA", "Started", "2026-01-01 00:00:00");
    const std::size_t at = written.find("[KAAA]\r\n");
    if (at == std::string::npos) return;
    const std::size_t first = written.find("Started=", at);
    if (first == std::string::npos) std::abort();
}

}  // namespace

ORBALYX_FUZZ_TARGET({"proplog", EditPropLog,
                     [] {
                         return std::vector<QByteArray>{
                             "[KAAA]\r\nComplete=2025-01-01 10:00:00\r\nMissing_Terrain=N47W122\r\n    ID=KAAA\r\n[KBBB]\r\nStarted=x\r\n",
                             "[KAAA]", "[KAAA]\r\n", "x\n[KAAA]\r\nA=1\n[KAAA]\r\nB=2"};
                     },
                     2000});
ORBALYX_FUZZ_TARGET({"serverrequests", ReadRequests,
                     [] {
                         return std::vector<QByteArray>{"PROCSTATUS\nWORKLEFT\n", "SETCLIENTAPP Orbalyx\nDOCOMMAND 2\n",
                                                        QByteArray(5000, 'x') + "\nPROCSTATUS\n"};
                     },
                     2000});
ORBALYX_FUZZ_TARGET({"jobnote", ReadJobNote,
                     [] { return std::vector<QByteArray>{"node n1: Terrain Not Found: /t/N46W122: No such file or directory\n"}; },
                     1000});
ORBALYX_FUZZ_TARGET({"pathlosshead", ReadJobFile,
                     [] { return std::vector<QByteArray>{HeaderSeed("", ""), HeaderSeed("/q/job.queued", "/o/job")}; },
                     2000});
ORBALYX_FUZZ_TARGET({"joblist", ReadJobList, JobListSeeds, 500});
ORBALYX_FUZZ_TARGET({"htscache", ReadCache, [] { return std::vector<QByteArray>{CacheSeed()}; }, 2000});
ORBALYX_FUZZ_TARGET({"surfaceslopes", ReadSlopes, [] { return std::vector<QByteArray>{SlopesSeed()}; }, 2000});
