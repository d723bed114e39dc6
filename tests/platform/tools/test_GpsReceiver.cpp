// The NMEA reader and the GPS receiver over a fake gpsd and a pseudo-terminal.
#include "platform/tools/GpsReceiver.h"
#include "platform/tools/NmeaReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// The worked example pair found in every NMEA 0183 primer: a fix at
// 48 07.038' N, 11 31.000' E, 545.4 m, 8 satellites, HDOP 0.9, 22.4 knots on
// course 84.4, 23 March 1994, variation 3.1 W.
const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const char* kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

// Frames a body as `$body*HH`, taking the sum from the reader's own Checksum, so cases built this
// way test field parsing and not the sum. Checksum itself is held to outside figures by the
// literal *47 and *6A of kGga and kRmc. The padding matters for sums below 16: 7 must go out as
// "07", since a single hex digit is refused.
QByteArray WithChecksum(const QByteArray& body)
{
    return '$' + body + '*' + QByteArray::number(NmeaReader::Checksum(body), 16).toUpper().rightJustified(2, '0');
}

TEST(NmeaReader, TextbookPairGivesTheFix)
{
    NmeaReader r;
    // The two sentences fill one fix between them: position, satellites, HDOP and altitude are in
    // the GGA; speed, course, date and variation come only from the RMC.
    ASSERT_TRUE(r.ReadSentence(kGga));
    ASSERT_TRUE(r.ReadSentence(kRmc));
    const NmeaFix& f = r.Fix();
    // Degrees and minutes run together in the sentence: 4807.038 is 48 + 7.038 / 60 = 48.1173, and
    // 01131.000 is 11 + 31 / 60 = 11.516667.
    EXPECT_NEAR(f.latitude_deg, 48.1173, 5e-5);
    EXPECT_NEAR(f.longitude_deg, 11.516667, 5e-6);
    EXPECT_EQ(f.satellites, 8);
    EXPECT_FLOAT_EQ(f.hdop, 0.9f);
    EXPECT_FLOAT_EQ(f.amsl_m, 545.4f);
    EXPECT_EQ(QString::number(f.speed_mph, 'f', 2), QStringLiteral("25.78"));   // 22.4 kn x 1.150779
    EXPECT_FLOAT_EQ(f.heading_deg, 84.4f);
    EXPECT_EQ(f.date, QDate(1994, 3, 23));
    EXPECT_EQ(f.utcDate, QStringLiteral("1994-03-23"));
    EXPECT_EQ(f.utcTime, QStringLiteral("12:35:19"));
    EXPECT_EQ(f.magneticVariation, QStringLiteral("3.1 W"));
    EXPECT_TRUE(f.fixValid);
    EXPECT_EQ(r.Rejected(), 0);
}

TEST(NmeaReader, BadSentencesChangeNothing)
{
    const char* bad[] = {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48",   // wrong checksum
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",      // no checksum
        "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",    // no '$'
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4",    // one hex digit
        "",
        "$*00",
    };
    NmeaReader r;
    ASSERT_TRUE(r.ReadSentence(kGga));
    // A copy, not a reference, so that a refused sentence which did alter the reader's fix would
    // show as a difference.
    const NmeaFix before = r.Fix();
    for (const char* s : bad) {
        EXPECT_FALSE(r.ReadSentence(s)) << s;
        EXPECT_EQ(r.Fix().latitude_deg, before.latitude_deg) << s;
        EXPECT_EQ(r.Fix().satellites, before.satellites) << s;
    }
    // Well formed but garbled inside: the checksum is right, the field is not.
    const QByteArray garbled[] = {
        "GPGGA,123519,48x7.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",    // letter in a number
        "GPGGA,123519,4867.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",    // 67 minutes
        "GPGGA,123519,4807.038,Q,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",    // no hemisphere
        "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,310294,003.1,W",  // 31 February
        "GPRMC,256019,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",  // hour 25
        "GPGGA,123519,9107.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",    // beyond the pole
    };
    for (const QByteArray& body : garbled) {
        EXPECT_FALSE(r.ReadSentence(WithChecksum(body))) << body.constData();
        EXPECT_EQ(r.Fix().latitude_deg, before.latitude_deg) << body.constData();
    }
    // Each refusal counts once, the empty line too: 6 bad and 6 garbled make 12, and the accepted
    // kGga adds nothing.
    EXPECT_EQ(r.Rejected(), int(std::size(bad) + std::size(garbled)));
}

