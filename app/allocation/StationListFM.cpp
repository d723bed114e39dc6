// The FM column set of the station lists: FM stations of the job, TV channel 6
// stations when asked for, and every AM station, measured from an origin (the
// job centre for tempdisplay, the close-up centre for TempCloseUpDisplay).
#include "app/allocation/FMRowWriter.h"
#include "app/allocation/StationListFMQueries.h"
#include "app/allocation/StationListFMRows.h"
#include "app/allocation/StationListSource.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "platform/db/BulkRewrite.h"
#include "platform/db/ConnectionLock.h"
#include "platform/db/EarlyPages.h"
#include "platform/db/FileMoment.h"
#include "platform/db/KeptRows.h"
#include "platform/db/TableDigest.h"
#include "platform/db/TableImage.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace modStationList {
namespace fmlist {
namespace {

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

// --- making and storing the list ----------------------------------------------

// The rows of one build: made by the rule, or again from the last build's
// where their source values are the same, handed over to be stored, and kept
// for the next build.
class FMListMaking {
public:
    FMListMaking(const FMListRule& rule, const FMKeptRows& last, QString keptSetting, RowStore& table,
                 SourceDigest& sources, std::vector<SetAsideRow>& setAside)
        : rule_(rule),
          setAside_(setAside),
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
                const FMListPlace* place = nullptr;
                try {
                    place = &rule_.FMRow(s, value, c, places_);
                } catch (const source::BadValue& bad) {
                    setAside(row, bad);
                    continue;
                }
                keep(table_.Add(s, place), s, true);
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
                const FMListPlace* place = nullptr;
                try {
                    place = &rule_.TV6Row(s, row, extra, places_);
                } catch (const source::BadValue& bad) {
                    setAside(row, bad);
                    continue;
                }
                table_.Add(s, place);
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
                const FMListPlace* place = nullptr;
                try {
                    place = &rule_.AMRow(s, value, c, places_);
                } catch (const source::BadValue& bad) {
                    setAside(row, bad);
                    continue;
                }
                keep(table_.Add(s, place), s, false);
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
    // A source row with a value the list cannot take: left out and named
    // (its call sign, else its application id), not the end of the list. It
    // is not kept, so the next build reads it again.
    void setAside(const Row& row, const source::BadValue& bad)
    {
        QString station = QString::fromStdString(row.NoNull(QStringLiteral("fac_callsign"))).trimmed();
        if (station.isEmpty())
            station = QStringLiteral("application %1").arg(source::ShownValue(row.Value(QStringLiteral("application_id"))));
        setAside_.push_back({station, bad.field(), bad.value(), bad.why()});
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
        r.extra.lat = s.site.Lat();
        r.extra.lon = s.site.Lon();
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
    std::vector<SetAsideRow>& setAside_;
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

// --- one build ------------------------------------------------------------------

// What a build knows before it makes a row: the job's transaction, the
// list's setting and digests, what the job's table holds and the last
// build's rows. A list that is the stored one is answered from here.
class FMListBuild {
public:
    FMListBuild(db::Database& job, const FMStation_Type& proposed, const JobView& view, const SqlCondition& where,
                const FMBuildOptions& o, BuildProgress& progress)
        : job(job),
          o(o),
          progress(progress),
          transfer(job),
          tx(job),
          create(FMCreateSql(o.table, o.withFacType)),
          lock(std::in_place, job),
          queries(QueriesAtStep(progress, view, where)),
          czAsC0(modMinSep::CZasC0()),
          digests{QString(), SettingDigest(create, proposed, queries.tv6Wanted, queries.fm, where, o, czAsC0), QString()},
          stored(job, o.table),
          known(stored.Read()),
          keptSetting(SettingDigest(create, proposed, queries.tv6Wanted, queries.fm, where, o, czAsC0, false)),
          last(FMKeptRows::Last()),
          moment(db::FileMoment::Read(job)),
          current(last.Current(keptSetting, moment))
    {
    }
    FMListBuild(const FMListBuild&) = delete;
    FMListBuild& operator=(const FMListBuild&) = delete;

    // The rows of the stored list where it is the list asked for: made from
    // what it was made from (the last build's source rows where nothing has
    // changed the job since, else the sources read and compared by digest).
    std::optional<int> StoredAnswer()
    {
        if (current && known && known->setting == digests.setting &&
            known->inputs == SourceDigest::Joined(digests.setting, last.RowsHex(), last.Size()))
            return Answer(last.Size());
        if (known && !known->inputs.isEmpty() && known->setting == digests.setting) {
            SourceDigest sources(digests.setting);
            const bool readable = queries.Digest(job, sources);
            if (readable && sources.Hex() == known->inputs)
                return Answer(sources.Rows());
        }
        return std::nullopt;
    }
    // The build done with the table as it is.
    int Answer(std::size_t rows)
    {
        lock.reset();
        progress.step = 11;
        tx.Commit();
        return static_cast<int>(rows);
    }

    db::Database& job;
    const FMBuildOptions& o;
    BuildProgress& progress;
    // The rows may be copied in from a database attached for them, which can
    // be let go of only once the transaction is over.
    db::ImageTransfer transfer;
    db::Transaction tx;
    const QString create;
    // Every call while the list is made and stored is a short one on this
    // connection: holding its lock spares a lock and an unlock in each.
    // (Not over the drop: a statement of another thread on this connection
    // that still reads the old table must be able to finish between the
    // drop's retries.)
    std::optional<db::ConnectionLock> lock;
    const FMListQueries queries;
    // The C* choice is a map option: read once, not for each lookup.
    const bool czAsC0;
    ListDigests digests;
    StoredList stored;
    const std::optional<ListDigests> known;
    // The rows of the last build, and this build's, kept for the next.
    const QString keptSetting;
    const FMKeptRows& last;
    // Nothing has changed the job since the last build stored its list: its
    // source rows are this build's, and are not read again. (The moment is
    // read inside this transaction, so no other connection commits after it.)
    const std::optional<db::FileMoment> moment;
    const bool current;

private:
    static FMListQueries QueriesAtStep(BuildProgress& progress, const JobView& view, const SqlCondition& where)
    {
        progress.step = 4;
        return FMListQueries(view, where);
    }
};

// A build that makes the list: its rows made by the rule (or again from the
// last build's), stored under a name of their own and put in the last list's
// place, all in the build's one transaction.
class FMListRewrite {
public:
    FMListRewrite(FMListBuild& build, const FMStation_Type& proposed)
        : b_(build),
          rule_(proposed, build.o, build.czAsC0),
          table_(build.create, build.o.table),
          sources_(build.digests.setting),
          making_(rule_, build.last, build.keptSetting, table_, sources_, build.progress.setAside)
    {
    }
    FMListRewrite(const FMListRewrite&) = delete;
    FMListRewrite& operator=(const FMListRewrite&) = delete;

    // The rows are read through a connection of their own where the job is a
    // file: they are then made on a thread of their own while this one
    // stores those made so far. Otherwise (a job in memory, or one whose
    // queries need this connection) they are all made first, on this
    // connection. Rows made again from the last build's read nothing: they
    // are made on a thread of their own.
    void OpenReader()
    {
        b_.lock.reset();
        if (!b_.current)
            reader_ = SourceReader(b_.job);
        if (reader_) {
            try {
                apart_.emplace(b_.queries.Prepare(*reader_));
            } catch (const std::exception&) {
                apart_.reset();
                reader_.reset();
            }
        }
    }
    // With no reader of their own, the rows made here first; where they are
    // the rows the table holds, the table stays (its digests brought up to
    // date) and the build is done.
    std::optional<int> MakeHereUnlessStored()
    {
        if (apart_ || b_.current)
            return std::nullopt;
        FMListQueries::Prepared here = b_.queries.Prepare(b_.job);
        making_.Make(here, b_.progress.step);
        table_.Finish(nullptr, b_.progress.step);
        MadeDigests();
        // The table is rewritten only when the list differs from the one it
        // holds.
        const std::optional<ListDigests>& known = b_.known;
        if (b_.digests.list.isEmpty() || !known || known->list != b_.digests.list)
            return std::nullopt;
        const bool update = known->setting != b_.digests.setting || known->inputs != b_.digests.inputs;
        if (update)
            b_.stored.Update(b_.digests);  // the same rows, made from other sources
        return KeepForNext(update ? db::FileMoment::AfterCommit(b_.moment) : b_.moment);
    }
    // All in the one transaction: a build stopped on the way leaves the last
    // complete list (and its digest) as they were. The new list is made
    // under a name of its own, and the old one dropped only then: its pages
    // go to pages free before this transaction began (the last rewrite's old
    // list) or new ones at the end of the file, which the rollback journal
    // need not copy first, where pages freed by the drop in this same
    // transaction would each be copied to the journal before being written.
    // The file keeps room for two lists.
    void BeginMadeTable()
    {
        settings_.emplace(b_.job);
        b_.stored.Forget();
        made_ = b_.o.table + QStringLiteral("_being_made");
        b_.progress.step = 2;
        DropWorkTable(b_.job, made_);
        b_.progress.step = 3;
        b_.job.Exec(FMCreateSql(made_, b_.o.withFacType));
    }
    // Where nothing has changed the job since the last build, the list laid
    // out from the records the last one was stored as, in its place; the
    // kept rows stay the last build's (what they are made again from does
    // not move with the origin), stored as these records.
    std::optional<int> RemadeFromLastRecords()
    {
        if (!b_.current)
            return std::nullopt;
        const std::optional<QString> list =
            RemadeFromRecords(b_.job, made_, b_.last, rule_, table_.Encoder(), b_.transfer, b_.create);
        if (!list)
            return std::nullopt;
        PutInPlace();
        b_.digests.list = *list;
        b_.digests.inputs = SourceDigest::Joined(b_.digests.setting, b_.last.RowsHex(), b_.last.Size());
        b_.stored.Record(b_.digests);
        b_.progress.step = 11;
        b_.tx.Commit();
        FMKeptRows& kept = FMKeptRows::Last();
        kept.SetMoment(db::FileMoment::AfterCommit(b_.moment));
        kept.SetRecords(transfer().Release());
        return static_cast<int>(kept.Size());
    }
    // The rows made on a thread of their own (read apart, or made again from
    // the last build's) while this one stores them under the made table's
    // name; the list then put in the last one's place.
    void MakeAndStore()
    {
        thread_.emplace(table_);
        if (apart_) {
            // The reader's snapshot is taken now, with this transaction
            // holding the file for writing: it sees the sources as this
            // transaction does, and keeps them so until it is done.
            reader_->Exec(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master;"));
            thread_->Start([this] {
                int step = 7;
                try {
                    making_.Make(*apart_, step);
                    // Read whole: the file is let go of at once (a store
                    // too large for the page cache waits for that to write).
                    reader_->Exec(QStringLiteral("COMMIT;"));
                    table_.Finish(nullptr, step);
                } catch (...) {
                    table_.Finish(std::current_exception(), step);
                }
            });
        } else if (b_.current) {
            thread_->Start([this] {
                int step = 7;
                try {
                    making_.Remake(step);
                    table_.Finish(nullptr, step);
                } catch (...) {
                    table_.Finish(std::current_exception(), step);
                }
            });
        }
        {
            const db::ConnectionLock storing(b_.job);
            if (apart_) {
                table_.Store(b_.job, made_, transfer());
            } else {
                db::EarlyPages early(b_.job);
                table_.Store(b_.job, made_, transfer(), [&] { early.Write(); });
                early.Last();
            }
        }
        if (table_.Error()) {
            b_.progress.step = table_.ErrorStep();
            std::rethrow_exception(table_.Error());
        }
        PutInPlace();
        thread_->Join();
    }
    // The made list's digests recorded and its rows kept for the next build.
    int Finish()
    {
        if (apart_) {
            // Done with the sources: the reader lets go of the file before the
            // commit needs it whole.
            apart_.reset();
            reader_.reset();
            MadeDigests();
        } else if (b_.current) {
            MadeDigests();
        }
        b_.stored.Record(b_.digests);
        return KeepForNext(db::FileMoment::AfterCommit(b_.moment));
    }

private:
    db::ImageTransfer& transfer() { return b_.transfer; }
    // The digests of the list made, once it is whole.
    void MadeDigests()
    {
        b_.digests.list = table_.Digest();
        if (b_.current)
            b_.digests.inputs = SourceDigest::Joined(b_.digests.setting, b_.last.RowsHex(), b_.last.Size());
        else if (making_.SourcesKnown())
            b_.digests.inputs = sources_.Hex();
    }
    // The rows of this build kept for the next, with the job's moment once
    // this transaction commits.
    int KeepForNext(const std::optional<db::FileMoment>& after)
    {
        FMKeptRows& next = making_.Next();
        if (b_.current)
            next.SetSources(b_.last.RowsHex());
        else
            next.SetSources(making_.SourcesKnown() ? sources_.RowsHex() : QString());
        next.SetMoment(after);
        b_.progress.step = 11;
        b_.tx.Commit();
        next.TakeBlocks(table_);
        next.SetRecords(transfer().Release());
        FMKeptRows::Last() = std::move(next);
        return making_.Rows();
    }
    // The list made under its own name put in the last one's place.
    void PutInPlace()
    {
        b_.progress.step = 2;
        DropWorkTable(b_.job, b_.o.table);
        b_.progress.step = 3;
        db::RenameTableOnly(b_.job, made_, b_.o.table);
    }

    FMListBuild& b_;
    const FMListRule rule_;
    RowStore table_;
    // The source rows are hashed as they are read, so that the list built
    // again from them is known by them (a small part of the work of making it).
    SourceDigest sources_;
    FMListMaking making_;
    std::optional<db::Database> reader_;
    std::optional<FMListQueries::Prepared> apart_;
    std::optional<db::BulkRewriteSettings> settings_;
    QString made_;
    // Last: on the way out early it stops the making and waits for it first.
    std::optional<MakingThread> thread_;
};

}  // namespace
}  // namespace fmlist

int BuildFMList(db::Database& job, const FMStation_Type& proposed, const JobView& view, const SqlCondition& where,
                const FMBuildOptions& o, BuildProgress& progress)
{
    using namespace fmlist;
    FMListBuild build(job, proposed, view, where, o, progress);
    // A list made from what the stored one was made from is the stored one:
    // nothing is made.
    if (const std::optional<int> rows = build.StoredAnswer())
        return *rows;
    FMListRewrite rewrite(build, proposed);
    rewrite.OpenReader();
    if (const std::optional<int> rows = rewrite.MakeHereUnlessStored())
        return *rows;
    rewrite.BeginMadeTable();
    if (const std::optional<int> rows = rewrite.RemadeFromLastRecords())
        return *rows;
    rewrite.MakeAndStore();
    return rewrite.Finish();
}

}  // namespace modStationList
