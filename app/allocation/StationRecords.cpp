/*
 * Converts station records between their structs and table rows, and supplies the rules they
 * share: channel relations, clearance states, coordinate texts, and numbers kept as text. Writers
 * set columns on a TableAppender whose new row the caller has begun and will save. Readers take
 * the cursor's current row, and the Req helpers throw db::DbError for a Null or a value that does
 * not fit, which refuses the row. Positions of field names are cached per thread by FieldOf, and
 * the relation names are loaded on first use.
 */
#include "app/core/StoredFlags.h"
#include "app/allocation/StationRecords.h"

#include "app/allocation/FMRowFields.h"

#include "app/core/StoredPower.h"
#include "app/core/modDegreesText.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "platform/db/Cursor.h"
#include "platform/db/DbError.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace stationlist {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A column that a reader requires: a Null is a failure, as it is for the
// classic recordset field read into a typed variable.
// The value of a named field of the current row. The readers below run once
// per row over whole tables with one field list: the positions of the names
// are found once per list (the cursor would search its fields without case
// for every field of every row), the first of two names equal without case
// winning as in the cursor's own search. A name the list lacks is left to the
// cursor, which reports it.
QVariant FieldOf(const db::Cursor& rec, const QString& column)
{
    // The two caches belong together: positions holds indexes into names, so they must change in
    // step. Being per thread, they need no lock.
    thread_local QStringList names;
    thread_local QHash<QString, int> positions;
    const QStringList& now = rec.FieldNames();
    // The copy shares the cursor's list, so the same list is known by its data
    // address at constant cost; a list with other data is compared name by
    // name and shared in turn.
    if (now.constData() != names.constData()) {
        // A new cursor with the same field names keeps the positions already found; they are
        // dropped when the names or their order differ.
        if (now != names)
            positions.clear();
        // Holding this copy keeps the list's data alive, so its address cannot be reused by
        // another list and pass the test above by accident.
        names = now;
    }
    auto it = positions.constFind(column);
    if (it == positions.constEnd()) {
        int found = -1;
        // Lengths are compared first because that is cheap and rules out many names. A name that
        // is not found is cached as -1, which saves searching for it again on the next row.
        for (int i = 0; i < names.size() && found < 0; ++i)
            if (names.at(i).size() == column.size() && names.at(i).compare(column, Qt::CaseInsensitive) == 0)
                found = i;
        it = positions.insert(column, found);
    }
    return *it >= 0 ? rec.Field(*it) : rec.Field(column);
}

// The value lives in the caller's hold, so the returned reference stays valid after the call and
// the caller still has the value for an error message.
const QVariant& Required(const db::Cursor& rec, const QString& column, QVariant& hold)
{
    hold = FieldOf(rec, column);
    if (hold.isNull())
        throw db::DbError(QStringLiteral("Invalid use of Null: %1").arg(column), 94);
    return hold;
}

double ReqDouble(const db::Cursor& rec, const QString& c)
{
    QVariant v;
    const textnumber::Reading r = FieldNumber(Required(rec, c, v));
    if (!r.ok())
        throw FieldNotANumber(c, v, r.fault);
    return r.value;
}

// A power (kW) no study can use refuses the row, as the station lists do.
double ReqPower(const db::Cursor& rec, const QString& c)
{
    // ReqDouble has already refused a Null, so a missing power ends the row here, unlike
    // Row::Power, which returns nullopt for it.
    const double kw = ReqDouble(rec, c);
    if (const QString why = storedpower::Fault(kw); !why.isEmpty())
        throw db::DbError(QStringLiteral("%1 %2").arg(c, why), 13);
    return kw;
}

std::int64_t ReqInt(const db::Cursor& rec, const QString& c, std::int64_t lo, std::int64_t hi)
{
    const double d = ReqDouble(rec, c);
    // The number is rounded before it is compared, halves to even, so with hi at 32767 a value of
    // 32767.4 is kept and 32767.5 overflows. Comparing as doubles keeps the cast below within
    // range.
    const double r = std::nearbyint(d);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi))
        throw db::DbError(QStringLiteral("Overflow: %1").arg(c), 6);
    return static_cast<std::int64_t>(r);
}

std::int16_t ReqI16(const db::Cursor& rec, const QString& c) { return static_cast<std::int16_t>(ReqInt(rec, c, -32768, 32767)); }
std::int32_t ReqI32(const db::Cursor& rec, const QString& c)
{
    return static_cast<std::int32_t>(ReqInt(rec, c, -2147483648LL, 2147483647LL));
}

std::string ReqText(const db::Cursor& rec, const QString& c)
{
    QVariant v;
    return Required(rec, c, v).toString().toStdString();
}

