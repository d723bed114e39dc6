#include "app/coverage/modQuellbox.h"

#include "app/core/FMRowClass.h"
#include "app/core/StoredPower.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "platform/db/Database.h"
#include "platform/tools/BuildTreePaths.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <stdexcept>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/socket.h>

#ifdef ORBALYX_BUILD_SERVER
// The server the build made, for the program and the tests run from the build tree.
ORBALYX_BUILD_TREE_TEXT(orbalyx_build_server, ORBALYX_BUILD_SERVER)
#endif

namespace modQuellbox {

using db::Database;
using db::OpenMode;
using db::Statement;
namespace P = PathLossProtocol;

namespace {

long& LastPeerPid()
{
    static long pid = 0;
    return pid;
}

// The process at the other end of a connected local socket (Linux peer credentials).
long PeerPid(const QLocalSocket& s)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(static_cast<int>(s.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return 0;
    return cred.pid;
}

std::optional<QString> SocketRequest(const QString& line)
{
    QLocalSocket s;
    s.connectToServer(ServerName());
    if (!s.waitForConnected(1000))
        return std::nullopt;
    LastPeerPid() = PeerPid(s);
    s.write(line.toUtf8() + '\n');
    if (!s.waitForBytesWritten(1000))
        return std::nullopt;
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains('\n') && t.elapsed() < 3000) {
        if (!s.waitForReadyRead(3000 - static_cast<int>(t.elapsed())))
            break;
        answer += s.readAll();
    }
    if (!answer.contains('\n'))
        return std::nullopt;
    return QString::fromUtf8(answer.left(answer.indexOf('\n'))).trimmed();
}

bool StartProgram()
{
    const QString program = ServerProgram();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

void PauseWithEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

Transport DefaultLink()
{
    return Transport{SocketRequest, StartProgram, PauseWithEvents, [] { return LastPeerPid(); }};
}

std::optional<ServerLoss>& PendingLoss()
{
    static std::optional<ServerLoss> loss;
    return loss;
}

std::optional<QString>& PendingEnd()
{
    static std::optional<QString> said;
    return said;
}

// What the server said of why its last run ended, not yet shown.
std::optional<QString>& PendingRunEnd()
{
    static std::optional<QString> said;
    return said;
}

// Whether a status is the server's word on why a run ended that the user is to
// read (a run that worked its queue, or was halted, ends on "Init").
bool EndsARunWithWords(const QString& status)
{
    for (const char* start : {P::kStatusCannotWork, P::kStatusNoSpace, P::kStatusQueueGone, P::kStatusGivenBack,
                              P::kStatusPassedOver})
        if (status.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// "OK rest" gives rest; anything else nullopt.
std::optional<QString> Ok(const std::optional<QString>& answer)
{
    if (!answer)
        return std::nullopt;
    const QLatin1String ok(P::kOk);
    if (*answer == ok)
        return QString();
    if (answer->startsWith(ok) && answer->mid(ok.size()).startsWith(QLatin1Char(' ')))
        return answer->mid(ok.size() + 1);
    return std::nullopt;
}

bool Attach()
{
    const auto answer = Ok(Link().request(P::Request(P::kSetClientApp, Globals().AppTitle)));
    State().mQuellboxAvailable = answer.has_value();
    if (answer)
        State().serverPid = Link().peerPid ? Link().peerPid() : 0;
    return State().mQuellboxAvailable;
}

}  // namespace

Transport& Link()
{
    static Transport link = DefaultLink();
    return link;
}

void ResetLink() { Link() = DefaultLink(); }

QuellboxState& State()
{
    static QuellboxState s;
    return s;
}

void ResetState()
{
    State() = QuellboxState{};
    PendingLoss().reset();
    PendingRunEnd().reset();
    PendingEnd().reset();
}

std::optional<ServerLoss> TakeServerLoss() { return std::exchange(PendingLoss(), std::nullopt); }

std::optional<QString> TakeServerEnd() { return std::exchange(PendingEnd(), std::nullopt); }

QString ServerName() { return P::SocketName(); }

QString ServerProgram()
{
    // The server of this program's own install or build, never another found
    // on PATH: an installed program's lies beside it (<prefix>/bin), a build
    // tree's (the program's, a test's) where the build put it.
    QString candidate;
#ifdef ORBALYX_BUILD_SERVER
    if (RunsFromBuildTree())
        candidate = QString::fromStdString(BuildTreeText(orbalyx_build_server));
#endif
    if (candidate.isEmpty()) {
        const QString here = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        candidate = here + QStringLiteral("/Quellbox01");
    }
    const QFileInfo info(candidate);
    return info.isFile() && info.isExecutable() ? info.canonicalFilePath() : QString();
}

bool InitQuellbox(bool startIfNeeded)
{
    if (Attach())
        return true;
    if (!startIfNeeded || !Link().startServer || !Link().startServer())
        return false;
    // The server needs a moment to open its socket.
    for (int i = 0; i < 50; ++i) {
        if (Link().pause)
            Link().pause(100);
        if (Attach()) {
            State().startedHere = true;
            return true;
        }
    }
    return false;
}

void ReleaseQuellbox()
{
    if (!State().startedHere)
        return;
    State().startedHere = false;
    // Nobody answering means it has gone already.
    Link().request(P::Request(P::kQuit));
    State().mQuellboxAvailable = false;
}

std::optional<QString> OutputFolderProblem(const QString& folder, bool makeIfMissing, double minFreeMB)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (folder.trimmed().isEmpty())
        return QStringLiteral("No output folder for path-loss grids is set.");
    QFileInfo info(folder);
    if (!info.exists()) {
        if (!makeIfMissing)
            return QStringLiteral("The path-loss output folder does not exist:\n%1").arg(shown);
        if (!QDir().mkpath(folder))
            return QStringLiteral("The path-loss output folder cannot be made:\n%1").arg(shown);
        info.refresh();
    }
    if (!info.isDir())
        return QStringLiteral("The path-loss output folder is not a folder:\n%1").arg(shown);
    // Permission bits do not tell a read-only mount; a file made and dropped does.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("The path-loss output folder cannot be written to:\n%1").arg(shown);
    probe.close();
    const QStorageInfo disk(folder);
    const double freeMB = std::nearbyint(static_cast<double>(disk.bytesAvailable()) / 1048576.0);
    if (!disk.isValid() || freeMB <= minFreeMB)
        return QStringLiteral("Not enough free disk space to process propagation in the output folder:\n%1\n"
                              "(%2 MB free; more than %3 MB are needed)")
            .arg(shown)
            .arg(std::max(0.0, freeMB), 0, 'f', 0)
            .arg(minFreeMB, 0, 'f', 0);
    return std::nullopt;
}

std::optional<QString> PathLossFolderProblem()
{
    const QString folder = FolderTable().PathLossFolder();
    const QString byDefault = QDir::cleanPath(FolderTable::UserFolder() + QStringLiteral("/PathLoss"));
    return OutputFolderProblem(folder, QDir::cleanPath(folder) == byDefault);
}

QString QueueFolder() { return QDir::cleanPath(FolderTable::UserFolder() + QStringLiteral("/Tsv_Queue")); }

int QueuedJobCount(const QString& folder, QString* fault)
{
    // Waiting jobs, and claims a stopped server may have left (another
    // server takes those over once their lease runs out). Listed so that a
    // refusal is told from an empty folder, which a QDir listing is not.
    if (fault)
        fault->clear();
    int count = 0;
    std::error_code ec;
    const std::filesystem::path at(QFile::encodeName(folder).toStdString());
    for (std::filesystem::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
        const QString n = QFile::decodeName(it->path().filename().c_str());
        std::error_code kind;
        if (it->is_regular_file(kind) &&
            (n.endsWith(QLatin1String(".queued"), Qt::CaseInsensitive) || n.contains(QLatin1String(".running~"))))
            ++count;
    }
    if (ec && ec != std::errc::no_such_file_or_directory) {
        if (fault)
            *fault = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ec.value()));
        return 0;
    }
    return count;
}

void RefreshQuellbox()
{
    if (!State().mQuellboxAvailable && !Attach()) {
        State().mQuellboxState = QStringLiteral("Not Processing");
        return;
    }
    const auto answer = Ok(Link().request(P::Request(P::kWorkLeft)));
    if (!answer) {
        // A server gone in the middle of a job leaves the job claimed and
        // the program's menus saying it computes: the caller is told once.
        if (State().mQuellboxState == QLatin1String("Processing"))
            PendingLoss() = ServerLoss{State().serverPid, State().workLeft};
        else
            PendingEnd() = (State().serverPid > 0
                                ? QStringLiteral("The path-loss server Quellbox01 (process %1) has ended: it no longer answers.")
                                      .arg(State().serverPid)
                                : QStringLiteral("The path-loss server Quellbox01 has ended: it no longer answers.")) +
                           QStringLiteral(" It is started again when a path-loss command needs it.");
        State().mQuellboxAvailable = false;
        State().mQuellboxState = QStringLiteral("Not Processing");
        State().workLeft = 0;
        return;
    }
    bool ok = false;
    const double left = answer->toDouble(&ok);
    const bool wasProcessing = State().mQuellboxState == QLatin1String("Processing");
    State().workLeft = ok ? left : 0;
    State().mQuellboxState = ok && left > 0 ? QStringLiteral("Processing") : QStringLiteral("Not Processing");
    // A run that ended for a reason of its own (a queue it cannot write, entries
    // that are no job) says so in its status: the user reads the server's words.
    if (wasProcessing && State().mQuellboxState == QLatin1String("Not Processing"))
        if (const auto status = Ok(Link().request(P::Request(P::kProcStatus))); status && EndsARunWithWords(*status))
            PendingRunEnd() = *status;
}

std::optional<QString> NewMissingTerrainNotice()
{
    QFile log(QDir(FolderTable().PathLossFolder()).filePath(QStringLiteral("PropLog.dat")));
    std::map<QString, QString> missing;   // job -> tiles
    if (log.open(QIODevice::ReadOnly)) {
        QString section;
        while (!log.atEnd()) {
            const QString line = QString::fromUtf8(log.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
                section = line.mid(1, line.size() - 2);
            else if (line.startsWith(QLatin1String("Missing_Terrain=")) && !section.isEmpty())
                missing[section] = line.mid(16).trimmed();
        }
    }
    QuellboxState& s = State();
    const bool baseline = !s.missingTerrainBaseline;
    s.missingTerrainBaseline = true;
    QStringList jobs, tiles;
    for (const auto& [job, names] : missing) {
        if (s.missingTerrainTold.contains(job))
            continue;
        s.missingTerrainTold.insert(job);
        jobs << job;
        for (const QString& t : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!tiles.contains(t))
                tiles << t;
    }
    // The server's words on the end of its run come with the notices of the run.
    const std::optional<QString> said = std::exchange(PendingRunEnd(), std::nullopt);
    const QString runEnd =
        said ? QStringLiteral("The path-loss server Quellbox01 ended its run: %1").arg(*said) : QString();
    if (baseline || jobs.isEmpty())
        return runEnd.isEmpty() ? std::nullopt : std::optional<QString>(runEnd);
    tiles.sort();
    // The folders the server reads first, which the user can write (the
    // shipped folders belong to the package manager).
    const FolderTable folders;
    const bool one = tiles.size() == 1;
    const QString terrain =
        QStringLiteral("No terrain data lies under part of the path-loss grid of %1: %2 missing. The cells whose "
                       "paths cross %3 hold no value; put %4 in the terrain folder (SRTM 3 arc-second tiles in %5, "
                       "1 arc-second tiles in %6) and compute the job again.")
            .arg(jobs.join(QStringLiteral(", ")),
                 (one ? QStringLiteral("the terrain tile %1 is") : QStringLiteral("the terrain tiles %1 are"))
                     .arg(tiles.join(QStringLiteral(", "))),
                 one ? QStringLiteral("it") : QStringLiteral("them"),
                 one ? QStringLiteral("the tile") : QStringLiteral("the tiles"), folders.USGSTerFolders().front(),
                 folders.SRTM01TerFolders().front());
    return runEnd.isEmpty() ? terrain : terrain + QStringLiteral("\n\n") + runEnd;
}

namespace {

struct HeldClaim {
    QString file, base;
};

// Claims of this machine whose process has ended (only pid's when pid > 0).
std::vector<HeldClaim> DeadClaimFiles(const QString& folder, long pid)
{
    const QString mark = QLatin1String(P::kClaimMark);
    const QString host = QString::fromStdString(P::ClaimHostName());
    std::vector<HeldClaim> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const qsizetype at = name.lastIndexOf(mark);
        if (at <= 0)
            continue;
        const QString holder = name.mid(at + mark.size());   // HOST~PID
        const qsizetype tilde = holder.lastIndexOf(QLatin1Char('~'));
        if (tilde < 0 || holder.left(tilde) != host)
            continue;
        bool ok = false;
        const long holderPid = holder.mid(tilde + 1).toLong(&ok);
        if (!ok || holderPid <= 0 || (pid > 0 && holderPid != pid))
            continue;
        if (!P::ClaimHolderEnded(holderPid))
            continue;   // still running: its claim is its own
        out.push_back({QDir(folder).filePath(name), name.left(at)});
    }
    return out;
}

}  // namespace

QStringList DeadClaims(const QString& folder, long pid)
{
    QStringList bases;
    for (const HeldClaim& c : DeadClaimFiles(folder, pid))
        bases << c.base;
    return bases;
}

QStringList GiveBackDeadClaims(const QString& folder, long pid)
{
    QStringList bases;
    for (const HeldClaim& c : DeadClaimFiles(folder, pid)) {
        const QString queued = QDir(folder).filePath(c.base + QLatin1String(P::kQueuedSuffix));
        // rename(2) keeps the modification time, so the job keeps its place;
        // a server that took the claim over meanwhile wins and it stays its own.
        if (!QFileInfo::exists(queued) && ::rename(QFile::encodeName(c.file).constData(),
                                                   QFile::encodeName(queued).constData()) == 0)
            bases << c.base;
    }
    return bases;
}

void DoCommand(int command)
{
    const auto answer = Link().request(P::Request(P::kDoCommand, QString::number(command)));
    if (!answer) {
        State().mQuellboxAvailable = false;
        throw std::runtime_error("The path-loss server does not answer.");
    }
    if (!Ok(answer))
        throw std::runtime_error(("The path-loss server refused the command: " + *answer).toStdString());
}

std::optional<QString> RunStop()
{
    if (!State().mQuellboxAvailable)
        return std::nullopt;
    RefreshQuellbox();
    if (!State().mQuellboxAvailable)
        return std::nullopt;
    if (State().mQuellboxState == QLatin1String("Not Processing")) {
        if (const auto problem = PathLossFolderProblem())
            throw std::runtime_error(problem->toStdString());
        // A queue that cannot be listed is no empty one: the server would
        // refuse it, and the user is told why here.
        QString unlisted;
        const int queued = QueuedJobCount(QueueFolder(), &unlisted);
        if (!unlisted.isEmpty())
            throw std::runtime_error(
                QStringLiteral("The path-loss queue folder cannot be listed: %1.").arg(unlisted).toStdString());
        // The server would start, find nothing and stop again without a word.
        if (queued == 0)
            throw std::runtime_error(
                QStringLiteral("The path-loss queue holds no job to process (%1).\nAdd stations to the queue "
                               "first (Add to Path Loss Queue, or the Propagation Queue's Add Stations), then start "
                               "processing.")
                    .arg(QDir::toNativeSeparators(QueueFolder()))
                    .toStdString());
        DoCommand(Start_Processing);
        // The server answers a command at once and decides a moment later;
        // a refusal shows only in its status line, so it is read back here.
        for (int i = 0; i < 10; ++i) {
            if (Link().pause)
                Link().pause(100);
            const auto status = Ok(Link().request(P::Request(P::kProcStatus)));
            if (!status)
                break;
            // "Process" is said before the server has looked at its folders: a
            // queue it cannot write is said a moment later.
            if (*status == QLatin1String(P::kStatusProcess))
                continue;
            if (status->startsWith(QLatin1String(P::kStatusNoSpace)))
                throw std::runtime_error(
                    QStringLiteral("The path-loss server refused to start: %1\nOutput folder: %2")
                        .arg(*status, QDir::toNativeSeparators(FolderTable().PathLossFolder()))
                        .toStdString());
            if (EndsARunWithWords(*status))
                throw std::runtime_error(
                    QStringLiteral("The path-loss server Quellbox01 ended its run: %1").arg(*status).toStdString());
            if (*status != QLatin1String(P::kStatusInit))
                break;
        }
        // Processing from here on, so that a server lost before the next
        // refresh is still noticed as lost in the middle of its job.
        State().mQuellboxState = QStringLiteral("Processing");
        return QStringLiteral("Halt Processing");
    }
    DoCommand(Stop_Processing);
    return QStringLiteral("Start Processing");
}

// --- requests -------------------------------------------------------------------

double ChannelToMHz(int channel) { return 87.9 + 0.2 * (channel - 200); }

double ServiceChannelToMHz(int programMode, int channel)
{
    if (programMode == ModeTV) {
        const int low = TVChannelLowerEdgeMHz(channel);
        return low > 0 ? low + 3.0 : 0.0;
    }
    if (programMode == ModeAM)
        return channel / 1000.0;
    return ChannelToMHz(channel);
}

int RadiusForClass(const QString& stationClass)
{
    const QString c = stationClass.trimmed();
    if (c == QLatin1String("C"))
        return 150;
    if (c == QLatin1String("B") || c == QLatin1String("C0") || c == QLatin1String("C1"))
        return 125;
    if (c == QLatin1String("B1") || c == QLatin1String("C2") || c == QLatin1String("C3"))
        return 100;
    if (c == QLatin1String("A"))
        return 80;
    return 60;
}

int RadiusForTV6Erp(const QString& erpText)
{
    // The whole text is the number (textnumber::Read): "12abc" is no ERP, as an empty text is.
    const textnumber::Reading r = textnumber::Read(erpText.toStdString());
    const double erp = r.ok() ? r.value : 0.0;
    if (erp == 100)
        return 150;
    if (erp > 10)
        return 110;
    if (erp > 1)
        return 80;
    return 60;
}

namespace {

// The server reads -9 (dStaHt) and -999 (dAntAMSL) as "no height yet": its Add Stations then
// asks for one over the job's site.
void ClearTransmitterHeight(SettingsStore& store, const QString& app)
{
    store.SaveSetting(app, QStringLiteral("SITE"), QStringLiteral("dStaHt"), -9);
    store.SaveSetting(app, QStringLiteral("SITE"), QStringLiteral("dAntAMSL"), -999);
}

// A single-precision value (the conductivity map's) as the shortest text that
// reads back to the same single: seven significant digits do not always.
QString SingleText(double v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(v)).ptr;
    return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}

}  // namespace

