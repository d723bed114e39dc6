/*
 * Moves a TV contour between its record and the editor's fields, and passes edits on to the
 * engine, the antenna pattern editor and the terrain choice. FieldsOf and Apply work on a copy of
 * the record. ApplyToGroup then writes that copy over the current row of the engine's list and
 * asks for the recomputation. The engine's state and the current row index are shared globals.
 */
#include "app/contours/tv/TVEditor.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"

#include <cmath>

namespace tvedit {

float AverageTerrain(const TVContourInfo& r)
{
    double sum = 0;
    for (float h : r.Radial_HAT)
        sum += h;
    return static_cast<float>(sum / 360.0);
}

float Haat(const TVContourInfo& r) { return r.Ant_AMSL - AverageTerrain(r); }

// The HAAT is not stored: Haat derives it from Ant_AMSL, and this inverts that. With an average
// terrain of 100 m, a HAAT of 150 m sets Ant_AMSL to 250 m.
void SetHaat(TVContourInfo& r, float haat_m) { r.Ant_AMSL = haat_m + AverageTerrain(r); }

Fields FieldsOf(const TVContourInfo& r)
{
    Fields f;
    f.name = ContourName(r.ID);
    f.chan = r.Chan;
    f.dBu = r.dBu;
    f.curve = r.Curve;
    f.erpKw = r.mERP;
    f.haat_m = Haat(r);
    f.rotation = r.ant_rot;
    f.color = r.Color;
    return f;
}

std::optional<QString> Apply(const Fields& f, TVContourInfo& r)
{
    // The checks all come before the first write to r, so a refused field leaves the record as it
    // was.
    if (!kTVErp_kW.Holds(f.erpKw))
        return QStringLiteral("The ERP must be above %1 and at most %2 kW.").arg(kTVErp_kW.least).arg(kTVErp_kW.most);
    if (!std::isfinite(f.dBu) || !std::isfinite(f.haat_m))
        return QStringLiteral("Please enter a number.");
    // The height the curves are read from: one past a contour's is refused by name.
    if (!kContourHaat_m.Holds(f.haat_m))
        return QStringLiteral("The antenna HAAT (m) %1 is not %2.")
            .arg(QString::number(static_cast<double>(f.haat_m), 'g', 10), valuerange::Wanted(kContourHaat_m));
    QString name, key;
    SplitContourID(r.ID, name, key);
    bool ok = false;
    const int k = key.trimmed().toInt(&ok);
    // An ID whose key is not a whole number gets the trimmed name alone as its new ID.
    r.ID = ok ? MakeContourID(f.name.trimmed(), k) : f.name.trimmed();
    r.Chan = static_cast<std::int16_t>(f.chan);
    r.dBu = f.dBu;
    r.Curve = static_cast<std::int16_t>(f.curve);
    r.mERP = f.erpKw;
    // Compared with a tolerance so that an untouched or rounded HAAT does not shift Ant_AMSL: a
    // difference of 0.003 m leaves it, one of 0.01 m sets it.
    if (std::abs(f.haat_m - Haat(r)) > 0.005f)
        SetHaat(r, f.haat_m);
    // Brings the rotation into 0 to 359, negative ones included: -90 becomes 270 and 360 becomes
    // 0.
    r.ant_rot = static_cast<std::int16_t>(((f.rotation % 360) + 360) % 360);
    r.Color = f.color;
    return std::nullopt;
}

bool ApplyToGroup(const TVContourInfo& work)
{
    TVContourEngineState& s = TVContourEngine();
    // The index counts from 1, so row 1 is element 0; 0 or a row past the end means there is
    // nothing to apply to.
    const int i = TVContourIndex();
    if (i < 1 || i > static_cast<int>(s.gTVContours.size()))
        return false;
    if (s.gTVContours[static_cast<std::size_t>(i - 1)] == work)
        return false;
    s.gTVContours[static_cast<std::size_t>(i - 1)] = work;
    // gEditResult reads "Apply" during the engine call and "Change" after it, whether or not a
    // record came back.
    s.gEditResult = QStringLiteral("Apply");
    const TVContourRecords got = GetTVContourInfo(kTVEditedKey);
    s.gEditResult = QStringLiteral("Change");
    if (got.empty())
        RefreshTVContours();   // the group keeps the record it had
    return !got.empty();
}

FMContourInfo ForAntennaEditor(const TVContourInfo& r)
{
    FMContourInfo c;
    c.ID = r.ID;
    c.Site = r.Site;
    c.Ant_AMSL = r.Ant_AMSL;
    c.ant = r.ant;
    c.ant_rot = r.ant_rot;
    c.mERP = r.mERP;
    c.Curve = r.Curve;
    c.dBu = r.dBu;
    c.Chan = r.Chan;
    c.numRads = r.numRads;
    c.Tres = r.Tres;
    c.Color = r.Color;
    c.Station_Rule = r.Zone;
    c.APat = r.APat;
    c.Radial_HAT = r.Radial_HAT;
    return c;
}

bool ChoosePattern(TVContourInfo& r)
{
    // The editor call takes no record, so the contour is handed over through this global before
    // the editor opens. On cancel r is untouched.
    contourmgr::gPatternContour() = ForAntennaEditor(r);
    // The pattern editor knows its caller by name.
    const std::optional<contourmgr::AntEditResult> got =
        contourmgr::EditAntPatternAs(QStringLiteral("frmTVEditContour"));
    if (!got)
        return false;
    r.ant = got->ant;
    r.APat = got->APat;
    r.ant_rot = got->ant_rot;
    return true;
}

bool ChooseTerrain(TVContourInfo& work, const TVContourInfo& stored, int code)
{
    if (code < 1)
        return false;
    work.Tres = static_cast<std::int16_t>(code);
    // Compared with the stored record, not the previous choice: going from database 3 to 5 and
    // back to 3 regains the stored ground height.
    work.Site_AMSL = stored.Tres == work.Tres ? stored.Site_AMSL : kSiteGroundToReadAgain;
    return true;
}

}  // namespace tvedit