QString ClassText(int classNumber)
{
    // The bounds are tested before the name is looked up. This throws std::out_of_range, not a
    // DbError, so a caller that catches database errors alone will not catch it.
    if (classNumber < -1 || classNumber > 19)
        throw std::out_of_range("class number " + std::to_string(classNumber) + " is outside -1..19");
    return FMClassName(classNumber);
}

}  // namespace

// --- shared rules ------------------------------------------------------------

std::int16_t ChannelRelation(int c, int n)
{
    // The absolute difference makes the relation the same in both directions: channels 221 and 274
    // differ by 53 and give 4 either way. Differences such as 4 or 52 have no relation and give
    // -1.
    const int d = std::abs(n - c);
    switch (d) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 53:
    case 54: return 4;  // intermediate frequency, 10.6 and 10.8 MHz
    default: return -1;
    }
}

std::string RelationText(int relation)
{
    // An empty list means the lookup tables have not been filled yet; loading them here lets this
    // be called before any other code has done so.
    if (gAdjNames.isEmpty())
        InitClasses();
    return RelationName(relation).toStdString();
}

std::int16_t ClearanceState(double x)
{
    // The steps are short (2), close (1) and clear (0), measured in kilometres: -0.1 gives 2,
    // exactly 0 gives 1, 9.9 gives 1 and exactly 10 gives 0.
    if (x < 0)
        return 2;
    if (x < 10)
        return 1;
    return 0;
}

namespace {

QString FormatChannelText(int channel)
{
    // Channel 200 is 87.9 MHz and each channel adds 0.2 MHz: channel 251 is 51 * 0.2 + 87.9 =
    // 98.1, shown as "251 : 98.1 MHz".
    const double mhz = (channel - 200) * 0.2 + 87.9;
    return QStringLiteral("%1 : %2 MHz").arg(channel).arg(mhz, 4, 'f', 1, QLatin1Char('0'));
}

}  // namespace

QString ChannelText(int channel)
{
    // The FM channels' texts are made once: a list writes one per row.
    static const std::array<QString, 101> fm = [] {
        // The lambda runs on the first call and the language makes that initialisation
        // thread-safe. Entry 0 is channel 200 and entry 100 is channel 300, which is why the array
        // holds 101 texts.
        std::array<QString, 101> t;
        for (int c = 200; c <= 300; ++c)
            t[static_cast<std::size_t>(c - 200)] = FormatChannelText(c);
        return t;
    }();
    if (channel >= 200 && channel <= 300)
        return fm[static_cast<std::size_t>(channel - 200)];
    // A TV channel (the channel 6 stations an FM list shows) by its band:
    // "6 : 82-88 MHz" (47 CFR 73.603).
    if (const int lower = TVChannelLowerEdgeMHz(channel); lower > 0)
        return QStringLiteral("%1 : %2-%3 MHz").arg(channel).arg(lower).arg(lower + 6);
    // A channel with neither an FM text nor a TV band still gets the FM formula, so 301 shows as
    // 108.1 MHz.
    return FormatChannelText(channel);
}

std::int16_t RoundBearing(double bearing_deg)
{
    // Halves go to the even degree: 44.5 gives 44 and 45.5 gives 46. The result is not wrapped, so
    // 359.6 becomes 360 and not 0.
    return static_cast<std::int16_t>(std::nearbyint(bearing_deg));
}

std::string DmsText(double deg) { return modMapping::fDDtoDMS(deg).toStdString(); }

namespace {

// The map's hemisphere text ("N28:30:00", "W081:15:00") written straight into a
// std::string: the lists write four of these per row. keep is the number of
// characters kept from the end of "DDD:MM:SS" (8 for latitudes, 9 for
// longitudes). Parts outside the usual widths take the map's own formatter, so
// every text stays what the map shows.
std::optional<std::string> FastHemisphereText(double deg, char positive, char negative, int keep)
{
    int hemisphere = 1, d = 0, m = 0, s = 0;
    GeoCalc::DegreesToDMS(deg, hemisphere, d, m, s);
    // Minutes or seconds above 99 do not fit the two digits written below, and a negative part
    // would produce characters that are not digits. Both cases return nullopt, and the caller uses
    // the map's formatter.
    if (d < 0 || m < 0 || s < 0 || m > 99 || s > 99)
        return std::nullopt;
    const int ddd = d % 1000;
    // The text is always built with three degree digits; 28 degrees 30 minutes becomes
    // "028:30:00".
    char text[10] = {static_cast<char>('0' + ddd / 100), static_cast<char>('0' + ddd / 10 % 10),
                     static_cast<char>('0' + ddd % 10), ':', static_cast<char>('0' + m / 10),
                     static_cast<char>('0' + m % 10), ':', static_cast<char>('0' + s / 10),
                     static_cast<char>('0' + s % 10), '\0'};
    std::string out(1, hemisphere == 1 ? positive : negative);
    // With keep at 8 the copy starts at offset 1 and drops the hundreds digit, turning "028:30:00"
    // into "28:30:00" for a latitude. With 9 it starts at 0 and a longitude keeps it.
    out.append(text + (9 - keep), static_cast<std::size_t>(keep));
    return out;
}

}  // namespace

