/*
 * Records GPS fixes as comma-separated lines in a log beside the job file, reads such logs back
 * into a trail of coloured points, and stores positions as markers in the job database. Logging
 * runs through one shared state: CreateSaveLog picks a name and writes the header, after which
 * AppendFix adds lines until ResetLog. ReadGpsLog depends on the header and on the field order
 * that FixLine writes, so these must change together.
 */
#include "app/map/modGpsTrack.h"

#include "app/core/modUtils.h"
#include "app/draw/modMarkers.h"
#include "platform/db/Database.h"
#include "platform/tools/TextNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace modGpsTrack {

// The range check comes before the conversion to int. A rate of 0.25 s gives 250 ms; halves round
// away from zero.
int PollInterval_ms(double rate_s)
{
    valuerange::Require(kPollRate_s, rate_s, QStringLiteral("The GPS poll rate (s)"));
    return static_cast<int>(std::lround(static_cast<float>(rate_s * 1000.0)));
}

// An HDOP that is not a number fails the comparison and shows yellow, not green.
std::int32_t FixLightColour(bool fixValid, float hdop)
{
    if (!fixValid)
        return kRed;
    return hdop < 2 ? kGreen : kYellow;
}

QString GeneralNumber(double value, int digits)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', digits);
    // 'g' switches to exponent form for large or tiny values; the log
    // wants plain decimals.
    if (s.contains(QLatin1Char('e'))) {
        // Works from the value already rounded to the wanted digits. With 7 digits, 0.00001234 has
        // exponent -5 and needs 11 decimals, giving 0.00001234000 before the zeros are cut.
        // 12345678 becomes 12345680 with 0 decimals. Zero never gets here, since it has no
        // exponent form, so the logarithm is finite.
        const double rounded = s.toDouble();
        const int decimals = std::clamp(digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(rounded)))), 0, 30);
        s = QString::number(rounded, 'f', decimals);
        // Without a decimal point the trailing zeros are part of the number: 12345680 must not be
        // cut to 1234568.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// ReadGpsLog finds latitude, longitude, heading and HDOP at indexes 2, 3, 4 and 9 and wants at
// least ten fields. The text fields are joined without quoting, so they must hold no comma.
QString FixLine(const FixRecord& f)
{
    return QStringList{f.utcDate,
                       f.utcTime,
                       GeneralNumber(f.lat_deg, 15),
                       GeneralNumber(f.lon_deg, 15),
                       GeneralNumber(f.heading_deg, 7),
                       GeneralNumber(f.amsl_m, 7),
                       GeneralNumber(f.speed_mph, 7),
                       f.magneticVariation,
                       QString::number(f.satellites),
                       GeneralNumber(f.hdop, 7)}
        .join(QLatin1Char(','));
}

