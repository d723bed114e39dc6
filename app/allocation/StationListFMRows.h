// The rows of the FM station list (BuildFMList): the rule that makes a row of
// an FM, channel 6 or AM station, measured from the list's origin, and the
// store the rows of one build are made whole in and kept in for the next.
#pragma once

#include "app/allocation/FMRowWriter.h"
#include "app/allocation/FMStation.h"
#include "app/allocation/JobCoordinates.h"
#include "app/allocation/StationListFMQueries.h"
#include "app/allocation/StationListSource.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/modLookupTables.h"
#include "platform/db/Database.h"
#include "platform/db/KeptRows.h"
#include "platform/db/RowImageStore.h"
#include "platform/db/Statement.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"

#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace modStationList::fmlist {

using source::Row;

// 73.211: a class C station needs at least 451 m HAAT; below that it is
// listed as "C*" (looked up as C, or as C0 when the map option says so).
inline constexpr double kClassCMinHaat_m = 451.0;

// A text without the white space QString::trimmed removes at its ends;
// plain ASCII is trimmed in place (only tab to carriage return and the space
// are white space there), any other text through QString.
std::string Trimmed(std::string text);

// The columns of the FM query, found once per build.
struct FMColumns {
    explicit FMColumns(const Row& r)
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
          facility_id(r.Find(QStringLiteral("facility_id"))),
          asd_service(r.Find(QStringLiteral("asd_service"))),
          fm_dom_status(r.Find(QStringLiteral("fm_dom_status"))),
          party_name(r.Find(QStringLiteral("party_name")))
    {
    }
    Row::Column application_id, station_channel, station_class, haat_horiz_rc_mtr, intl_class, lat, lon,
        fac_callsign, rule_73_215_req_ind, comm_city, comm_state, border_code, horiz_erp, vert_erp, facility_id,
        asd_service, fm_dom_status, party_name;
};

// Class text of a row as the lists normalise it.
template <class Values>
std::string FMClassText(const Values& row, const FMColumns& c, bool classCStarRule)
{
    // FM translators and boosters are protected by their contours (47 CFR
    // 74.1204), not by the 73.207 distances; the separation tables carry them
    // as the classes DX and DB (0 against full-service classes, the 73.807
    // distances against LPFM). Licence files record many of them by their
    // power class ("D"), which would hold them to class D distances.
    const std::string service = Trimmed(row.NoNull(c.asd_service));
    if (service == "FX")
        return "DX";
    if (service == "FB")
        return "DB";
    std::string cls = Trimmed(row.NoNull(c.station_class));
    if (classCStarRule && cls == "C") {
        // A class C station without a recorded height stays C: an unknown
        // height is no reason to lower its protection.
        const auto haat = row.OptDouble(c.haat_horiz_rc_mtr);
        if (haat && *haat < kClassCMinHaat_m)
            cls = "C*";
    }
    return cls;
}

// The channel-relation texts of relations -1..5, made once per build.
class RelationTexts {
public:
    RelationTexts()
    {
        for (int r = -1; r <= 5; ++r)
            texts_[static_cast<std::size_t>(r + 1)] = stationlist::RelationText(r);
    }
    const std::string& operator()(int relation) const { return texts_[static_cast<std::size_t>(relation + 1)]; }

private:
    std::array<std::string, 7> texts_;
};

// What a station's position gives whatever the list's origin: its NAD 27
// position and the four position texts of its row. A list is made again and
// again over the same stations as the user moves the site, and the datum
// shift and the texts are a large part of a row's work, so they are kept
// (per thread) for the positions of recent builds.
struct FMListPlace {
    double lat27 = 0;
    double lon27 = 0;
    stationlist::FMRowWriter::PositionTexts texts;
};

