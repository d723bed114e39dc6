#include "server/pathloss/Communications.h"

#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>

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
        if (const auto free = availableBytes(options_.output); free && !DriveSpaceCheck(free, 100)) {
            SetStatus(QString::fromLatin1(kNoSpaceMessage), 0.0);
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
    const std::string why = !r.noFolder.empty()    ? r.noFolder
                            : !r.queueGone.empty() ? r.queueGone
                            : r.noSpace         ? std::string(kNoSpaceMessage)
                            : r.givenBack > 0   ? "Jobs given back: " + r.nodeFault
                                                : std::string();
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
        while (QLocalSocket* s = socket_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // What waits for one client is bounded: its requests are read only while fewer than
            // kMaxAnswerBytes of answers wait for it to read them, a few kilobytes at a time, and
            // Qt takes no more from the system than kReadAheadBytes meanwhile. A client that
            // writes and never reads then waits in its own write, and every other client is
            // answered between two such reads.
            s->setReadBufferSize(kReadAheadBytes);
            auto lines = std::make_shared<RequestLines>();
            const auto serve = [this, s, lines] {
                while (s->bytesToWrite() < static_cast<qint64>(kMaxAnswerBytes) && s->bytesAvailable() > 0) {
                    const QByteArray bytes = s->read(kReadChunkBytes);
                    if (bytes.isEmpty()) break;
                    for (const auto& line : lines->Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
                        const std::string answer =
                            line ? HandleRequest(QByteArray::fromStdString(*line).trimmed().toStdString())
                                 : Answer(P::kErr, "request too long");
                        s->write(QByteArray::fromStdString(answer) + '\n');
                    }
                }
            };
            connect(s, &QLocalSocket::readyRead, this, serve);
            // Answers taken by the client make room: what it sent meanwhile is read on.
            connect(s, &QLocalSocket::bytesWritten, this, serve);
        }
    });
    return true;
}

}  // namespace pathloss
