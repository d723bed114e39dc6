/*
 * Keeps one connection to a GPS source, a serial port or a gpsd server over TCP, and feeds the
 * bytes that arrive to reader_. Settings are loaded once SetClientApp has named the application,
 * and SetSettings writes them back under the same title. Open and Sync reach Connect, which builds
 * the device from settings_; Disconnect tears it down. Data arrives later through Qt signals, so
 * the thread that opens the device needs a running event loop.
 */
#include "platform/tools/GpsReceiver.h"

#include "platform/tools/SettingsStore.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

std::function<bool(GpsSettings&)>& Editor()
{
    // Built on first call, so an editor can be registered at any point of start-up; the reference
    // lets SetSettingsEditor replace it.
    static std::function<bool(GpsSettings&)> editor;
    return editor;
}

const QString kSection = QStringLiteral("GPS");

}  // namespace

GpsReceiver& GpsReceiver::Instance()
{
    static GpsReceiver receiver;
    return receiver;
}

GpsReceiver::GpsReceiver() = default;

GpsReceiver::~GpsReceiver()
{
    // The program-wide instance outlives the application object; a Qt
    // device must not be destroyed after it, so it is left to the process end.
    if (!QCoreApplication::instance()) {
        (void)device_.release();
        return;
    }
    Disconnect();
}

void GpsReceiver::SetClientApp(const QString& appTitle)
{
    appTitle_ = appTitle;
    if (appTitle_.isEmpty())
        return;
    settings_ = Stored(SettingsStore::instance(), appTitle_);
}

namespace {

// A stored whole number ("9600", " 9600.0 "), or none: "96OO", "9600.5" and
// blanks are no number the receiver is set to.
std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The 1e9 bound keeps the cast below within int, where a larger double would be undefined
    // behaviour.
    if (!ok || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

GpsSettings GpsReceiver::Stored(const SettingsStore& s, const QString& appTitle)
{
    GpsSettings g;
    const auto text = [&](const char* key) {
        return s.GetSetting(appTitle, kSection, QString::fromLatin1(key), QString());
    };
    if (WholeNumber(text("Source")) == 1)
        g.source = GpsSettings::Source::Serial;
    g.host = s.GetSetting(appTitle, kSection, QStringLiteral("Host"), g.host);
    bool ok = false;
    const int port = s.GetSetting(appTitle, kSection, QStringLiteral("Port"), g.port).toInt(&ok);
    // A port outside 1..65535 keeps the default: "70000" parses but is passed over, and so is "0".
    if (ok && port > 0 && port < 65536)
        g.port = port;
    g.device = s.GetSetting(appTitle, kSection, QStringLiteral("Device"), g.device);
    if (const std::optional<int> baud = WholeNumber(text("Baud"));
        baud && std::find(std::begin(GpsSettings::kBaudRates), std::end(GpsSettings::kBaudRates), *baud) !=
                    std::end(GpsSettings::kBaudRates))
        g.baud = *baud;
    return g;
}

void GpsReceiver::SetSettings(const GpsSettings& g)
{
    settings_ = g;
    if (appTitle_.isEmpty())
        return;
    SettingsStore& s = SettingsStore::instance();
    // Saved as the enumerator's number, and Stored reads 1 as Serial, so renumbering the enum
    // would change the meaning of settings already saved.
    s.SaveSetting(appTitle_, kSection, QStringLiteral("Source"), static_cast<int>(g.source));
    s.SaveSetting(appTitle_, kSection, QStringLiteral("Host"), g.host);
    s.SaveSetting(appTitle_, kSection, QStringLiteral("Port"), g.port);
    s.SaveSetting(appTitle_, kSection, QStringLiteral("Device"), g.device);
    s.SaveSetting(appTitle_, kSection, QStringLiteral("Baud"), g.baud);
}

void GpsReceiver::SetSettingsEditor(std::function<bool(GpsSettings&)> editor)
{
    Editor() = std::move(editor);
}

void GpsReceiver::Open()
{
    // Set before the attempt, so that after a failed connection Sync, or new settings, will still
    // try again.
    active_ = true;
    if (!device_)
        Connect();
}

int GpsReceiver::Sync()
{
    if (!active_)
        return 0;
    Disconnect();
    Connect();
    return 0;
}

int GpsReceiver::StopTracking()
{
    // The cast gives null for a serial port or no device, which have no watch to end. The socket
    // itself stays open.
    if (auto* sock = dynamic_cast<QTcpSocket*>(device_.get());
        sock && sock->state() == QAbstractSocket::ConnectedState) {
        sock->write("?WATCH={\"enable\":false};\n");
        sock->flush();
    }
    return 0;
}

void GpsReceiver::ShowSettings()
{
    if (!Editor())
        return;
    // The editor works on a copy, so a dialog that returns false leaves settings_ as it was.
    GpsSettings g = settings_;
    if (!Editor()(g))
        return;
    SetSettings(g);
    if (active_)
        Sync();
}

void GpsReceiver::CloseReceiver()
{
    Disconnect();
    active_ = false;
}

void GpsReceiver::Disconnect()
{
    if (device_) {
        // Signals are cut first, so closing cannot call back into the handlers. lastError_ is kept
        // until the next Connect.
        device_->disconnect();
        device_->close();
        device_.reset();
    }
    reader_.Reset();
    heard_ = false;
}

void GpsReceiver::Connect()
{
    lastError_.clear();
    reader_.Reset();
    heard_ = false;
    if (settings_.source == GpsSettings::Source::Serial) {
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(settings_.device);
        port->setBaudRate(settings_.baud);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        // On failure the local port is destroyed and device_ stays empty, so the next Open tries
        // again.
        if (!port->open(QIODevice::ReadOnly)) {
            lastError_ = QStringLiteral("GPS device %1: %2").arg(settings_.device, port->errorString());
            return;
        }
        QSerialPort* p = port.get();
        QObject::connect(p, &QSerialPort::readyRead, p, [this, p] {
            heard_ = true;
            reader_.Feed(p->readAll());
        });
        QObject::connect(p, &QSerialPort::errorOccurred, p, [this, p](QSerialPort::SerialPortError e) {
            // NoError is also signalled, on a successful open for one, and must not replace the
            // stored message.
            if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError)
                lastError_ = QStringLiteral("GPS device %1: %2").arg(settings_.device, p->errorString());
        });
        device_ = std::move(port);
        return;
    }
    auto sock = std::make_unique<QTcpSocket>();
    QTcpSocket* s = sock.get();
    // gpsd's watch request: report the receiver's sentences as raw NMEA.
    QObject::connect(s, &QTcpSocket::connected, s,
                     [s] { s->write("?WATCH={\"enable\":true,\"nmea\":true};\n"); });
    QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
        heard_ = true;
        reader_.Feed(s->readAll());
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [this, s](QAbstractSocket::SocketError) {
        lastError_ = QStringLiteral("gpsd at %1:%2: %3").arg(settings_.host).arg(settings_.port).arg(s->errorString());
    });
    // Returns before the connection is made; the watch request waits for connected, and a refusal
    // reaches lastError_ through errorOccurred.
    s->connectToHost(settings_.host, static_cast<quint16>(settings_.port));
    device_ = std::move(sock);
}
