// The station editor's AM station file ".amsd" and the name of the RMS study
// report written beside a directional station's file.
//
// Layout (little-endian, no padding; a text is a 16-bit count and that many
// single-byte characters):
//
//   field         size     content written
//   -----------   ------   --------------------------------------------
//   Company       text     "Zorvane, Inc."
//   Spare1        text     empty
//   Version       2        1
//   Spare2        text     empty
//   Reserved      64       zero bytes
//   FilePath      text     the full path written
//   Description   text     "AM Station Information File."
//   then the facility (9 tagged values), the antenna system (24), aug_count
//   augmentations (3 each) and tower_count towers (13 each); the tagged values
//   are those of components/am/records/AmVariantCodec.h.
//
// The job's station file shares the extension and the tagged values but has a
// fixed 466-byte head; each reader refuses the other's file by name.
#pragma once

#include "components/am/records/AmRecords.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace amstation {

struct StationRecords {
    AmFacility_Type fac;
    AmAntSys_Type sta;
    AmTowerArray twrs;
    AmAugArray augs;
};

// A file the editor refuses, with the message the user is shown.
class StationFileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws std::out_of_range when a count exceeds its array.
QByteArray EncodeEditorStation(const StationRecords& r, const QString& path);
// The station the bytes hold, starting from `current` (a file without
// augmentations gives none). Returns false for a head that is not an AM
// station file at all (refused without a word); throws StationFileRefused for
// the job's station file and for a damaged file (unknown type code, a count
// beyond the file, a text longer than the file, no tower).
bool DecodeEditorStation(const QByteArray& bytes, const StationRecords& current, StationRecords& out);
// "<folder>/<base>_RMS-Study.txt" beside the station file.
QString RmsStudyReportPath(const QString& stationFile);

}  // namespace amstation