std::string LatText(double lat_deg)
{
    if (auto t = FastHemisphereText(lat_deg, 'N', 'S', 8))
        return *t;
    return modMapping::LatDMS(lat_deg).toStdString();
}

std::string LonText(double lon_deg)
{
    if (auto t = FastHemisphereText(lon_deg, 'E', 'W', 9))
        return *t;
    return modMapping::LonDMS(lon_deg).toStdString();
}

std::string AMStatusWord(const QString& code)
{
    // Codes match in either case. M and S share one word, and an unknown or empty code gives an
    // empty text.
    const QString c = code.toUpper();
    if (c == QLatin1String("L")) return "Licen";
    if (c == QLatin1String("C")) return "CP";
    if (c == QLatin1String("A")) return "App";
    if (c == QLatin1String("M") || c == QLatin1String("S")) return "Move";
    if (c == QLatin1String("P")) return "Permit";
    if (c == QLatin1String("T")) return "Test";
    if (c == QLatin1String("D")) return "Del";
    if (c == QLatin1String("I")) return "Intl";
    if (c == QLatin1String("U")) return "User";
    return "";
}

std::string AMPatternWord(const QString& code)
{
    // Anything other than S or A, an empty code included, counts as theoretical. DBRecToAMStation
    // looks at the first letter alone, so these short words read back to the matching pattern.
    const QString c = code.toUpper();
    if (c == QLatin1String("S")) return "Stan";
    if (c == QLatin1String("A")) return "Augm";
    return "Theo";
}

std::string AMHoursWord(const QString& code)
{
    const QString c = code.toUpper();
    if (c == QLatin1String("C")) return "Critical";
    if (c == QLatin1String("D")) return "Day";
    if (c == QLatin1String("N")) return "Night";
    if (c == QLatin1String("P")) return "Pre-sunrise";
    if (c == QLatin1String("R")) return "Canadian Restricted";
    if (c == QLatin1String("U")) return "Unlimited";
    return "Undefined";
}

std::string HashNumberText(double value)
{
    const QLocale loc;
    const bool negative = value < 0;
    // The value is rounded to hundredths before it is split, so a carry reaches the whole part:
    // 1.999 becomes 2.00 and prints as "2." where the decimal point is a dot.
    const double rounded = std::round(std::fabs(value) * 100.0) / 100.0;
    const double whole = std::floor(rounded);
    // The product can fall just below the integer, as 0.29 * 100 does in binary, and a plain cast
    // would then lose a hundredth.
    const int cents = static_cast<int>(std::lround((rounded - whole) * 100.0));
    QString text;
    // A whole part of zero is left out, so 0.5 prints as ".5" and 0 as the decimal point alone.
    if (whole >= 1.0) {
        // Group the whole part by thousands with the locale's separator.
        QString digits = QString::number(whole, 'f', 0);
        // Inserting from the right leaves the positions still to come unchanged: "1234567" becomes
        // "1234,567" at 4 and then "1,234,567" at 1.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, loc.groupSeparator());
        text = digits;
    }
    text += loc.decimalPoint();
    if (cents != 0) {
        // The padding keeps 5 hundredths as "05", apart from 50, which is cut to "5". One chop is
        // enough because cents is not zero here.
        QString frac = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        text += frac;
    }
    // A negative value that rounds to zero, such as -0.001, gets no minus sign.
    if (negative && (whole >= 1.0 || cents != 0))
        text.prepend(QLatin1Char('-'));
    return text.toStdString();
}

