/*
 * Draws the contours of stations near a proposed translator channel into a new map group.
 * TranslatorStudy drives the work: it names and adds the group, searches the job database for
 * neighbours by channel and distance, then reads each one's full record from the master database.
 * ContourFromRow turns that record into a contour description according to the station's rule
 * number, and the host computes the distances and receives the result. Stations whose power cannot
 * be used are logged and set aside, and those left without an ERP are not drawn. Positions are
 * converted from the stored units as they are read.
 */
#include "app/allocation/ModInHouseTools.h"
#include "app/allocation/ContourLevels.h"

#include "app/allocation/JobCoordinates.h"
#include "app/core/FMRowClass.h"
#include "app/core/StoredPower.h"
#include "app/core/modErrorTrap.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>
#include <cstdlib>

namespace ModInHouseTools {

std::vector<float> TranslatorStudyHost::GetAntPat(const QString& patternFile, std::int32_t patternNumber)
{
    // The reader gets 360 values preset to 1.0; readPattern below takes a first value of -1 as a
    // failed read.
    std::vector<float> values(360, 1.0f);
    modPropagation::GetAntPat(patternFile, patternNumber, values);
    return values;
}

std::optional<int> QualifyingDistance(const QString& c, int relation)
{
    // The distances are km by channel relation: co-channel, first adjacent, then second and third
    // together. Class B at relation 1 gives 223; L1 at relation 2 holds -1 and gives nullopt.
    struct Row {
        const char* cls;
        int k0, k1, k23;  // -1: never
    };
    static const Row rows[] = {
        {"B", 269, 223, 126}, {"B1", 241, 193, 108}, {"C", 239, 193, 117}, {"C0", 239, 193, 117},
        {"C1", 239, 193, 117}, {"C2", 230, 184, 108}, {"C3", 221, 175, 99}, {"A", 206, 160, 84},
        {"L1", 164, 118, -1},  {"DX", 173, 127, 51},
    };
    for (const auto& r : rows) {
        // The comparison is exact, so a class in lower case or with blanks around it matches no
        // row, and a station of such a class is left out of the search.
        if (c != QLatin1String(r.cls))
            continue;
        const int k = relation == 0 ? r.k0 : relation == 1 ? r.k1 : (relation == 2 || relation == 3) ? r.k23 : -1;
        if (k < 0)
            return std::nullopt;
        return k;
    }
    return std::nullopt;
}

// Results are appended to `found` as rows are read, so if the query throws midway the caller still
// has the earlier ones. Applications (AP) count only for classes L1 and DX, while licences,
// permits and STA count for any class.
void FindTranslatorNeighbours(db::Database& job, int chan, double rangeKm, double centreLat, double centreLon,
                              std::vector<TranslatorNeighbour>& found)
{
    // A translator's class is DX by its service, whatever power class its row records.
    db::Statement st = job.Prepare(
        QStringLiteral("SELECT application_id, lat, lon, station_channel, %1 FROM fm_data WHERE "
                       "(app_service LIKE 'FX' OR app_service LIKE 'FL' OR app_service LIKE 'FM') AND "
                       "(fm_dom_status LIKE 'LI%' OR fm_dom_status LIKE 'CP%' OR fm_dom_status LIKE 'STA' OR "
                       "(fm_dom_status LIKE 'AP%' AND %1 LIKE 'L1') OR "
                       "(fm_dom_status LIKE 'AP%' AND %1 LIKE 'DX')) AND "
                       "station_channel BETWEEN ?1 AND ?2;")
            .arg(fmrow::ClassSql()));
    // Limiting the query to three channels either side keeps the relation within 0..3, the range
    // QualifyingDistance covers.
    st.BindAll(chan - 3, chan + 3);
    while (st.Step()) {
        TranslatorNeighbour n;
        n.relation = std::abs(chan - st.GetInt(3));
        // Stored positive west; the centre, like GeoCalc, is east positive.
        const double lat = jobcoords::LatDegrees(st.GetDouble(1));
        const double lon = jobcoords::LonDegrees(st.GetDouble(2));
        double north = 0, west = 0;
        n.distanceKm = GeoCalc::Instance().LatLonToKm(lat, lon, centreLat, centreLon, north, west);
        n.stationClass = st.IsNull(4) ? QString() : st.GetText(4).trimmed();
        const auto k = QualifyingDistance(n.stationClass, n.relation);
        // The limit is the map range plus the class distance: with a range of 50 km, a co-channel
        // class A station must be nearer than 50 + 206 = 256 km. Written as a negated "less than",
        // the test also drops a distance that is not a number.
        if (!k || !(n.distanceKm < rangeKm + *k))
            continue;
        n.applicationId = static_cast<std::int32_t>(st.GetInt64(0));
        found.push_back(std::move(n));
    }
}

std::vector<std::int32_t> GetTranslatorShortKeys(db::Database& job, int chan, int mapRangeKm, double centreLat,
                                                 double centreLon)
{
    std::vector<TranslatorNeighbour> found;
    try {
        FindTranslatorNeighbours(job, chan, mapRangeKm, centreLat, centreLon, found);
    } catch (const std::exception&) {
        // A failing search keeps what it found; the study goes on with it.
    }
    std::vector<std::int32_t> keys;
    for (const TranslatorNeighbour& n : found)
        keys.push_back(n.applicationId);
    // A lone -1 stands for "no neighbours", so the list is never empty and the caller may look at
    // front().
    if (keys.empty())
        keys.push_back(-1);
    return keys;
}

namespace {

bool SettingOn(const QString& v)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    // The setting is read as a number and rounded: "1" and "1.2" are on, while "2", "true" and
    // empty text are off.
    return ok && std::nearbyint(d) == 1.0;
}

int SettingInt(const QString& v, int def)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    // Text that is not a number gives the default; a fraction is rounded, not cut, so "2.7" gives
    // 3.
    return ok ? static_cast<int>(std::nearbyint(d)) : def;
}

