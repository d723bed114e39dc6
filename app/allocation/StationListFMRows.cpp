/*
 * Makes a table row of each FM, channel 6 or AM station. FMListRule clears the record, reads the
 * source values, sets the site through FMListPlaces, measures it from the list's origin and then
 * works out radii and clearances, each step using the one before. RowStore encodes the finished
 * record as a row image, or keeps the record itself where encoding refuses it, and Store later
 * writes both kinds to the job. RemeasureImage instead patches the image of a kept row when only
 * the origin has moved. Values no row can be made from throw source::BadValue, which passes
 * through to the caller.
 */
#include "app/allocation/StationListFMRows.h"

#include <cmath>

#include "app/allocation/JobCoordinates.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modMinSep.h"
#include "app/core/FMRowClass.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modLookupTables.h"
#include "platform/tools/DatumShift.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <utility>

namespace modStationList::fmlist {

std::string Trimmed(std::string text)
{
    // A byte with the high bit set can be part of a UTF-8 white space of several bytes, such as
    // the no-break space, which a test byte by byte would miss.
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
        return QString::fromStdString(text).trimmed().toStdString();
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // base() turns the reverse position into the one just past the last character to keep. For a
    // text of spaces alone that is the beginning, so the first erase already empties it.
    const auto end = std::find_if_not(text.rbegin(), text.rend(), space).base();
    text.erase(end, text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    return text;
}

namespace {

// A job-table coordinate (1/14400 degree, longitude positive west) as decimal
// degrees east positive; one beyond the poles or the antimeridian is no
// place, and its row is set aside.
double PlaceDegrees(double units, const Row::Column& c, double limit, bool latitude)
{
    // A latitude of 612000 units is 612000 / 14400 = 42.5 degrees; a longitude of 1044000 units,
    // 72.5 degrees west, comes out as -72.5.
    const double deg = latitude ? jobcoords::LatDegrees(units) : jobcoords::LonDegrees(units);
    // The finite test is needed beside the limit because a NaN compares false with everything and
    // would pass. The limit itself is allowed: 1296000 units of latitude are exactly 90 degrees.
    if (!std::isfinite(deg) || std::fabs(deg) > limit)
        throw source::BadValue(c.name, QStringLiteral("'%1'").arg(units, 0, 'g', 12),
                               latitude ? QStringLiteral("is not a latitude (1/14400 degree, -90 to 90)")
                                        : QStringLiteral("is not a longitude (1/14400 degree, -180 to 180)"),
                               6);
    return deg;
}

// A station's site in an FM job's tables: NAD 83, where the job's builder
// moved every site from the station database's NAD 27.
GeoPlace JobTableSite(double latUnits, const Row::Column& lat, double lonUnits, const Row::Column& lon)
{
    return GeoPlace::Nad83(PlaceDegrees(latUnits, lat, 90.0, true), PlaceDegrees(lonUnits, lon, 180.0, false));
}

}  // namespace

// The names are those of the FM query's select list in FMListQueries, so a column added here has
// to be selected there as well.
FMColumns::FMColumns(const Row& r)
    : application_id(r.Find(QStringLiteral("application_id"))),
      station_channel(r.Find(QStringLiteral("station_channel"))),
      station_class(r.Find(QStringLiteral("station_class"))),
      haat_horiz_rc_mtr(r.Find(QStringLiteral("haat_horiz_rc_mtr"))),
      intl_class(r.Find(QStringLiteral("intl_class"))),
      lat(r.Find(QStringLiteral("lat"))),
      lon(r.Find(QStringLiteral("lon"))),
      fac_callsign(r.Find(QStringLiteral("fac_callsign"))),
      rule_73_215_req_ind(r.Find(QStringLiteral("rule_73_215_req_ind"))),
      comm_city(r.Find(QStringLiteral("comm_city"))),
      comm_state(r.Find(QStringLiteral("comm_state"))),
      border_code(r.Find(QStringLiteral("border_code"))),
      horiz_erp(r.Find(QStringLiteral("horiz_erp"))),
      vert_erp(r.Find(QStringLiteral("vert_erp"))),
      max_horiz_erp(r.Find(QStringLiteral("max_horiz_erp"))),
      facility_id(r.Find(QStringLiteral("facility_id"))),
      asd_service(r.Find(QStringLiteral("asd_service"))),
      app_service(r.Find(QStringLiteral("app_service"))),
      fm_dom_status(r.Find(QStringLiteral("fm_dom_status"))),
      party_name(r.Find(QStringLiteral("party_name")))
{
}

std::string FMClassText(const FMSourceValues& row, const FMColumns& c, bool classCStarRule)
{
    std::string cls = fmrow::Class(QString::fromStdString(row.NoNull(c.station_class)),
                                   QString::fromStdString(row.NoNull(c.app_service)))
                          .toStdString();
    // Only an exact "C" is put to the height test; the other classes pass through unchanged.
    if (classCStarRule && cls == "C") {
        // A class C station without a recorded height stays C: an unknown
        // height is no reason to lower its protection.
        const auto haat = row.OptDouble(c.haat_horiz_rc_mtr);
        // The comparison is strict: 451.0 m stays "C" and 450.9 m becomes "C*".
        if (haat && *haat < kClassCMinHaat_m)
            cls = "C*";
    }
    return cls;
}

RelationTexts::RelationTexts()
{
    // Relation -1 goes to slot 0 and relation 5 to slot 6, filling all seven. The call operator
    // applies the same shift without a range check, so callers must stay within -1 to 5.
    for (int r = -1; r <= 5; ++r)
        texts_[static_cast<std::size_t>(r + 1)] = stationlist::RelationText(r);
}

FMListPlaces& FMListPlaces::ForBuild()
{
    // Each thread has its own places and needs no lock, but the reference returned must not be
    // handed to another thread.
    thread_local FMListPlaces places;
    std::string folder = DatumShift::Instance().GridFolder().string();
    // The NAD 27 positions and the texts made from them depend on the grids, so none may outlive a
    // change of folder.
    if (folder != places.folder_) {
        places.places_.clear();
        places.folder_ = std::move(folder);
    }
    // Only the rank goes back to the start; the places stay for Set to find. Without this call
    // before a build's first station, Set would go on behind the last build's ranks and find
    // nothing.
    places.next_ = 0;
    return places;
}

const FMListPlace& FMListPlaces::Set(FMStation_Type& s, const GeoPlace& site)
{
    // The bits are compared, not the numbers, so a kept place is used only for exactly the same
    // doubles. 0.0 and -0.0 count as different, which costs a new calculation and no more.
    const std::uint64_t latBits = std::bit_cast<std::uint64_t>(site.Lat());
    const std::uint64_t lonBits = std::bit_cast<std::uint64_t>(site.Lon());
    // Growing the vector can move its elements, so the reference Set returns holds only until the
    // next call of Set.
    if (next_ == places_.size())
        places_.emplace_back();
    // A station added or dropped shifts the rank of those behind it. They no longer match and are
    // worked out again, so the result stays right and only time is lost.
    Kept& k = places_[next_++];
    if (!k.known || k.datum != site.GetDatum() || k.lat != latBits || k.lon != lonBits) {
        // Unknown until place and key agree again, so a throw below leaves a slot that the next
        // build works out afresh. Its rank is already used up, which keeps the stations behind it
        // in step.
        k.known = false;
        FMListPlace p;
        p.site = StationSite::WithNad27(site);  // a missing grid throws: nothing is kept
        p.texts = stationlist::FMRowWriter::TextsOf(p.site);
        k.place = std::move(p);
        k.datum = site.GetDatum();
        k.lat = latBits;
        k.lon = lonBits;
        k.known = true;
    }
    s.site = k.place.site;
    return k.place;
}

void SetMeasure(FMStation_Type& s, const source::Measure& m)
{
    s.target_bearing = m.bearing;
    s.target_distance = m.distance_km;
    s.offset_up = m.north_km;
    // The offset to the right is filled from the westward one, as RemeasureImage does with
    // kMeasureRight; the two must agree, or a kept row would differ from one made whole.
    s.offset_right = m.west_km;
}

void AddRow(stationlist::TableAppender& table, const FMStation_Type& s)
{
    table.AddNew();
    try {
        stationlist::FMStationToDBRec(s, table);
    } catch (...) {
        bool ask = false;  // logged; the row keeps the columns written before
        modErrorTrap::ErrTrap("frmDispJobControl:FMStationToDBRec:1", ask, std::current_exception());
    }
    // Outside the try, so the row opened by AddNew is completed whether or not the conversion
    // failed.
    table.Update();
}

RowStore::RowStore(const QString& create, const QString& table)
    : db::RowImageStore(create), scratch_(QStringLiteral(":memory:"))
{
    // The values are laid out by the columns of the table this build makes.
    scratch_.Exec(create);
    // The encoder is optional because it can be made only after the table exists in the scratch
    // database; `table` has to be the one that `create` makes.
    encoder_.emplace(scratch_, table);
}

std::optional<RowStore::ImageAt> RowStore::Add(const FMStation_Type& s, const FMListPlace* place)
{
    made_.clear();
    if (!encoder_->Encode(s, made_, place ? &place->texts : nullptr)) {
        // The record is copied because the caller's may change before the row is stored. It lies
        // on the heap so that the pointer given to AddSide stays good as the vector grows, and the
        // RowStore has to live until Store is done.
        refused_.push_back(std::make_unique<FMStation_Type>(s));
        AddSide(refused_.back().get());
        return std::nullopt;
    }
    return db::RowImageStore::Add(made_);
}

void RowStore::Store(db::Database& job, const QString& table, db::ImageTransfer& transfer,
                     const std::function<void()>& stored)
{
    // This writer works on the job's own table, while encoder_ stays tied to the scratch one, so
    // rows can be encoded while others are being stored.
    stationlist::FMRowWriter writer(job, table);
    writer.TransferThrough(&transfer);
    std::optional<stationlist::TableAppender> appender;
    db::RowImageStore::Store([&](const std::function<const char*()>& next) { writer.WriteEncodedRows(next); },
                             [&](const void* side) {
                                 // Opened at the first refused record and used again for later
                                 // ones; a build without any never opens it.
                                 if (!appender)
                                     appender.emplace(job, table);
                                 // The pointer is the one Add passed to AddSide, which makes the
                                 // cast back to FMStation_Type valid.
                                 AddRow(*appender, *static_cast<const FMStation_Type*>(side));
                             },
                             stored);
}

void RemeasureImage(char* image, const FMKept& k, const source::Measure& m)
{
    using W = stationlist::FMRowWriter;
    // The type of `v` decides how many bytes are overwritten, hence the casts to a 64-bit integer
    // below. memcpy is used because a value may lie at any offset in the image, aligned or not.
    const auto put = [&](int value, auto v) {
        std::memcpy(image + k.at[static_cast<std::size_t>(value)], &v, sizeof v);
    };
    // The radii do not depend on the origin, so the kept ones serve: 120 km less a radius of 115
    // km leaves a clearance of 5 km. The sums must match those of SetClearances.
    const double clearance207 = m.distance_km - k.radius207;
    const double clearance215 = m.distance_km - k.radius215;
    put(W::kMeasureDistance, m.distance_km);
    put(W::kMeasureBearing, static_cast<std::int64_t>(m.bearing));
    put(W::kMeasureUp, m.north_km);
    put(W::kMeasureRight, m.west_km);
    put(W::kMeasureClearance207, clearance207);
    put(W::kMeasureClearance215, clearance215);
    // AMRow sets clearances but no states, so a row of that kind must keep its state columns as
    // they are.
    if (k.states) {
        put(W::kMeasureClear207, static_cast<std::int64_t>(stationlist::ClearanceState(clearance207)));
        put(W::kMeasureClear215, static_cast<std::int64_t>(stationlist::ClearanceState(clearance215)));
    }
}

void SetClearances(FMStation_Type& s)
{
    // Needs the distance and both radii in the record already. A station 100 km away with a radius
    // of 113 km gets -13 km, which means it is 13 km too close.
    s.target_clearance_207 = s.target_distance - s.radius_207;
    s.clear_207 = stationlist::ClearanceState(s.target_clearance_207);
    s.target_clearance_215 = s.target_distance - s.radius_215;
    s.clear_215 = stationlist::ClearanceState(s.target_clearance_215);
}

TV6Extra::TV6Extra(db::Database& job)
{
    try {
        if (job.TableExists(QStringLiteral("tv6x_data")))
            st_.emplace(job.Prepare(QStringLiteral("SELECT effective_erp, haat_rc_mtr, vsd_service, tv_dom_status "
                                                   "FROM tv6x_data WHERE application_id = ?1;")));
    } catch (const std::exception&) {
        // A statement that cannot be prepared is treated like a missing table: st_ stays empty,
        // and Fill then sets the service and nothing else.
        st_.reset();
    }
}

void TV6Extra::Fill(FMStation_Type& s)
{
    s.service = "TV";
    if (!st_)
        return;
    try {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so it is
        // reset before the next number is bound.
        st_->Reset();
        st_->Bind(1, static_cast<qint64>(s.application_id));
        // Only the first row for the application is used; with none, the service stays "TV" and
        // the other values stay as they were.
        if (st_->Step()) {
            const Row xr(*st_);
            s.service = xr.NoNull(QStringLiteral("vsd_service"));
            s.fm_dom_status = xr.NoNull(QStringLiteral("tv_dom_status"));
            if (auto v = xr.Power(QStringLiteral("effective_erp"))) s.horiz_erp = static_cast<float>(*v);
            if (auto v = xr.OptDouble(QStringLiteral("haat_rc_mtr"))) s.haat_horiz_rc_mtr = static_cast<float>(*v);
        }
        st_->Reset();
    } catch (const source::BadValue&) {
        // The engineering row's power is none: the station's row is set aside.
        st_->Reset();
        throw;
    } catch (const std::exception&) {
        // Any other error ends here. Fields filled before it keep their values and the rest stay
        // as ClearStation left them.
        st_->Reset();
    }
}

AMColumns::AMColumns(const Row& r)
    : application_id(r.Find(QStringLiteral("application_id"))),
      ant_mode(r.Find(QStringLiteral("ant_mode"))),
      fac_callsign(r.Find(QStringLiteral("fac_callsign"))),
      comm_city(r.Find(QStringLiteral("comm_city"))),
      comm_state(r.Find(QStringLiteral("comm_state"))),
      lat(r.Find(QStringLiteral("lat"))),
      lon(r.Find(QStringLiteral("lon"))),
      party_name(r.Find(QStringLiteral("party_name")))
{
}

const FMListPlace& FMListRule::FMRow(FMStation_Type& s, const FMSourceValues& value, const FMColumns& c,
                                     FMListPlaces& places) const
{
    stationlist::ClearStation(s);
    s.application_id = value.Int32(c.application_id);
    s.service = s.application_id >= kFirstUserApplicationId ? "ED" : "FM";
    s.station_channel = value.Int16(c.station_channel);
    // FM channels 200 (88.0 MHz) to 300 (107.9 MHz), 47 CFR 73.201; any
    // other number is no FM station's.
    if (s.station_channel < 200 || s.station_channel > 300)
        throw source::BadValue(QStringLiteral("station_channel"), QStringLiteral("'%1'").arg(s.station_channel),
                               QStringLiteral("is not an FM channel (200 to 300)"), 6);
    // The relation is between the proposed channel and this one, and must lie within -1 to 5 for
    // the text lookup that follows.
    s.chan_adj = stationlist::ChannelRelation(proposed_.station_channel, s.station_channel);
    s.adjacency = relationText_(s.chan_adj);
    s.station_class_num = ClassStrToNum(FMClassText(value, c, o_.classCStarRule));
    s.intl_class_num = ClassStrToNum(value.NoNull(c.intl_class));
    // A power no study can use costs the row before anything is made of it
    // (the greatest ERP is not listed, but the contours are drawn from it).
    value.Power(c.max_horiz_erp);
    const std::optional<double> horizErp = value.Power(c.horiz_erp);
    const std::optional<double> vertErp = value.Power(c.vert_erp);
    // The site must be in the record before Measure reads it. Coming after the power checks, a row
    // refused for its power costs no datum shift.
    const FMListPlace& place = places.Set(s, JobTableSite(value.Double(c.lat), c.lat, value.Double(c.lon), c.lon));
    s.fac_callsign = Trimmed(value.Text(c.fac_callsign));
    s.rule_73_215_req_ind = Trimmed(value.NoNull(c.rule_73_215_req_ind));
    s.comm_city = value.NoNull(c.comm_city);
    s.comm_state = value.NoNull(c.comm_state);
    s.border_code = Trimmed(value.NoNull(c.border_code));
    Measure(s);

    // The lookup is given the whole record, so channel, classes and border code are filled in
    // before it.
    s.radius_207 = Separation(s, false);
    // 73.215 distances apply to commercial channels (221 and up) only; a
    // station across the border is held to its treaty distance in both
    // columns, whatever its channel.
    if (s.border_code == "A")
        s.radius_215 = s.radius_207;
    else
        s.radius_215 = s.station_channel <= 220 ? 0 : Separation(s, true);
    // With a border code other than "A", channel 215 has radius_215 of 0, so its 73.215 clearance
    // is the whole distance: 90 km away gives 90.
    SetClearances(s);

    // Optional values: one that is Null or unreadable stays cleared.
    if (horizErp) s.horiz_erp = static_cast<float>(*horizErp);
    if (vertErp) s.vert_erp = static_cast<float>(*vertErp);
    if (auto v = value.OptDouble(c.facility_id)) s.facility_id = static_cast<std::int32_t>(*v);
    s.asd_service = value.NoNull(c.asd_service);
    if (auto v = value.OptDouble(c.haat_horiz_rc_mtr))
        s.haat_horiz_rc_mtr = static_cast<float>(*v);
    s.fm_dom_status = value.NoNull(c.fm_dom_status);
    s.party_name = value.NoNull(c.party_name);
    return place;
}

const FMListPlace& FMListRule::TV6Row(FMStation_Type& s, const Row& row, TV6Extra& extra,
                                      FMListPlaces& places) const
{
    stationlist::ClearStation(s);
    s.application_id = row.Int32(QStringLiteral("application_id"));
    // Fill looks the engineering row up by application_id, so the number has to be set first and
    // the record cleared before that.
    extra.Fill(s);
    s.chan_adj = 5;
    s.station_channel = 6;  // every row of tv6_data is a channel 6 station
    s.fac_callsign = row.Text(QStringLiteral("fac_callsign"));
    const FMListPlace& place =
        places.Set(s, JobTableSite(row.Double(QStringLiteral("lat")), row.Find(QStringLiteral("lat")),
                                   row.Double(QStringLiteral("lon")), row.Find(QStringLiteral("lon"))));
    // Zone "1" gives index 0; everything else, an empty zone included, gives index 1.
    s.zone_index =
        QString::fromStdString(row.NoNull(QStringLiteral("fac_zone"))).trimmed() == QLatin1String("1") ? 0 : 1;
    s.comm_city = row.Text(QStringLiteral("comm_city"));
    s.comm_state = row.Text(QStringLiteral("comm_state"));
    Measure(s);
    // 73.207(c): the channel 6 distances hold under either rule.
    s.radius_207 = Separation(s, false);
    // Asked with rule215 false as well, so both columns show the same radius, clearance and state.
    s.radius_215 = Separation(s, false);
    SetClearances(s);
    s.station_class_num = -1;
    s.intl_class_num = -1;
    s.adjacency = relationText_(5);
    s.party_name = row.NoNull(QStringLiteral("party_name"));
    return place;
}

const FMListPlace& FMListRule::AMRow(FMStation_Type& s, const FMSourceValues& value, const AMColumns& c,
                                     FMListPlaces& places) const
{
    stationlist::ClearStation(s);
    s.application_id = value.Int32(c.application_id);
    s.service = "AM";
    s.ant_mode = value.Text(c.ant_mode);
    s.fac_callsign = value.Text(c.fac_callsign);
    s.comm_city = value.Text(c.comm_city);
    s.comm_state = value.Text(c.comm_state);
    const FMListPlace& place = places.Set(s, JobTableSite(value.Double(c.lat), c.lat, value.Double(c.lon), c.lon));
    Measure(s);
    // An empty mode is tested for first and counts as not directional. At 3.0 km a mode beginning
    // with "D" gives a clearance of -0.2 km, any other 2.2 km.
    s.radius_207 = (!s.ant_mode.empty() && s.ant_mode[0] == 'D') ? 3.2 : 0.8;
    s.radius_215 = s.radius_207;
    // Worked out here rather than by SetClearances, which would also set the two states that an AM
    // row goes without.
    s.target_clearance_207 = s.target_distance - s.radius_207;
    s.target_clearance_215 = s.target_distance - s.radius_215;
    s.station_class_num = -1;
    s.intl_class_num = -1;
    s.adjacency = relationText_(-1);
    s.party_name = value.NoNull(c.party_name);
    return place;
}

source::Measure FMListRule::MeasureAt(double lat, double lon) const
{
    // Works from bare coordinates, so the lat and lon kept in an FMKept serve as well as a
    // record's site.
    return source::MeasureFrom(geo_, o_.originLat, o_.originLon, lat, lon);
}

double FMListRule::Separation(const FMStation_Type& s, bool rule215) const
{
    // proposed_ is held by reference, as o_ is, so both must outlive the rule. The tables are
    // those SettingDigest hashes, so a changed separation also changes that digest.
    return modMinSep::LookupMinSep(modMinSep::Tables(), proposed_, s, rule215, czAsC0_);
}

}  // namespace modStationList::fmlist
