// The AM contour editor's logic, without widgets: how a record's
// conductivity text reads in the editor, the limits of a typed constant, the
// refresh of the record's pattern from the job's antenna system, and the
// hand-over of an edited record to its group (recomputed when asked).
#pragma once

#include "app/contours/ContourFile.h"

#include <QString>

#include <functional>

namespace amedit {

enum CondOption { UseM3 = 0, UseR2 = 1, UseConstant = 2, UseUserFile = 3 };

struct CondChoice {
    CondOption option = UseM3;
    QString constant;   // "###0.0" text for UseConstant
    QString file;       // the path for UseUserFile
    QString rule;       // what the record's conductivity becomes
};
// "M3", "R2" (exact), an existing ".CSV" file (any case), a constant
// 0 < v <= 5000 mS/m; anything else (a missing file included) is the M3 map.
CondChoice ReadConductivity(const QString& conductivity);
// A typed constant held to 0.1 .. 5000 mS/m, as "###0.0" text.
QString ConstantRule(const QString& typed);

// Brings the record's 72-azimuth pattern up to date with its antenna system
// in the job database, with the record's own site, power and RMS. The RMS
// replaces only the RMS of the system's pattern kind (augmented, standard or
// theoretical); the other two keep their stored values, so a directional
// pattern keeps its shape. A record without an antenna system row keeps its
// pattern. Throws std::runtime_error naming the cause when the job database
// is missing, the system cannot be read or its custom Q is lost; the record
// is unchanged then.
void RefreshPattern(AMContourInfo& r, const QString& jobDbPath);

// True when the two records are the same stored contour.
bool SameRecord(const AMContourInfo& a, const AMContourInfo& b);

// Index (1-based) in the current group's records of `stored`: the hint when
// it names that record, else the first record equal to it; 0 when none.
int FindRecord(const AMContourInfo& stored, int hint);

// Hands the edited record to the current group in place of `stored` (found
// by FindRecord with gSelContourIndex as hint): recomputed first when
// `recalc` (through `compute`, which throws on failure), then removed and put
// back. gSelContourIndex follows the record. Returns the record as stored
// now. Throws std::runtime_error, the group unchanged, when the record is no
// longer in the group or its contour cannot be computed.
using Compute = std::function<void(AMContourInfo& r)>;
AMContourInfo ApplyEdit(const AMContourInfo& edited, const AMContourInfo& stored, bool recalc, const Compute& compute);

// The program's computation of a record's contour (conductivity of the
// record's rule, the frequency shifted to its graph frequency).
void ComputeContour(AMContourInfo& r);

}  // namespace amedit
