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
#include "platform/db/ConnectionLock.h"
#include "platform/tools/DatumShift.h"

#include <QRegularExpression>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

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

// Two independent 64-bit lanes over the bytes, eight at a time.
class ListDigest {
public:
    void Add(const void* bytes, std::size_t n)
    {
        const auto* p = static_cast<const char*>(bytes);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
            mix(load(p + i, 8));
        if (i < n)
            mix(load(p + i, n - i));
        mix(n);
    }
    template <class T>
    void AddValue(const T& v)
    {
        Add(&v, sizeof v);
    }
    void AddText(const QString& text)
    {
        const QByteArray b = text.toUtf8();
        Add(b.constData(), static_cast<std::size_t>(b.size()));
    }
    QString Hex(std::uint64_t rows) const
    {
        return QStringLiteral("%1%2")
            .arg(finish(a_ ^ rows), 16, 16, QLatin1Char('0'))
            .arg(finish(b_ + rows), 16, 16, QLatin1Char('0'));
    }

private:
    static std::uint64_t load(const char* p, std::size_t n)
    {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        return w;
    }
    void mix(std::uint64_t w)
    {
        a_ = std::rotl(a_ ^ w, 29) * 0xbf58476d1ce4e5b9ULL;
        b_ = std::rotl(b_ + w, 31) * 0x94d049bb133111ebULL;
    }
    static std::uint64_t finish(std::uint64_t x)
    {
        x ^= x >> 31;
        x *= 0x7fb5d329728ea185ULL;
        x ^= x >> 27;
        x *= 0x81dadef4bc2dd44dULL;
        return x ^ (x >> 33);
    }
    std::uint64_t a_ = 0x9e3779b97f4a7c15ULL;
    std::uint64_t b_ = 0x6a09e667f3bcc909ULL;
};


// The rows of one build, made whole in memory: each as the straight path
// stores it, or, for a record that path refuses, the record itself (stored
// through FMStationToDBRec). The rows may be made on one thread while another
// stores those made so far: each is handed over, in order, once it is whole,
// and stays where it was made until the store is done.
class RowStore {
public:
    RowStore(const QString& create, const QString& table)
        : scratch_(QStringLiteral(":memory:")), create_(create), spare_(&SpareBlocks())
    {
        // The values are laid out by the columns of the table this build makes.
        scratch_.Exec(create);
        encoder_.emplace(scratch_, table);
    }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore() { GiveBack(blocks_); }
    // Where a row's image lies in the blocks.
    struct ImageAt {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    // A row as handed over to be stored: its image, or the record of a row
    // the straight path refuses.
    struct Handed {
        const char* image = nullptr;
        std::unique_ptr<FMStation_Type> refused;
    };

    // --- the side that makes the rows ---

    // `place`: the record's place, when known. Where the row's image lies;
    // nullopt for a row kept as the record.
    std::optional<ImageAt> Add(const FMStation_Type& s, const FMListPlace* place = nullptr)
    {
        ++rows_;
        made_.clear();
        if (!encoder_->Encode(s, made_, place ? &place->texts : nullptr)) {
            ++refused_;
            made(Handed{nullptr, std::make_unique<FMStation_Type>(s)});
            return std::nullopt;
        }
        return put(made_.data(), made_.size());
    }
    // Adds a copy of a row image made earlier; returns where the copy lies,
    // to be changed in place before the row is handed over.
    ImageAt AddImage(const char* image, std::size_t size)
    {
        ++rows_;
        return put(image, size);
    }
    char* Image(const ImageAt& at) { return blocks_[at.block].data() + at.offset; }
    const stationlist::FMRowWriter& Encoder() const { return *encoder_; }
    // The row added last is whole: it may be stored.
    void Whole()
    {
        if (pending_.size() >= kHandOver)
            handOver();
    }
    // Every row is made (or making failed: `error`, at `step`); the digest
    // of the list is made then, on the making side, while the last rows are
    // stored.
    void Finish(std::exception_ptr error, int step)
    {
        handOver();
        const bool failed = error != nullptr;
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
            error_ = std::move(error);
            errorStep_ = step;
        }
        ready_.notify_one();
        if (!failed && !Abandoned())
            digest_ = digest();
    }
    // The storing side gave up: making may stop.
    bool Abandoned() const { return abandoned_.load(std::memory_order_relaxed); }

    // --- the side that stores them ---

    // The next row made, waiting for it; false after the last (or when
    // making failed).
    bool Next(Handed& row)
    {
        if (taken_ == received_.size()) {
            received_.clear();
            taken_ = 0;
            std::unique_lock<std::mutex> hold(mutex_);
            ready_.wait(hold, [&] { return !handed_.empty() || done_; });
            if (handed_.empty())
                return false;
            std::swap(received_, handed_);
        }
        // A row was written on the making thread's core: the images of the
        // rows a little ahead are asked for now, so that they are here when
        // SQLite reads them.
        if (taken_ + kAhead < received_.size()) {
            if (const char* ahead = received_[taken_ + kAhead].image)
                for (std::size_t at = 0; at < kAheadBytes; at += kLine)
                    __builtin_prefetch(ahead + at);
        }
        row = std::move(received_[taken_++]);
        return true;
    }
    void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }
    // After Finish: why making failed (null when it did not) and at which step.
    std::exception_ptr Error() const { return error_; }
    int ErrorStep() const { return errorStep_; }
    // Once Finish has returned: a digest of the list and its table's make-up;
    // empty when a row is kept as a record (its stored form is only known
    // once it is stored).
    const QString& Digest() const { return digest_; }

    // Stores the rows into the table as they are handed over, until the last.
    // `stored`, when given, is called after every kStoredRun rows handed to
    // SQLite.
    void Store(db::Database& job, const QString& table, const std::function<void()>& stored = {})
    {
        stationlist::FMRowWriter writer(job, table);
        std::size_t run = 0;
        std::optional<stationlist::TableAppender> appender;
        Handed row;
        bool more = Next(row);
        while (more) {
            if (!row.image) {
                if (!appender)
                    appender.emplace(job, table);
                AddRow(*appender, *row.refused);
                more = Next(row);
                continue;
            }
            // The rows made whole are stored a run at a time, between the
            // rows kept as records.
            writer.WriteEncodedRows([&]() -> const char* {
                if (!more || !row.image)
                    return nullptr;
                const char* image = row.image;
                more = Next(row);
                if (stored && ++run == kStoredRun) {
                    run = 0;
                    stored();
                }
                return image;
            });
        }
    }

    // --- once the rows are stored ---

    // The blocks, given up (after the list is stored) to be read by the next
    // build.
    std::vector<std::string> TakeBlocks() { return std::exchange(blocks_, {}); }
    // Blocks no longer wanted, kept for the next build's rows.
    static void GiveBack(std::vector<std::string>& blocks)
    {
        auto& spare = SpareBlocks();
        for (std::string& b : blocks) {
            if (spare.size() >= kSpareBlocks)
                break;
            b.clear();
            spare.push_back(std::move(b));
        }
        blocks.clear();
    }

