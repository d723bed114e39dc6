// GPS input from outside the program: NMEA 0183 bytes as a receiver or gpsd
// sends them.
#include "FuzzTarget.h"

#include "platform/tools/NmeaReader.h"

namespace {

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
                         for (const QByteArray& line : bytes.split('\n'))
                             r.ReadSentence(line);
                         (void)r.Fix();
                     },
                     NmeaSeeds, 3000});

}  // namespace
