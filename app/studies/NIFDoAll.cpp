/*
 * Runs a NIF calculation at the site of each station chosen from a list and writes a CSV sheet for
 * each result that has stations. NIFMakeAll drives the rest: it filters the list, looks each site
 * up in the AM database, passes it to the caller's calculation and picks an unused file name for
 * the sheet. An exception from any step ends the run, leaving the sheets already written in place.
 */
#include "app/studies/NIFDoAll.h"

#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include "platform/tools/FileTools.h"

#include <stdexcept>

namespace {

// Minutes and seconds are padded to two digits and degrees are not, so 40, 5, 9 with hemisphere 1
// and 'N' gives 40° 05' 09" N. The degree sign is a Latin-1 character and so survives the
// conversion when the sheet is written.
QString Dms(double degrees, char positive, char negative)
{
    int hemisphere = 1, d = 0, m = 0, s = 0;
    GeoCalc::DegreesToDMS(degrees, hemisphere, d, m, s);
    return QStringLiteral("%1%2 %3' %4\" %5")
        .arg(d)
        .arg(QChar(0x00B0))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(hemisphere == 1 ? positive : negative));
}

}  // namespace

// On the six listed frequencies a US class C station is skipped whatever its field; any other
// station is skipped only when Field1 is below 141. A US class C station with Field1 200 is
// skipped on 1240 but kept on 1250, and a value of exactly 141 is kept.
bool NIFDoAllSkips(const AmNifStation_Type& s)
{
    switch (s.Freq_kHz) {
    case 1230:
    case 1240:
    case 1340:
    case 1400:
    case 1450:
    case 1490:
        if (s.Country == QLatin1String("US") && s.Class == QLatin1String("C"))
            return true;
        break;
    default:
        break;
    }
    return s.Field1 < 141;
}

std::optional<NIFStationSite> NIFLookupSite(db::Database& amDb, std::int32_t antId, std::int32_t facId)
{
    NIFStationSite site;
    {
        db::Statement st = amDb.Prepare(QStringLiteral("SELECT dLat, dLon FROM am_ant_sys WHERE ant_sys_id = ?1"));
        st.Bind(1, antId);
        if (!st.Step())
            return std::nullopt;
        site.lat = st.GetDouble(0);
        site.lon = st.GetDouble(1);
    }
    db::Statement st =
        amDb.Prepare(QStringLiteral("SELECT fac_callsign, fac_frequency FROM facility WHERE facility_id = ?1"));
    st.Bind(1, facId);
    if (!st.Step())
        return std::nullopt;
    site.call = st.GetText(0).trimmed();
    if (site.call.isEmpty())
        site.call = QStringLiteral("NoCall");
    site.freq = st.GetDouble(1);
    return site;
}

// Takes the lowest free number, so with _1 and _3 present it returns _2. Nothing is created here:
// the sheet must be written before the next request for the same call sign, or both get the same
// path.
QString NIFFreeSheetPath(const QString& folder, const QString& call)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(call + QLatin1Char('_') + QString::number(n) + QStringLiteral(".csv"));
        if (!QFile::exists(path))
            return path;
    }
}

void WriteNIFStationSheet(const QString& path, const NIFStationSite& site, const NIFSums& sums,
                          const AmNifStationList& stations)
{
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString());
    const QString eol = QStringLiteral("\r\n");
    QString text;
    // The AM tables keep each system's site in NAD 27, and the study is made there.
    text += QStringLiteral("Latitude (NAD 27): ") + Dms(site.lat, 'N', 'S') + eol;
    text += QStringLiteral("Lonitude (NAD 27): ") + Dms(site.lon, 'E', 'W') + eol;
    text += QStringLiteral("Frequency: ") + NIFNumber(site.freq) + QStringLiteral("kHz") + eol;
    text += eol + eol;
    text += QStringLiteral("RSS50 = ") + NIFSumForm(sums.rss50) + eol;
    text += QStringLiteral("RSS25 = ") + NIFSumForm(sums.rss25) + eol;
    text += QStringLiteral("RSS00 = ") + NIFSumForm(sums.rss0) + eol;
    text += NIFSheetHeader() + eol;
    for (const AmNifStation_Type& s : stations)
        text += NIFSheetLine(s) + eol;
    f.write(text.toLatin1());
    if (!f.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

NIFDoAllOutcome NIFMakeAll(const QString& folder, const AmNifStationList& list, const QString& amDbPath,
                           const NIFSiteCalc& calc, const std::function<bool()>& cancelled)
{
    NIFDoAllOutcome out;
    // The list is copied: the calculation replaces the window's list as it goes.
    std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
    for (const AmNifStation_Type& s : list)
        if (!NIFDoAllSkips(s))
            chosen.emplace_back(s.Ant_ID, s.Fac_ID);
    for (const auto& [antId, facId] : chosen) {
        // Asked only between stations, so a calculation under way is finished first. An empty
        // function means the run cannot be cancelled.
        if (cancelled && cancelled()) {
            out.cancelled = true;
            break;
        }
        std::optional<NIFStationSite> site;
        {
            // The database is opened for each lookup and closed by the end of this block, so this
            // connection is not held during the calculation.
            db::Database amDb(amDbPath, db::OpenMode::ReadOnly);
            site = NIFLookupSite(amDb, antId, facId);
        }
        if (!site) {
            ++out.missing;
            continue;
        }
        const NIFSiteResult r = calc(site->lat, site->lon, site->freq);
        // A result without stations leaves no sheet and is not counted as missing.
        if (r.stations.empty())
            continue;
        const QString path = NIFFreeSheetPath(folder, site->call);
        WriteNIFStationSheet(path, *site, r.sums, r.stations);
        out.written << path;
    }
    return out;
}
