/*
 * Turns a byte stream of NMEA sentences into one running fix. Feed cuts the stream into lines and
 * passes those that start with '$' to ReadSentence, which checks the frame and checksum, then
 * reads the fields through the small helpers below. A sentence is worked out on a copy of the fix
 * and stored only once its fields have passed, so a rejected one leaves the fix as it was. GGA,
 * RMC and GSA each update their own part, and values they don't carry stay from earlier sentences.
 */
#include "platform/tools/NmeaReader.h"

#include <QList>

#include <cmath>
#include <optional>

namespace {

constexpr double kMphPerKnot = 1.150779;   // 1852 m / 1609.344 m

// A numeric field: nothing when empty, an exception-free failure when garbled.
struct Num {
    bool present = false;
    // True for an empty field as well, so !ok means garbled and never merely absent; callers that
    // need a value test present too.
    bool ok = true;
    double value = 0;
};

Num ReadNumber(const QByteArray& field)
{
    Num n;
    if (field.isEmpty())
        return n;
    n.present = true;
    for (char c : field)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) {
            n.ok = false;
            return n;
        }
    n.value = field.toDouble(&n.ok);
    if (n.ok && !std::isfinite(n.value))
        n.ok = false;
    return n;
}

// ddmm.mmmm (latitude, maxDeg 90) or dddmm.mmmm (longitude, maxDeg 180) with
// its hemisphere letter; nothing when either is garbled.
std::optional<double> ReadAngle(const QByteArray& value, const QByteArray& hemi, double maxDeg, char pos, char neg)
{
    const Num n = ReadNumber(value);
    if (!n.present || !n.ok || n.value < 0 || hemi.size() != 1)
        return std::nullopt;
    // Degrees are the digits above the hundreds: 4807.038 gives 48 and 7.038 minutes, so 48.1173
    // degrees.
    const double deg = std::floor(n.value / 100.0);
    const double min = n.value - deg * 100.0;
    if (min >= 60.0)
        return std::nullopt;
    double d = deg + min / 60.0;
    // Tested after the minutes are added, so 9000.000 passes as a latitude but 9000.500 does not.
    if (d > maxDeg)
        return std::nullopt;
    if (hemi[0] == neg)
        d = -d;
    else if (hemi[0] != pos)
        return std::nullopt;
    return d;
}

// hhmmss[.sss] as "hh:mm:ss"; nothing when garbled.
std::optional<QString> ReadTime(const QByteArray& f)
{
    if (f.size() < 6)
        return std::nullopt;
    for (int i = 0; i < 6; ++i)
        if (f[i] < '0' || f[i] > '9')
            return std::nullopt;
    // A fraction of a second must be readable but is then dropped: "123519.25" gives "12:35:19".
    if (f.size() > 6 && (f[6] != '.' || !ReadNumber(f.mid(6)).ok))
        return std::nullopt;
    const int h = f.mid(0, 2).toInt(), m = f.mid(2, 2).toInt(), s = f.mid(4, 2).toInt();
    // Second 60 is let through for a leap second.
    if (h > 23 || m > 59 || s > 60)
        return std::nullopt;
    return QString::fromLatin1(f.left(2) + ':' + f.mid(2, 2) + ':' + f.mid(4, 2));
}

