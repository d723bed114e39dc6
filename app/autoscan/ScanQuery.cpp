/*
 * Builds the conditions that pick the stations a channel search looks at, runs them on a temporary
 * copy of fm_data and turns the rows into FMStation_Type records. PrepareScanTable must run on the
 * connection before PrepareStations, which reads the table it makes. BuildWhere and StationFilter
 * share AppendFilter, so a search by channel and a search of all channels apply the same class,
 * status and service rules. Placeholders and values are appended together, because binding goes by
 * position.
 */
#include "app/autoscan/ScanQuery.h"

#include "app/allocation/JobCoordinates.h"
#include "app/allocation/modPanelState.h"
#include "app/core/FMRowClass.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"

#include <cmath>
#include <cstdlib>

namespace autoscan {

const GeoCalc& FlatEarth()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const GeoCalc geo(false);
    return geo;
}

StationChoices CopyPanelChoices()
{
    const auto& p = modPanelState::Panel();
    StationChoices c;
    c.Pri = p.gShowCoChan;
    c.First = p.gShow1stAdj;
    c.Second = p.gShow2ndAdj;
    c.Third = p.gShow3rdAdj;
    c.IFreq = p.gShowIFreq;
    c.LI = p.gShowLI;
    c.CP = p.gShowCP;
    c.AP = p.gShowAP;
    c.AD = p.gShowAD;
    c.VA = p.gShowVA;
    c.DE = p.gShowDE;
    c.ST = p.gShowSTA;
    return c;
}

// These three read the live panel, so unlike the copied choices a change made during a scan counts
// from the next call.
bool PanelXlators() { return modPanelState::Panel().gShowXlators; }
bool PanelLPFMs() { return modPanelState::Panel().gShowLPFMs; }
bool PanelTV6() { return modPanelState::Panel().gShowTV6; }

namespace {

void Cut(QString& s, int n) { s.chop(n); }

// Each term ends in "OR ", which AppendFilter relies on when it cuts three characters off the end.
void Status(Where& w, const char* pattern)
{
    w.text += QStringLiteral("fm_dom_status LIKE ? OR ");
    w.values << QString::fromLatin1(pattern);
}

}  // namespace

namespace {

void AppendFilter(Where& w, WhereDialect dialect, const StationChoices& c, bool xlators, bool lpfms)
{
    // The Contour dialect has no class filter, so xlators and lpfms have no effect there.
    if (dialect != WhereDialect::Contour) {
        if (!xlators)
            w.text += QStringLiteral(" (TRIM(fm_row_class) NOT LIKE 'DX') AND ");
        if (!lpfms) {
            w.text += QStringLiteral(" (TRIM(fm_row_class) NOT LIKE 'L1') AND ");
            w.text += QStringLiteral(" (TRIM(fm_row_class) NOT LIKE 'L2') AND ");
        }
    }

    // Rows with border code A pass whatever their status. This first term also keeps the bracket
    // valid when every status choice is off.
    w.text += QStringLiteral(" ( TRIM(border_code)='A' OR ");
    switch (dialect) {
    case WhereDialect::Separation:
        if (c.LI) Status(w, "LI%");
        if (c.CP) Status(w, "CP%");
        if (c.AP) Status(w, "AP%");
        if (c.ST) Status(w, "STA");
        if (c.AD) Status(w, "AD%");
        // The vacant choice brings in the RS statuses as well.
        if (c.VA) { Status(w, "VA%"); Status(w, "RS%"); }
        if (c.DE) Status(w, "DE%");
        break;
    case WhereDialect::Line:
        if (c.LI) Status(w, "LI%");
        // A vacant allotment reserved by the United Nations list always counts.
        w.text += QStringLiteral("(fm_dom_status LIKE ? AND fac_callsign LIKE ?) OR ");
        w.values << QStringLiteral("VA%") << QStringLiteral("U.N.");
        if (c.CP) Status(w, "CP%");
        if (c.ST) Status(w, "STA");
        if (c.AP) Status(w, "AP%");
        if (c.AD) Status(w, "AD%");
        if (c.VA) { Status(w, "VA%"); Status(w, "RS%"); }
        if (c.DE) Status(w, "DE%");
        break;
    case WhereDialect::Contour:
    case WhereDialect::Translator:
        if (c.LI) Status(w, "LI%");
        if (c.ST) Status(w, "STA");
        if (c.CP) Status(w, "CP%");
        if (c.AP) Status(w, "AP%");
        if (c.AD) Status(w, "AD%");
        if (c.VA) { Status(w, "VA%"); Status(w, "RS%"); }
        if (c.DE) Status(w, "DE%");
        break;
    }
    Cut(w.text, 3);
    w.text += QStringLiteral(" ) ");
    // A Null app_service fails these comparisons too, since in SQL a comparison with Null is not
    // true.
    w.text += QStringLiteral(" AND app_service <> 'FS' AND app_service <> 'FB' ");
}

}  // namespace