TEST(NmeaReader, FixValidityFollowsEachSentenceType)
{
    struct Case {
        QByteArray body;
        bool valid;
    } cases[] = {
        {"GPGGA,123520,,,,,0,00,99.9,,M,,M,,", false},   // quality 0: no fix, position kept
        {"GNGGA,123521,4807.038,S,01131.000,W,2,11,1.2,10.0,M,46.9,M,,", true},
        {"GPRMC,123522,V,,,,,,,230394,,", false},
        {"GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9", false},
        {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", false},   // GSA alone does not make a fix
        {"GPRMC,123523,A,4807.038,N,01131.000,E,0.0,0.0,230394,,", true},
    };
    // One reader takes all the cases in order, so each expected value also rests on what the
    // earlier sentences left. The GSA with mode 3 stays invalid because the RMC with status V came
    // before it.
    NmeaReader r;
    for (const Case& c : cases) {
        // A sentence that reports no fix is still a good sentence: ReadSentence tells whether it
        // was taken, fixValid whether there is a position.
        ASSERT_TRUE(r.ReadSentence(WithChecksum(c.body))) << c.body.constData();
        EXPECT_EQ(r.Fix().fixValid, c.valid) << c.body.constData();
    }
    // The last three GSA figures are PDOP, HDOP and VDOP, so 1.3 is the middle one of 2.5, 1.3,
    // 2.1. It replaces the 1.2 of the earlier GGA, and the RMC after it carries no HDOP.
    EXPECT_FLOAT_EQ(r.Fix().hdop, 1.3f);   // from the last GSA
    // The last case left a north and east position; after the reset the negative signs can come
    // only from the S and W of the next sentence.
    r.Reset();
    ASSERT_TRUE(r.ReadSentence(WithChecksum("GNGGA,123521,4807.038,S,01131.000,W,2,11,1.2,10.0,M,46.9,M,,")));
    EXPECT_LT(r.Fix().latitude_deg, 0);
    EXPECT_LT(r.Fix().longitude_deg, 0);
}

TEST(NmeaReader, StreamSplitsLinesAndSkipsJson)
{
    NmeaReader r;
    // Pieces of 7 bytes cut every line, so Feed has to keep an unfinished tail until its line end
    // arrives. The JSON line counts as neither accepted nor rejected.
    const QByteArray stream = QByteArray("{\"class\":\"VERSION\"}\r\n") + kGga + "\r\n" + kRmc + "\r\n";
    // Delivered in awkward pieces, as a socket does.
    for (qsizetype i = 0; i < stream.size(); i += 7)
        r.Feed(stream.mid(i, 7));
    EXPECT_EQ(r.Accepted(), 2);
    EXPECT_EQ(r.Rejected(), 0);
    EXPECT_EQ(r.Fix().satellites, 8);
}

// Sockets and receiver work in the test's own thread, so nothing moves unless events are processed
// here. The condition is checked once more at the end, so one met on the last pass still counts.
bool WaitFor(const std::function<bool()>& done)
{
    // Bounded by loop passes, not by time: the test never depends on the clock.
    for (int i = 0; i < 2000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(GpsReceiver, ReadsFromAFakeGpsd)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* c = server.nextPendingConnection();
        QObject::connect(c, &QTcpSocket::readyRead, c, [&request, c] {
            // Collected, not replaced: a command may arrive in pieces, and the test later searches
            // the same text for the command that ends the watch.
            request += c->readAll();
            if (request.contains("?WATCH") && request.contains("\"enable\":true")) {
                c->write("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n");
                c->write(QByteArray(kGga) + "\r\n" + kRmc + "\r\n");
            }
        });
    });

    GpsReceiver rx;
    // The source is left at its default, which is gpsd; the serial test has to set it.
    GpsSettings s;
    s.host = QStringLiteral("127.0.0.1");
    // listen() was given no port, so the system picked a free one.
    s.port = server.serverPort();
    rx.SetSettings(s);
    EXPECT_FALSE(rx.Active());
    rx.Open();
    EXPECT_TRUE(rx.Active());
    EXPECT_FALSE(rx.Reporting()) << "nothing has been heard yet";
    // Waits for the date as well, because FixValid can already hold after the GGA while the date
    // comes only with the RMC.
    ASSERT_TRUE(WaitFor([&] { return rx.FixValid() && !rx.UTCdate().isEmpty(); })) << rx.LastError().toStdString();
    EXPECT_TRUE(rx.Reporting());
    EXPECT_NEAR(rx.Latitude(), 48.1173, 5e-5);
    EXPECT_NEAR(rx.Longitude(), 11.5167, 5e-5);
    EXPECT_EQ(rx.Satellites(), 8);
    EXPECT_TRUE(request.contains("\"nmea\":true"));

    rx.StopTracking();
    // The stop command travels through the event loop, so its arrival is awaited before the
    // receiver is closed.
    ASSERT_TRUE(WaitFor([&] { return request.contains("\"enable\":false"); }));
    rx.CloseReceiver();
    EXPECT_FALSE(rx.Active());
    EXPECT_FALSE(rx.Reporting());
    EXPECT_FALSE(rx.FixValid());
}

