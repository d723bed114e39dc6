// The main program's side of the path-loss server Quellbox01: attaching to a
// running server over its per-user local socket (or starting the server and
// attaching), the processing state read every 5 s, the start/halt and queue
// commands, and the path-loss requests the program leaves in the settings
// store (sections "SITE" and "ITM" under the program's own title) before it
// asks the server to bring its queue window forward.
//
// A server that stops answering is dropped and attached again at the next
// refresh. The server is started when a command needs it and nobody answers,
// not at every program start, so starting the program never leaves a server
// process behind by itself.
//
// Units: degrees (east positive), MHz, km, metres, S/m.
#pragma once

#include "app/core/PathLossProtocol.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class SettingsStore;

namespace modQuellbox {

// The server's command codes (its PStat values).
using PStat = PathLossProtocol::PStat;
using enum PathLossProtocol::PStat;

// How the client reaches the server; the defaults speak the socket protocol
// and start the program with QProcess. Tests replace them.
struct Transport {
    // One request line; the answer line ("OK ...", "ERR ...") or nullopt
    // when nobody answered.
    std::function<std::optional<QString>(const QString& line)> request;
    // Starts the server program hidden; false when it could not be started.
    std::function<bool()> startServer;
    // Lets window events run for about ms milliseconds while waiting.
    std::function<void(int ms)> pause;
    // The process id of the server that answered the last request (0 when
    // not known).
    std::function<long()> peerPid;
};
Transport& Link();
// Back to the socket and process defaults.
void ResetLink();

// What the main window shows of the server.
struct QuellboxState {
    bool mQuellboxAvailable = false;   // attached: a server answered the last call
    QString mQuellboxState;            // "Processing" / "Not Processing"; empty before the first refresh
    bool startedHere = false;          // this program started the server it is attached to
    long serverPid = 0;                // the attached server's process (0 when not known)
    double workLeft = 0;               // the part of its job still to compute, as last read
    // Jobs of the output folder's PropLog.dat whose missing terrain was said
    // already, or was there before this run looked.
    QSet<QString> missingTerrainTold;
    bool missingTerrainBaseline = false;
};
QuellboxState& State();
void ResetState();

// A server that stopped answering while it was processing: its process and
// how far its job had come.
struct ServerLoss {
    long pid = 0;
    double workLeft = 0;
};
// The loss the last refresh found, once; nullopt when none.
std::optional<ServerLoss> TakeServerLoss();
// A server that stopped answering while it was idle (ended by a signal, a crash, another
// program's quit): its process, once, as the words the main window shows; nullopt when none.
// A loss while processing is TakeServerLoss's, not this.
std::optional<QString> TakeServerEnd();

// The socket name the server listens on (per user).
QString ServerName();
// The server program of this program's own build tree when it runs from one,
// else the one beside it (an install's <prefix>/bin); never one on PATH.
// Empty when there is none.
QString ServerProgram();

// Attaches to a running server (SETCLIENTAPP with the program's title); with
// startIfNeeded and nobody answering, starts the server and waits up to about
// 5 s for it to answer. Returns whether a server is attached.
bool InitQuellbox(bool startIfNeeded);
// Re-reads the processing state (WORKLEFT); a detached client tries to attach
// again first. A server that does not answer leaves the client detached and
// the state "Not Processing".
void RefreshQuellbox();
// The server's queue folder (its default, beside the per-user folder) and the
// jobs in it that a start would work: waiting ones and left claims. A folder
// that cannot be listed (a drop box of mode 0333, no descriptor left) counts
// none and, when `fault` is given, puts there the folder and the system's
// reason; a folder that is not there counts none and no fault.
QString QueueFolder();
int QueuedJobCount(const QString& folder, QString* fault = nullptr);
// The terrain tiles the server logged as missing under the grids of jobs
// ("Missing_Terrain" in each job's section of PropLog.dat in the output
// folder), as one text naming the jobs and tiles, for jobs not said before.
// The first call of a run only notes the jobs already logged. A run that
// ended since for a reason the server names (a queue it cannot write,
// entries that are no job file, a full drive) adds the server's words, once.
std::optional<QString> NewMissingTerrainNotice();
// The jobs (base names) that a server of this machine holds in the queue
// folder but whose process has ended; with pid > 0 only that process's.
QStringList DeadClaims(const QString& folder, long pid = 0);
// Gives those jobs back to the queue at their old place; returns them.
QStringList GiveBackDeadClaims(const QString& folder, long pid = 0);
// Sends a command; throws std::runtime_error with the server's reason when it
// refuses or does not answer.
void DoCommand(int command);

// At the program's end: a server this program started is asked to quit (it
// halts its job, which goes back to the queue); a server that was already
// running when the program attached keeps running.
void ReleaseQuellbox();

// What stands in the way of writing path-loss grids into the folder, as a
// message naming it; nullopt when it is usable. A missing folder is made
// when makeIfMissing (the per-user default), else reported. Full means no
// more than minFreeMB megabytes free, the server's own limit.
std::optional<QString> OutputFolderProblem(const QString& folder, bool makeIfMissing, double minFreeMB = 100);
// The same for the output folder the settings name (the server started by
// this program reads the same setting); the per-user default is made.
std::optional<QString> PathLossFolderProblem();

// The start/halt item: starts when the server is not processing, halts
// otherwise. A start first checks the output folder and, after the command,
// whether the server refused for want of disk space; either throws
// std::runtime_error with a message for the user. Returns the item's caption afterwards ("Halt Processing" after a
// start, "Start Processing" after a halt); nullopt when no server is attached.
std::optional<QString> RunStop();

// --- requests -------------------------------------------------------------------

// The FM frequency of a channel number: channel 200 is 87.9 MHz, 0.2 MHz a
// channel (47 CFR 73.201).
double ChannelToMHz(int channel);
// The centre frequency of the job's channel in its service: FM channel
// numbers as above, TV channels at the middle of their 6 MHz band (channel 48
// is 677 MHz), AM frequencies given in kHz.
double ServiceChannelToMHz(int programMode, int channel);
// The request radius of an FM class (trimmed, case as stored): C 150 km;
// B, C0, C1 125; B1, C2, C3 100; A 80; anything else 60.
int RadiusForClass(const QString& stationClass);
// The request radius of a TV channel 6 station by its ERP text (kW): 100 gives
// 150 km, above 10 gives 110, above 1 gives 80, else 60; a text that is not one
// number as a whole ("12abc", "50,5") gives 60, as an empty one does.
int RadiusForTV6Erp(const QString& erpText);

// The request for the centre of the job map: conductivity (when known), job
// name, site, the channel's frequency, bounds code 1 and model 0; the heights,
// radius, bin and terrain are left for the user to complete in the server's
// window.
// The terrain source is written only while the user has stored no choice of
// their own (0 leaves it alone).
struct MapCentreRequest {
    QString jobName;
    double lat = 0, lon = 0;
    int programMode = 0;   // ModeFM, ModeTV or ModeAM
    int channel = 200;
    std::optional<double> cond_S_per_m;
    int terrainCode = 0;
};
void WriteMapCentreRequest(SettingsStore& store, const QString& app, const MapCentreRequest& r);

// A request for a station of the job, complete, with AutoAdd set so that the
// server's queue window opens its add dialog filled from it.
struct StationRequest {
    QString callsign;
    double lat = 0, lon = 0;          // degrees
    std::optional<double> rcamsl_m;   // radiation centre above mean sea level
    double freq_MHz = 0;
    int radius_km = 60;
    std::optional<double> cond_S_per_m;
    int terrainCode = 1;   // the terrain source the grid is computed on
    // A power of the station's row no study can use, named ("KTVS: effective_erp
    // '-5.5' is a negative power (kW)"): no request is sent for it. Empty when usable.
    QString unusablePower;
};
void WriteStationRequest(SettingsStore& store, const QString& app, const StationRequest& r);

// Reads the FM station with that application id from a job database; nullopt
// when it has no such row. The conductivity is left to the caller.
std::optional<StationRequest> FmStationRequest(const QString& jobDbPath, int applicationId);
// The same for a TV channel 6 station (tv6_data and tv6x_data; 85 MHz).
std::optional<StationRequest> TV6StationRequest(const QString& jobDbPath, int applicationId);

}  // namespace modQuellbox