class FMListPlaces {
public:
    // At the start of a build: places worked out with other datum grids are
    // forgotten.
    static FMListPlaces& ForBuild()
    {
        thread_local FMListPlaces places;
        std::string folder = DatumShift::Instance().GridFolder().string();
        if (folder != places.folder_) {
            places.places_.clear();
            places.folder_ = std::move(folder);
        }
        places.next_ = 0;
        return places;
    }
    // The place of the build's next station, at this NAD 83 position (set
    // in the record too). The stations come in the same order build after
    // build, so each is looked for where the last build's station of that
    // rank was kept.
    const FMListPlace& Set(FMStation_Type& s, double lat, double lon)
    {
        s.lat = lat;
        s.lon = lon;
        const std::uint64_t latBits = std::bit_cast<std::uint64_t>(lat);
        const std::uint64_t lonBits = std::bit_cast<std::uint64_t>(lon);
        if (next_ == places_.size())
            places_.emplace_back();
        Kept& k = places_[next_++];
        if (!k.known || k.lat != latBits || k.lon != lonBits) {
            k.known = false;
            FMListPlace p;
            stationlist::ToNad27(lon, lat, p.lon27, p.lat27);  // a missing grid throws: nothing is kept
            p.texts = stationlist::FMRowWriter::TextsOf(lat, lon, p.lat27, p.lon27);
            k.place = std::move(p);
            k.lat = latBits;
            k.lon = lonBits;
            k.known = true;
        }
        s.lat27 = k.place.lat27;
        s.lon27 = k.place.lon27;
        return k.place;
    }

private:
    struct Kept {
        bool known = false;
        std::uint64_t lat = 0, lon = 0;  // the position's bits
        FMListPlace place;
    };
    std::string folder_;
    std::vector<Kept> places_;
    std::size_t next_ = 0;
};

void SetMeasure(FMStation_Type& s, const source::Measure& m);

// Adds the record as a new row; a failure inside the conversion is reported
// there and the row is stored with the columns written before it.
void AddRow(stationlist::TableAppender& table, const FMStation_Type& s);

// The rows of one build, made whole in memory: each as the straight path
// stores it (a row image), or, for a record that path refuses, the record
// itself (stored through FMStationToDBRec). The rows may be made on one thread
// while another stores those made so far.
class RowStore : public db::RowImageStore {
public:
    RowStore(const QString& create, const QString& table)
        : db::RowImageStore(create), scratch_(QStringLiteral(":memory:"))
    {
        // The values are laid out by the columns of the table this build makes.
        scratch_.Exec(create);
        encoder_.emplace(scratch_, table);
    }

    // `place`: the record's place, when known. Where the row's image lies;
    // nullopt for a row kept as the record.
    std::optional<ImageAt> Add(const FMStation_Type& s, const FMListPlace* place = nullptr)
    {
        made_.clear();
        if (!encoder_->Encode(s, made_, place ? &place->texts : nullptr)) {
            refused_.push_back(std::make_unique<FMStation_Type>(s));
            AddSide(refused_.back().get());
            return std::nullopt;
        }
        return db::RowImageStore::Add(made_);
    }
    // Adds a copy of a row image made earlier.
    ImageAt AddImage(const char* image, std::size_t size) { return db::RowImageStore::Add({image, size}); }
    const stationlist::FMRowWriter& Encoder() const { return *encoder_; }

    // Stores the rows into the table as they are handed over, until the last.
    void Store(db::Database& job, const QString& table, db::ImageTransfer& transfer,
               const std::function<void()>& stored = {})
    {
        stationlist::FMRowWriter writer(job, table);
        writer.TransferThrough(&transfer);
        std::optional<stationlist::TableAppender> appender;
        db::RowImageStore::Store([&](const std::function<const char*()>& next) { writer.WriteEncodedRows(next); },
                                 [&](const void* side) {
                                     if (!appender)
                                         appender.emplace(job, table);
                                     AddRow(*appender, *static_cast<const FMStation_Type*>(side));
                                 },
                                 stored);
    }

private:
    db::Database scratch_;
    std::optional<stationlist::FMRowWriter> encoder_;
    std::string made_;  // the image of the record added last
    // The records refused by the straight path, in order (made on the making
    // side, read on the storing side once handed over; never moved).
    std::vector<std::unique_ptr<FMStation_Type>> refused_;
};

// The rows of the last build on this thread, kept for the next over the same
// sources and setting, which differs at most in the origin (the user moving
// the site): a row made from the same source values is the kept image with
// the values measured from the origin made again; nothing else of it can
// differ. Only FM and AM rows are kept (a channel 6 row also reads another
// table). What is kept of each row besides its image: where it lies, its
// separations, and where its measured values lie in the image.
struct FMKept {
    double lat = 0;
    double lon = 0;
    double radius207 = 0;
    double radius215 = 0;
    bool states = false;  // clear_207 and clear_215 follow the clearances
    std::array<std::uint32_t, stationlist::FMRowWriter::kMeasureValues> at{};
};

using FMKeptRows = db::KeptRows<FMKept>;

