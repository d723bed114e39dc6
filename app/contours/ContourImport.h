// Contours read from outside files into the manual contour dialog: lists of
// azimuth/distance pairs (comma- or tab-separated), the AM contour text
// (.amv) and binary (.amc) files and the GC contour text file (.con).
//
// Every reader gives the 360 one-degree distances (km), resampled from the
// points the file gives by straight lines between neighbouring azimuths
// (DistNtoDist360); the three contour files also give a centre, an ID, a
// field in mV/m, a curve label and (except .con) a colour. A point is kept
// only with 0 <= azimuth <= 359 and 0 <= distance <= 2000 km; a later point on
// the same azimuth replaces an earlier one.
//
// .amv lines (each trimmed):
//   1 "Orbalyx contour file Start." (exact, case counts)   2 ID
//   3 field in mV/m (leading number)   4 curve label
//   5 colour as hex red,green,blue ("FF,80,0")   6 latitude   7 longitude
//   8.. point lines "azimuth,distance"
// .con lines:
//   1 "1,M" once blanks are removed   2 ID: first 11 characters
//   3 field in mV/m: characters 18..24 (1-based)
//   4 lat deg,min,sec,lon deg,min,sec (longitude given west positive)
//   5..7 ignored   8.. point lines
// .amc (little-endian, no padding; a text is a uint16 length n and n bytes):
//   head:   text, text, int16, text, 64-byte block, text, text
//   record: ID text | 12 bytes | description text | float mV/m | int32 colour
//           (red low byte) | double lat | double lon | 4 bytes | 72 x 4 bytes |
//           360 doubles km at azimuth 0..359 | int16 | 20-byte block | text
// All 360 distances of an .amc record are used; a negative one is no value.
#pragma once

#include "platform/tools/Nad83Place.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

enum class ContourImportKind { Csv, Tsv, Amv, Amc, Con, Unknown };

// By the file's extension, compared without case; anything else is Unknown.
ContourImportKind ContourImportKindOf(const QString& path);

struct ImportedContour {
    std::array<float, 360> Dist{};   // km at azimuth 0..359
    // Only the three contour files fill the fields below.
    bool HasStation = false;
    QString ID;
    float mVm = 0;                   // field strength, mV/m
    QString CurveLabel;
    std::optional<std::int32_t> Color;   // RGB, red in the low byte; none for .con
    // The centre: the three files give it in NAD 83, the datum this program's
    // contour records are written in.
    Nad83Place Site;
};

// A file that cannot be read as the contour its extension names: the text is
// the message for the user, naming the file (and, where given, why).
class ContourImportError : public std::runtime_error {
public:
    explicit ContourImportError(const QString& fileName);
    ContourImportError(const QString& fileName, const QString& reason);
    QString Message() const;

private:
    QString message_;
};

// The readers over the file's bytes; fileName (without folder) names the file
// in the error and is the curve label of a .con file. Each throws
// ContourImportError for an empty file (and, for the text readers, a binary
// one), a wrong first line, an unreadable value, a truncated or overlong
// record or a file without a usable point.
ImportedContour ReadDelimitedContour(const QByteArray& bytes, char separator, const QString& fileName);
ImportedContour ReadAMVContour(const QByteArray& bytes, const QString& fileName);
ImportedContour ReadGCContour(const QByteArray& bytes, const QString& fileName);
ImportedContour ReadAMCContour(const QByteArray& bytes, const QString& fileName);

// Reads the file at path by its extension. Throws ContourImportError for a
// file that cannot be opened, an unknown extension or a reader's refusal.
ImportedContour ReadContourImportFile(const QString& path);

// The bytes of an .amc file of one record, for tests and fuzz seeds.
QByteArray WriteAMCContourForTesting(const ImportedContour& c);
