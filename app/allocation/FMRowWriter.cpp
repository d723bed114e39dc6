#include "app/allocation/FMRowWriter.h"

#include "app/allocation/StationRecords.h"
#include "app/core/modLookupTables.h"
#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <QVariant>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace stationlist {
namespace {

// The record fields FMStationToDBRec writes, by the name of their column.
enum Field : int {
    kApplicationId, kFacCallsign, kLat, kLon, kLat27, kLon27, kCommCity, kCommState, kBorderCode,
    kStationChannel, kChannelText, kStationClass, kIntlClass, kRule215, kTargetDistance, kTargetBearing,
    kRadius207, kRadius215, kClearance207, kClearance215, kChanAdj, kClear207, kClear215, kOffsetUp,
    kOffsetRight, kService, kLatDms, kLonDms, kLat27Dms, kLon27Dms, kVertErp, kFacilityId, kAsdService,
    kHorizErp, kHaat, kFmDomStatus, kAdjacency, kPartyName, kFieldCount
};

const char* const kFieldColumns[kFieldCount] = {
    "application_id", "fac_callsign", "lat", "lon", "lat27", "lon27", "comm_city", "comm_state", "border_code",
    "station_channel", "channel_text", "station_class", "intl_class", "rule_73_215_req_ind", "target_distance",
    "target_bearing", "radius_207", "radius_215", "target_clearance_207", "target_clearance_215", "chan_adj",
    "clear_207", "clear_215", "offset_up", "offset_right", "service", "latdms", "londms", "lat27dms", "lon27dms",
    "vert_erp", "facility_id", "asd_service", "horiz_erp", "haat_horiz_rc_mtr", "fm_dom_status", "adjacency",
    "party_name"};

// The bytes a QString value set on a column is stored as; nullopt where it is
// stored as Null (as the statement binds a QVariant).
std::optional<std::string> Stored(const QString& text)
{
    const QVariant v(text);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

bool Ascii(const char* p, std::size_t n)
{
    return std::all_of(p, p + n, [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

FMRowWriter::FMRowWriter(db::Database& database, const QString& table) : database_(database), table_(table)
{
    const QStringList columns = database.Columns(table);
    if (columns.isEmpty())
        throw db::DbError(QStringLiteral("no such table: %1").arg(table), 1);
    fields_.assign(static_cast<std::size_t>(columns.size()), -1);
    // Each field goes to the column of its name, compared exactly and then
    // without case, the first such column winning, as the appender finds it.
    for (int f = 0; f < kFieldCount; ++f) {
        const QString name = QLatin1String(kFieldColumns[f]);
        auto at = columns.indexOf(name);
        if (at < 0)
            at = static_cast<decltype(at)>(std::find_if(columns.begin(), columns.end(),
                                                        [&](const QString& c) {
                                                            return c.compare(name, Qt::CaseInsensitive) == 0;
                                                        }) -
                                           columns.begin());
        if (at >= columns.size()) {
            usable_ = false;
            continue;
        }
        fields_[static_cast<std::size_t>(at)] = f;
    }
    QStringList names, marks;
    for (int i = 0; i < columns.size(); ++i) {
        names << db::Database::QuoteIdentifier(columns.at(i));
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    columnList_ = names.join(QStringLiteral(", "));
    insert_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                                         .arg(db::Database::QuoteIdentifier(table), columnList_,
                                              marks.join(QStringLiteral(", ")))));
    for (int n = -1; n <= 19; ++n)
        classText_[static_cast<std::size_t>(n + 1)] = Stored(FMClassName(n));
    for (int c = 200; c <= 300; ++c)
        channelText_[static_cast<std::size_t>(c - 200)] = Stored(ChannelText(c));
}

namespace {

// A text as SetText stores it: plain ASCII as it stands, other bytes through
// QString (a malformed sequence replaced as the appender's copy replaces it).
// The view points into the text itself or into `held`.
std::string_view StoredBytes(const char* text, std::size_t size, QByteArray& held)
{
    if (Ascii(text, size))
        return {text, size};
    held = QString::fromUtf8(text, static_cast<qsizetype>(size)).toUtf8();
    return {held.constData(), static_cast<std::size_t>(held.size())};
}

// Binds the values to the insert as they come.
struct BindSink {
    db::Statement& st;
    QByteArray held;
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st.handle()))), rc, st.Sql());
    }
    void Int(int p, std::int64_t v) { check(sqlite3_bind_int64(st.handle(), p, v)); }
    void Double(int p, double v) { check(sqlite3_bind_double(st.handle(), p, v)); }
    void Null(int p) { check(sqlite3_bind_null(st.handle(), p)); }
    void Text(int p, const char* text, std::size_t size)
    {
        const std::string_view bytes = StoredBytes(text, size, held);
        // The record outlives the step that reads an ASCII text; a converted
        // one is copied.
        check(sqlite3_bind_text64(st.handle(), p, bytes.data(), static_cast<sqlite3_uint64>(bytes.size()),
                                  bytes.data() == text ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8));
    }
};

