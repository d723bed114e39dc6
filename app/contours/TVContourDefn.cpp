/*
 * Turns service pairs, channel spacing and user settings into contour levels and curves. For two
 * stations, GetTVContourDefn picks the protected level by service and band, then adds the figure
 * from Offset to get the interfering level. The dialog side runs separately: TVChosenContours
 * decodes bit fields from the settings and takes levels from TVFixedContours, the user's own
 * entries or GetTVIntContour. The two sides number channel relations differently, so a relation
 * code of one must not be passed to the other.
 */
#include "app/contours/TVContourDefn.h"

#include <cmath>

namespace {

using namespace TVService;

bool Digital(int svc) { return svc == kDigitalTV || svc == kDigitalLPTV || svc == kDigitalClassA; }
bool Analog(int svc) { return svc == kAnalogLPTV || svc == kAnalogClassA; }

// The value of a band column: low VHF, high VHF, anything else UHF.
float ByBand(int band, float lo, float hi, float uhf) { return band == 0 ? lo : band == 1 ? hi : uhf; }

// The offset (dB) added to the protected value: minus the D/U ratio.
std::optional<float> Offset(int des, int und, int band, int mask, bool offsetCarrier, int rel)
{
    // Past this test a service that is not digital must be analog, which the branches below rely
    // on when they look at dig alone.
    if (!(Digital(des) || Analog(des)))
        return std::nullopt;
    const bool dig = Digital(des);
    if (rel == 0) {
        // 47 CFR 73.623(c)(2), 74.706(d), 74.707(a), 74.708(d).
        if (und == kDigitalTV)
            return dig ? -15.0f : (des == kAnalogClassA ? std::optional<float>(-34.0f) : std::nullopt);
        if (und == kDigitalLPTV || und == kDigitalClassA)
            return dig ? -15.0f : -34.0f;
        if (Analog(und))
            return dig ? -2.0f : (offsetCarrier ? -28.0f : -45.0f);   // 74.705(c), 74.707(a)
        return std::nullopt;
    }
    if (rel == 1 || rel == 2) {
        const bool upper = rel == 1;
        if (und == kDigitalTV) {
            if (des == kDigitalTV || des == kDigitalClassA)
                return upper ? 26.0f : 28.0f;
            if (des == kAnalogClassA)
                return upper ? 17.0f : 14.0f;
            return std::nullopt;
        }
        if (und == kDigitalLPTV || (upper && und == kDigitalClassA)) {
            if (mask != 0 && mask != 1)
                return std::nullopt;
            // A stringent mask allows a stronger undesired signal: into a UHF digital Class A
            // station the level is 51 + 12 = 63, against 51 + 7 = 58 with a simple mask.
            if (dig)
                return mask == 0 ? 12.0f : 7.0f;
            return mask == 0 ? 0.0f : -10.0f;
        }
        if (Analog(und)) {
            if (dig)
                return upper ? 49.0f : 48.0f;
            if (band == 2)
                return -15.0f;
            return upper ? -12.0f : -6.0f;
        }
        return std::nullopt;
    }
    if (rel >= 3 && rel <= 14) {
        // Indexed by rel itself; the range test above keeps the three leading zeros out of reach.
        // The figures are positive, so the interfering level lies above the protected one:
        // relation 3 into a UHF analog Class A station gives 74 + 28 = 102.
        static constexpr float kTaboo[15] = {0, 0, 0, 28, 24, 34, 30, 25, 34, 43, 35, 43, 32, 33, 31};
        if ((und == kDigitalTV && des == kAnalogClassA) || (und == kDigitalLPTV && Analog(des)))
            return kTaboo[rel];
        if (Analog(und) && Analog(des) && rel == 14 && band == 2)
            return -6.0f;
    }
    return std::nullopt;
}

}  // namespace

int GetTVBand(int channel)
{
    if (channel >= 2 && channel <= 6)
        return 0;
    if (channel >= 7 && channel <= 13)
        return 1;
    if (channel >= 14 && channel <= 69)
        return 2;
    return -1;
}

int TVRelationOfChannels(int desiredChan, int undesiredChan)
{
    // Swapping the arguments swaps the sides: desired 30 and undesired 31 give 1, the reverse
    // gives 2. Differences of 14 and 15 count on the upper side alone, so -14 gives -1.
    switch (undesiredChan - desiredChan) {
    case 0: return 0;
    case 1: return 1;
    case -1: return 2;
    case 2: return 3;
    case -2: return 4;
    case 3: return 5;
    case -3: return 6;
    case 4: return 7;
    case -4: return 8;
    case 7: return 9;
    case -7: return 10;
    case 8: return 11;
    case -8: return 12;
    case 14: return 13;
    case 15: return 14;
    default: return -1;
    }
}

