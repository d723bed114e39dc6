// Antenna pattern databases (".azm" azimuth, ".ele" elevation): the index
// search, the point readers, the id list and the classes over them. A
// damaged file must be refused, never read past its end.
#include "FuzzTarget.h"

#include "components/antenna/antdata/AntDataFiles.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsElevation.h"
#include "components/antenna/antdata/modAntData.h"

#include <cmath>

namespace {

using namespace qvxAntData01;

void ReadPatternDb(const QByteArray& b)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("fuzz.azm"), b);
    try {
        const std::vector<std::int32_t> ids = A_GetAllIDs(path);
        for (std::size_t k = 0; k < ids.size() && k < 8; ++k) {
            const auto az = A_GetAntPtrn(ids[k], path);
            const auto el = E_GetAntPtrn(ids[k], path);
            (void)GetAField(123.0f, az);
            (void)GetEField(45.0f, 1.5f, el);
        }
        (void)A_GetAntPtrn(-1, path);
    } catch (const PatternDbDamaged&) {
    }
    clsAzimuth a;
    a.setA_DataSource(path);
    a.setA_Ant_ID(1);
    if (const auto p = a.Pattern360())
        for (float v : *p)
            if (std::isnan(v))
                qFatal("fuzz: a NaN field came out of an azimuth database");
    clsElevation e;
    e.setE_DataSource(path);
    e.setE_Ant_ID(1);
    e.setDepression_Angle(2.0f);
    (void)e.E_Field();
}

std::vector<QByteArray> PatternDbSeeds()
{
    PatternDbHead h;
    h.Title = QString::fromLatin1(kAzimuthBanner);
    h.NumAntennas = 2;
    QByteArray b = PackHead(h);
    AntIndexRecord r1;
    r1.AntID = 1;
    r1.NumPoints = 2;
    AntIndexRecord r2;
    r2.AntID = 5;
    r2.NumPoints = 1;
    r2.FirstPoint = 2;
    b += PackIndexRecord(r1) + PackIndexRecord(r2);
    b += PackElevPoint({0.0f, 0.0f, 1.0f}) + PackElevPoint({10.0f, 2.0f, 0.5f}) + PackElevPoint({-1.0f, 1.0f, 0.7f});
    return {b, PackHead(PatternDbHead{})};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"antennapatterndb", ReadPatternDb, PatternDbSeeds, 1500});
