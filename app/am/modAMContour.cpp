/*
 * Turns a station's pattern, level and conductivity rule into 360 contour distances, and saves and
 * loads groups of them. GCIAM_CalcAMContour carries the main path: it checks the record, has
 * RadialFileFor turn the rule text into a radial file, and hands that to CalcAMContour, which runs
 * DistanceOnRadial at 5-degree steps and lets FillInDistToContour fill the degrees between.
 * RuleFor writes the rule text from the settings; MapKindFor and RadialFileFor both read it in the
 * order R2, .CSV path, number, M3, and must stay in step. Failures travel up as exceptions that
 * gain the bearing, station or file name on the way.
 */
#include "app/am/modAMContour.h"

#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/ValueRange.h"
#include "components/am/records/AmRecords.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/tools/FileTools.h"
#include "platform/tools/TextNumber.h"

#include <cmath>
#include <stdexcept>

namespace modAMContour {

namespace {

std::runtime_error Fail(const AMContourInfo& r, const QString& cause)
{
    return std::runtime_error(QStringLiteral("%1: %2").arg(r.ID.trimmed(), cause).toStdString());
}

// Turns an empty result of the groundwave object into an exception, so the walk along a radial
// cannot go on without a value. The text names just the quantity; CalcAMContour adds the bearing
// and the station.
double Need(const std::optional<double>& v, const char* what)
{
    if (!v)
        throw std::runtime_error(std::string("the groundwave computation failed (") + what + ")");
    return *v;
}

// The whole text as a number, through the one reader of numbers (blanks round it and a leading
// "+" taken, nothing after it, a decimal point).
bool WholeNumber(const QString& text, double& v)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    // Written even when the reading fails, so callers may use v only after a true result.
    v = r.value;
    return r.ok();
}

}  // namespace

double Permittivity(float sigma_mS)
{
    // The exact comparison works because 5000 has an exact float form; 4999.9 already counts as
    // land.
    return sigma_mS == 5000.0f ? qvxAMGWave::kSeaPermittivity : qvxAMGWave::kLandPermittivity;
}

bool FillInDistToContour(std::array<float, 360>& d)
{
    std::vector<int> good;
    for (int i = 0; i < 360; ++i)
        if (d[static_cast<std::size_t>(i)] > 0)
            good.push_back(i);
    if (good.empty())
        return false;
    std::array<float, 360> w = d;
    for (std::size_t g = 0; g < good.size(); ++g) {
        const int a = good[g];
        // The last known entry pairs with the first one a full turn on: a = 355 meets b = 360, and
        // indexes are taken back modulo 360. A single known entry pairs with itself, the step is
        // 0, and its value fills the circle.
        const int b = g + 1 < good.size() ? good[g + 1] : good[0] + 360;
        const double va = d[static_cast<std::size_t>(a)];
        const double vb = d[static_cast<std::size_t>(b % 360)];
        // Distances of 10 at 0 degrees and 20 at 5 degrees give a step of 2, so 3 degrees gets 16.
        const double step = (vb - va) / (b - a);
        for (int j = a + 1; j < b; ++j)
            w[static_cast<std::size_t>(j % 360)] = static_cast<float>(va + step * (j - a));
    }
    d = w;
    return true;
}

double DistanceOnRadial(qvxAMGWave::AM& am, const modAMSigma::Radial& radial, double f, double T)
{
    // Throughout the walk s is the ground of the current section, x the distance at which that
    // section ends on its ground's own curve, and o the offset that turns a curve distance into a
    // true one.
    float s = radial[0].Val1;
    double e = Permittivity(s);
    const std::size_t n = radial.size() - 1;
    if (n == 0)
        return Need(am.DistGW(s, e, f, T), "distance");
    double o = 0;
    double x = radial[1].Dist;
    for (std::size_t k = 1; k <= n; ++k) {
        const double F = Need(am.FieldGW(s, e, f, x), "field");
        // The field at the section's end is already below the target, so the contour lies inside
        // this section. Values equal in float precision count as not yet below, and the walk
        // crosses the boundary.
        if (static_cast<float>(T) > static_cast<float>(F))
            return o + Need(am.DistGW(s, e, f, T), "distance");
        // The two conductivities of a boundary may stand in either order: whichever is not the
        // current ground is the next one.
        s = (s == radial[k].Val1) ? radial[k].Val2 : radial[k].Val1;
        e = Permittivity(s);
        // y is where the new ground's curve shows the same field F. With a boundary at 20 km and y
        // = 15 the offset becomes 5; if the next boundary is at 50 km, x becomes 30 + 15 = 45, and
        // o + x is 50 again.
        const double y = Need(am.DistGW(s, e, f, F), "equivalent distance");
        o = o + x - y;
        if (k == n)
            break;
        x = radial[k + 1].Dist - radial[k].Dist + y;
    }
    // Reached when the level lies beyond the last boundary, on the ground that runs on from there.
    return o + Need(am.DistGW(s, e, f, T), "distance");
}

