// The TV contour editor's logic, without widgets: the working copy's fields
// as the editor shows them and takes them back, and the closing protocol
// (Apply has the engine recompute the record and put it back in its group).
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourInfo.h"

#include <QString>

#include <optional>

namespace tvedit {

// The average terrain of the record's computed radials (m AMSL); 0 when none.
float AverageTerrain(const TVContourInfo& r);
// The antenna's height above that average terrain (m).
float Haat(const TVContourInfo& r);
// A typed HAAT: the radiation centre becomes the HAAT above the average terrain.
void SetHaat(TVContourInfo& r, float haat_m);

// What the editor's fields hold.
struct Fields {
    QString name;
    int chan = 0;
    float dBu = 0;
    int curve = 2;
    float erpKw = 0;
    float haat_m = 0;
    int rotation = 0;
    std::int32_t color = 0;
};
Fields FieldsOf(const TVContourInfo& r);
// The fields into a copy of the record (the key of its ID kept); the message
// of the first refused field instead (an ERP outside kTVErp_kW, a level or
// HAAT that is no number, a HAAT outside kContourHaat_m). A channel is kept
// as typed.
std::optional<QString> Apply(const Fields& f, TVContourInfo& r);

// Writes the working copy over the current record and has the engine
// recompute it (GetTVContourInfo with the edited key): true when the
// record was recomputed and replaced. Nothing is recomputed when the copy
// equals the record.
bool ApplyToGroup(const TVContourInfo& work);

// The record as the antenna pattern editor (shared with FM contours) takes it.
FMContourInfo ForAntennaEditor(const TVContourInfo& r);
// The antenna pattern editor opened on the record; on OK its pattern, name
// and rotation are written back and true is answered.
bool ChoosePattern(TVContourInfo& r);
// A terrain database chosen for the working copy: its code becomes Tres and
// the site's ground is the stored record's when that is the same database,
// else not yet known (-999). False with nothing changed for a code below 1.
bool ChooseTerrain(TVContourInfo& work, const TVContourInfo& stored, int code);

}  // namespace tvedit