// Only proposes a free name; the file appears when CreateSaveLog writes to it. For "Site.job" the
// names run sitegps001 to sitegps999, then sitegps1001 to sitegps1999, and so on, without an
// extension.
std::optional<QString> NewLogPath(const QString& jobFilePath)
{
    if (jobFilePath.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo job(jobFilePath);
    const QDir folder = job.absoluteDir();
    // An unreadable folder would list as empty and make every name look free.
    if (!folder.exists() || !folder.isReadable())
        return std::nullopt;
    QSet<QString> taken;
    // Hidden and system entries count too, and names are compared in lower case, so an existing
    // SITEGPS001 blocks sitegps001.
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        taken.insert(name.toLower());
    const QString stem = job.completeBaseName().toLower() + QStringLiteral("gps");
    // Suffixes without end in principle; a folder would need millions of
    // logs to exhaust this bound, and the search must end.
    for (int suffix = 0; suffix <= 100000; ++suffix) {
        const QString base = suffix == 0 ? stem : stem + QString::number(suffix);
        for (int n = 1; n <= 999; ++n) {
            const QString name = base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            if (!taken.contains(name))
                return folder.filePath(name);
        }
    }
    return std::nullopt;
}

LogState& Log()
{
    static LogState state;
    return state;
}

// Forgets the path and the started flag but leaves the file on disk; the next CreateSaveLog then
// takes a new name.
void ResetLog()
{
    Log() = LogState{};
}

bool CreateSaveLog(const QString& jobFilePath)
{
    LogState& log = Log();
    if (log.LogStarted)
        return true;
    const std::optional<QString> path = NewLogPath(jobFilePath);
    if (!path)
        return false;
    log.LogPath = *path;
    modUtils::LogToFile(log.LogPath.toStdString(), kLogHeader.toStdString());
    // Set only after the header is written, so an exception from that write leaves the log not
    // started and AppendFix silent.
    log.LogStarted = true;
    return true;
}

void AppendFix(const FixRecord& f)
{
    const LogState& log = Log();
    if (log.LogStarted)
        modUtils::LogToFile(log.LogPath.toStdString(), FixLine(f).toStdString());
}

// Empty parts are kept so that a blank field does not shift those after it. An empty line gives
// one empty field, which ReadGpsLog counts as damaged.
QStringList ParseText(const QString& text, QChar delim)
{
    return text.split(delim, Qt::KeepEmptyParts);
}

void AddToGPSTrail(std::vector<clsLatLon>& trail, int az_deg, double lat_deg, double lon_deg, std::int32_t colour)
{
    clsLatLon p;
    p.Lat = lat_deg;
    p.Lon = lon_deg;
    // Both numbers are zero-padded to a fixed width: azimuth 7 with colour 255 gives
    // "007|000000255", so the colour starts at index 4.
    p.Value = QStringLiteral("%1|%2")
                  .arg(az_deg, 3, 10, QLatin1Char('0'))
                  .arg(colour, 9, 10, QLatin1Char('0'))
                  .toStdString();
    trail.push_back(std::move(p));
}

// Adds to the trail without clearing it. Throws only if the file cannot be opened here; an empty
// file or a wrong header returns with validHeader still unset.
LogReadResult ReadGpsLog(const QString& path, std::vector<clsLatLon>& trail)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    LogReadResult r;
    const auto readLine = [&file]() {
        // Takes at most 65536 bytes at a time; the rest of a longer line comes back as the next
        // line.
        QByteArray line = file.readLine(1 << 16);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromLatin1(line);
    };
    if (file.atEnd())
        return r;
    const QString header = readLine().trimmed();
    if (header != kLogHeader && header != kLogHeaderShort)
        return r;
    r.validHeader = true;
    long lineNo = 1;
    while (!file.atEnd()) {
        const QString line = readLine();
        ++lineNo;
        const QStringList f = ParseText(line, QLatin1Char(','));
        if (f.size() < 10) {
            ++r.damaged;
            continue;
        }
        // Each number field read whole; a blank one reads as 0 (a fix without HDOP).
        bool refused = false;
        const auto number = [&](int i, const char* name) {
            const textnumber::Reading n = textnumber::Read(f[i].toStdString());
            // Only the first bad field of a line is reported, and the line counts once as damaged
            // however many fields are bad.
            if (!n.ok() && n.fault != textnumber::Fault::Empty && !refused) {
                refused = true;
                r.refused << QStringLiteral("Line %1, field %2 (%3) %4: \"%5\"")
                                 .arg(lineNo)
                                 .arg(i + 1)
                                 .arg(QLatin1String(name), QString::fromStdString(textnumber::Said(n.fault)), f[i]);
            }
            return n.value;
        };
        const double lat = number(2, "latitude");
        const double lon = number(3, "longitude");
        // Under the default rounding mode 358.5 becomes 358, while 359.5 becomes 360 and is then
        // out of range.
        const double headingRaw = std::nearbyint(number(4, "heading"));   // half to even
        const float hdop = static_cast<float>(number(9, "HDOP"));
        if (refused) {
            ++r.damaged;
            continue;
        }
        // Tested before the cast to int, which is undefined for a value that does not fit. A
        // heading of 40000 is damaged; one of 400 passes here and counts as out of range below.
        if (headingRaw < std::numeric_limits<std::int16_t>::min() ||
            headingRaw > std::numeric_limits<std::int16_t>::max()) {
            ++r.damaged;
            continue;
        }
        const int heading = static_cast<int>(headingRaw);
        // A blank HDOP has been read as 0, so the test above 0 keeps such a fix yellow.
        const std::int32_t colour = hdop > 0 && hdop < 2 ? kGreen : kYellow;
        // Longitude 180 is accepted and -180 is not, so the meridian they share has one form in
        // the trail.
        if (lat >= -75 && lat <= 75 && lon > -180 && lon <= 180 && heading >= 0 && heading <= 359) {
            AddToGPSTrail(trail, heading, lat, lon, colour);
            ++r.added;
        } else {
            ++r.outOfRange;
        }
    }
    return r;
}

std::int32_t MarkerUnits(double deg)
{
    return modMarkers::MarkerUnits(deg);
}

MarkResult AddMarker(const QString& jobDbPath, double lat_deg, double lon_deg, const QString& name)
{
    if (jobDbPath.isEmpty() || !QFileInfo::exists(jobDbPath))
        return MarkResult::NoJob;
    // Converted once, so the duplicate test and the insert work on the same integers.
    const std::int32_t lat = MarkerUnits(lat_deg);
    const std::int32_t lon = MarkerUnits(lon_deg);
    if (modMarkers::MarkerExists(jobDbPath, name, lat, lon))
        return MarkResult::Duplicate;
    // The other columns keep what the table gives a new row.
    db::Database job(jobDbPath, db::OpenMode::ReadWrite);
    job.Execute(QStringLiteral("INSERT INTO markers (name, lat, lon) VALUES (?1, ?2, ?3)"), name, lat, lon);
    return MarkResult::Added;
}

}  // namespace modGpsTrack
