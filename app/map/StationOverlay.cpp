#include "app/map/StationOverlay.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/modMapColors.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/core/StoredPower.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtils.h"
#include "app/draw/modCircle.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/map/SymbolStamps.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "platform/tools/ShownName.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MapOverlays {
namespace {

void Trap(const std::string& location)
{
    bool show = true;
    modErrorTrap::ErrTrap(location + ":0", show, std::current_exception());
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool HasMark(const QString& call, const QString& mark) { return !mark.isEmpty() && call.contains(mark); }
bool IsHidden(const QString& call) { return HasMark(call, Globals().gHiddenMark); }
bool IsHighlighted(const QString& call) { return HasMark(call, Globals().gHighlightMark); }
bool IsHidden(const std::string& callsign) { return IsHidden(Q(callsign)); }

bool IsFMService(const QString& s) { return s == QLatin1String("FM") || s == QLatin1String("ED"); }
bool IsTVService(const QString& s)
{
    return s == QLatin1String("TV") || s == QLatin1String("TX") || s == QLatin1String("DT") ||
           s == QLatin1String("CA");
}

// Rows of the TV map: the analog and digital TV services (codes beginning
// with "T" or "D") and the low-power digital stations ("LD").
bool IsTVMapService(const std::string& s)
{
    return s.rfind('T', 0) == 0 || s.rfind('D', 0) == 0 || s == "LD";
}

// Walks the table from its first row to its end; a row that fails is passed
// over and the walk goes on.
void ForEachRow(db::Cursor& table, const std::function<void()>& row)
{
    if (table.RecordCount() == 0)
        return;
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        try {
            row();
        } catch (...) {
        }
    }
}

// Colors/cAM. Both it and the map's background are white unless set, and
// white symbols on a white map are no symbols at all: on a screen where the
// two are equal the background's inverse is used, as the map's own lines do
// (the printer turns white to black by its own rule).
std::int32_t AMColor(const DrawSurface& target)
{
    const std::int32_t c = MapSettings::Color(QStringLiteral("cAM"), 16777215);
    if (!target.IsPrinter() && c == MapSettings::Color(QStringLiteral("cBackground"), 16777215))
        return modMapping::InvertColor(c);
    return c;
}

bool AMRowShown(const DrawSurface& target, double targetDistance)
{
    return MapState().AMon && targetDistance < std::abs(target.ScaleWidth()) + 5;
}

QString LabelText(const QString& call) { return StationLabelText(call); }
QString LabelText(const std::string& callsign) { return StationLabelText(Q(callsign)); }

// permittedOverlap: maplabels::PermittedOverlap(), read once per layer (a
// setting read checks the settings file).
// stamps: the layer's kept drawings, or none to draw every symbol afresh.
template <class Call>
void Symbol(const std::shared_ptr<DrawSurface>& target, double x, double y, double r, std::int32_t c,
            const Call& callsign, double permittedOverlap, SymbolStamps* stamps = nullptr)
{
    if (stamps)
        stamps->FillCircle(*target, x, y, r, c, vbDiagonalCross);
    else
        modCircle::DrawFillCircle(*target, x, y, r, c, vbDiagonalCross);
    if (!MapState().CallYes)
        return;
    target->ForeColor = c;
    MapTarget::PlaceLabelIfFree(target, LabelText(callsign), x - r, y - r, permittedOverlap);
}

// The colours of one layer's symbols, each read from the settings once: a
// setting read checks the settings file, and thousands of symbols share a
// handful of colours. A colour changed in between shows on the next redraw.
class StationColours {
public:
    StationColours(bool ccRange, std::int32_t flags) : ccRange_(ccRange), flags_(flags) {}