void CalcAMContour(qvxAMGWave::AM& am, AMContourInfo& r, const modAMSigma::RadialFile& file,
                   const std::function<void(int)>& progress)
{
    const double f = r.Freq / 1000.0;
    std::array<float, 360> work{};
    for (int i = 0; i < modAMSigma::kRadials; ++i) {
        if (progress)
            progress(5 * i);
        const float E = r.Pattern[static_cast<std::size_t>(i)];
        // Written as a negation so that NaN is refused along with zero and negative values; E is
        // the divisor below.
        if (!(E > 0))
            throw Fail(r, QStringLiteral("the pattern has no field at %1 degrees").arg(5 * i));
        // The curves are on the 100 mV/m scale, so the level is brought to it: a pattern value of
        // 200 and a level of 0.5 give 0.25.
        const double T = 100.0 / E * r.mVm;
        try {
            work[static_cast<std::size_t>(5 * i)] =
                static_cast<float>(DistanceOnRadial(am, file[static_cast<std::size_t>(i)], f, T));
        } catch (const std::exception& ex) {
            throw Fail(r, QStringLiteral("radial %1 degrees: %2").arg(5 * i).arg(QString::fromStdString(ex.what())));
        }
    }
    // Directions between the radials are still 0 here, which is what marks them for filling. A
    // radial whose own distance came out as 0 is interpolated over in the same way.
    if (!FillInDistToContour(work))
        throw Fail(r, QStringLiteral("no radial reaches the contour"));
    for (std::size_t i = 0; i < 360; ++i)
        r.Dist_to_Cont[i] = work[i];
}

Folders ProgramFolders()
{
    return {Globals().gUserFolder + QStringLiteral("/Sigma"), Globals().M3Folder};
}

