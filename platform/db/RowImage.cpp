/*
 * Feeds row images to SQLite as a virtual table, so that one INSERT ... SELECT stores a whole run.
 * RowImageInserter registers the module and prepares the statement; insertRun binds a pointer to
 * the run, and SQLite then pulls the rows through Filter, Next, Eof and Column, each image being
 * decoded once into the places of its values. A table too wide for the module has a prepared
 * INSERT bound row by row instead. With a transfer, Insert first tries to copy the rows in as a
 * table image and falls back on the same path.
 */
#include "platform/db/RowImage.h"

#include "platform/db/TableImage.h"

#include <sqlite3.h>

#include <array>
#include <new>

namespace db {

using rowimage::Take;

// Values count from 0 and SQLite's parameters from 1, so value i goes to i + 1. Each case must
// leave `p` on the next tag: Take moves it past fixed bytes, and a text moves it on by its size as
// well.
void BindRowImage(Statement& st, const char*& p, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int position = static_cast<int>(i) + 1;
        switch (*p++) {
        case 'i': st.Bind(position, static_cast<qint64>(Take<std::int64_t>(p))); break;
        case 'd': st.Bind(position, Take<double>(p)); break;
        case 't': {
            const auto size = static_cast<std::size_t>(Take<std::uint64_t>(p));
            st.BindInPlace(position, std::string_view(p, size));
            p += size;
            break;
        }
        default: st.Bind(position, nullptr); break;
        }
    }
}

namespace {

// The rows of one Insert call, as the table-valued function below reads them.
struct ImageRun {
    std::size_t columns = 0;
    // Borrowed from the caller of insertRun, so good only while the statement runs.
    const std::function<const char*()>* next = nullptr;
};

constexpr const char* kModule = "orbalyx_row_images";
// SQLite gives a bound pointer back only to a reader naming the same type, so another value passed
// as the argument is not taken for a run.
constexpr const char* kPointerType = "orbalyx-row-image-run";
// The module declares this many value columns whatever the run holds; the hidden `run` column
// follows them, at index 64.
constexpr int kColumns = static_cast<int>(RowImageInserter::kMaxColumns);

struct ImageCursor {
    // Must stay first: SQLite holds the address of this member, and the callbacks cast it back to
    // the whole cursor.
    sqlite3_vtab_cursor base{};
    const ImageRun* run = nullptr;
    std::size_t row = 0;
    const char* image = nullptr;  // the current row's; nullptr past the last
    std::array<const char*, RowImageInserter::kMaxColumns> values{};  // each value's tag in the current row
};

// Values differ in length, so a column's place is found by walking those before it. An integer, a
// text of 3 bytes and a Null have their tags at 0, 9 and 21.
void Decode(ImageCursor& c, const char* p)
{
    for (std::size_t i = 0; i < c.run->columns; ++i) {
        c.values[i] = p;
        rowimage::SkipValue(p);
    }
}

// A hidden column of the declared table is what a table-valued function takes as its argument. The
// schema names no real table, so one module serves inserts into different tables.
int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** vtab, char**)
{
    std::string schema = "CREATE TABLE x(";
    for (int i = 0; i < kColumns; ++i)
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

int Disconnect(sqlite3_vtab* vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// Only a scan given its run can be made.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    // The argument in the FROM clause arrives as an equality on the hidden column. argvIndex 1
    // passes its value to Filter as argv[0]. `omit` asks SQLite not to test the equality again:
    // Column gives Null for that column, which would match nothing.
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& k = info->aConstraint[i];
        if (k.iColumn == kColumns && k.op == SQLITE_INDEX_CONSTRAINT_EQ && k.usable) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1.0;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    auto* c = static_cast<ImageCursor*>(sqlite3_malloc(sizeof(ImageCursor)));
    if (!c)
        return SQLITE_NOMEM;
    // sqlite3_malloc gives raw memory, so the cursor is constructed in it. Close frees it without
    // a destructor call, so its members must stay trivial to destroy.
    new (c) ImageCursor();
    *cursor = &c->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    sqlite3_free(cursor);
    return SQLITE_OK;
}

// Leaves the cursor on the first row, or at the end when there is none. `next` is not rewound
// here: a run can be scanned once.
int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv)
{
    auto& c = *reinterpret_cast<ImageCursor*>(cursor);
    // A Null argument or a pointer of another type gives no run, and the scan is then empty.
    c.run = argc == 1 ? static_cast<const ImageRun*>(sqlite3_value_pointer(argv[0], kPointerType)) : nullptr;
    c.row = 0;
    c.image = c.run ? (*c.run->next)() : nullptr;
    if (c.image)
        Decode(c, c.image);
    return SQLITE_OK;
}