textnumber::Reading HashNumberReading(const QString& text)
{
    const QLocale loc;
    const QString group = loc.groupSeparator(), point = loc.decimalPoint();
    const QString t = text.trimmed();
    // Searching for an empty text would match at 0, so a locale without a decimal point is treated
    // as having no fraction.
    const qsizetype at = point.isEmpty() ? -1 : t.indexOf(point);
    const QString whole = at < 0 ? t : t.left(at);
    QString plain;
    // Separators are checked before they are removed. With a comma as separator, simply dropping
    // it would read "1,5" as 15; here the second group has one digit and the text is refused.
    if (!group.isEmpty() && whole.contains(group)) {
        // "1,234,567": a sign and one to three digits, then groups of exactly three.
        const QStringList parts = whole.split(group);
        auto digits = [](const QString& s) {
            return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        };
        const QString& first = parts.front();
        const qsizetype sign = first.startsWith(u'-') || first.startsWith(u'+') ? 1 : 0;
        // For "-1,234.5" the first group is "-1": the sign is skipped, one digit remains, and
        // "234" has exactly three, so plain becomes "-1234".
        bool grouped = digits(first.mid(sign)) && first.size() - sign <= 3;
        for (qsizetype i = 1; i < parts.size() && grouped; ++i)
            grouped = parts[i].size() == 3 && digits(parts[i]);
        if (!grouped) {
            textnumber::Reading none;
            none.fault = textnumber::Fault::NotANumber;
            return none;
        }
        plain = parts.join(QString());
    } else {
        plain = whole;
    }
    // The locale's point is replaced by a dot and the fraction is appended as it stands. A group
    // separator inside the fraction is therefore not removed but left for textnumber::Read to
    // judge.
    if (at >= 0)
        plain += QLatin1Char('.') + t.mid(at + point.size());
    return textnumber::Read(plain.toStdString());
}

double HashNumberValue(const QString& text)
{
    // The fault is dropped, so an unreadable text cannot be told from a real zero. A caller that
    // must know the difference uses HashNumberReading.
    const textnumber::Reading r = HashNumberReading(text);
    return r.ok() ? r.value : 0.0;
}

textnumber::Reading FieldNumber(const QVariant& value)
{
    textnumber::Reading r;
    // Row::Double and Required test for Null before they come here, which lets them report it with
    // code 94 rather than as a bad number.
    if (value.isNull())
        return r;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Values that already are numbers skip the text route. Infinity is reported as TooLarge
        // and NaN as NotANumber, as neither is a figure to calculate with.
        r.value = value.toDouble();
        r.fault = std::isfinite(r.value) ? textnumber::Fault::None
                  : std::isnan(r.value)  ? textnumber::Fault::NotANumber
                                         : textnumber::Fault::TooLarge;
        // Clearing the value keeps an infinity or NaN from spreading through a caller that reads
        // it despite the fault.
        if (!r.ok())
            r.value = 0;
        return r;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // The length is passed along, so a zero byte does not end the text early. The view points
        // into b, which stays alive until Read returns.
        return textnumber::Read(std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
    }
    default: return textnumber::Read(value.toString().toStdString());
    }
}

db::DbError FieldNotANumber(const QString& column, const QVariant& value, textnumber::Fault fault)
{
    // The error is returned, not thrown: the readers here throw it as it is, while Row::Double
    // takes its text for a BadValue.
    return db::DbError(QStringLiteral("Type mismatch: %1 \"%2\" %3")
                           .arg(column, value.toString(), QString::fromStdString(textnumber::Said(fault))),
                       13);
}

std::string AMRelationText(float stationKHz, float jobKHz)
{
    // Each band includes its upper edge, so stations 9 or 10 kHz apart are both first adjacent,
    // and 10.5 falls into the second. Beyond 30 kHz the result is a single space, not an empty
    // text.
    const float d = std::fabs(stationKHz - jobKHz);
    if (d == 0.0f) return "CoChan";
    if (d <= 10.0f) return "1st Adj";
    if (d <= 20.0f) return "2nd Adj";
    if (d <= 30.0f) return "3rd Adj";
    return " ";
}

void ToNad27(double lon83, double lat83, double& lon27, double& lat27)
{
    // GeoPlace takes latitude first while these parameters put longitude first; swapping them
    // would still compile, since both are doubles.
    const GeoPlace p27 = GeoPlace::Nad83(lat83, lon83).ToNad27();
    lon27 = p27.Lon();
    lat27 = p27.Lat();
}

void ToNad83(double lon27, double lat27, double& lon83, double& lat83)
{
    const GeoPlace p83 = GeoPlace::Nad27(lat27, lon27).ToNad83();
    lon83 = p83.Lon();
    lat83 = p83.Lat();
}

void SiteToDBRec(const GeoPlace& site, TableAppender& row, bool tvNames)
{
    // The site is stored in both datums, each as a decimal and as text. tvNames changes the names
    // of the NAD 83 columns; the NAD 27 columns are called the same in both kinds of table.
    const GeoPlace p83 = site.ToNad83();
    const GeoPlace p27 = site.ToNad27();
    row.Set(tvNames ? QStringLiteral("lat83") : QStringLiteral("lat"), p83.Lat());
    row.Set(tvNames ? QStringLiteral("lat83dms") : QStringLiteral("latdms"), Q(LatText(p83.Lat())));
    row.Set(tvNames ? QStringLiteral("lon83") : QStringLiteral("lon"), p83.Lon());
    row.Set(tvNames ? QStringLiteral("lon83dms") : QStringLiteral("londms"), Q(LonText(p83.Lon())));
    row.Set(QStringLiteral("lat27"), p27.Lat());
    row.Set(QStringLiteral("lat27dms"), Q(LatText(p27.Lat())));
    row.Set(QStringLiteral("lon27"), p27.Lon());
    row.Set(QStringLiteral("lon27dms"), Q(LonText(p27.Lon())));
}

