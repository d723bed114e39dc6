/*
 * Converts loosely typed values into the typed fields of a station and writes those fields as one
 * CSV line. The numeric setters go through ToNumber, which refuses empty and non-numeric input,
 * and then through a range check for the stored type; the text setters refuse only empty values.
 * CsvHeader and CsvLine are a pair whose columns must stay in step.
 */
#include "app/allocation/clsSPRIL.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

bool IsEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }

double ToNumber(const QVariant& v, const char* what)
{
    if (IsEmpty(v))
        throw std::invalid_argument(std::string("Invalid use of Null (") + what + ")");
    // Text is trimmed and then read with a decimal point whatever the user's locale, so " 12.5 "
    // gives 12.5 while "12,5" is a type mismatch.
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        d = v.toString().trimmed().toDouble(&ok);
    } else {
        d = v.toDouble(&ok);
    }
    // The finite check is needed besides ok, because Qt reads texts such as "inf" and "nan"
    // successfully.
    if (!ok || !std::isfinite(d))
        throw std::invalid_argument(std::string("Type mismatch (") + what + ")");
    return d;
}

// Whole numbers round half to even, as the stored integer types always have.
template <typename T>
T ToWhole(const QVariant& v, const char* what)
{
    // The range is tested after rounding, so for a 16-bit field 32767.4 is stored as 32767, while
    // 32767.5 rounds to 32768 and overflows. Testing before the cast matters, since casting a
    // double outside the range of T is undefined.
    const double d = std::nearbyint(ToNumber(v, what));
    if (d < static_cast<double>(std::numeric_limits<T>::min()) || d > static_cast<double>(std::numeric_limits<T>::max()))
        throw std::invalid_argument(std::string("Overflow (") + what + ")");
    return static_cast<T>(d);
}

float ToSingle(const QVariant& v, const char* what)
{
    const double d = ToNumber(v, what);
    // Only magnitude is refused here; digits beyond single precision are rounded away by the cast.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw std::invalid_argument(std::string("Overflow (") + what + ")");
    return static_cast<float>(d);
}

QString ToText(const QVariant& v, const char* what)
{
    // An empty string that is not Null passes and is stored as it is.
    if (IsEmpty(v))
        throw std::invalid_argument(std::string("Invalid use of Null (") + what + ")");
    return v.toString();
}

// A single written the way the list saves it: the shortest text that reads
// back the same value (a whole number has no decimals).
QString SingleText(float f) { return QString::number(static_cast<double>(f), 'g', 7); }

}  // namespace

// In this and the setters below the conversion finishes before the assignment, so an exception
// leaves the old field value in place.
void clsSPRIL::setFacID(const QVariant& v) { facId_ = ToWhole<std::int32_t>(v, "FacID"); }
void clsSPRIL::setAppID(const QVariant& v) { appId_ = ToWhole<std::int32_t>(v, "AppID"); }
void clsSPRIL::setClear207(const QVariant& v) { clear207_ = ToSingle(v, "Clear207"); }
void clsSPRIL::setMin215(const QVariant& v) { min215_ = ToSingle(v, "Min215"); }
void clsSPRIL::setMin207(const QVariant& v) { min207_ = ToSingle(v, "Min207"); }
void clsSPRIL::setDistance(const QVariant& v) { distance_ = ToSingle(v, "Distance"); }
void clsSPRIL::setARN(const QVariant& v) { arn_ = ToText(v, "ARN"); }
void clsSPRIL::setPrefix(const QVariant& v) { prefix_ = ToText(v, "Prefix"); }
void clsSPRIL::setStatus(const QVariant& v) { status_ = ToText(v, "Status"); }
void clsSPRIL::setClass(const QVariant& v) { class_ = ToText(v, "Class"); }
void clsSPRIL::setChan(const QVariant& v) { chan_ = ToWhole<std::int16_t>(v, "Chan"); }
void clsSPRIL::setState(const QVariant& v) { state_ = ToText(v, "State"); }
void clsSPRIL::setCity(const QVariant& v) { city_ = ToText(v, "City"); }
void clsSPRIL::setID(const QVariant& v) { id_ = ToText(v, "ID"); }

QString clsSPRIL::CsvHeader()
{
    // Thirteen columns, in the order CsvLine joins its fields. AppID and Min215 are held by the
    // object but have no column, so a change here needs the same change there.
    return QStringLiteral("ID,City,St,Chan,CL,Stat,Prefix,ARN,FID,Dist,Min 207,Clear 207,Clear 215");
}

QString clsSPRIL::CsvLine() const
{
    // An unset Clear215 becomes an empty last field, which keeps the number of separators the same
    // on each line.
    const QString clear215 = IsEmpty(clear215_) ? QString() : clear215_.toString();
    return QStringList{id_, city_, state_, QString::number(chan_), class_, status_, prefix_, arn_,
                       QString::number(facId_), SingleText(distance_), SingleText(min207_),
                       SingleText(clear207_), clear215}
        .join(QLatin1Char(','));
}
