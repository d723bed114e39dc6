/*
 * Answers a terrain code's definition record and its trimmed name; code 0 is settled here, without
 * a read.
 */
#include "server/pathloss/TerrainNames.h"

namespace modQBXMain {

DBDefn GetDBDefn(std::int16_t code, QString& path)
{
    if (code == 0) {
        DBDefn r;
        r.DBName = "Unknown Database";
        r.DBText1 = "Database Undefined";
        return r;
    }
    return modBinDB::GetDBDefn(code, path);
}

QString TerrainName(std::int16_t code, const QString& path)
{
    // The lookup may write to its path argument.
    QString p = path;
    return QString::fromStdString(GetDBDefn(code, p).DBName.trimmed()).trimmed();
}

}  // namespace modQBXMain
