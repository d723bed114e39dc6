#pragma once
// The master database editor's data side, without widgets: one table of the
// FM master database (read only) beside the same table of the local
// corrections database (read and write), rows matched by "application_id".
//
// Local rows stand for:
//   a master key with values         a correction of that master record (Add, Edit)
//   a master key and nothing else    that master record deleted locally (Delete)
//   a key of the table's local range a new record (Insert blank, Clone a master)
// Kill deletes a local row, so the master record shows again as it is.
//
// Master data are upper case: every text a local row stores is upper-cased.
// Values are always bound; field names come only from the table's own list.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace modEditDatabase {

inline const QString kKeyField = QStringLiteral("application_id");

// First key of a table's local range (0 for a table without one).
qint64 LocalRangeStart(const QString& table);
// A column holding a station's power (kW): a value typed into it is judged
// as a stored one is by every study.
bool IsPowerField(const QString& field);
// The tables the editor offers ("tv6x_data" only when the master has it).
QStringList EditableTables(bool hasTv6x);

// "Encountered errors. Check data types and values.": a value its field
// cannot hold, named ("horiz_erp: '-5.5' is a negative power (kW)").
class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EditorSession {
public:
    // Opens the master read-only and the local database read-write.
    EditorSession(const QString& masterPath, const QString& localPath);

    // Opens a table on both sides; sortField (one of the table's fields, else
    // ignored) and ascending order the master rows.
    void OpenTable(const QString& table, const QString& sortField = QString(), bool ascending = true);
    const QString& Table() const { return table_; }
    const QStringList& Fields() const { return fields_; }

    // --- the master side, walked by position ---------------------------------------
    int MasterCount() const { return static_cast<int>(masterKeys_.size()); }
    int MasterPos() const { return pos_; }  // 0-based; -1 when none
    void MoveTo(int pos);                   // wraps past either end
    std::optional<qint64> MasterKey() const;
    // The values of the current master row, by field (empty when none).
    std::vector<QVariant> MasterValues();
    // Positions the master on a key (nothing when the key is not there).
    bool MoveToKey(qint64 key);

    // --- the local side ---------------------------------------------------------
    // The local row of a key, when there is one.
    std::optional<std::vector<QVariant>> LocalValues(qint64 key);
    int LocalCount();
    // The fields whose trimmed texts differ between the master row and the
    // local row of the current key (the key field never counts).
    QStringList DifferingFields();

    // --- the changes (each one write; nothing is written by a move) -------------
    // Copies the master row's values (the values, not their shown text).
    void Add();
    // A key-only local row for the current master record.
    void Delete();
    // A blank new row under the first free key of the table's local range; the key.
    qint64 Insert();
    // A copy of the current master row under the first free local key; the key.
    qint64 Clone();
    // Stores texts (by field) in the local row of a key, upper case, each
    // checked against its field's declared type (a power also as the studies
    // judge one); throws ValueError naming the field and the text, and changes
    // nothing, when one does not fit. A text that is the row's own value as
    // shown is left as stored.
    void Edit(qint64 key, const std::vector<std::pair<QString, QString>>& texts);
    // Deletes the local row of a key; false when there is none.
    bool Kill(qint64 key);
    // The first key of the local range not used by a local row (one query).
    qint64 FreeLocalKey();

    // --- find -------------------------------------------------------------------
    // Criterion "field op value": the field from the table's list, op one of
    // = <> < > <= >= LIKE, the value bound as the field's type. Throws
    // ValueError for a field not in the table, an unknown operator or a value
    // the field's type cannot take ("1 OR 1=1" for a number).
    struct Criterion {
        QString field, op, value;
    };
    // The next (direction 1) or previous (-1) master position after the
    // current one that meets the criterion, wrapping; nullopt when none.
    std::optional<int> Find(const Criterion& c, int direction);

private:
    std::vector<QVariant> RowOf(db::Database& db, qint64 key);
    QString DeclaredType(const QString& field) const;
    void UpperCaseText(const QString& field, QVariant& v) const;
    QVariant Checked(const QString& field, const QString& text) const;

    db::Database master_;
    db::Database local_;
    QString table_;
    QStringList fields_;
    QStringList types_;
    std::vector<qint64> masterKeys_;
    int pos_ = -1;
};

}  // namespace modEditDatabase
