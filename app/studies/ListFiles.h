#pragma once
// Shorts list files (".fmsb", ".amsb") and NIF list files (".AM_NIF"): the
// program's common 466-byte head (CoName the company text, numRecs the count,
// file path, Memo the kind's title; other bytes zero), then the records
// back to back, little-endian, no padding. Texts are a 16-bit length and that
// many single-byte characters; a Boolean is 16 bits, -1 true.
//
// Shorts list entry, 18 + n bytes:
//   0 2 AdjCode (Relation)   2 4 FacilityID (Aux)   6 4 AntSysID (AltKey)
//   10 4 ApplicationID (Key) 14 2+n StationClass     16+n 2 Use
//
// NIF station record, 142 bytes + its five texts: Call (text), App_ID,
// Ant_ID, Fac_ID (int32), Include (bool16), Country (text), Freq_kHz
// (int16), Dist, Azimuth, El1, El2, ElSvc, Elpk, Field1, Field10 (double),
// Class, Status (text), RSS50_Inc, RSS25_Inc (int32), Comments (text),
// SlantDist (float), MidPtLat, GeoMPL, FieldHoriz, SkyWaveMult, NightLimit
// (double).
//
// Readers take a file only when CoName and Memo (blanks trimmed) match
// exactly and the count is above 0; the count is checked against the bytes
// present before anything is allocated. A refused file changes nothing.

#include "app/contours/ContourEngine.h"
#include "components/am/nif/AmNifStation.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr const char* kListCompany = "Orbalyx";
inline constexpr const char* kShortsListTitle = "Shorts List File.";
inline constexpr const char* kNIFListTitle = "NIF List File.";

std::vector<std::uint8_t> EncodeShortsList(const ShortsList& list, const QString& path);
// nullopt for a file of another kind, a count of 0 or less, or records that
// do not fit the bytes.
std::optional<ShortsList> DecodeShortsList(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> EncodeNIFList(const AmNifStationList& list, const QString& path);
std::optional<AmNifStationList> DecodeNIFList(std::span<const std::uint8_t> bytes);

// Whole-file forms. The writers write nothing for an empty path or list and
// replace the file only once all of it is written (throw std::runtime_error
// when they cannot); the readers leave `list` as it was for a missing or
// refused file and return whether they took it.
void SaveShortsListFile(const QString& path, const ShortsList& list);
bool ReadShortsListFile(const QString& path, ShortsList& list);
void SaveNIFListFile(const QString& path, const AmNifStationList& list);
bool ReadNIFListFile(const QString& path, AmNifStationList& list);
