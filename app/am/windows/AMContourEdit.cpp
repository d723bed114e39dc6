/*
 * Carries an edited AM contour record back into its group, with the conductivity text and pattern
 * work the edit needs. ApplyEdit finds the stored record in gAMContours, runs the given
 * computation on a copy and only then replaces the row. ComputeContour has the signature ApplyEdit
 * expects of that computation. RefreshPattern and ComputeContour write to the caller's record as
 * their last step, so a throw leaves it as it was.
 */
#include "app/am/windows/AMContourEdit.h"

#include "app/am/AMContourGroup.h"
#include "app/am/modAM.h"
#include "app/am/modAMContour.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/AMContourManager.h"
#include "app/contours/manager/ContourManager.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/TextNumber.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace amedit {

CondChoice ReadConductivity(const QString& c)
{
    CondChoice out;
    if (c == QLatin1String("M3")) {
        out.option = UseM3;
    } else if (c == QLatin1String("R2")) {
        out.option = UseR2;
    } else if (c.toUpper().endsWith(QLatin1String(".CSV"))) {
        // A path whose file is missing leaves the option at its default, so the rule becomes M3
        // and the path is not kept.
        if (QFileInfo(c).isFile()) {
            out.option = UseUserFile;
            out.file = c;
        }
    } else {
        // Read whole, as the contour engine reads the rule: "12abc" is no constant, not 12.
        const textnumber::Reading v = textnumber::Read(c.toStdString());
        // The text is rewritten in the fixed form, so a typed "15" gives the constant "15.0".
        if (v.ok() && kAmConductivity_mSm.Holds(v.value)) {
            out.option = UseConstant;
            out.constant = contourmgr::VbFormat(v.value, QStringLiteral("###0.0"));
        }
    }
    // The rule is built from the option alone, so the two cannot disagree, and text that matched
    // nothing above ends as "M3".
    switch (out.option) {
    case UseR2: out.rule = QStringLiteral("R2"); break;
    case UseConstant: out.rule = out.constant; break;
    case UseUserFile: out.rule = out.file; break;
    default: out.rule = QStringLiteral("M3"); break;
    }
    return out;
}

QString ConstantRule(const QString& typed)
{
    // The box's text read whole; a text that is none is held at the least the rule takes, as OK
    // refuses it by the box's name.
    const textnumber::Reading r = textnumber::Read(typed.toStdString());
    // Clamped before formatting: "9000" gives "5000.0", and "abc" starts from the least value and
    // gives "0.1".
    const double v = std::clamp(r.ok() ? r.value : kAmConductivity_mSm.least, kAmConductivity_mSm.least,
                                kAmConductivity_mSm.most);
    return contourmgr::VbFormat(v, QStringLiteral("###0.0"));
}

