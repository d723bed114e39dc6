/*
 * Turns two positions and a set of options into a terrain profile with its radio path figures, and
 * renders the result as CSV. The shorter Build picks the terrain source and wraps its reader in a
 * height function, then hands over to the longer Build, which checks the request, samples the
 * heights and calls Analyse. Analyse needs heights, distance and spacing already filled; it
 * derives bulge, sight line and Fresnel radii, then passes the heights through ItmHeights to the
 * loss model. Build, CheckOptions and WriteCsv report failure as a message text, empty when there
 * is none.
 */
#include "app/terrain/TerrainProfile.h"

#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainDatum.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace terrainprofile {

namespace {

const QString kProfile = QStringLiteral("Profile");
const QString kItm = QStringLiteral("ITM");

// The default text serves twice: as the answer for a key that is not stored, and, parsed to a
// number, as the fallback for a stored text that is unusable.
double Read(const QString& section, const char* key, const char* def)
{
    // A stored value that is not one number keeps its default, logged once.
    const double d = StoredNumber(QString::fromLatin1(def)).value_or(0.0);
    return NumberInRange(Settings().GetSetting(Globals().AppTitle, section, QString::fromLatin1(key), QString::fromLatin1(def)),
                         d, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                         QStringLiteral("%1 [%2] %3").arg(Globals().AppTitle, section, QString::fromLatin1(key)));
}

void Write(const QString& section, const char* key, double v)
{
    // Ten significant digits are kept: 4/3 is stored as 1.333333333, so a value read back can
    // differ slightly from the one saved.
    Settings().SaveSetting(Globals().AppTitle, section, QString::fromLatin1(key),
                                          QString::number(v, 'g', 10));
}

// Numbers in the files: C locale always, so a comma never stands for the point.
QString Num(double v, int decimals) { return QString::number(v, 'f', decimals); }

QString ModeText(itm::PropMode m)
{
    switch (m) {
    case itm::PropMode::LineOfSight: return QStringLiteral("Line of sight");
    case itm::PropMode::Diffraction: return QStringLiteral("Diffraction");
    case itm::PropMode::Troposcatter: return QStringLiteral("Troposcatter");
    }
    // Reached only by a value outside the cases above; the Mode cell of the CSV then stays empty.
    return QString();
}

// Runs the model over the first count heights only, so count must not exceed h.size(). ItmArrayCsv
// uses this to end the path at each point in turn. The k factor is not handed over: it shapes the
// bulge in Analyse, not this loss.
itm::Result RunItm(const std::vector<float>& h, std::size_t count, double spacing_km, const Options& o)
{
    // A copy, because the frequency is kept in Options and has to be put into the environment for
    // each run.
    itm::Environment env = o.env;
    env.frequency_mhz = o.freq_MHz;
    return itm::PointToPoint(std::span<const float>(h.data(), count), spacing_km * 1000.0, o.heightA_m,
                             o.heightB_m, env, itm::UpperTailDeviate(o.reliability),
                             itm::UpperTailDeviate(o.confidence));
}

}  // namespace

// Read lets any finite number through, so the result may still lie outside the model's ranges;
// CheckOptions, which Build calls, turns those away.
Options ReadOptions()
{
    Options o;
    o.freq_MHz = Read(kProfile, "Prf_Freq", "950");
    o.kFactor = Read(kProfile, "Prf_KFactor", "1.3333333333");
    o.heightA_m = Read(kProfile, "Prf_HeightA", "30");
    o.heightB_m = Read(kProfile, "Prf_HeightB", "10");
    o.terrainCode = storedflags::Read(storedflags::kProfileTerrain);
    o.env.polarization = storedflags::Read(storedflags::kItmPolarization) == 1 ? itm::Polarization::Vertical
                                                                              : itm::Polarization::Horizontal;
    o.env.climate = static_cast<itm::Climate>(storedflags::Read(storedflags::kItmClimate));
    o.env.permittivity = Read(kItm, "dDielectric", "15");
    o.env.conductivity_s_m = Read(kItm, "dCond", ".005");
    o.env.refractivity_n = Read(kItm, "dSurfRef", "301");
    o.confidence = Read(kItm, "dConfidence", ".50");
    o.reliability = Read(kItm, "dReliability", ".50");
    return o;
}

// Stores the profiler's own choices only. The environment, reliability and confidence in o are not
// written, so a change to them is lost unless it is saved elsewhere.
void SaveOptions(const Options& o)
{
    Write(kProfile, "Prf_Freq", o.freq_MHz);
    Write(kProfile, "Prf_KFactor", o.kFactor);
    Write(kProfile, "Prf_HeightA", o.heightA_m);
    Write(kProfile, "Prf_HeightB", o.heightB_m);
    storedflags::Write(storedflags::kProfileTerrain, o.terrainCode);
}

