#pragma once
// The columns of a job's database that hold a station's power, taken from the
// database's own schema (every column declared a real number whose name says
// ERP or power, the program's own work tables aside), and the values another program's edit may leave in one.

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace integration {

struct PowerColumn {
    QString table;
    QString column;
};

inline std::vector<PowerColumn> PowerColumnsOf(const QString& dbPath)
{
    std::vector<PowerColumn> found;
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    QStringList tables;
    db::Statement names = d.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (names.Step()) {
        // The station lists the program writes itself (tempdisplay, the
        // close-up's) are made anew from the job's tables at each open.
        if (!names.GetText(0).startsWith(QLatin1String("temp"), Qt::CaseInsensitive))
            tables << names.GetText(0);
    }
    for (const QString& t : tables) {
        db::Statement cols = d.Prepare(QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::QuoteIdentifier(t)));
        while (cols.Step()) {
            const QString name = cols.GetText(1), type = cols.GetText(2).toLower();
            const bool real = type.contains(QLatin1String("real")) || type.contains(QLatin1String("float")) ||
                              type.contains(QLatin1String("double"));
            if (real && (name.contains(QLatin1String("erp"), Qt::CaseInsensitive) ||
                         name.compare(QLatin1String("power"), Qt::CaseInsensitive) == 0))
                found.push_back({t, name});
        }
    }
    return found;
}

// A negative power and a text that is no number, each with how the station
// lists show it and why it is set aside.
struct BadPower {
    QVariant value;
    const char* shown;
    const char* why;
};
inline std::vector<BadPower> BadPowers()
{
    return {{QVariant(-5.5), "'-5.5'", "is a negative power (kW)"},
            {QVariant(QStringLiteral("NaN")), "'NaN'", "is not a number of kW"}};
}

// Another program's connection to a job's working file sets `column` of the rows `where` picks to
// `value`: the value the first of them held, or nothing when no row was changed.
inline std::optional<QVariant> EditByAnotherProgram(const QString& dbPath, const QString& table, const QString& column,
                                                    const QString& where, const QVariant& value)
{
    db::Database other(dbPath, db::OpenMode::ReadWrite);
    const QVariant kept = other.QueryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where))
                              .value_or(QVariant());
    if (other.Execute(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3").arg(table, column, where), value) == 0)
        return std::nullopt;
    return kept;
}

}  // namespace integration
