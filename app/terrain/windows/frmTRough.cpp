/*
 * Measures how far the terrain heights spread along radials from a site and lists the result by
 * bearing with an average. A click on Compute reads the site and the two number boxes and hands
 * them to the GeoPlace overload of Compute, which converts the site to NAD 83 and calls the
 * overload that samples the terrain. That one walks each radial point by point and gives its
 * heights to DeltaH. The boxes and Compute share the same ranges. A height at or below -1000 marks
 * a gap.
 */
#include "app/terrain/windows/frmTRough.h"

#include "app/core/BasicVal.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/terrain/TerrainDatum.h"
#include "app/terrain/modPropagation.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoCalc.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace terrainroughness {

std::optional<double> DeltaH(std::span<const float> heights_m)
{
    std::vector<float> h;
    // The test also drops NaN, which would break the ordering std::sort relies on.
    for (const float v : heights_m)
        if (v > -1000.0f)
            h.push_back(v);
    if (h.size() < 10)
        return std::nullopt;
    std::sort(h.begin(), h.end());
    // The value exceeded by a fraction q of the points, by linear
    // interpolation between order statistics.
    auto exceeded = [&h](double q) {
        // Heights are sorted ascending, so the value exceeded by 10 % of them sits at 90 % of the
        // index range. With 401 heights, q = 0.10 gives pos 360 and q = 0.90 gives 40; with 10
        // heights, q = 0.10 gives 8.1, one tenth of the way from h[8] to h[9].
        const double pos = (1.0 - q) * static_cast<double>(h.size() - 1);
        const auto lo = static_cast<std::size_t>(std::floor(pos));
        const auto hi = std::min(lo + 1, h.size() - 1);
        return h[lo] + (h[hi] - h[lo]) * (pos - static_cast<double>(lo));
    };
    return exceeded(0.10) - exceeded(0.90);
}

std::vector<Radial> Compute(double lat, double lon, double far_km, int count)
{
    // The checks come before any terrain is read, and the arithmetic below relies on them: a far
    // end of at least 11 km gives 11 points or more, so the division by points is sound.
    valuerange::Require(kLatitude_deg, lat, QStringLiteral("The latitude (deg)"));
    valuerange::Require(kLongitude_deg, lon, QStringLiteral("The longitude (deg)"));
    valuerange::Require(kFarEnd_km, far_km, QStringLiteral("The far end of the radials (km)"));
    valuerange::Require(kRadialCount, count, QStringLiteral("The number of radials"));
    std::vector<Radial> out;
    const int fallback = modPropagation::DefaultTerrainCode();
    const auto code = static_cast<std::int16_t>(IntInRange(
        modPropagation::ContourSetting(QStringLiteral("Con_TRes"), QString::number(fallback)), fallback, 0, 32767,
        QStringLiteral("Contour Con_TRes")));
    // The site must be in the datum of the source before the walk starts, because each point is
    // laid out from lat and lon.
    modPropagation::ToDatumOfSource(code, lat, lon);
    const GeoCalc geo(true);
    // One reader for every point of the radials: the folders are looked at once.
    const RasterGrid* reader = modPropagation::TerrainReaderFor(code);
    // Rounded, not cut off, because 0.1 has no exact binary form and a quotient just under 400
    // would lose the last point. 50 km gives 401 points, 11 km gives 11.
    const int points = static_cast<int>(std::lround((far_km - 10.0) / 0.1)) + 1;
    for (int r = 0; r < count; ++r) {
        const double bearing = 360.0 * r / count;
        std::vector<float> h;
        int found = 0;
        for (int i = 0; i < points; ++i) {
            double la = 0, lo = 0;
            geo.DestinationPoint(lat, lon, la, lo, 10.0 + 0.1 * i, bearing);
            h.push_back(reader ? modPropagation::GetAMSL(*reader, la, lo, code) : modPropagation::kNoData);
            // The threshold is the one DeltaH uses, so covered counts exactly the heights that
            // enter Delta h.
            found += h.back() > -1000.0f;
        }
        out.push_back({bearing, DeltaH(h), static_cast<double>(found) / points});
    }
    return out;
}

std::vector<Radial> Compute(const GeoPlace& site, double far_km, int count)
{
    const GeoPlace at = site.ToNad83();
    return Compute(at.Lat(), at.Lon(), far_km, count);
}

}  // namespace terrainroughness

