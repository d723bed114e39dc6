/*
 * Supplies the slider's scale denominators and the number formatting of the map texts.
 * LoadMapScales asks ReadScaleFile for the mode's block and falls back on the built-in table, so
 * its caller gets a full table either way. ScaleForPosition turns a table, a position and a zoom
 * into the scale in use. WriteScaleFile produces the layout ReadScaleFile expects, so the two must
 * change together.
 */
#include "app/map/modMapScale.h"

#include "app/core/BinHead.h"
#include "app/core/modErrorTrap.h"

#include <QFile>
#include "platform/tools/FileTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace mapscale {

namespace {

// Index 0 is slider position 1. Both tables hold 1000000 at index 9, which kFirstScalePosition and
// kFirstScale rely on, and they differ from position 16 on.
constexpr ScaleTable kFMTV = {24000,   62500,   75000,   100000,  150000,  200000,  250000,
                              500000,  750000,  1000000, 1250000, 1500000, 1750000, 2000000,
                              2500000, 3000000, 3500000, 4000000, 4500000, 7500000};
constexpr ScaleTable kAM = {24000,   62500,   75000,   100000,  150000,  200000,   250000,
                            500000,  750000,  1000000, 1250000, 1500000, 1750000,  2000000,
                            2500000, 3500000, 5000000, 7500000, 15000000, 25000000};
constexpr int kAMMode = 1;

// Offsets in the scale file: head, then the FM/TV block, then the AM block.
constexpr std::size_t kBlockBytes = 4 * kPositions;
// Each block is 4 x 20 = 80 bytes, so a complete file is the head plus 160 bytes.
constexpr std::size_t kFileBytes = BinHead_Type::kSize + 2 * kBlockBytes;

// Assembles the value byte by byte, so the host's byte order does not matter. The cast through
// int32 keeps the sign where long is wider: FF FF FF FF reads as -1.
long ReadLE32(const unsigned char* p)
{
    const std::uint32_t u = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                            (std::uint32_t(p[3]) << 24);
    return static_cast<long>(static_cast<std::int32_t>(u));
}

// Mirror of ReadLE32, lowest byte first: 24000 (0x5DC0) is written as C0 5D 00 00.
void WriteLE32(QByteArray& out, long v)
{
    const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

}  // namespace

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode: to nearest even

ScaleTable BuiltInScales(int mode) { return mode == kAMMode ? kAM : kFMTV; }

std::optional<ScaleTable> ReadScaleFile(const QString& path, int mode)
{
    QFile f(path);
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray bytes = f.readAll();
    // Must precede ReadBinHead, whose span covers kSize bytes of this buffer.
    if (static_cast<std::size_t>(bytes.size()) < BinHead_Type::kSize)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const BinHead_Type head = ReadBinHead(std::span<const std::uint8_t>(data, BinHead_Type::kSize));
    if (head.Memo.trimmed().find(kFileTitle) == std::string::npos)
        return std::nullopt;
    // A short file gives no table rather than a table of guesses.
    if (static_cast<std::size_t>(bytes.size()) < kFileBytes)
        return std::nullopt;
    // The AM block follows the FM/TV block, so AM skips a further 80 bytes.
    const std::size_t at = BinHead_Type::kSize + (mode == kAMMode ? kBlockBytes : 0);
    ScaleTable t{};
    for (int i = 0; i < kPositions; ++i)
        t[static_cast<std::size_t>(i)] = ReadLE32(data + at + 4 * static_cast<std::size_t>(i));
    return t;
}

// A file that is missing, short or untitled falls through silently; an exception is logged first.
// Both end at the built-in table.
ScaleTable LoadMapScales(const QString& path, int mode)
{
    try {
        if (auto t = ReadScaleFile(path, mode))
            return *t;
    } catch (const std::exception& e) {
        bool show = false;
        modErrorTrap::ErrTrap("frmDispJobMap:LoadMapScales:2", show, e);
    }
    return BuiltInScales(mode);
}

bool WriteScaleFile(const QString& path, const ScaleTable& fmtv, const ScaleTable& am)
{
    BinHead_Type head;
    // Must contain kFileTitle, or ReadScaleFile will refuse the file.
    head.Memo = "Zorvane Mapscale file.";
    head.numRecs = 40;
    const auto h = WriteBinHead(head);
    QByteArray out(reinterpret_cast<const char*>(h.data()), static_cast<qsizetype>(h.size()));
    for (long v : fmtv)
        WriteLE32(out, v);
    for (long v : am)
        WriteLE32(out, v);
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out);
    return f.commit();
}

