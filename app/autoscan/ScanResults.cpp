/*
 * Turns the scan engines' channel tables into the sorted text rows of the NCE and translator
 * windows. The two Show functions walk the channels in rising order, choose a list by status code
 * and hand the channel to an insert function. The lists are the only state: an insert finds its
 * place by parsing numbers back out of the rows already there, so the row layout (three digits,
 * tab, value) and the code that reads it must change together. FormatNumber writes the values with
 * a fixed number of decimals.
 */
#include "app/autoscan/ScanResults.h"

#include <algorithm>
#include <cmath>

namespace autoscan {

namespace {

// Zero padding makes text order equal channel order and lets readers cut a row at fixed positions:
// 98 becomes "098".
QString ChannelText(int channel) { return QString::number(channel).rightJustified(3, QLatin1Char('0')); }

bool IsBare(const QString& row) { return !row.isEmpty() && !row.contains(QLatin1Char('\t')); }

}  // namespace

QString NCEValuedRow(int channel, float pctClear)
{
    // InsertNCERow reads back exactly three characters after the tab, so the percent is padded:
    // channel 210 with 95.6 gives "210", a tab and "096% clear".
    return ChannelText(channel) + QLatin1Char('\t') + FormatNumber(pctClear, QStringLiteral("000")) +
           QStringLiteral("% clear");
}

void InsertNCERow(QStringList& list, int channel, float pctClear)
{
    int at = 0;
    for (; at < list.size(); ++at) {
        const QString& row = list.at(at);
        if (row.isEmpty())
            break;
        if (IsBare(row))
            continue;
        const int tab = row.indexOf(QLatin1Char('\t'));
        // The rounded percent of the row is compared with the unrounded new one: against a row
        // showing 096, 95.8 goes below and 96.3 goes above.
        if (row.mid(tab + 1, 3).toDouble() < pctClear)
            break;
    }
    list.insert(at, NCEValuedRow(channel, pctClear));
}

void AddBareRow(QStringList& list, int channel)
{
    int at = 0;
    while (at < list.size() && IsBare(list.at(at)))
        ++at;
    list.insert(at, ChannelText(channel));
}

void InsertTranslatorRow(QStringList& list, int channel, float value)
{
    // Compared as shown (two decimals), so equal values keep channel order.
    const QString newRow = ChannelText(channel) + QLatin1Char('\t') + FormatNumber(value, QStringLiteral("0.00"));
    // Position 4 is just past the three channel digits and the tab.
    const double shownNew = newRow.mid(4).toDouble();
    int at = 0;
    for (; at < list.size(); ++at) {
        const QString& row = list.at(at);
        if (row.isEmpty())
            break;
        const int tab = row.indexOf(QLatin1Char('\t'));
        if (row.mid(tab + 1).toDouble() < shownNew)
            break;
    }
    list.insert(at, newRow);
}

QString BlockedReason(std::int16_t status)
{
    switch (status) {
    case k207Conflict: return QStringLiteral("207 conflict");
    case k215Conflict: return QStringLiteral("215 conflict");
    case kInProtected: return QStringLiteral("in protected contour");
    case kInInterfering: return QStringLiteral("in interfering contour");
    case kSearchFailed: return QStringLiteral("search failed");
    // The empty text makes ShowNCEResults leave the channel out of the blocked list.
    default: return QString();
    }
}

NCELists ShowNCEResults(const ChannelStatus& status, const ChannelValues& pct, int first, int last)
{
    NCELists l;
    for (int c = first; c <= last; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const std::int16_t code = status.at(i);
        if (code == kClear) {
            // A bare channel can follow valued ones in the loop, so it is inserted above them and
            // not appended.
            AddBareRow(l.clear, c);
        } else if (code == kUndecided) {
            // The limit itself is not clear: 95.0 goes to the possible list and 95.3 to the clear
            // list, though both show as 095.
            InsertNCERow(pct.at(i) > 95.0f ? l.clear : l.possible, c, pct.at(i));
        } else if (const QString reason = BlockedReason(code); !reason.isEmpty()) {
            l.blocked << ChannelText(c) + QLatin1Char('\t') + reason;
        }
    }
    std::sort(l.blocked.begin(), l.blocked.end());
    return l;
}

TranslatorLists ShowTranslatorResults(const ChannelStatus& status, const ChannelValues& values, int first, int last)
{
    TranslatorLists l;
    for (int c = first; c <= last; ++c) {
        const auto i = static_cast<std::size_t>(c);
        switch (status.at(i)) {
        case 0: InsertTranslatorRow(l.acceptable, c, values.at(i)); break;
        case 1: InsertTranslatorRow(l.ifShort, c, values.at(i)); break;
        case 2: InsertTranslatorRow(l.inside, c, values.at(i)); break;
        default: break;
        }
    }
    return l;
}

int ChannelOfRow(const QString& row)
{
    bool ok = false;
    const int c = row.left(3).toInt(&ok);
    return ok ? c : 0;
}

// Works on the digits as text. With "000.0## kW" and 1.25 the integer part is padded to "001", the
// fraction "250" loses its optional zero, and the result is "001.25 kW".
QString FormatNumber(double value, const QString& pattern)
{
    // The number part: the run of pattern characters; text around it is literal.
    const QString digits = QStringLiteral("0#,.");
    int start = 0;
    while (start < pattern.size() && !digits.contains(pattern.at(start)))
        ++start;
    int end = start;
    while (end < pattern.size() && digits.contains(pattern.at(end)))
        ++end;
    const QString prefix = pattern.left(start);
    const QString suffix = pattern.mid(end);
    const QString num = pattern.mid(start, end - start);
    const int point = num.indexOf(QLatin1Char('.'));
    const QString intPat = (point < 0 ? num : num.left(point));
    const QString fracPat = point < 0 ? QString() : num.mid(point + 1);
    // A comma in the integer part only switches grouping on; its position does not matter.
    const bool group = intPat.contains(QLatin1Char(','));
    QString ip = intPat;
    ip.remove(QLatin1Char(','));
    const int minFrac = static_cast<int>(fracPat.count(QLatin1Char('0')));
    const int maxFrac = static_cast<int>(fracPat.size());

    const bool negative = value < 0;
    const double scale = std::pow(10.0, maxFrac);
    // The magnitude is rounded, so halves move away from zero for both signs: -2.5 with "0" gives
    // "-3".
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString text = QString::number(rounded, 'f', maxFrac);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    QString frac = maxFrac > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without this a zero would print under "#": with "#### meters" 0 leaves just " meters", while
    // "000" still pads to "000".
    if (whole == QLatin1String("0"))
        whole.clear();
    // Right-aligned: a "0" position prints a digit always, a "#" only where the number has one.
    QString out;
    int w = static_cast<int>(whole.size()) - 1;
    for (int k = static_cast<int>(ip.size()) - 1; k >= 0; --k, --w) {
        if (w >= 0)
            out.prepend(whole.at(w));
        else if (ip.at(k) == QLatin1Char('0'))
            out.prepend(QLatin1Char('0'));
    }
    // Digits beyond the pattern's positions are kept, so a large number is never cut: 12345 with
    // "000" stays "12345".
    if (w >= 0)
        out.prepend(whole.left(w + 1));
    if (group) {
        QString g;
        for (int k = 0; k < out.size(); ++k) {
            if (k > 0 && (out.size() - k) % 3 == 0)
                g += QLatin1Char(',');
            g += out.at(k);
        }
        out = g;
    }
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    // A negative value that rounds to zero loses its sign: -0.004 with "0.00" gives "0.00".
    const bool zero = rounded == 0.0;
    return prefix + (negative && !zero ? QStringLiteral("-") : QString()) + out + suffix;
}

}  // namespace autoscan