TVContourDefn GetTVContourDefn(int des, int und, int band, int mask, bool offsetCarrier, int rel)
{
    TVContourDefn d;
    d.ProtdBu = 0;
    d.ProtCurve = 2;
    // Digital protected contours, 47 CFR 73.622(e), 74.792: only against co- and
    // first-adjacent stations. A digital LPTV station is not protected from a
    // full-power digital station.
    if (rel >= 0 && rel <= 2) {
        if (des == kDigitalTV)
            d.ProtdBu = ByBand(band, 28, 36, 41);
        else if (des == kDigitalClassA || (des == kDigitalLPTV && und != kDigitalTV))
            d.ProtdBu = ByBand(band, 43, 48, 51);
    }
    // Analog low-power and Class A protected contours, 47 CFR 74.705(a).
    if (d.ProtdBu == 0 && (des == kAnalogClassA || (des == kAnalogLPTV && und != kDigitalTV))) {
        d.ProtCurve = 0;
        d.ProtdBu = ByBand(band, 62, 68, 74);
    }
    d.IntdBu = 0;
    d.IntCurve = 1;
    // 0 can stand for "no contour" because no real sum reaches it: the lowest are 28 - 15 = 13 for
    // digital and 62 - 45 = 17 for analog.
    if (d.ProtdBu != 0)
        if (const auto off = Offset(des, und, band, mask, offsetCarrier, rel))
            d.IntdBu = d.ProtdBu + *off;
    // An analog station can get its protected level above even for relation -1. Clearing it when
    // Offset had no rule keeps the two levels both set or both 0.
    if (d.IntdBu == 0)
        d.ProtdBu = 0;
    return d;
}

std::optional<float> GetTVIntContour(int band, int prot, int intf, bool stringent, int relation)
{
    const float protValue = prot == 0 ? ByBand(band, 28, 36, 41) : prot == 1 ? ByBand(band, 43, 48, 51)
                                                                             : ByBand(band, 62, 68, 74);
    const bool digProt = prot == 0 || prot == 1;
    const bool digIntf = intf == 0 || intf == 1;
    std::optional<float> du;
    switch (relation) {
    case 0:
        if (digProt && digIntf)
            du = 15;
        else if (digProt)
            du = 2;
        else if (digIntf)
            du = 34;
        break;
    case 1:
        if (intf == 1)
            du = digProt ? (stringent ? -12.0f : -7.0f) : (stringent ? 0.0f : 10.0f);
        break;
    default: {
        // Indexed in step with kCaptions. Relations 4 and 7 each cover two channel offsets with
        // one entry, which works because kTaboo holds equal figures for both, 34 and 43.
        static constexpr float kDu[12] = {0, 0, -28, -24, -34, -30, -25, -43, -35, -32, -33, -31};
        if (relation >= 2 && relation <= 11)
            du = kDu[relation];
        break;
    }
    }
    if (!du)
        return std::nullopt;
    // The ratio is subtracted here, whereas Offset returns it already negated. UHF digital into
    // digital gives 41 - 15 = 26 co-channel, and 41 + 12 = 53 first adjacent with a stringent
    // mask.
    return protValue - *du;
}

QString TVIntRelationCaption(int relation)
{
    static const char* kCaptions[12] = {"Co Channel:", "First Adj:", "N+2", "N-2", "N+3, N-4", "N-3",
                                        "N+4",         "N+7, N+8",   "N-7", "N-8", "N+14",     "N+15"};
    return relation >= 0 && relation < 12 ? QString::fromLatin1(kCaptions[relation]) : QString();
}

