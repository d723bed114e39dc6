/*
 * Joins the contour scans to the FM contour engine, puts the proposed station into a scratch job
 * database and runs the loops the scans share. Start comes first, because it sets the channel
 * block, site and classes in the ContourSearch. EachStation and SmallestShareClear then call back
 * into the scan's own steps, and Finish needs the ScratchJobDb object still alive, since its path
 * goes to the report. Cancel is polled between steps and comes back as false, while a scratch
 * database that cannot be made throws.
 */
#include "app/autoscan/ScanContours.h"

#include "app/allocation/JobCoordinates.h"
#include "app/contours/ContourByKey.h"
#include "app/contours/ContourStudies.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/ProcessingProgress.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"

#include <QDir>

#include <cmath>

namespace autoscan {

ScanContours ProgramContours()
{
    ScanContours c;
    // The engine takes its outlines before its distances, the reverse of this service's order.
    c.contours = [](std::int32_t key, const QString& dbPath, double lat, double lon, const std::vector<int>& curves,
                    const std::vector<float>& levels, std::vector<std::optional<std::array<float, 360>>>& distances,
                    std::vector<std::shared_ptr<Contour>>& outlines) {
        std::vector<std::array<float, 360>> d;
        GetContourInfoForAutoscan(key, dbPath, lat, lon, curves, levels, outlines, d);
        // Both results get one entry per curve, so callers can index them by curve number. The
        // outline decides: with ten curves and a null outline at 3, distances[3] stays nullopt
        // even if the engine returned numbers for it.
        distances.assign(curves.size(), std::nullopt);
        outlines.resize(curves.size());
        for (std::size_t i = 0; i < curves.size(); ++i)
            if (outlines[i] && i < d.size())
                distances[i] = d[i];
    };
    c.reach = [](LINEAffectedStation_Type& a, const QString& jobDbPath) {
        ContourLineStation_Type s;
        s.StaSite = a.site;
        s.StaKey = a.application_id;
        s.StaChan = a.station_channel;
        s.StaClass = a.station_class;
        s.Levels.assign(a.ContourLevel.begin(), a.ContourLevel.end());
        s.Curves.assign(a.ContourCurve.begin(), a.ContourCurve.end());
        s.BearingToSite = a.bearing;
        s.DistToSite = a.distance;
        LINEGetContourInfoForAutoscan(s, jobDbPath);
        // These fields are filled even when the result is false, so a caller must go by the return
        // value and not by what the station holds.
        a.AntAMSL = s.StaAMSL;
        a.RadialERP = s.ERPToSite;
        a.RadialHAAT = s.HAATToSite;
        // A reach of 0 km passes, while a negative, infinite or NaN distance fails, as does any
        // count other than four.
        bool ok = s.ERPToSite > 0 && s.Distances.size() == 4;
        for (std::size_t i = 0; i < 4 && i < s.Distances.size(); ++i) {
            a.ContourDist[i] = s.Distances[i];
            if (!std::isfinite(s.Distances[i]) || s.Distances[i] < 0)
                ok = false;
        }
        return ok;
    };
    return c;
}

ScratchJobDb::ScratchJobDb(const ProposedRow& row)
{
    // The program's work folder is used only if it is set and exists; otherwise the system's
    // temporary folder serves.
    const QString base = !Globals().gTempFolder.isEmpty() && QDir(Globals().gTempFolder).exists()
                             ? Globals().gTempFolder
                             : QDir::tempPath();
    dir_ = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("autoscan-XXXXXX")));
    if (!dir_->isValid())
        throw ErrObject(75, "Path/File access error (no scratch folder for the scan)", "autoscan");
    path_ = dir_->filePath(QStringLiteral("proposed.tdb"));
    // The folder is the scan's own, so nothing else in it needs clearing.
    if (!CreateEmptyJobDB(path_, true))
        throw ErrObject(75, "Path/File access error (the scan database could not be made)", "autoscan");
    // If the insert throws, dir_ is already a finished member, so its destructor still removes the
    // folder.
    db::Database d(path_, db::OpenMode::ReadWrite);
    // ?3 fills both horizontal ERP columns; vert_erp has its own ?4 so that it can be Null while
    // they are set.
    d.Execute(QStringLiteral("INSERT INTO fm_data (application_id, lat, lon, max_horiz_erp, horiz_erp, vert_erp, "
                             "station_class, antenna_id, ant_rotation, fac_callsign, rcamsl_horiz_mtr, "
                             "haat_horiz_rc_mtr, station_channel, fm_dom_status) "
                             "VALUES (1, ?1, ?2, ?3, ?3, ?4, ?5, ?6, 0, 'Proposed', ?7, ?8, ?9, 'APP');"),
              jobcoords::LatUnits(row.lat), jobcoords::LonUnits(row.lon), row.erp_kW,
              row.setVertErp ? QVariant(row.erp_kW) : QVariant(), row.stationClass,
              row.antennaId ? QVariant(*row.antennaId) : QVariant(), row.amsl_m, row.haat_m, row.channel);
}

