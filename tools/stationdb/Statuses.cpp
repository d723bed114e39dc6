/*
 * Turns status texts and CDBS file prefixes into the codes kept in the station tables.
 * SettleStatus tries the status text first and falls back on the prefix, and an empty result from
 * both leaves the caller without a status. The inputs are first brought to upper case with single
 * spaces, so the comparisons below need only one spelling.
 */
#include "tools/stationdb/Statuses.h"

#include <array>

namespace stationdb {

namespace {

// Leading texts of the codes the FM and TV station filters take (their LIKE
// patterns less the wildcard; "STA" is matched whole).
constexpr std::array<const char*, 7> kFMKnownHeads{"LI", "CP", "AP", "AD", "VA", "RS", "DE"};
constexpr std::array<const char*, 11> kTVKnownHeads{"LI", "OPE", "CP", "GRA", "AP", "BDS", "AD",
                                                    "RS", "PRO", "DE", "VAC"};
constexpr const char* kAMLetters = "LCAMSPTDIU";

QString Normalised(const QString& s) { return s.simplified().toUpper(); }

}  // namespace

std::optional<QString> ProgramStatus(StatusService service, const QString& fccStatus)
{
    const QString s = Normalised(fccStatus);
    if (s.isEmpty() || s == QLatin1String("-"))
        return std::nullopt;
    if (service == StatusService::AM) {
        // The length test matters: contains() looks for a substring, so "CA" would otherwise pass
        // as a letter.
        if (s.size() == 1 && QString::fromLatin1(kAMLetters).contains(s))
            return s;
        if (s == QLatin1String("LIC"))
            return QStringLiteral("L");
        if (s == QLatin1String("CP") || s == QLatin1String("MOD") || s == QLatin1String("CP MOD"))
            return QStringLiteral("C");
        if (s == QLatin1String("APP") || s == QLatin1String("AMD"))
            return QStringLiteral("A");
        return std::nullopt;
    }
    if (s == QLatin1String("MOD"))
        return QStringLiteral("CP MOD");
    if (s == QLatin1String("AMD"))
        return QStringLiteral("APP");
    // Neither list of heads holds "STA", so it has to be let through before they are tried.
    if (s == QLatin1String("STA"))
        return s;
    // The columns are varchar(6): a longer text would be cut where it is kept.
    if (s.size() > 6)
        return std::nullopt;
    // A match on the head returns the whole text, not the head: for TV "GRANT" stays "GRANT".
    auto known = [&s](const auto& heads) {
        for (const char* h : heads)
            if (s.startsWith(QLatin1String(h)))
                return true;
        return false;
    };
    if (service == StatusService::FM ? known(kFMKnownHeads) : known(kTVKnownHeads))
        return s;
    return std::nullopt;
}

std::optional<QString> StatusFromFilePrefix(StatusService service, const QString& prefix)
{
    const QString p = Normalised(prefix);
    // "BMLCDT" counts as a licence and "BMPED" as a permit, while "BNPL" matches none of the four
    // heads and gives no status, though FacilityTypeFromFilePrefix reads a type from it.
    const bool licence = p.startsWith(QLatin1String("BL")) || p.startsWith(QLatin1String("BML"));
    const bool permit = p.startsWith(QLatin1String("BP")) || p.startsWith(QLatin1String("BMP"));
    if (!licence && !permit)
        return std::nullopt;
    if (service == StatusService::AM)
        return licence ? QStringLiteral("L") : QStringLiteral("C");
    return licence ? QStringLiteral("LIC") : QStringLiteral("CP");
}

std::optional<QString> SettleStatus(StatusService service, const QString& fccStatus, const QString& filePrefix)
{
    if (auto s = ProgramStatus(service, fccStatus))
        return s;
    return StatusFromFilePrefix(service, filePrefix);
}

std::optional<QString> FacilityTypeFromFilePrefix(const QString& prefix)
{
    const QString p = Normalised(prefix);
    if (!p.startsWith(QLatin1Char('B')))
        return std::nullopt;
    // Longest first: "FTB" before "FT", "FT" and "ED" before a lone letter.
    for (const char* type : {"FTB", "FT", "ED", "H", "L"}) {
        const QLatin1String t(type);
        if (!p.endsWith(t))
            continue;
        // What lies between the "B" and the type: "BMPFTB" less "B" and "FTB" leaves "MP". "BL"
        // ends in "L" but leaves nothing, so it names no type.
        const QString kind = p.mid(1, p.size() - 1 - t.size());
        if (kind.isEmpty())
            return std::nullopt;
        // One letter outside the set rejects the prefix at once; shorter types are not tried after
        // a longer one has matched.
        for (const QChar c : kind)
            if (!QStringLiteral("ALMNPJRTXC").contains(c))
                return std::nullopt;
        return QString(t);
    }
    return std::nullopt;
}

}  // namespace stationdb
