#include "server/pathloss/ServerProgram.h"

#include "platform/tools/EndingSignals.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/WrittenOutput.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/Communications.h"
#include "server/pathloss/CsvImport.h"

#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace pathloss {

namespace {

std::atomic<bool> g_stop{false};
std::atomic<int> g_signal{0};   // the signal that asked the stop

extern "C" void OnSignal(int s)
{
    g_signal = s;
    g_stop = true;
}

// The usage text: on standard output for --help (an answer, status 0), on
// standard error for a command line it cannot read (status 2).
int Usage(std::ostream& to = std::cerr, int status = 2)
{
    to << "usage: Quellbox01 [--import FILE.csv] [--batch] [--queue DIR] [--output DIR] [--cache DIR] [--threads N]\n"
          "                  [--terrain CODE=DIR]... [--lease SECONDS] [--renew SECONDS] [--poll SECONDS]\n"
          "                  [--flush SECONDS] [--help]\n"
          "Without --batch or --import it serves the desktop program's clients over a local socket\n"
          "(with its windows when a display is at hand) and works the queue they fill.\n"
          "  --help      print this text and exit\n"
          "  --import    queue the jobs of a CSV file (one job a line, below), print how many were\n"
          "              queued and rejected (the reasons in FILE.log), and exit: 0 when it queued a\n"
          "              job, 1 when it queued none or could not read the file; on a terminal it\n"
          "              counts as it goes; stopped by a signal as --batch is (below), at its next\n"
          "              line, it says how many it queued and where, and exits 128+N\n"
          "  --batch     work the queue without windows or clients until no job is queued or\n"
          "              running, then exit (a compute node, a Slurm job, the systemd user unit)\n"
          "  --queue     the queue folder, shared by every server of the user\n"
          "              (default ~/.local/share/orbalyx/Tsv_Queue)\n"
          "  --output    the folder the finished grids are written to (default: the folder set\n"
          "              in Options > Folders, else ~/.local/share/orbalyx/PathLoss)\n"
          "  --cache     the folder of the terrain caches (default: the cache folder of the settings,\n"
          "              else ~/.local/share/orbalyx)\n"
          "  --threads   workers per job (default: the CPUs this process may use)\n"
          "  --terrain   terrain folder of a code: 1 GLOBE 30\", 2 3\", 3 FCC 30\", 9 1\"; the only\n"
          "              folder read for that code (default: the user's folder, then the shipped one)\n"
          "  --lease     seconds without renewal before another server takes a job over (300)\n"
          "  --renew     seconds between lease renewals (30)\n"
          "  --flush     longest seconds computed rows wait before they are written to disk (10)\n"
          "  --poll      seconds between looks at the queue while other servers hold jobs (2)\n"
          "The job file: 21 fields a line, split at commas (a field may be \"quoted\"), blank lines\n"
          "passed over, numbers with a decimal point and no thousands separator:\n"
          "   1 ID: text, 26 characters kept          12 South latitude: degrees, -90 to 90\n"
          "   2 Frequency: MHz, 20 to 20000           13 West longitude: degrees, -180 to 180\n"
          "   3 Center latitude: degrees, -90 to 90   14 Propagation model: 0 (Longley-Rice)\n"
          "   4 Center longitude: degrees, -180..180  15 Antenna polarization: 0 horiz., 1 vert.\n"
          "   5 Transmit antenna height: m above      16 Reliability percentage: >0, <100\n"
          "     sea level, -500 to 11000              17 Confidence percentage: >0, <100\n"
          "   6 Receive antenna height: m above       18 Radio climate: 1 to 7\n"
          "     ground, 0 to 2000                     19 Refractivity: N-units, 250 to 400\n"
          "   7 Terrain: 1, 2, 3 or 9, as --terrain   20 Dielectric constant: 1 to 81\n"
          "   8 Bin size: arc-seconds, 3 6 9 15 30    21 Conductivity: S/m, >0, at most 5\n"
          "   9 Radius: km, 0 to 450 (above 0 the box round the site, in place of 10 to 13)\n"
          "  10 North latitude: degrees, -90 to 90    11 East longitude: degrees, -180 to 180\n"
          "An example: " << (ResourceFolder() / "pathloss" / "jobs.csv").string() << ".\n"
          "--batch exits 0 when every job it claimed is done, 1 when the output drive has 100 MB\n"
          "or less free (the log names the folder and its free space),\n"
          "3 without terrain (before it claims anything), 4 when it put a job on hold,\n"
          "5 when its output, cache or queue folder cannot be written, or its queue folder cannot be\n"
          "listed (before it claims anything; a queue it finds it cannot claim in or list later ends\n"
          "the run the same way),\n"
          "6 when it gave jobs back for a fault of its node (a missing tile, a folder it cannot write),\n"
          "7 when its queue folder was renamed or removed while it worked,\n"
          "128+N when signal N stopped it before its work was done (129 SIGHUP, 130 SIGINT, 143 SIGTERM:\n"
          "a closed terminal or a dropped ssh session, Ctrl-C, scancel or a time limit; 131 SIGQUIT,\n"
          "138 SIGUSR1, 140 SIGUSR2, 158 SIGPWR: a batch system's warning, as sbatch --signal=B:USR1@N\n"
          "sends; 152 SIGXCPU: the CPU-time limit's warning, at the soft limit of ulimit -t or prlimit\n"
          "--cpu; likewise SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGSTKFLT and the real-time signals): the\n"
          "job in hand goes back to the queue, its finished rows kept for the server that resumes it.\n"
          "SIGKILL (the hard CPU limit, kill -9) leaves the job claimed until its lease runs out.\n";
    return status;
}

// A number of seconds on the command line, read whole with a decimal point
// whatever the locale: "0,5" is refused rather than read as 0.
struct NotSeconds : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

double Seconds(const std::string& text)
{
    double v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        throw NotSeconds("\"" + text + "\" is not a number of seconds (write it with a decimal point)");
    return v;
}

bool Has(int argc, const char* const* argv, const char* flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

std::string SignalName(int s) { return endingsignals::NameOf(s); }

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

int StopSignal()
{
    const int s = g_signal.load();
    return s > 0 ? s : SIGTERM;
}

// Imports a job list and says what it did: on a terminal, a line that counts while it runs; at
// the end, how many were queued and rejected, or, stopped by a signal, where it stopped and what
// a rerun does.
ImportReport Import(const std::string& file, const BatchOptions& o)
{
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    bool shown = false;
    const auto show = [&](const ImportReport& r) {
        std::cerr << "\r" << r.lines << " lines read, " << r.queued << " jobs queued, " << r.rejected
                  << " lines rejected" << std::flush;
        shown = true;
    };
    ImportWatch watch;
    watch.stop = &g_stop;
    if (terminal)
        watch.progress = [&](const ImportReport& r) {
            // Four times a second: a terminal that scrolls no faster than it is read.
            if (const auto now = Clock::now(); now >= next) {
                show(r);
                next = now + std::chrono::milliseconds(250);
            }
        };
    const ImportReport r = ImportCSVFile(file, o.queue, o.output, FolderOpener(o.terrain, o.cache, o.shippedTerrain), watch);
    if (shown) {
        show(r);   // the counts as they ended
        std::cerr << "\n";
    }
    const std::string log = std::filesystem::path(file).replace_extension(".log").string();
    if (!r.refused.empty()) {
        // One line: the blank line before the file's name becomes one blank.
        std::string said;
        for (char ch : r.refused)
            if (ch != '\n')
                said += ch;
            else if (said.empty() || said.back() != ' ')
                said += ' ';
        std::cerr << "Quellbox01: " << said << "\n";
        return r;
    }
    // The reasons of rejected lines go to FILE.log beside the file, written only when there are some.
    std::cout << r.queued << " jobs queued, " << r.rejected << " lines rejected";
    if (r.rejected > 0) std::cout << " (the reasons are in " << log << ")";
    std::cout << "\n" << std::flush;
    if (r.stopped)
        std::cerr << "Quellbox01: the import was stopped by " << SignalName(StopSignal()) << " after line " << r.lines
                  << " of " << file << ": " << r.queued << " jobs queued in " << o.queue.string()
                  << "; the same import again queues the lines after it (those before are the same jobs, "
                     "rejected as such) (exit "
                  << 128 + StopSignal() << ")\n";
    return r;
}

}  // namespace

bool ServesWithWindows(int argc, const char* const* argv, bool display)
{
    return display && !Has(argc, argv, "--help") && !Has(argc, argv, "-h") && !Has(argc, argv, "--batch") &&
           !Has(argc, argv, "--import");
}

std::optional<std::filesystem::path> WindowProgramFor(const std::filesystem::path& serverFolder)
{
    for (const std::filesystem::path& p : {serverFolder.parent_path() / "libexec" / "orbalyx" / kWindowProgramName,
                                           serverFolder / kWindowProgramName}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return std::nullopt;
}

BatchOptions UserServerOptions()
{
    const FolderTable folders;
    BatchOptions o;
    o.queue = (FolderTable::UserFolder() + "/Tsv_Queue").toStdString();
    o.output = folders.PathLossFolder().toStdString();
    o.cache = folders.CacheFolder().toStdString();
    // Tiles a user adds go in the per-user folders (or the ones the user chose); the shipped
    // ones are read after them.
    const std::pair<int, QStringList> sets[] = {{1, folders.GlobeFolders()},
                                                {2, folders.USGSTerFolders()},
                                                {3, folders.FCCTerFolders()},
                                                {9, folders.SRTM01TerFolders()}};
    for (const auto& [code, f] : sets) {
        o.terrain[code] = f.front().toStdString();
        if (f.size() > 1) o.shippedTerrain[code] = f.back().toStdString();
    }
    o.threads = UsableCpus();
    return o;
}

int RunServer(int& argc, char** argv, const WindowPart* windows)
{
    // --help answers before anything else starts: no application, no folders.
    if (Has(argc, argv, "--help") || Has(argc, argv, "-h")) return Usage(std::cout, 0);
    // Under a batch system's file-size limit (ulimit -f) a grid's write past it would end the
    // server by SIGXFSZ, its job left claimed until the lease runs out and no word said: the
    // write fails with "File too large" instead, and the job is given back naming the file.
    WrittenOutput::WritesBeyondTheSizeLimitFail();
    // Windows only when served with a display; --batch never needs one.
    const bool display = windows && !Has(argc, argv, "--batch") && HasDisplay();
    std::unique_ptr<QCoreApplication> appHolder =
        display ? windows->makeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *appHolder;
    FixNumericLocale();
    QCoreApplication::setApplicationName(QStringLiteral("Quellbox01"));
    BatchOptions o = UserServerOptions();
    bool batch = false;
    std::string importFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        try {
            if (a == "--batch") batch = true;
            else if (a == "--import" && hasValue) importFile = argv[++i];
            else if (a == "--queue" && hasValue) o.queue = argv[++i];
            else if (a == "--output" && hasValue) o.output = argv[++i];
            else if (a == "--cache" && hasValue) o.cache = argv[++i];
            else if (a == "--threads" && hasValue) o.threads = std::max(1, std::stoi(argv[++i]));
            else if (a == "--lease" && hasValue) o.leaseSeconds = Seconds(argv[++i]);
            else if (a == "--renew" && hasValue) o.renewSeconds = Seconds(argv[++i]);
            else if (a == "--poll" && hasValue) o.pollSeconds = Seconds(argv[++i]);
            else if (a == "--flush" && hasValue) o.flushSeconds = std::max(0.0, Seconds(argv[++i]));
            else if (a == "--terrain" && hasValue) {
                const std::string v = argv[++i];
                const auto eq = v.find('=');
                if (eq == std::string::npos) return Usage();
                const int code = std::stoi(v.substr(0, eq));
                o.terrain[code] = v.substr(eq + 1);
                o.shippedTerrain.erase(code);   // the folder named is the code's only one
                o.namedTerrain.insert(code);
            } else return Usage();
        } catch (const NotSeconds& e) {
            std::cerr << "Quellbox01: " << a << ": " << e.what() << "\n";
            return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
    }
    // Every signal that asks the end from outside (a closed terminal or a dropped ssh session, a
    // batch system's warning before its time limit, the CPU-time limit's SIGXCPU, a UPS's SIGPWR,
    // a real-time signal) stops the server (or an import, at its next line) as a stop asked does: its default action would end the
    // server at once with its job left claimed for another host to wait out the lease. The table
    // is the one the desktop program reads too.
    endingsignals::TakeEndingSignals(OnSignal);
    if (!importFile.empty()) {
        const ImportReport r = Import(importFile, o);
        if (r.stopped) return 128 + StopSignal();
        if (!r.refused.empty() && !batch) return 1;
        // A run that queued nothing is no success, whatever the reason its lines give: a
        // script that goes on to submit the servers would submit them to an empty queue.
        if (r.refused.empty() && !batch) return r.queued > 0 ? 0 : 1;
    }
    if (!batch) {
        // Serve clients on the per-user socket until told to quit or signalled.
        Communications server(o);
        if (!server.Listen()) {
            std::cerr << "Quellbox01: a server already answers on " << Communications::ServerName().toStdString() << "\n";
            return 0;
        }
        std::unique_ptr<QObject> shown;
        if (display) shown = windows->showWindows(server);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (g_stop.load()) server.DoCommand(Communications::Stop_Processing);
            if (g_stop.load() && !server.LoopRunning()) app.quit();
        });
        bool quitAsked = false;
        QObject::connect(&server, &Communications::QuitRequested, &app, [&] {
            quitAsked = true;
            g_stop = true;
        });
        // Only a stop asked ends the server: no window closed (a dialog rejected with Esc, the
        // last one hidden) may end the loop that serves the clients.
        QCoreApplication::setQuitLockEnabled(false);
        poll.start(200);
        const int status = app.exec();
        // Every end is said, since the client that started the server shows no output of it.
        const int s = g_signal.load();
        std::cerr << "Quellbox01: the server ends: "
                  << (quitAsked  ? std::string("a client asked it to quit")
                      : s > 0    ? std::string("stopped by ") + SignalName(s)
                                 : std::string("its event loop ended with no stop asked"))
                  << "\n";
        return status;
    }
    BatchResult result = RunBatch(o, g_stop, std::cout);
    result.stopSignal = g_signal.load();
    if (result.stopped) {
        const int s = result.stopSignal > 0 ? result.stopSignal : SIGTERM;
        const std::string name = SignalName(s);
        std::cerr << "Quellbox01: stopped by " << name << " before its work was done; "
                  << (result.stoppedJob.empty() ? std::string("no job was in hand")
                                                : "the job " + result.stoppedJob +
                                                      " went back to the queue, its finished rows kept")
                  << " (exit " << BatchExitStatus(result) << ")\n";
    }
    // A run refused for want of terrain or of a folder was said once, in the log, as every end
    // of a run is.
    if (result.givenBack > 0)
        std::cerr << "Quellbox01: gave back " << result.givenBack << " jobs; the last: " << result.nodeFault << "\n";
    return BatchExitStatus(result);
}

}  // namespace pathloss