// Appends the values to a row image: a tag byte, then the value's bytes.
struct EncodeSink {
    std::string& out;
    QByteArray held;
    template <class T>
    void raw(const T& v)
    {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void Int(int, std::int64_t v)
    {
        out.push_back('i');
        raw(v);
    }
    void Double(int, double v)
    {
        out.push_back('d');
        raw(v);
    }
    void Null(int) { out.push_back('n'); }
    void Text(int, const char* text, std::size_t size)
    {
        const std::string_view bytes = StoredBytes(text, size, held);
        out.push_back('t');
        raw(static_cast<std::uint64_t>(bytes.size()));
        out.append(bytes);
    }
};

template <class T>
T Take(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

}  // namespace

FMRowWriter::PositionTexts FMRowWriter::TextsOf(double lat, double lon, double lat27, double lon27)
{
    return {LatText(lat), LonText(lon), LatText(lat27), LonText(lon27)};
}

template <class Sink>
void FMRowWriter::putValues(const FMStation_Type& s, Sink& sink, const PositionTexts& positions)
{
    // channel_text is set only for a channel other than 0.
    const std::optional<std::string>* channelText = nullptr;
    if (s.station_channel >= 200 && s.station_channel <= 300) {
        channelText = &channelText_[static_cast<std::size_t>(s.station_channel - 200)];
    } else if (s.station_channel != 0) {
        scratch_ = Stored(ChannelText(s.station_channel));
        channelText = &scratch_;
    }
    const auto text = [&](int p, const std::string& t) { sink.Text(p, t.data(), t.size()); };
    // A value made once (a class or channel text): Null when there is none.
    const auto stored = [&](int p, const std::optional<std::string>* v) {
        if (!v || !*v)
            sink.Null(p);
        else
            text(p, **v);
    };
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        switch (fields_[i]) {
        case kApplicationId: sink.Int(p, s.application_id); break;
        case kFacCallsign: text(p, s.fac_callsign); break;
        case kLat: sink.Double(p, s.lat); break;
        case kLon: sink.Double(p, s.lon); break;
        case kLat27: sink.Double(p, s.lat27); break;
        case kLon27: sink.Double(p, s.lon27); break;
        case kCommCity: text(p, s.comm_city); break;
        case kCommState: text(p, s.comm_state); break;
        case kBorderCode: text(p, s.border_code); break;
        case kStationChannel: sink.Int(p, s.station_channel); break;
        case kChannelText: stored(p, channelText); break;
        case kStationClass: stored(p, &classText_[static_cast<std::size_t>(s.station_class_num + 1)]); break;
        case kIntlClass: stored(p, &classText_[static_cast<std::size_t>(s.intl_class_num + 1)]); break;
        case kRule215: text(p, s.rule_73_215_req_ind); break;
        case kTargetDistance: sink.Double(p, s.target_distance); break;
        case kTargetBearing: sink.Int(p, s.target_bearing); break;
        case kRadius207: sink.Double(p, s.radius_207); break;
        case kRadius215: sink.Double(p, s.radius_215); break;
        case kClearance207: sink.Double(p, s.target_clearance_207); break;
        case kClearance215: sink.Double(p, s.target_clearance_215); break;
        case kChanAdj: sink.Int(p, s.chan_adj); break;
        case kClear207: sink.Int(p, s.clear_207); break;
        case kClear215: sink.Int(p, s.clear_215); break;
        case kOffsetUp: sink.Double(p, s.offset_up); break;
        case kOffsetRight: sink.Double(p, s.offset_right); break;
        case kService: text(p, s.service); break;
        case kLatDms: text(p, positions[0]); break;
        case kLonDms: text(p, positions[1]); break;
        case kLat27Dms: text(p, positions[2]); break;
        case kLon27Dms: text(p, positions[3]); break;
        case kVertErp: sink.Double(p, static_cast<double>(s.vert_erp)); break;
        case kFacilityId: sink.Int(p, s.facility_id); break;
        case kAsdService: text(p, s.asd_service); break;
        case kHorizErp: sink.Double(p, static_cast<double>(s.horiz_erp)); break;
        case kHaat: sink.Double(p, static_cast<double>(s.haat_horiz_rc_mtr)); break;
        case kFmDomStatus: text(p, s.fm_dom_status); break;
        case kAdjacency: text(p, s.adjacency); break;
        case kPartyName: text(p, s.party_name); break;
        default: sink.Null(p); break;  // a column no field writes
        }
    }
}

