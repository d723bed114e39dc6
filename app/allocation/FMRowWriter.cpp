#include "app/allocation/FMRowWriter.h"

#include "app/allocation/StationRecords.h"
#include "app/core/modLookupTables.h"
#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <QVariant>

#include <algorithm>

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

FMRowWriter::FMRowWriter(db::Database& database, const QString& table)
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
    insert_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                                         .arg(db::Database::QuoteIdentifier(table), names.join(QStringLiteral(", ")),
                                              marks.join(QStringLiteral(", ")))));
    for (int n = -1; n <= 19; ++n)
        classText_[static_cast<std::size_t>(n + 1)] = Stored(FMClassName(n));
    for (int c = 200; c <= 300; ++c)
        channelText_[static_cast<std::size_t>(c - 200)] = Stored(ChannelText(c));
}

// A text as SetText stores it: plain ASCII as it stands, other bytes through
// QString (a malformed sequence replaced as the appender's copy replaces it).
void FMRowWriter::bindText(int position, const char* text, std::size_t size)
{
    sqlite3_stmt* h = insert_->handle();
    int rc = SQLITE_OK;
    if (Ascii(text, size)) {
        // The record outlives the step that reads the text.
        rc = sqlite3_bind_text64(h, position, text, static_cast<sqlite3_uint64>(size), SQLITE_STATIC, SQLITE_UTF8);
    } else {
        const QByteArray utf8 = QString::fromUtf8(text, static_cast<qsizetype>(size)).toUtf8();
        rc = sqlite3_bind_text64(h, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(h))), rc, insert_->Sql());
}

void FMRowWriter::bindText(int position, const std::string& text) { bindText(position, text.data(), text.size()); }

// A value made once (a class or channel text): Null when there is none.
int FMRowWriter::bindStored(int position, const std::optional<std::string>* value)
{
    if (!value || !*value)
        return sqlite3_bind_null(insert_->handle(), position);
    bindText(position, **value);
    return SQLITE_OK;
}

bool FMRowWriter::Write(const FMStation_Type& s)
{
    if (!usable_ || s.station_class_num < -1 || s.station_class_num > 19 || s.intl_class_num < -1 ||
        s.intl_class_num > 19)
        return false;
    positions_[0] = LatText(s.lat);
    positions_[1] = LonText(s.lon);
    positions_[2] = LatText(s.lat27);
    positions_[3] = LonText(s.lon27);
    // channel_text is set only for a channel other than 0.
    const std::optional<std::string>* channelText = nullptr;
    if (s.station_channel >= 200 && s.station_channel <= 300) {
        channelText = &channelText_[static_cast<std::size_t>(s.station_channel - 200)];
    } else if (s.station_channel != 0) {
        scratch_ = Stored(ChannelText(s.station_channel));
        channelText = &scratch_;
    }

    sqlite3_stmt* h = insert_->handle();
    insert_->Reset();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        switch (fields_[i]) {
        case kApplicationId: rc = sqlite3_bind_int(h, p, s.application_id); break;
        case kFacCallsign: bindText(p, s.fac_callsign); break;
        case kLat: rc = sqlite3_bind_double(h, p, s.lat); break;
        case kLon: rc = sqlite3_bind_double(h, p, s.lon); break;
        case kLat27: rc = sqlite3_bind_double(h, p, s.lat27); break;
        case kLon27: rc = sqlite3_bind_double(h, p, s.lon27); break;
        case kCommCity: bindText(p, s.comm_city); break;
        case kCommState: bindText(p, s.comm_state); break;
        case kBorderCode: bindText(p, s.border_code); break;
        case kStationChannel: rc = sqlite3_bind_int(h, p, s.station_channel); break;
        case kChannelText: rc = bindStored(p, channelText); break;
        case kStationClass: rc = bindStored(p, &classText_[static_cast<std::size_t>(s.station_class_num + 1)]); break;
        case kIntlClass: rc = bindStored(p, &classText_[static_cast<std::size_t>(s.intl_class_num + 1)]); break;
        case kRule215: bindText(p, s.rule_73_215_req_ind); break;
        case kTargetDistance: rc = sqlite3_bind_double(h, p, s.target_distance); break;
        case kTargetBearing: rc = sqlite3_bind_int(h, p, s.target_bearing); break;
        case kRadius207: rc = sqlite3_bind_double(h, p, s.radius_207); break;
        case kRadius215: rc = sqlite3_bind_double(h, p, s.radius_215); break;
        case kClearance207: rc = sqlite3_bind_double(h, p, s.target_clearance_207); break;
        case kClearance215: rc = sqlite3_bind_double(h, p, s.target_clearance_215); break;
        case kChanAdj: rc = sqlite3_bind_int(h, p, s.chan_adj); break;
        case kClear207: rc = sqlite3_bind_int(h, p, s.clear_207); break;
        case kClear215: rc = sqlite3_bind_int(h, p, s.clear_215); break;
        case kOffsetUp: rc = sqlite3_bind_double(h, p, s.offset_up); break;
        case kOffsetRight: rc = sqlite3_bind_double(h, p, s.offset_right); break;
        case kService: bindText(p, s.service); break;
        case kLatDms: bindText(p, positions_[0]); break;
        case kLonDms: bindText(p, positions_[1]); break;
        case kLat27Dms: bindText(p, positions_[2]); break;
        case kLon27Dms: bindText(p, positions_[3]); break;
        case kVertErp: rc = sqlite3_bind_double(h, p, static_cast<double>(s.vert_erp)); break;
        case kFacilityId: rc = sqlite3_bind_int(h, p, s.facility_id); break;
        case kAsdService: bindText(p, s.asd_service); break;
        case kHorizErp: rc = sqlite3_bind_double(h, p, static_cast<double>(s.horiz_erp)); break;
        case kHaat: rc = sqlite3_bind_double(h, p, static_cast<double>(s.haat_horiz_rc_mtr)); break;
        case kFmDomStatus: bindText(p, s.fm_dom_status); break;
        case kAdjacency: bindText(p, s.adjacency); break;
        case kPartyName: bindText(p, s.party_name); break;
        default: rc = sqlite3_bind_null(h, p); break;  // a column no field writes
        }
        if (rc != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(h))), rc, insert_->Sql());
    }
    insert_->Execute();
    return true;
}

}  // namespace stationlist