void WriteMapCentreRequest(SettingsStore& store, const QString& app, const MapCentreRequest& r)
{
    const QString itm = QStringLiteral("ITM"), site = QStringLiteral("SITE");
    if (r.cond_S_per_m)
        store.SaveSetting(app, itm, QStringLiteral("dCond"), SingleText(*r.cond_S_per_m));
    store.SaveSetting(app, site, QStringLiteral("tID"), r.jobName);
    // The site whole (the shortest text of the double itself): a coordinate cut to seven
    // digits moves it by up to 4 m, a tenth of a second the server's window shows.
    store.SaveSetting(app, site, QStringLiteral("dLat"), r.lat);
    store.SaveSetting(app, site, QStringLiteral("dLon"), r.lon);
    store.SaveSetting(app, site, QStringLiteral("dFreq"), ServiceChannelToMHz(r.programMode, r.channel));
    if (r.terrainCode > 0 && !store.HasSetting(app, site, QStringLiteral("iTres")))
        store.SaveSetting(app, site, QStringLiteral("iTres"), r.terrainCode);
    store.SaveSetting(app, site, QStringLiteral("Bound"), 1);
    store.SaveSetting(app, site, QStringLiteral("Model"), 0);
    // No station: the transmitter height is the user's to set over this site, never an earlier job's.
    ClearTransmitterHeight(store, app);
}