GeoPlace DBRecSite(const db::Cursor& rec, bool tvNames)
{
    // The decimal NAD 83 columns alone decide the place. The texts and the NAD 27 columns are not
    // read, so an edit to those has no effect here.
    return GeoPlace::Nad83(ReqDouble(rec, tvNames ? QStringLiteral("lat83") : QStringLiteral("lat")),
                           ReqDouble(rec, tvNames ? QStringLiteral("lon83") : QStringLiteral("lon")));
}

GeoPlace DBRecSite(const db::Cursor& rec) { return DBRecSite(rec, rec.HasField(QStringLiteral("lat83"))); }

// --- records ---------------------------------------------------------------

void ClearStation(FMStation_Type& s)
{
    s = FMStation_Type{};
    // These three are 0 after clearing, whatever defaults the type itself declares.
    s.chan_adj = 0;
    s.station_class_num = 0;
    s.intl_class_num = 0;
}

// BuildTVList reuses one record for every row and fills some fields only when the row has a value,
// so without this a station could show the power of the one before it.
void ClearTVStation(TVStation_Type& s) { s = TVStation_Type{}; }

namespace {

// Sets the columns of an appended row by name (the columns of a table without
// one of them throw, as the appender does).
struct AppenderSink {
    TableAppender& row;
    const FMStation_Type& s;
    // Must point at the right name before each PutFMField call, because the methods below write to
    // whatever column it names.
    const QString* column = nullptr;
    void Int(std::int64_t v) { row.Set(*column, static_cast<int>(v)); }  // every such field fits an int
    void Double(double v) { row.Set(*column, v); }
    void Text(const std::string& v) { row.SetText(*column, v); }
    void Class(int number) { row.Set(*column, ClassText(number)); }
    void Channel(int channel) { row.Set(*column, ChannelText(channel)); }
    void Position(int which)
    {
        // Positions 0 and 1 are the site's own latitude and longitude, 2 and 3 the NAD 27 ones.
        // Even numbers are latitudes, which is what the test below relies on.
        const GeoPlace nad27 = s.site.Nad27();
        const double v[] = {s.site.Lat(), s.site.Lon(), nad27.Lat(), nad27.Lon()};
        row.SetText(*column, which % 2 == 0 ? LatText(v[which]) : LonText(v[which]));
    }
    void Null() {}  // the row starts with every column Null
};

}  // namespace

void FMStationToDBRec(const FMStation_Type& s, TableAppender& row)
{
    // The names are converted to QString once for all rows. Index f here is the same field number
    // PutFMField receives, so the order of kFMFieldColumns must match it.
    static const std::array<QString, kFMFieldCount> columns = [] {
        std::array<QString, kFMFieldCount> c;
        for (int f = 0; f < kFMFieldCount; ++f)
            c[static_cast<std::size_t>(f)] = QLatin1String(kFMFieldColumns[f]);
        return c;
    }();
    AppenderSink sink{row, s};
    for (int f = 0; f < kFMFieldCount; ++f) {
        sink.column = &columns[static_cast<std::size_t>(f)];
        PutFMField(s, f, sink);
    }
}