// An entry's position is its bit number in Con_TVContours, so reordering entries changes what
// stored settings mean.
const std::array<TVFixedContour, 12>& TVFixedContours()
{
    // 47 CFR 73.625(a) community, 73.622(e) service, 74.792 digital LPTV/Class
    // A, 74.707(a) / 73.6010 analog LPTV/Class A.
    static const std::array<TVFixedContour, 12> kTable{{
        {"digital community 2-6", 35, TVCurve::kF5090, true, TVRgb(0, 130, 0)},
        {"digital community 7-13", 43, TVCurve::kF5090, true, TVRgb(0, 130, 0)},
        {"digital community 14-69", 48, TVCurve::kF5090, true, TVRgb(0, 130, 0)},
        {"digital service 2-6", 28, TVCurve::kF5090, true, TVRgb(0, 255, 0)},
        {"digital service 7-13", 36, TVCurve::kF5090, true, TVRgb(0, 255, 0)},
        {"digital service 14-69", 41, TVCurve::kF5090, true, TVRgb(0, 255, 0)},
        {"digital LP/Class A 2-6", 43, TVCurve::kF5090, false, TVRgb(0, 128, 64)},
        {"digital LP/Class A 7-13", 48, TVCurve::kF5090, false, TVRgb(0, 128, 64)},
        {"digital LP/Class A 14-69", 51, TVCurve::kF5090, false, TVRgb(0, 128, 64)},
        {"analog LP/Class A 2-6", 62, TVCurve::kF5050, false, TVRgb(0, 255, 255)},
        {"analog LP/Class A 7-13", 68, TVCurve::kF5050, false, TVRgb(0, 255, 255)},
        {"analog LP/Class A 14-69", 74, TVCurve::kF5050, false, TVRgb(0, 255, 255)},
    }};
    return kTable;
}

namespace {

// Unreadable text becomes 0, so a damaged bit field reads as nothing chosen. The finite test
// matters because num casts the result to an integer, which is undefined for NaN or infinity.
double Number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool Bit(std::int64_t value, int b) { return ((value >> b) & 1) != 0; }

int LowestBit(std::int64_t value, int from, int count)
{
    // The result counts from `from`. A group with no bit set gives 0, the same as its first
    // choice.
    for (int b = 0; b < count; ++b)
        if (Bit(value, from + b))
            return b;
    return 0;
}

}  // namespace

std::vector<TVContourInfo> TVChosenContours(const std::function<QString(const QString&, const QString&)>& setting,
                                            QStringList* leftOut)
{
    std::vector<TVContourInfo> list;
    const auto num = [&](const char* key, const char* def) {
        return static_cast<std::int64_t>(Number(setting(QString::fromLatin1(key), QString::fromLatin1(def))));
    };
    const std::int64_t fixed = num("Con_TVContours", "0");
    for (int b = 0; b < 12; ++b) {
        if (!Bit(fixed, b))
            continue;
        const TVFixedContour& f = TVFixedContours()[static_cast<std::size_t>(b)];
        TVContourInfo r;
        r.dBu = f.dBu;
        r.Curve = f.curve;
        r.UseDepAngle = f.useDepAngle;
        r.Color = f.color;
        list.push_back(r);
    }
    const std::int64_t user = num("Con_DTVUserDefined", "0");
    const std::int64_t curves = num("Con_TVoptCurve", "98");
    for (int j = 0; j < 3; ++j) {
        // Two bits per contour: the even one switches it on, the odd one sets UseDepAngle. A value
        // of 3 gives the first contour with that flag set.
        if (!Bit(user, 2 * j))
            continue;
        TVContourInfo r;
        r.dBu = static_cast<float>(Number(setting(QStringLiteral("Con_tbxUserdBu") + QString::number(j), QStringLiteral("0"))));
        r.UseDepAngle = Bit(user, 2 * j + 1);
        // Three bits per contour, the third untested because kF5090 is the fallback. The default
        // 98 has bits 1, 5 and 6 set, which gives kF5050, kF5090 and kF5010 in turn.
        r.Curve = Bit(curves, 3 * j) ? TVCurve::kF5010 : Bit(curves, 3 * j + 1) ? TVCurve::kF5050 : TVCurve::kF5090;
        r.Color = TVRgb(128, 0, 255);
        list.push_back(r);
    }
    const std::int64_t inter = num("Con_TVInterConts", "140");
    // The default 140 has bits 2, 3 and 7 set: band 2, protected service 0, interfering service 1.
    // Bits 9 to 20, one per relation, are clear, so the default adds no interfering contour.
    const int band = LowestBit(inter, 0, 3);
    const int prot = LowestBit(inter, 3, 3);
    const int intf = LowestBit(inter, 6, 3);
    const bool stringent = Bit(inter, 21);
    for (int rel = 0; rel < 12; ++rel) {
        if (!Bit(inter, 9 + rel))
            continue;
        const std::optional<float> v = GetTVIntContour(band, prot, intf, stringent, rel);
        if (!v) {
            if (leftOut)
                *leftOut << TVIntRelationCaption(rel);
            continue;
        }
        TVContourInfo r;
        r.dBu = *v;
        r.Curve = TVCurve::kF5010;
        r.Color = TVRgb(255, 128, 0);
        list.push_back(r);
    }
    return list;
}