QString CheckOptions(const Options& o)
{
    // Analyse divides by the frequency to get the wavelength, so this check must come before it.
    if (!itm::kFrequency_MHz.Holds(o.freq_MHz))
        return QStringLiteral("The frequency %1 MHz lies outside the Longley-Rice model's range of %2 to %3 MHz.")
            .arg(o.freq_MHz)
            .arg(itm::kFrequency_MHz.least)
            .arg(itm::kFrequency_MHz.most);
    if (!itm::kRefractivity_N.Holds(o.env.refractivity_n))
        return QStringLiteral("The surface refractivity %1 N-units lies outside the Longley-Rice model's range of %2 to %3.")
            .arg(o.env.refractivity_n)
            .arg(itm::kRefractivity_N.least)
            .arg(itm::kRefractivity_N.most);
    if (!itm::kPermittivity.Holds(o.env.permittivity))
        return QStringLiteral("The ground's relative permittivity %1 lies below the Longley-Rice model's least of %2.")
            .arg(o.env.permittivity)
            .arg(itm::kPermittivity.least);
    if (!itm::kConductivity_S_m.Holds(o.env.conductivity_s_m))
        return QStringLiteral("The ground conductivity %1 S/m is not above the Longley-Rice model's least of %2 S/m.")
            .arg(o.env.conductivity_s_m)
            .arg(itm::kConductivity_S_m.least);
    // The k factor is a divisor in the bulge formula of Analyse; the lower bound of the range
    // keeps zero and negative values out of it.
    if (!kKFactor.Holds(o.kFactor))
        return QStringLiteral("The k factor %1 is not usable: enter a value from %2 to %3.")
            .arg(o.kFactor)
            .arg(kKFactor.least)
            .arg(kKFactor.most);
    for (const auto& [end, height] : {std::pair{'A', o.heightA_m}, std::pair{'B', o.heightB_m}})
        if (!kAntennaHeight_m.Holds(height))
            return QStringLiteral("The antenna height at %1, %2 m, must lie between %3 and %4 m above ground.")
                .arg(QLatin1Char(end))
                .arg(height)
                .arg(kAntennaHeight_m.least)
                .arg(kAntennaHeight_m.most);
    // Both 0 and 1 themselves are refused. The negated form also catches NaN, for which every
    // comparison is false.
    if (!(o.reliability > 0 && o.reliability < 1) || !(o.confidence > 0 && o.confidence < 1))
        return QStringLiteral("The ITM time and confidence must lie between 0 and 1 (for example 0.5).");
    return QString();
}

int PointCount(double distance_km, double postSpacing_km)
{
    // A zero, negative or NaN spacing falls back to 0.09 km, which keeps the division below
    // meaningful.
    if (!(postSpacing_km > 0))
        postSpacing_km = 0.09;
    // Rounding up makes the steps no longer than the post spacing, and the extra one counts the
    // starting point. For 10 km at 0.09 km: 111.1 rounds up to 112 steps, so 113 points. Beyond
    // kMaxPoints the steps grow longer instead.
    const double n = std::ceil(distance_km / postSpacing_km) + 1;
    return static_cast<int>(std::clamp(n, 2.0, static_cast<double>(kMaxPoints)));
}