Where StationFilter(WhereDialect dialect, const StationChoices& c, bool xlators, bool lpfms)
{
    Where w;
    // A caller has to test for the empty text before PrepareStations, which would otherwise end
    // its SQL at WHERE.
    if (!(c.Pri || c.First || c.Second || c.Third || c.IFreq))
        return w;
    w.text = QStringLiteral(" ");
    AppendFilter(w, dialect, c, xlators, lpfms);
    return w;
}

Where BuildWhere(WhereDialect dialect, int p, const StationChoices& c, bool xlators, bool lpfms, int mode)
{
    Where w;
    w.text = QStringLiteral(" ");
    const bool anyRelation = c.Pri || c.First || c.Second || c.Third || c.IFreq;
    if (anyRelation) {
        w.text += QStringLiteral("( ");
        auto term = [&w](int channel) {
            w.text += QStringLiteral("station_channel=? OR ");
            w.values << channel;
        };
        if (c.Pri)
            term(p);
        if (c.First) {
            term(p + 1);
            term(p - 1);
        }
        if (c.Second) {
            term(p + 2);
            term(p - 2);
        }
        if (c.Third) {
            term(p + 3);
            term(p - 3);
        }
        // For channel 210 these are 263, 157, 264 and 156; numbers outside the FM band simply
        // match no station.
        if (c.IFreq) {
            term(p + 53);
            term(p - 53);
            term(p + 54);
            term(p - 54);
        }
        Cut(w.text, 3);
        w.text += QStringLiteral(" ) ");
        const QString below = QStringLiteral("(station_channel < 221) AND ");
        const QString above = QStringLiteral("(station_channel > 220) AND ");
        w.text += QStringLiteral(" AND ");
        // Separation and Translator ignore the mode. With mode 1 and channel 219, the
        // third-adjacent span 216 to 222 shrinks to 216 to 220.
        if (dialect == WhereDialect::Contour || dialect == WhereDialect::Line) {
            if (mode == 1)
                w.text += below;
            else if (mode == 2)
                w.text += above;
        }
    } else {
        // Channel 1 is no FM channel, so the condition stays valid SQL but selects no FM station.
        w.text += QStringLiteral("(station_channel=1) AND ");
    }

    AppendFilter(w, dialect, c, xlators, lpfms);
    return w;
}

QString ScanRowsSql(const QString& table)
{
    // Each row's class as every reader of FM rows gives it (a translator DX,
    // a booster DB), so the filters and the rows read agree.
    return QStringLiteral("SELECT application_id, fac_callsign, station_channel, lat, lon, ") + fmrow::ClassSql() +
           QStringLiteral(" AS fm_row_class, intl_class, border_code, fm_dom_status, app_service FROM ") + table;
}

void PrepareScanTable(db::Database& job)
{
    // The temp. and main. prefixes keep the drop and the index on the copy and the read on the job
    // file. Status and service are copied along because the conditions test them.
    job.Exec(QStringLiteral("DROP TABLE IF EXISTS temp.autoscan_fm;"
                            "CREATE TEMP TABLE autoscan_fm AS ") +
             ScanRowsSql(QStringLiteral("main.fm_data")) +
             QStringLiteral(";CREATE INDEX temp.autoscan_fm_chan ON autoscan_fm(station_channel);"));
}