// Measures a kept row's copy from the origin, as a row made whole would be:
// the distance, bearing and offsets, the clearances from the row's
// separations and, where the row has them, their states.
void RemeasureImage(char* image, const FMKept& k, const source::Measure& m);

// Both clearances (distance less the separation) and their states.
void SetClearances(FMStation_Type& s);

// The engineering values of a TV channel 6 station from its tv6x_data row,
// read with failures ignored: a job without that table (or with a damaged
// one) lists its stations with service "TV" and the values cleared.
class TV6Extra {
public:
    explicit TV6Extra(db::Database& job)
    {
        try {
            if (job.TableExists(QStringLiteral("tv6x_data")))
                st_.emplace(job.Prepare(QStringLiteral("SELECT effective_erp, haat_rc_mtr, vsd_service, tv_dom_status "
                                                       "FROM tv6x_data WHERE application_id = ?1;")));
        } catch (const std::exception&) {
            st_.reset();
        }
    }
    void Fill(FMStation_Type& s)
    {
        s.service = "TV";
        if (!st_)
            return;
        try {
            st_->Reset();
            st_->Bind(1, static_cast<qint64>(s.application_id));
            if (st_->Step()) {
                const Row xr(*st_);
                s.service = xr.NoNull(QStringLiteral("vsd_service"));
                s.fm_dom_status = xr.NoNull(QStringLiteral("tv_dom_status"));
                if (auto v = xr.OptDouble(QStringLiteral("effective_erp"))) s.horiz_erp = static_cast<float>(*v);
                if (auto v = xr.OptDouble(QStringLiteral("haat_rc_mtr"))) s.haat_horiz_rc_mtr = static_cast<float>(*v);
            }
            st_->Reset();
        } catch (const std::exception&) {
            st_->Reset();
        }
    }

private:
    std::optional<db::Statement> st_;
};

// --- the rule of the FM list -------------------------------------------------
//
// Which stations the list holds and what each row says of them. Every FM
// station the caller's clause chooses, every TV channel 6 station when the
// user asked for them and the proposed channel can reach channel 6 (a
// reserved-band channel 201-220, or channel 253), and every AM station, each
// measured from the list's origin by the 73.208(c) method. An FM or channel 6
// row carries the separation the rules require between it and the proposed
// station and the clearance (distance less separation) with its state; an AM
// row the keep-away radius around its tower.

// The columns of the AM query, found once per build.
struct AMColumns {
    explicit AMColumns(const Row& r)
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
    Row::Column application_id, ant_mode, fac_callsign, comm_city, comm_state, lat, lon, party_name;
};

class FMListRule {
public:
    FMListRule(const FMStation_Type& proposed, const FMBuildOptions& o, bool czAsC0)
        : proposed_(proposed), o_(o), czAsC0_(czAsC0)
    {
    }

    // An FM station of the job (or a What-If station, whose application
    // number marks it a user's: service "ED").
    const FMListPlace& FMRow(FMStation_Type& s, const FMSourceValues& value, const FMColumns& c,
                             FMListPlaces& places) const
    {
        stationlist::ClearStation(s);
        s.application_id = value.Int32(c.application_id);
        s.service = s.application_id >= kFirstUserApplicationId ? "ED" : "FM";
        s.station_channel = value.Int16(c.station_channel);
        s.chan_adj = stationlist::ChannelRelation(proposed_.station_channel, s.station_channel);
        s.adjacency = relationText_(s.chan_adj);
        s.station_class_num = ClassStrToNum(FMClassText(value, c, o_.classCStarRule));
        s.intl_class_num = ClassStrToNum(value.NoNull(c.intl_class));
        const FMListPlace& place =
            places.Set(s, jobcoords::LatDegrees(value.Double(c.lat)), jobcoords::LonDegrees(value.Double(c.lon)));
        s.fac_callsign = Trimmed(value.Text(c.fac_callsign));
        s.rule_73_215_req_ind = Trimmed(value.NoNull(c.rule_73_215_req_ind));
        s.comm_city = value.NoNull(c.comm_city);
        s.comm_state = value.NoNull(c.comm_state);
        s.border_code = Trimmed(value.NoNull(c.border_code));
        Measure(s);

        s.radius_207 = Separation(s, false);
        // 73.215 distances apply to commercial channels (221 and up) only; a
        // station across the border is held to its treaty distance in both
        // columns, whatever its channel.
        if (s.border_code == "A")
            s.radius_215 = s.radius_207;
        else
            s.radius_215 = s.station_channel <= 220 ? 0 : Separation(s, true);
        SetClearances(s);

        // Optional values: one that is Null or unreadable stays cleared.
        if (auto v = value.OptDouble(c.horiz_erp)) s.horiz_erp = static_cast<float>(*v);
        if (auto v = value.OptDouble(c.vert_erp)) s.vert_erp = static_cast<float>(*v);
        if (auto v = value.OptDouble(c.facility_id)) s.facility_id = static_cast<std::int32_t>(*v);
        s.asd_service = value.NoNull(c.asd_service);
        if (auto v = value.OptDouble(c.haat_horiz_rc_mtr))
            s.haat_horiz_rc_mtr = static_cast<float>(*v);
        s.fm_dom_status = value.NoNull(c.fm_dom_status);
        s.party_name = value.NoNull(c.party_name);
        return place;
    }