Built Build(double latA, double lonA, double latB, double lonB, const Options& o, const HeightFn& fn,
            double postSpacing_km, const QStringList& missingTiles)
{
    Built out;
    // All three checks are evaluated before the loop starts; the first text that is not empty is
    // reported, so point A comes before point B and both before the options.
    for (const QString& e : {modPropagation::PositionProblem(latA, lonA, QStringLiteral("Point A")),
                             modPropagation::PositionProblem(latB, lonB, QStringLiteral("Point B")), CheckOptions(o)}) {
        if (!e.isEmpty()) {
            out.error = e;
            return out;
        }
    }
    // The great-circle figures whatever the calculator's method: the profile
    // follows the real path.
    const GeoCalc geo(true);
    double dist = 0, bearing = 0, back = 0;
    geo.RangeBearing(latA, lonB, latB, lonA, dist, bearing);
    // Anything under one metre counts as the same place, and the negated form rejects a NaN
    // distance too.
    if (!(dist >= 0.001)) {
        out.error = QStringLiteral("Points A and B are the same place: a profile needs two different points.");
        return out;
    }
    geo.RangeBearing(latB, lonA, latA, lonB, dist, back);
    Profile p;
    p.latA = latA;
    p.lonA = lonA;
    p.latB = latB;
    p.lonB = lonB;
    p.distance_km = dist;
    p.bearing_deg = std::fmod(bearing + 360.0, 360.0);
    p.backBearing_deg = std::fmod(back + 360.0, 360.0);
    p.terrainCode = o.terrainCode;
    const int n = PointCount(dist, postSpacing_km);
    // PointCount returns at least 2, so the divisor is never zero. The step is fitted to the path
    // so that the last point falls at the full distance: 10 km with 113 points gives 10 / 112 =
    // 0.0893 km.
    p.spacing_km = dist / (n - 1);
    p.lats.resize(static_cast<std::size_t>(n));
    p.lons.resize(static_cast<std::size_t>(n));
    p.heights.resize(static_cast<std::size_t>(n));
    int found = 0;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The two ends take the given coordinates as they are, so rounding in the computed
        // positions cannot move them.
        if (i == 0) {
            p.lats[k] = latA;
            p.lons[k] = lonA;
        } else if (i == n - 1) {
            p.lats[k] = latB;
            p.lons[k] = lonB;
        } else {
            geo.DestinationPoint(latA, lonA, p.lats[k], p.lons[k], i * p.spacing_km, p.bearing_deg);
        }
        float h = fn(p.lats[k], p.lons[k]);
        // A NaN would pass IsGap as a real height, since NaN < -1000 is false, and would then
        // spread through the clearance and the loss.
        if (!std::isfinite(h))
            h = modPropagation::kNoData;
        p.heights[k] = h;
        if (!Profile::IsGap(h))
            ++found;
    }
    // One usable height is enough to go on; a partly covered path keeps its gaps, and Analyse
    // decides what can still be computed.
    if (found == 0) {
        out.error = QStringLiteral("No terrain data lies under the path from A to B.");
        if (!missingTiles.isEmpty())
            out.error += QStringLiteral(" Install the terrain tiles %1.").arg(missingTiles.join(QStringLiteral(", ")));
        return out;
    }
    // Must come after the distance, spacing and heights are set, as everything it derives is read
    // from them.
    Analyse(p, o);
    out.profile = std::move(p);
    return out;
}

Built Build(double latA, double lonA, double latB, double lonB, const Options& o)
{
    // The default source is sought (every terrain folder looked at) only for
    // a profile that names none.
    int code = o.terrainCode;
    if (code <= 0) {
        // For Con_TRes, ContourSetting ignores the default text passed to it and returns the
        // stored terrain code, so this fallback matters only to the range check.
        const int fallback = modPropagation::DefaultTerrainCode();
        code = static_cast<int>(IntInRange(modPropagation::ContourSetting(QStringLiteral("Con_TRes"), QString::number(fallback)),
                                           fallback, 0, kMaxTerrainCode, QStringLiteral("Contour Con_TRes")));
    }
    // Codes other than 1, 2, 3, 7, 8 and 9 have no reader and end here. The plain pointer outlives
    // a folder change, because the replaced reader is kept, but ResetTerrainReaders or
    // SetTerrainReader can release it and must not run during the build.
    const RasterGrid* reader = modPropagation::TerrainReaderFor(code);
    if (!reader) {
        Built out;
        out.error = QStringLiteral("No reader serves terrain source %1: choose another in the profiler options.").arg(code);
        return out;
    }
    int sLon = 0, sLat = 0;
    modPropagation::ReaderSpacing(*reader, sLon, sLat);
    // The latitude spacing in arc seconds becomes km at 111.2 km a degree: 3 seconds give 3 / 3600
    // * 111.2 = 0.0927 km. A spacing below 1 second is taken as 1.
    const double spacing_km = std::max(1, sLat) / 3600.0 * 111.2;
    std::set<QString> missing;
    // The source's datum from its definition once per profile, not once per point.
    const bool nad27 = modPropagation::SourceIsNad27(static_cast<std::int16_t>(code));
    // Every point from the reader taken above: the folders are looked at once per profile.
    const HeightFn fn = [reader, code, nad27, &missing](double lat, double lon) {
        // The shift below changes lat and lon in place, so the NAD-83 position is kept for naming
        // the tile.
        const double lat83 = lat, lon83 = lon;
        if (nad27)
            modPropagation::ShiftToNad27(lat, lon);
        const float h = modPropagation::GetAMSL(*reader, lat, lon, static_cast<std::int16_t>(code));
        // Only missing data names a tile; a void cell does not. The set drops the repeats that
        // neighbouring points on one tile produce.
        if (h == modPropagation::kNoData)
            missing.insert(modPropagation::SrtmTileName(lat83, lon83));
        return h;
    };
    // The profile must record the source really used, not the 0 that stands for the contour
    // choice.
    Options withCode = o;
    withCode.terrainCode = code;
    // The tiles are only named when nothing at all was found, so the
    // collection runs before Build looks at them.
    Built b = Build(latA, lonA, latB, lonB, withCode, fn, spacing_km);
    // Recognises the failure by the opening words of the message set in the other Build, so the
    // two texts must change together.
    if (!b.profile && b.error.startsWith(QStringLiteral("No terrain")) && !missing.empty())
        b.error += QStringLiteral(" Install the terrain tiles %1.").arg(QStringList(missing.begin(), missing.end()).join(QStringLiteral(", ")));
    return b;
}

