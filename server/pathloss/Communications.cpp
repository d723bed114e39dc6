#include "server/pathloss/Communications.h"

#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <chrono>
#include <sstream>
#include <unistd.h>

namespace pathloss {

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
    if (command < 0 || command > 2) return;
    const char letter = kLetters[command];
    QTimer::singleShot(10, this, [this, letter] { Main(letter); });
}

void Communications::Main(char letter)
{
    switch (letter) {
    case 'Q':
        SetStatus(QStringLiteral("Queue"));
        emit QueueRequested();
        return;
    case 'S':
        if (!running_.load()) return;
        stop_ = true;
        SetStatus(QStringLiteral("Init"));
        return;
    case 'P':
        if (running_.load()) return;  // a start while the loop runs is ignored
        SetStatus(QStringLiteral("Process"));
        if (!DriveSpaceCheck(availableBytes(options_.output), 100)) {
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
    std::error_code ec;
    std::filesystem::create_directories(options_.queue, ec);
    std::filesystem::create_directories(options_.output, ec);
    std::filesystem::create_directories(options_.cache, ec);
    JobQueue queue(options_.queue, options_.leaseSeconds);
    const TerrainOpener open = FolderOpener(options_.terrain, options_.cache);
    while (!stop_.load()) {
        auto claim = queue.ClaimNext();
        if (!claim) break;
        std::atomic<bool> lost{false};
        std::jthread lease([&](std::stop_token st) {
            auto next = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.renewSeconds);
            while (!st.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() < next) continue;
                if (!queue.Renew(*claim)) lost = true;
                next += std::chrono::duration<double>(options_.renewSeconds);
            }
        });
        RunControl control;
        control.threads = options_.threads;
        control.stop = &stop_;
        control.stillOwner = [&] { return !lost.load() && queue.StillOwned(*claim); };
        control.propLog = options_.output / "PropLog.dat";
        control.status = [this](const std::string& text, double left) { SetStatus(QString::fromStdString(text), left); };
        // The tiles a job misses: the status until its first row is done (and in PropLog.dat).
        control.notice = [this](const std::string& text) { SetStatus(QString::fromStdString(text)); };
        try {
            const JobOutcome outcome = RunJob(claim->file, options_.output, options_.cache, open, control);
            lease.request_stop();
            lease.join();
            switch (outcome) {
            case JobOutcome::Finished: queue.Finish(*claim); break;
            case JobOutcome::Stopped: queue.Release(*claim); break;
            case JobOutcome::Lost: break;
            }
        } catch (const JobRefused& e) {
            lease.request_stop();
            lease.join();
            queue.Hold(*claim, e.what());
        } catch (const std::exception& e) {
            lease.request_stop();
            lease.join();
            queue.Fail(*claim, e.what());
        }
    }
    SetStatus(QStringLiteral("Init"), 0.0);
    running_ = false;
    emit ProcessingEnded();
}

std::string Communications::HandleRequest(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "SETCLIENTAPP") {
        std::string title;
        std::getline(in >> std::ws, title);
        if (title.empty()) return "ERR SETCLIENTAPP needs a title";
        SetClientApp(QString::fromStdString(title));
        return "OK";
    }
    std::string rest;
    if (verb == "PROCSTATUS" || verb == "WORKLEFT" || verb == "QUIT") {
        if (in >> rest) return "ERR " + verb + " takes no argument";
        if (verb == "PROCSTATUS") return "OK " + ProcStatus().toStdString();
        if (verb == "WORKLEFT") return "OK " + LogNumber(WorkLeft());
        stop_ = true;
        emit QuitRequested();
        return "OK";
    }
    if (verb == "DOCOMMAND") {
        int command = -1;
        if (!(in >> command) || (in >> rest) || command < 0 || command > 2)
            return "ERR DOCOMMAND takes 0 (start), 1 (stop) or 2 (queue)";
        DoCommand(command);
        return "OK";
    }
    return "ERR unknown request";
}

QString Communications::ServerName()
{
    return QStringLiteral("orbalyx-quellbox01-%1").arg(static_cast<qulonglong>(::getuid()));
}

bool Communications::Listen()
{
    socket_ = new QLocalServer(this);
    socket_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!socket_->listen(ServerName())) {
        // A socket left by a server that died: take it over when nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(ServerName());
        if (probe.waitForConnected(500)) return false;
        QLocalServer::removeServer(ServerName());
        if (!socket_->listen(ServerName())) return false;
    }
    connect(socket_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = socket_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                while (s->canReadLine()) {
                    QByteArray line = s->readLine(4096).trimmed();
                    s->write(QByteArray::fromStdString(HandleRequest(line.toStdString())) + '\n');
                }
                if (s->bytesAvailable() > 4096) {  // an endless line: refuse and drop it
                    s->readAll();
                    s->write("ERR request too long\n");
                }
            });
        }
    });
    return true;
}

}  // namespace pathloss