    std::int32_t Of(const FMStation_Type& s) { return Of(s.chan_adj, s.clear_207, s.clear_215); }
    // The same from the three values FMStationColor reads.
    std::int32_t Of(std::int16_t chanAdj, std::int16_t clear207, std::int16_t clear215)
    {
        // The code FMStationColor chooses by: channel relation or clearance.
        const int code = !ccRange_ ? chanAdj
                         : flags_ == 0 ? 0
                         : (flags_ == 2 || flags_ == 6) ? clear215
                                                        : clear207;
        for (const auto& [k, c] : known_)
            if (k == code)
                return c;
        FMStation_Type s;
        s.chan_adj = chanAdj;
        s.clear_207 = clear207;
        s.clear_215 = clear215;
        const std::int32_t c = FMStationColor(s, ccRange_, flags_);
        known_.emplace_back(code, c);
        return c;
    }

private:
    bool ccRange_;
    std::int32_t flags_;
    std::vector<std::pair<int, std::int32_t>> known_;
};

void SetUp(DrawSurface& target)
{
    target.DrawWidth = static_cast<int>(modUtils::GetLineWeight(target, 1));
    target.DrawMode = vbCopyPen;
    target.FontTransparent = true;
}

bool Inside(double x, double y, double w, double h) { return std::abs(x) < w / 2 && std::abs(y) < h / 2; }
bool RingReaches(double x, double y, double r, double w, double h)
{
    return std::abs(x) - r < w / 2 && std::abs(y) - r < h / 2;
}

// Line width times 1.5, halves to even, for a highlighted station.
void Widen(DrawSurface& target, const QString& callsign)
{
    if (IsHighlighted(callsign))
        target.DrawWidth = static_cast<int>(std::nearbyint(target.DrawWidth * 1.5));
}

// The separation ring of a row that reads, under the chosen rule, when it
// reaches into the window: its radius and its clearance colour.
struct Ring {
    double r = 0;
    std::int32_t clearColour = 0;
};
std::optional<Ring> RingInWindow(const FMStationMark& s, bool rule215, double w, double h)
{
    if (s.kind == FMStationMark::Unreadable)
        return std::nullopt;
    const double r = rule215 ? s.radius215 : s.radius207;
    if (!RingReaches(s.x, s.y, r, w, h))
        return std::nullopt;
    return Ring{r, modMapColors::ColorForClearance(rule215 ? s.clear215 : s.clear207)};
}

bool SeparationChosen(std::int32_t flags)
{
    return (flags & (modPanelState::kAnalysis207 | modPanelState::kAnalysis215)) != 0;
}

// TV separation groups: column of the table, fill colour (-1 not filled).
struct TVGroup {
    int column = -1;
    std::int32_t fill = -1;
};
TVGroup GroupOf(const std::string& service)
{
    static const char* analog[] = {"TA", "TB", "TV", "TX", "CA"};
    static const char* digital[] = {"DC", "DD", "DM", "DR", "DT", "LD"};
    for (const char* s : analog)
        if (service == s)
            return {1, 16711935};
    for (const char* s : digital)
        if (service == s)
            return {0, 16711680};
    return {};
}

double TVSeparation(const TVStation_Type& s, const TVGroup& g)
{
    if (g.column < 0)
        return 0;
    const int diff = std::abs(s.station_channel - JobChan());
    if (diff >= 16)
        return 0;
    return modMinSep::LookupTVMinSep(g.column, static_cast<std::int16_t>(diff));
}

// The ring layers' target: reset, copy pen; answers the "Min Sep" line
// weight of the target's kind.
int RingSetUp(DrawSurface& t)
{
    maplabels::SetPBoxDefault(t);
    t.DrawMode = vbCopyPen;
    return MapSettings::LineWeight(t, 8);
}

}  // namespace

QString StationLabelText(const QString& call)
{
    QString t = call.trimmed();
    if (IsHighlighted(call))
        t = t.mid(1);
    return ListedName(t);
}

std::int32_t FMStationColor(const FMStation_Type& s, bool ccRange, std::int32_t flags)
{
    if (!ccRange)
        return modMapColors::ColorForAdjacency(s.chan_adj);
    if (flags == 0)
        return modMapColors::ColorForClearance(0);
    if (flags == 2 || flags == 6)
        return modMapColors::ColorForClearance(s.clear_215);
    return modMapColors::ColorForClearance(s.clear_207);
}

