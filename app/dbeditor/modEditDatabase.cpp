#include "app/dbeditor/modEditDatabase.h"

#include "app/core/StoredPower.h"
#include "app/core/StoredValueText.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

#include <algorithm>

using namespace db;

namespace modEditDatabase {

qint64 LocalRangeStart(const QString& table)
{
    if (table == QLatin1String("fm_data"))
        return 22000001;
    if (table == QLatin1String("am_data"))
        return 20000001;
    if (table == QLatin1String("tv6_data"))
        return 21000001;
    if (table == QLatin1String("tv6x_data"))
        return 24000001;
    return 0;
}

bool IsPowerField(const QString& field)
{
    static const QStringList powers{QStringLiteral("max_horiz_erp"), QStringLiteral("horiz_erp"),
                                    QStringLiteral("vert_erp"), QStringLiteral("effective_erp"),
                                    QStringLiteral("power")};
    return powers.contains(field, Qt::CaseInsensitive);
}

namespace {

// SQLite's type affinity rules: INT -> integer; REAL, FLOA, DOUB -> real;
// NUMERIC, DECIMAL -> a number.
bool IsWholeType(const QString& type) { return type.contains(QLatin1String("INT")); }
bool IsRealType(const QString& type)
{
    return type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
           type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUMERIC")) ||
           type.contains(QLatin1String("DECIMAL"));
}

}  // namespace

QStringList EditableTables(bool hasTv6x)
{
    QStringList t{QStringLiteral("am_data"), QStringLiteral("fm_data"), QStringLiteral("tv6_data")};
    if (hasTv6x)
        t << QStringLiteral("tv6x_data");
    return t;
}

EditorSession::EditorSession(const QString& masterPath, const QString& localPath)
    : master_(masterPath, OpenMode::ReadOnly), local_(localPath, OpenMode::ReadWrite)
{
}

void EditorSession::OpenTable(const QString& table, const QString& sortField, bool ascending)
{
    if (!master_.TableExists(table))
        throw ValueError("The master database has no table " + table.toStdString());
    if (!local_.TableExists(table))
        throw ValueError("The local database has no table " + table.toStdString());
    table_ = table;
    fields_ = master_.Columns(table);
    if (!fields_.contains(kKeyField))
        throw ValueError("Table " + table.toStdString() + " has no application_id");
    types_.clear();
    Statement info = master_.Prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    info.Bind(1, table);
    QHash<QString, QString> byName;
    while (info.Step())
        byName.insert(info.GetText(0), info.GetText(1).toUpper());
    for (const QString& f : fields_)
        types_ << byName.value(f);
    QString sql = QStringLiteral("SELECT application_id FROM ") + Database::QuoteIdentifier(table);
    if (fields_.contains(sortField))
        sql += QStringLiteral(" ORDER BY ") + Database::QuoteIdentifier(sortField) +
               (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    masterKeys_.clear();
    Statement st = master_.Prepare(sql);
    while (st.Step())
        if (!st.IsNull(0))
            masterKeys_.push_back(st.GetInt64(0));
    pos_ = masterKeys_.empty() ? -1 : 0;
}

void EditorSession::MoveTo(int pos)
{
    const int n = MasterCount();
    if (n == 0) {
        pos_ = -1;
        return;
    }
    pos_ = ((pos % n) + n) % n;
}

std::optional<qint64> EditorSession::MasterKey() const
{
    if (pos_ < 0 || pos_ >= MasterCount())
        return std::nullopt;
    return masterKeys_[static_cast<std::size_t>(pos_)];
}

bool EditorSession::MoveToKey(qint64 key)
{
    const auto it = std::find(masterKeys_.begin(), masterKeys_.end(), key);
    if (it == masterKeys_.end())
        return false;
    pos_ = static_cast<int>(it - masterKeys_.begin());
    return true;
}

std::vector<QVariant> EditorSession::RowOf(Database& db, qint64 key)
{
    QStringList cols;
    for (const QString& f : fields_)
        cols << Database::QuoteIdentifier(f);
    Statement st = db.Prepare(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                              Database::QuoteIdentifier(table_) + QStringLiteral(" WHERE application_id = ?1 LIMIT 1"));
    st.Bind(1, key);
    std::vector<QVariant> row;
    if (st.Step())
        for (int i = 0; i < fields_.size(); ++i)
            row.push_back(st.GetValue(i));
    return row;
}

void EditorSession::UpperCaseText(const QString& field, QVariant& v) const
{
    // A text in a number column (a power another program left as 'NaN') is
    // copied as it stands, so the local row shows what the master holds.
    const QString type = DeclaredType(field);
    if (v.typeId() == QMetaType::QString && !IsWholeType(type) && !IsRealType(type))
        v = v.toString().toUpper();
}

std::vector<QVariant> EditorSession::MasterValues()
{
    const auto key = MasterKey();
    return key ? RowOf(master_, *key) : std::vector<QVariant>{};
}

std::optional<std::vector<QVariant>> EditorSession::LocalValues(qint64 key)
{
    std::vector<QVariant> row = RowOf(local_, key);
    if (row.empty())
        return std::nullopt;
    return row;
}

int EditorSession::LocalCount()
{
    return local_.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + Database::QuoteIdentifier(table_))
        .value_or(0)
        .toInt();
}

QStringList EditorSession::DifferingFields()
{
    QStringList out;
    const auto key = MasterKey();
    if (!key)
        return out;
    const std::vector<QVariant> m = MasterValues();
    const auto l = LocalValues(*key);
    if (!l || m.empty())
        return out;
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i] == kKeyField)
            continue;
        const auto k = static_cast<std::size_t>(i);
        if (m[k].toString().trimmed() != (*l)[k].toString().trimmed())
            out << fields_[i];
    }
    return out;
}

