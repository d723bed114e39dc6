// The client/server words as bytes: a changed constant changes what goes over the socket, and a
// client of another build would no longer be understood.
#include "PathLossFixture.h"

#include "app/core/PathLossProtocol.h"
#include "server/pathloss/Communications.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

using namespace pathloss;

namespace {

namespace P = PathLossProtocol;

// The expected texts are literals written out here, not built from the constants, so an edit to a
// constant shows up as a mismatch.
TEST(PathLossProtocol, EveryWordKeepsItsText)
{
    struct Case { const char* constant; const char* text; };
    const Case cases[] = {
        {P::kSocketNamePattern, "orbalyx-quellbox01-%1"},
        {P::kSetClientApp, "SETCLIENTAPP"},
        {P::kProcStatus, "PROCSTATUS"},
        {P::kWorkLeft, "WORKLEFT"},
        {P::kDoCommand, "DOCOMMAND"},
        {P::kQuit, "QUIT"},
        {P::kOk, "OK"},
        {P::kErr, "ERR"},
        {P::kStatusInit, "Init"},
        {P::kStatusQueue, "Queue"},
        {P::kStatusProcess, "Process"},
        {P::kStatusNoSpace, "Not enough free disk space to process propagation."},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.constant, c.text);
    EXPECT_EQ(P::kMaxRequestBytes, 4096u);
    // These numbers travel as the digit after DOCOMMAND, so reordering them would make one command
    // arrive as another.
    EXPECT_EQ(P::Start_Processing, 0);
    EXPECT_EQ(P::Stop_Processing, 1);
    EXPECT_EQ(P::Run_Queue_Manager, 2);
    // The name ends in the user id, and the client's and the server's functions must both give it,
    // or the two would not meet.
    const QString mine = QStringLiteral("orbalyx-quellbox01-") + QString::number(::getuid());
    EXPECT_EQ(P::SocketName(), mine);
    EXPECT_EQ(Communications::ServerName(), mine);
    EXPECT_EQ(P::Request(P::kDoCommand, QStringLiteral("2")), QStringLiteral("DOCOMMAND 2"));
    // Without an argument the word stands alone, with no trailing space.
    EXPECT_EQ(P::Request(P::kWorkLeft), QStringLiteral("WORKLEFT"));
}

// The bytes of each answer as they leave the server, newline and all.
TEST(PathLossProtocol, AnswersOnTheWireByteForByte)
{
    ServerFolders f;
    Communications c(f.Options());
    // The process id keeps test runs going on at once from sharing a socket name.
    const QString name = QStringLiteral("orbalyx-test-protocol-%1").arg(::getpid());
    ASSERT_TRUE(c.Listen(name));
    QLocalSocket client;
    client.connectToServer(name);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Events are run here rather than blocking, as the server lives in this same process; the
    // deadline turns a failed connection into a failed assertion, not a hang.
    while (client.state() != QLocalSocket::ConnectedState && std::chrono::steady_clock::now() < give_up)
        QCoreApplication::processEvents();
    ASSERT_EQ(client.state(), QLocalSocket::ConnectedState);
    // Seven requests go out in one write, so they must be split at the newlines and answered in
    // order. The three refused ones leave the connection open: QUIT still gets its OK.
    const std::string requests = "SETCLIENTAPP Orbalyx\nPROCSTATUS\nWORKLEFT\nDOCOMMAND 9\nPROCSTATUS x\nHELLO\nQUIT\n";
    const std::string expected = "OK\nOK Init\nOK 0\nERR DOCOMMAND takes 0 (start), 1 (stop) or 2 (queue)\n"
                                 "ERR PROCSTATUS takes no argument\nERR unknown request\nOK\n";
    client.write(QByteArray::fromStdString(requests));
    client.flush();
    QByteArray got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Answers may come in pieces, so they are gathered until the expected length or the deadline
    // is reached.
    while (got.size() < static_cast<qsizetype>(expected.size()) && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        // The wait is kept to 5 ms so that events are soon run again.
        client.waitForReadyRead(5);
        got += client.readAll();
    }
    EXPECT_EQ(got.toStdString(), expected);
    EXPECT_EQ(c.ClientTitle(), "Orbalyx");
}

}  // namespace