namespace {

// What the full station reader (stationlist::DBRecToFMStation) checks of each
// column of a row: a required value is not Null, a number converts, a whole
// number lies in its type's range. A row that fails any check is a row the
// full reader refuses, so the layers' reader makes the same checks on every
// column it requires, in the same way, and reads the values of only the few
// columns the layers draw from: the rest of a station record is never built.
enum class Check : std::uint8_t { None, Text, Real, Int16, Int32, Power };
struct Column {
    const char* name;
    Check check;
};
constexpr Column kColumns[] = {
    {"party_name", Check::None},          {"application_id", Check::Int32},
    {"fac_callsign", Check::Text},        {"lat", Check::Real},
    {"lon", Check::Real},                 {"lat27", Check::Real},
    {"lon27", Check::Real},               {"comm_city", Check::Text},
    {"comm_state", Check::Text},          {"border_code", Check::Text},
    {"station_channel", Check::Int16},    {"station_class", Check::Text},
    {"intl_class", Check::Text},          {"rule_73_215_req_ind", Check::Text},
    {"target_distance", Check::Real},     {"target_bearing", Check::Int16},
    {"radius_207", Check::Real},          {"radius_215", Check::Real},
    {"target_clearance_207", Check::Real}, {"target_clearance_215", Check::Real},
    {"chan_adj", Check::Int16},           {"clear_207", Check::Int16},
    {"clear_215", Check::Int16},          {"service", Check::Text},
    {"offset_up", Check::Real},           {"offset_right", Check::Real},
    {"horiz_erp", Check::Power},          {"vert_erp", Check::Power},
    {"facility_id", Check::Int32},        {"asd_service", Check::Text},
    {"haat_horiz_rc_mtr", Check::Real},   {"fm_dom_status", Check::Text},
    {"adjacency", Check::Text},
};
constexpr std::size_t kColumnCount = std::size(kColumns);
// The place in kColumns of a column the layers keep a value of.
constexpr std::size_t PlaceOf(std::string_view name)
{
    for (std::size_t k = 0; k < kColumnCount; ++k)
        if (name == kColumns[k].name)
            return k;
    throw "no such column";  // not a constant: the build stops
}
constexpr std::size_t kCall = PlaceOf("fac_callsign"), kTargetDistance = PlaceOf("target_distance"),
                      kRadius207 = PlaceOf("radius_207"), kRadius215 = PlaceOf("radius_215"),
                      kChanAdj = PlaceOf("chan_adj"), kClear207 = PlaceOf("clear_207"),
                      kClear215 = PlaceOf("clear_215"), kService = PlaceOf("service"),
                      kOffsetUp = PlaceOf("offset_up"), kOffsetRight = PlaceOf("offset_right");

// The value of a checked column of the current row, or nothing when the
// full reader would refuse the row over it.
std::optional<double> Checked(const QVariant& v, Check check)
{
    if (check == Check::None)
        return 0.0;
    // The kinds SQLite hands numbers in are taken as they are (an infinity
    // refused), as the full reader's stationlist::FieldNumber takes them;
    // anything else goes through it.
    const int type = v.typeId();
    double d = 0;
    if (type == QMetaType::Double) {
        d = *static_cast<const double*>(v.constData());
        if (!std::isfinite(d) && check != Check::Text)
            return std::nullopt;
    } else if (type == QMetaType::LongLong) {
        d = static_cast<double>(*static_cast<const qlonglong*>(v.constData()));
    } else {
        if (v.isNull())
            return std::nullopt;
        if (check == Check::Text)
            return 0.0;
        const textnumber::Reading r = stationlist::FieldNumber(v);
        if (!r.ok())
            return std::nullopt;
        d = r.value;
    }
    if (check == Check::Text)
        return 0.0;
    // A power no study can use costs the row, as it does in every station list.
    if (check == Check::Power && !storedpower::Fault(d).isEmpty())
        return std::nullopt;
    if (check == Check::Int16 || check == Check::Int32) {
        const double r = std::nearbyint(d);
        const double lo = check == Check::Int16 ? -32768.0 : -2147483648.0;
        const double hi = check == Check::Int16 ? 32767.0 : 2147483647.0;
        if (r < lo || r > hi)
            return std::nullopt;
        return r;
    }
    return d;
}

}  // namespace