// Position is clamped, so 0 acts as 1 and 25 as 20. Position 2 (62500) at zoom 8 gives 7812.5,
// which rounds to the even 7812.
double ScaleForPosition(const ScaleTable& table, int position, int zoomX)
{
    const int p = std::clamp(position, 1, kPositions);
    const double z = zoomX > 0 ? zoomX : 1;
    return RoundHalfEven(static_cast<double>(table[static_cast<std::size_t>(p - 1)]) / z);
}

// Rounds the value to a whole count of its last decimal place, then splits and trims the digit
// string as the pattern asks.
QString FormatNumber(double value, const QString& pattern)
{
    // Split the pattern into text before the number, the number part (the
    // run of '#', '0', ',' and '.' from the first digit place) and text after.
    int start = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '#' || pattern[i] == '0' || (pattern[i] == '.' && start < 0)) {
            start = i;
            break;
        }
    if (start < 0)
        return pattern;
    int end = start;
    while (end < pattern.size() && QStringLiteral("#0,.").contains(pattern[end]))
        ++end;
    const QString prefix = pattern.left(start);
    const QString number = pattern.mid(start, end - start);
    const QString suffix = pattern.mid(end);

    const int dot = number.indexOf('.');
    const QString intPart = dot < 0 ? number : number.left(dot);
    const QString fracPart = dot < 0 ? QString() : number.mid(dot + 1);
    const bool thousands = intPart.contains(',');
    const int minInt = static_cast<int>(intPart.count('0'));
    const int places = static_cast<int>(fracPart.size());
    const int minFrac = static_cast<int>(fracPart.count('0'));

    // For 12.5 in "##0.0#" this is 1250, split into "12" and "50"; one optional zero is dropped,
    // giving "12.5".
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, places));
    // The sign is judged after rounding, so -0.001 at two decimals shows no minus.
    const bool negative = value < 0 && scaled != 0;
    QString digits = QString::number(scaled, 'f', 0);
    // Guarantees at least one digit before the point: 5 at two places becomes "005", so 0.05 keeps
    // its zeros.
    while (digits.size() <= places)
        digits.prepend('0');
    QString whole = digits.left(digits.size() - places);
    QString frac = digits.right(places);
    while (frac.size() > minFrac && frac.endsWith('0'))
        frac.chop(1);
    // Leading zeros only as many as the pattern requires.
    while (whole.size() > minInt && whole.startsWith('0'))
        whole.remove(0, 1);
    while (whole.size() < minInt)
        whole.prepend('0');
    // Commas are set from the right; the i > 0 test keeps 100000 from becoming ",100,000".
    if (thousands && whole.size() > 3) {
        QString grouped;
        int n = 0;
        for (int i = static_cast<int>(whole.size()) - 1; i >= 0; --i) {
            grouped.prepend(whole[i]);
            if (++n % 3 == 0 && i > 0)
                grouped.prepend(',');
        }
        whole = grouped;
    }
    QString text = whole;
    // The second case keeps the bare point of a pattern that ends in one, such as "0.".
    if (!frac.isEmpty() || (dot >= 0 && minFrac == 0 && places == 0))
        text += '.' + frac;
    return (negative ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

QString ScaleText(double scale) { return FormatNumber(scale, QStringLiteral("#,###,###")); }

double ScaleFromText(const QString& text)
{
    QString t = text;
    t.remove(',');
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

}  // namespace mapscale