void WriteStationRequest(SettingsStore& store, const QString& app, const StationRequest& r)
{
    const QString itm = QStringLiteral("ITM"), site = QStringLiteral("SITE");
    store.SaveSetting(app, site, QStringLiteral("tID"), r.callsign.trimmed());
    store.SaveSetting(app, site, QStringLiteral("dLat"), r.lat);
    store.SaveSetting(app, site, QStringLiteral("dLon"), r.lon);
    store.SaveSetting(app, site, QStringLiteral("dTermHt"), 9);
    if (r.rcamsl_m) {
        store.SaveSetting(app, site, QStringLiteral("dStaHt"), *r.rcamsl_m);
        store.SaveSetting(app, site, QStringLiteral("dAntAMSL"), *r.rcamsl_m);
    } else {
        ClearTransmitterHeight(store, app);  // the station gives none: not an earlier job's either
    }
    store.SaveSetting(app, site, QStringLiteral("dFreq"), r.freq_MHz);
    store.SaveSetting(app, site, QStringLiteral("iTres"), r.terrainCode);
    store.SaveSetting(app, site, QStringLiteral("dRad"), r.radius_km);
    store.SaveSetting(app, site, QStringLiteral("dBres"), 15.0 / 3600.0);
    store.SaveSetting(app, itm, QStringLiteral("iHor"), QStringLiteral("1"));
    if (r.cond_S_per_m)
        store.SaveSetting(app, itm, QStringLiteral("dCond"), SingleText(*r.cond_S_per_m));
    store.SaveSetting(app, site, QStringLiteral("Bound"), 1);
    store.SaveSetting(app, site, QStringLiteral("Model"), 0);
    store.SaveSetting(app, site, QStringLiteral("AutoAdd"), true);
}

