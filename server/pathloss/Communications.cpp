#include "server/pathloss/Communications.h"

#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>

namespace pathloss {

namespace P = PathLossProtocol;

namespace {

QString Status(const char* text) { return QString::fromLatin1(text); }

// An answer line: OK or ERR, then what follows it after one blank.
std::string Answer(const char* head, const std::string& rest) { return std::string(head) + ' ' + rest; }

}  // namespace

Communications::Communications(BatchOptions options, QObject* parent)
    : QObject(parent), availableBytes(AvailableBytes), options_(std::move(options))
{
}

Communications::~Communications()
{
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void Communications::SetClientApp(const QString& title)
{
    std::lock_guard lock(mutex_);
    if (!title.trimmed().isEmpty()) client_ = title.trimmed();
}

QString Communications::ClientTitle() const
{
    std::lock_guard lock(mutex_);
    return client_;
}

QString Communications::ProcStatus() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

double Communications::WorkLeft() const
{
    std::lock_guard lock(mutex_);
    return workLeft_;
}

void Communications::SetStatus(const QString& text, std::optional<double> left)
{
    {
        std::lock_guard lock(mutex_);
        status_ = text;
        if (left) workLeft_ = *left;
    }
    if (onStatus) onStatus(text);
}

void Communications::DoCommand(int command)
{
    static constexpr char kLetters[] = {'P', 'S', 'Q'};
    if (command < P::Start_Processing || command > P::Run_Queue_Manager) return;
    const char letter = kLetters[command];
    QTimer::singleShot(10, this, [this, letter] { Main(letter); });
}

void Communications::Main(char letter)
{
    switch (letter) {
    case 'Q':
        SetStatus(Status(P::kStatusQueue));
        emit QueueRequested();
        return;
    case 'S':
        if (!running_.load()) return;
        stop_ = true;
        SetStatus(Status(P::kStatusInit));
        return;
    case 'P':
        if (running_.load()) return;  // a start while the loop runs is ignored
        SetStatus(Status(P::kStatusProcess));
        {
            // A first start meets an output folder not made yet: its drive is measured once it is.
            std::error_code ec;
            std::filesystem::create_directories(options_.output, ec);
        }
        // A folder that cannot be made is for the loop to name ("Cannot work: ..."), not a full disk.
        if (const auto free = availableBytes(options_.output); free && !DriveSpaceCheck(free, kNeededFreeMb)) {
            SetStatus(QString::fromStdString(NoSpaceText(options_.output, free)), 0.0);
            return;
        }
        if (worker_.joinable()) worker_.join();
        stop_ = false;
        running_ = true;
        emit ProcessingStarted();
        worker_ = std::jthread([this] { Loop(); });
        return;
    default:
        return;
    }
}

void Communications::Loop()
{
    QueueHooks hooks;
    hooks.status = [this](const std::string& text, double left) { SetStatus(QString::fromStdString(text), left); };
    // The tiles a job misses: the status until its first row is done (and in PropLog.dat).
    hooks.notice = [this](const std::string& text) { SetStatus(QString::fromStdString(text)); };
    hooks.availableBytes = availableBytes;
    const BatchResult r = WorkQueue(options_, stop_, hooks);
    // Why the loop ended early stays the status until the next start.
    std::string passedOver;
    for (const std::string& p : r.passedOver) passedOver += (passedOver.empty() ? "Passed over: " : "; ") + p;
    const std::string why = !r.noFolder.empty()    ? r.noFolder
                            : !r.queueGone.empty() ? r.queueGone
                            : r.noSpace         ? r.noSpaceText
                            : r.givenBack > 0   ? "Jobs given back: " + r.nodeFault
                                                : passedOver;
    SetStatus(why.empty() ? Status(P::kStatusInit) : QString::fromStdString(why), 0.0);
    running_ = false;
    emit ProcessingEnded();
}

std::string Communications::HandleRequest(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == P::kSetClientApp) {
        std::string title;
        std::getline(in >> std::ws, title);
        if (title.empty()) return Answer(P::kErr, verb + " needs a title");
        SetClientApp(QString::fromStdString(title));
        return P::kOk;
    }
    std::string rest;
    if (verb == P::kProcStatus || verb == P::kWorkLeft || verb == P::kQuit) {
        if (in >> rest) return Answer(P::kErr, verb + " takes no argument");
        if (verb == P::kProcStatus) return Answer(P::kOk, ProcStatus().toStdString());
        if (verb == P::kWorkLeft) return Answer(P::kOk, LogNumber(WorkLeft()));
        stop_ = true;
        emit QuitRequested();
        return P::kOk;
    }
    if (verb == P::kDoCommand) {
        int command = -1;
        if (!(in >> command) || (in >> rest) || command < P::Start_Processing || command > P::Run_Queue_Manager)
            return Answer(P::kErr, verb + " takes 0 (start), 1 (stop) or 2 (queue)");
        DoCommand(command);
        return P::kOk;
    }
    return Answer(P::kErr, "unknown request");
}

QString Communications::ServerName()
{
    return P::SocketName();
}

std::vector<std::optional<std::string>> RequestLines::Feed(const char* bytes, std::size_t size)
{
    std::vector<std::optional<std::string>> out;
    std::size_t from = 0;
    while (from < size) {
        const void* nl = std::memchr(bytes + from, '\n', size - from);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes) : size;
        if (!overLong_) {
            partial_.append(bytes + from, end - from);
            if (partial_.size() > kMaxRequestBytes) {
                overLong_ = true;
                partial_.clear();
                partial_.shrink_to_fit();
            }
        }
        if (!nl) break;
        if (overLong_) out.emplace_back(std::nullopt);
        else out.emplace_back(std::move(partial_));
        partial_.clear();
        overLong_ = false;
        from = end + 1;
    }
    return out;
}