bool FMRowWriter::Write(const FMStation_Type& s)
{
    if (!Accepts(s))
        return false;
    insert_->Reset();
    BindSink sink{*insert_, {}};
    positions_ = TextsOf(s.lat, s.lon, s.lat27, s.lon27);
    putValues(s, sink, positions_);
    insert_->Execute();
    return true;
}

bool FMRowWriter::Encode(const FMStation_Type& s, std::string& image, const PositionTexts* texts)
{
    if (!Accepts(s))
        return false;
    EncodeSink sink{image, {}};
    if (!texts) {
        positions_ = TextsOf(s.lat, s.lon, s.lat27, s.lon27);
        texts = &positions_;
    }
    putValues(s, sink, *texts);
    return true;
}

void FMRowWriter::WriteEncoded(const char*& p)
{
    insert_->Reset();
    BindSink sink{*insert_, {}};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        switch (*p++) {
        case 'i': sink.Int(position, Take<std::int64_t>(p)); break;
        case 'd': sink.Double(position, Take<double>(p)); break;
        case 't': {
            const auto size = static_cast<std::size_t>(Take<std::uint64_t>(p));
            // Already as stored (plain ASCII or converted): bound in place,
            // the image outliving the step.
            sink.check(sqlite3_bind_text64(insert_->handle(), position, p, static_cast<sqlite3_uint64>(size),
                                           SQLITE_STATIC, SQLITE_UTF8));
            p += size;
            break;
        }
        default: sink.Null(position); break;
        }
    }
    insert_->Execute();
}