// The largest usable ERP of the row; a power no study can use gives 0 and
// its field, value and why in `fault`.
double MaxErp(db::Statement& row, QString& fault)
{
    double m = 0;
    for (const char* col : {"max_horiz_erp", "horiz_erp", "vert_erp"}) {
        const int c = row.FindColumn(QLatin1String(col));
        if (c < 0)
            continue;
        const QVariant stored = row.GetValue(c);
        // One unusable field spoils the whole row: 0 is returned even if an earlier column held a
        // good power, and `fault` tells this apart from a row that simply has none.
        if (fault = storedpower::Named(QLatin1String(col), stored); !fault.isEmpty())
            return 0;
        // A field without a figure counts as 0, and since `m` starts at 0 the result is not
        // negative.
        m = std::max(m, storedpower::Figure(stored).value_or(0.0));
    }
    return m;
}

QString TextOf(db::Statement& row, const char* col)
{
    // A column absent from the query and a Null value are treated alike, as empty text here and as
    // 0 in NumberOf.
    const int c = row.FindColumn(QLatin1String(col));
    return (c < 0 || row.IsNull(c)) ? QString() : row.GetValue(c).toString();
}

double NumberOf(db::Statement& row, const char* col)
{
    const int c = row.FindColumn(QLatin1String(col));
    return (c < 0 || row.IsNull(c)) ? 0.0 : row.GetDouble(c);
}

}  // namespace

