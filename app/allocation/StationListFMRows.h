// The rows of the FM station list (BuildFMList): the rule that makes a row of
// an FM, channel 6 or AM station, measured from the list's origin, and the
// store the rows of one build are made whole in and kept in for the next.
// Only the family's own files include it; the bodies are in
// StationListFMRows.cpp.
#pragma once

#include "app/allocation/FMRowWriter.h"
#include "app/allocation/FMStation.h"
#include "app/allocation/StationListFMQueries.h"
#include "app/allocation/StationListSource.h"
#include "app/allocation/modStationList.h"
#include "platform/db/Database.h"
#include "platform/db/KeptRows.h"
#include "platform/db/RowImageStore.h"
#include "platform/tools/GeoPlace.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoCalc.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stationlist {
class TableAppender;
}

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
    explicit FMColumns(const Row& r);
    Row::Column application_id, station_channel, station_class, haat_horiz_rc_mtr, intl_class, lat, lon,
        fac_callsign, rule_73_215_req_ind, comm_city, comm_state, border_code, horiz_erp, vert_erp, max_horiz_erp, facility_id,
        asd_service, app_service, fm_dom_status, party_name;
};

// Class text of an FM row as the lists normalise it: the row's class
// (fmrow::Class), class C below 451 m HAAT as "C*" under the rule.
std::string FMClassText(const FMSourceValues& row, const FMColumns& c, bool classCStarRule);

// The channel-relation texts of relations -1..5, made once per build.
class RelationTexts {
public:
    RelationTexts();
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
    StationSite site;
    stationlist::FMRowWriter::PositionTexts texts;
};

class FMListPlaces {
public:
    // At the start of a build: places worked out with other datum grids are
    // forgotten.
    static FMListPlaces& ForBuild();
    // The place of the build's next station, at this site (set in the
    // record too, in both datums). The stations come in the same order build
    // after build, so each is looked for where the last build's station of
    // that rank was kept.
    const FMListPlace& Set(FMStation_Type& s, const GeoPlace& site);

private:
    struct Kept {
        bool known = false;
        Datum datum = Datum::NAD83;
        std::uint64_t lat = 0, lon = 0;  // the site's bits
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
    RowStore(const QString& create, const QString& table);

    // `place`: the record's place, when known. Where the row's image lies;
    // nullopt for a row kept as the record.
    std::optional<ImageAt> Add(const FMStation_Type& s, const FMListPlace* place = nullptr);
    // Adds a copy of a row image made earlier.
    ImageAt AddImage(const char* image, std::size_t size) { return db::RowImageStore::Add({image, size}); }
    const stationlist::FMRowWriter& Encoder() const { return *encoder_; }

    // Stores the rows into the table as they are handed over, until the last.
    void Store(db::Database& job, const QString& table, db::ImageTransfer& transfer,
               const std::function<void()>& stored = {});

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
// one) lists its stations with service "TV" and the values cleared. A power
// no study can use throws source::BadValue: the station's row is set aside.
class TV6Extra {
public:
    explicit TV6Extra(db::Database& job);
    void Fill(FMStation_Type& s);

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
    explicit AMColumns(const Row& r);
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
                             FMListPlaces& places) const;
    // A TV channel 6 station, with its engineering values where the job has them.
    const FMListPlace& TV6Row(FMStation_Type& s, const Row& row, TV6Extra& extra, FMListPlaces& places) const;
    // An AM station: no separation rule, a keep-away radius around its tower
    // (larger for a directional array), and no clearance state.
    const FMListPlace& AMRow(FMStation_Type& s, const FMSourceValues& value, const AMColumns& c,
                             FMListPlaces& places) const;

    // A station's distance, bearing and offsets from the list's origin.
    source::Measure MeasureAt(double lat, double lon) const;

private:
    void Measure(FMStation_Type& s) const { SetMeasure(s, MeasureAt(s.site.Lat(), s.site.Lon())); }
    // The separation to the proposed station: 73.207, or 73.215 (`rule215`).
    double Separation(const FMStation_Type& s, bool rule215) const;

    const GeoCalc geo_{false};  // 47 CFR 73.208(c), the method of the FM separation rules
    const FMStation_Type& proposed_;
    const FMBuildOptions& o_;
    const bool czAsC0_;
    const RelationTexts relationText_;
};

}  // namespace modStationList::fmlist