namespace {

// The rows of one WriteEncodedRows call, as the table-valued function below
// reads them.
struct FMEncodedRowRun {
    std::size_t columns = 0;
    const std::function<const char*()>* next = nullptr;
};

constexpr const char* kFMRowRunModule = "orbalyx_fm_encoded_rows";
constexpr const char* kFMRowRunPointer = "orbalyx-fm-encoded-row-run";
// Columns the function offers (a list has fewer); the one after them takes
// the run.
constexpr int kFMRowRunColumns = 64;

struct FMRowRunCursor {
    sqlite3_vtab_cursor base{};
    const FMEncodedRowRun* run = nullptr;
    std::size_t row = 0;
    const char* image = nullptr;  // the current row's; nullptr past the last
    std::array<const char*, kFMRowRunColumns> values{};  // each value's tag in the current row
};

// Moves `p` past one value of a row image.
void FMRowRunSkipValue(const char*& p)
{
    switch (*p++) {
    case 'i': p += sizeof(std::int64_t); break;
    case 'd': p += sizeof(double); break;
    case 't': {
        const auto size = static_cast<std::size_t>(Take<std::uint64_t>(p));
        p += size;
        break;
    }
    default: break;
    }
}

// Finds where each value of the row at `p` starts.
void FMRowRunDecode(FMRowRunCursor& c, const char* p)
{
    for (std::size_t i = 0; i < c.run->columns; ++i) {
        c.values[i] = p;
        FMRowRunSkipValue(p);
    }
}

int FMRowRunConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** vtab, char**)
{
    std::string schema = "CREATE TABLE x(";
    for (int i = 0; i < kFMRowRunColumns; ++i)
        schema.append(1, 'c').append(std::to_string(i)).append(", ");
    schema += "run HIDDEN)";
    const int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK)
        return rc;
    auto* v = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!v)
        return SQLITE_NOMEM;
    *v = sqlite3_vtab{};
    *vtab = v;
    return SQLITE_OK;
}

int FMRowRunDisconnect(sqlite3_vtab* vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// Only a scan given its run can be made.
int FMRowRunBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& k = info->aConstraint[i];
        if (k.iColumn == kFMRowRunColumns && k.op == SQLITE_INDEX_CONSTRAINT_EQ && k.usable) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1.0;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int FMRowRunOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    auto* c = static_cast<FMRowRunCursor*>(sqlite3_malloc(sizeof(FMRowRunCursor)));
    if (!c)
        return SQLITE_NOMEM;
    new (c) FMRowRunCursor();
    *cursor = &c->base;
    return SQLITE_OK;
}

int FMRowRunClose(sqlite3_vtab_cursor* cursor)
{
    sqlite3_free(cursor);
    return SQLITE_OK;
}

int FMRowRunFilter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv)
{
    auto& c = *reinterpret_cast<FMRowRunCursor*>(cursor);
    c.run = argc == 1 ? static_cast<const FMEncodedRowRun*>(sqlite3_value_pointer(argv[0], kFMRowRunPointer))
                      : nullptr;
    c.row = 0;
    c.image = c.run ? (*c.run->next)() : nullptr;
    if (c.image)
        FMRowRunDecode(c, c.image);
    return SQLITE_OK;
}

int FMRowRunNext(sqlite3_vtab_cursor* cursor)
{
    auto& c = *reinterpret_cast<FMRowRunCursor*>(cursor);
    ++c.row;
    c.image = (*c.run->next)();
    if (c.image)
        FMRowRunDecode(c, c.image);
    return SQLITE_OK;
}

int FMRowRunEof(sqlite3_vtab_cursor* cursor)
{
    const auto& c = *reinterpret_cast<FMRowRunCursor*>(cursor);
    return c.image == nullptr;
}

int FMRowRunColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column)
{
    const auto& c = *reinterpret_cast<FMRowRunCursor*>(cursor);
    if (column < 0 || static_cast<std::size_t>(column) >= c.run->columns) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const char* p = c.values[static_cast<std::size_t>(column)];
    switch (*p++) {
    case 'i': sqlite3_result_int64(ctx, Take<std::int64_t>(p)); break;
    case 'd': sqlite3_result_double(ctx, Take<double>(p)); break;
    case 't': {
        // The image outlives the statement: the text is stored from it as it stands.
        const auto size = Take<std::uint64_t>(p);
        sqlite3_result_text64(ctx, p, static_cast<sqlite3_uint64>(size), SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    default: sqlite3_result_null(ctx); break;
    }
    return SQLITE_OK;
}

int FMRowRunRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<FMRowRunCursor*>(cursor)->row);
    return SQLITE_OK;
}