void DBRecToFMStation(const db::Cursor& rec, FMStation_Type& s, bool reduceRadii)
{
    // The owner's name is the one column here that may be Null. Any other Null throws and leaves s
    // partly filled, so a caller must not use the record after an error.
    const QVariant party = FieldOf(rec, QStringLiteral("party_name"));
    s.party_name = party.isNull() ? std::string() : party.toString().toStdString();
    s.application_id = ReqI32(rec, QStringLiteral("application_id"));
    s.fac_callsign = ReqText(rec, QStringLiteral("fac_callsign"));
    const double lat = ReqDouble(rec, QStringLiteral("lat"));
    const double lon = ReqDouble(rec, QStringLiteral("lon"));
    s.site = GeoPlace::Nad83(lat, lon);       // its NAD 27 form is taken from the place;
    ReqDouble(rec, QStringLiteral("lat27"));  // the row's NAD 27 columns are still required
    ReqDouble(rec, QStringLiteral("lon27"));
    s.comm_city = ReqText(rec, QStringLiteral("comm_city"));
    s.comm_state = ReqText(rec, QStringLiteral("comm_state"));
    s.border_code = ReqText(rec, QStringLiteral("border_code"));
    s.station_channel = ReqI16(rec, QStringLiteral("station_channel"));
    s.station_class_num = ClassStrToNum(QString::fromStdString(ReqText(rec, QStringLiteral("station_class"))));
    s.intl_class_num = ClassStrToNum(QString::fromStdString(ReqText(rec, QStringLiteral("intl_class"))));
    s.rule_73_215_req_ind = ReqText(rec, QStringLiteral("rule_73_215_req_ind"));
    s.target_distance = ReqDouble(rec, QStringLiteral("target_distance"));
    s.target_bearing = ReqI16(rec, QStringLiteral("target_bearing"));
    s.radius_207 = ReqDouble(rec, QStringLiteral("radius_207"));
    s.radius_215 = ReqDouble(rec, QStringLiteral("radius_215"));
    s.target_clearance_207 = ReqDouble(rec, QStringLiteral("target_clearance_207"));
    s.target_clearance_215 = ReqDouble(rec, QStringLiteral("target_clearance_215"));
    s.chan_adj = ReqI16(rec, QStringLiteral("chan_adj"));
    s.clear_207 = ReqI16(rec, QStringLiteral("clear_207"));
    s.clear_215 = ReqI16(rec, QStringLiteral("clear_215"));
    s.service = ReqText(rec, QStringLiteral("service"));
    // This block needs the distance and both radii, so it follows their reads. The stored
    // clearances and states belong to the full radii and are worked out anew: at 100 km with a
    // radius of 100.2 the clearance is -0.2 (state 2), and with 99.7 it is 0.3 (state 1).
    if (s.service != "AM" && reduceRadii) {
        // The map option draws the rings 0.5 km inside the rule distance.
        s.radius_207 = std::max(s.radius_207 - 0.5, 0.0);
        s.radius_215 = std::max(s.radius_215 - 0.5, 0.0);
        s.target_clearance_207 = s.target_distance - s.radius_207;
        s.target_clearance_215 = s.target_distance - s.radius_215;
        s.clear_207 = ClearanceState(s.target_clearance_207);
        s.clear_215 = ClearanceState(s.target_clearance_215);
    }
    s.offset_up = ReqDouble(rec, QStringLiteral("offset_up"));
    s.offset_right = ReqDouble(rec, QStringLiteral("offset_right"));
    // A power that storedpower::Fault rejects throws here and refuses the whole row, before it is
    // narrowed to float.
    s.horiz_erp = static_cast<float>(ReqPower(rec, QStringLiteral("horiz_erp")));
    s.vert_erp = static_cast<float>(ReqPower(rec, QStringLiteral("vert_erp")));
    s.facility_id = ReqI32(rec, QStringLiteral("facility_id"));
    s.asd_service = ReqText(rec, QStringLiteral("asd_service"));
    s.haat_horiz_rc_mtr = static_cast<float>(ReqDouble(rec, QStringLiteral("haat_horiz_rc_mtr")));
    s.fm_dom_status = ReqText(rec, QStringLiteral("fm_dom_status"));
    s.adjacency = ReqText(rec, QStringLiteral("adjacency"));
}

bool ReduceRadiiSetting()
{
    return storedflags::Read(storedflags::kReduceRadii);
}

void TVStationToDBRec(const TVStation_Type& s, TableAppender& row)
{
    // The offsets are not written here; BuildTVList sets them afterwards, and DBRecToTVStation
    // requires them. If a Set throws, BuildTVList keeps the row with the columns set up to that
    // point, so the order decides what survives.
    row.Set(QStringLiteral("application_id"), s.application_id);
    row.Set(QStringLiteral("border_code"), Q(s.border_code));
    row.Set(QStringLiteral("fac_callsign"), Q(s.fac_callsign));
    row.Set(QStringLiteral("station_channel"), static_cast<int>(s.station_channel));
    row.Set(QStringLiteral("comm_city"), Q(s.comm_city));
    row.Set(QStringLiteral("facility_id"), s.facility_id);
    SiteToDBRec(s.site, row, true);
    row.Set(QStringLiteral("party_name"), Q(s.party_name));
    row.Set(QStringLiteral("effective_erp"), static_cast<double>(s.effective_erp));
    row.Set(QStringLiteral("vsd_service"), Q(s.vsd_service));
    row.Set(QStringLiteral("comm_state"), Q(s.comm_state));
    row.Set(QStringLiteral("tv_dom_status"), Q(s.tv_dom_status));
    row.Set(QStringLiteral("target_bearing"), static_cast<int>(s.target_bearing));
    row.Set(QStringLiteral("target_clearance"), s.target_clearance);
    row.Set(QStringLiteral("target_distance"), s.target_distance);
    row.Set(QStringLiteral("fac_zone"), static_cast<int>(s.fac_zone));
    row.Set(QStringLiteral("chan_adj"), static_cast<int>(s.chan_adj));
    // The two int columns hold whole kilometres: the clearance rounded, a
    // half going to the even kilometre. The record keeps the fraction.
    row.Set(QStringLiteral("D2A_clearance"), static_cast<qint64>(std::nearbyint(s.D2A_clearance)));
    // This is the rounded twin of target_clearance. A shortfall of -0.4 km is stored here as 0, so
    // a test for a short spacing needs the unrounded column.
    row.Set(QStringLiteral("D2D_clearance"), static_cast<qint64>(std::nearbyint(s.target_clearance)));
}