// SQLite steps only while Eof is false, which means an image and therefore a run are there.
int Next(sqlite3_vtab_cursor* cursor)
{
    auto& c = *reinterpret_cast<ImageCursor*>(cursor);
    ++c.row;
    c.image = (*c.run->next)();
    if (c.image)
        Decode(c, c.image);
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor)
{
    return reinterpret_cast<const ImageCursor*>(cursor)->image == nullptr;
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column)
{
    const auto& c = *reinterpret_cast<const ImageCursor*>(cursor);
    // Columns past the run's own give Null, the hidden one included, since a run has at most 64.
    if (column < 0 || static_cast<std::size_t>(column) >= c.run->columns) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    // `p` is a copy of the stored place, so a column may be read again and in any order.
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

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<const ImageCursor*>(cursor)->row);
    return SQLITE_OK;
}

// Eponymous only: used as a table-valued function, never created.
const sqlite3_module kModuleDef = [] {
    // Callbacks not set stay null: without xCreate the table exists under the module's name alone,
    // and without xUpdate it is read-only.
    sqlite3_module m{};
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = Column;
    m.xRowid = Rowid;
    return m;
}();

}  // namespace

// Sets exactly one of `row_` and `rows_`; insertRun picks its way by which one is there.
RowImageInserter::RowImageInserter(Database& database, const QString& table, const QStringList& columns,
                                   ImageTransfer* transfer)
    : database_(database),
      table_(table),
      columnNames_(columns),
      transfer_(transfer),
      columns_(static_cast<std::size_t>(columns.size()))
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << Database::QuoteIdentifier(c);
    const QString list = quoted.join(QStringLiteral(", "));
    if (columns_ > kMaxColumns) {
        QStringList marks;
        for (std::size_t i = 0; i < columns_; ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        row_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                                          .arg(Database::QuoteIdentifier(table), list, marks.join(QStringLiteral(", ")))));
        return;
    }
    sqlite3* db = database.handle();
    // Must come before Prepare, which looks the function up by this name.
    const int rc = sqlite3_create_module_v2(db, kModule, &kModuleDef, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
    QStringList values;
    for (std::size_t i = 0; i < columns_; ++i)
        values << QStringLiteral("c%1").arg(i);
    // For columns a and b of table t: INSERT INTO t (a, b) SELECT c0, c1 FROM
    // orbalyx_row_images(?1);
    rows_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4(?1);")
                                       .arg(Database::QuoteIdentifier(table), list, values.join(QStringLiteral(", ")),
                                            QLatin1String(kModule))));
}

bool RowImageInserter::transferred(const std::function<const char*()>& next, std::vector<const char*>& taken)
{
    std::optional<TableImage> image;
    if (std::optional<RecordLayout> layout = LayoutOf(database_, table_, columnNames_))
        image.emplace(std::move(*layout));
    bool laidOut = image.has_value();
    // Goes on to the last row even after the layout has failed, because `next` cannot be asked
    // again and Insert needs every row in `taken`.
    for (const char* p = next(); p; p = next()) {
        taken.push_back(p);
        laidOut = laidOut && image->Add(p);
    }
    return laidOut && !taken.empty() && transfer_->Copy(*image, table_);
}

void RowImageInserter::Insert(const std::function<const char*()>& next)
{
    if (transfer_) {
        std::vector<const char*> taken;
        if (transferred(next, taken))
            return;
        // Replays the rows from the first, as the failed try has used up `next`.
        std::size_t at = 0;
        insertRun([&]() -> const char* { return at < taken.size() ? taken[at++] : nullptr; });
        return;
    }
    insertRun(next);
}

void RowImageInserter::insertRun(const std::function<const char*()>& next)
{
    if (row_) {
        for (const char* p = next(); p; p = next()) {
            // SQLite refuses new bindings on a statement that has stepped and not been reset.
            row_->Reset();
            BindRowImage(*row_, p, columns_);
            row_->Execute();
        }
        return;
    }
    const ImageRun run{columns_, &next};
    rows_->Reset();
    sqlite3_stmt* h = rows_->handle();
    // No destructor is passed, as the run is not SQLite's to free; Filter reads it back as const.
    const int rc = sqlite3_bind_pointer(h, 1, const_cast<ImageRun*>(&run), kPointerType, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(h))), rc, rows_->Sql());
    try {
        rows_->Execute();
    } catch (...) {
        sqlite3_bind_null(h, 1);
        throw;
    }
    // The run lives on this call's stack: the statement keeps no pointer to it.
    sqlite3_bind_null(h, 1);
}

}  // namespace db
