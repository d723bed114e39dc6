/*
 * Builds the what() text: "message [sql]" when SQL is given, otherwise the message alone.
 */
#include "platform/db/DbError.h"

namespace db {

DbError::DbError(const QString& message, int code, const QString& sql)
    : std::runtime_error((sql.isEmpty() ? message : message + QStringLiteral(" [") + sql + QLatin1Char(']'))
                             .toStdString()),
      code_(code),
      sql_(sql)
{
}

}  // namespace db
