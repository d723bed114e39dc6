// Failure of a database operation: SQLite's own message, its result code and
// the SQL text concerned (never the bound values).
#pragma once

#include <QString>

#include <stdexcept>

namespace db {

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int code, const QString& sql = QString());
    int code() const { return code_; }
    const QString& sql() const { return sql_; }

private:
    int code_;
    QString sql_;
};

}  // namespace db
