// Average terrain elevation on 360 radials, by the slope method (Akima
// interpolation over the terrain grid around the site) or the FCC method
// (every point by the four-node interpolation used for 47 CFR 73.313(d)),
// kept in radial array cache files.
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/frmProcessing.h"
#include "app/terrain/TerrainDatum.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "platform/akima/itplbv.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace modPropagation {

namespace {

QString Digits(long long v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

QString RadialTag(int code, char method)
{
    const char m = method == 'f' ? 'f' : 's';
    QString base;
    switch (code) {
    case 8: base = QStringLiteral(".NED3"); break;
    case 7: base = QStringLiteral(".NED1"); break;
    case 2: base = QStringLiteral(".USGS"); break;
    case 1: base = QStringLiteral(".NGDC"); break;
    case 3: base = QStringLiteral("._FCC"); break;
    case 9: base = QStringLiteral(".SRT1"); break;
    case 0: base = QStringLiteral(".UNK0"); break;
    default: base = QStringLiteral(".X%1").arg(code < 0 ? QStringLiteral("m%1").arg(-code) : Digits(code, 3)).left(5); break;
    }
    return base + QLatin1Char(m);
}

// Empty without a cache folder: nothing is then read or written.
QString CachePath(const QString& name)
{
    const QString folder = Globals().gCacheFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

int PointCount()
{
    return RoundHalfEven(Val(ContourSetting(QStringLiteral("Con_NumPoints"), QStringLiteral("300"))));
}

// The listing is collected and written whole at the end.
struct Listing {
    bool on = false;
    QString path;
    QByteArray text;
    void Line(const QString& s)
    {
        if (on)
            text += s.toLatin1() + "\r\n";
    }
    void Write()
    {
        if (on)
            FileTools::WriteFileAtomic(path, text);
    }
};

}  // namespace

QString RadialArrayFileName(int count, double lat, double lon, int points, const QString& service, int code,
                            char method)
{
    return QStringLiteral("_") + Digits(count, 3) + (lon >= 0 ? QStringLiteral("E") : QStringLiteral("W")) +
           Digits(RoundHalfEven(std::fabs(lon) * 120.0), 5) + (lat >= 0 ? QStringLiteral("N") : QStringLiteral("S")) +
           Digits(RoundHalfEven(std::fabs(lat) * 120.0), 5) + Digits(points, 3) + service + RadialTag(code, method);
}

bool CalcRadials(double lat, double lon, std::int16_t& count, std::span<float> averages, std::int16_t code,
                 const QString& listingPath)
{
    int step = 1;
    try {
        count = 360;
        YieldToEvents();
        step = 2;
        if (ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("1")) == QLatin1String("1"))
            return FCCCalcRadials(lat, lon, count, averages, code, listingPath);
        step = 3;
        if (averages.size() < 360)
            throw std::out_of_range("Subscript out of range");
        const RadialExtent ext = ReadRadialExtent();
        const int P = PointCount();
        if (P < 1)
            throw std::domain_error("Division by zero");
        const QString cache = CachePath(RadialArrayFileName(count, lat, lon, P, QString::fromLatin1(ext.service), code, 's'));
        const bool listing = !listingPath.trimmed().isEmpty();
        step = 4;
        if (listing && !cache.isEmpty() && QFileInfo::exists(cache))
            QFile::remove(cache);
        step = 5;
        if (!cache.isEmpty() && GetRadialArrayFromFile(cache, averages))
            return true;
        step = 6;
        if (code != 0 && code != 1 && code != 2 && code != 3 && code != 7 && code != 8 && code != 9)
            return false;
        const RasterGrid* reader = ComputationReaderFor(code);
        if (!reader)
            return false;
        step = 7;
        Listing out{listing, listingPath, {}};
        step = 8;
        ToDatumOfSource(code, lat, lon);
        step = 9;
        TerrainGrid grid;
        if (!GetTerrainArray(lat, lon, 17.0f, grid, *reader)) {
            out.Write();
            NoteMissingTerrain(*reader, lat, lon);
            ScheduleTerrainNotices();
            return false;
        }
        step = 10;
        std::vector<float> gx(static_cast<std::size_t>(grid.nLon())), gy(static_cast<std::size_t>(grid.nLat()));
        for (int c = 1; c <= grid.nLon(); ++c)
            gx[static_cast<std::size_t>(c - 1)] = static_cast<float>(grid.lons[static_cast<std::size_t>(c)]);
        for (int r = 1; r <= grid.nLat(); ++r)
            gy[static_cast<std::size_t>(r - 1)] = static_cast<float>(grid.lats[static_cast<std::size_t>(r)]);
        step = 12;
        const GeoCalc& geo = GeoCalc::Instance();
        std::vector<double> lats, lons;
        std::vector<float> u(static_cast<std::size_t>(P)), v(static_cast<std::size_t>(P)), w(static_cast<std::size_t>(P));
        for (int i = 0; i < 360; ++i) {
            const float az = 360.0f / static_cast<float>(count) * static_cast<float>(i);
            double lat1 = 0, lon1 = 0;
            geo.DestinationPoint(lat, lon, lat1, lon1, ext.start_km, az);
            GetRadialArray(lat1, lon1, static_cast<std::int16_t>(P), ext.length_km, az, lats, lons);
            for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k) {
                u[k] = static_cast<float>(lons[k]);
                v[k] = static_cast<float>(lats[k]);
            }
            itplbv(grid.nLon(), grid.nLat(), gx.data(), gy.data(), grid.heights.data(), P, u.data(), v.data(), w.data());
            float sum = 0;
            for (const float e : w)
                sum += e;
            averages[static_cast<std::size_t>(i)] = sum / static_cast<float>(P);
            if (listing) {
                out.Line(QStringLiteral("**"));
                out.Line(QString::number(i));
                QStringList parts;
                for (const float e : w)
                    parts << QString::number(e);
                out.Line(parts.join(QStringLiteral(", ")));
            }
        }
        step = 13;
        out.Write();
        if (!cache.isEmpty())
            PutRadialArrayInFile(cache, averages, count);
        ScheduleTerrainNotices();
        return true;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:CalcRadials:" + std::to_string(step), show, std::current_exception());
        return false;
    }
}

