/*
 * Wraps the ground-wave, antenna, sphere and conductivity calculations so that their exceptions do
 * not reach the caller. Each call runs inside a try block; a failure is logged with the member's
 * name through AMErrTrap and answered with an empty optional, false, 0 or an error number.
 * MakeSigmaFile does more than forward: it computes 72 radials, gathers them in memory and writes
 * them as one binary file.
 */
#include "components/am/groundwave/AM.h"

#include "components/am/groundwave/modAMAnt.h"
#include "components/am/groundwave/modGWave.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QDir>
#include "platform/tools/FileTools.h"
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <exception>

namespace qvxAMGWave {

namespace {

void Report(const char* member, const std::exception& e)
{
    bool ask = false;
    AMErrTrap().ErrTrap(std::string("clsAM:") + member + ":0", ask, &e);
}

// A non-finite result is thrown as an overflow inside the try block, so it is logged and answered
// like any other failure.
template <typename F>
std::optional<double> Guarded(const char* member, F&& f)
{
    try {
        const double v = f();
        if (!std::isfinite(v))
            throw ComponentError(6, "Overflow");
        return v;
    } catch (const std::exception& e) {
        Report(member, e);
        return std::nullopt;
    }
}

}  // namespace

ComponentErrTrap& AMErrTrap()
{
    // Each thread gets its own trap, which ends with that thread; a reference to it must not be
    // kept for longer.
    thread_local ComponentErrTrap trap(kComponentTitle, kComponentTitle);
    return trap;
}

std::optional<double> AM::FieldGW(double sigma_mS, double epsilon, double freq_MHz, double dist_km)
{
    // The same residues_ member is passed to the three ground-wave calls, here and in DistGW and
    // SigmaGW.
    return Guarded("FieldGW", [&] { return modGWave::gwfield(residues_, sigma_mS, epsilon, freq_MHz, dist_km).field_mVm; });
}

std::optional<double> AM::DistGW(double sigma_mS, double epsilon, double freq_MHz, double field_mVm)
{
    return Guarded("DistGW", [&] { return modGWave::distToField(residues_, sigma_mS, epsilon, freq_MHz, field_mVm); });
}

std::optional<double> AM::SigmaGW(double dist_km, double epsilon, double freq_MHz, double field_mVm)
{
    return Guarded("SigmaGW", [&] { return modGWave::SigmaAtDist(residues_, dist_km, epsilon, freq_MHz, field_mVm); });
}

bool AM::IDF1(const AmAntSys_Type& sys, const AmTowerArray& towers, const AmAugArray& augs, int mode,
              AmPattern_Type& pat)
{
    try {
        // Nothing here resets pat after an exception, so its contents count only when true is
        // returned.
        modAMAnt::GetIDF1(sys, towers, augs, mode, pat);
        return true;
    } catch (const std::exception& e) {
        Report("IDF1", e);
        return false;
    }
}

std::optional<modSphere::DistBearing> AM::GC_DistBear(double lat1, double lon1, double lat2, double lon2)
{
    // Guarded handles a single double; this result is a structure, so it has its own try block and
    // no test for finite values.
    try {
        return modSphere::DistBear(lat1, lon1, lat2, lon2);
    } catch (const std::exception& e) {
        Report("GC_DistBear", e);
        return std::nullopt;
    }
}

std::optional<modSphere::LatLon> AM::GC_EndPoint(double lat1, double lon1, double dist_km, double az_deg)
{
    try {
        return modSphere::dSprong_Again(lat1, lon1, dist_km, az_deg);
    } catch (const std::exception& e) {
        Report("GC_EndPoint", e);
        return std::nullopt;
    }
}

namespace {

void PutInt32(QByteArray& out, std::int32_t v)
{
    char raw[4];
    // Fixes the byte order, so the file is the same whatever the host's own order.
    qToLittleEndian(v, raw);
    out.append(raw, 4);
}

template <typename Real, typename Bits>
void PutReal(QByteArray& out, Real v)
{
    // Bits must be an unsigned integer as wide as Real, because the copy length is taken from
    // Bits. Copying the bytes keeps the exact bit pattern, where a cast would convert the value.
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    char raw[sizeof bits];
    qToLittleEndian(bits, raw);
    out.append(raw, sizeof bits);
}

}  // namespace

long AM::MakeSigmaFile(double dlon, double dlat, QString& fileSpec, const QString& mapFolder)
{
    // Tracks the stage reached and ends up in the logged location; a failure while computing a
    // radial reads "clsAM:Function MakeSigmaFile:3".
    int step = 0;
    try {
        // fileSpec is also an output: an empty one receives the generated name, which the caller
        // keeps even if a later step fails.
        if (fileSpec.isEmpty())
            fileSpec = QString::fromStdString(GetGeoCodedName(dlon, dlat)) + QStringLiteral(".sigma");
        step = 1;
        const auto map = ConductivityMap::FromFolder(mapFolder, MapKind::M3);
        if (!map)
            throw ComponentError(53, "File not found: " + QDir(mapFolder).filePath(ConductivityMap::FileName(MapKind::M3)).toStdString());
        step = 2;
        clsCondRadial radial;
        radial.SetMap(map);
        QByteArray bytes;
        // Radials run from 0 to 355 degrees in steps of 5, and their order in the file follows
        // this loop.
        for (int i = 0; i < 72; ++i) {
            step = 3;
            radial.SetAzimuth(5.0 * i);
            // The same sphere as GC_EndPoint, without its own trap: a failure
            // here belongs to this member.
            const modSphere::LatLon start = modSphere::dSprong_Again(dlat, dlon, 1.0, radial.Azimuth());
            // The radial begins 1 km out from the site, and this start must be set before
            // DeltaCond and Sigma are asked for values. dSprong_Again takes latitude first, unlike
            // this member's own parameters.
            radial.SetRefLat(start.lat);
            radial.SetRefLon(start.lon);
            std::vector<CondDelta_Type> r = radial.DeltaCond();
            const auto sigma = radial.Sigma();
            if (!sigma)
                throw std::runtime_error("The conductivity map gives no conductivity at the start of radial " +
                                         std::to_string(5 * i));
            // The first entry carries the conductivity at the start point, replacing what
            // DeltaCond put there.
            r[0].Val1 = *sigma;
            step = 4;
            // The count written is the index of the last entry, not the number of entries. Three
            // entries write 2, followed by three records of 16 bytes, 52 bytes for the radial; a
            // reader must add one.
            PutInt32(bytes, static_cast<std::int32_t>(r.size() - 1));
            for (const CondDelta_Type& e : r) {
                PutReal<double, std::uint64_t>(bytes, e.Dist);
                PutReal<float, std::uint32_t>(bytes, e.Val1);
                PutReal<float, std::uint32_t>(bytes, e.Val2);
            }
        }
        step = 5;
        // Whole or nothing: an old longer file must not keep a stale tail,
        // and a failure must not leave a part file that reads as radials.
        SaveFile f(fileSpec);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw ComponentError(75, "Path/File access error: " + fileSpec.toStdString());
        return 0;
    } catch (const std::exception& e) {
        bool ask = false;
        AMErrTrap().ErrTrap("clsAM:Function MakeSigmaFile:" + std::to_string(step), ask, &e);
        return ComponentErrTrap::ErrorNumber(&e);
    }
}

double AM::GetPreSunriseConst(float hours, DiurnalColumn column) const
{
    // With a plain double as result, a logged failure reads as 0; the two members below do the
    // same.
    return Guarded("GetPreSunriseConst", [&] { return modAMMain::PreSunriseConst(hours, column); }).value_or(0);
}

double AM::GetPostSunsetConst(float hours, DiurnalColumn column) const
{
    return Guarded("GetPostSunsetConst", [&] { return modAMMain::PostSunsetConst(hours, column); }).value_or(0);
}

double AM::GraphFreq(double station_MHz) const
{
    return Guarded("GraphFreq", [&] { return modAMMain::ShiftToGraphFreq(station_MHz); }).value_or(0);
}

}  // namespace qvxAMGWave
