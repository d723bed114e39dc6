#include "app/database/DamagedDatabase.h"

#include "platform/db/DbError.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace damageddb {

bool IsDamagedDatabase(const std::exception_ptr& e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError& error) {
        const int primary = error.code() & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || error.code() == SQLITE_IOERR_SHORT_READ;
    } catch (...) {
        return false;
    }
}

std::optional<QString> DamagedSearchText(const std::exception_ptr& e, const QString& workPath, const QString& packedPath)
{
    if (!IsDamagedDatabase(e))
        return std::nullopt;
    const QString work = QDir::toNativeSeparators(workPath);
    const QFileInfo info(workPath);
    const QString size = info.isFile() ? QStringLiteral(" (%1 bytes)").arg(info.size()) : QString();
    if (packedPath.isEmpty())
        return QStringLiteral("%1%2 is damaged: it cannot be read as a database (it may have been cut short or "
                              "written by another program). The search is stopped. Open another copy of the job.")
            .arg(work, size);
    return QStringLiteral("The working copy of the station database %1 is damaged: %2%3 cannot be read as a database "
                          "(it may have been cut short or written by another program). The search is stopped.\r\n"
                          "Choose the station database again with Tools > Select Database...: a fresh working copy "
                          "is made from it. If the station database itself is damaged, the program says so then.")
        .arg(QDir::toNativeSeparators(packedPath), work, size);
}

}  // namespace damageddb
