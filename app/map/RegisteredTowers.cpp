/*
 * Draws registered towers and monitoring stations from the structure database's work copy, and
 * reads the creation date stored in such a database. Both drawing routines follow one path: check
 * the layer switch, get the work copy, query the view's box, then project and draw row by row.
 * Either one leaves the surface untouched when the switch is off, there is no work copy or no row
 * matches. Drawing errors are trapped and reported, while the date functions signal failure by
 * return value.
 */
#include "app/map/RegisteredTowers.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/draw/modCircle.h"
#include "app/jobs/StationDbPacker.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace RegisteredTowers {
namespace {

const QString kMap = QStringLiteral("Map");

// Defaults to on: an option counts as off only once something other than "1" is stored.
bool Option(const char* key) { return MapSettings::LayerOn(QLatin1String(key), QStringLiteral("1")); }

QString Text(const db::Statement& st, const QString& column)
{
    const int c = st.FindColumn(column);
    if (c < 0 || st.IsNull(c))
        return QString();
    const QVariant v = st.GetValue(c);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

}  // namespace

// Each enabled part adds its own trailing comma and space, and the last pair is chopped at the
// end. At least one option must be on, or the chop eats the prefix instead ("T_" becomes empty).
// Prefix "T_", id 123, height 61 and site 100 with regNo, height and amsl on give "T_#123, 61-m
// AGL, 161-m AMSL".
QString TowerLabel(const QString& prefix, const TowerRow& row, const LabelOptions& o)
{
    QString text = prefix;
    if (o.regNo)
        text += QStringLiteral("#") + row.sId + QStringLiteral(", ");
    if (o.height)
        text += row.height + QStringLiteral("-m AGL, ");
    if (o.type)
        text += row.type + QStringLiteral(", ");
    if (o.amsl) {
        // Stays empty unless both the site elevation and the height are known, so a partial sum is
        // never shown.
        QString sum;
        if (!row.siteAmsl.isEmpty() && !row.height.isEmpty())
            sum = QString::number(row.siteAmsl.toDouble() + row.height.toDouble(), 'g', 15);
        text += sum + QStringLiteral("-m AMSL, ");
    }
    text.chop(2);
    return text;
}

// ignoreFlag draws the layer even when its switch is off.
void DrawASR(const std::shared_ptr<DrawSurface>& t, double w, double h, double sff, double cLat, double cLon,
             double mapRange, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptRegTwr"), QStringLiteral("0")) && !ignoreFlag)
            return;
        const QString work = StructWorkDB();
        if (work.isEmpty())
            return;
        // The range is held to at most 200 km, and zero, negative or NaN becomes 1: 350 gives 200,
        // 0 gives 1. GetBounds halves it, so 200 reaches 100 km to each side of the centre.
        double r = mapRange;
        if (r > 200)
            r = 200;
        if (!(r > 0))
            r = 1;
        const MapTarget::Bounds b = MapTarget::GetBounds(std::min(r, w), std::min(r, h), cLat, cLon);
        const float hmax = static_cast<float>(
            MapSettings::Number(kMap, QStringLiteral("gMaxASRHt"), 999));
        const float hmin = static_cast<float>(
            MapSettings::Number(kMap, QStringLiteral("gMinASRHt"), 0));
        db::Database d(work, db::OpenMode::ReadOnly);
        // The table holds arc-seconds, and dividing by 3600.0 rather than 3600 keeps the fraction
        // even for integer columns. Rows with a null Height fail the BETWEEN test and are left
        // out.
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT * FROM Structure WHERE lat/3600.0 BETWEEN ?1 AND ?2 AND lon/3600.0 BETWEEN ?3 AND ?4 "
            "AND Height BETWEEN ?5 AND ?6"));
        // BETWEEN matches nothing when its low bound exceeds its high one, so each pair is sorted
        // first; minimum and maximum heights entered the wrong way round still work.
        st.BindAll(std::min(b.south, b.north), std::max(b.south, b.north), std::min(b.west, b.east),
                   std::max(b.west, b.east), static_cast<double>(std::min(hmin, hmax)),
                   static_cast<double>(std::max(hmin, hmax)));
        // The first row is fetched before the surface is changed; the do loop below then handles
        // that row before stepping on.
        if (!st.Step())
            return;
        DrawSurface& s = *t;
        maplabels::SetPBoxDefault(s);
        const double dd = 0.4 * sff;
        s.Font.setPointSizeF(8);
        s.ForeColor = MapSettings::PrintColor(s, MapSettings::Color(QStringLiteral("cRegTwr"), 16777215));
        LabelOptions o;
        o.height = Option("gMapOptASRHeight");
        o.regNo = Option("gMapOptASRRegNo");
        o.type = Option("gMapOptASRType");
        o.amsl = Option("gMapOptASRSAMSL");
        const bool term = Option("gMapOptASRTerm"), construct = Option("gMapOptASRConstruct"),
                   grant = Option("gMapOptASRGrant");
        // Guards TowerLabel, which needs at least one part to be on.
        const bool labels = o.regNo || o.height || o.type || o.amsl;
        const int latCol = st.ColumnIndex(QStringLiteral("lat")), lonCol = st.ColumnIndex(QStringLiteral("lon"));
        // A `continue` in this loop jumps to the while condition, so skipped towers still step to
        // the next row.
        do {
            double y = 0, x = 0;
            GeoCalc::Instance().LatLonToKm(cLat, cLon, st.GetDouble(latCol) / 3600.0, st.GetDouble(lonCol) / 3600.0,
                                           y, x);
            // T, G and C have their own switch and prefix. Any other status, including an empty
            // one, is drawn without a prefix and cannot be switched off separately.
            const QString status = Text(st, QStringLiteral("Status")).toUpper();
            QString prefix;
            if (status == QLatin1String("T")) {
                if (!term)
                    continue;
                prefix = QStringLiteral("T_");
            } else if (status == QLatin1String("G")) {
                if (!grant)
                    continue;
                prefix = QStringLiteral("G_");
            } else if (status == QLatin1String("C")) {
                if (!construct)
                    continue;
                prefix = QStringLiteral("C_");
            }
            // Drawn before the label is tried, so a tower whose label finds no room still shows
            // its circle.
            modCircle::DrawFillCircle(s, x, y, dd, s.ForeColor, vbDiagonalCross);
            if (!labels)
                continue;
            const TowerRow row{status, Text(st, QStringLiteral("s_ID")), Text(st, QStringLiteral("Height")),
                               Text(st, QStringLiteral("Type")), Text(st, QStringLiteral("Site_AMSL"))};
            // x grows to the west and y to the north, so subtracting dd starts the label to the
            // lower right of the tower.
            MapTarget::PlaceLabelIfFree(t, TowerLabel(prefix, row, o), x - dd, y - dd);
        } while (st.Step());
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawASR:0", show, std::current_exception());
    }
}

