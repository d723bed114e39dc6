// Antenna pattern databases (".azm" azimuth, ".ele" elevation): the index
// search, the point readers, the id list and the classes over them. A
// damaged file must be refused, never read past its end.
#include "FuzzTarget.h"

#include "components/antenna/antdata/AntDataFiles.h"
#include "components/antenna/antdata/EriPattern.h"
#include "components/antenna/antdata/PatternText.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsElevation.h"
#include "components/antenna/antdata/modAntData.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// A named namespace: its using-directive reaches no other source compiled
// in the same batch.
namespace antenna_fuzz {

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

// Spreadsheet pattern files: any text gives a buffer of finite fields or
// infinities, never a read past the text.
void ReadPatternCsvFile(const QByteArray& b)
{
    Pattern360 buf;
    buf.fill(1.0f);
    const CsvRead r = ReadPatternCsv(b, buf);
    if (r == CsvRead::Failed && buf[0] != -1.0f)
        qFatal("fuzz: a failed pattern read left no mark");
    for (float v : buf)
        if (std::isnan(v))
            qFatal("fuzz: a NaN field came out of a pattern table");
}

std::vector<QByteArray> PatternCsvSeeds()
{
    Pattern360 f;
    Pattern360 d;
    for (int a = 0; a < 360; ++a) {
        f[static_cast<std::size_t>(a)] = 0.5f + static_cast<float>(a % 7) / 14.0f;
        d[static_cast<std::size_t>(a)] = -3.0f * static_cast<float>(a % 3);
    }
    return {PatternCsvText(f, d), QByteArray("h\r\n0, 1e400, x\r\n1, -.5e-3, y\n2,nan,z\n"), QByteArray()};
}

// User text pattern files of the three layouts.
void ReadTextPatternFile(const QByteArray& b)
{
    Pattern360 buf;
    (void)ReadTextPattern(b, buf);
    for (float v : buf)
        if (std::isnan(v))
            qFatal("fuzz: a NaN field came out of a text pattern file");
}

std::vector<QByteArray> TextPatternSeeds()
{
    return {QByteArray("START\r\n0,1\r\n90,0.5\r\n360,0.9\r\nEND\r\n"),
            QByteArray("ANGLE       REL. FIELD       REL. DB        DBD       PWRMULT\n          10          0.500\n"),
            QByteArray("AZIMUTH    FIELD      REL.DB      DBD        PWR GAIN\n               10      0.300  \n")};
}

// ERI pattern files: a read is whole or leaves the buffer as it was; what
// it takes in lies within 0..10, and the importer keeps the maximum at 1.
void ReadEriFile(const QByteArray& b)
{
    Pattern360 buf;
    buf.fill(0.25f);
    const EriRead r = ReadEriPattern(b, buf);
    if (!r.ok) {
        for (float v : buf)
            if (v != 0.25f)
                qFatal("fuzz: a refused ERI file changed the pattern");
        if (r.line < 1)
            qFatal("fuzz: a refused ERI file named no line");
        return;
    }
    for (float v : buf)
        if (!(v >= 0.0f && v <= kEriFieldCeiling))
            qFatal("fuzz: an ERI field outside 0..10 was taken");
    PatternImporter imp;
    try {
        (void)imp.PatternOffset(buf);
    } catch (const std::invalid_argument&) {
        return;
    }
    if (*std::max_element(buf.begin(), buf.end()) != 1.0f)
        qFatal("fuzz: an imported ERI pattern does not peak at 1");
}

std::vector<QByteArray> EriSeeds()
{
    QByteArray f = "ERI pattern\r\nModel X\r\nHorizontal\r\nField\r\n";
    for (int a = 0; a < 360; ++a)
        f += QByteArray::number(0.4 + 0.5 * std::fabs(std::cos(a * 3.14159265 / 180.0)), 'f', 3) + "  deg\r\n";
    return {f, QByteArray("a\nb\nc\nd\n0.5\n1e400.\n"), QByteArray("a\nb\nc\nd\n")};
}

ORBALYX_FUZZ_TARGET({"antennaerifig", ReadEriFile, EriSeeds, 1500});
ORBALYX_FUZZ_TARGET({"antennapatterntxt", ReadTextPatternFile, TextPatternSeeds, 1500});
ORBALYX_FUZZ_TARGET({"antennapatterndb", ReadPatternDb, PatternDbSeeds, 1500});
ORBALYX_FUZZ_TARGET({"antennapatterncsv", ReadPatternCsvFile, PatternCsvSeeds, 1500});

}  // namespace antenna_fuzz
