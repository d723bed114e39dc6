/*
 * Draws census blocks as dots around a map centre, coloured and labelled by settings read afresh
 * for each draw. DrawCensusBlocks decides whether the layer is on, reads the options, has
 * PaintCensusBlocks draw, then shows or hides the colour key from its result. The census data
 * comes through callbacks held in one shared CensusBlockSource; PaintCensusBlocks gets its source
 * as an argument and draws nothing while blocksInBox is unset. Files reported missing go into a
 * second shared list, so that each is told once.
 */
#include "app/underlays/CensusBlockUnderlay.h"

#include "app/core/StoredFlags.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/underlays/UnderlaySettings.h"
#include "components/mapdata/census/ColorScale.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace underlays {

// One object serves the whole program. Its callbacks start empty, so the drawing code tests each
// before calling it.
CensusBlockSource& CensusBlocks()
{
    static CensusBlockSource source;
    return source;
}

namespace {

QString Get(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, section, key, def);
}

}  // namespace

// "Census Counts" alone draws the blocks too: a count needs its block beside it.
bool CensusLayerOn()
{
    return Get(QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"), QStringLiteral("0")) == QLatin1String("1") ||
           storedflags::Read(storedflags::kCensusBlockCounts);
}

CensusDotOptions ReadCensusDotOptions()
{
    const QString cb = QStringLiteral("CensusBlock");
    CensusDotOptions o;
    bool ok = false;
    o.dotSize = Get(cb, QStringLiteral("DotSize"), QStringLiteral("1")).trimmed().toDouble(&ok);
    // Thrown rather than replaced by a default; DrawCensusBlocks catches it and passes it to the
    // error trap as step 2.
    if (!ok)
        throw ErrObject(13, "Type mismatch: CensusBlock/DotSize");
    o.fill = storedflags::Read(storedflags::kCensusFillBlocks);
    o.colorBy = storedflags::Read(storedflags::kCensusColorByDensity);
    o.blockColor = static_cast<std::int32_t>(
        IntInRange(Get(cb, QStringLiteral("BlockColor"), QStringLiteral("65280")), 65280, 0, 0xFFFFFF,
                   QStringLiteral("CensusBlock BlockColor")));
    o.label = storedflags::Read(storedflags::kCensusBlockCounts);
    o.allPopulation = storedflags::Read(storedflags::kCensusAllPopulation);
    // The key of a chosen group is its P4 index written as text. PaintCensusBlocks indexes Counts
    // with it unchecked, so it has to be a number below 73.
    for (const storedflags::Flag& g : storedflags::kCensusGroups)
        if (storedflags::Read(g))
            o.selected.push_back(QString::fromLatin1(g.key).toInt());
    return o;
}

namespace {
std::vector<QString>& told()
{
    static std::vector<QString> files;
    return files;
}
}  // namespace

void TellMissingCensusFiles(const std::vector<QString>& files)
{
    QStringList fresh;
    for (const QString& f : files)
        if (std::find(told().begin(), told().end(), f) == told().end()) {
            // Recorded when queued, not when shown, so a second paint before the event loop runs
            // adds no second message, and a file listed twice in one call appears once.
            told().push_back(f);
            fresh << QDir::toNativeSeparators(f);
        }
    if (fresh.isEmpty())
        return;
    // fresh is captured by value because this function has returned by the time the box opens.
    QTimer::singleShot(0, [fresh] {
        MsgBox(QStringLiteral("The census data behind these counts is missing or cannot be read:\r\n%1\r\n"
                              "No count is shown where its data is missing.")
                   .arg(fresh.join(QStringLiteral("\r\n"))),
               vbOKOnly + vbExclamation, QStringLiteral("Census Counts"));
    });
}

const std::vector<QString>& MissingCensusFilesTold() { return told(); }
void ResetMissingCensusFilesForTesting() { told().clear(); }

CensusDotResult PaintCensusBlocks(DrawSurface& P, double W, double H, double kmPerMm, double lat, double lon,
                                  const CensusDotOptions& o, const CensusBlockSource& source)
{
    CensusDotResult result;
    if (!source.blocksInBox)
        return result;
    // dotSize counts thirtieths of a millimetre: at 3 km per millimetre a dotSize of 2 gives a
    // radius of 0.2 km.
    const double radius = kmPerMm / 3.0 * o.dotSize / 10.0;
    // Capped before the box is worked out, so the query never spans more than 500 by 250 km.
    W = std::min(W, 500.0);
    H = std::min(H, 250.0);
    const GeoCalc& g = GeoCalc::Instance();
    const double kLat = g.KmPerDegreeLat(lat), kLon = g.KmPerDegreeLon(lat);
    const std::vector<CensusBlock_Type> blocks =
        source.blocksInBox(lat + H / kLat / 2, lat - H / kLat / 2, lon + W / kLon / 2, lon - W / kLon / 2);
    if (blocks.empty())
        return result;

    std::vector<std::int32_t> values;
    bool skipZero = false;
    if (!o.allPopulation) {
        const std::vector<P4_Type> records = source.p4 ? source.p4(blocks) : std::vector<P4_Type>{};
        for (const P4_Type& r : records) {
            std::int32_t sum = 0;
            for (const int k : o.selected)
                sum += r.Counts[static_cast<std::size_t>(k)];
            values.push_back(sum);
        }
        skipZero = true;
    } else if (o.colorBy || o.label) {
        values = source.totals ? source.totals(blocks) : std::vector<std::int32_t>{};
    }
    // Values are paired with blocks by index, so a list of another length is dropped whole. Total
    // population then falls back to dots in blockColor, while a selected group has nothing to
    // show.
    const bool haveValues = values.size() == blocks.size();
    if (!o.allPopulation && !haveValues)
        return result;

    census::ColorScale scale;
    if (o.colorBy && haveValues) {
        // The range is settled over the counted values of the whole box before the first dot is
        // drawn, since a dot's colour depends on both ends.
        std::int32_t low = 32000, high = 0;
        for (const std::int32_t v : values) {
            if ((skipZero && v <= 0) || v < 0)
                continue;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (low > high)
            low = high = 0;
        scale.Init(low, high, 0);
        result.low = low;
        result.high = high;
    }
    const double halfW = W / 2, halfH = H / 2;
    P.FillStyle = o.fill ? 0 : 1;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // A block with zero people is still drawn for total population, but not for a selected
        // group.
        if (haveValues && ((skipZero && values[i] <= 0) || values[i] < 0))
            continue;   // no people of the chosen kind, or no data: nothing to draw
        double north = 0, west = 0;
        g.LatLonToKm(lat, lon, blocks[i].Lat, blocks[i].Lon, north, west);
        if (std::abs(west) >= halfW || std::abs(north) >= halfH)
            continue;
        const std::int32_t colour = o.colorBy && haveValues ? static_cast<std::int32_t>(scale.getColor(values[i]))
                                                            : o.blockColor;
        P.FillColor = colour;
        P.Circle(west, north, radius, colour);
        ++result.dots;
        if (o.label && haveValues) {
            P.ForeColor = 0;
            P.CurrentX = west;
            P.CurrentY = north;
            P.Print(QString::number(values[i]), false);
        }
    }
    return result;
}

void DrawCensusBlocks(DrawSurface& P, double W, double H, double kmPerMm, double lat, double lon, bool ignoreFlag,
                      bool isMapPicture)
{
    // Tells the error trap which step was reached: 1 the layer switch, 2 the settings, 3 the
    // drawing and the key.
    int line = 1;
    try {
        if (!CensusLayerOn() && !ignoreFlag) {
            // Counts switched off: their key goes with them.
            if (isMapPicture && CensusBlocks().hideKey)
                CensusBlocks().hideKey();
            return;
        }
        line = 2;
        const CensusDotOptions o = ReadCensusDotOptions();
        line = 3;
        const CensusDotResult r = PaintCensusBlocks(P, W, H, kmPerMm, lat, lon, o, CensusBlocks());
        if (isMapPicture && CensusBlocks().noteUncovered) {
            const GeoCalc& g = GeoCalc::Instance();
            const double kLat = g.KmPerDegreeLat(lat), kLon = g.KmPerDegreeLon(lat);
            // The same caps as in PaintCensusBlocks, so the box reported is the box the blocks
            // were read from.
            const double w = std::min(W, 500.0), h = std::min(H, 250.0);
            CensusBlocks().noteUncovered(lat + h / kLat / 2, lat - h / kLat / 2, lon + w / kLon / 2,
                                         lon - w / kLon / 2);
        }
        // Total population needs at least one dot for a key; a selected group keeps its key
        // without one, as 0 to 0 when no value was counted.
        const bool keyed = o.colorBy && (r.dots > 0 || !o.allPopulation);
        if (isMapPicture && keyed && CensusBlocks().showKey)
            CensusBlocks().showKey(r.low, r.high);
        else if (isMapPicture && !keyed && CensusBlocks().hideKey)
            CensusBlocks().hideKey();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawCensusBlocks:" + std::to_string(line), show,
                              std::current_exception());
    }
}

}  // namespace underlays