private:
    ImageAt put(const char* image, std::size_t size)
    {
        std::string& block = room(size);
        const std::size_t start = block.size();
        block.append(image, size);
        made(Handed{block.data() + start, nullptr});
        return ImageAt{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(start),
                       static_cast<std::uint32_t>(size)};
    }
    QString digest() const
    {
        if (refused_ != 0)
            return {};
        const QByteArray create = create_.toUtf8();
        ListDigest d;
        for (const std::string& b : blocks_)
            d.Add(b.data(), b.size());
        d.Add(create.constData(), static_cast<std::size_t>(create.size()));
        return d.Hex(static_cast<std::uint64_t>(rows_));
    }
    void made(Handed row) { pending_.push_back(std::move(row)); }
    void handOver()
    {
        if (pending_.empty())
            return;
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            if (handed_.empty())
                std::swap(handed_, pending_);
            else
                std::move(pending_.begin(), pending_.end(), std::back_inserter(handed_));
        }
        pending_.clear();
        ready_.notify_one();
    }
    // The block the next row goes to. A row lies whole in one block, which
    // has the room for it before it is copied in: a block is never moved
    // while rows in it may be read.
    std::string& room(std::size_t size)
    {
        if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
            auto& spare = *spare_;
            if (!spare.empty()) {
                blocks_.push_back(std::move(spare.back()));
                spare.pop_back();
            } else {
                blocks_.emplace_back();
            }
            blocks_.back().reserve(std::max(kBlock, size));
        }
        return blocks_.back();
    }
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    static constexpr std::size_t kStoredRun = 2048;
    // Rows handed over at a time: few enough that storing starts soon.
    static constexpr std::size_t kHandOver = 256;
    // The blocks of the last build on the building thread, kept for the next:
    // a list is built again and again as the user works, and memory fresh
    // from the system each time costs more than filling it.
    static constexpr std::size_t kSpareBlocks = 32;
    static std::vector<std::string>& SpareBlocks()
    {
        thread_local std::vector<std::string> spare;
        return spare;
    }
    // How far ahead of the row being stored its images are fetched: rows,
    // and bytes of each (about a whole row).
    static constexpr std::size_t kAhead = 6;
    static constexpr std::size_t kAheadBytes = 448;
    // Each side's own members, and those between them, lie on cache lines
    // of their own: a line written by both for every row would be handed
    // from core to core for each.
    static constexpr std::size_t kLine = 64;
    // The making side's.
    alignas(kLine) db::Database scratch_;
    QString create_;
    std::vector<std::string>* spare_;  // of the thread the store was made on
    std::optional<stationlist::FMRowWriter> encoder_;
    std::vector<std::string> blocks_;  // the rows made, in order
    std::string made_;                 // the image of the record added last
    std::size_t rows_ = 0;
    std::size_t refused_ = 0;
    std::vector<Handed> pending_;  // made, not yet handed over
    QString digest_;
    // Between the two sides.
    alignas(kLine) std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Handed> handed_;
    bool done_ = false;
    std::exception_ptr error_;
    int errorStep_ = 0;
    alignas(kLine) std::atomic<bool> abandoned_{false};
    // The storing side's.
    alignas(kLine) std::vector<Handed> received_;
    std::size_t taken_ = 0;
};

// The pages of a list being stored, written to the job's file while the
// rest is stored, and the system asked to start putting them on the disk:
// the commit then finds most of the list there already and waits only for
// the last pages, where it would otherwise write and flush all of it (some
// 6 MB for 25,000 stations) at once. The commit's journal and syncs are as
// they were: these are pages that were free when the transaction began
// (SQLite writes no page whose old content the journal must hold before the
// journal is synced), so the file on disk is a valid job at every moment.
// Writing takes the file's exclusive lock, so it starts only once no
// connection of this build still reads the file; where another connection
// is reading, the write is not waited for (the connection's wait is set
// aside meanwhile) and the rest is left to the commit, which waits as ever.
class EarlyPages {
public:
    explicit EarlyPages(db::Database& job) : db_(job.handle())
    {
        const char* name = sqlite3_db_filename(db_, "main");
        if (!name || !*name)
            return;
        try {
            if (const auto wait = job.QueryValue(QStringLiteral("PRAGMA busy_timeout;")))
                wait_ms_ = wait->toInt();
        } catch (const std::exception&) {
            return;
        }
        if (wait_ms_ >= 0)
            fd_ = DescriptorOf(name);
    }
    void Write()
    {
        if (fd_ < 0)
            return;
        sqlite3_busy_timeout(db_, 0);
        const int rc = sqlite3_db_cacheflush(db_);
        sqlite3_busy_timeout(db_, wait_ms_);
        if (rc != SQLITE_OK) {
            fd_ = -1;
            return;
        }
        // (The descriptor is SQLite's own: the file is neither opened nor
        // closed here, which would let go of its locks.)
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
        ++writes_;
    }
    // Once the rows are stored: the last rows' pages too, on their way to the
    // disk while the old list is dropped, where earlier pages went so (a
    // short list is left to the commit whole, which syncs its journal once).
    void Last()
    {
        if (writes_ > 0)
            Write();
    }

private:
    // A descriptor this process has open on the file; -1 when none is found.
    static int DescriptorOf(const char* file)
    {
        struct stat want {};
        if (::stat(file, &want) != 0)
            return -1;
        int found = -1;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            int fd = -1;
            const std::string name = entry.path().filename().string();
            const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), fd);
            struct stat st {};
            if (err == std::errc() && end == name.data() + name.size() && ::fstat(fd, &st) == 0 &&
                S_ISREG(st.st_mode) && st.st_dev == want.st_dev && st.st_ino == want.st_ino) {
                found = fd;
                break;
            }
        }
        return found;
    }
    sqlite3* db_;
    int wait_ms_ = -1;  // the connection's wait for a lock
    int fd_ = -1;
    int writes_ = 0;
};

