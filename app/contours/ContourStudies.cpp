/*
 * Computes the contours drawn by the TV channel 6 study, the FM protected/interfering pair, the
 * automatic searches and a click on the map. The first two turn each station into a record through
 * StudyRecord and leave the results in fixed shared arrays, where a slot with Visible at 0 is not
 * drawn. The searches get contours and distances through the caller's vectors, and a map click
 * adds its record to the current contours. Exceptions are trapped in each of these entry points,
 * so callers judge the outcome by the return value, the Visible flags or null entries.
 */
#include "app/contours/ContourStudies.h"

#include "app/allocation/ContourLevels.h"
#include "app/contours/ContourByKey.h"
#include "app/contours/ContourDialogue.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "app/contours/DistToContour.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"


#include <cmath>
#include <exception>

namespace {

// Call it only from within a catch block: std::current_exception gives nothing outside one, and
// the trap would have no error to report.
void StudiesTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

std::int16_t RoundedRotation(float deg) { return RoundInt(std::fmod(static_cast<double>(deg), 360.0)); }

// One study line from a station: computed with radial terrain, then copied out.
FMContourInfo StudyRecord(const TV6StudyStation& st, std::int16_t chan, int curve, float dBu, std::int32_t color,
                          const QString& adjacency, std::int16_t tres)
{
    FMContourInfo r;
    r.Adjacency = adjacency;
    r.ID = st.ID;
    r.Site = GeoPlace::Nad83(st.Lat, st.Lon);
    // A station without an antenna radiates its ERP on every bearing.
    r.ant = st.AntennaId == 0 ? QStringLiteral("Omni") : QString::number(st.AntennaId);
    r.Ant_AMSL = st.AMSL;
    r.ant_rot = RoundedRotation(st.Rotation);
    r.APat = st.Pattern;
    r.mERP = st.ERP;
    r.Chan = chan;
    r.Curve = static_cast<std::int16_t>(curve);
    r.dBu = dBu;
    r.Color = color;
    r.numRads = 360;
    // Forces the terrain heights along the radials to be worked out for this site. The calculation
    // may change Visible from shown, so callers that need a usable line have to look at it
    // afterwards.
    r.Radial_HAT[0] = kRadialsNotComputed;
    r.Station_Rule = 70;
    r.Tres = tres;
    r.Visible = ContourVisible::kShown;
    Proc_DistToContour(true, r);
    return r;
}

QString Format2(double v)
{
    // "##0.0#": at least one decimal, at most two.
    QString s = QString::number(v, 'f', 2);
    // Cuts one zero at most, so the tenths digit stays: 12.00 gives 12.0, 12.50 gives 12.5 and
    // 12.34 is unchanged.
    if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

}  // namespace

// Nine slots in a fixed order: 0 and 1 the two grades, 2 the protected contour, 3 and 4 the
// interfering contours, 5 to 8 the zone lines. The array is shared by reference, so a new study
// overwrites what an earlier caller still refers to.
std::array<FMContourInfo, 9>& gTV6Contours()
{
    static std::array<FMContourInfo, 9> contours{};
    return contours;
}

// Slot 0 is the protected contour and slot 1 the interfering one; both live as long as the program
// and are overwritten by the next pair.
std::array<FMContourInfo, 2>& gFMDUContours()
{
    static std::array<FMContourInfo, 2> contours{};
    return contours;
}

// Only hides the pair; the other fields keep their last values.
void ClearFMDUContours()
{
    for (FMContourInfo& r : gFMDUContours())
        r.Visible = 0;
}

// Returns true only if both lines can be drawn. Each line is computed on its own, so a failure in
// one still leaves the other visible.
bool GetContourInfoForFMDU(const FMDUPair& pair)
{
    std::array<FMContourInfo, 2>& out = gFMDUContours();
    // The interfering level is the protected level less the ratio: 60 dBu with a ratio of 20 dB is
    // drawn at 40 dBu. A negative ratio raises it above the protected level.
    const struct {
        const TV6StudyStation& st;
        int curve;
        float dBu;
        std::int32_t color;
        const char* label;
    } lines[2] = {{pair.Protected, 0, pair.ProtdBu, 16711680, "Protected"},
                  {pair.Interfering, 1, pair.ProtdBu - pair.Ratio_dB, 255, "Int"}};
    bool both = true;
    for (std::size_t k = 0; k < 2; ++k) {
        // Hidden first, so that leaving this pass early or by an exception does not show the
        // previous pair's line.
        out[k].Visible = 0;
        const auto& l = lines[k];
        // Written as a negated comparison so that a NaN power is turned away along with zero and
        // negative ones.
        if (!(l.st.ERP > 0) || !std::isfinite(l.dBu)) {
            both = false;
            continue;
        }
        try {
            FMContourInfo r = StudyRecord(l.st, l.st.Chan, l.curve, l.dBu, l.color, QString::fromLatin1(l.label),
                                          pair.Tres);
            bool good = r.Visible == ContourVisible::kShown;
            // One distance that is infinite, NaN or negative spoils the whole line, since the
            // outline could not be closed through it.
            for (float d : r.Dist_to_Cont)
                good = good && std::isfinite(d) && d >= 0;
            if (!good) {
                r.Visible = 0;
                both = false;
            }
            out[k] = r;
        } catch (...) {
            both = false;
            StudiesTrap("GetContourInfoForFMDU");
        }
    }
    return both;
}

std::array<float, 4> GetZoneAngles(double fmLat, double fmLon, double tvLat, double tvLon)
{
    double dist = 0, bearing = 0;
    GeoCalc::Instance().RangeBearing(fmLat, tvLon, tvLat, fmLon, dist, bearing);
    std::array<float, 4> z{};
    const double offsets[4] = {110, 70, -70, -110};
    // Adding two full turns keeps the sum positive, because fmod would hand back a negative
    // remainder. A bearing of 30 gives 140, 100, 320 and 280, in the order of the offsets.
    for (int k = 0; k < 4; ++k)
        z[static_cast<std::size_t>(k)] = static_cast<float>(std::fmod(bearing + offsets[k] + 720.0, 360.0));
    return z;
}

namespace {

// A station the study can draw: one given a place and a power. A new station
// sits at 0 N 0 E with no power until it is chosen or typed in; a contour
// about it would ask for terrain in the Gulf of Guinea.
bool Placed(const TV6StudyStation& s)
{
    // Both coordinates must be zero to count as unset, so a station on the equator or on the prime
    // meridian is still accepted.
    return !(s.Lat == 0 && s.Lon == 0) && s.ERP > 0;
}

}  // namespace

// The read-outs are returned only when the interfering box was requested; an empty optional means
// they were not asked for or an error came first. Slots whose box is off or whose stations are not
// ready are hidden.
std::optional<TV6Labels> GetContourInfoForTV6(const TV6Study& study, const TV6ShowContour& requested)
{
    std::array<FMContourInfo, 9>& out = gTV6Contours();
    // A box waits for the stations its lines need: the grades for the TV
    // station, the interfering lines and the zone lines for both. The
    // read-outs need no station (the ratio is the FM channel's and the
    // level's) and are given all the same.
    const bool tv = Placed(study.TV), both = tv && Placed(study.FM);
    const TV6ShowContour show{requested[0] && tv, requested[1] && tv, requested[2] && both, requested[3] && both};
    std::optional<TV6Labels> labels;
    const contourlevels::FixedLevel& gradeA = contourlevels::kTVGradeAB[0];
    const contourlevels::FixedLevel& gradeB = contourlevels::kTVGradeAB[1];
    try {
        if (show[0])
            out[0] = StudyRecord(study.TV, 6, gradeA.curve, gradeA.dBu, 65280, QString::fromLatin1(gradeA.label),
                                 study.Tres);
        else
            out[0].Visible = 0;
        if (show[1])
            out[1] = StudyRecord(study.TV, 6, gradeB.curve, gradeB.dBu, 255, QString::fromLatin1(gradeB.label),
                                 study.Tres);
        else
            out[1].Visible = 0;
        if (requested[2]) {
            // A level the protected contour is not drawn at: refused by name, never capped.
            valuerange::Require(kTV6ProtectedLevel_dBu, study.ProtLevel, QStringLiteral("The TV protected contour (dBu)"));
            // Only the lookup of the ratio is limited to 90 dBu. The protected contour is drawn at
            // the level asked for, and the ratio is added to that same level.
            const float level = std::min(study.ProtLevel, 90.0f);
            const float ratio = modPropagation::Curves().GetTV6ProtectedRatio(study.FM.Chan, level);
            if (show[2])
                out[2] = StudyRecord(study.TV, study.TV.Chan, 0, study.ProtLevel, 16711680, QStringLiteral("Protected"),
                                     study.Tres);
            else
                out[2].Visible = 0;
            labels = TV6Labels{};
            // A ratio of -9999 means there is none for this channel and level, so the read-outs
            // stay unset. With a ratio but a missing station they are still filled in, while both
            // interfering lines are hidden.
            if (ratio == -9999.0f || !show[2]) {
                if (ratio != -9999.0f) {
                    labels->intdBu = Format2(study.ProtLevel + ratio);
                    labels->ratio = Format2(ratio);
                }
                // No ratio for this channel or level, or a station not yet
                // set: no interfering line can be drawn.
                out[3].Visible = 0;
                out[4].Visible = 0;
            } else {
                // With a protected level of 60 dBu and a ratio of 5.5 dB the lines are drawn at
                // 65.5 and 71.5 dBu. The read-out gives the lower of the two.
                const float i = study.ProtLevel + ratio;
                labels->intdBu = Format2(i);
                labels->ratio = Format2(ratio);
                out[3] = StudyRecord(study.FM, study.FM.Chan, 1, i, 65535, QStringLiteral("Int"), study.Tres);
                out[4] = StudyRecord(study.FM, study.FM.Chan, 1, i + 6.0f, 16776960, QStringLiteral("Int"), study.Tres);
            }
        } else {
            for (int k = 2; k <= 4; ++k)
                out[static_cast<std::size_t>(k)].Visible = 0;
        }
        if (show[3]) {
            // Template for the four zone lines. They are not sent through the contour calculation:
            // each is a record from the FM site with a distance entered on a single bearing.
            FMContourInfo z;
            z.ant = QStringLiteral("0");
            z.APat.fill(1.0f);
            z.Curve = 1;
            z.dBu = 1.0f;
            z.Site = GeoPlace::Nad83(study.FM.Lat, study.FM.Lon);
            z.numRads = 360;
            z.Station_Rule = 70;
            z.Tres = study.Tres;
            z.Visible = ContourVisible::kShown;
            const qint64 background = IntInRange(
                Settings().GetSetting(Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"),
                                      QStringLiteral("0")),
                0, 0, 0xFFFFFF, Globals().AppTitle + QStringLiteral(" [Colors] cBackground"));
            const std::int32_t bg = static_cast<std::int32_t>(background);
            // Inverts each of the three colour bytes so that the lines stand out from the map: a
            // background of 0x000000 gives 0xFFFFFF, and 0x204060 gives 0xDFBF9F.
            z.Color = (255 - (bg & 0xFF)) | ((255 - ((bg >> 8) & 0xFF)) << 8) | ((255 - ((bg >> 16) & 0xFF)) << 16);
            double d = 0, bearing = 0;
            // Only the distance between the stations is used here, as the length of the lines;
            // their directions come from GetZoneAngles.
            GeoCalc::Instance().RangeBearing(study.FM.Lat, study.TV.Lon, study.TV.Lat, study.FM.Lon, d, bearing);
            const std::array<float, 4> zones = GetZoneAngles(study.FM.Lat, study.FM.Lon, study.TV.Lat, study.TV.Lon);
            for (int k = 0; k < 4; ++k) {
                FMContourInfo line = z;
                // An angle of 359.7 rounds to 360, one past the last bearing; the remainder brings
                // it back to 0.
                const int index = static_cast<int>(std::nearbyint(zones[static_cast<std::size_t>(k)])) % 360;
                line.Dist_to_Cont[static_cast<std::size_t>(index)] = static_cast<float>(d);
                out[static_cast<std::size_t>(5 + k)] = line;
            }
        } else {
            for (int k = 5; k <= 8; ++k)
                out[static_cast<std::size_t>(k)].Visible = 0;
        }
    } catch (...) {
        StudiesTrap("GetContourInfoForTV6");
    }
    return labels;
}

void GetContourInfoForAutoscan(std::int32_t key, const QString& dbPath, double zeroLat, double zeroLon,
                               const std::vector<int>& curves, const std::vector<float>& levels,
                               std::vector<std::shared_ptr<Contour>>& contours,
                               std::vector<std::array<float, 360>>& distances)
{
    try {
        const std::size_t n = curves.size();
        // Every entry starts as null, and null is how the caller learns that a contour could not
        // be made. This also covers the returns below, including lists of unequal length.
        contours.assign(n, nullptr);
        if (levels.size() != n)
            return;
        // Grown when too short but never cleared, so distances[i] belongs to this call only where
        // contours[i] is not null.
        if (distances.size() < n)
            distances.resize(n);
        FMContourInfo station;
        // The searches read the job's database, or a scratch copy of the proposal made from it: NAD 83.
        if (!GCI_ContourInfoByKeyForAutoScan(key, dbPath, Datum::NAD83, station, true))
            return;   // the station could not be read: no contour of a half-filled record
        // The station is read once and copied for each request; the copies then differ only in
        // level and curve.
        std::vector<FMContourInfo> work(n, station);
        for (std::size_t i = 0; i < n; ++i) {
            work[i].dBu = levels[i];
            work[i].Chan = 250;   // every request on the curves of one FM channel
            work[i].Curve = static_cast<std::int16_t>(curves[i]);
            work[i].Radial_HAT[0] = kRadialsNotComputed;
            work[i].Visible = ContourVisible::kShown;
        }
        GCI_DistToContour(static_cast<int>(n), true, work);
        for (std::size_t i = 0; i < n; ++i) {
            // Terrain heights could not be had for this one, so its entry stays null while the
            // others go on.
            if (work[i].Visible == ContourVisible::kHatError)
                continue;
            distances[i] = work[i].Dist_to_Cont;
            auto c = std::make_shared<Contour>();
            // Create takes longitude before latitude for both the site and the zero point, the
            // reverse of this function's own parameters.
            c->Create(work[i].numRads, work[i].Dist_to_Cont, work[i].Site.Lon(), work[i].Site.Lat(), zeroLon, zeroLat);
            contours[i] = std::move(c);
        }
    } catch (...) {
        StudiesTrap("GetContourInfoForAutoscan");
    }
}

// Gives the starting ERP and antenna height for a class, in that order, as text for the input
// boxes. The whole name has to match, including case, so A3 is not taken for A and the order of
// the rows does not matter. C3 gives 25 and 100; an unknown or empty class gives 6 and 100.
std::pair<QString, QString> MouseContourDefaults(const QString& jobClass)
{
    static const struct {
        const char* cls;
        const char* erp;
        const char* height;
    } rows[] = {{"D", "0.01", "30"},  {"DM", "0.25", "32"}, {"DB", "1.0", "100"}, {"DX", "0.25", "32"},
                {"L2", "0.01", "30"}, {"L1", "0.1", "30"},  {"A3", "3.0", "100"}, {"A", "6.0", "100"},
                {"B1", "25", "100"},  {"B", "50", "150"},   {"C3", "25", "100"},  {"C2", "50", "150"},
                {"C1", "100", "299"}, {"C0", "100", "450"}, {"C", "100", "600"}};
    for (const auto& r : rows)
        if (jobClass == QLatin1String(r.cls))
            return {QString::fromLatin1(r.erp), QString::fromLatin1(r.height)};
    return {QStringLiteral("6"), QStringLiteral("100")};
}

// Returns true only when a contour was computed and added; a repeated position, an unreadable
// number, missing terrain or an error gives false and adds nothing.
bool DrawMouseCenterContour(MouseContourInput& in, double mouseLat, double mouseLon)
{
    try {
        const double moved = GeoCalc::Instance().Distance(in.oldLat, in.oldLon, mouseLat, mouseLon);
        // Remembered before the test, so the move is measured from the previous call whether or
        // not that call drew anything. A second click on the same spot adds no duplicate.
        in.oldLat = mouseLat;
        in.oldLon = mouseLon;
        if (moved <= 0.1)
            return false;
        // The window refuses a box that is not one number before it clicks; one that comes here
        // all the same draws nothing, never the number its text begins with.
        const std::optional<double> contour = StoredNumber(in.contour), erp = StoredNumber(in.erp),
                                    antHeight = StoredNumber(in.antHeight);
        if (!contour || !erp || !antHeight)
            return false;
        FMContourInfo r;
        r.Site = GeoPlace::Nad83(mouseLat, mouseLon);
        r.ant = QStringLiteral("Omni");
        r.APat.fill(1.0f);
        r.Chan = 250;
        r.Color = 0xFF0000;
        r.Curve = in.curve5050 ? 0 : 1;
        r.dBu = static_cast<float>(*contour);
        r.mERP = static_cast<float>(*erp);
        r.numRads = 360;
        r.Radial_HAT[0] = kRadialsNotComputed;
        r.Station_Rule = 99;
        const std::int16_t tres = RoundInt(ContourSettingNumber(QStringLiteral("Con_TRes"), QStringLiteral("1")));
        // A setting that rounds to zero would leave no usable terrain resolution, so 1 takes its
        // place.
        r.Tres = tres == 0 ? 1 : tres;
        const float height = static_cast<float>(*antHeight);
        const ContourTerrain& t = ContourEngine().terrain;
        // The contour needs the antenna's height above sea level, and the typed height is measured
        // from a different base in each branch. As HAAT it is added to the average terrain: 200 m
        // average and 100 m typed give 300 m AMSL.
        if (in.haat) {
            r.Ant_HAAT = height;
            std::array<HATRadInfo, 12> work{};
            const std::int16_t points = RoundInt(ContourSettingNumber(QStringLiteral("Con_NumPoints"), QStringLiteral("300")));
            for (HATRadInfo& h : work) {
                h.Valid = -1;
                h.NumPoints = points;
            }
            // The value -9999 stands both for no terrain service and for no result from it; either
            // way nothing is drawn.
            r.Site_HAT = t.hatNRadsSilent ? t.hatNRadsSilent(r.Site.Lat(), r.Site.Lon(), r.Tres, 8, work) : -9999.0f;
            if (r.Site_HAT == -9999.0f)
                return false;
            r.Ant_AMSL = r.Site_HAT + height;
        } else {
            // Here the typed height is above ground, so 250 m of ground and 30 m typed give 280 m
            // AMSL. This service takes longitude first, unlike the one in the other branch.
            const float ground = t.bestDataHeight ? t.bestDataHeight(r.Site.Lon(), r.Site.Lat()) : -9999.0f;
            if (ground == -9999.0f)
                return false;
            r.Ant_AMSL = ground + height;
        }
        r.Visible = ContourVisible::kShown;
        Proc_DistToContour(true, r);
        if (r.Visible == ContourVisible::kHatError)
            return false;
        // Save: named after the highest "MouseClick-" number in the group.
        r.Adjacency = r.Curve == 0 ? QStringLiteral("F(50,50)") : QStringLiteral("F(50,10)");
        int number = 1;
        for (const FMContourInfo& held : ContourEngine().gContours) {
            const QString id = held.ID.trimmed();
            if (!id.startsWith(QLatin1String("MouseClick-")))
                continue;
            // Only names that end in a plain number count. With MouseClick-3, MouseClick-7 and
            // MouseClick-2b held, the new one is MouseClick-8; gaps are not filled, and with none
            // held numbering starts at 1.
            bool ok = false;
            const int n = id.mid(11).toInt(&ok);
            if (ok)
                number = std::max(number, n + 1);
        }
        r.ID = QStringLiteral("MouseClick-") + QString::number(number);
        AddContourSite(r);
        ContourEngineState& s = ContourEngine();
        // The contour is already stored at this point; the grid is marked and the stations are
        // reloaded only if the contour manager is open to show them.
        if (ContourManagerLoaded()) {
            s.gRefreshContourGrid = true;
            if (s.host.loadStations)
                s.host.loadStations(0);
        }
        return true;
    } catch (...) {
        StudiesTrap("DrawMouseCenterContour");
        return false;
    }
}