namespace {

// The named column of the current row, or nullopt when the table has none or it is NULL.
std::optional<QVariant> Column(Statement& st, const char* name)
{
    const int i = st.FindColumn(QString::fromLatin1(name));
    if (i < 0)
        return std::nullopt;
    QVariant v = st.GetValue(i);
    if (v.isNull())
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<StationRequest> FmStationRequest(const QString& jobDbPath, int applicationId)
{
    Database db(jobDbPath, OpenMode::ReadOnly);
    Statement st = db.Prepare(QStringLiteral("SELECT *, ") + fmrow::ClassSql() +
                              QStringLiteral(" AS fm_row_class FROM fm_data WHERE application_id = ?1"));
    st.Bind(1, applicationId);
    if (!st.Step())
        return std::nullopt;
    StationRequest r;
    if (auto v = Column(st, "fac_callsign"))
        r.callsign = v->toString();
    // The job tables keep coordinates in 1/14400 degree.
    if (auto v = Column(st, "lat"))
        r.lat = v->toDouble() / 14400.0;
    if (auto v = Column(st, "lon"))
        r.lon = v->toDouble() / 14400.0;
    if (auto v = Column(st, "rcamsl_horiz_mtr"))
        r.rcamsl_m = v->toDouble();
    if (auto v = Column(st, "station_channel"))
        r.freq_MHz = ChannelToMHz(v->toInt());
    r.radius_km = RadiusForClass(Column(st, "fm_row_class").value_or(QVariant()).toString());
    return r;
}

std::optional<StationRequest> TV6StationRequest(const QString& jobDbPath, int applicationId)
{
    Database db(jobDbPath, OpenMode::ReadOnly);
    Statement st = db.Prepare(QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"));
    st.Bind(1, applicationId);
    if (!st.Step())
        return std::nullopt;
    StationRequest r;
    if (auto v = Column(st, "fac_callsign"))
        r.callsign = v->toString();
    if (auto v = Column(st, "lat"))
        r.lat = v->toDouble() / 14400.0;
    if (auto v = Column(st, "lon"))
        r.lon = v->toDouble() / 14400.0;
    r.freq_MHz = 85;
    r.radius_km = 60;
    if (db.TableExists(QStringLiteral("tv6x_data"))) {
        Statement x = db.Prepare(QStringLiteral("SELECT * FROM tv6x_data WHERE application_id = ?1"));
        x.Bind(1, applicationId);
        if (x.Step()) {
            if (auto v = Column(x, "rcamsl_horiz_mtr"))
                r.rcamsl_m = v->toDouble();
            const QVariant erp = Column(x, "effective_erp").value_or(QVariant());
            if (const QString why = storedpower::Fault(erp); !why.isEmpty())
                r.unusablePower = QStringLiteral("%1: effective_erp '%2' %3").arg(r.callsign.trimmed(), erp.toString(), why);
            r.radius_km = RadiusForTV6Erp(erp.toString());
        }
    }
    return r;
}

}  // namespace modQuellbox