void DBRecToTVStation(const db::Cursor& rec, TVStation_Type& s)
{
    // The owner's name, chan_adj and D2A_clearance are not read back and keep whatever s held
    // before, so a reused record should be cleared first.
    s.application_id = ReqI32(rec, QStringLiteral("application_id"));
    s.border_code = ReqText(rec, QStringLiteral("border_code"));
    s.fac_callsign = ReqText(rec, QStringLiteral("fac_callsign"));
    s.station_channel = ReqI16(rec, QStringLiteral("station_channel"));
    s.comm_city = ReqText(rec, QStringLiteral("comm_city"));
    s.facility_id = ReqI32(rec, QStringLiteral("facility_id"));
    s.site = DBRecSite(rec, true);
    s.offset_right = ReqDouble(rec, QStringLiteral("offset_right"));
    s.offset_up = ReqDouble(rec, QStringLiteral("offset_up"));
    s.effective_erp = static_cast<float>(ReqDouble(rec, QStringLiteral("effective_erp")));
    s.vsd_service = ReqText(rec, QStringLiteral("vsd_service"));
    s.comm_state = ReqText(rec, QStringLiteral("comm_state"));
    s.tv_dom_status = ReqText(rec, QStringLiteral("tv_dom_status"));
    s.target_bearing = ReqI16(rec, QStringLiteral("target_bearing"));
    s.target_clearance = ReqDouble(rec, QStringLiteral("target_clearance"));
    s.target_distance = ReqDouble(rec, QStringLiteral("target_distance"));
    s.fac_zone = ReqI16(rec, QStringLiteral("fac_zone"));
}

void DBRecToAMStation(const db::Cursor& rec, AMStation_Type& s)
{
    s.fac_callsign = QString::fromStdString(ReqText(rec, QStringLiteral("fac_callsign"))).trimmed().toStdString();
    // AM rows use the plain lat and lon names, so the names are fixed here rather than looked for.
    s.site = DBRecSite(rec, false);
    s.comm_city = ReqText(rec, QStringLiteral("comm_city"));
    s.comm_state = ReqText(rec, QStringLiteral("comm_state"));
    s.frequency = static_cast<float>(ReqDouble(rec, QStringLiteral("frequency")));
    s.station_class = ReqText(rec, QStringLiteral("station_class"));
    s.target_distance = static_cast<float>(ReqDouble(rec, QStringLiteral("target_distance")));
    s.target_bearing = static_cast<float>(ReqDouble(rec, QStringLiteral("target_bearing")));
    s.adjacency = ReqText(rec, QStringLiteral("adjacency"));
    s.party_name = ReqText(rec, QStringLiteral("party_name"));
    s.offset_up = static_cast<float>(ReqDouble(rec, QStringLiteral("offset_up")));
    s.offset_right = static_cast<float>(ReqDouble(rec, QStringLiteral("offset_right")));
    s.power = static_cast<float>(ReqDouble(rec, QStringLiteral("power")));
    s.am_dom_status = ReqText(rec, QStringLiteral("am_dom_status"));
    s.ant_mode = ReqText(rec, QStringLiteral("ant_mode"));
    const QVariant pattern = rec.Field(QStringLiteral("domestic_pattern"));
    // The first letter is enough for both a bare code and a short word: "S" and "Stan" each give
    // "Standard". A Null or any other letter gives "Theoretical".
    const QString first = pattern.isNull() ? QString() : pattern.toString().left(1).toUpper();
    s.domestic_pattern = first == QLatin1String("S")   ? "Standard"
                         : first == QLatin1String("A") ? "Augmented"
                                                       : "Theoretical";
    s.q_factor_custom_ind = ReqText(rec, QStringLiteral("q_factor_custom_ind"));
    // The column is looked at only when the indicator is exactly "Y"; otherwise its content, even
    // a Null, cannot refuse the row, and -9999 marks that there is no custom factor.
    if (s.q_factor_custom_ind == "Y") {
        // The list's own number text (HashNumberText); the column may also hold a plain number.
        QVariant q;
        // Called to fill q and to refuse a Null; the returned reference is not needed.
        Required(rec, QStringLiteral("q_Factor"), q);
        // Text may carry the locale's group separators, as in "1,234.5", which HashNumberReading
        // removes; a value of another type goes to FieldNumber.
        const textnumber::Reading r = q.typeId() == QMetaType::QString ? HashNumberReading(q.toString()) : FieldNumber(q);
        if (!r.ok())
            throw FieldNotANumber(QStringLiteral("q_Factor"), q, r.fault);
        s.q_Factor = static_cast<float>(r.value);
    } else {
        s.q_Factor = -9999.0f;
    }
    s.bad_data_switch = ReqText(rec, QStringLiteral("bad_data_switch"));
    s.dummy_data_switch = ReqText(rec, QStringLiteral("dummy_data_switch"));
    s.hours_operation = ReqText(rec, QStringLiteral("hours_operation"));
    // The three rms columns are treated more mildly than q_Factor: a Null still refuses the row,
    // but a text that is no number becomes 0.
    s.rms_Theoretical = static_cast<float>(HashNumberValue(QString::fromStdString(ReqText(rec, QStringLiteral("rms_Theoretical")))));
    s.rms_Standard = static_cast<float>(HashNumberValue(QString::fromStdString(ReqText(rec, QStringLiteral("rms_Standard")))));
    s.rms_Augmented = static_cast<float>(HashNumberValue(QString::fromStdString(ReqText(rec, QStringLiteral("rms_Augmented")))));
    s.intl_status = ReqText(rec, QStringLiteral("intl_status"));
    s.intl_class = ReqText(rec, QStringLiteral("intl_class"));
    s.ant_dir_ind = ReqText(rec, QStringLiteral("ant_dir_ind"));
    s.aug_count = ReqI16(rec, QStringLiteral("aug_count"));
    s.tower_count = ReqI16(rec, QStringLiteral("tower_count"));
    s.ant_sys_id = ReqI32(rec, QStringLiteral("ant_sys_id"));
    s.facility_id = ReqI32(rec, QStringLiteral("facility_id"));
    s.application_id = ReqI32(rec, QStringLiteral("application_id"));
}