std::optional<std::vector<float>> ItmHeights(const Profile& p, QString& note)
{
    // Cleared first so that a note from an earlier call cannot outlive its cause.
    note.clear();
    std::vector<float> h = p.heights;
    const std::size_t n = h.size();
    int bridged = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Any gap mark other than a void cell counts as no data. This pass runs before any
        // bridging, so a single such point anywhere refuses the whole path.
        if (h[i] == modPropagation::kNoData || (Profile::IsGap(h[i]) && h[i] != modPropagation::kVoidCell)) {
            note = QStringLiteral("No Longley-Rice loss: the terrain source has no data %1 km from A.")
                       .arg(Num(p.DistanceAt(i), 2));
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!Profile::IsGap(h[i]))
            continue;
        std::size_t j = i;
        while (j < n && Profile::IsGap(h[j]))
            ++j;
        // A run that touches an end has a height on one side only, so there is nothing to draw the
        // line to. If the whole path is void, point A is named.
        if (i == 0 || j == n) {
            note = QStringLiteral("No Longley-Rice loss: the terrain source marks %1 void.")
                       .arg(i == 0 ? QStringLiteral("point A") : QStringLiteral("point B"));
            return std::nullopt;
        }
        // The run covers i to j - 1, with real heights on both sides. For 100, void, void, 130 the
        // run has i = 1 and j = 3, and the steps of a third give 110 and 120.
        const float a = h[i - 1], b = h[j];
        for (std::size_t k = i; k < j; ++k)
            h[k] = a + (b - a) * static_cast<float>(k - i + 1) / static_cast<float>(j - i + 1);
        bridged += static_cast<int>(j - i);
        // The loop's own increment then passes j, which is already known to be a height.
        i = j;
    }
    if (bridged > 0)
        note = QStringLiteral("%1 void point(s) bridged in a straight line for the Longley-Rice loss.").arg(bridged);
    return h;
}

// Recomputes every derived field, so it can be called again on the same profile after the options
// change. Frequency and k must not be zero; Build makes sure of that through CheckOptions, a
// direct caller has to do it.
void Analyse(Profile& p, const Options& o)
{
    const std::size_t n = p.heights.size();
    const double D = p.distance_km;
    const double lambda_m = 299.792458 / o.freq_MHz;
    p.bulge_m.assign(n, 0.0);
    p.sight_m.assign(n, 0.0);
    p.fresnel_m.assign(n, 0.0);
    p.gaps = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Rounding can put the last point a hair beyond D; without the floor at 0 the square root
        // below could get a negative number and give NaN.
        const double d1 = p.DistanceAt(i), d2 = std::max(0.0, D - d1);
        // Height of the earth's surface above the chord A-B for an effective
        // radius of k R: d1 d2 / (2 k R).
        p.bulge_m[i] = d1 * d2 / (2.0 * o.kFactor * kEarthRadius_km) * 1000.0;
        // With distances in km, the factor 1000 brings the radius to metres. Midway on a 20 km
        // path at 950 MHz: the wavelength is 0.3156 m, and sqrt(0.3156 * 10 * 10 * 1000 / 20) is
        // about 39.7 m.
        p.fresnel_m[i] = D > 0 ? std::sqrt(lambda_m * d1 * d2 * 1000.0 / D) : 0.0;
        if (Profile::IsGap(p.heights[i]))
            ++p.gaps;
    }
    p.sightKnown = n >= 2 && !Profile::IsGap(p.heights.front()) && !Profile::IsGap(p.heights.back());
    p.sightClear = false;
    p.worstClearance = 0;
    p.worstAt_km = 0;
    if (p.sightKnown) {
        const double a = p.heights.front() + o.heightA_m, b = p.heights.back() + o.heightB_m;
        bool first = true;
        for (std::size_t i = 0; i < n; ++i) {
            p.sight_m[i] = a + (b - a) * (D > 0 ? p.DistanceAt(i) / D : 0.0);
            // The Fresnel radius is zero at the ends, so they must be left out of the division
            // below; gaps have no height to compare.
            if (i == 0 || i + 1 == n || Profile::IsGap(p.heights[i]) || p.fresnel_m[i] <= 0)
                continue;
            // Clearance as a fraction of the Fresnel radius: sight 120 m, terrain 90 m, bulge 6 m
            // and radius 40 m give 24 / 40 = 0.6. Below zero the ground rises above the sight
            // line.
            const double c = (p.sight_m[i] - p.heights[i] - p.bulge_m[i]) / p.fresnel_m[i];
            if (first || c < p.worstClearance) {
                p.worstClearance = c;
                p.worstAt_km = p.DistanceAt(i);
                first = false;
            }
        }
        // When no point between the ends could be judged, first is still true and the path counts
        // as clear, with worstClearance left at 0.
        p.sightClear = first || p.worstClearance > 0;
    }
    // Dropped first, so a profile whose heights the model cannot take does not keep the loss of an
    // earlier run.
    p.itm.reset();
    if (const auto h = ItmHeights(p, p.itmNote))
        p.itm = RunItm(*h, h->size(), p.spacing_km, o);
}