// Unlike DrawASR, this covers the whole view, reads coordinates already in degrees, and prints
// names without the overlap test or a record in the placed list.
void DrawFCCMonSta(DrawSurface& s, double w, double h, double sff, double cLat, double cLon, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptFCCMonSta"), QStringLiteral("0")) && !ignoreFlag)
            return;
        const QString work = StructWorkDB();
        if (work.isEmpty())
            return;
        const MapTarget::Bounds b = MapTarget::GetBounds(w, h, cLat, cLon);
        db::Database d(work, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT lat, lon, officename FROM FCCMonSta WHERE lat BETWEEN ?1 AND ?2 AND lon BETWEEN ?3 AND ?4"));
        st.BindAll(std::min(b.south, b.north), std::max(b.south, b.north), std::min(b.west, b.east),
                   std::max(b.west, b.east));
        if (!st.Step())
            return;
        maplabels::SetPBoxDefault(s);
        const double r = sff / 6;
        // The text shrinks as sff grows but stops at 6 points: sff 3 gives 11, sff 10 gives 6.
        s.Font.setPointSizeF(std::max(14.0 - sff, 6.0));
        s.ForeColor = MapSettings::PrintColor(s, MapSettings::Color(QStringLiteral("cRegTwr"), 16777215));
        do {
            double y = 0, x = 0;
            GeoCalc::Instance().LatLonToKm(cLat, cLon, st.GetDouble(0), st.GetDouble(1), y, x);
            modCircle::DrawFillCircle(s, x, y, r, s.ForeColor, vbDiagonalCross);
            s.CurrentX = x - r;
            s.CurrentY = y - r;
            s.Print(st.GetText(2), false);
        } while (st.Step());
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawFCCMonSta:0", show, std::current_exception());
    }
}

// Returns -9999 for a missing or unreadable file, a null or absent date, and a number outside the
// 32-bit range.
std::int32_t GetMDBFileDate(const QString& path)
{
    if (!QFileInfo::exists(path))
        return -9999;
    try {
        db::Database d(path, db::OpenMode::ReadOnly);
        const auto v = d.QueryValue(QStringLiteral("SELECT creation_date FROM information LIMIT 1"));
        if (!v || v->isNull())
            return -9999;
        const double n = v->toDouble();
        // Checked before the cast, because converting an out-of-range double to an integer is
        // undefined in C++.
        if (!std::isfinite(n) || n > std::numeric_limits<std::int32_t>::max() ||
            n < std::numeric_limits<std::int32_t>::min())
            return -9999;
        return static_cast<std::int32_t>(std::nearbyint(n));
    } catch (...) {
        return -9999;  // an unreadable file has no date
    }
}

// Failures differ: a missing packed file gives -9999, one that cannot be unpacked is reported and
// gives 0, and after unpacking GetMDBFileDate decides.
std::int32_t GetStructFileDate(const QString& packedPath)
{
    if (!QFileInfo::exists(packedPath))
        return -9999;
    // Unpacked like the structure database itself, without its check.
    const QString copy =
        ExpandCheckedWorkCopy(packedPath, [](const QString&) { return true; }, ":GetStructFileDate:");
    if (copy.isEmpty()) {
        bool show = true;
        // No exception is in flight here, hence the null pointer.
        modErrorTrap::ErrTrap("Module=modFMdb|Procedure=GetStructFileDate|Line=1", show, nullptr);
        return 0;
    }
    return GetMDBFileDate(copy);
}

}  // namespace RegisteredTowers