db::Statement PrepareStations(db::Database& job, const QString& columns, const Where& where)
{
    db::Statement st = job.Prepare(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                                   QString::fromLatin1(kScanTable) + QStringLiteral(" WHERE ") + where.text);
    // SQLite numbers its parameters from 1, hence the increment before use.
    int i = 0;
    for (const QVariant& v : where.values)
        st.Bind(++i, v);
    return st;
}

QString HiddenMark()
{
    const QString& m = Globals().gHiddenMark;
    // An empty mark would be found in every call sign and hide all stations, so anything but a
    // single character falls back to the default, as does a plain "S".
    return m.size() == 1 && m != QLatin1String("S") ? m : QString(QChar(0x00A4));
}

bool SkipHiddenOrUnnamed(const QVariant& callsign)
{
    return callsign.isNull() || callsign.toString().contains(HiddenMark());
}

std::int16_t Relation(int p, int s)
{
    // The sign is dropped: for channel 210, both 207 and 213 give 3, 264 gives 4, and 214 gives
    // -1.
    const int d = std::abs(s - p);
    if (d <= 3)
        return static_cast<std::int16_t>(d);
    if (d == 53 || d == 54)
        return 4;
    return -1;
}

namespace {

// A number field as the searches read it: Null or a text that is no number
// is an error of the row, named after its column.
double Number(const QVariant& v, const char* name)
{
    if (v.isNull())
        throw ErrObject(94, std::string("Invalid use of Null (") + name + ")", "autoscan");
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text such as "nan" can convert successfully, so the finite test is needed besides ok.
    if (!ok || !std::isfinite(d))
        throw ErrObject(13, std::string("Type mismatch (") + name + ")", "autoscan");
    return d;
}

std::string TrimmedText(const QVariant& v) { return v.isNull() ? std::string() : v.toString().trimmed().toStdString(); }

}  // namespace

StationValues StationRowValues(db::Statement& st)
{
    // Columns are taken by position, so the query must have selected kStationColumns in that
    // order. The array lets one row be read again for another proposed channel.
    StationValues v;
    for (int i = 0; i < 8; ++i)
        v[static_cast<std::size_t>(i)] = st.GetValue(i);
    return v;
}

void ReadStationRow(db::Statement& st, int proposedChannel, FMStation_Type& s)
{
    ReadStationRow(StationRowValues(st), proposedChannel, s);
}

void ReadStationRow(const StationValues& v, int proposedChannel, FMStation_Type& s)
{
    // Clearing first keeps values of an earlier row out; if a later field throws, the record is
    // left partly filled.
    s = FMStation_Type{};
    s.service = "FM";
    // Only the id may be Null, giving 0; a Null channel, latitude or longitude throws.
    s.application_id = v[0].isNull() ? 0 : static_cast<std::int32_t>(Number(v[0], "application_id"));
    s.fac_callsign = TrimmedText(v[1]);
    const double chan = Number(v[2], "station_channel");
    // The range is tested before the cast, which would be undefined for a number that does not
    // fit. Halves then round to even by default, so 212.5 becomes 212.
    if (chan < -32768 || chan > 32767)
        throw ErrObject(6, "Overflow (station_channel)", "autoscan");
    s.station_channel = static_cast<std::int16_t>(std::nearbyint(chan));
    s.site = GeoPlace::Nad83(jobcoords::LatDegrees(Number(v[3], "lat")), jobcoords::LonDegrees(Number(v[4], "lon")));
    // The relation holds for this proposed channel only, and an unrelated row is still returned,
    // marked -1.
    s.chan_adj = Relation(proposedChannel, s.station_channel);
    s.station_class_num = ClassStrToNum(v[5].isNull() ? QString() : v[5].toString().trimmed());
    s.intl_class_num = ClassStrToNum(v[6].isNull() ? QString() : v[6].toString().trimmed());
    s.border_code = TrimmedText(v[7]);
}

}  // namespace autoscan