// Eponymous only: used as a table-valued function, never created.
const sqlite3_module kFMRowRunModuleDef = [] {
    sqlite3_module m{};
    m.xConnect = FMRowRunConnect;
    m.xBestIndex = FMRowRunBestIndex;
    m.xDisconnect = FMRowRunDisconnect;
    m.xOpen = FMRowRunOpen;
    m.xClose = FMRowRunClose;
    m.xFilter = FMRowRunFilter;
    m.xNext = FMRowRunNext;
    m.xEof = FMRowRunEof;
    m.xColumn = FMRowRunColumn;
    m.xRowid = FMRowRunRowid;
    return m;
}();

}  // namespace

std::optional<std::array<std::uint32_t, FMRowWriter::kMeasureValues>> FMRowWriter::MeasureOffsets(
    const char* image) const
{
    std::array<std::uint32_t, kMeasureValues> at{};
    std::array<bool, kMeasureValues> found{};
    const char* p = image;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        int m = -1;
        switch (fields_[i]) {
        case kTargetDistance: m = kMeasureDistance; break;
        case kTargetBearing: m = kMeasureBearing; break;
        case kOffsetUp: m = kMeasureUp; break;
        case kOffsetRight: m = kMeasureRight; break;
        case kClearance207: m = kMeasureClearance207; break;
        case kClearance215: m = kMeasureClearance215; break;
        case kClear207: m = kMeasureClear207; break;
        case kClear215: m = kMeasureClear215; break;
        default: break;
        }
        if (m >= 0) {
            const char tag = *p;
            if (tag != 'i' && tag != 'd')
                return std::nullopt;
            at[static_cast<std::size_t>(m)] = static_cast<std::uint32_t>(p + 1 - image);
            found[static_cast<std::size_t>(m)] = true;
        }
        FMRowRunSkipValue(p);
    }
    if (std::find(found.begin(), found.end(), false) != found.end())
        return std::nullopt;
    return at;
}

void FMRowWriter::Skip(const char*& p) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        FMRowRunSkipValue(p);
}

void FMRowWriter::WriteEncodedRows(const std::function<const char*()>& next)
{
    if (fields_.size() > static_cast<std::size_t>(kFMRowRunColumns)) {
        // More columns than the function offers: row by row.
        for (const char* p = next(); p; p = next())
            WriteEncoded(p);
        return;
    }
    if (!insertRows_) {
        sqlite3* db = database_.handle();
        const int rc = sqlite3_create_module_v2(db, kFMRowRunModule, &kFMRowRunModuleDef, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
        QStringList values;
        for (std::size_t i = 0; i < fields_.size(); ++i)
            values << QStringLiteral("c%1").arg(i);
        insertRows_.emplace(database_.Prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4(?1);")
                                                  .arg(db::Database::QuoteIdentifier(table_), columnList_,
                                                       values.join(QStringLiteral(", ")),
                                                       QLatin1String(kFMRowRunModule))));
    }
    const FMEncodedRowRun run{fields_.size(), &next};
    insertRows_->Reset();
    sqlite3_stmt* h = insertRows_->handle();
    const int rc = sqlite3_bind_pointer(h, 1, const_cast<FMEncodedRowRun*>(&run), kFMRowRunPointer, nullptr);
    if (rc != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(h))), rc, insertRows_->Sql());
    insertRows_->Execute();
    // The run lives on this call's stack: the statement keeps no pointer to it.
    sqlite3_bind_null(h, 1);
}

bool FMRowWriter::Accepts(const FMStation_Type& s) const
{
    return usable_ && s.station_class_num >= -1 && s.station_class_num <= 19 && s.intl_class_num >= -1 &&
           s.intl_class_num <= 19;
}

}  // namespace stationlist
