#pragma once
// Names of the terrain sources the server offers, read from the terrain database
// definitions so that the Add Stations dialog shows what the resource folder describes.
#include "app/core/modBinDB.h"

#include <QString>

#include <cstdint>

namespace modQBXMain {
// The definition record of a terrain code. Code 0 names no terrain source here and is
// refused as "Database Undefined" whatever the file holds; an empty path asks for the
// resource folder's "dbdefn.bin" and receives that path.
DBDefn GetDBDefn(std::int16_t code, QString& path);
// The trimmed 72-character name of a terrain code's definition.
QString TerrainName(std::int16_t code, const QString& path = {});
}  // namespace modQBXMain