bool Communications::Listen(const QString& name)
{
    // Every connection holds a descriptor: the limit is raised as far as the system lets a
    // process raise it itself, and the cap kept below what it then leaves for the jobs' files.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        const rlim_t wanted = static_cast<rlim_t>(2 * kMaxConnectionsPerUser + kReservedFiles);
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
            rlimit raised = files;
            raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
        }
        if (files.rlim_cur != RLIM_INFINITY)
            connectionCap_ = static_cast<int>(std::clamp<rlim_t>(files.rlim_cur > static_cast<rlim_t>(2 * kReservedFiles)
                                                                     ? files.rlim_cur - kReservedFiles
                                                                     : files.rlim_cur / 2,
                                                                 1, kMaxConnectionsPerUser));
    }
    socket_ = new QLocalServer(this);
    socket_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!socket_->listen(name)) {
        // A socket left by a server that died: take it over when nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) return false;
        QLocalServer::removeServer(name);
        if (!socket_->listen(name)) return false;
    }
    connect(socket_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = socket_->nextPendingConnection()) Accept(s);
    });
    return true;
}

void Communications::Accept(QLocalSocket* s)
{
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    unsigned user = 0;
#if defined(SO_PEERCRED)
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        user = peer.uid;
#endif
    int& open = perUser_[user];
    if (open >= connectionCap_) {
        // Told why, then closed once the words are out; its requests are never read.
        s->write(QByteArray::fromStdString(Answer(P::kErr, "too many connections: this user has " +
                                                               std::to_string(open) +
                                                               " open to the server, the most it serves; close "
                                                               "one and connect again")) +
                 '\n');
        s->disconnectFromServer();
        return;
    }
    ++open;
    connections_[s].user = user;
    connect(s, &QObject::destroyed, this, [this, s] {
        const auto it = connections_.find(s);
        if (it == connections_.end()) return;
        if (--perUser_[it->second.user] <= 0) perUser_.erase(it->second.user);
        connections_.erase(it);
    });
    // What waits for one client is bounded: its requests are read only while fewer than
    // kMaxAnswerBytes of answers wait for it to read them, and Qt takes no more from the system
    // than kReadAheadBytes meanwhile. A client that writes and never reads then waits in its own
    // write.
    s->setReadBufferSize(kReadAheadBytes);
    connect(s, &QLocalSocket::readyRead, this, [this, s] { Ready(s); });
    // Answers taken by the client make room: what it sent meanwhile is read on.
    connect(s, &QLocalSocket::bytesWritten, this, [this, s] { Ready(s); });
    if (s->bytesAvailable() > 0) Ready(s);
}

// A client with requests waiting joins the end of the line; a round is run once the event
// loop has taken in what the system has for every client.
void Communications::Ready(QLocalSocket* s)
{
    const auto it = connections_.find(s);
    if (it == connections_.end() || it->second.waiting) return;
    it->second.waiting = true;
    ready_.emplace_back(s);
    if (!roundDue_) {
        roundDue_ = true;
        QMetaObject::invokeMethod(this, &Communications::ServeRound, Qt::QueuedConnection);
    }
}

// One turn for each client waiting when the round began; one that still has requests waiting
// goes to the end of the line, behind clients that joined meanwhile.
void Communications::ServeRound()
{
    roundDue_ = false;
    for (std::size_t n = ready_.size(); n > 0 && !ready_.empty(); --n) {
        QPointer<QLocalSocket> s = ready_.front();
        ready_.pop_front();
        if (!s) continue;
        const auto it = connections_.find(s.data());
        if (it == connections_.end()) continue;
        it->second.waiting = false;
        if (ServeTurn(s.data())) Ready(s.data());
    }
}

// Answers up to kTurnLines requests of the client (kTurnBytes read at most); true when more of
// its requests wait and it has room for their answers.
bool Communications::ServeTurn(QLocalSocket* s)
{
    auto& lines = connections_.at(s).lines;
    int answered = 0;
    qint64 read = 0;
    const auto room = [s] { return s->bytesToWrite() < kMaxAnswerBytes; };
    while (answered < kTurnLines && read < kTurnBytes && room() && s->bytesAvailable() > 0) {
        // A line at a time, so that the turn ends at its count of requests.
        const QByteArray bytes = s->readLine(kTurnBytes - read);
        if (bytes.isEmpty()) break;
        read += bytes.size();
        for (const auto& line : lines.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
            const std::string answer = line ? HandleRequest(QByteArray::fromStdString(*line).trimmed().toStdString())
                                            : Answer(P::kErr, "request too long");
            s->write(QByteArray::fromStdString(answer) + '\n');
            ++answered;
            ++answered_;
        }
    }
    // The answers leave at once, not at the event loop's next look: a client waits one round.
    if (answered > 0) s->flush();
    return room() && s->bytesAvailable() > 0;
}

}  // namespace pathloss