std::optional<qvxAMGWave::MapKind> MapKindFor(const QString& rule)
{
    if (rule == QLatin1String("R2"))
        return qvxAMGWave::MapKind::R2;
    if (rule.right(4).toUpper() == QLatin1String(".CSV")) {
        // A user file that covers every radial to its end needs no map; one
        // that does not parse needs none either, since its own refusal (naming
        // the line) is what the user must see, not the map's absence.
        QFile csv(rule);
        // A file that cannot be opened gives M3, in line with RadialFileFor, which falls back to
        // that map when the path does not exist.
        if (!csv.open(QIODevice::ReadOnly))
            return qvxAMGWave::MapKind::M3;
        try {
            if (modAMSigma::BearingsLeftToMap(modAMSigma::ParseUserCsv(csv.readAll())).empty())
                return std::nullopt;
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
        return qvxAMGWave::MapKind::M3;
    }
    double v = 0;
    if (WholeNumber(rule, v))
        return std::nullopt;
    return qvxAMGWave::MapKind::M3;
}

QString RadialFileFor(qvxAMGWave::AM& am, const AMContourInfo& r, const Folders& folders)
{
    using qvxAMGWave::MapKind;
    const QString rule = r.Cond_Rule;
    const double lon = r.Site.Lon(), lat = r.Site.Lat();
    if (rule == QLatin1String("R2"))
        return modAMSigma::MakeMapSigmaFile(am, folders.sigma, folders.maps, MapKind::R2, lon, lat);
    // Kept as a function so that the map's radial file is made on demand: at once for a missing
    // CSV, otherwise when MakeUserSigmaFile calls it.
    const auto m3 = [&] {
        return modAMSigma::MakeMapSigmaFile(am, folders.sigma, folders.maps, MapKind::M3, lon, lat);
    };
    if (rule.right(4).toUpper() == QLatin1String(".CSV"))
        return QFileInfo::exists(rule) ? modAMSigma::MakeUserSigmaFile(m3, rule) : m3();
    double v = 0;
    // A number outside the range falls through to the M3 map here; GCIAM_CalcAMContour refuses
    // such a rule before it calls.
    if (WholeNumber(rule, v) && kAmConductivity_mSm.Holds(v))
        return modAMSigma::MakeConstSigmaFile(folders.sigma, static_cast<float>(v));
    return m3();
}

void GCIAM_CalcAMContour(qvxAMGWave::AM& am, AMContourInfo& rec, bool shift, const Folders& folders,
                         const std::function<void(int azimuth)>& progress)
{
    // The work is done on a copy, and rec is assigned after the last step that can throw.
    AMContourInfo r = rec;
    // A station off the band or a level the contours do not draw is refused
    // by name, never computed from a curve that does not hold it.
    const auto within = [&r](double v, const valuerange::Range& range, const char* what) {
        if (!valuerange::Holds(range, v))
            throw Fail(r, QStringLiteral("the %1 %2 is not %3")
                              .arg(QLatin1String(what), QString::number(v, 'g', 10), valuerange::Wanted(range)));
    };
    within(r.Freq, kAmBand_kHz, "frequency (kHz)");
    within(r.mVm, kAmContourLevel_mVm, "level (mV/m)");
    // A constant conductivity the ground cannot have is refused, not drawn
    // over the M3 map in its place.
    const bool mapOrFile = r.Cond_Rule == QLatin1String("R2") || r.Cond_Rule.right(4).toUpper() == QLatin1String(".CSV");
    if (double sigma = 0; !mapOrFile && WholeNumber(r.Cond_Rule, sigma))
        within(sigma, kAmConductivity_mSm, "conductivity (mS/m)");
    // GraphFreq works in MHz, the record in kHz. The shift follows the band check, so the
    // station's own frequency is the one tested.
    if (shift)
        r.Freq = static_cast<float>(am.GraphFreq(r.Freq / 1000.0) * 1000.0);
    modAMSigma::RadialFile file;
    // Errors from building or reading the file gain the station's ID here. CalcAMContour stands
    // outside the try because its errors already carry it.
    try {
        file = modAMSigma::ReadRadialFile(RadialFileFor(am, r, folders));
    } catch (const std::exception& ex) {
        throw Fail(r, QString::fromStdString(ex.what()));
    }
    CalcAMContour(am, r, file, progress);
    // The graph frequency served the curves only: the record keeps the
    // station's own frequency (1240 kHz is drawn from the 1210 kHz graph but
    // stays a 1240 kHz station).
    r.Freq = rec.Freq;
    rec = r;
}

QString RuleFor(const QString& condSource, const QString& condUser, const QString& condFile)
{
    double src = 0;
    if (!WholeNumber(condSource, src))
        return QStringLiteral("M3");
    const int source = static_cast<int>(std::nearbyint(src));
    if (source == 1)
        return QStringLiteral("R2");
    if (source == 2) {
        double v = 0;
        // One decimal is kept, so 3.14 becomes the rule 3.1. An unreadable or out-of-range value
        // ends at M3.
        if (WholeNumber(condUser, v) && kAmConductivity_mSm.Holds(v))
            return QString::number(v, 'f', 1);
    }
    // The user's CSV: its path is the rule, as the contour editor's
    // "User File" makes it, so both roads build the same radials.
    const QString file = condFile.trimmed();
    if (source == kCondSourceUserFile && file.right(4).toUpper() == QLatin1String(".CSV"))
        return file;
    return QStringLiteral("M3");
}

bool M3MapInstalled()
{
    return QFileInfo::exists(
        QDir(Globals().M3Folder).filePath(qvxAMGWave::ConductivityMap::FileName(qvxAMGWave::MapKind::M3)));
}

QString DefaultCondSource()
{
    if (M3MapInstalled())
        return QStringLiteral("0");
    // Said once a run in the error log; the AM contour options show it too.
    static bool logged = false;
    if (!logged) {
        logged = true;
        modErrorTrap::WriteErrorLog(QStringLiteral("modAMContour: no M3 conductivity map (%1) in %2: new AM "
                                                   "contours use the constant conductivity until it is installed")
                                        .arg(qvxAMGWave::ConductivityMap::FileName(qvxAMGWave::MapKind::M3),
                                             QDir::toNativeSeparators(Globals().M3Folder))
                                        .toStdString());
    }
    return QStringLiteral("2");
}

QString Conductivity_Rule_AM()
{
    const QString app = Globals().AppTitle;
    const QString section = QStringLiteral("AMContour");
    // The source the contour options show, by its one reader: the default
    // (which looks for the map) only where none is stored.
    int source = storedflags::Read(storedflags::kCondSource, -1);
    // A negative reading means nothing is stored. DefaultCondSource is left uncalled otherwise,
    // since it may write to the error log.
    if (source < 0)
        source = DefaultCondSource().toInt();
    return RuleFor(QString::number(source), Settings().GetSetting(app, section, QStringLiteral("Cond_User"), QStringLiteral("2.0")),
                   Settings().GetSetting(app, section, QStringLiteral("Cond_File"), QString()));
}

QString FormatMvm(float v)
{
    const double t = std::trunc(static_cast<double>(v));
    // Checked before the cast, because converting a double that does not fit an int is undefined.
    // The negation also sends NaN to the empty text.
    if (!(t >= -32768 && t <= 32767))
        return QString();
    const int n = static_cast<int>(t);
    // The decimals follow the whole part before rounding, so 9.9996 is shown as 10.000.
    if (n <= 9)
        return QString::number(v, 'f', 3);
    if (n <= 99)
        return QString::number(v, 'f', 2);
    if (n <= 999)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'f', 0);
}

void PutAMContoursInFile(const std::vector<AMContourInfo>& records, const QString& path, bool external)
{
    if (records.empty())
        return;
    // Encoded before the file is opened, so a failure in the encoding leaves whatever stands at
    // the path as it was.
    const QByteArray bytes = AMContourFileBytes(records, path, external);
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error((path + QStringLiteral(": cannot be written")).toStdString());
}

std::vector<AMContourInfo> GetAMContoursFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((path + QStringLiteral(": cannot be read")).toStdString());
    try {
        auto records = DecodeAMContourFile(f.readAll());
        // Thrown inside the try so that the handler below puts the path in front, as it does for
        // the decoder's own errors.
        if (!records)
            throw std::runtime_error("not an AM contour file");
        return *records;
    } catch (const std::exception& ex) {
        throw std::runtime_error((path + QStringLiteral(": ") + QString::fromStdString(ex.what())).toStdString());
    }
}

}  // namespace modAMContour
