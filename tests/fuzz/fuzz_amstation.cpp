// The AM station editor's station file (".amsd" of the editor component),
// and the towers it gives read by the pattern computation's array reader (a
// switch text read whole or refused).
#include "FuzzTarget.h"

#include "components/am/field/modCalc.h"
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
    const QByteArray numbers = amstation::EncodeEditorStation(r, QStringLiteral("/st/WXYZ.amsd"));
    // The switches as the station database keeps them, one-character texts.
    r.twrs[1].top_loaded_switch = AmVariant::FromText(QStringLiteral("1"));
    r.twrs[1].tower_ref_switch = AmVariant::FromText(QStringLiteral("0"));
    return {numbers, amstation::EncodeEditorStation(r, QStringLiteral("/st/WXYZ.amsd"))};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"am_editor_station",
                     [](const QByteArray& b) {
                         amstation::StationRecords out;
                         if (amstation::DecodeEditorStation(b, amstation::StationRecords{}, out))
                             (void)qvxAMField::PrepareArray(out.twrs);
                     },
                     EditorStationSeeds, 1000});
