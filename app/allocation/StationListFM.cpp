// The FM column set of the station lists: FM stations of the job, TV channel 6
// stations when asked for, and every AM station, measured from an origin (the
// job centre for tempdisplay, the close-up centre for TempCloseUpDisplay).
#include "app/allocation/FMRowWriter.h"
#include "app/allocation/JobCoordinates.h"
#include "app/allocation/StationListSource.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modLookupTables.h"
#include "platform/db/BulkRewrite.h"
#include "platform/db/ConnectionLock.h"
#include "platform/db/EarlyPages.h"
#include "platform/db/FileMoment.h"
#include "platform/db/KeptRows.h"
#include "platform/db/QueryDigest.h"
#include "platform/db/RowImageStore.h"
#include "platform/db/TableDigest.h"
#include "platform/db/TableImage.h"
#include "platform/tools/DatumShift.h"

#include <QRegularExpression>


#include <algorithm>
#include <charconv>
#include <filesystem>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <bit>
#include <functional>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace modStationList {
namespace {

using source::Row;

// 73.211: a class C station needs at least 451 m HAAT; below that it is
// listed as "C*" (looked up as C, or as C0 when the map option says so).
constexpr double kClassCMinHaat_m = 451.0;

// A text without the white space QString::trimmed removes at its ends;
// plain ASCII is trimmed in place (only tab to carriage return and the space
// are white space there), any other text through QString.
std::string Trimmed(std::string text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
        return QString::fromStdString(text).trimmed().toStdString();
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto end = std::find_if_not(text.rbegin(), text.rend(), space).base();
    text.erase(end, text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    return text;
}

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

void SetMeasure(FMStation_Type& s, const source::Measure& m)
{
    s.target_bearing = m.bearing;
    s.target_distance = m.distance_km;
    s.offset_up = m.north_km;
    s.offset_right = m.west_km;
}

// Adds the record as a new row; a failure inside the conversion is reported
// there and the row is stored with the columns written before it.
void AddRow(stationlist::TableAppender& table, const FMStation_Type& s)
{
    table.AddNew();
    try {
        stationlist::FMStationToDBRec(s, table);
    } catch (...) {
        bool ask = false;  // logged; the row keeps the columns written before
        modErrorTrap::ErrTrap("frmDispJobControl:FMStationToDBRec:1", ask, std::current_exception());
    }
    table.Update();
}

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
void RemeasureImage(char* image, const FMKept& k, const source::Measure& m)
{
    using W = stationlist::FMRowWriter;
    const auto put = [&](int value, auto v) {
        std::memcpy(image + k.at[static_cast<std::size_t>(value)], &v, sizeof v);
    };
    const double clearance207 = m.distance_km - k.radius207;
    const double clearance215 = m.distance_km - k.radius215;
    put(W::kMeasureDistance, m.distance_km);
    put(W::kMeasureBearing, static_cast<std::int64_t>(m.bearing));
    put(W::kMeasureUp, m.north_km);
    put(W::kMeasureRight, m.west_km);
    put(W::kMeasureClearance207, clearance207);
    put(W::kMeasureClearance215, clearance215);
    if (k.states) {
        put(W::kMeasureClear207, static_cast<std::int64_t>(stationlist::ClearanceState(clearance207)));
        put(W::kMeasureClear215, static_cast<std::int64_t>(stationlist::ClearanceState(clearance215)));
    }
}

// The digests a list is known by, 32 hexadecimal digits each: of the rows as
// stored; of everything the rows are made from but the source rows (the
// proposed station, origin, options, separation tables, class and relation
// texts, datum grids, and a mark of this run of the program, whose code and
// loaded tables no digest of another run can vouch for); and of that and the
// source rows together. Empty where unknown.
struct ListDigests {
    QString list, setting, inputs;

    QString Text() const { return list + setting + inputs; }
    static ListDigests Parse(const QString& text)
    {
        ListDigests d;
        d.list = text.left(32);
        d.setting = text.mid(32, 32);
        d.inputs = text.mid(64, 32);
        return d;
    }
};

// What the job knows of the list its table holds: the digests of the list
// last stored whole, kept while the table is as it was stored.
class StoredList {
public:
    StoredList(db::Database& job, const QString& table)
        : record_(job, QStringLiteral("station_list_digest"), table)
    {
    }
    std::optional<ListDigests> Read() const
    {
        if (const std::optional<QString> text = record_.Read())
            return ListDigests::Parse(*text);
        return std::nullopt;
    }
    void Forget() { record_.Forget(); }
    // After the table is stored whole (no list digest: nothing is recorded).
    void Record(const ListDigests& digests)
    {
        if (!digests.list.isEmpty())
            record_.Record(digests.Text());
    }
    void Update(const ListDigests& digests) { record_.Update(digests.Text()); }

private:
    db::TableDigest record_;
};

// A mark of this run of the program, drawn once.
const std::array<std::uint64_t, 2>& RunMark()
{
    static const std::array<std::uint64_t, 2> mark = [] {
        std::random_device r;
        std::array<std::uint64_t, 2> m{};
        for (auto& w : m)
            w = (static_cast<std::uint64_t>(r()) << 32) ^ r();
        return m;
    }();
    return mark;
}

// Both clearances (distance less the separation) and their states.
void SetClearances(FMStation_Type& s)
{
    s.target_clearance_207 = s.target_distance - s.radius_207;
    s.clear_207 = stationlist::ClearanceState(s.target_clearance_207);
    s.target_clearance_215 = s.target_distance - s.radius_215;
    s.clear_215 = stationlist::ClearanceState(s.target_clearance_215);
}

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

bool TV6RowsWanted(const JobView& view)
{
    if (!view.tv6Selected)
        return false;
    const int c = view.JobChan;
    if (c >= 201 && c <= 220)
        return true;
    const QString cls = view.JobClass.trimmed();
    return c == 253 && cls != QLatin1String("L1") && cls != QLatin1String("L2");
}

// The list joins the party itself, keeping stations without one (a What-If
// station is written with party 0, which the job may not hold). A join term
// in the caller's clause would drop those rows again, so it is taken as made.
QString WithoutPartyJoin(const QString& clause)
{
    static const QRegularExpression join(QStringLiteral("party\\.party_id\\s*=\\s*fm_data\\.party_id"),
                                         QRegularExpression::CaseInsensitiveOption);
    return QString(clause).replace(join, QStringLiteral("1 = 1"));
}

// The digest of everything a list is made from but its source rows.
// Without the origin: what the rows' other values are made from.
QString SettingDigest(const QString& create, const FMStation_Type& proposed, bool tv6, const QString& fmSql,
                      const SqlCondition& where, const FMBuildOptions& o, bool czAsC0, bool withOrigin = true)
{
    db::ByteDigest d;
    d.AddValue(RunMark());
    d.AddValue(withOrigin);
    d.AddText(create);
    d.AddText(o.table);
    if (withOrigin) {
        d.AddValue(o.originLat);
        d.AddValue(o.originLon);
    }
    d.AddValue(o.classCStarRule);
    d.AddValue(proposed.station_channel);
    d.AddValue(proposed.station_class_num);
    d.AddValue(proposed.intl_class_num);
    d.AddValue(tv6);
    d.AddText(fmSql);
    for (const QVariant& v : where.values) {
        d.AddValue(v.typeId());
        d.AddText(v.toString());
    }
    d.AddValue(czAsC0);
    const minsep::SepTables& t = modMinSep::Tables();
    for (const minsep::Table* table : {&t.us207, &t.us215, &t.canada, &t.mexico, &t.prvi, &t.tv6, &t.lptv6,
                                       &t.lplptv6, &t.tv, &t.nceSearch, &t.txSearch})
        d.Add(table->data(), table->size() * sizeof(std::int16_t));
    for (const bool available : t.available)
        d.AddValue(available);
    for (int n = -1; n <= 19; ++n)
        d.AddText(FMClassName(n));
    for (int r = -1; r <= 5; ++r)
        d.AddText(QString::fromStdString(stationlist::RelationText(r)));
    d.AddText(QString::fromStdString(DatumShift::Instance().GridFolder().string()));
    return d.Hex(0);
}

// The source rows of a list, hashed as they are read: the same rows give the
// same digest whether they are only read or made into the list.
class SourceDigest : public db::QueryDigest {
public:
    using db::QueryDigest::QueryDigest;
    // The channel 6 engineering rows, read whole; false when they cannot be
    // read (the list then reads none of them, and the digest is not to be
    // trusted for them).
    bool AddTV6Extra(db::Database& job)
    {
        try {
            if (!job.TableExists(QStringLiteral("tv6x_data"))) {
                AddMark(-1);
                return true;
            }
            db::Statement st = job.Prepare(QStringLiteral(
                "SELECT application_id, effective_erp, haat_rc_mtr, vsd_service, tv_dom_status FROM tv6x_data;"));
            Begin(st);
            const std::size_t rows = Rows();
            while (st.Step())
                Row();
            SetRows(rows);  // not rows of the list
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

// The values of an FM source row, read from the values the digest has just
// read: a number stored as a number and a text of plain ASCII straight from
// SQLite; anything else (a Null, a number kept as text, other bytes) through
// Row, which gives it as it always has (and throws the same errors).
class FMSourceValues {
public:
    FMSourceValues(const Row& row, const SourceDigest& digest) : row_(row), digest_(digest) {}

    double Double(const Row::Column& c) const
    {
        double d = 0;
        return number(c, d) ? d : row_.Double(c);
    }
    std::optional<double> OptDouble(const Row::Column& c) const
    {
        double d = 0;
        return number(c, d) ? std::optional<double>(d) : row_.OptDouble(c);
    }
    std::int32_t Int32(const Row::Column& c) const { return whole<std::int32_t>(c); }
    std::int16_t Int16(const Row::Column& c) const { return whole<std::int16_t>(c); }
    std::string Text(const Row::Column& c) const
    {
        std::string_view t;
        return ascii(c, t) ? std::string(t) : row_.Text(c);
    }
    std::string NoNull(const Row::Column& c) const
    {
        std::string_view t;
        return ascii(c, t) ? std::string(t) : row_.NoNull(c);
    }

private:
    // A number rounded to a whole one of type T; out of T's range (or not a
    // stored number) Row reads it, and throws as it always has.
    template <class T>
    T whole(const Row::Column& c) const
    {
        double d = 0;
        if (number(c, d)) {
            d = std::nearbyint(d);
            if (d >= std::numeric_limits<T>::min() && d <= std::numeric_limits<T>::max())
                return static_cast<T>(d);
        }
        if constexpr (std::is_same_v<T, std::int16_t>)
            return row_.Int16(c);
        else
            return row_.Int32(c);
    }
    bool number(const Row::Column& c, double& d) const
    {
        const db::Statement& q = digest_.Query();
        switch (q.TypeAt(c.index)) {
        case db::Statement::ValueType::Integer: d = static_cast<double>(q.Int64At(c.index)); return true;
        case db::Statement::ValueType::Float: d = q.DoubleAt(c.index); return true;
        default: return false;
        }
    }
    bool ascii(const Row::Column& c, std::string_view& t) const
    {
        const db::Statement& q = digest_.Query();
        if (q.TypeAt(c.index) != db::Statement::ValueType::Text)
            return false;
        t = q.TextAt(c.index);
        if (!t.data())
            return false;
        return std::all_of(t.begin(), t.end(), [](char ch) { return (ch & 0x80) == 0; });
    }
    const Row& row_;
    const SourceDigest& digest_;
};

// A second connection to the job's file, read only, for the source rows of
// a list: none where the job is no file (in memory, temporary), or where
// this connection has objects of its own (temporary tables or views) that
// the source queries could mean.
std::optional<db::Database> SourceReader(db::Database& job)
{
    const std::optional<std::string> file = db::MainFileAlone(job);
    if (!file)
        return std::nullopt;
    try {
        // (One thread at a time uses it: this one, then the making thread.)
        db::Database reader(QString::fromStdString(*file), db::OpenMode::ReadOnlyOneThread);
        // Its pages read in place rather than copied: it is opened afresh for
        // each list, with nothing in its cache.
        reader.Exec(QStringLiteral("PRAGMA mmap_size = 268435456;"));
        return reader;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The thread a list's rows are made on while the calling thread stores them.
// Leaving early (the store failed), it tells the making to stop and waits for
// it: nothing it uses may go first.
class MakingThread {
public:
    explicit MakingThread(RowStore& table) : table_(table) {}
    MakingThread(const MakingThread&) = delete;
    MakingThread& operator=(const MakingThread&) = delete;
    ~MakingThread()
    {
        if (!thread_.joinable())
            return;
        if (std::uncaught_exceptions() > 0)
            table_.Abandon();
        thread_.join();
    }
    void Start(std::function<void()> work) { thread_ = std::thread(std::move(work)); }
    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    RowStore& table_;
    std::thread thread_;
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

// --- making and storing the list ----------------------------------------------

// The list's source queries.
struct FMListQueries {
    FMListQueries(const JobView& view, const SqlCondition& where)
        : fm(QStringLiteral("SELECT station_channel, fac_callsign, comm_city, comm_state, vert_erp, facility_id, "
                            "asd_service, lat, lon, fm_dom_status, horiz_erp, haat_horiz_rc_mtr, station_class, "
                            "rule_73_215_req_ind, intl_class, border_code, application_id, party.party_name "
                            "FROM fm_data LEFT JOIN party ON party.party_id = fm_data.party_id WHERE (") +
             WithoutPartyJoin(where.text) + QStringLiteral(");")),
          tv6(QStringLiteral("SELECT lat, lon, fac_callsign, fac_zone, comm_city, comm_state, application_id, "
                             "party.party_name FROM tv6_data LEFT JOIN party ON party.party_id = tv6_data.party_id;")),
          am(QStringLiteral("SELECT ant_mode, lat, lon, fac_callsign, comm_city, comm_state, application_id, "
                            "party.party_name FROM am_data LEFT JOIN party ON party.party_id = am_data.party_id;")),
          values(where.values),
          tv6Wanted(TV6RowsWanted(view))
    {
    }
    // The queries, prepared on the connection they are read through.
    struct Prepared {
        db::Database* db = nullptr;
        std::optional<db::Statement> fm, tv6, am;
    };
    Prepared Prepare(db::Database& from) const
    {
        Prepared q;
        q.db = &from;
        q.fm.emplace(from.Prepare(fm));
        int i = 0;
        for (const QVariant& v : values)
            q.fm->Bind(++i, v);
        if (tv6Wanted)
            q.tv6.emplace(from.Prepare(tv6));
        q.am.emplace(from.Prepare(am));
        return q;
    }
    // Every source row read and hashed, nothing made; false where the channel
    // 6 engineering rows cannot be read (the digest does not tell then).
    bool Digest(db::Database& job, SourceDigest& sources) const
    {
        bool readable = true;
        Prepared q = Prepare(job);
        sources.Begin(*q.fm);
        while (q.fm->Step())
            sources.Row();
        if (q.tv6) {
            readable = sources.AddTV6Extra(job);
            sources.Begin(*q.tv6);
            while (q.tv6->Step())
                sources.Row();
        }
        sources.Begin(*q.am);
        while (q.am->Step())
            sources.Row();
        return readable;
    }
    QString fm, tv6, am;
    QVariantList values;
    bool tv6Wanted;
};

// The rows of one build: made by the rule, or again from the last build's
// where their source values are the same, handed over to be stored, and kept
// for the next build.
class FMListMaking {
public:
    FMListMaking(const FMListRule& rule, const FMKeptRows& last, QString keptSetting, RowStore& table,
                 SourceDigest& sources)
        : rule_(rule),
          last_(last),
          keptSetting_(keptSetting),
          table_(table),
          sources_(sources),
          places_(FMListPlaces::ForBuild()),
          next_(FMKeptRows::Reusing(std::move(keptSetting)))
    {
    }
    int Rows() const { return rows_; }
    // False once the channel 6 engineering rows could not be read.
    bool SourcesKnown() const { return sourcesKnown_; }
    FMKeptRows& Next() { return next_; }

    // Makes the rows in order, handing each over to be stored once it is
    // whole; `step` follows how far it got. Stops early when the storing side
    // gave up.
    void Make(FMListQueries::Prepared& q, int& step)
    {
        const db::ConnectionLock reading(*q.db);
        FMStation_Type s;
        step = 7;
        {
            db::Statement& st = *q.fm;
            const Row row(st);
            const FMColumns c(row);
            sources_.Begin(st);
            const FMSourceValues value(row, sources_);
            while (nextToMake(st)) {
                const FMListPlace& place = rule_.FMRow(s, value, c, places_);
                keep(table_.Add(s, &place), s, true);
            }
        }
        step = 9;
        if (q.tv6) {
            sourcesKnown_ = sources_.AddTV6Extra(*q.db);
            db::Statement& st = *q.tv6;
            TV6Extra extra(*q.db);
            const Row row(st);
            sources_.Begin(st);
            while (!table_.Abandoned() && st.Step()) {
                sources_.Row();
                const FMListPlace& place = rule_.TV6Row(s, row, extra, places_);
                table_.Add(s, &place);
                next_.Skip();  // it reads tv6x_data too
                made();
            }
        }
        step = 10;
        {
            db::Statement& st = *q.am;
            const Row row(st);
            const AMColumns c(row);
            sources_.Begin(st);
            const FMSourceValues value(row, sources_);
            while (nextToMake(st)) {
                const FMListPlace& place = rule_.AMRow(s, value, c, places_);
                keep(table_.Add(s, &place), s, false);
            }
        }
    }
    // Every row made again from the last build's, with no source read.
    void Remake(int& step)
    {
        step = 7;
        for (std::size_t rank = 0; rank < last_.Size() && !table_.Abandoned(); ++rank) {
            const FMKeptRows::Row& k = last_.At(rank);
            again(k, last_.Source(k));
        }
    }

private:
    void made()
    {
        table_.Whole();
        ++rows_;
    }
    // A row the last build made from these source values: its copy, measured
    // from this origin.
    void again(const FMKeptRows::Row& k, std::string_view bytes)
    {
        const source::Measure m = rule_.MeasureAt(k.extra.lat, k.extra.lon);
        const RowStore::ImageAt at = table_.AddImage(last_.Image(k), k.image.size);
        RemeasureImage(table_.Image(at), k.extra, m);
        next_.Keep(at, bytes, k);
        made();
    }
    // Steps to the next source row that is to be made whole (a row made
    // again from the last build's is handed over on the way); false after the
    // last, or once the storing side gave up.
    bool nextToMake(db::Statement& st)
    {
        while (!table_.Abandoned() && st.Step()) {
            sources_.Row();
            const FMKeptRows::Row* k =
                last_.Find(keptSetting_, static_cast<std::size_t>(rows_), sources_.RowBytes());
            if (!k)
                return true;
            again(*k, sources_.RowBytes());
        }
        return false;
    }
    // Keeps the row just made for the next build.
    void keep(const std::optional<RowStore::ImageAt>& at, const FMStation_Type& s, bool states)
    {
        FMKeptRows::Row r;
        r.extra.lat = s.lat;
        r.extra.lon = s.lon;
        r.extra.radius207 = s.radius_207;
        r.extra.radius215 = s.radius_215;
        r.extra.states = states;
        std::optional<std::array<std::uint32_t, stationlist::FMRowWriter::kMeasureValues>> offsets;
        if (at)
            offsets = table_.Encoder().MeasureOffsets(table_.Image(*at));
        if (offsets)
            r.extra.at = *offsets;
        next_.Keep(offsets ? at : std::nullopt, sources_.RowBytes(), r);
        made();
    }

    const FMListRule& rule_;
    const FMKeptRows& last_;
    const QString keptSetting_;
    RowStore& table_;
    SourceDigest& sources_;
    FMListPlaces& places_;
    FMKeptRows next_;
    int rows_ = 0;
    bool sourcesKnown_ = true;
};

// A list made again from the last build's rows, every one of them kept, laid
// out from the records the last list was stored as (the rows as SQLite holds
// them): each row's record with the values measured from the origin laid out
// anew and the rest of it copied as it stands, which is the record its whole
// row would give, and copied into `made` whole. The digest of the list (of
// its records, with `salt`), or nullopt, with nothing stored, where the
// records are not at hand or not of the layout `made` stores.
std::optional<QString> RemadeFromRecords(db::Database& job, const QString& made, const FMKeptRows& last,
                                         const FMListRule& rule, const stationlist::FMRowWriter& encoder,
                                         db::ImageTransfer& transfer, const QString& salt)
{
    using W = stationlist::FMRowWriter;
    const db::TableImage::File* records = last.Records();
    const std::optional<std::array<std::uint16_t, W::kMeasureValues>> columns = encoder.MeasureColumns();
    if (!records || !columns || records->records.size() != last.Size())
        return std::nullopt;
    const std::optional<db::RecordLayout> layout = db::LayoutOf(job, made, job.Columns(made));
    if (!layout || !(*layout == records->layout))
        return std::nullopt;
    // The measured values in the order of their columns: all of them for a
    // row with clearance states, the others for a row without.
    std::array<int, W::kMeasureValues> byColumn{};
    for (int v = 0; v < W::kMeasureValues; ++v)
        byColumn[static_cast<std::size_t>(v)] = v;
    const auto columnOf = [&](int v) { return (*columns)[static_cast<std::size_t>(v)]; };
    std::sort(byColumn.begin(), byColumn.end(), [&](int a, int b) { return columnOf(a) < columnOf(b); });
    struct Edits {
        std::array<int, W::kMeasureValues> values{};
        std::array<std::uint16_t, W::kMeasureValues> columns{};
        std::size_t count = 0;
    } withStates, withoutStates;
    for (const int v : byColumn) {
        const std::uint16_t column = (*columns)[static_cast<std::size_t>(v)];
        withStates.values[withStates.count] = v;
        withStates.columns[withStates.count++] = column;
        if (v != W::kMeasureClear207 && v != W::kMeasureClear215) {
            withoutStates.values[withoutStates.count] = v;
            withoutStates.columns[withoutStates.count++] = column;
        }
    }
    db::TableImage image(*layout);
    image.DigestRecords();
    // The values as a row image: a tag and 8 bytes each.
    std::array<char, W::kMeasureValues * 9> values{};
    // A record of a few rows ahead is asked for now: the last list's records
    // have long left the caches.
    constexpr std::size_t kAhead = 4;
    constexpr std::size_t kAheadBytes = 256;
    for (std::size_t rank = 0; rank < last.Size(); ++rank) {
        if (rank + kAhead < last.Size()) {
            const unsigned char* ahead = records->data.get() + records->records[rank + kAhead].at;
            for (std::size_t at = 0; at < kAheadBytes; at += 64)
                __builtin_prefetch(ahead + at);
        }
        const FMKeptRows::Row& k = last.At(rank);
        const source::Measure m = rule.MeasureAt(k.extra.lat, k.extra.lon);
        const double clearance207 = m.distance_km - k.extra.radius207;
        const double clearance215 = m.distance_km - k.extra.radius215;
        const Edits& edits = k.extra.states ? withStates : withoutStates;
        char* p = values.data();
        const auto put = [&p](char tag, auto v) {
            *p++ = tag;
            std::memcpy(p, &v, sizeof v);
            p += sizeof v;
        };
        for (std::size_t i = 0; i < edits.count; ++i) {
            switch (edits.values[i]) {
            case W::kMeasureDistance: put('d', m.distance_km); break;
            case W::kMeasureBearing: put('i', static_cast<std::int64_t>(m.bearing)); break;
            case W::kMeasureUp: put('d', m.north_km); break;
            case W::kMeasureRight: put('d', m.west_km); break;
            case W::kMeasureClearance207: put('d', clearance207); break;
            case W::kMeasureClearance215: put('d', clearance215); break;
            case W::kMeasureClear207:
                put('i', static_cast<std::int64_t>(stationlist::ClearanceState(clearance207)));
                break;
            default: put('i', static_cast<std::int64_t>(stationlist::ClearanceState(clearance215))); break;
            }
        }
        if (!k.kept || !image.AddEdited(*records, rank, edits.columns.data(), edits.count, values.data()))
            return std::nullopt;
    }
    db::WideDigest digest = *image.RecordDigest();
    const QByteArray mark = (salt + QStringLiteral("\nrecords")).toUtf8();
    digest.Add(mark.constData(), static_cast<std::size_t>(mark.size()));
    const std::size_t rows = image.Rows();
    if (!transfer.Copy(image, made))
        return std::nullopt;
    return digest.Hex(static_cast<std::uint64_t>(rows));
}

}  // namespace

int BuildFMList(db::Database& job, const FMStation_Type& proposed, const JobView& view, const SqlCondition& where,
                const FMBuildOptions& o, BuildProgress& progress)
{
    // The rows may be copied in from a database attached for them, which can
    // be let go of only once the transaction is over.
    db::ImageTransfer transfer(job);
    db::Transaction tx(job);
    const QString create = FMCreateSql(o.table, o.withFacType);
    // Every call while the list is made and stored is a short one on this
    // connection: holding its lock spares a lock and an unlock in each.
    // (Not over the drop: a statement of another thread on this connection
    // that still reads the old table must be able to finish between the
    // drop's retries.)
    std::optional<db::ConnectionLock> lock(std::in_place, job);

    progress.step = 4;
    const FMListQueries queries(view, where);
    // The C* choice is a map option: read once, not for each lookup.
    const bool czAsC0 = modMinSep::CZasC0();
    const auto answer = [&](std::size_t rows) {
        lock.reset();
        progress.step = 11;
        tx.Commit();
        return static_cast<int>(rows);
    };

    // A list made from what the stored one was made from is the stored one:
    // its source rows are read and compared by digest, and nothing is made.
    ListDigests digests;
    digests.setting = SettingDigest(create, proposed, queries.tv6Wanted, queries.fm, where, o, czAsC0);
    StoredList stored(job, o.table);
    const std::optional<ListDigests> known = stored.Read();
    // The rows of the last build, and this build's, kept for the next.
    const QString keptSetting = SettingDigest(create, proposed, queries.tv6Wanted, queries.fm, where, o, czAsC0, false);
    const FMKeptRows& last = FMKeptRows::Last();
    // Nothing has changed the job since the last build stored its list: its
    // source rows are this build's, and are not read again. (The moment is
    // read inside this transaction, so no other connection commits after it.)
    const std::optional<db::FileMoment> moment = db::FileMoment::Read(job);
    const bool current = last.Current(keptSetting, moment);
    if (current && known && known->setting == digests.setting &&
        known->inputs == SourceDigest::Joined(digests.setting, last.RowsHex(), last.Size()))
        return answer(last.Size());
    if (known && !known->inputs.isEmpty() && known->setting == digests.setting) {
        SourceDigest sources(digests.setting);
        const bool readable = queries.Digest(job, sources);
        if (readable && sources.Hex() == known->inputs)
            return answer(sources.Rows());
    }

    const FMListRule rule(proposed, o, czAsC0);
    RowStore table(create, o.table);
    // The source rows are hashed as they are read, so that the list built
    // again from them is known by them (a small part of the work of making it).
    SourceDigest sources(digests.setting);
    FMListMaking making(rule, last, keptSetting, table, sources);
    // The digests of the list made, once it is whole.
    const auto madeDigests = [&] {
        digests.list = table.Digest();
        if (current)
            digests.inputs = SourceDigest::Joined(digests.setting, last.RowsHex(), last.Size());
        else if (making.SourcesKnown())
            digests.inputs = sources.Hex();
    };
    // The rows of this build kept for the next, with the job's moment once
    // this transaction commits.
    const auto keepForNext = [&](const std::optional<db::FileMoment>& after) {
        FMKeptRows& next = making.Next();
        if (current)
            next.SetSources(last.RowsHex());
        else
            next.SetSources(making.SourcesKnown() ? sources.RowsHex() : QString());
        next.SetMoment(after);
        progress.step = 11;
        tx.Commit();
        next.TakeBlocks(table);
        next.SetRecords(transfer.Release());
        FMKeptRows::Last() = std::move(next);
        return making.Rows();
    };

    // The rows are read through a connection of their own where the job is a
    // file: they are then made on a thread of their own while this one stores
    // those made so far. Otherwise (a job in memory, or one whose queries
    // need this connection) they are all made first, on this connection.
    // Rows made again from the last build's read nothing: they are made on
    // a thread of their own.
    lock.reset();
    std::optional<db::Database> reader;
    if (!current)
        reader = SourceReader(job);
    std::optional<FMListQueries::Prepared> apart;
    if (reader) {
        try {
            apart.emplace(queries.Prepare(*reader));
        } catch (const std::exception&) {
            apart.reset();
            reader.reset();
        }
    }
    if (!apart && !current) {
        FMListQueries::Prepared here = queries.Prepare(job);
        making.Make(here, progress.step);
        table.Finish(nullptr, progress.step);
        madeDigests();
        // The table is rewritten only when the list differs from the one it
        // holds.
        if (!digests.list.isEmpty() && known && known->list == digests.list) {
            const bool update = known->setting != digests.setting || known->inputs != digests.inputs;
            if (update)
                stored.Update(digests);  // the same rows, made from other sources
            return keepForNext(update ? db::FileMoment::AfterCommit(moment) : moment);
        }
    }

    // All in the one transaction: a build stopped on the way leaves the last
    // complete list (and its digest) as they were. The new list is made
    // under a name of its own, and the old one dropped only then: its pages
    // go to pages free before this transaction began (the last rewrite's old
    // list) or new ones at the end of the file, which the rollback journal
    // need not copy first, where pages freed by the drop in this same
    // transaction would each be copied to the journal before being written.
    // The file keeps room for two lists.
    const db::BulkRewriteSettings settings(job);
    stored.Forget();
    const QString made = o.table + QStringLiteral("_being_made");
    progress.step = 2;
    DropWorkTable(job, made);
    progress.step = 3;
    job.Exec(FMCreateSql(made, o.withFacType));
    // The list made under its own name put in the last one's place.
    const auto putInPlace = [&] {
        progress.step = 2;
        DropWorkTable(job, o.table);
        progress.step = 3;
        db::RenameTableOnly(job, made, o.table);
    };
    if (current) {
        if (const std::optional<QString> list =
                RemadeFromRecords(job, made, last, rule, table.Encoder(), transfer, create)) {
            putInPlace();
            digests.list = *list;
            digests.inputs = SourceDigest::Joined(digests.setting, last.RowsHex(), last.Size());
            stored.Record(digests);
            progress.step = 11;
            tx.Commit();
            // The kept rows stay the last build's (what they are made again
            // from does not move with the origin), stored as these records.
            FMKeptRows& kept = FMKeptRows::Last();
            kept.SetMoment(db::FileMoment::AfterCommit(moment));
            kept.SetRecords(transfer.Release());
            return static_cast<int>(kept.Size());
        }
    }
    MakingThread thread(table);
    {
        if (apart) {
            // The reader's snapshot is taken now, with this transaction
            // holding the file for writing: it sees the sources as this
            // transaction does, and keeps them so until it is done.
            reader->Exec(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master;"));
            thread.Start([&] {
                int step = 7;
                try {
                    making.Make(*apart, step);
                    // Read whole: the file is let go of at once (a store
                    // too large for the page cache waits for that to write).
                    reader->Exec(QStringLiteral("COMMIT;"));
                    table.Finish(nullptr, step);
                } catch (...) {
                    table.Finish(std::current_exception(), step);
                }
            });
        } else if (current) {
            thread.Start([&] {
                int step = 7;
                try {
                    making.Remake(step);
                    table.Finish(nullptr, step);
                } catch (...) {
                    table.Finish(std::current_exception(), step);
                }
            });
        }
        const db::ConnectionLock storing(job);
        if (apart) {
            table.Store(job, made, transfer);
        } else {
            db::EarlyPages early(job);
            table.Store(job, made, transfer, [&] { early.Write(); });
            early.Last();
        }
    }
    if (table.Error()) {
        progress.step = table.ErrorStep();
        std::rethrow_exception(table.Error());
    }
    putInPlace();
    thread.Join();
    if (apart) {
        // Done with the sources: the reader lets go of the file before the
        // commit needs it whole.
        apart.reset();
        reader.reset();
        madeDigests();
    } else if (current) {
        madeDigests();
    }
    stored.Record(digests);
    return keepForNext(db::FileMoment::AfterCommit(moment));
}

}  // namespace modStationList