void ShowStatus(const ContourScanHooks& h, const QString& text)
{
    if (h.progress) {
        h.progress->SetStage(text);
        h.progress->Yield();
    }
}

void YieldTo(const ContourScanHooks& h)
{
    if (h.progress)
        h.progress->Yield();
}

bool Cancelled(const ContourScanHooks& h) { return h.cancelled && h.cancelled(); }

// Hooks and status text are kept by reference, so both must outlive the run.
ContourScanRun::ContourScanRun(const ContourScanHooks& hooks, QString& statusText, QString cancelText)
    : hooks_(hooks), statusText_(statusText), cancelText_(std::move(cancelText))
{
}

void ContourScanRun::Start(ContourSearch& s, int firstChannel, int lastChannel, double lat, double lon,
                           std::int16_t cls, std::int16_t intlCls)
{
    s.firstChan = firstChannel;
    s.lastChan = lastChannel;
    Status(QStringLiteral("Initializing"));
    s.proposed.site = GeoPlace::Nad83(lat, lon);
    s.proposed.station_class_num = cls;
    s.proposed.intl_class_num = intlCls;
}

void ContourScanRun::Status(const QString& text)
{
    statusText_ = text;
    ShowStatus(hooks_, text);
}

bool ContourScanRun::Cancelled()
{
    // The qualified name is needed: the member hides the free function of the same name.
    if (!autoscan::Cancelled(hooks_))
        return false;
    if (!cancelText_.isEmpty())
        Status(cancelText_);
    return true;
}

bool ContourScanRun::EachStation(std::size_t n, const std::function<QString(std::size_t, std::size_t)>& statusOf,
                                 const std::function<void(std::size_t)>& step)
{
    for (std::size_t i = 0; i < n; ++i) {
        // A cancel made during the last step is not noticed here; the loop returns true and the
        // next poll finds it.
        if (Cancelled())
            return false;
        if (statusOf)
            Status(statusOf(i, n));
        step(i);
        Yield();
    }
    return true;
}

bool ContourScanRun::SmallestShareClear(int first, int last, const std::function<bool(int)>& open,
                                        const std::function<QString(int)>& statusOf, std::size_t n,
                                        const std::function<std::optional<float>(std::size_t, int)>& share,
                                        ChannelValues& values)
{
    for (int c = first; c <= last; ++c) {
        Yield();
        if (Cancelled())
            return false;
        if (!open(c))
            continue;
        Status(statusOf(c));
        // The table is indexed by the channel number itself, not by its offset from `first`, so it
        // must reach index `last`.
        float& clear = values[static_cast<std::size_t>(c)];
        // Shares of 80, nullopt and 35 leave 35. Channels that are not open keep whatever value
        // they had.
        clear = 100;
        for (std::size_t i = 0; i < n; ++i) {
            const std::optional<float> pct = share(i, c);
            if (!pct)
                continue;
            if (*pct < clear)
                clear = *pct;
            Yield();
            // Stopping here leaves this channel with the minimum so far, so the values are
            // unfinished when the result is false.
            if (Cancelled())
                return false;
        }
    }
    return true;
}

void ContourScanRun::Finish(const ChannelStatus& status, const ChannelValues& values, const QString& scratchDbPath,
                            const std::vector<std::string>& notes)
{
    if (hooks_.showResults)
        hooks_.showResults(status, values);
    if (hooks_.saveReport)
        hooks_.saveReport(scratchDbPath, notes);
}

}  // namespace autoscan
