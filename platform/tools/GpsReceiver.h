#pragma once
// The program's GPS receiver: one instance, created on first use. It reads
// NMEA 0183 either from gpsd, the service Linux users run for their receivers
// (a TCP socket, default localhost:2947, asked for its NMEA watch output), or
// straight from a serial device for a receiver without gpsd. The position,
// speed and the rest are those of the last sentences read (NmeaReader).
//
// Everything runs on the thread that owns the instance (the UI thread): the
// bytes arrive through Qt's event loop between the window's polls.

#include "platform/tools/NmeaReader.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QObject;

struct GpsSettings {
    enum class Source { Gpsd = 0, Serial = 1 };
    Source source = Source::Gpsd;
    QString host = QStringLiteral("localhost");
    int port = 2947;
    QString device = QStringLiteral("/dev/ttyUSB0");
    int baud = 4800;   // NMEA 0183's standard rate
    // The rates a serial receiver is run at, as the settings dialog lists
    // them: a stored rate outside the list (a hand-edited 2400) is taken as
    // the standard 4800, the rate the dialog then shows, never another.
    static constexpr int kBaudRates[] = {4800, 9600, 19200, 38400, 57600, 115200};
};

class SettingsStore;

class GpsReceiver {
public:
    static GpsReceiver& Instance();
    GpsReceiver();
    ~GpsReceiver();
    GpsReceiver(const GpsReceiver&) = delete;
    GpsReceiver& operator=(const GpsReceiver&) = delete;

    // The host's application title: the settings live under it (section "GPS").
    void SetClientApp(const QString& appTitle);
    // The settings stored under that title, as the receiver takes them: the
    // source and the rate each a whole number it offers, else its default.
    static GpsSettings Stored(const SettingsStore& store, const QString& appTitle);

    // The fix, read afresh at each call.
    float Speed() const { return reader_.Fix().speed_mph; }
    float Heading() const { return reader_.Fix().heading_deg; }
    QString MagneticVariation() const { return reader_.Fix().magneticVariation; }
    QString UTCdate() const { return reader_.Fix().utcDate; }
    QString UTCTime() const { return reader_.Fix().utcTime; }
    float AMSL() const { return reader_.Fix().amsl_m; }
    short Satellites() const { return static_cast<short>(reader_.Fix().satellites); }
    float HDOP() const { return reader_.Fix().hdop; }
    double Latitude() const { return reader_.Fix().latitude_deg; }
    double Longitude() const { return reader_.Fix().longitude_deg; }
    bool FixValid() const { return reader_.Fix().fixValid; }

    // Starts tracking with the stored settings: Active from here until
    // CloseReceiver, even while the device cannot be reached (LastError says
    // why; Sync tries again).
    void Open();
    // Drops the connection and the fix and connects again. 0.
    int Sync();
    // Asks gpsd to stop its watch (nothing for a serial device). 0.
    int StopTracking();
    // The settings dialog of the host (SetSettingsEditor); a changed choice
    // is stored and, while tracking, takes effect at once.
    void ShowSettings();
    // Closes the connection; no longer Active, no fix.
    void CloseReceiver();
    bool Active() const { return active_; }
    // Tracking in earnest: active, and the receiver has sent something since
    // the connection was made, with no error since. A gpsd that refuses the
    // connection, or a device that never speaks, is not tracking.
    bool Reporting() const { return active_ && heard_ && lastError_.isEmpty(); }

    // Empty while the connection is sound.
    QString LastError() const { return lastError_; }
    const GpsSettings& Settings() const { return settings_; }
    // Stores the settings (when a client application is set).
    void SetSettings(const GpsSettings& s);
    // The UI that edits the settings; true when the user accepted a change.
    static void SetSettingsEditor(std::function<bool(GpsSettings&)> editor);

    const NmeaReader& Reader() const { return reader_; }
    // Sentences from another source than the connection (a recorded NMEA
    // log replayed), read as if the device had sent them.
    void Inject(const QByteArray& nmea) { reader_.Feed(nmea); }

private:
    void Connect();
    void Disconnect();

    NmeaReader reader_;
    GpsSettings settings_;
    QString appTitle_;
    QString lastError_;
    bool active_ = false;
    bool heard_ = false;
    std::unique_ptr<QIODevice> device_;
};