FMStationMarks ReadFMStationMarks(db::Cursor& table, bool reduceRadii)
{
    FMStationMarks marks;
    marks.reserve(static_cast<std::size_t>(table.RecordCount()));
    // The first column of each name (compared without case, as the cursor
    // does); a name the table lacks makes every row unreadable.
    std::array<int, kColumnCount> at{};
    bool complete = true;
    const QStringList& names = table.FieldNames();
    for (std::size_t k = 0; k < kColumnCount; ++k) {
        const QLatin1String name(kColumns[k].name);
        at[k] = -1;
        for (int i = 0; i < names.size() && at[k] < 0; ++i)
            if (names.at(i).size() == name.size() && names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                at[k] = i;
        complete = complete && at[k] >= 0;
    }
    std::array<double, kColumnCount> value{};
    ForEachRow(table, [&] {
        marks.emplace_back();  // Unreadable until every column has passed
        if (!complete)
            return;
        for (std::size_t k = 0; k < kColumnCount; ++k) {
            if (kColumns[k].check == Check::None)
                continue;
            const auto v = Checked(table.FieldRef(at[k]), kColumns[k].check);
            if (!v)
                return;
            value[k] = *v;
        }
        const QString service = table.FieldRef(at[kService]).toString();
        FMStationMark& m = marks.back();
        m.x = value[kOffsetRight];
        m.y = value[kOffsetUp];
        m.targetDistance = value[kTargetDistance];
        m.radius207 = value[kRadius207];
        m.radius215 = value[kRadius215];
        m.call = table.FieldRef(at[kCall]).toString();
        m.chanAdj = static_cast<std::int16_t>(value[kChanAdj]);
        m.clear207 = static_cast<std::int16_t>(value[kClear207]);
        m.clear215 = static_cast<std::int16_t>(value[kClear215]);
        const bool am = service == QLatin1String("AM");
        if (!am && reduceRadii) {
            // The map option draws the rings 0.5 km inside the rule distance.
            m.radius207 = std::max(m.radius207 - 0.5, 0.0);
            m.radius215 = std::max(m.radius215 - 0.5, 0.0);
            m.clear207 = stationlist::ClearanceState(m.targetDistance - m.radius207);
            m.clear215 = stationlist::ClearanceState(m.targetDistance - m.radius215);
        }
        m.kind = IsFMService(service) ? FMStationMark::FM
                 : IsTVService(service) ? FMStationMark::TV
                 : am                   ? FMStationMark::AM
                                        : FMStationMark::Other;
    });
    return marks;
}

namespace {

// The state of a job database a read answered from: the database object,
// its connection, and SQLite's counters of the changes made through this
// connection (rows), by other connections (data_version) and to the tables'
// make-up (schema_version, which a dropped and remade empty table moves).
struct JobState {
    std::weak_ptr<db::Database> job;
    const void* handle = nullptr;
    sqlite3_int64 changes = 0;
    qint64 dataVersion = 0;
    qint64 schemaVersion = 0;

    static JobState Of(const std::shared_ptr<db::Database>& job)
    {
        JobState s;
        s.job = job;
        s.handle = job->handle();
        s.changes = sqlite3_total_changes64(job->handle());
        s.dataVersion = job->QueryValue(QStringLiteral("PRAGMA data_version;")).value_or(QVariant()).toLongLong();
        s.schemaVersion = job->QueryValue(QStringLiteral("PRAGMA schema_version;")).value_or(QVariant()).toLongLong();
        return s;
    }
    bool Same(const JobState& o, const std::shared_ptr<db::Database>& current) const
    {
        // The weak pointer holds its object's control block, so no other
        // database object can share it while it is kept.
        return !job.owner_before(o.job) && !o.job.owner_before(job) && job.lock() == current && handle == o.handle &&
               changes == o.changes && dataVersion == o.dataVersion && schemaVersion == o.schemaVersion;
    }
};

}  // namespace

std::shared_ptr<const FMStationMarks> JobFMStationMarks(const std::shared_ptr<db::Database>& job, const QString& sql,
                                                         bool reduceRadii)
{
    struct Kept {
        JobState state;
        QString sql;
        bool reduceRadii = false;
        std::shared_ptr<const FMStationMarks> marks;
    };
    thread_local Kept kept;
    const JobState now = JobState::Of(job);
    if (kept.marks && kept.sql == sql && kept.reduceRadii == reduceRadii && kept.state.Same(now, job))
        return kept.marks;
    kept = {};
    db::Cursor rows(*job, sql);
    auto marks = std::make_shared<const FMStationMarks>(ReadFMStationMarks(rows, reduceRadii));
    // Read again: the read itself must not count as a change.
    kept = {JobState::Of(job), sql, reduceRadii, marks};
    return marks;
}

void DrawStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double w, double h, double sff)
{
    try {
        maplabels::SetPBoxDefault(*target);
        switch (Globals().gProgramMode) {
        case 1:
            DrawAMStationCenter(target, table, w, h, sff);
            break;
        case 2:
            DrawTVStationCenter(target, table, w, h, sff);
            break;
        default:
            DrawFMStationCenter(target, table, w, h, sff);
            break;
        }
    } catch (...) {
        Trap("frmDispJobMap:Sub DrawStationCenter:");
    }
}

