// The server object that clients drive: SetClientApp, ProcStatus, WorkLeft and DoCommand, with
// the command codes of PStat. A command is accepted at once and carried out 10 ms later on the
// server's event loop; the processing loop runs on a worker thread of its own (its rows on every
// core), so status calls are answered while a job is computed.
//
// Clients talk to it over a per-user local socket (ServerName()), one request a line, in the
// words of app/core/PathLossProtocol.h.
#pragma once

#include "app/core/PathLossProtocol.h"
#include "server/pathloss/JobRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace pathloss {

// The longest request line answered on its merits (the newline not counted).
inline constexpr std::size_t kMaxRequestBytes = PathLossProtocol::kMaxRequestBytes;

// Cuts a connection's bytes into request lines as they arrive: each whole line once, without
// its newline; a line longer than kMaxRequestBytes once as nullopt (its bytes are dropped as
// they come, up to its newline), so every line gets exactly one answer.
// Bounds of what one connection holds in the server: requests read ahead of their answering,
// the bytes read at a time, and answers written but not yet read by the client (past which the
// server reads no more of its requests).
inline constexpr qint64 kReadAheadBytes = 16 * 1024;
inline constexpr qint64 kReadChunkBytes = 4 * 1024;
inline constexpr qint64 kMaxAnswerBytes = 64 * 1024;
// Clients are served in turn: in its turn a client has at most kTurnLines requests answered and
// kTurnBytes read, then every other client with requests waiting has its turn before its next.
// A request therefore waits for one turn of each other client at most, however much they send.
inline constexpr int kTurnLines = 4;
inline constexpr qint64 kTurnBytes = kReadChunkBytes;
// Connections one user (the peer's user id) may hold open; the next is told so and closed.
// Each takes a file descriptor, which the server's jobs need too: the cap is lowered to what
// the descriptor limit leaves over kReservedFiles.
inline constexpr int kMaxConnectionsPerUser = 1024;
inline constexpr int kReservedFiles = 256;

class RequestLines {
public:
    std::vector<std::optional<std::string>> Feed(const char* bytes, std::size_t size);

private:
    std::string partial_;
    bool overLong_ = false;
};

class Communications : public QObject {
    Q_OBJECT
public:
    using PStat = PathLossProtocol::PStat;
    using enum PathLossProtocol::PStat;

    explicit Communications(BatchOptions options, QObject* parent = nullptr);
    ~Communications() override;

    void SetClientApp(const QString& title);
    QString ClientTitle() const;
    QString ProcStatus() const;
    double WorkLeft() const;
    void DoCommand(int command);
    bool LoopRunning() const { return running_.load(); }

    // The space check's source (tests replace it).
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> availableBytes;

    // Called with every new status text, on the thread that set it (tests record the sequence).
    std::function<void(const QString&)> onStatus;

    // One request line of the socket protocol and its answer.
    std::string HandleRequest(const std::string& line);

    // The per-user socket name.
    static QString ServerName();
    // Listens on the socket name (ServerName() by default); false when another server already does.
    bool Listen(const QString& name = ServerName());

    const BatchOptions& Options() const { return options_; }
    // The connections one user may hold open (kMaxConnectionsPerUser, or less where the
    // descriptor limit leaves fewer); settled by Listen.
    int ConnectionCap() const { return connectionCap_; }
    // Requests answered on the socket so far, over all clients.
    std::uint64_t RequestsAnswered() const { return answered_; }

signals:
    void QuitRequested();
    // The windowed server's cues: show the queue window; processing has started (its dialogs
    // close, the status window opens); the processing loop has ended (from the loop's thread).
    void QueueRequested();
    void ProcessingStarted();
    void ProcessingEnded();

private:
    void Main(char letter);
    void Loop();
    void SetStatus(const QString& text, std::optional<double> left = std::nullopt);
    void Accept(QLocalSocket* s);
    void Ready(QLocalSocket* s);
    void ServeRound();
    bool ServeTurn(QLocalSocket* s);

    BatchOptions options_;
    mutable std::mutex mutex_;
    QString status_ = QString::fromLatin1(PathLossProtocol::kStatusInit);
    QString client_ = QStringLiteral("Quellbox01");
    double workLeft_ = 0.0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::jthread worker_;
    QLocalServer* socket_ = nullptr;

    struct Connection {
        RequestLines lines;
        unsigned user = 0;      // the peer's user id
        bool waiting = false;   // in ready_ for a turn
    };
    std::unordered_map<QLocalSocket*, Connection> connections_;
    std::deque<QPointer<QLocalSocket>> ready_;   // clients with requests waiting, in turn
    std::map<unsigned, int> perUser_;            // open connections by user id
    bool roundDue_ = false;
    int connectionCap_ = kMaxConnectionsPerUser;
    std::uint64_t answered_ = 0;
};

}  // namespace pathloss