// The job's file, where the job is a file and this connection has no objects
// of its own (temporary tables or views) that a query of the job's tables
// could mean instead; nullopt otherwise.
std::optional<std::string> JobFileAlone(db::Database& job)
{
    const char* file = sqlite3_db_filename(job.handle(), "main");
    if (!file || !*file)
        return std::nullopt;
    try {
        const auto own = job.QueryValue(QStringLiteral("SELECT count(*) FROM temp.sqlite_master;"));
        if (!own || own->toLongLong() != 0)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::string(file);
}

// Whether a job's file may have changed since a moment: the file (its path
// and its inode) and the change counter in its header, which every commit
// that changes the file advances by one, whichever connection or process
// made it. A build reads it inside its own transaction (no other commit can
// come before the build's own), and a build that changes the file takes as
// its moment the counter its commit gives. Only where that holds: a file with
// a rollback journal (not a write-ahead log), a connection in the normal
// locking mode (in the exclusive mode the counter moves once per session),
// and sources that are all the file's (no temporary or attached database of
// this connection could hold them).
struct JobMoment {
    std::string file;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint32_t counter = 0;
    bool operator==(const JobMoment&) const = default;

    // Inside a transaction that has read the file; nullopt where the file's
    // counter does not tell (the job is then taken as changed).
    static std::optional<JobMoment> Read(db::Database& job)
    {
        sqlite3* db = job.handle();
        const std::optional<std::string> name = JobFileAlone(job);
        if (!name)
            return std::nullopt;
        try {
            const auto mode = job.QueryValue(QStringLiteral("PRAGMA main.locking_mode;"));
            const auto attached = job.QueryValue(
                QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp');"));
            if (!mode || mode->toString() != QLatin1String("normal") || !attached || attached->toLongLong() != 0)
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
        struct stat st {};
        if (::stat(name->c_str(), &st) != 0)
            return std::nullopt;
        std::array<unsigned char, 100> header{};
        {
            sqlite3_mutex_enter(sqlite3_db_mutex(db));
            sqlite3_file* f = nullptr;
            const bool read = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f &&
                              f->pMethods &&
                              f->pMethods->xRead(f, header.data(), static_cast<int>(header.size()), 0) == SQLITE_OK;
            sqlite3_mutex_leave(sqlite3_db_mutex(db));
            // Bytes 18 and 19 are 1 for a rollback journal, 2 for a write-ahead log.
            if (!read || header[18] != 1 || header[19] != 1)
                return std::nullopt;
        }
        JobMoment m;
        m.file = *name;
        m.device = st.st_dev;
        m.inode = st.st_ino;
        m.counter = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
                    (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
        return m;
    }
    // The moment once this transaction, which changes the file, commits.
    static std::optional<JobMoment> AfterCommit(std::optional<JobMoment> m)
    {
        if (m)
            ++m->counter;
        return m;
    }
};

// The rows of the last build on this thread, kept for the next over the same
// sources and setting, which differs at most in the origin (the user moving
// the site): a row made from the same source values is the kept image with
// the values measured from the origin made again; nothing else of it can
// differ. Only FM and AM rows are kept (a channel 6 row also reads another
// table).
class FMKeptRows {
public:
    struct Row {
        bool kept = false;
        RowStore::ImageAt image;
        std::size_t source = 0;  // its source bytes, in sources
        std::size_t sourceSize = 0;
        double lat = 0;
        double lon = 0;
        double radius207 = 0;
        double radius215 = 0;
        bool states = false;  // clear_207 and clear_215 follow the clearances
        std::array<std::uint32_t, stationlist::FMRowWriter::kMeasureValues> at{};
    };

    static FMKeptRows& Last()
    {
        thread_local FMKeptRows last;
        return last;
    }

    explicit FMKeptRows(QString setting = {}) : setting_(std::move(setting)) {}
    // Rows for a build, in the room the rows of an earlier build had.
    static FMKeptRows Reusing(QString setting)
    {
        FMKeptRows k(std::move(setting));
        Spare& spare = Spares();
        k.sources_ = std::exchange(spare.sources, {});
        k.rows_ = std::exchange(spare.rows, {});
        k.sources_.clear();
        k.rows_.clear();
        return k;
    }
    FMKeptRows(FMKeptRows&&) = default;
    FMKeptRows& operator=(FMKeptRows&& other) noexcept
    {
        RowStore::GiveBack(blocks_);
        // The rows given up are kept for the next build's (which may be
        // made on another thread, whose memory would be fresh from the
        // system).
        Spare& spare = Spares();
        if (spare.rows.capacity() < rows_.capacity()) {
            spare.sources = std::move(sources_);
            spare.rows = std::move(rows_);
        }
        setting_ = std::move(other.setting_);
        blocks_ = std::move(other.blocks_);
        sources_ = std::move(other.sources_);
        rows_ = std::move(other.rows_);
        rowsHex_ = std::move(other.rowsHex_);
        moment_ = other.moment_;
        allKept_ = other.allKept_;
        return *this;
    }
    // (The blocks are freed, not given back: the last rows are destroyed with
    // their thread, when the spare blocks may be gone already.)
    ~FMKeptRows() = default;

    // The row of this rank, when it was made from these source bytes under
    // this setting.
    const Row* Find(const QString& setting, std::size_t rank, const std::string& source) const
    {
        if (rank >= rows_.size() || setting != setting_)
            return nullptr;
        const Row& r = rows_[rank];
        if (!r.kept || r.sourceSize != source.size() ||
            std::memcmp(sources_.data() + r.source, source.data(), source.size()) != 0)
            return nullptr;
        return &r;
    }
    const char* Image(const Row& r) const { return blocks_[r.image.block].data() + r.image.offset; }

    // The row of the next rank: its image and what it was made from; not
    // kept (image nullopt) it is made whole next time.
    void Keep(const std::optional<RowStore::ImageAt>& image, std::string_view source, Row r)
    {
        r.kept = image.has_value();
        if (r.kept) {
            r.image = *image;
            r.source = sources_.size();
            r.sourceSize = source.size();
            sources_.append(source);
        }
        allKept_ = allKept_ && r.kept;
        rows_.push_back(r);
    }
    void Skip()
    {
        allKept_ = false;
        rows_.emplace_back();
    }
    void TakeBlocks(RowStore& table) { blocks_ = table.TakeBlocks(); }

    // The digest of the source rows these were made from (SourceDigest's
    // RowsHex), and the job's moment once the list made of them is stored.
    void SetSources(QString rowsHex) { rowsHex_ = std::move(rowsHex); }
    void SetMoment(const std::optional<JobMoment>& moment) { moment_ = moment; }
    const QString& RowsHex() const { return rowsHex_; }
    // The job is as it was when these rows were stored, and every row was
    // kept: a list under this setting is these rows measured again, with no
    // source row read.
    bool Current(const QString& setting, const std::optional<JobMoment>& now) const
    {
        return now && moment_ && *now == *moment_ && setting == setting_ && allKept_ && !rows_.empty() &&
               !rowsHex_.isEmpty();
    }
    std::size_t Size() const { return rows_.size(); }
    const Row& At(std::size_t rank) const { return rows_[rank]; }
    std::string_view Source(const Row& r) const { return std::string_view(sources_).substr(r.source, r.sourceSize); }

private:
    struct Spare {
        std::string sources;
        std::vector<Row> rows;
    };
    static Spare& Spares()
    {
        thread_local Spare spare;
        return spare;
    }
    QString setting_;
    std::vector<std::string> blocks_;
    std::string sources_;
    std::vector<Row> rows_;
    QString rowsHex_;
    std::optional<JobMoment> moment_;
    bool allKept_ = true;
};

// Measures a kept row's copy from the origin, as a row made whole would be:
// the distance, bearing and offsets, the clearances from the row's
// separations and, where the row has them, their states.
void RemeasureImage(char* image, const FMKeptRows::Row& k, const source::Measure& m)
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
// last stored whole, kept while the table is as it was stored. A change to
// the table's rows (triggers), to its columns (its recorded make-up) or the
// table dropped (its triggers with it) leaves no digest to match.
class StoredList {
public:
    StoredList(db::Database& job, const QString& table) : job_(job), table_(table) {}

    std::optional<ListDigests> Read() const
    {
        if (!job_.TableExists(QLatin1String(kTable)))
            return std::nullopt;
        try {
            db::Statement st = job_.Prepare(QStringLiteral(
                "SELECT f.digest FROM %1 f WHERE f.table_name = ?1 AND "
                "f.table_sql = (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1) AND "
                "(SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 AND "
                "name IN (?2, ?3, ?4)) = 3;").arg(QLatin1String(kTable)));
            st.BindAll(table_, trigger("insert"), trigger("update"), trigger("delete"));
            if (!st.Step())
                return std::nullopt;
            return ListDigests::Parse(st.GetValue(0).toString());
        } catch (const std::exception&) {
            return std::nullopt;  // an unreadable record only costs a rewrite
        }
    }
    void Forget()
    {
        if (job_.TableExists(QLatin1String(kTable)))
            job_.Execute(QStringLiteral("DELETE FROM %1 WHERE table_name = ?1;").arg(QLatin1String(kTable)), table_);
    }
    // After the table is stored whole (no list digest: nothing is recorded).
    void Record(const ListDigests& digests)
    {
        if (digests.list.isEmpty())
            return;
        job_.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT PRIMARY KEY, table_sql TEXT, "
                                 "digest TEXT);").arg(QLatin1String(kTable)));
        // Trigger bodies take no parameters: the name goes in as a literal.
        const QString literal = QLatin1Char('\'') + QString(table_).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                QLatin1Char('\'');
        for (const char* event : {"insert", "update", "delete"})
            job_.Exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN DELETE FROM %4 WHERE table_name = %5; END;")
                          .arg(db::Database::QuoteIdentifier(trigger(event)), QString::fromLatin1(event).toUpper(),
                               db::Database::QuoteIdentifier(table_), QLatin1String(kTable), literal));
        Update(digests);
    }
    // The table kept as it is (its record and triggers in place), known now
    // by these digests.
    void Update(const ListDigests& digests)
    {
        job_.Execute(QStringLiteral("INSERT OR REPLACE INTO %1 (table_name, table_sql, digest) VALUES "
                                    "(?1, (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1), ?2);")
                         .arg(QLatin1String(kTable)),
                     table_, digests.Text());
    }

private:
    static constexpr const char* kTable = "station_list_digest";
    QString trigger(const char* event) const { return table_ + QStringLiteral("_changed_") + QLatin1String(event); }
    db::Database& job_;
    QString table_;
};

// Connection settings for the rewrite of a list. A page cache that holds
// the whole list, so that no page is written out and read back before the
// commit (the default holds about 2 MB, a list of 25,000 stations some
// 10 MB); it stays so for the connection, as the next rewrite drops this
// list and would otherwise read every page of it back in first. And the old
// list's pages freed without first being overwritten with zeros (SQLite's
// secure delete would write and journal each of them once more), as it was
// again after the rewrite. Neither touches the journal or its syncing: an
// interrupted rewrite still rolls back whole.
class RewriteSettings {
public:
    explicit RewriteSettings(db::Database& job) : job_(job)
    {
        try {
            const qint64 cache =
                job_.QueryValue(QStringLiteral("PRAGMA cache_size;")).value_or(QVariant()).toLongLong();
            secureDelete_ = job_.QueryValue(QStringLiteral("PRAGMA secure_delete;")).value_or(QVariant()).toLongLong();
            if (cache > -kCacheKiB && (cache < 0 || cache * 4 < kCacheKiB))
                job_.Exec(QStringLiteral("PRAGMA cache_size = %1;").arg(-kCacheKiB));
            if (secureDelete_ == 1) {
                job_.Exec(QStringLiteral("PRAGMA secure_delete = FAST;"));
                restoreSecureDelete_ = true;
            }
        } catch (const std::exception&) {
        }
    }
    RewriteSettings(const RewriteSettings&) = delete;
    RewriteSettings& operator=(const RewriteSettings&) = delete;
    ~RewriteSettings()
    {
        if (!restoreSecureDelete_)
            return;
        try {
            job_.Exec(QStringLiteral("PRAGMA secure_delete = %1;").arg(secureDelete_));
        } catch (const std::exception&) {
        }
    }

private:
    static constexpr qint64 kCacheKiB = 64 * 1024;
    db::Database& job_;
    qint64 secureDelete_ = 0;
    bool restoreSecureDelete_ = false;
};

// Gives the list made under its making name the list's own name. Only the
// table itself (and nothing that names it) is renamed: the check of the whole
// schema that a rename makes otherwise would fail on a view of the user's
// that reads the list, whose table is for this moment gone.
void RenameMadeList(db::Database& job, const QString& made, const QString& table)
{
    const qint64 legacy =
        job.QueryValue(QStringLiteral("PRAGMA legacy_alter_table;")).value_or(QVariant()).toLongLong();
    if (legacy == 0)
        job.Exec(QStringLiteral("PRAGMA legacy_alter_table = ON;"));
    try {
        job.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2;")
                     .arg(db::Database::QuoteIdentifier(made), db::Database::QuoteIdentifier(table)));
    } catch (...) {
        if (legacy == 0)
            job.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF;"));
        throw;
    }
    if (legacy == 0)
        job.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF;"));
}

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
    ListDigest d;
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
class SourceDigest {
public:
    // The rows are hashed on their own, and joined with the setting only in
    // Hex: the rows' part is kept with the last build's rows, for a list made
    // again from sources known to be unchanged without reading them.
    explicit SourceDigest(QString setting) : setting_(std::move(setting)) {}
    // A query of the list's sources: its column names, then each row.
    void Begin(db::Statement& st)
    {
        h_ = st.handle();
        ++query_;
        columns_ = st.ColumnCount();
        values_.assign(static_cast<std::size_t>(columns_), nullptr);
        d_.AddValue(columns_);
        for (int c = 0; c < columns_; ++c)
            d_.AddText(st.ColumnName(c));
    }
    // The current row of the query begun last: every value with its kind
    // (its bytes, RowBytes, hashed).
    // The caller holds the connection's lock (a ConnectionLock), which is
    // what makes a column's value safe to read through its sqlite3_value:
    // one call per column instead of a lock and an unlock in each of three.
    void Row()
    {
        bytes_.clear();
        bytes_.push_back(static_cast<char>(query_));
        for (int c = 0; c < columns_; ++c) {
            sqlite3_value* v = sqlite3_column_value(h_, c);
            values_[static_cast<std::size_t>(c)] = v;
            const int type = sqlite3_value_type(v);
            bytes_.push_back(static_cast<char>(type));
            switch (type) {
            case SQLITE_INTEGER: {
                const auto i = static_cast<std::int64_t>(sqlite3_value_int64(v));
                bytes_.append(reinterpret_cast<const char*>(&i), sizeof i);
                break;
            }
            case SQLITE_FLOAT: {
                const double x = sqlite3_value_double(v);
                bytes_.append(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v))
                                                    : sqlite3_value_blob(v);
                const auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
                const auto size = static_cast<std::uint64_t>(n);
                bytes_.append(reinterpret_cast<const char*>(&size), sizeof size);
                bytes_.append(static_cast<const char*>(p), n);
                break;
            }
            default: break;
            }
        }
        // Hashed whole: the kinds and sizes in it keep two rows apart.
        d_.Add(bytes_.data(), bytes_.size());
        ++rows_;
    }
    // The channel 6 engineering rows, read whole; false when they cannot be
    // read (the list then reads none of them, and the digest is not to be
    // trusted for them).
    bool AddTV6Extra(db::Database& job)
    {
        try {
            if (!job.TableExists(QStringLiteral("tv6x_data"))) {
                d_.AddValue(-1);
                return true;
            }
            db::Statement st = job.Prepare(QStringLiteral(
                "SELECT application_id, effective_erp, haat_rc_mtr, vsd_service, tv_dom_status FROM tv6x_data;"));
            Begin(st);
            const std::size_t rows = rows_;
            while (st.Step())
                Row();
            rows_ = rows;  // not rows of the list
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    std::size_t Rows() const { return rows_; }
    // A value of the row read last, as SQLite holds it (valid until the
    // query steps on; the connection's lock held).
    sqlite3_value* Value(int column) const { return values_[static_cast<std::size_t>(column)]; }
    // The row read last, as bytes: which query it came from, and each value
    // with its kind. Two rows with the same bytes give the same row of the list.
    const std::string& RowBytes() const { return bytes_; }
    QString Hex() const { return Joined(setting_, RowsHex(), rows_); }
    QString RowsHex() const { return d_.Hex(static_cast<std::uint64_t>(rows_)); }
    // What Hex gives under `setting` for rows whose RowsHex is `rowsHex`.
    static QString Joined(const QString& setting, const QString& rowsHex, std::size_t rows)
    {
        ListDigest d;
        d.AddText(setting);
        d.AddText(rowsHex);
        return d.Hex(static_cast<std::uint64_t>(rows));
    }

private:
    QString setting_;
    ListDigest d_;
    sqlite3_stmt* h_ = nullptr;
    int columns_ = 0;
    std::size_t rows_ = 0;
    std::vector<sqlite3_value*> values_;  // of the row read last
    std::string bytes_;                   // of the row read last
    int query_ = 0;                       // queries begun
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
        sqlite3_value* v = digest_.Value(c.index);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: d = static_cast<double>(sqlite3_value_int64(v)); return true;
        case SQLITE_FLOAT: d = sqlite3_value_double(v); return true;
        default: return false;
        }
    }
    bool ascii(const Row::Column& c, std::string_view& t) const
    {
        sqlite3_value* v = digest_.Value(c.index);
        if (sqlite3_value_type(v) != SQLITE_TEXT)
            return false;
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        if (!p)
            return false;
        t = std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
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
    const std::optional<std::string> file = JobFileAlone(job);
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

}  // namespace