void DrawStationCenter(const std::shared_ptr<DrawSurface>& target, const FMStationMarks& rows, double w, double h,
                       double sff)
{
    try {
        maplabels::SetPBoxDefault(*target);
        DrawFMStationCenter(target, rows, w, h, sff);
    } catch (...) {
        Trap("frmDispJobMap:Sub DrawStationCenter:");
    }
}

void DrawFMStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double w, double h, double sff)
{
    try {
        DrawFMStationCenter(target, ReadFMStationMarks(table, stationlist::ReduceRadiiSetting()), w, h, sff);
    } catch (...) {
        Trap("frmDispJobMap:Sub DrawFMStationCenter:");
    }
}

void DrawFMStationCenter(const std::shared_ptr<DrawSurface>& target, const FMStationMarks& marks, double w, double h,
                         double sff)
{
    try {
        DrawSurface& t = *target;
        SetUp(t);
        const bool ccRange = MapState().CCRange;
        const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
        const double permittedOverlap = maplabels::PermittedOverlap();
        StationColours colours(ccRange, flags);
        std::optional<std::int32_t> amColour;
        // The FM map is repainted at one view again and again.
        thread_local SymbolStamps stamps;
        // FM and educational stations first, so that their call signs win
        // over TV and AM call signs whatever the table order.
        for (int pass = 1; pass <= 3; ++pass) {
            for (const FMStationMark& m : marks) {
                try {
                    const double x = m.x, y = m.y;
                    if (m.kind == FMStationMark::Unreadable || !Inside(x, y, w, h))
                        continue;
                    std::int32_t c = 0;
                    double r = 0.4 * sff;
                    if (pass == 1) {
                        if (m.kind != FMStationMark::FM || IsHidden(m.call))
                            continue;
                        c = colours.Of(m.chanAdj, m.clear207, m.clear215);
                        r = 0.5 * sff;
                    } else if (pass == 2) {
                        if (m.kind != FMStationMark::TV)
                            continue;
                        c = colours.Of(m.chanAdj, m.clear207, m.clear215);
                    } else {
                        if (m.kind != FMStationMark::AM || !AMRowShown(t, m.targetDistance))
                            continue;
                        if (!amColour)
                            amColour = AMColor(t);
                        c = *amColour;
                    }
                    c = MapSettings::PrintColor(t, c);
                    if (pass == 3)
                        t.ForeColor = c;
                    Symbol(target, x, y, r, c, m.call, permittedOverlap, &stamps);
                } catch (...) {
                }
            }
        }
    } catch (...) {
        Trap("frmDispJobMap:Sub DrawFMStationCenter:");
    }
}

void DrawTVStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double w, double h, double sff)
{
    try {
        SetUp(*target);
        const double permittedOverlap = maplabels::PermittedOverlap();
        ForEachRow(table, [&] {
            TVStation_Type s;
            stationlist::DBRecToTVStation(table, s);
            if (!Inside(s.offset_right, s.offset_up, w, h))
                return;
            if (!IsTVMapService(s.vsd_service) || IsHidden(s.fac_callsign))
                return;
            Symbol(target, s.offset_right, s.offset_up, 0.5 * sff, MapSettings::PrintColor(*target, 255),
                   s.fac_callsign, permittedOverlap);
        });
    } catch (...) {
        Trap("frmDispJobMap:Sub DrawTVStationCenter:");
    }
}

void DrawAMStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double w, double h, double sff)
{
    try {
        SetUp(*target);
        const double permittedOverlap = maplabels::PermittedOverlap();
        const float hw = static_cast<float>(w) / 2, hh = static_cast<float>(h) / 2;
        ForEachRow(table, [&] {
            // The symbol needs the call sign and the place only. The whole-record
            // reader refuses a row with any empty column, and the FCC's tables leave
            // bad_data_switch and the RMS values empty for most systems: every AM
            // symbol, the job's own among them, would be left off the map.
            const QVariant call = table.Field(QStringLiteral("fac_callsign"));
            const QVariant right = table.Field(QStringLiteral("offset_right"));
            const QVariant up = table.Field(QStringLiteral("offset_up"));
            if (call.isNull() || right.isNull() || up.isNull())
                return;
            const std::string callsign = call.toString().trimmed().toStdString();
            const float x = static_cast<float>(right.toDouble()), y = static_cast<float>(up.toDouble());
            if (!(std::abs(x) < hw && std::abs(y) < hh) || IsHidden(callsign))
                return;
            Symbol(target, x, y, 0.5 * sff, MapSettings::PrintColor(*target, 65280), callsign, permittedOverlap);
        });
    } catch (...) {
        Trap("frmDispJobMap:Sub DrawAMStationCenter:");
    }
}

void DrawStationCircle(DrawSurface& t, db::Cursor& table, double w, double h)
{
    try {
        // Nothing is read without a separation analysis to draw.
        if (!SeparationChosen(modPanelState::Panel().gAnalysisFlags)) {
            RingSetUp(t);
            return;
        }
        DrawStationCircle(t, ReadFMStationMarks(table, stationlist::ReduceRadiiSetting()), w, h);
    } catch (...) {
        Trap("frmDispJobMap:DrawStationCircle:");
    }
}

void DrawStationCircle(DrawSurface& t, const FMStationMarks& marks, double w, double h)
{
    try {
        const int weight = RingSetUp(t);
        const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
        if (!SeparationChosen(flags))
            return;
        const bool rule215 = (flags & modPanelState::kAnalysis215) != 0;
        const bool ccRange = MapState().CCRange;
        for (const FMStationMark& s : marks) {
            try {
                t.DrawWidth = weight;
                const auto ring = RingInWindow(s, rule215, w, h);
                if (!ring)
                    continue;
                const double r = ring->r, x = s.x, y = s.y;
                const std::int32_t cc = ring->clearColour;
                std::int32_t c = 0;
                if (s.kind == FMStationMark::FM) {
                    if (IsHidden(s.call))
                        continue;
                    c = ccRange ? cc : modMapColors::ColorForAdjacency(s.chanAdj);
                } else if (s.kind == FMStationMark::AM) {
                    if (!AMRowShown(t, s.targetDistance))
                        continue;
                    c = AMColor(t);
                } else if (s.kind == FMStationMark::TV) {
                    c = ccRange ? cc : modMapColors::ColorForAdjacency(s.chanAdj);
                } else {
                    continue;
                }
                c = MapSettings::PrintColor(t, c);
                Widen(t, s.call);
                modCircle::DrawCircle(t, x, y, r, c);
            } catch (...) {
            }
        }
    } catch (...) {
        Trap("frmDispJobMap:DrawStationCircle:");
    }
}