TEST(GpsReceiver, UnreachableGpsdIsReportedAndStaysActive)
{
    // A port that was listening a moment ago and no longer is.
    quint16 port = 0;
    {
        // The server ends with this block, which frees the port, so the connection below is
        // refused.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        port = s.serverPort();
    }
    GpsReceiver rx;
    GpsSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    rx.SetSettings(s);
    rx.Open();
    // Open returns before the connection is settled; the refusal arrives later as an event.
    ASSERT_TRUE(WaitFor([&] { return !rx.LastError().isEmpty(); }));
    EXPECT_TRUE(rx.LastError().startsWith(QStringLiteral("gpsd at 127.0.0.1:")));
    EXPECT_TRUE(rx.Active());   // the program still counts it as running until Shut Down
    EXPECT_FALSE(rx.Reporting()) << "a refused connection is no tracking";
    EXPECT_FALSE(rx.FixValid());
    rx.CloseReceiver();
}

TEST(GpsReceiver, ReadsASerialDeviceThroughAPseudoTerminal)
{
    // The test plays the GPS device on the master end, and the receiver opens the slave end by its
    // name.
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);

    GpsReceiver rx;
    GpsSettings s;
    s.source = GpsSettings::Source::Serial;
    s.device = QString::fromLocal8Bit(name);
    rx.SetSettings(s);
    rx.Open();
    // Unlike a gpsd connection, a serial device is opened within Open itself, so an error can be
    // checked without waiting.
    ASSERT_TRUE(rx.LastError().isEmpty()) << rx.LastError().toStdString();
    const QByteArray data = QByteArray("garbage line\r\n") + kGga + "\r\n" + kRmc + "\r\n";
    ASSERT_EQ(::write(master, data.constData(), data.size()), data.size());
    // Speed comes only from the RMC, so waiting for it makes sure that both sentences were read
    // after the garbage line.
    ASSERT_TRUE(WaitFor([&] { return rx.FixValid() && rx.Speed() > 0; }));
    EXPECT_NEAR(rx.Latitude(), 48.1173, 5e-5);
    EXPECT_EQ(QString::number(rx.Speed(), 'f', 2), QStringLiteral("25.78"));
    rx.CloseReceiver();
    ::close(slave);
    ::close(master);

    // A device that is not there: a clear error, no crash.
    s.device = QStringLiteral("/dev/no-such-gps-device");
    // The same receiver is used again: closed, given new settings, then opened.
    rx.SetSettings(s);
    rx.Open();
    EXPECT_FALSE(rx.LastError().isEmpty());
    rx.CloseReceiver();
}

}  // namespace
