#pragma once
// NMEA 0183 sentences of a GPS receiver (GGA, RMC, GSA), whatever the talker
// (GP, GN, GL, ...), read into one running fix. The same reader serves a gpsd
// socket (its NMEA watch output) and a serial receiver.
//
// A sentence is "$<talker><type>,<fields>*<hh>": hh is the exclusive-or of
// every byte between '$' and '*' in two hexadecimal digits. A sentence without
// a checksum, with a wrong one or with a field that cannot be read changes
// nothing and is counted as rejected.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

struct NmeaFix {
    double latitude_deg = 0;     // north positive
    double longitude_deg = 0;    // east positive
    float speed_mph = 0;         // from RMC knots x 1.150779
    float heading_deg = 0;       // true course over ground
    float amsl_m = 0;            // GGA antenna altitude above mean sea level
    float hdop = 0;              // horizontal dilution of precision
    int satellites = 0;          // GGA satellites in use
    bool fixValid = false;       // the last GGA/RMC/GSA said the position is a fix
    QString utcDate;             // "1994-03-23" (empty before the first RMC)
    QString utcTime;             // "12:35:19"
    QString magneticVariation;   // "3.1 W" (empty when the receiver gives none)
    QDate date;                  // the RMC date
};

class NmeaReader {
public:
    // Reads one sentence (line ends already removed or not). True when it was
    // accepted and applied; an unknown but well-formed type is ignored (false).
    bool ReadSentence(QByteArrayView line);
    // Splits a byte stream into lines and reads each; a partial line is kept
    // for the next call. Lines that do not start with '$' (gpsd's JSON) are
    // skipped without counting them.
    void Feed(const QByteArray& bytes);

    const NmeaFix& Fix() const { return fix_; }
    int Accepted() const { return accepted_; }
    int Rejected() const { return rejected_; }
    void Reset();

    // The NMEA checksum of the bytes between '$' and '*'.
    static unsigned Checksum(QByteArrayView body);

private:
    NmeaFix fix_;
    QByteArray pending_;
    int accepted_ = 0;
    int rejected_ = 0;
};
