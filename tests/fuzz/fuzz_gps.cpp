// GPS input from outside the program: NMEA 0183 bytes as a receiver or gpsd
// sends them, and GPS logs loaded as the map's trail.
#include "FuzzTarget.h"

#include "app/map/modGpsTrack.h"
#include "platform/tools/NmeaReader.h"

namespace {

// Registers two fuzz targets, one for live receiver bytes and one for saved logs. The first sends
// each input through a new reader twice, as a stream and then line by line, and asks for the fix
// at the end. The second reads the input as a log file into an empty trail.
std::vector<QByteArray> NmeaSeeds()
{
    return {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
        "{\"class\":\"VERSION\"}\r\n$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n",
    };
}

ORBALYX_FUZZ_TARGET({"nmea",
                     [](const QByteArray& bytes) {
                         NmeaReader r;
                         r.Feed(bytes);
                         // The reader still holds what Feed left in it, so these lines meet a used
                         // state. Splitting at the newline leaves the carriage return on each
                         // line.
                         for (const QByteArray& line : bytes.split('\n'))
                             r.ReadSentence(line);
                         (void)r.Fix();
                     },
                     NmeaSeeds, 3000});

std::vector<QByteArray> LogSeeds()
{
    // Taken from the reader's own constant, so the seeds follow when the header changes.
    const QByteArray head = modGpsTrack::kLogHeader.toLatin1() + "\r\n";
    return {
        head + "1994-03-23,12:35:19,48.1173,11.5166666666667,84.4,545.4,25.7774,3.1 W,8,0.9\r\n",
        head + "d,t,75,180,359.4,0,0,v,5,1.99\r\nd,t,1,2\r\nd,t,1,2,99999,0,0,v,5,1\r\n",
    };
}

ORBALYX_FUZZ_TARGET({"gpslog",
                     [](const QByteArray& bytes) {
                         std::vector<clsLatLon> trail;
                         modGpsTrack::ReadGpsLog(fuzz::ScratchFile(QStringLiteral("track"), bytes), trail);
                     },
                     LogSeeds, 1000});

}  // namespace