bool FCCCalcRadials(double lat, double lon, std::int16_t& count, std::span<float> averages, std::int16_t code,
                    const QString& listingPath)
{
    int step = 1;
    bool result = false;
    try {
        YieldToEvents();
        if (averages.size() < 360)
            throw std::out_of_range("Subscript out of range");
        step = 2;
        ToDatumOfSource(code, lat, lon);
        step = 3;
        const RadialExtent ext = ReadRadialExtent();
        const int P = PointCount();
        if (P < 1)
            throw std::domain_error("Division by zero");
        const QString cache = CachePath(RadialArrayFileName(count, lat, lon, P, QString::fromLatin1(ext.service), code, 'f'));
        const bool listing = !listingPath.trimmed().isEmpty();
        step = 4;
        if (listing && !cache.isEmpty() && QFileInfo::exists(cache))
            QFile::remove(cache);
        step = 5;
        if (!cache.isEmpty() && GetRadialArrayFromFile(cache, averages)) {
            result = true;
        } else {
            step = 6;
            Listing out{listing, listingPath, {}};
            step = 7;
            const RasterGrid* reader = TerrainReaderFor(code);
            const bool hasReader =
                reader && (code == 1 || code == 2 || code == 3 || code == 7 || code == 8 || code == 9);
            const GeoCalc& geo = GeoCalc::Instance();
            std::vector<double> lats, lons;
            bool stopped = false;
            for (int i = 0; i < count && !stopped; ++i) {
                const float az = 360.0f / static_cast<float>(count) * static_cast<float>(i);
                double lat1 = 0, lon1 = 0;
                geo.DestinationPoint(lat, lon, lat1, lon1, ext.start_km, az);
                GetRadialArray(lat1, lon1, static_cast<std::int16_t>(P), ext.length_km, az, lats, lons);
                float& avg = averages[static_cast<std::size_t>(i)];
                avg = 0;
                out.Line(QStringLiteral("**"));
                out.Line(QString::number(i));
                QStringList parts;
                for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k) {
                    // A code without a reader has no FCC elevation (-999).
                    int where = 0;
                    const float e = hasReader ? FccElevation(*reader, code, lats[k], lons[k], where) : kNoReader;
                    if (e < -500.0f) {
                        stopped = true;
                        break;
                    }
                    avg += e;
                    if (listing)
                        parts << QString::number(e, 'f', 1);
                }
                if (stopped)
                    break;
                out.Line(parts.join(QStringLiteral(", ")));
                avg = avg / static_cast<float>(P);
            }
            out.Write();
            if (stopped && hasReader)
                NoteMissingTerrain(*reader, lat, lon);
            if (!stopped) {
                if (!cache.isEmpty())
                    PutRadialArrayInFile(cache, averages, count);
                result = true;
            }
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:FCCCalcRadials:" + std::to_string(step), show, std::current_exception());
        result = false;
    }
    // step 8: the processing window of the caller's run is done with.
    if (count > 1 && frmProcessing::SharedExists() && frmProcessing::Shared().loaded())
        frmProcessing::Shared().Unload();
    Globals().gProcessingTask.clear();
    ScheduleTerrainNotices();
    return result;
}

}  // namespace modPropagation
