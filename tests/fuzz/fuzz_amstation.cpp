// The AM station editor's station file (".amsd" of the editor component).
#include "FuzzTarget.h"

#include "components/am/station/AmStationFile.h"

namespace {

std::vector<QByteArray> EditorStationSeeds()
{
    amstation::StationRecords r;
    r.fac.fac_callsign = AmVariant::FromText(QStringLiteral("WXYZ"));
    r.fac.fac_frequency = AmVariant::FromSingle(1000.0f);
    r.sta.aug_count = AmVariant::FromInt16(1);
    r.sta.tower_count = AmVariant::FromInt16(2);
    r.sta.ant_dir_ind = AmVariant::FromText(QStringLiteral("Y"));
    r.augs.resize(1);
    r.augs[0].azimuth_deg = AmVariant::FromDouble(45.0);
    r.twrs.resize(2);
    r.twrs[1].spacing_deg = AmVariant::FromDouble(90.0);
    r.twrs[1].tower_num = AmVariant::FromInt16(2);
    return {amstation::EncodeEditorStation(r, QStringLiteral("/st/WXYZ.amsd"))};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"am_editor_station",
                     [](const QByteArray& b) {
                         amstation::StationRecords out;
                         (void)amstation::DecodeEditorStation(b, amstation::StationRecords{}, out);
                     },
                     EditorStationSeeds, 1000});