QString WarningText(int warning)
{
    switch (warning) {
    case itm::kNoWarning: return QString();
    case itm::kNearLimits: return QStringLiteral("Some inputs lie near the model's limits: use the loss with care.");
    case itm::kDefaultSubstituted: return QStringLiteral("A default replaced an impossible input of the model.");
    case itm::kOutOfRange: return QStringLiteral("Inputs lie outside the model's range: the loss is doubtful.");
    default: return QStringLiteral("Inputs are impossible for the model: the loss is not to be used.");
    }
}

QByteArray ProfileCsv(const Profile& p)
{
    QString s = QStringLiteral("Distance (km),Latitude,Longitude,Elevation (m),Earth Bulge (m),Line of Sight (m),"
                               "Fresnel Radius (m),Clearance (m)\r\n");
    for (std::size_t i = 0; i < p.heights.size(); ++i) {
        // A gap leaves its elevation and clearance cells empty instead of writing the mark as a
        // height; the commas stay, so the columns still line up.
        const bool gap = Profile::IsGap(p.heights[i]);
        QStringList row{Num(p.DistanceAt(i), 4), Num(p.lats[i], 6), Num(p.lons[i], 6),
                        gap ? QString() : Num(p.heights[i], 1),
                        Num(i < p.bulge_m.size() ? p.bulge_m[i] : 0.0, 2)};
        row << (p.sightKnown ? Num(p.sight_m[i], 1) : QString());
        row << Num(i < p.fresnel_m.size() ? p.fresnel_m[i] : 0.0, 2);
        // This clearance is in metres, unlike worstClearance, which is a fraction of the Fresnel
        // radius.
        row << (p.sightKnown && !gap ? Num(p.sight_m[i] - p.heights[i] - p.bulge_m[i], 1) : QString());
        s += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return s.toUtf8();
}

// Runs the model once for each point after A, over an ever longer stretch, so the work grows
// faster than the number of points: a full 4001-point profile takes 4000 runs. The antenna height
// of B is used at each of these points.
QByteArray ItmArrayCsv(const Profile& p, const Options& o)
{
    QString note;
    const auto h = ItmHeights(p, note);
    // The reason in note is dropped here, and WriteCsv would write the empty bytes as they are, so
    // a caller has to test for an empty result.
    if (!h)
        return QByteArray();
    QString s = QStringLiteral("Distance (km),Elevation (m),Loss (dB),Mode,Warning\r\n");
    for (std::size_t i = 0; i < h->size(); ++i) {
        QStringList row{Num(p.DistanceAt(i), 4), Num((*h)[i], 1)};
        // A path needs two points, so A has no loss; three empty cells keep the row at five
        // columns.
        if (i == 0) {
            row << QString() << QString() << QString();
        } else {
            const itm::Result r = RunItm(*h, i + 1, p.spacing_km, o);
            row << Num(r.loss_db, 2) << ModeText(r.mode) << QString::number(r.warning);
        }
        s += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return s.toUtf8();
}

// An empty return means the bytes were written. A path of blanks only is refused, but any other
// path is used untrimmed.
QString WriteCsv(const QString& path, const QByteArray& bytes)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("No file name was given.");
    try {
        FileTools::WriteFileAtomic(path, bytes);
    } catch (const std::exception& e) {
        return QStringLiteral("Could not write %1: %2").arg(path, QString::fromLocal8Bit(e.what()));
    }
    return QString();
}

}  // namespace terrainprofile