TranslatorContour ContourFromRow(db::Statement& row, std::int16_t rule, const ContourSettings& s,
                                 TranslatorStudyHost& host)
{
    TranslatorContour c;
    c.applicationId = static_cast<std::int32_t>(NumberOf(row, "application_id"));
    // Rule 0 is handled as rule 4, and the contour carries the 4 from here on.
    c.stationRule = rule == 0 ? std::int16_t{4} : rule;
    const int tres = SettingInt(s.conTRes, 1);
    // A setting of 0 becomes 1, as does one that is not a number.
    c.tres = static_cast<std::int16_t>(tres == 0 ? 1 : tres);
    c.lon = jobcoords::LonDegrees(NumberOf(row, "lon"));
    c.lat = jobcoords::LatDegrees(NumberOf(row, "lat"));
    // -1 is the ordinary value; 12 below marks a pattern that could not be read, and
    // TranslatorStudy sets 11 for an assumed ERP.
    c.visible = -1;
    // This is a computed column, so the query must supply it under this name. Without it the class
    // is empty and the level below comes out as 60 dBu.
    c.stationClass = TextOf(row, "fm_row_class").trimmed();
    c.chan = static_cast<std::int16_t>(NumberOf(row, "station_channel"));
    c.dBu = contourlevels::Protected(c.stationClass, c.chan);

    QString name;
    if (SettingOn(s.conIDName))
        name = TextOf(row, "fac_callsign").trimmed();
    // The underscore goes in only after an earlier part: channel 250 class A adds "_250A" to a
    // callsign, but gives "250A" when the callsign is off.
    if (SettingOn(s.conIDChan))
        name += (name.isEmpty() ? QString() : QStringLiteral("_")) + QString::number(c.chan) + c.stationClass;
    if (SettingOn(s.conIDStatus))
        name += (name.isEmpty() ? QString() : QStringLiteral("_")) + host.ApplicationStatus(c.applicationId);
    c.name = name;

    // More than 360 radials are cut to 360, which is also the default.
    c.numRads = static_cast<std::int16_t>(std::min(SettingInt(s.conNumRads, 360), 360));
    const QString patternFile = s.conPatternDatabase.trimmed().isEmpty() ? host.DefaultPatternFile() : s.conPatternDatabase;

    const QString antennaId = TextOf(row, "antenna_id").trimmed();
    auto readPattern = [&]() -> bool {
        // The antenna id must be a whole number. If it is not, the host is not asked and `apat`
        // stays as it was.
        bool ok = false;
        const qint64 n = antennaId.toLongLong(&ok);
        if (!ok)
            return false;
        c.apat = host.GetAntPat(patternFile, static_cast<std::int32_t>(n));
        return !c.apat.empty() && c.apat[0] != -1.f;
    };
    auto heightsAndMax = [&]() {
        c.antHaat = static_cast<float>(NumberOf(row, "haat_horiz_rc_mtr"));
        c.antAmsl = static_cast<float>(NumberOf(row, "rcamsl_horiz_mtr"));
        QString fault;
        // With a fault the ERP becomes 0 and the reason goes into unusablePower, which the caller
        // must test before it reads the 0 as "no ERP on record".
        c.mERP = static_cast<float>(MaxErp(row, fault));
        if (!fault.isEmpty())
            c.unusablePower = TextOf(row, "fac_callsign").trimmed() + QStringLiteral(": ") + fault;
    };
    const int r = c.stationRule;
    // These rules need a pattern whatever the length of the id; a failed read flags the contour
    // but does not stop it.
    if (r == 1 || r == 5) {
        c.ant = antennaId;
        if (!readPattern())
            c.visible = 12;
        c.antRot = static_cast<std::int16_t>(NumberOf(row, "ant_rotation"));
        heightsAndMax();
    } else if (r == 7 || r == 30 || r == 31) {
        c.ant = antennaId;
        // Here the length decides: "1234" is taken as omnidirectional, while "12345" must yield a
        // pattern or the contour is flagged with 12.
        if (antennaId.size() >= 5) {
            if (!readPattern())
                c.visible = 12;
            c.antRot = static_cast<std::int16_t>(NumberOf(row, "ant_rotation"));
        } else {
            c.ant = QStringLiteral("Omni");
        }
        heightsAndMax();
    } else if (r == 3 || r == 4 || r == 11 || r == 50 || r == 51) {
        c.ant = antennaId;
        // For these rules a failed read falls back to Omni without a flag. The length is tested
        // first, so a short id does not reach the host.
        if (antennaId.size() >= 5 && readPattern())
            c.antRot = static_cast<std::int16_t>(NumberOf(row, "ant_rotation"));
        else
            c.ant = QStringLiteral("Omni");
        heightsAndMax();
    } else if (r == 2 || r == 6 || r == 20) {
        c.ant = QStringLiteral("Omni");
        heightsAndMax();
    } else if (r == 21) {
        c.ant = QStringLiteral("Omni");
        heightsAndMax();
        // Must follow heightsAndMax, which would overwrite it. An unusable power found there still
        // sets the station aside, despite this fixed ERP.
        c.mERP = 0.01f;
    }
    // Every other rule (vacant, reserved, added and international allotments
    // and the like) gets no ERP, so it produces no contour.
    return c;
}

