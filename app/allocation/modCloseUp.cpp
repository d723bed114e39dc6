/*
 * Rebuilds the close-up table for the current program mode by handing a set of build options to
 * the station list's own builders. NewCloseupData picks the mode, each mode function fills its
 * options inside a lambda, and Run executes that lambda under the shared exclusive guard and turns
 * the result into a BuildOutcome. The view, its centre and the stations are read from shared state
 * when the lambda runs, so they must be set before the call.
 */
#include "app/allocation/modCloseUp.h"

#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"

namespace modCloseUp {
namespace {

using namespace modStationList;

BuildOutcome Run(const std::string& procedure, const std::function<void(BuildProgress&)>& build)
{
    // progress lives outside the lambda and is filled by the builder, so the failure report can
    // use whatever the build had recorded when it threw.
    BuildProgress progress;
    bool failed = false;
    const bool ran = detail::RunExclusive([&] {
        try {
            build(progress);
        } catch (...) {
            // The exception is caught inside the guarded call and goes no further, so callers
            // learn of a failure only through the outcome.
            failed = true;
            detail::ReportFailure(procedure, progress, std::current_exception());
        }
    });
    // A refused run never entered the lambda, so it must be told apart before failed is looked at;
    // failed would still be false and read as Complete.
    if (!ran)
        return BuildOutcome::Refused;
    return failed ? BuildOutcome::Failed : BuildOutcome::Complete;
}

}  // namespace

BuildOutcome NewCloseupData(db::Database& job)
{
    const int mode = Globals().gProgramMode;
    if (mode == ModeAM)
        return NewAMCloseupData(job);
    if (mode == ModeTV)
        return NewTVCloseupData(job);
    // FM is the fallback: a mode that is neither AM nor TV ends here.
    return NewFMCloseupData(job);
}

BuildOutcome NewFMCloseupData(db::Database& job)
{
    return Run("NewFMCloseupData", [&job](BuildProgress& progress) {
        // proposed is a reference, and its two class numbers are set from the view's class texts
        // first, because BuildFMList receives it as the station to work from.
        auto& proposed = Current().gJobFMStation;
        proposed.station_class_num = ClassStrToNum(View().JobClass);
        proposed.intl_class_num = ClassStrToNum(View().JobIClass);
        FMBuildOptions o;
        o.table = QStringLiteral("TempCloseUpDisplay");
        o.originLat = View().closeUpCentre.Lat();
        o.originLon = View().closeUpCentre.Lon();
        o.classCStarRule = false;  // the close-up lists a class C station as C
        o.withFacType = false;
        BuildFMList(job, proposed, View(), detail::WhereClause(ModeFM), o, progress);
    });
}

BuildOutcome NewAMCloseupData(db::Database& job)
{
    return Run("NewAMCloseupData", [&job](BuildProgress& progress) {
        AMBuildOptions o;
        o.table = QStringLiteral("TempCloseUpDisplay");
        o.originLat = View().closeUpCentre.Lat();
        o.originLon = View().closeUpCentre.Lon();
        o.closeUp = true;
        BuildAMList(job, View(), o, Current().gAMFilterFlags, progress);
    });
}

BuildOutcome NewTVCloseupData(db::Database& job)
{
    return Run("NewTVCloseupData", [&job](BuildProgress& progress) {
        TVBuildOptions o;
        o.table = QStringLiteral("TempCloseUpDisplay");
        o.ownOrigin = true;
        o.originLat = View().closeUpCentre.Lat();
        o.originLon = View().closeUpCentre.Lon();
        BuildTVList(job, Current().gJobTVStation, View().JobChan, detail::WhereClause(ModeTV), progress, o);
    });
}

}  // namespace modCloseUp
