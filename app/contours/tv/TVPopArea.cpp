#include "app/contours/tv/TVPopArea.h"

namespace tvpop {

FMContourInfo AsShapeRecord(const TVContourInfo& r)
{
    FMContourInfo c;
    c.ID = r.ID;
    c.Lat = r.Lat;
    c.Lon = r.Lon;
    c.Ant_AMSL = r.Ant_AMSL;
    c.ant = r.ant;
    c.APat = r.APat;
    c.ant_rot = r.ant_rot;
    c.mERP = r.mERP;
    c.Curve = r.Curve;
    c.dBu = r.dBu;
    c.Chan = r.Chan;
    c.numRads = r.numRads;
    c.Tres = r.Tres;
    c.Color = r.Color;
    c.Dist_to_Cont = r.Dist_to_Cont;
    c.Radial_HAT = r.Radial_HAT;
    double sum = 0;
    for (float h : r.Radial_HAT)
        sum += h;
    c.Site_HAT = static_cast<float>(sum / 360.0);
    c.Ant_HAAT = r.Ant_AMSL - c.Site_HAT;
    return c;
}

double AreaKm2(const TVContourInfo& r) { return ContourAreaKm2(AsShapeRecord(r)); }

QString PopCountText(const TVContourInfo& r, bool spreadOn, bool blocksOn)
{
    return ContourPopCountText(AsShapeRecord(r), spreadOn, blocksOn);
}

std::vector<Choice> OverlapChoices(const std::vector<TVContourInfo>& list, const QString& editedId)
{
    std::vector<Choice> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].ID == editedId)
            continue;
        out.push_back({ContourName(list[i].ID).trimmed() + QStringLiteral(" - Channel: ") + QString::number(list[i].Chan),
                       static_cast<int>(i)});
    }
    return out;
}

OverlapFigures Overlap(const TVContourInfo& edited, const TVContourInfo& other, bool countBlocks, bool countSpread)
{
    return MeasureOverlap(AsShapeRecord(edited), AsShapeRecord(other), edited.Lat, edited.Lon, countBlocks,
                          countSpread);
}

}  // namespace tvpop