    // A TV channel 6 station, with its engineering values where the job has them.
    const FMListPlace& TV6Row(FMStation_Type& s, const Row& row, TV6Extra& extra, FMListPlaces& places) const
    {
        stationlist::ClearStation(s);
        s.application_id = row.Int32(QStringLiteral("application_id"));
        extra.Fill(s);
        s.chan_adj = 5;
        s.station_channel = 6;  // every row of tv6_data is a channel 6 station
        s.fac_callsign = row.Text(QStringLiteral("fac_callsign"));
        const FMListPlace& place = places.Set(s, jobcoords::LatDegrees(row.Double(QStringLiteral("lat"))),
                                              jobcoords::LonDegrees(row.Double(QStringLiteral("lon"))));
        s.zone_index =
            QString::fromStdString(row.NoNull(QStringLiteral("fac_zone"))).trimmed() == QLatin1String("1") ? 0 : 1;
        s.comm_city = row.Text(QStringLiteral("comm_city"));
        s.comm_state = row.Text(QStringLiteral("comm_state"));
        Measure(s);
        // 73.207(c): the channel 6 distances hold under either rule.
        s.radius_207 = Separation(s, false);
        s.radius_215 = Separation(s, false);
        SetClearances(s);
        s.station_class_num = -1;
        s.intl_class_num = -1;
        s.adjacency = relationText_(5);
        s.party_name = row.NoNull(QStringLiteral("party_name"));
        return place;
    }

    // An AM station: no separation rule, a keep-away radius around its tower
    // (larger for a directional array), and no clearance state.
    const FMListPlace& AMRow(FMStation_Type& s, const FMSourceValues& value, const AMColumns& c,
                             FMListPlaces& places) const
    {
        stationlist::ClearStation(s);
        s.application_id = value.Int32(c.application_id);
        s.service = "AM";
        s.ant_mode = value.Text(c.ant_mode);
        s.fac_callsign = value.Text(c.fac_callsign);
        s.comm_city = value.Text(c.comm_city);
        s.comm_state = value.Text(c.comm_state);
        const FMListPlace& place =
            places.Set(s, jobcoords::LatDegrees(value.Double(c.lat)), jobcoords::LonDegrees(value.Double(c.lon)));
        Measure(s);
        s.radius_207 = (!s.ant_mode.empty() && s.ant_mode[0] == 'D') ? 3.2 : 0.8;
        s.radius_215 = s.radius_207;
        s.target_clearance_207 = s.target_distance - s.radius_207;
        s.target_clearance_215 = s.target_distance - s.radius_215;
        s.station_class_num = -1;
        s.intl_class_num = -1;
        s.adjacency = relationText_(-1);
        s.party_name = value.NoNull(c.party_name);
        return place;
    }

    // A station's distance, bearing and offsets from the list's origin.
    source::Measure MeasureAt(double lat, double lon) const
    {
        return source::MeasureFrom(geo_, o_.originLat, o_.originLon, lat, lon);
    }

private:
    void Measure(FMStation_Type& s) const { SetMeasure(s, MeasureAt(s.lat, s.lon)); }
    // The separation to the proposed station: 73.207, or 73.215 (`rule215`).
    double Separation(const FMStation_Type& s, bool rule215) const
    {
        return modMinSep::LookupMinSep(modMinSep::Tables(), proposed_, s, rule215, czAsC0_);
    }

    const GeoCalc geo_{false};  // 47 CFR 73.208(c), the method of the FM separation rules
    const FMStation_Type& proposed_;
    const FMBuildOptions& o_;
    const bool czAsC0_;
    const RelationTexts relationText_;
};

}  // namespace modStationList::fmlist