void DrawTVStationCircle(DrawSurface& t, db::Cursor& table, double w, double h)
{
    try {
        const int weight = RingSetUp(t);
        ForEachRow(table, [&] {
            t.DrawWidth = weight;
            TVStation_Type s;
            stationlist::DBRecToTVStation(table, s);
            const double r = TVSeparation(s, GroupOf(s.vsd_service));
            if (!RingReaches(s.offset_right, s.offset_up, r, w, h))
                return;
            const std::int32_t c = MapSettings::PrintColor(t, 255);
            Widen(t, Q(s.fac_callsign));
            modCircle::DrawCircle(t, s.offset_right, s.offset_up, r, c);
        });
    } catch (...) {
        Trap("frmDispJobMap:DrawTVStationCircle:");
    }
}

void DrawStationFill(DrawSurface& t, db::Cursor& table, double w, double h)
{
    try {
        if (!SeparationChosen(modPanelState::Panel().gAnalysisFlags)) {
            DrawStationFill(t, FMStationMarks{}, w, h);
            return;
        }
        DrawStationFill(t, ReadFMStationMarks(table, stationlist::ReduceRadiiSetting()), w, h);
    } catch (...) {
        Trap("frmDispJobMap:DrawStationFill:");
    }
}

void DrawStationFill(DrawSurface& t, const FMStationMarks& marks, double w, double h)
{
    try {
        maplabels::SetPBoxDefault(t);
        t.DrawMode = vbCopyPen;
        t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 1));
        const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
        if (!SeparationChosen(flags))
            return;
        const bool rule215 = flags == 2 || flags == 6;
        const bool ccRange = MapState().CCRange;
        for (const FMStationMark& s : marks) {
            try {
                const auto ring = RingInWindow(s, rule215, w, h);
                if (!ring)
                    continue;
                const double r = ring->r, x = s.x, y = s.y;
                const std::int32_t cc = ring->clearColour;
                if (s.kind == FMStationMark::FM || s.kind == FMStationMark::TV) {
                    if (s.kind == FMStationMark::FM && IsHidden(s.call))
                        continue;
                    std::int32_t c = ccRange ? cc : modMapColors::ColorForAdjacency(s.chanAdj);
                    c = MapSettings::PrintColor(t, c);
                    modCircle::DrawFillCircle(t, x, y, r, modUtils::DimColor(c), vbDiagonalCross);
                } else if (s.kind == FMStationMark::AM) {
                    if (!AMRowShown(t, s.targetDistance))
                        continue;
                    if (IsHighlighted(s.call))
                        t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 3));
                    modCircle::DrawCircle(t, x, y, r, MapSettings::PrintColor(t, AMColor(t)));
                    t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 1));
                }
            } catch (...) {
            }
        }
    } catch (...) {
        Trap("frmDispJobMap:DrawStationFill:");
    }
}

void DrawTVStationFill(DrawSurface& t, db::Cursor& table, double w, double h)
{
    try {
        maplabels::SetPBoxDefault(t);
        t.DrawMode = vbCopyPen;
        ForEachRow(table, [&] {
            TVStation_Type s;
            stationlist::DBRecToTVStation(table, s);
            const TVGroup g = GroupOf(s.vsd_service);
            if (g.column < 0)
                return;
            const double r = TVSeparation(s, g);
            if (!RingReaches(s.offset_right, s.offset_up, r, w, h))
                return;
            const std::int32_t c = MapSettings::PrintColor(t, g.fill);
            modCircle::DrawFillCircle(t, s.offset_right, s.offset_up, r, modUtils::DimColor(c), vbDiagonalCross);
        });
    } catch (...) {
        Trap("frmDispJobMap:DrawTVStationFill:");
    }
}

}  // namespace MapOverlays