int BuildFMList(db::Database& job, const FMStation_Type& proposed, const JobView& view, const SqlCondition& where,
                const FMBuildOptions& o, BuildProgress& progress)
{
    const GeoCalc geo(false);  // 47 CFR 73.208(c), the method of the FM separation rules
    db::Transaction tx(job);
    const QString create = FMCreateSql(o.table, o.withFacType);
    // Every call while the list is made and stored is a short one on this
    // connection: holding its lock spares a lock and an unlock in each.
    // (Not over the drop: a statement of another thread on this connection
    // that still reads the old table must be able to finish between the
    // drop's retries.)
    std::optional<db::ConnectionLock> lock(std::in_place, job);

    progress.step = 4;
    const QString fmSql = QStringLiteral(
                              "SELECT station_channel, fac_callsign, comm_city, comm_state, vert_erp, facility_id, "
                              "asd_service, lat, lon, fm_dom_status, horiz_erp, haat_horiz_rc_mtr, station_class, "
                              "rule_73_215_req_ind, intl_class, border_code, application_id, party.party_name "
                              "FROM fm_data LEFT JOIN party ON party.party_id = fm_data.party_id WHERE (") +
                          WithoutPartyJoin(where.text) + QStringLiteral(");");
    const QString tv6Sql = QStringLiteral(
        "SELECT lat, lon, fac_callsign, fac_zone, comm_city, comm_state, application_id, party.party_name "
        "FROM tv6_data LEFT JOIN party ON party.party_id = tv6_data.party_id;");
    const QString amSql = QStringLiteral(
        "SELECT ant_mode, lat, lon, fac_callsign, comm_city, comm_state, application_id, party.party_name "
        "FROM am_data LEFT JOIN party ON party.party_id = am_data.party_id;");
    const bool tv6 = TV6RowsWanted(view);
    // The C* choice is a map option: read once, not for each lookup.
    const bool czAsC0 = modMinSep::CZasC0();

    // A list made from what the stored one was made from is the stored one:
    // its source rows are read and compared by digest, and nothing is made.
    ListDigests digests;
    digests.setting = SettingDigest(create, proposed, tv6, fmSql, where, o, czAsC0);
    StoredList stored(job, o.table);
    const std::optional<ListDigests> known = stored.Read();
    // The rows of the last build, and this build's, kept for the next.
    const QString keptSetting = SettingDigest(create, proposed, tv6, fmSql, where, o, czAsC0, false);
    const FMKeptRows& last = FMKeptRows::Last();
    // Nothing has changed the job since the last build stored its list: its
    // source rows are this build's, and are not read again. (The moment is
    // read inside this transaction, so no other connection commits after it.)
    const std::optional<JobMoment> moment = JobMoment::Read(job);
    const bool current = last.Current(keptSetting, moment);
    if (current && known && known->setting == digests.setting &&
        known->inputs == SourceDigest::Joined(digests.setting, last.RowsHex(), last.Size())) {
        lock.reset();
        progress.step = 11;
        tx.Commit();
        return static_cast<int>(last.Size());
    }
    if (known && !known->inputs.isEmpty() && known->setting == digests.setting) {
        SourceDigest sources(digests.setting);
        {
            db::Statement st = job.Prepare(fmSql);
            int i = 0;
            for (const QVariant& v : where.values)
                st.Bind(++i, v);
            sources.Begin(st);
            while (st.Step())
                sources.Row();
        }
        bool readable = true;
        if (tv6) {
            readable = sources.AddTV6Extra(job);
            db::Statement st = job.Prepare(tv6Sql);
            sources.Begin(st);
            while (st.Step())
                sources.Row();
        }
        db::Statement st = job.Prepare(amSql);
        sources.Begin(st);
        while (st.Step())
            sources.Row();
        if (readable && sources.Hex() == known->inputs) {
            lock.reset();
            progress.step = 11;
            tx.Commit();
            return static_cast<int>(sources.Rows());
        }
    }

    RowStore table(create, o.table);
    // The source rows are hashed as they are read, so that the list built
    // again from them is known by them (a small part of the work of making it).
    SourceDigest sources(digests.setting);
    bool sourcesKnown = true;
    int rows = 0;
    FMListPlaces& places = FMListPlaces::ForBuild();
    FMKeptRows next = FMKeptRows::Reusing(keptSetting);
    // A row the last build made from these source values: its copy, measured
    // from this origin.
    const auto again = [&](const FMKeptRows::Row& k, std::string_view bytes) {
        const source::Measure m = source::MeasureFrom(geo, o.originLat, o.originLon, k.lat, k.lon);
        const RowStore::ImageAt at = table.AddImage(last.Image(k), k.image.size);
        RemeasureImage(table.Image(at), k, m);
        next.Keep(at, bytes, k);
        table.Whole();
        ++rows;
    };
    const auto reuse = [&] {
        const FMKeptRows::Row* k = last.Find(keptSetting, static_cast<std::size_t>(rows), sources.RowBytes());
        if (!k)
            return false;
        again(*k, sources.RowBytes());
        return true;
    };
    // Every row made again from the last build's, with no source read.
    const auto remake = [&](int& step) {
        step = 7;
        for (std::size_t rank = 0; rank < last.Size() && !table.Abandoned(); ++rank) {
            const FMKeptRows::Row& k = last.At(rank);
            again(k, last.Source(k));
        }
    };
    // Keeps the row just made for the next build.
    const auto keep = [&](const std::optional<RowStore::ImageAt>& at, const FMStation_Type& made, bool states) {
        FMKeptRows::Row r;
        r.lat = made.lat;
        r.lon = made.lon;
        r.radius207 = made.radius_207;
        r.radius215 = made.radius_215;
        r.states = states;
        std::optional<std::array<std::uint32_t, stationlist::FMRowWriter::kMeasureValues>> offsets;
        if (at)
            offsets = table.Encoder().MeasureOffsets(table.Image(*at));
        if (offsets)
            r.at = *offsets;
        next.Keep(offsets ? at : std::nullopt, sources.RowBytes(), r);
    };
    const RelationTexts relationText;
    const auto lookup = [&](const FMStation_Type& s, bool rule215) {
        return modMinSep::LookupMinSep(modMinSep::Tables(), proposed, s, rule215, czAsC0);
    };
    // The source queries, prepared on the connection they are read through.
    struct Queries {
        db::Database* db = nullptr;
        std::optional<db::Statement> fm, tv6, am;
    };
    const auto prepare = [&](db::Database& from) {
        Queries q;
        q.db = &from;
        q.fm.emplace(from.Prepare(fmSql));
        int i = 0;
        for (const QVariant& v : where.values)
            q.fm->Bind(++i, v);
        if (tv6)
            q.tv6.emplace(from.Prepare(tv6Sql));
        q.am.emplace(from.Prepare(amSql));
        return q;
    };

    // Steps to the next source row that is to be made whole (a row made
    // again from the last build's is handed over on the way); false after the
    // last, or once the storing side gave up.
    const auto nextToMake = [&](db::Statement& st) {
        while (!table.Abandoned() && st.Step()) {
            sources.Row();
            if (!reuse())
                return true;
        }
        return false;
    };

    // Makes the rows in order, handing each over to be stored once it is
    // whole; `step` follows how far it got. Stops early when the storing side
    // gave up.
    const auto make = [&](Queries& q, int& step) {
        const db::ConnectionLock reading(*q.db);
        FMStation_Type s;
        step = 7;
        {
            db::Statement& st = *q.fm;
            const Row row(st);
            const FMColumns c(row);
            sources.Begin(st);
            const FMSourceValues value(row, sources);
            while (nextToMake(st)) {
                stationlist::ClearStation(s);
                s.application_id = value.Int32(c.application_id);
                s.service = s.application_id >= kFirstUserApplicationId ? "ED" : "FM";
                s.station_channel = value.Int16(c.station_channel);
                s.chan_adj = stationlist::ChannelRelation(proposed.station_channel, s.station_channel);
                s.adjacency = relationText(s.chan_adj);
                s.station_class_num = ClassStrToNum(FMClassText(value, c, o.classCStarRule));
                s.intl_class_num = ClassStrToNum(value.NoNull(c.intl_class));
                const FMListPlace& place = places.Set(s, jobcoords::LatDegrees(value.Double(c.lat)),
                                                      jobcoords::LonDegrees(value.Double(c.lon)));
                s.fac_callsign = Trimmed(value.Text(c.fac_callsign));
                s.rule_73_215_req_ind = Trimmed(value.NoNull(c.rule_73_215_req_ind));
                s.comm_city = value.NoNull(c.comm_city);
                s.comm_state = value.NoNull(c.comm_state);
                s.border_code = Trimmed(value.NoNull(c.border_code));
                SetMeasure(s, source::MeasureFrom(geo, o.originLat, o.originLon, s.lat, s.lon));

                s.radius_207 = lookup(s, false);
                // 73.215 distances apply to commercial channels (221 and up)
                // only; a station across the border is held to its treaty
                // distance in both columns, whatever its channel.
                if (s.border_code == "A")
                    s.radius_215 = s.radius_207;
                else
                    s.radius_215 = s.station_channel <= 220 ? 0 : lookup(s, true);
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
                keep(table.Add(s, &place), s, true);
                table.Whole();
                ++rows;
            }
        }

        step = 9;
        if (q.tv6) {
            sourcesKnown = sources.AddTV6Extra(*q.db);
            db::Statement& st = *q.tv6;
            TV6Extra extra(*q.db);
            const Row row(st);
            sources.Begin(st);
            while (!table.Abandoned() && st.Step()) {
                sources.Row();
                stationlist::ClearStation(s);
                s.application_id = row.Int32(QStringLiteral("application_id"));
                extra.Fill(s);
                s.chan_adj = 5;
                s.station_channel = 6;  // every row of tv6_data is a channel 6 station
                s.fac_callsign = row.Text(QStringLiteral("fac_callsign"));
                const FMListPlace& place = places.Set(s, jobcoords::LatDegrees(row.Double(QStringLiteral("lat"))),
                                                      jobcoords::LonDegrees(row.Double(QStringLiteral("lon"))));
                s.zone_index =
                    QString::fromStdString(row.NoNull(QStringLiteral("fac_zone"))).trimmed() == QLatin1String("1") ? 0
                                                                                                                 : 1;
                s.comm_city = row.Text(QStringLiteral("comm_city"));
                s.comm_state = row.Text(QStringLiteral("comm_state"));
                SetMeasure(s, source::MeasureFrom(geo, o.originLat, o.originLon, s.lat, s.lon));
                // 73.207(c): the channel 6 distances hold under either rule.
                s.radius_207 = lookup(s, false);
                s.radius_215 = lookup(s, false);
                SetClearances(s);
                s.station_class_num = -1;
                s.intl_class_num = -1;
                s.adjacency = relationText(5);
                s.party_name = row.NoNull(QStringLiteral("party_name"));
                table.Add(s, &place);
                table.Whole();
                next.Skip();  // it reads tv6x_data too
                ++rows;
            }
        }

        step = 10;
        {
            db::Statement& st = *q.am;
            const Row row(st);
            const Row::Column application_id = row.Find(QStringLiteral("application_id"));
            const Row::Column ant_mode = row.Find(QStringLiteral("ant_mode"));
            const Row::Column fac_callsign = row.Find(QStringLiteral("fac_callsign"));
            const Row::Column comm_city = row.Find(QStringLiteral("comm_city"));
            const Row::Column comm_state = row.Find(QStringLiteral("comm_state"));
            const Row::Column lat = row.Find(QStringLiteral("lat"));
            const Row::Column lon = row.Find(QStringLiteral("lon"));
            const Row::Column party_name = row.Find(QStringLiteral("party_name"));
            sources.Begin(st);
            const FMSourceValues value(row, sources);
            while (nextToMake(st)) {
                stationlist::ClearStation(s);
                s.application_id = value.Int32(application_id);
                s.service = "AM";
                s.ant_mode = value.Text(ant_mode);
                s.fac_callsign = value.Text(fac_callsign);
                s.comm_city = value.Text(comm_city);
                s.comm_state = value.Text(comm_state);
                const FMListPlace& place =
                    places.Set(s, jobcoords::LatDegrees(value.Double(lat)), jobcoords::LonDegrees(value.Double(lon)));
                SetMeasure(s, source::MeasureFrom(geo, o.originLat, o.originLon, s.lat, s.lon));
                // The keep-away radius around an AM tower: larger for a
                // directional array. No clearance state is given.
                s.radius_207 = (!s.ant_mode.empty() && s.ant_mode[0] == 'D') ? 3.2 : 0.8;
                s.radius_215 = s.radius_207;
                s.target_clearance_207 = s.target_distance - s.radius_207;
                s.target_clearance_215 = s.target_distance - s.radius_215;
                s.station_class_num = -1;
                s.intl_class_num = -1;
                s.adjacency = relationText(-1);
                s.party_name = value.NoNull(party_name);
                keep(table.Add(s, &place), s, false);
                table.Whole();
                ++rows;
            }
        }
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
    std::optional<Queries> apart;
    if (reader) {
        try {
            apart.emplace(prepare(*reader));
        } catch (const std::exception&) {
            apart.reset();
            reader.reset();
        }
    }
    if (!apart && !current) {
        Queries here = prepare(job);
        make(here, progress.step);
        table.Finish(nullptr, progress.step);
        digests.list = table.Digest();
        if (sourcesKnown)
            digests.inputs = sources.Hex();
        // The table is rewritten only when the list differs from the one it
        // holds.
        if (!digests.list.isEmpty() && known && known->list == digests.list) {
            const bool update = known->setting != digests.setting || known->inputs != digests.inputs;
            if (update)
                stored.Update(digests);  // the same rows, made from other sources
            next.SetSources(sourcesKnown ? sources.RowsHex() : QString());
            next.SetMoment(update ? JobMoment::AfterCommit(moment) : moment);
            progress.step = 11;
            tx.Commit();
            next.TakeBlocks(table);
            FMKeptRows::Last() = std::move(next);
            return rows;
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
    const RewriteSettings settings(job);
    stored.Forget();
    const QString made = o.table + QStringLiteral("_being_made");
    progress.step = 2;
    DropWorkTable(job, made);
    progress.step = 3;
    job.Exec(FMCreateSql(made, o.withFacType));
    MakingThread making(table);
    {
        if (apart) {
            // The reader's snapshot is taken now, with this transaction
            // holding the file for writing: it sees the sources as this
            // transaction does, and keeps them so until it is done.
            reader->Exec(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master;"));
            making.Start([&] {
                int step = 7;
                try {
                    make(*apart, step);
                    // Read whole: the file is let go of at once (a store
                    // too large for the page cache waits for that to write).
                    reader->Exec(QStringLiteral("COMMIT;"));
                    table.Finish(nullptr, step);
                } catch (...) {
                    table.Finish(std::current_exception(), step);
                }
            });
        } else if (current) {
            making.Start([&] {
                int step = 7;
                try {
                    remake(step);
                    table.Finish(nullptr, step);
                } catch (...) {
                    table.Finish(std::current_exception(), step);
                }
            });
        }
        const db::ConnectionLock storing(job);
        if (apart) {
            table.Store(job, made);
        } else {
            EarlyPages early(job);
            table.Store(job, made, [&] { early.Write(); });
            early.Last();
        }
    }
    if (table.Error()) {
        progress.step = table.ErrorStep();
        std::rethrow_exception(table.Error());
    }
    progress.step = 2;
    DropWorkTable(job, o.table);
    progress.step = 3;
    RenameMadeList(job, made, o.table);
    making.Join();
    if (apart) {
        // Done with the sources: the reader lets go of the file before the
        // commit needs it whole.
        apart.reset();
        reader.reset();
        digests.list = table.Digest();
        if (sourcesKnown)
            digests.inputs = sources.Hex();
    } else if (current) {
        digests.list = table.Digest();
        digests.inputs = SourceDigest::Joined(digests.setting, last.RowsHex(), last.Size());
    }
    stored.Record(digests);
    if (current)
        next.SetSources(last.RowsHex());
    else
        next.SetSources(sourcesKnown ? sources.RowsHex() : QString());
    next.SetMoment(JobMoment::AfterCommit(moment));
    progress.step = 11;
    tx.Commit();
    next.TakeBlocks(table);
    FMKeptRows::Last() = std::move(next);
    return rows;
}

}  // namespace modStationList
