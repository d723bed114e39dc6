// The words the main program and the path-loss server Quellbox01 speak over the server's
// per-user local socket, kept here once so that the two sides cannot drift apart.
//
// One request a line (UTF-8, ended by '\n'), one answer line to each:
//   SETCLIENTAPP <title>   -> "OK"
//   PROCSTATUS             -> "OK <status text>"
//   WORKLEFT               -> "OK <fraction 0..1>"
//   DOCOMMAND <PStat>      -> "OK"
//   QUIT                   -> "OK", then the server ends after stopping any job at its row
// Anything else is answered "ERR <reason>". A line longer than kMaxRequestBytes (its newline
// not counted) is answered once, "ERR request too long".
#pragma once

#include <QString>

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace PathLossProtocol {

// DOCOMMAND's argument: the server's command codes.
enum PStat { Start_Processing = 0, Stop_Processing = 1, Run_Queue_Manager = 2 };

// The socket's name; %1 is the user's numeric id, so each user has a server of their own.
inline constexpr char kSocketNamePattern[] = "orbalyx-quellbox01-%1";

inline QString SocketName()
{
    return QString::fromLatin1(kSocketNamePattern).arg(static_cast<qulonglong>(::getuid()));
}

// The request verbs.
inline constexpr char kSetClientApp[] = "SETCLIENTAPP";
inline constexpr char kProcStatus[] = "PROCSTATUS";
inline constexpr char kWorkLeft[] = "WORKLEFT";
inline constexpr char kDoCommand[] = "DOCOMMAND";
inline constexpr char kQuit[] = "QUIT";

// An answer starts with one of these; what follows it is set off by one blank.
inline constexpr char kOk[] = "OK";
inline constexpr char kErr[] = "ERR";

inline constexpr std::size_t kMaxRequestBytes = 4096;

// PROCSTATUS texts a client acts on (others name a job's progress or a fault).
inline constexpr char kStatusInit[] = "Init";
inline constexpr char kStatusQueue[] = "Queue";
inline constexpr char kStatusProcess[] = "Process";
inline constexpr char kStatusNoSpace[] = "Not enough free disk space to process propagation.";
// The beginnings of the texts a run ends on when it ends for a reason the user is to read:
// a folder it cannot work in, its queue folder gone, jobs it gave back, queue entries that
// are no job file. The server's own words follow.
inline constexpr char kStatusCannotWork[] = "Cannot work:";
inline constexpr char kStatusQueueGone[] = "Queue folder gone:";
inline constexpr char kStatusGivenBack[] = "Jobs given back:";
inline constexpr char kStatusPassedOver[] = "Passed over:";

// A server claims a queued job BASE.queued by renaming it BASE.running~HOST~PID; giving it
// back renames it to BASE.queued again (a rename keeps the modification time, the job's place).
inline constexpr char kQueuedSuffix[] = ".queued";
inline constexpr char kClaimMark[] = ".running~";

// This machine's name as claims spell it: dots would be taken for an extension and "~"
// separates the claim's parts.
inline std::string ClaimHostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
        return "host";
    std::string h(buf);
    for (char& ch : h)
        if (ch == '.' || ch == '~' || ch == '/')
            ch = '_';
    return h;
}

// Whether the process that holds a claim of this machine has ended: it is
// gone, or it has ended and waits to be reaped (a zombie keeps its id but
// computes nothing; a program killed under a parent that does not reap
// stays one).
inline bool ClaimHolderEnded(long pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A request line without its newline: the verb, and its argument after one blank.
inline QString Request(const char* verb) { return QString::fromLatin1(verb); }
inline QString Request(const char* verb, const QString& argument)
{
    return QString::fromLatin1(verb) + QLatin1Char(' ') + argument;
}

}  // namespace PathLossProtocol