frmTRough::frmTRough(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTRough"));
    setWindowTitle(QStringLiteral("Terrain Roughness"));
    // The dialog deletes itself when closed, so it has to live on the heap, and a pointer kept to
    // it is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout(this);
    // The site in NAD 83, the map's and the terrain reader's: what Compute takes.
    Site = new QVXLatLon(this);
    Site->setObjectName(QStringLiteral("Site"));
    Site->setResolution(QVXLatLon::Deg);
    Site->setDatum(Datum::NAD83);
    Site->DeclareBoxes(QStringLiteral("Site"));
    txtDistance = new QLineEdit(QStringLiteral("50"), this);
    txtRadials = new QLineEdit(QStringLiteral("8"), this);
    form->addRow(QStringLiteral("Site"), Site);
    form->addRow(QStringLiteral("Radials from 10 km out to (km)"), txtDistance);
    form->addRow(QStringLiteral("Number of radials"), txtRadials);
    // The boxes take what Compute takes.
    numberbox::Declare(txtDistance, QStringLiteral("Radials from 10 km out to (km)"), terrainroughness::kFarEnd_km);
    numberbox::Declare(txtRadials, QStringLiteral("Number of radials"), terrainroughness::kRadialCount);
    auto* compute = new QPushButton(QStringLiteral("Compute"), this);
    compute->setObjectName(QStringLiteral("cmdCompute"));
    compute->setDefault(true);
    form->addRow(compute);
    grdResults = new QTableWidget(0, 2, this);
    grdResults->setHorizontalHeaderLabels({QStringLiteral("Bearing"), QStringLiteral("Delta h (m)")});
    grdResults->horizontalHeader()->setStretchLastSection(true);
    form->addRow(grdResults);
    lblAverage = new QLabel(this);
    form->addRow(lblAverage);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    form->addRow(close);
    connect(compute, &QPushButton::clicked, this, [this] { cmdCompute_Click(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void frmTRough::SetDistance(int far_km) { txtDistance->setText(QString::number(far_km)); }

void frmTRough::SetSite(const GeoPlace& site) { Site->setPlace(site); }

// Reads site, distance and radials in that order and stops at the first that gives no value,
// before the table is touched, so earlier results stay on show.
void frmTRough::cmdCompute_Click()
{
    // Each box read with its own range: a text refused is named with its box
    // and nothing is computed, not a count of -8 radials taken for none.
    const QVXLatLon::PlaceReading site = Site->ReadPlace();
    if (site.kind == QVXLatLon::PlaceReading::Kind::Refused)
        return;
    // No site typed is refused at its first box, as an empty box is.
    if (site.kind == QVXLatLon::PlaceReading::Kind::Empty) {
        numberbox::Read(Site->txtLatD);
        return;
    }
    const std::optional<double> far = numberbox::Read(txtDistance);
    if (!far)
        return;
    const std::optional<double> radials = numberbox::Read(txtRadials);
    if (!radials)
        return;
    const int n = static_cast<int>(*radials);
    const auto rads = terrainroughness::Compute(site.place, *far, n);
    grdResults->setRowCount(static_cast<int>(rads.size()));
    double sum = 0;
    int used = 0;
    for (int i = 0; i < static_cast<int>(rads.size()); ++i) {
        const auto& r = rads[static_cast<std::size_t>(i)];
        // setItem hands the item to the table, which deletes the one it replaces, so repeated
        // clicks do not pile up items.
        grdResults->setItem(i, 0, new QTableWidgetItem(QString::number(r.bearing_deg, 'f', 1)));
        QString text = r.deltaH_m ? QString::number(*r.deltaH_m, 'f', 1) : QStringLiteral("no terrain data");
        // The limit lets very few gaps pass unmentioned: one missing point of 401 gives 0.9975 and
        // is noted, two of 2901 give 0.9993 and are not.
        if (r.deltaH_m && r.covered < 0.999)
            text += QStringLiteral(" (terrain on %1% of the radial)").arg(r.covered * 100, 0, 'f', 0);
        grdResults->setItem(i, 1, new QTableWidgetItem(text));
        if (r.deltaH_m) {
            // Radials without a value stay out of both sum and count, so they do not pull the
            // average toward zero. The others weigh the same whatever their coverage.
            sum += *r.deltaH_m;
            ++used;
        }
    }
    lblAverage->setText(used > 0 ? QStringLiteral("Average Delta h over %1 radial(s): %2 m").arg(used).arg(sum / used, 0, 'f', 1)
                                 : QStringLiteral("No radial has terrain data: install the terrain tiles of the area."));
}
