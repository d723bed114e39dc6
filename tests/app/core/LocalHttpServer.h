// A small HTTP/1.0 server on 127.0.0.1 for download tests: answers each path
// (query string ignored) with a fixed status and body, records the request
// lines, and can hold a connection open without answering (time-out tests).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// One background thread accepts and answers connections one after another while the test thread
// calls the public methods, so m_ guards the three containers both sides touch. The socket is
// listening before the constructor returns, so a client may connect at once.
class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool hang = false;   // accept, read the request, never answer
    };

    LocalHttpServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~LocalHttpServer()
    {
        // The thread must end before the sockets are closed, as it still uses fd_ and hung_. When
        // idle it sees stop_ within one 50 ms poll.
        stop_ = true;
        thread_.join();
        for (int c : hung_)
            ::close(c);
        ::close(fd_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // The path is matched with its leading slash: Base() + "a.txt" asks for "/a.txt". A second Set
    // for a path replaces the first.
    void Set(const std::string& path, Reply reply)
    {
        std::lock_guard<std::mutex> l(m_);
        replies_[path] = std::move(reply);
    }
    // The reply of the path announces its whole length but stops half-way
    // (a dropped connection).
    void CutShort(const std::string& path)
    {
        std::lock_guard<std::mutex> l(m_);
        cutShort_.insert(path);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // A copy of the targets in the order served, query string included. Each is recorded before
    // its answer goes out.
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }

private:
    void loop()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0)
                serve(c);
        }
    }
    void serve(int c)
    {
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            // A client silent for two seconds ends the wait, since it would hold up every later
            // connection; whatever arrived is handled as the request.
            if (::poll(&p, 1, 2000) <= 0)
                break;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            req.append(buf, static_cast<size_t>(n));
        }
        const std::string line = req.substr(0, req.find("\r\n"));
        // In "GET /a?x=1 HTTP/1.0" the space after the target is at 10, so six characters from 4
        // give "/a?x=1". The fixed 4 relies on a three-letter method.
        std::string target = line.size() > 4 ? line.substr(4, line.find(' ', 4) - 4) : std::string();
        Reply r{404, "<html><body>Not Found</body></html>", false};
        bool cut = false;
        {
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(target);
            const std::string path = target.substr(0, target.find('?'));
            if (auto it = replies_.find(path); it != replies_.end())
                r = it->second;
            cut = cutShort_.count(path) > 0;
        }
        // The socket stays open in hung_ until the destructor, while returning frees the thread
        // for the next connection.
        if (r.hang) {
            hung_.push_back(c);
            return;
        }
        const std::string head = "HTTP/1.0 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                                 std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        // Half rounds down: a five-byte body sends two bytes, though the head announces five.
        const std::string all = head + (cut ? r.body.substr(0, r.body.size() / 2) : r.body);
        size_t sent = 0;
        while (sent < all.size()) {
            // send may take only part of the data; MSG_NOSIGNAL turns a vanished client into an
            // error return instead of a SIGPIPE.
            const ssize_t n = ::send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
    std::set<std::string> cutShort_;
    // Needs no lock: the server thread fills it and the destructor reads it after the join.
    std::vector<int> hung_;
};

// A port on 127.0.0.1 where nothing listens (bound, then released).
inline int UnusedLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}
