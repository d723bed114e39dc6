/*
 * Checks FtpTool twice over: its text handling (splitting a listing, moving through directories)
 * with plain strings, and its transfers against a real socket server inside the test process. Each
 * TinyFtpServer runs its own thread, which handles one client at a time, while the test thread
 * points an FtpTool at the server's port. A test fills the server's files and listing before it
 * connects, then compares what FtpTool reports with what the server sent or stored. The password
 * the server received goes back to the test thread under a mutex.
 */
#include "components/tools/ftp/FtpTool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A small FTP server on 127.0.0.1 for the tests: USER, PASS, PWD, CWD, TYPE,
// PASV, LIST, RETR, STOR, QUIT; anything else is refused with 502. A silent
// server accepts connections and never answers.
class TinyFtpServer {
public:
    explicit TinyFtpServer(bool silent = false) : silent_(silent)
    {
        // The socket is listening before the thread starts, so port() is valid once the
        // constructor returns, and a client that connects early waits in the backlog.
        listen_ = Listen(port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~TinyFtpServer()
    {
        // The flag must be set before the join, because the thread leaves its loops only when Wait
        // sees it. The listening socket is closed after the join, so the thread never polls a
        // closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    int port() const { return port_; }
    // Keyed by the argument of RETR or STOR exactly as the client sent it. CWD is answered but not
    // remembered, so the directory plays no part in the lookup.
    std::map<std::string, std::string> files;
    std::string listing;
    std::string password() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return password_;
    }

private:
    static int Listen(int& port)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below; no fixed
        // number can then clash with another process.
        a.sin_port = 0;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(s, 4);
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return s;
    }
    // Returns true once fd is readable or its peer has hung up, and false only when the server is
    // stopping. Polling in 50 ms slices bounds how long the destructor waits for a thread that is
    // idle here.
    bool Wait(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        while (!stop_)
            if (::poll(&p, 1, 50) > 0)
                return true;
        return false;
    }
    // MSG_NOSIGNAL keeps a client that has already hung up from ending the whole test process with
    // SIGPIPE; the failed send is ignored.
    static void Send(int fd, const std::string& text) { (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    // Reads a byte at a time up to the line feed and drops carriage returns, so "PWD\r\n" gives
    // "PWD". False means that the client closed, the read failed or the server is stopping.
    bool ReadLine(int fd, std::string& line)
    {
        line.clear();
        char c = 0;
        while (Wait(fd)) {
            if (::recv(fd, &c, 1, 0) <= 0)
                return false;
            if (c == '\n')
                return true;
            if (c != '\r')
                line += c;
        }
        return false;
    }
    void Run()
    {
        while (Wait(listen_)) {
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0)
                continue;
            // A silent server reads and discards what arrives until the client closes, so the
            // connection stays open without even a greeting.
            if (!silent_)
                Session(c);
            else
                while (Wait(c) && [&] { char b[64]; return ::recv(c, b, sizeof b, 0) > 0; }()) {
                }
            ::close(c);
        }
    }
    void Session(int c)
    {
        Send(c, "220 test server\r\n");
        int data = -1, dataPort = 0;
        std::string line;
        while (ReadLine(c, line)) {
            // Without a blank, find gives npos and substr takes the whole line as the command.
            // Only the first blank splits, so "RETR my file" has the argument "my file".
            const std::string cmd = line.substr(0, line.find(' '));
            const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            if (cmd == "USER") {
                Send(c, "331 password please\r\n");
            } else if (cmd == "PASS") {
                std::lock_guard<std::mutex> lock(m_);
                password_ = arg;
                Send(c, "230 logged in\r\n");
            } else if (cmd == "PWD") {
                Send(c, "257 \"/\"\r\n");
            } else if (cmd == "CWD") {
                Send(c, "250 ok\r\n");
            } else if (cmd == "TYPE") {
                Send(c, "200 ok\r\n");
            } else if (cmd == "PASV") {
                // Each PASV opens a fresh port, so the listener of the previous transfer is closed
                // first.
                if (data >= 0)
                    ::close(data);
                data = Listen(dataPort);
                // The port travels as two decimal bytes, high one first: 50000 is sent as 195,80,
                // since 195 * 256 + 80 = 50000.
                Send(c, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + "," +
                            std::to_string(dataPort % 256) + ")\r\n");
            } else if (cmd == "LIST" || cmd == "RETR" || cmd == "STOR") {
                // Refused before the 150 reply, so no data connection is accepted for a missing
                // file.
                if (cmd == "RETR" && !files.count(arg)) {
                    Send(c, "550 no such file\r\n");
                    continue;
                }
                Send(c, "150 Opening data connection\r\n");
                // A transfer needs a PASV before it: poll ignores a descriptor of -1, so without
                // one this waits until the server is stopped.
                if (!Wait(data))
                    return;
                const int d = ::accept(data, nullptr, nullptr);
                if (cmd == "STOR") {
                    std::string got;
                    char buf[4096];
                    ssize_t n = 0;
                    // STOR carries no length; the client closing the data connection marks the end
                    // of the file.
                    while (Wait(d) && (n = ::recv(d, buf, sizeof buf, 0)) > 0)
                        got.append(buf, static_cast<std::size_t>(n));
                    // Stored before the 226 goes out, so the content is in place when the client
                    // learns that the transfer is complete.
                    files[arg] = got;
                } else {
                    Send(d, cmd == "LIST" ? listing : files[arg]);
                }
                ::close(d);
                Send(c, "226 Transfer complete.\r\n");
            } else if (cmd == "QUIT") {
                Send(c, "221 bye\r\n");
                break;
            } else {
                Send(c, "502 not here\r\n");
            }
        }
        if (data >= 0)
            ::close(data);
    }

    bool silent_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::string password_;
};

}  // namespace

TEST(FtpTool, ListingLinesSplitIntoRecords)
{
    const auto tokens = FtpTool::LSplit(QStringLiteral("  a\tb  c\r\n\r\n d "));
    ASSERT_EQ(tokens.size(), 3u);  // no empty tokens; a tab does not separate
    EXPECT_EQ(tokens[0], QStringLiteral("a\tb"));
    QString many;
    // 25 words go in and 20 come out: the split stops at a fixed number of tokens.
    for (int i = 0; i < 25; ++i)
        many += QStringLiteral("t%1 ").arg(i);
    EXPECT_EQ(FtpTool::LSplit(many).size(), 20u);
    // The "total 3" line gives no record, and the doubled blanks in "Feb  2  2024" must not shift
    // the later columns.
    const auto r = FtpTool::ParseListing(QStringLiteral(
        "total 3\r\n-rw-r--r-- 1 owner group 512 Jan 10 12:30 notes.txt\r\ndrwxr-xr-x 2 o g 4096 Feb  2  2024 my dir\r\n"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Name, QStringLiteral("notes.txt"));
    EXPECT_EQ(r[0].Date, QStringLiteral("Jan 10 12:30"));
    EXPECT_EQ(r[0].Size, QStringLiteral("512"));
    EXPECT_EQ(r[0].Permission, QStringLiteral("-rw-r--r--"));
    EXPECT_EQ(r[1].Name, QStringLiteral("my"));  // a name with blanks: its first word
}

TEST(FtpTool, ListsFetchesAndSendsAgainstALocalServer)
{
    TinyFtpServer server;
    server.listing =
        "-rw-r--r-- 1 owner group 512 Jan 10 12:30 notes.txt\r\n"
        "-rw-r--r-- 1 owner group 20 Feb 1 09:00 data.bin\r\n"
        "drwxr-xr-x 2 owner group 4096 Mar 3 2024 archive\r\n";
    server.files["notes.txt"] = std::string("line one\nline two\n");
    FtpTool ftp;
    ftp.msHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    ftp.msUsername = QStringLiteral("engineer");
    ftp.msPassword = QStringLiteral("s3cret-Pw-4711");
    ftp.msDirectory = QStringLiteral("/pub");
    ftp.Timeout = 10;

    std::vector<udtFileInfo> info(10);
    // A marker beyond the three listed entries: GetData fills from index 1 and must leave entries
    // past the count alone.
    info[5].Name = QStringLiteral("kept");
    int count = 0;
    ftp.GetData(info, count);
    ASSERT_EQ(ftp.Status(), FTP_STATUS_READY) << ftp.LastError().toStdString();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info[1].Name, QStringLiteral("notes.txt"));
    EXPECT_EQ(info[1].Date, QStringLiteral("Jan 10 12:30"));
    EXPECT_EQ(info[1].Size, QStringLiteral("512"));
    EXPECT_EQ(info[1].Permission, QStringLiteral("-rw-r--r--"));
    EXPECT_EQ(info[3].Name, QStringLiteral("archive"));
    EXPECT_EQ(info[5].Name, QStringLiteral("kept"));
    EXPECT_EQ(server.password(), "s3cret-Pw-4711");

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("notes.txt"));
    ftp.GetFile(QStringLiteral("notes.txt"), local);
    ASSERT_EQ(ftp.Status(), FTP_STATUS_READY) << ftp.LastError().toStdString();
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("line one\nline two\n"));
    f.close();
    ftp.PutFile(local, QStringLiteral("copy.txt"));
    ASSERT_EQ(ftp.Status(), FTP_STATUS_READY) << ftp.LastError().toStdString();
    // A name the server never stored would read as an empty string here, so a lost upload fails
    // the comparison.
    EXPECT_EQ(server.files["copy.txt"], "line one\nline two\n");

    // A missing remote file is a failure and leaves no local file.
    ftp.GetFile(QStringLiteral("none.txt"), dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(ftp.Status(), FTP_STATUS_ERROR);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.txt"))));

    // No file of the user's folders holds the password.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        // Runs after all the transfers, so that anything they wrote to these folders is there to
        // be searched.
        QDirIterator it(QString::fromLocal8Bit(qgetenv(var)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile g(it.next());
            ASSERT_TRUE(g.open(QIODevice::ReadOnly));
            EXPECT_FALSE(g.readAll().contains("s3cret-Pw-4711")) << g.fileName().toStdString();
        }
    }
}

TEST(FtpTool, ASilentServerEndsInAnErrorAfterTheTimeOut)
{
    TinyFtpServer server(true);
    FtpTool ftp;
    ftp.msHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    ftp.Timeout = 1;
    std::vector<udtFileInfo> info;
    // Starts at -1 so that the 0 expected below can only come from GetData itself, even though the
    // call fails.
    int count = -1;
    ftp.GetData(info, count);
    EXPECT_EQ(ftp.Status(), FTP_STATUS_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(info.empty());
}

// Needs no server: a name is appended after a slash, and ".." takes the last part off again.
TEST(FtpTool, DirectoryMovesDownAndUp)
{
    FtpTool ftp;
    ftp.msDirectory = QStringLiteral("/pub");
    ftp.Directory(QStringLiteral("fm"));
    EXPECT_EQ(ftp.msDirectory, QStringLiteral("/pub/fm"));
    ftp.Directory(QStringLiteral(".."));
    EXPECT_EQ(ftp.msDirectory, QStringLiteral("/pub"));
}