void RefreshPattern(AMContourInfo& r, const QString& jobDbPath)
{
    if (jobDbPath.isEmpty() || !QFileInfo(jobDbPath).isFile())
        throw std::runtime_error(QStringLiteral("The job database %1 is missing; the edit was not applied.")
                                     .arg(jobDbPath)
                                     .toStdString());
    {
        // The block closes this read-only connection before InitAMAnt is given the same path.
        db::Database d(jobDbPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT COUNT(*) FROM am_ant_sys WHERE ant_sys_id = ?1"));
        st.Bind(1, static_cast<qint64>(r.AntSys_ID));
        if (!st.Step() || st.GetInt64(0) == 0)
            return;  // a contour of no stored system (a user contour) keeps its pattern
    }
    modAM::AMState& s = modAM::State();
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    AmPattern_Type stored;
    modAM::InitAMAnt(jobDbPath, r.AntSys_ID, sys, towers, augs, stored, s.gAMGWave);
    // The station tables hold their sites in NAD 27; the record holds NAD 83.
    const GeoPlace site27 = r.Site.ToNad27();
    // Site, power and RMS are set on the local copy of the system only; the calculation below sees
    // them and nothing here writes them to the job database.
    sys.dLat = AmVariant::FromDouble(site27.Lat());
    sys.dLon = AmVariant::FromDouble(site27.Lon());
    sys.Power = AmVariant::FromSingle(r.PwrKW);
    const QString kind = sys.domestic_pattern.ToText().trimmed();
    // A reference into sys, so the assignment below changes the one RMS field that matches the
    // pattern kind. Any kind other than A or S takes the theoretical one.
    AmVariant& rms = kind == QLatin1String("A") ? sys.rms_Augmented
                     : kind == QLatin1String("S") ? sys.rms_Standard
                                                  : sys.rms_Theoretical;
    rms = AmVariant::FromDouble(r.RMS);
    QString missing;
    const AmPattern_Type p = modAM::CalcAMField(sys, towers, augs, s.gAMGWave, &missing);
    // A contour is drawn from the standard pattern, never from the
    // theoretical one a lost custom Q leaves.
    if (!missing.isEmpty())
        throw std::runtime_error((missing + QStringLiteral(" The edit was not applied.")).toStdString());
    // Kind 1 reads EO, 2 reads EA, and any other value ET.
    const int pk = modAM::PatternKind(sys);
    const auto& field = pk == 1 ? p.EO : pk == 2 ? p.EA : p.ET;
    // Comes after every throw above, which is what keeps the record unchanged on failure. The 72
    // values are narrowed to float.
    for (std::size_t i = 0; i < 72; ++i)
        r.Pattern[i] = static_cast<float>(field[i]);
}

bool SameRecord(const AMContourInfo& a, const AMContourInfo& b)
{
    // Numbers are compared exactly, without tolerance, so `stored` has to be an unaltered copy of
    // the record; a change in any one of these fields makes it a different contour.
    return a.ID == b.ID && a.App_ID == b.App_ID && a.AntSys_ID == b.AntSys_ID && a.Freq == b.Freq &&
           a.Descript == b.Descript && a.mVm == b.mVm && a.Color == b.Color && a.Site == b.Site &&
           a.PwrKW == b.PwrKW && a.Pattern == b.Pattern && a.Dist_to_Cont == b.Dist_to_Cont && a.RMS == b.RMS &&
           a.Visible == b.Visible && a.Cond_Rule == b.Cond_Rule;
}

// The hint matters when a group holds equal records. With rows 2 and 5 equal, hint 5 gives 5,
// while hint 0 falls through to the search and gives 2.
int FindRecord(const AMContourInfo& stored, int hint)
{
    const auto& recs = AMContours().gAMContours;
    const int n = static_cast<int>(recs.size());
    if (hint >= 1 && hint <= n && SameRecord(recs[static_cast<std::size_t>(hint - 1)], stored))
        return hint;
    for (int i = 1; i <= n; ++i)
        if (SameRecord(recs[static_cast<std::size_t>(i - 1)], stored))
            return i;
    return 0;
}

AMContourInfo ApplyEdit(const AMContourInfo& edited, const AMContourInfo& stored, bool recalc, const Compute& compute)
{
    AMContourState& st = AMContours();
    if (!st.gAMContourGroup)
        throw std::runtime_error("No contour group is current; the edit was not applied.");
    const int index = FindRecord(stored, ammgr::Shared().gSelContourIndex);
    if (index == 0)
        throw std::runtime_error(
            QStringLiteral("%1 is no longer in the group %2; the edit was not applied.")
                .arg(ContourName(stored.ID), st.gAMContourGroup->Name)
                .toStdString());
    AMContourInfo r = edited;
    // An empty `compute` is passed over, since calling an empty std::function would throw; the
    // record is then handed on as edited.
    if (recalc && compute)
        compute(r);  // throws: nothing in the group has changed yet
    // The edit keeps the contour's row: the user finds it where it was, and its site (which the
    // editor does not change) still stands together.
    modAMContour::ReplaceAMContourSite(index, r);
    // Set again because the hint may have been out of date and the record found on another row.
    ammgr::Shared().gSelContourIndex = index;
    return r;
}

void ComputeContour(AMContourInfo& r)
{
    // The job works on this copy, and the caller's record is assigned only once the job has run
    // without failure.
    AMContourInfo work = r;
    QString failure;
    // Tells a finished job from one the runner never started. Without it the empty failure text
    // would pass for success and the old distances would be kept as new.
    bool ran = false;
    auto job = [&](const modAMContour::RequestHooks::Progress& progress) {
        ran = true;
        const QString caption = QStringLiteral("Processing %1 Distance to %2 mV/m Contour")
                                    .arg(ContourName(work.ID), modAMContour::FormatMvm(work.mVm));
        // The exception is kept as text, so it does not travel through the task runner; it is
        // thrown again below, in the caller's own flow.
        try {
            progress(caption, 0);
            // The azimuth becomes a whole percentage: 90 gives 25 and 359 gives 99.
            modAMContour::GCIAM_CalcAMContour(modAM::State().gAMGWave, work, true, modAMContour::ProgramFolders(),
                                              [&](int az) { progress(caption, az * 100 / 360); });
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
    };
    // The job refers to local variables of this function, so runTask must have finished with it
    // before it returns. Without a runner the job runs right here and its progress goes nowhere.
    if (modAMContour::Requests().runTask)
        modAMContour::Requests().runTask(QStringLiteral("MakeAMContour"), job);
    else
        job([](const QString&, int) {});
    if (!ran)
        failure = QStringLiteral("the computation did not run");
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    r = work;
}

}  // namespace amedit