// ddmmyy; the two-digit year of RMC read as 1980-2079.
std::optional<QDate> ReadDate(const QByteArray& f)
{
    if (f.size() != 6)
        return std::nullopt;
    for (char c : f)
        if (c < '0' || c > '9')
            return std::nullopt;
    const int yy = f.mid(4, 2).toInt();
    // "230394" gives 1994-03-23, while a year of 79 gives 2079. QDate itself refuses days such as
    // 31 February.
    const QDate d(yy < 80 ? 2000 + yy : 1900 + yy, f.mid(2, 2).toInt(), f.mid(0, 2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Seven significant digits without trailing zeros: 3.10 becomes "3.1".
QString General(double v)
{
    return QString::number(v, 'g', 7);
}

}  // namespace

unsigned NmeaReader::Checksum(QByteArrayView body)
{
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

void NmeaReader::Reset()
{
    // The partial line goes too, or its start would be joined to the first bytes of the next
    // stream.
    fix_ = NmeaFix{};
    pending_.clear();
    accepted_ = rejected_ = 0;
}

bool NmeaReader::ReadSentence(QByteArrayView lineView)
{
    QByteArray line = lineView.toByteArray().trimmed();
    const auto reject = [this] {
        ++rejected_;
        return false;
    };
    // NMEA 0183 caps a sentence at 82 characters; allow slack for
    // proprietary talkers but never read a runaway line.
    if (line.size() < 9 || line.size() > 200 || line[0] != '$')
        return reject();
    const qsizetype star = line.lastIndexOf('*');
    // Exactly two characters must follow the star. The shortest line let through, 9 characters, is
    // '$', a five-letter address, '*' and the two digits.
    if (star < 0 || star != line.size() - 3)
        return reject();
    bool ok = false;
    const unsigned given = line.mid(star + 1, 2).toUInt(&ok, 16);
    const QByteArray body = line.mid(1, star - 1);
    if (!ok || given != Checksum(body))
        return reject();
    const QList<QByteArray> f = body.split(',');
    if (f[0].size() < 5)
        return reject();
    // The last three letters name the type, so GPGGA and GNGGA are read alike.
    const QByteArray type = f[0].right(3);
    // A field past the end reads as empty, so a shorter sentence needs no length checks below.
    auto field = [&f](int i) { return i < f.size() ? f[i] : QByteArray(); };

    NmeaFix next = fix_;
    if (type == "GGA") {
        const Num quality = ReadNumber(field(6));
        const Num sats = ReadNumber(field(7));
        const Num hdop = ReadNumber(field(8));
        const Num alt = ReadNumber(field(9));
        // Only the quality must be there; the other numbers may be empty and then keep their
        // earlier values.
        if (!quality.present || !quality.ok || !sats.ok || !hdop.ok || !alt.ok)
            return reject();
        if (!field(1).isEmpty()) {
            const auto t = ReadTime(field(1));
            if (!t)
                return reject();
            next.utcTime = *t;
        }
        next.fixValid = quality.value > 0;
        // Without a fix the coordinates aren't read, and the last known position stays in place
        // with fixValid false.
        if (next.fixValid) {
            const auto lat = ReadAngle(field(2), field(3), 90, 'N', 'S');
            const auto lon = ReadAngle(field(4), field(5), 180, 'E', 'W');
            if (!lat || !lon)
                return reject();
            next.latitude_deg = *lat;
            next.longitude_deg = *lon;
        }
        if (sats.present) {
            if (sats.value < 0 || sats.value > 99)
                return reject();
            next.satellites = static_cast<int>(sats.value);
        }
        if (hdop.present)
            next.hdop = static_cast<float>(hdop.value);
        if (alt.present)
            next.amsl_m = static_cast<float>(alt.value);
    } else if (type == "RMC") {
        const QByteArray status = field(2);
        if (status != "A" && status != "V")
            return reject();
        const Num speed = ReadNumber(field(7));
        const Num course = ReadNumber(field(8));
        const Num var = ReadNumber(field(10));
        if (!speed.ok || !course.ok || !var.ok)
            return reject();
        if (!field(1).isEmpty()) {
            const auto t = ReadTime(field(1));
            if (!t)
                return reject();
            next.utcTime = *t;
        }
        if (!field(9).isEmpty()) {
            const auto d = ReadDate(field(9));
            if (!d)
                return reject();
            next.date = *d;
            next.utcDate = d->toString(Qt::ISODate);
        }
        next.fixValid = status == "A";
        if (next.fixValid) {
            const auto lat = ReadAngle(field(3), field(4), 90, 'N', 'S');
            const auto lon = ReadAngle(field(5), field(6), 180, 'E', 'W');
            if (!lat || !lon)
                return reject();
            next.latitude_deg = *lat;
            next.longitude_deg = *lon;
        }
        if (speed.present)
            next.speed_mph = static_cast<float>(speed.value * kMphPerKnot);
        if (course.present)
            next.heading_deg = static_cast<float>(course.value);
        // Unlike speed and course, an empty variation clears the earlier one.
        if (var.present) {
            const QByteArray hemi = field(11).left(1);
            next.magneticVariation = General(var.value) + (hemi.isEmpty() ? QString() : ' ' + QString::fromLatin1(hemi));
        } else {
            next.magneticVariation.clear();
        }
    } else if (type == "GSA") {
        const Num mode = ReadNumber(field(2));
        const Num hdop = ReadNumber(field(16));
        if (!mode.present || !mode.ok || !hdop.ok)
            return reject();
        // Mode 1 means no fix. Modes 2 and 3 don't set fixValid, which only GGA and RMC can turn
        // on.
        if (mode.value < 2)
            next.fixValid = false;
        if (hdop.present)
            next.hdop = static_cast<float>(hdop.value);
    } else {
        // Other types count neither as accepted nor as rejected.
        return false;
    }
    // The only place a sentence reaches the fix; every return above leaves it unchanged.
    fix_ = next;
    ++accepted_;
    return true;
}

void NmeaReader::Feed(const QByteArray& bytes)
{
    pending_ += bytes;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = pending_.indexOf('\n', start);
        if (nl < 0)
            break;
        const QByteArray line = pending_.mid(start, nl - start).trimmed();
        start = nl + 1;
        if (line.startsWith('$'))
            ReadSentence(line);
    }
    // Drops the lines already read, so the size tested next is that of the unfinished line alone.
    pending_.remove(0, start);
    // A stream that never ends a line is not NMEA; do not let it grow.
    if (pending_.size() > 4096)
        pending_.clear();
}
