#include "components/antenna/antdata/AntDataFiles.h"

#include <QDateTime>

#include <array>
#include <cstring>

namespace qvxAntData01 {

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page leaves the byte undefined
// (those bytes decode as the C1 control of the same value).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

template <typename T>
void Put(QByteArray& out, T value)
{
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));  // the build targets little-endian machines
    out.append(b, sizeof(T));
}

template <typename T>
T Get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

}  // namespace

PatternDbDamaged::PatternDbDamaged(const QString& p, const QString& what)
    : std::runtime_error((what.isEmpty() ? QStringLiteral("The antenna pattern database %1 is damaged.").arg(p)
                                         : QStringLiteral("The antenna pattern database %1 is damaged: %2.").arg(p, what))
                             .toStdString()),
      path(p)
{
}

QByteArray ToCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i))
                b = static_cast<char>(0x80 + i);
        out.append(b);
    }
    return out;
}

QString FromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

QByteArray FixedText(const QString& text, int width)
{
    QByteArray b = ToCp1252(text).left(width);
    b.append(QByteArray(width - b.size(), ' '));
    return b;
}

QByteArray PackHead(const PatternDbHead& head)
{
    QByteArray out = FixedText(head.Title, kBannerWidth);
    Put<double>(out, head.Created);
    Put<std::int32_t>(out, head.NumAntennas);
    Put<std::int32_t>(out, 0);
    Put<std::int32_t>(out, 0);
    return out;
}

PatternDbHead UnpackHead(const QByteArray& bytes)
{
    PatternDbHead h;
    h.Title = FromCp1252(bytes.left(kBannerWidth));
    h.Created = Get<double>(bytes.constData() + 80);
    h.NumAntennas = Get<std::int32_t>(bytes.constData() + 88);
    return h;
}

QByteArray PackIndexRecord(const AntIndexRecord& rec)
{
    QByteArray out;
    out.reserve(kIndexRecordSize);
    Put<std::int32_t>(out, rec.AntID);
    Put<std::int32_t>(out, rec.NumPoints);
    Put<std::int32_t>(out, rec.FirstPoint);
    out.append(FixedText(rec.AntMake, kMakeWidth));
    out.append(FixedText(rec.AntModelNo, kModelWidth));
    out.append(FixedText(rec.Service, kServiceWidth));
    Put<std::int16_t>(out, rec.Standard ? -1 : 0);
    out.append(FixedText(rec.Comment, kCommentWidth));
    return out;
}

AntIndexRecord UnpackIndexRecord(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    AntIndexRecord r;
    r.AntID = Get<std::int32_t>(p);
    r.NumPoints = Get<std::int32_t>(p + 4);
    r.FirstPoint = Get<std::int32_t>(p + 8);
    r.AntMake = FromCp1252(bytes.mid(12, kMakeWidth));
    r.AntModelNo = FromCp1252(bytes.mid(15, kModelWidth));
    r.Service = FromCp1252(bytes.mid(75, kServiceWidth));
    r.Standard = Get<std::int16_t>(p + 77) != 0;
    r.Comment = FromCp1252(bytes.mid(79, kCommentWidth));
    return r;
}

QByteArray PackAzPoint(const AzPoint& p)
{
    QByteArray out;
    Put<float>(out, p.Azimuth);
    Put<float>(out, p.RelField);
    return out;
}

AzPoint UnpackAzPoint(const char* bytes)
{
    return {Get<float>(bytes), Get<float>(bytes + 4)};
}

QByteArray PackElevPoint(const ElevPoint& p)
{
    QByteArray out;
    Put<float>(out, p.Azimuth);
    Put<float>(out, p.DepressionAngle);
    Put<float>(out, p.RelField);
    return out;
}

ElevPoint UnpackElevPoint(const char* bytes)
{
    return {Get<float>(bytes), Get<float>(bytes + 4), Get<float>(bytes + 8)};
}

double OleDateNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const qint64 days = epoch.date().daysTo(now.date());
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace qvxAntData01
