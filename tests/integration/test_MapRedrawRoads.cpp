// What a job holds stays on its map through every redraw the user's inputs
// set off, in the program as it starts and with a job built by the wizard.
#include "app/draw/DrawLayer.h"
#include "app/draw/windows/frmPolyMgr.h"
#include "app/core/Polygon.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/VbColor.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace integration {
namespace {

class MapRedrawRoads : public ProgramFixture {};

}  // namespace

// A polygon added through Manage > Polygons... > Add New stays on the map
// through every redraw once the manager is closed: after a marker import, a
// click on Job Control's range slider and Refresh Map. It was drawn once and
// gone at the next redraw (the closed manager took the map's polygons with
// it), until the manager was opened again. Before each input the picture
// is wiped, so each comparison is of a picture drawn anew.
TEST_F(MapRedrawRoads, AnAddedPolygonStaysDrawnThroughEveryRedraw)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Firth"), QStringLiteral("N40:34:57.4"), QStringLiteral("W096:37:16.3"), 229}));
    QPointer<frmDispJobMap> map = frmDispJobMap::Instance();
    QPointer<frmDispJobControl> panel = frmDispJobControl::Instance();
    ASSERT_FALSE(map.isNull());
    ASSERT_FALSE(panel.isNull());
    Settle();

    std::optional<QRgb> colour;
    const auto count = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == *colour;
        return n;
    };
    const auto drawn = [&] { return count(map->Map1->image); };
    // The picture wiped, then the input; the redraw it sets off awaited.
    const auto redrawnAfter = [&](const std::function<void()>& input) {
        map->Map1->image.fill(Qt::black);
        input();
        EXPECT_TRUE(WaitFor([&] { return map->Map1->image.pixel(2, 2) != QColor(Qt::black).rgb(); }, 20000))
            << "no redraw";
        Settle();
        return drawn();
    };
    // The map without the polygon.
    map->Map1->image.fill(Qt::black);
    panel->cmdRefreshMap->click();
    ASSERT_TRUE(WaitFor([&] { return map->Map1->image.pixel(2, 2) != QColor(Qt::black).rgb(); }, 20000));
    Settle();
    const QImage before = map->Map1->image.copy();

    // A lopsided quadrilateral north-west of the site.
    const QString kml = path("user/tract.kml");
    {
        QFile f(kml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                "<Placemark><name>Tract</name><Polygon><outerBoundaryIs><LinearRing><coordinates>\n"
                "-96.70,40.60,0 -96.64,40.61,0 -96.655,40.67,0 -96.71,40.645,0 -96.70,40.60,0\n"
                "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>\n");
    }
    w->menuItem(QStringLiteral("mnuToolsPolygonManager"))->trigger();
    Settle(300);
    QPointer<frmPolyMgr> polys = frmPolyMgr::Instance();
    ASSERT_FALSE(polys.isNull());
    dialogs->Queue(kml);
    polys->cmdAddNew->click();
    Settle(300);
    ASSERT_TRUE(gShownPolys().has_value());
    ASSERT_EQ(gShownPolys()->size(), 1u);
    // In a colour nothing else on this map has (as its colour cell sets it),
    // so that its pixels are its own.
    constexpr std::int32_t kTeal = 0x8C8C10;   // VB order: red in the low byte
    (*gShownPolys())[0]->DrawColor = VariantValue(kTeal);
    colour = VbToQColor(kTeal).rgb() & 0xFFFFFF;
    const int without = count(before);
    // Closed by its window's close box.
    polys->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle(300);
    EXPECT_TRUE(polys.isNull()) << "the closed manager stays";

    const int shown = redrawnAfter([&] { panel->cmdRefreshMap->click(); });
    EXPECT_GT(shown, without + 40) << "the polygon is not drawn";

    const QString txt = path("user/towers.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("40.48, -96.50, \"South Tower\"\r\n");
    }
    const struct Step {
        const char* what;
        std::function<void()> input;
    } steps[] = {
        {"a marker import", [&] {
             dialogs->Queue(txt);
             w->menuItem(QStringLiteral("mnuToolsImportMarkerstoLatLon"))->trigger();
         }},
        {"a click on the range slider", [&] {
             // A click on the groove right of the handle: one page step up.
             QSlider* s = panel->sliderClearance;
             const int before = s->value();
             s->triggerAction(QAbstractSlider::SliderPageStepAdd);
             EXPECT_GT(s->value(), before);
         }},
        {"Refresh Map", [&] { panel->cmdRefreshMap->click(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(redrawnAfter(s.input), shown);
    }
}

}  // namespace integration
