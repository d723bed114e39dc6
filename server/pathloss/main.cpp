// Quellbox01: the path-loss server. --import queues the jobs of a CSV file; with --batch it works
// the queue headless and exits 0 when no job is left; otherwise it serves clients on its per-user
// local socket (Communications.h) until told to quit.
#include "platform/tools/FolderTable.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/Communications.h"
#include "server/pathloss/CsvImport.h"

#include "platform/tools/SettingsStore.h"
#include "server/pathloss/windows/ServerWindows.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/ProgramIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <csignal>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnSignal(int) { g_stop = true; }

// The usage text: on standard output for --help (an answer, status 0), on
// standard error for a command line it cannot read (status 2).
int Usage(std::ostream& to = std::cerr, int status = 2)
{
    to << "usage: Quellbox01 [--import FILE.csv] [--batch] [--queue DIR] [--output DIR] [--cache DIR] [--threads N]\n"
          "                  [--terrain CODE=DIR]... [--lease SECONDS] [--renew SECONDS] [--poll SECONDS]\n"
          "                  [--flush SECONDS] [--help]\n"
          "  --help      print this text and exit\n"
          "  --threads   workers per job (default: the CPUs this process may use)\n"
          "  --terrain   terrain folder of a code: 1 GLOBE 30\", 2 3\", 3 FCC 30\", 9 1\"\n"
          "  --lease     seconds without renewal before another server takes a job over (300)\n"
          "  --renew     seconds between lease renewals (30)\n"
          "  --flush     longest seconds computed rows wait before they are written to disk (10)\n"
          "  --poll      seconds between looks at the queue while other servers hold jobs (2)\n"
          "--batch exits 0 when every job it claimed is done, 1 when the output drive is full,\n"
          "3 without terrain (before it claims anything), 4 when it put a job on hold,\n"
          "5 when its output or cache folder cannot be written (before it claims anything),\n"
          "6 when it gave jobs back for a fault of its node (a missing tile, a folder it cannot write).\n";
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

}  // namespace

int main(int argc, char** argv)
{
    // --help answers before anything else starts: no application, no folders.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Usage(std::cout, 0);
    // Windows only when served with a display; --batch never needs one.
    bool wantBatch = false;
    for (int i = 1; i < argc; ++i) wantBatch = wantBatch || std::strcmp(argv[i], "--batch") == 0;
    const bool display = !wantBatch && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
    std::unique_ptr<QCoreApplication> appHolder =
        display ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *appHolder;
    FixNumericLocale();
    QCoreApplication::setApplicationName(QStringLiteral("Quellbox01"));
    if (display) InstallProgramIcon();   // its windows show the program's icon
    FolderTable folders;
    pathloss::BatchOptions o;
    o.queue = (FolderTable::UserFolder() + "/Tsv_Queue").toStdString();
    o.output = folders.PathLossFolder().toStdString();
    o.cache = folders.CacheFolder().toStdString();
    o.terrain = {{1, folders.GlobeFolder().toStdString()},
                 {2, folders.USGSTerFolders().front().toStdString()},
                 {3, folders.FCCTerFolder().toStdString()},
                 {9, folders.SRTM01TerFolders().front().toStdString()}};
    // Tiles a user adds go in the per-user folders; the shipped ones are read after them.
    if (const QStringList f = folders.USGSTerFolders(); f.size() > 1) o.shippedTerrain[2] = f.back().toStdString();
    if (const QStringList f = folders.SRTM01TerFolders(); f.size() > 1) o.shippedTerrain[9] = f.back().toStdString();
    o.threads = pathloss::UsableCpus();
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
    if (!importFile.empty()) {
        const auto r = pathloss::ImportCSVFile(importFile, o.queue, o.output,
                                              pathloss::FolderOpener(o.terrain, o.cache, o.shippedTerrain));
        if (!r.refused.empty()) {
            // One line: the blank line before the file's name becomes one blank.
            std::string said;
            for (char ch : r.refused)
                if (ch != '\n')
                    said += ch;
                else if (said.empty() || said.back() != ' ')
                    said += ' ';
            std::cerr << "Quellbox01: " << said << "\n";
            if (!batch) return 1;
        } else {
            // The reasons of rejected lines go to FILE.log beside the file, written only when there are some.
            std::cout << r.queued << " jobs queued, " << r.rejected << " lines rejected";
            if (r.rejected > 0)
                std::cout << " (the reasons are in "
                          << std::filesystem::path(importFile).replace_extension(".log").string() << ")";
            std::cout << "\n";
            if (!batch) return 0;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!batch) {
        // Serve clients on the per-user socket until told to quit or signalled.
        pathloss::Communications server(o);
        if (!server.Listen()) {
            std::cerr << "Quellbox01: a server already answers on " << pathloss::Communications::ServerName().toStdString() << "\n";
            return 0;
        }
        std::unique_ptr<pathloss::ServerWindows> windows;
        if (display) {
            windows = std::make_unique<pathloss::ServerWindows>(server, SettingsStore::instance());
            QApplication::setQuitOnLastWindowClosed(false);
        }
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (g_stop.load()) server.DoCommand(pathloss::Communications::Stop_Processing);
            if (g_stop.load() && !server.LoopRunning()) app.quit();
        });
        QObject::connect(&server, &pathloss::Communications::QuitRequested, &app, [&] { g_stop = true; });
        poll.start(200);
        return app.exec();
    }
    const pathloss::BatchResult result = pathloss::RunBatch(o, g_stop, std::cout);
    if (!result.noTerrain.empty()) std::cerr << "Quellbox01: " << result.noTerrain << "\n";
    if (!result.noFolder.empty()) std::cerr << "Quellbox01: " << result.noFolder << "\n";
    if (result.givenBack > 0)
        std::cerr << "Quellbox01: gave back " << result.givenBack << " jobs; the last: " << result.nodeFault << "\n";
    return pathloss::BatchExitStatus(result);
}
