/*
 * Turns the panel's choices, the map window's choices and stored settings into SQL text, in two
 * stages. First DJC_BuildWhereClause takes the filter of the mode, and ForSqlite changes its
 * wildcards. Then BuildRecordSource writes the SELECT that reads tempdisplay with the user's
 * columns, range limit and order, while TableSortOrder names the column that order sorts by. No
 * result is kept between calls; the settings are asked for each time a text is built. The clause
 * builders append conditions that end in a connector and cut off the last one, so the exact
 * trailing blanks matter.
 */
#include "app/jobview/modStationQuery.h"

#include "app/allocation/modPanelState.h"
#include "app/core/FMRowClass.h"
#include "app/core/modGlobals.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"

#include <QRegularExpression>

#include <optional>

namespace stationquery {

using modPanelState::PanelList;
using modPanelState::PanelState;

namespace {

// Drops a trailing connector together with its blank, so n must fit the ending: 3 for "OR ", 4 for
// "AND ". Cutting 3 from "AND " would leave a stray "A" in the SQL.
void Cut(QString& s, int n) { s.chop(n); }

QString Setting(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, section, key, def);
}

// A settings value that must be a whole number (optional sign, digits,
// surrounding blanks); anything else has no value.
std::optional<int> WholeNumber(const QString& text)
{
    // At most nine digits match, so the largest value, 999999999, fits an int and toInt() cannot
    // overflow. A ten-digit text has no value, just like "20x" or an empty one.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d{1,9})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// A stored text that is the number 1 ("1", " 1", "+1", "1.0") switches an exclusion on; one that
// only begins with it ("1abc", "1,5") is no switch set.
bool SwitchOn(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() && r.value == 1.0;
}

// The station table's class exclusions, each over the row's class as every
// reader of FM rows gives it (fmrow::Class), so a translator recorded as
// class "D" is excluded as DX.
QString ClassPiece(int k)
{
    // The row number is the number in the setting ckExClass_<k>, so the order of the rows is part
    // of what is stored: moving a row would make a saved switch exclude another class. The second
    // entry is another spelling of the class, so k = 12 gives two conditions, one for 'DM' and one
    // for 'D'. k must lie in 0..12.
    static const char* const kClasses[13][2] = {{"C", nullptr},  {"C0", nullptr}, {"C1", nullptr}, {"C2", nullptr},
                                                {"C3", nullptr}, {"B", nullptr},  {"B1", nullptr}, {"A", nullptr},
                                                {"L1", nullptr}, {"L2", nullptr}, {"DX", nullptr}, {"DB", nullptr},
                                                {"DM", "D"}};
    QString piece;
    for (const char* cls : kClasses[k])
        if (cls)
            piece += QStringLiteral(" (%1 NOT LIKE '%2') AND").arg(fmrow::ClassSql(), QLatin1String(cls));
    return piece + QLatin1Char(' ');
}

// Two TV channels count as neighbours only within one band, so 6 and 7 are none, nor are 13 and
// 14. The caller must test for 0 itself, or two channels outside every band would compare as
// equal.
int Band(int chan)
{
    if (chan >= 2 && chan <= 6)
        return 1;
    if (chan >= 7 && chan <= 13)
        return 2;
    if (chan >= 14 && chan <= 69)
        return 3;
    return 0;  // outside every band: no neighbour lies in its band
}

}  // namespace

// Joins the channel part, the status group, the service test and the party join with AND. The
// channel part always ends in "AND ", so the status group can follow it directly. With AllFM the
// panel's channel, translator and LPFM choices are not read, but its status choices still count.
// adj holds the first, second and third adjacent pairs at 0..5 and the four gShowIFreq channels at
// 6..9.
QString BuildFMWhereClause(const PanelState& p, const MapChoices& map, const std::array<int, 10>& adj)
{
    QString s = QStringLiteral(" ");
    if (map.AllFM) {
        for (int n = 0; n < 3; ++n) {
            const QString ns = QString::number(n);
            if (!SwitchOn(Setting(QStringLiteral("ShowAllFM"), QStringLiteral("ckExChan_") + ns, QStringLiteral("0"))))
                continue;
            const auto lower = WholeNumber(Setting(QStringLiteral("ShowAllFM"), QStringLiteral("LowerChan_") + ns,
                                                   QStringLiteral("200")));
            const auto upper = WholeNumber(Setting(QStringLiteral("ShowAllFM"), QStringLiteral("UpperChan_") + ns,
                                                   QStringLiteral("220")));
            if (!lower || !upper)
                continue;  // a bound that is no channel number never reaches the SQL
            // Keeps what lies outside the bounds, and the bounds themselves go too: 200 and 220
            // drop channels 200 to 220 and leave 199 and 221. With the bounds the wrong way round,
            // say 220 and 200, every channel meets one of the two tests and nothing is dropped.
            s += QStringLiteral("(station_channel < ") + QString::number(*lower) + QStringLiteral(" OR ") +
                 QStringLiteral("station_channel > ") + QString::number(*upper) + QStringLiteral(") AND ");
        }
        for (int k = 0; k < 13; ++k)
            if (SwitchOn(Setting(QStringLiteral("ShowAllFM"), QStringLiteral("ckExClass_") + QString::number(k),
                                 QStringLiteral("0"))))
                s += ClassPiece(k);
    } else if (!p.gShowCoChan && !p.gShow1stAdj && !p.gShow2ndAdj && !p.gShow3rdAdj && !p.gShowIFreq) {
        // No relation chosen must give an empty list, not an unfiltered one. Channel 1 lies
        // outside the FM channels, 200 to 300, so no FM station matches.
        s += QStringLiteral("(station_channel=1) AND ");
    } else {
        s += QStringLiteral("( ");
        auto term = [&s](int c) { s += QStringLiteral("station_channel=") + QString::number(c) + QStringLiteral(" OR "); };
        if (p.gShowCoChan)
            term(map.JobChan);
        if (p.gShow1stAdj) {
            term(adj[0]);
            term(adj[1]);
        }
        if (p.gShow2ndAdj) {
            term(adj[2]);
            term(adj[3]);
        }
        if (p.gShow3rdAdj) {
            term(adj[4]);
            term(adj[5]);
        }
        if (p.gShowIFreq)
            for (int i = 6; i < 10; ++i)
                term(adj[static_cast<std::size_t>(i)]);
        // The channel list is still open here and ends in "OR ". With channel 250 alone and
        // translators off, "( station_channel=250 OR " becomes "( station_channel=250 ) AND (...
        // NOT LIKE 'DX') AND ". The bracket must close before the AND, which binds tighter than
        // OR; otherwise the class test would apply to the last channel only.
        if (!p.gShowXlators) {
            Cut(s, 3);
            s += QStringLiteral(") AND (") + fmrow::ClassSql() + QStringLiteral(" NOT LIKE 'DX') AND ");
        }
        if (!p.gShowLPFMs) {
            // An ending of "AND " means the translator test was added and the channel list is
            // already closed. Otherwise the list is still open and has to be closed here as well.
            if (s.endsWith(QLatin1String("AND "))) {
                Cut(s, 4);
            } else {
                Cut(s, 3);
                s += QStringLiteral(")");
            }
            s += QStringLiteral(" AND (") + fmrow::ClassSql() + QStringLiteral(" NOT LIKE 'L1') AND ");
            s += QStringLiteral(" (") + fmrow::ClassSql() + QStringLiteral(" NOT LIKE 'L2') AND ");
        }
        Cut(s, s.endsWith(QLatin1String("AND ")) ? 4 : 3);
        // A class test leaves a ")" at the end. Without one, when translators and LPFMs are both
        // shown, the channel list is still open and gets its bracket now.
        if (!s.trimmed().endsWith(QLatin1Char(')')))
            s += QStringLiteral(" ) ");
        s += QStringLiteral(" AND ");
    }
    s += QStringLiteral(" ( ");
    // This condition goes in whatever the panel says, so the group is never empty and the cut
    // after the statuses always finds an "OR ". With no status chosen, the group is this test
    // alone.
    s += QStringLiteral("border_code LIKE 'A' OR ");
    auto status = [&s](const char* pattern) {
        s += QStringLiteral("fm_dom_status LIKE '") + QString::fromLatin1(pattern) + QStringLiteral("' OR ");
    };
    if (p.gShowLI)
        status("LI*");
    if (p.gShowSTA)
        status("STA");
    if (p.gShowCP)
        status("CP*");
    if (p.gShowAP)
        status("AP*");
    if (p.gShowAD)
        status("AD*");
    if (p.gShowVA) {
        status("VA*");
        status("RS*");
    }
    if (p.gShowDE)
        status("DE*");
    Cut(s, 3);
    s += QStringLiteral(" ) ");
    s += QStringLiteral(" AND (asd_service NOT LIKE 'FS' OR app_service NOT LIKE 'FS') ");
    s += QStringLiteral(" AND party.party_id = fm_data.party_id ");
    return s;
}

// LbAffected2 chooses channels relative to the proposed one, LbAffected1 chooses statuses. Their
// row numbers index the two tables below, so tables and panel lists must stay in step. Choosing no
// channel relation gives an empty list, but choosing no status leaves the statuses unfiltered.
QString BuildTVWhereClause(const PanelState& p, const MapChoices& map)
{
    static const int kOffsets[9][2] = {{0, 0}, {1, -1}, {2, -2}, {3, -3}, {4, -4}, {7, -7}, {8, -8}, {14, 0}, {15, 0}};
    static const std::vector<std::vector<const char*>> kPatterns = {
        {"'LI*'", "'OPE*'"}, {"'CP*'", "'GRA*'"}, {"'AP*'"}, {"'STA'", "'BDS*'"}, {"'AD*'", "'RS*'", "'PRO*'"},
        {},                  {"'DE*'"},           {"'VAC*'"}, {"''"},           {}};
    bool anyRelation = false;
    bool anyStatus = false;
    for (int r = 0; r < 9; ++r)
        anyRelation = anyRelation || p.rowSelected(PanelList::LbAffected2, r);
    for (int r = 0; r < 10; ++r)
        anyStatus = anyStatus || p.rowSelected(PanelList::LbAffected1, r);

    QString s = QStringLiteral(" ");
    QString group;
    if (anyRelation) {
        const int chan = map.JobChan;
        const int band = Band(chan);
        for (int r = 0; r < 9; ++r) {
            if (!p.rowSelected(PanelList::LbAffected2, r))
                continue;
            const int up = chan + kOffsets[r][0];
            const bool hasDown = r != 0 && kOffsets[r][1] != 0;
            // -1000 stands for "no second channel": row 0 would name the proposed channel twice,
            // and rows 7 and 8 look upward only. Channel 7 with row 1 gives 8 and 6, and 6 is
            // dropped because it lies in another band; channel 20 with row 7 gives 34 alone.
            for (int c : {up, hasDown ? chan + kOffsets[r][1] : -1000}) {
                if (c == -1000 || band == 0 || Band(c) != band)
                    continue;
                group += QStringLiteral("a.station_channel=") + QString::number(c) + QStringLiteral(" OR ");
            }
        }
    }
    if (!group.isEmpty()) {
        group.chop(3);
        s += QStringLiteral("(") + group + QStringLiteral(")") + QStringLiteral(" AND ");
    } else {
        // No relation chosen, or none of the chosen neighbours lies in the
        // proposed channel's band: an empty list, as with no relation.
        s += QStringLiteral("(a.station_channel=1) AND ");
    }
    QString statuses;
    if (anyStatus) {
        for (int r : {0, 1, 2, 3, 4, 6, 7, 8}) {
            if (!p.rowSelected(PanelList::LbAffected1, r))
                continue;
            for (const char* pat : kPatterns[static_cast<std::size_t>(r)])
                statuses += QStringLiteral(" t.tv_dom_status LIKE ") + QString::fromLatin1(pat) + QStringLiteral(" OR ");
        }
    }
    // Both branches must leave the text without a trailing AND, because the join appended last
    // brings its own. The cut of 4 relies on the channel part above ending in "AND " in either of
    // its forms.
    if (!statuses.isEmpty()) {
        statuses.chop(3);
        s += QStringLiteral("(") + statuses + QStringLiteral(" ) ");
    } else {
        // "Allocation" and "ALL Records" add no pattern: every status passes.
        Cut(s, 4);
    }
    s += QStringLiteral(" AND t.application_id = a.application_id");
    return s;
}

// The default columns must match the ORDER BY defaults in BuildRecordSource, so change the two
// together.
SortOrder TableSortOrder(int mode, const MapChoices& map)
{
    const QString order = map.Orderby.trimmed();
    if (order.isEmpty())
        return {mode == ModeAM   ? QStringLiteral("target_distance")
                : mode == ModeTV ? QStringLiteral("D2A_clearance")
                                 : QStringLiteral("target_clearance_207"),
                true};
    // "<field> asc" or "<field> desc"; a bare field sorts ascending.
    const qsizetype blank = order.lastIndexOf(QLatin1Char(' '));
    const QString last = blank > 0 ? order.mid(blank + 1) : QString();
    const bool desc = last.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    const bool asc = last.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0;
    // "target_distance desc" gives the field target_distance, descending. A last word that is
    // neither asc nor desc is taken as part of the field, so a name with a blank in it stays
    // whole.
    return {(desc || asc) ? order.left(blank).trimmed() : order, !desc};
}

QString DJC_BuildWhereClause(int mode, const PanelState& panel, const MapChoices& map,
                             const std::array<int, 10>& adjChannels)
{
    if (mode == ModeTV)
        return BuildTVWhereClause(panel, map);
    if (mode == ModeAM)
        return QString();
    return BuildFMWhereClause(panel, map, adjChannels);
}

QString ForSqlite(const QString& clause)
{
    // Only the wildcards of the patterns quoted above: every "*" here stands
    // inside a LIKE pattern.
    QString out = clause;
    // The whole clause is changed, so a later condition that used "*" to multiply would be altered
    // too.
    out.replace(QLatin1Char('*'), QLatin1Char('%'));
    return out;
}

QString BuildRecordSource(int mode, bool OdrBy, const std::vector<DispField_Type>& fields, int MapRange,
                          const MapChoices& map)
{
    QString list;
    auto append = [&list](const DispField_Type& f) {
        list += f.FieldName + QStringLiteral(" AS [") + f.Caption + QStringLiteral("], ");
    };
    // Collects the shown columns by DispOrdr, repeating passes until one finds nothing. Orders 1,
    // 0, 2 take the second field in the first pass, then the first and third in the next. This
    // needs the shown orders to run 0, 1, 2 and on without gap or repeat, as Make() numbers them.
    int k = 0;
    for (bool took = true; took;) {
        took = false;
        for (const auto& f : fields) {
            if (f.Disp && f.DispOrdr == k) {
                append(f);
                ++k;
                took = true;
            }
        }
    }
    for (const auto& f : fields)
        if (!f.Disp)
            append(f);
    // Each appended column leaves a comma, so the keys also close the list properly. They are read
    // under their own names even if the user hides their columns.
    list += mode == ModeAM ? QStringLiteral("facility_id, ant_sys_id, application_id") : QStringLiteral("application_id");

    QString s = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM tempdisplay ");
    const QString range = QString::number(MapRange);
    // In AM a range of 0 or less means no limit. TV and FM write a WHERE whatever the range, which
    // is why the Service test can simply be added with AND.
    if (mode == ModeAM) {
        if (MapRange > 0)
            s += QStringLiteral(" WHERE target_distance <= ") + range;
    } else if (mode == ModeTV) {
        if (map.AllTV)
            s += SwitchOn(Setting(QStringLiteral("ShowAllTV"), QStringLiteral("ckAffect"), QStringLiteral("1")))
                     ? QStringLiteral(" WHERE target_distance <= ") + range
                     : QStringLiteral(" WHERE target_distance <= 300");
        else
            s += QStringLiteral(" WHERE D2A_clearance <= ") + range;
    } else {
        if (map.AllFM)
            s += SwitchOn(Setting(QStringLiteral("ShowAllFM"), QStringLiteral("ckAffect"), QStringLiteral("1")))
                     ? QStringLiteral(" WHERE target_distance <= ") + range
                     : QStringLiteral(" WHERE target_distance <= 350");
        else
            s += QStringLiteral(" WHERE target_clearance_207 <= ") + range;
        if (!map.AMon)
            s += QStringLiteral(" AND Service <> 'AM'");
    }
    if (OdrBy) {
        if (!map.Orderby.isEmpty())
            s += QStringLiteral(" ORDER BY ") + map.Orderby + QStringLiteral(";");
        else if (mode == ModeAM)
            s += QStringLiteral(" ORDER BY target_distance;");
        else if (mode == ModeTV)
            s += QStringLiteral(" ORDER BY D2A_clearance;");
        else
            s += QStringLiteral(" ORDER BY target_clearance_207;");
    }
    return s;
}

// The id enters the text as digits made from a long, so it needs no quoting; the same holds for
// the augmentation statement.
QString BuildAMTowerRecordSource(long id)
{
    return QStringLiteral("SELECT elec_hgt_deg AS [Elect Ht], field_ratio AS [Field Ratio], orientation_deg AS [Orientation], ") +
           QStringLiteral("phasing_deg AS [Phasing], rad_hgt_deg AS [Radiator Ht], spacing_deg AS [Spacing], ") +
           QStringLiteral("topload_a AS [Parameter A], topload_b AS [Parameter B], topload_c AS [Parameter C], topload_d AS [Parameter D], ") +
           QStringLiteral("tower_num AS [Tower Number], tower_ref_switch AS [Reference Switch], topload_apparent_hgt AS [Topload Apparent Ht] ") +
           QStringLiteral("FROM am_towers WHERE ant_sys_id = ") + QString::number(id) +
           QStringLiteral(" ORDER BY tower_num ASC;");
}

QString BuildAMAugRecordSource(long id)
{
    return QStringLiteral("SELECT aug_id AS [Augment ID], azimuth_deg AS [Azimuth], span_deg AS [Span], ") +
           QStringLiteral("radiation_aug AS [Radiation] ") + QStringLiteral("FROM am_augs WHERE ant_sys_id = ") +
           QString::number(id) + QStringLiteral(" ORDER BY azimuth_deg ASC;");
}

}  // namespace stationquery