void AmFacilityToDBRec(const AmFacility_Type& r, TableAppender& row)
{
    // Names pair with r.f by position, and the loop runs to the size of r.f, so a field added
    // there needs its name at the same place in this list.
    static const char* const cols[] = {"comm_city", "comm_state", "fac_callsign", "fac_city", "fac_country",
                                       "fac_frequency", "fac_state", "facility_id", "fac_status"};
    for (std::size_t i = 0; i < r.f.size(); ++i)
        row.Set(QLatin1String(cols[i]), r.f[i]);
}

void AmAntSysToDBRec(const AmAntSys_Type& r, TableAppender& row)
{
    // (column, field number) in the order the columns are set; fields 8 to 10
    // are not written.
    static const std::pair<const char*, int> cols[] = {
        {"ant_mode", 1},           {"ant_sys_id", 2},      {"aug_count", 4},         {"application_id", 3},
        {"domestic_pattern", 6},   {"bad_data_switch", 5}, {"dLat", 12},             {"dLon", 13},
        {"q_Factor", 14},          {"q_factor_custom_ind", 15}, {"dummy_data_switch", 7}, {"hours_operation", 11},
        {"rms_Theoretical", 24},   {"rms_Standard", 23},   {"rms_Augmented", 17},    {"am_dom_status", 19},
        {"ant_dir_ind", 20},       {"grandfathered_ind", 21}, {"tower_count", 18},   {"Power", 16},
        {"specified_hrs_range", 22}};
    for (const auto& [name, field] : cols)
        row.Set(QLatin1String(name), r.f[static_cast<std::size_t>(field - 1)]);
}

void AmAugsToDBRec(const AmAug_Type& r, TableAppender& row)
{
    // Paired with r.f by position: entry 0 is the azimuth, 1 the radiation and 2 the span, so
    // reordering either side would put values in the wrong columns.
    static const char* const cols[] = {"azimuth_deg", "radiation_aug", "span_deg"};
    for (std::size_t i = 0; i < r.f.size(); ++i)
        row.Set(QLatin1String(cols[i]), r.f[i]);
}

void am_eng_dataToDBRec(const AmEngData_Type& r, TableAppender& row)
{
    // Paired by position as well; r.f[5], for example, goes to "region_2_class". The values are
    // passed on as they are, without the checks the Req readers make.
    static const char* const cols[] = {"application_id", "broadcast_schedule", "facility_id", "station_class",
                                       "time_zone", "region_2_class", "specified_hours", "feed_circ_type"};
    for (std::size_t i = 0; i < r.f.size(); ++i)
        row.Set(QLatin1String(cols[i]), r.f[i]);
}

}  // namespace stationlist
