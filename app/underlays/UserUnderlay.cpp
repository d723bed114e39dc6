/*
 * Paints the user's registered bitmaps about the map centre. DrawUserUnderlay fetches the list
 * from the replaceable source, hands it to PaintUserUnderlays and passes what either of them
 * throws to the error trap.
 */
#include "app/underlays/UserUnderlay.h"

#include "app/core/modErrorTrap.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace underlays {

std::function<std::vector<UnderlayType>()>& CurrentDisplayList()
{
    static std::function<std::vector<UnderlayType>()> list = [] { return userunderlay::CurrentDisplayList(); };
    return list;
}

int PaintUserUnderlays(DrawSurface& P, const std::vector<UnderlayType>& list, double cntrLat, double cntrLon)
{
    const GeoCalc& g = GeoCalc::Instance();
    int drawn = 0;
    for (const UnderlayType& u : list) {
        if (!u.Show)
            continue;
        double hN = 0, wW = 0;
        // Size and place are measured apart: the distance between opposite corners gives h and w,
        // where the sign tells only the direction, and the offset of the middle from the map
        // centre gives y and x.
        g.LatLonToKm(u.NLat, u.ELon, u.SLat, u.WLon, hN, wW);
        const double h = std::abs(hN), w = std::abs(wW);
        const double midLat = u.NLat - (u.NLat - u.SLat) / 2;
        const double midLon = u.ELon - (u.ELon - u.WLon) / 2;
        double y = 0, x = 0;
        g.LatLonToKm(cntrLat, cntrLon, midLat, midLon, y, x);
        // The picture is read from its file at each paint, after the Show test, so a hidden entry
        // with a missing file does not stop the painting.
        const QImage picture(u.BMPName);
        if (picture.isNull())
            throw ErrObject(481, "Invalid picture: " + u.BMPName.toStdString());
        // North edge h/2 north of the centre, west edge w/2 west of it.
        const QRectF target(QPointF(P.ToPixelX(x + w / 2), P.ToPixelY(y + h / 2)),
                            QPointF(P.ToPixelX(x - w / 2), P.ToPixelY(y - h / 2)));
        QPainter& painter = P.Painter();
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(target.normalized(), picture);
        painter.restore();
        ++drawn;
    }
    return drawn;
}

void DrawUserUnderlay(DrawSurface& P, double cntrLat, double cntrLon)
{
    try {
        const auto& source = CurrentDisplayList();
        // An empty function is allowed and means that there is nothing to paint.
        if (!source)
            return;
        PaintUserUnderlays(P, source(), cntrLat, cntrLon);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawUserUnderlay:1", show, std::current_exception());
    }
}

}  // namespace underlays
