/*
 * Turns station records into table rows, either bound straight to a prepared INSERT or appended to
 * a byte image that is stored later. The constructor matches table columns to record fields once,
 * and both paths then run through putValues, which walks the columns in table order and hands each
 * value to a BindSink or an EncodeSink. Because one walk serves both, an image holds the same
 * values in the same order as a direct write. The image readers (MeasureOffsets, Skip,
 * WriteEncoded) depend on that order and on the column count, so an image fits only a writer over
 * the same columns.
 */
#include "app/allocation/FMRowWriter.h"

#include "app/allocation/FMRowFields.h"
#include "app/allocation/StationRecords.h"
#include "app/core/modLookupTables.h"
#include "platform/db/DbError.h"

#include <QVariant>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace stationlist {
namespace {

// The bytes a QString value set on a column is stored as; nullopt where it is
// stored as Null (as the statement binds a QVariant).
std::optional<std::string> Stored(const QString& text)
{
    // The null test is made on a QVariant rather than on the text, so that it follows the rule a
    // bound variant follows.
    const QVariant v(text);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

bool Ascii(const char* p, std::size_t n)
{
    // A byte with its high bit set belongs to a multi-byte UTF-8 sequence or is malformed; without
    // one the text is plain ASCII.
    return std::all_of(p, p + n, [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

FMRowWriter::FMRowWriter(db::Database& database, const QString& table) : database_(database), table_(table)
{
    const QStringList columns = database.Columns(table);
    if (columns.isEmpty())
        throw db::DbError(QStringLiteral("no such table: %1").arg(table), 1);
    // Columns start at -1, which PutFMField answers with Null, so a column that matches no field
    // is still given a value.
    fields_.assign(static_cast<std::size_t>(columns.size()), -1);
    // Each field goes to the column of its name, compared exactly and then
    // without case, the first such column winning, as the appender finds it.
    for (int f = 0; f < kFMFieldCount; ++f) {
        const QString name = QLatin1String(kFMFieldColumns[f]);
        auto at = columns.indexOf(name);
        if (at < 0)
            at = static_cast<decltype(at)>(std::find_if(columns.begin(), columns.end(),
                                                        [&](const QString& c) {
                                                            return c.compare(name, Qt::CaseInsensitive) == 0;
                                                        }) -
                                           columns.begin());
        // When neither search finds the name, the index equals the column count. The writer is
        // still built, but Accepts then refuses every record.
        if (at >= columns.size()) {
            usable_ = false;
            continue;
        }
        fields_[static_cast<std::size_t>(at)] = f;
    }
    QStringList names, marks;
    for (int i = 0; i < columns.size(); ++i) {
        names << db::Database::QuoteIdentifier(columns.at(i));
        // Parameters are numbered from 1, so column i takes ?(i+1), the number putValues computes
        // as well.
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    columnList_ = names.join(QStringLiteral(", "));
    columns_ = columns;
    insert_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                                         .arg(db::Database::QuoteIdentifier(table), columnList_,
                                              marks.join(QStringLiteral(", ")))));
    // Slot n + 1 holds class number n: -1 goes to slot 0 and 19 to slot 20, filling the 21 slots.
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
    // ASCII bytes are the same in UTF-8, so the common case needs no round trip through QString.
    if (Ascii(text, size))
        return {text, size};
    held = QString::fromUtf8(text, static_cast<qsizetype>(size)).toUtf8();
    return {held.constData(), static_cast<std::size_t>(held.size())};
}

// Binds the values to the insert as they come.
struct BindSink {
    db::Statement& st;
    QByteArray held;
    void Int(int p, std::int64_t v) { st.Bind(p, static_cast<qint64>(v)); }
    void Double(int p, double v) { st.Bind(p, v); }
    void Null(int p) { st.Bind(p, nullptr); }
    void Text(int p, const char* text, std::size_t size)
    {
        // The view points either into the record's text or into `held`, which the next converted
        // text overwrites; comparing the pointers tells which, and so whether the bytes may be
        // bound in place.
        const std::string_view bytes = StoredBytes(text, size, held);
        // The record outlives the step that reads an ASCII text; a converted
        // one is copied.
        if (bytes.data() == text)
            st.BindInPlace(p, bytes);
        else
            st.Bind(p, bytes);
    }
};

// Appends the values to a row image.
struct EncodeSink {
    std::string& out;
    QByteArray held;
    void Int(int, std::int64_t v) { db::rowimage::PutInt(out, v); }
    void Double(int, double v) { db::rowimage::PutDouble(out, v); }
    void Null(int) { db::rowimage::PutNull(out); }
    // One `held` serves all texts of the row, since the bytes are handed to the image before the
    // next conversion replaces them.
    void Text(int, const char* text, std::size_t size) { db::rowimage::PutText(out, StoredBytes(text, size, held)); }
};

}  // namespace

FMRowWriter::PositionTexts FMRowWriter::TextsOf(const StationSite& site)
{
    // Taken once for both NAD 27 texts, as a site without a kept shift computes it at each call.
    const GeoPlace nad27 = site.Nad27();
    return {LatText(site.Lat()), LonText(site.Lon()), LatText(nad27.Lat()), LonText(nad27.Lon())};
}

template <class Sink>
void FMRowWriter::putValues(const FMStation_Type& s, Sink& sink, const PositionTexts& positions)
{
    // The field values as the parameter (column) they go to takes them; the
    // class and channel texts made once.
    struct Column {
        FMRowWriter& w;
        Sink& sink;
        const PositionTexts& positions;
        int p = 0;
        void Int(std::int64_t v) { sink.Int(p, v); }
        void Double(double v) { sink.Double(p, v); }
        void Text(const std::string& t) { sink.Text(p, t.data(), t.size()); }
        void Null() { sink.Null(p); }
        void stored(const std::optional<std::string>& v)
        {
            if (!v)
                sink.Null(p);
            else
                Text(*v);
        }
        // The index has no check of its own; Accepts must already have limited the number to
        // -1..19.
        void Class(int number) { stored(w.classText_[static_cast<std::size_t>(number + 1)]); }
        void Channel(int channel)
        {
            if (channel >= 200 && channel <= 300) {
                stored(w.channelText_[static_cast<std::size_t>(channel - 200)]);
            } else {
                // The text is kept in the writer, not in a local, because BindSink may bind it in
                // place and it must last until Execute. Channel 0 does not get here: PutFMField
                // gives Null for it.
                w.scratch_ = Stored(ChannelText(channel));
                stored(w.scratch_);
            }
        }
        void Position(int which) { Text(positions[static_cast<std::size_t>(which)]); }
    } column{*this, sink, positions};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Set before each field, since PutFMField's calls carry a value but no column.
        column.p = static_cast<int>(i) + 1;
        PutFMField(s, fields_[i], column);
    }
}

bool FMRowWriter::Write(const FMStation_Type& s)
{
    // Refusing comes before the statement is touched, so a false return leaves nothing bound or
    // stored.
    if (!Accepts(s))
        return false;
    insert_->Reset();
    BindSink sink{*insert_, {}};
    // The position texts may be bound in place, so positions_ must not change between putValues
    // and Execute.
    positions_ = TextsOf(s.site);
    putValues(s, sink, positions_);
    insert_->Execute();
    return true;
}

bool FMRowWriter::Encode(const FMStation_Type& s, std::string& image, const PositionTexts* texts)
{
    // Tested before anything is appended, so a refused record leaves the image as it was.
    if (!Accepts(s))
        return false;
    EncodeSink sink{image, {}};
    if (!texts) {
        positions_ = TextsOf(s.site);
        texts = &positions_;
    }
    putValues(s, sink, *texts);
    return true;
}

void FMRowWriter::WriteEncoded(const char*& p)
{
    insert_->Reset();
    db::BindRowImage(*insert_, p, fields_.size());
    insert_->Execute();
}

namespace {

// Which of the values measured from the list's origin a field is; -1 for
// the others.
int MeasureOf(int field)
{
    // A column without a field passes -1 here and gets -1 back through the default.
    switch (field) {
    case kTargetDistance: return FMRowWriter::kMeasureDistance;
    case kTargetBearing: return FMRowWriter::kMeasureBearing;
    case kOffsetUp: return FMRowWriter::kMeasureUp;
    case kOffsetRight: return FMRowWriter::kMeasureRight;
    case kClearance207: return FMRowWriter::kMeasureClearance207;
    case kClearance215: return FMRowWriter::kMeasureClearance215;
    case kClear207: return FMRowWriter::kMeasureClear207;
    case kClear215: return FMRowWriter::kMeasureClear215;
    default: return -1;
    }
}

}  // namespace

std::optional<std::array<std::uint32_t, FMRowWriter::kMeasureValues>> FMRowWriter::MeasureOffsets(
    const char* image) const
{
    // Texts vary in length, so the offsets differ from row to row and must be found by walking the
    // image. A measure in the first column has its tag at 0 and its value at offset 1.
    std::array<std::uint32_t, kMeasureValues> at{};
    std::array<bool, kMeasureValues> found{};
    const char* p = image;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int m = MeasureOf(fields_[i]);
        if (m >= 0) {
            // Only integer and double tags are accepted, because the returned offsets promise
            // number bytes; anything else gives nullopt.
            const char tag = *p;
            if (tag != 'i' && tag != 'd')
                return std::nullopt;
            at[static_cast<std::size_t>(m)] = static_cast<std::uint32_t>(p + 1 - image);
            found[static_cast<std::size_t>(m)] = true;
        }
        // Skipped for every column, measure or not, to bring `p` to the next tag.
        db::rowimage::SkipValue(p);
    }
    if (std::find(found.begin(), found.end(), false) != found.end())
        return std::nullopt;
    return at;
}

std::optional<std::array<std::uint16_t, FMRowWriter::kMeasureValues>> FMRowWriter::MeasureColumns() const
{
    std::array<std::uint16_t, kMeasureValues> at{};
    // Column 0 is a valid answer, so a zero in `at` cannot mean "not found"; `found` keeps the two
    // apart.
    std::array<bool, kMeasureValues> found{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int m = MeasureOf(fields_[i]);
        if (m >= 0) {
            at[static_cast<std::size_t>(m)] = static_cast<std::uint16_t>(i);
            found[static_cast<std::size_t>(m)] = true;
        }
    }
    if (std::find(found.begin(), found.end(), false) != found.end())
        return std::nullopt;
    return at;
}

void FMRowWriter::Skip(const char*& p) const
{
    // The end of a row is found by counting one value per table column, unwritten Null columns
    // included.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        db::rowimage::SkipValue(p);
}

void FMRowWriter::WriteEncodedRows(const std::function<const char*()>& next)
{
    // Built on the first call, with transfer_ as it stands then, and reused by later calls.
    if (!insertRows_)
        insertRows_.emplace(database_, table_, columns_, transfer_);
    insertRows_->Insert(next);
}

bool FMRowWriter::Accepts(const FMStation_Type& s) const
{
    // Both class numbers index the 21 entries of classText_, so these bounds must change together
    // with that array and the loop that fills it.
    return usable_ && s.station_class_num >= -1 && s.station_class_num <= 19 && s.intl_class_num >= -1 &&
           s.intl_class_num <= 19;
}

}  // namespace stationlist