void ClassifyByChannel(TranslatorContour& c, int chan)
{
    const int d = std::abs(c.chan - chan);
    // Red sits in the lowest byte: (255, 165, 25) packs to 255 + 42240 + 1638400 = 1680895.
    auto rgb = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
    if (d == 0) {
        c.adjacency = QStringLiteral("CoCh");
        c.color = rgb(255, 165, 25);
    } else if (d == 1) {
        c.adjacency = QStringLiteral("1st");
        c.color = rgb(0, 255, 255);
    } else if (d == 2 || d == 3) {
        // Channels more than three apart match no branch and keep the adjacency and color the
        // caller set.
        c.adjacency = d == 2 ? QStringLiteral("2nd") : QStringLiteral("3rd");
        c.color = rgb(255, 0, 255);
    }
}

std::vector<int> TranslatorChannels(TranslatorButton button, int jobChan)
{
    std::vector<int> out;
    auto add = [&out](int ch) {
        // Drops channels off either end of the band; the single-channel buttons bypass this check
        // and return the job's channel as given.
        if (ch >= 201 && ch <= 300)
            out.push_back(ch);
    };
    switch (button) {
    case TranslatorButton::TX1:
    case TranslatorButton::Affected:
        out.push_back(jobChan);
        break;
    case TranslatorButton::TXAll: {
        // The job's channel picks the part of the band: 220 gives 201..220, and 221 gives
        // 221..300.
        const int first = jobChan < 221 ? 201 : 221, last = jobChan < 221 ? 220 : 300;
        for (int ch = first; ch <= last; ++ch) out.push_back(ch);
        break;
    }
    case TranslatorButton::TX3:
        for (int d = -3; d <= 3; ++d) add(jobChan + d);
        // For channel 202 the two loops give 201 to 205, then 255 and 256; the channels below 201
        // fall away.
        for (int d : {-54, -53, 53, 54}) add(jobChan + d);
        break;
    }
    return out;
}

QString NewGroupName(int chan, TranslatorStudyHost& host)
{
    // Tries Chan250_1, Chan250_2 and so on, and ends only when the host reports a name as not
    // taken.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Chan%1_%2").arg(chan).arg(n);
        if (!host.GroupExists(name))
            return name;
    }
}

QString TranslatorStudy(db::Database& job, db::Database& master, int chan, int mapRangeKm, double centreLat,
                        double centreLon, const ContourSettings& settings, TranslatorStudyHost& host)
{
    const QString group = NewGroupName(chan, host);
    // Added before the search, so the returned name stands for an existing group even when no
    // station is found.
    host.AddGroup(group);
    const auto keys = GetTranslatorShortKeys(job, chan, mapRangeKm, centreLat, centreLon);
    if (keys.front() == -1)
        return group;
    for (std::int32_t key : keys) {
        db::Statement row = master.Prepare(QStringLiteral("SELECT *, ") + fmrow::ClassSql() +
                                           QStringLiteral(" AS fm_row_class FROM fm_data WHERE application_id = ?1;"));
        row.Bind(1, static_cast<qint64>(key));
        if (!row.Step())
            continue;  // not in the master database: skipped without a message
        TranslatorContour c = ContourFromRow(row, host.StatusRule(key), settings, host);
        // Comes before the rule-20 step below, which would otherwise see the ERP of 0 and draw a
        // station with a faulty power at 0.1 kW.
        if (!c.unusablePower.isEmpty()) {
            modErrorTrap::WriteErrorLog("ModInHouseTools:TranslatorStudy: station left out: " +
                                        c.unusablePower.toStdString());
            host.SetAside(c.unusablePower);
            continue;
        }
        c.curve = 0;
        // Starting values, which ClassifyByChannel replaces for stations within three channels.
        c.adjacency = QStringLiteral("Unknown");
        c.color = 0;
        // A rule-20 station without an ERP is drawn for 0.1 kW (and flagged):
        // the ERP is set before the distances, so the contour is that of 0.1 kW.
        if (c.mERP == 0 && c.stationRule == 20) {
            c.visible = 11;
            c.mERP = 0.1f;
        }
        if (c.mERP > 0)
            host.ComputeDistances(c);
        // Rules that ContourFromRow gives no ERP end here without entering the group.
        if (c.mERP > 0) {
            ClassifyByChannel(c, chan);
            host.PutInGroup(group, c);
        }
        host.ProcessEvents();
    }
    return group;
}

}  // namespace ModInHouseTools