void EditorSession::Add()
{
    const auto key = MasterKey();
    if (!key)
        throw ValueError("No master record to add");
    std::vector<QVariant> values = MasterValues();
    QStringList cols, marks;
    for (int i = 0; i < fields_.size(); ++i) {
        cols << Database::QuoteIdentifier(fields_[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
        UpperCaseText(fields_[i], values[static_cast<std::size_t>(i)]);
    }
    Transaction tx(local_);
    Statement st = local_.Prepare(QStringLiteral("INSERT INTO ") + Database::QuoteIdentifier(table_) + QStringLiteral(" (") +
                                  cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                  marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (int i = 0; i < fields_.size(); ++i)
        st.Bind(i + 1, values[static_cast<std::size_t>(i)]);
    st.Execute();
    tx.Commit();
}

void EditorSession::Delete()
{
    const auto key = MasterKey();
    if (!key)
        throw ValueError("No master record to delete");
    local_.Execute(QStringLiteral("INSERT INTO ") + Database::QuoteIdentifier(table_) +
                       QStringLiteral(" (application_id) VALUES (?1)"),
                   *key);
}

qint64 EditorSession::FreeLocalKey()
{
    const qint64 start = LocalRangeStart(table_);
    // The smallest key of the range whose successor is free, or the start itself.
    const QString t = Database::QuoteIdentifier(table_);
    const auto v = local_.QueryValue(
        QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM ") + t +
            QStringLiteral(" WHERE application_id = ?1) THEN ?1 ELSE (SELECT MIN(a.application_id) + 1 FROM ") + t +
            QStringLiteral(" a WHERE a.application_id >= ?1 AND NOT EXISTS (SELECT 1 FROM ") + t +
            QStringLiteral(" b WHERE b.application_id = a.application_id + 1)) END"),
        start);
    return v ? v->toLongLong() : start;
}

qint64 EditorSession::Insert()
{
    const qint64 key = FreeLocalKey();
    local_.Execute(QStringLiteral("INSERT INTO ") + Database::QuoteIdentifier(table_) +
                       QStringLiteral(" (application_id) VALUES (?1)"),
                   key);
    return key;
}

qint64 EditorSession::Clone()
{
    if (!MasterKey())
        throw ValueError("No master record to clone");
    std::vector<QVariant> values = MasterValues();
    const qint64 key = FreeLocalKey();
    QStringList cols, marks;
    for (int i = 0; i < fields_.size(); ++i) {
        cols << Database::QuoteIdentifier(fields_[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
        QVariant& v = values[static_cast<std::size_t>(i)];
        if (fields_[i] == kKeyField)
            v = key;
        else
            UpperCaseText(fields_[i], v);
    }
    Statement st = local_.Prepare(QStringLiteral("INSERT INTO ") + Database::QuoteIdentifier(table_) + QStringLiteral(" (") +
                                  cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                  marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (int i = 0; i < fields_.size(); ++i)
        st.Bind(i + 1, values[static_cast<std::size_t>(i)]);
    st.Execute();
    return key;
}

QString EditorSession::DeclaredType(const QString& field) const
{
    const int i = static_cast<int>(fields_.indexOf(field));
    return i < 0 ? QString() : types_[i];
}

QVariant EditorSession::Checked(const QString& field, const QString& text) const
{
    if (!fields_.contains(field))
        throw ValueError("No field " + field.toStdString());
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();  // NULL
    const QString type = DeclaredType(field);
    bool ok = true;
    const auto refused = [&](const QString& why) {
        return ValueError((field + QStringLiteral(": ") + StoredValueText(t) + QLatin1Char(' ') + why).toStdString());
    };
    if (IsWholeType(type)) {
        const qint64 v = t.toLongLong(&ok);
        if (!ok)
            throw refused(QStringLiteral("is not a whole number"));
        return v;
    }
    if (IsRealType(type)) {
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw refused(QStringLiteral("is not a number"));
        return v;
    }
    // CHAR(n) limits the length.
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    const auto m = sized.match(type);
    if (m.hasMatch() && t.size() > m.captured(1).toInt())
        throw refused(QStringLiteral("is longer than %1 characters").arg(m.captured(1)));
    return t.toUpper();
}

void EditorSession::Edit(qint64 key, const std::vector<std::pair<QString, QString>>& texts)
{
    // Check every value before anything is written. A box still showing what
    // the row holds is left as stored: a value no study can use (a power
    // another program left negative or 'NaN') stays as it is until typed over,
    // and costs no other field its edit.
    const std::vector<QVariant> stored = RowOf(local_, key);
    std::vector<std::pair<QString, QVariant>> values;
    for (const auto& [field, text] : texts) {
        if (field == kKeyField)
            continue;
        const auto i = static_cast<std::size_t>(fields_.indexOf(field));
        if (i < stored.size() && text == stored[i].toString())
            continue;
        // A power typed is judged as the studies judge a stored one (a search
        // may still look for one no study can use).
        if (IsPowerField(field))
            if (const QString why = storedpower::Fault(QVariant(text.trimmed())); !why.isEmpty())
                throw ValueError((field + QStringLiteral(": ") + StoredValueText(text.trimmed()) + QLatin1Char(' ') + why)
                                     .toStdString());
        values.emplace_back(field, Checked(field, text));
    }
    if (values.empty())
        return;
    QStringList sets;
    for (std::size_t i = 0; i < values.size(); ++i)
        sets << Database::QuoteIdentifier(values[i].first) + QStringLiteral(" = ?%1").arg(i + 1);
    Statement st = local_.Prepare(QStringLiteral("UPDATE ") + Database::QuoteIdentifier(table_) + QStringLiteral(" SET ") +
                                  sets.join(QStringLiteral(", ")) +
                                  QStringLiteral(" WHERE application_id = ?%1").arg(values.size() + 1));
    for (std::size_t i = 0; i < values.size(); ++i)
        st.Bind(static_cast<int>(i) + 1, values[i].second);
    st.Bind(static_cast<int>(values.size()) + 1, key);
    st.Execute();
}

bool EditorSession::Kill(qint64 key)
{
    return local_.Execute(QStringLiteral("DELETE FROM ") + Database::QuoteIdentifier(table_) +
                              QStringLiteral(" WHERE application_id = ?1"),
                          key) > 0;
}

std::optional<int> EditorSession::Find(const Criterion& c, int direction)
{
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                 QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
                                 QStringLiteral("LIKE")};
    const QString op = c.op.trimmed().toUpper();
    if (!ops.contains(op))
        throw ValueError("Invalid Search Parameters");
    if (!fields_.contains(c.field))
        throw ValueError("Invalid Search Parameters");
    QVariant value;
    try {
        value = op == QLatin1String("LIKE") ? QVariant(c.value.trimmed()) : Checked(c.field, c.value);
    } catch (const ValueError&) {
        throw ValueError("Invalid Search Parameters");
    }
    if (!value.isValid())
        throw ValueError("Invalid Search Parameters");
    if (value.typeId() == QMetaType::QString && op != QLatin1String("LIKE"))
        value = c.value.trimmed();  // compared as typed, not upper-cased
    const QString column = Database::QuoteIdentifier(c.field);
    // A number compares with the numbers of its column only: a text another
    // program left there ('NaN' for a power) is no figure, not one above all.
    const QString numbersOnly = value.typeId() == QMetaType::QString
                                    ? QString()
                                    : QStringLiteral(" AND typeof(") + column + QStringLiteral(") IN ('integer', 'real')");
    Statement st = master_.Prepare(QStringLiteral("SELECT application_id FROM ") + Database::QuoteIdentifier(table_) +
                                   QStringLiteral(" WHERE ") + column + QLatin1Char(' ') + op + QStringLiteral(" ?1") +
                                   numbersOnly);
    st.Bind(1, value);
    std::vector<qint64> hits;
    while (st.Step())
        hits.push_back(st.GetInt64(0));
    const int n = MasterCount();
    for (int step = 1; step <= n; ++step) {
        const int p = ((pos_ + direction * step) % n + n) % n;
        if (std::find(hits.begin(), hits.end(), masterKeys_[static_cast<std::size_t>(p)]) != hits.end()) {
            pos_ = p;
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace modEditDatabase
