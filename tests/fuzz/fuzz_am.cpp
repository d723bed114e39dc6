// AM readers: conductivity maps.
#include "FuzzTarget.h"

#include "components/am/groundwave/modM3Data.h"

#include <QtEndian>

#include <cstring>

namespace {

// Copies the bits into an integer and stores them in little-endian order, so a seed has the same
// bytes on any host.
void PutF(QByteArray& b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    char raw[4];
    qToLittleEndian(bits, raw);
    b.append(raw, 4);
}

// The second seed adds six records of 28 bytes, an integer and six floats, to 466 zero bytes: 634
// bytes in all. Each record starts at the latitude where the one before ended. Record 2 runs from
// 40 to 40.25 at longitude -99.5, so the target's query along latitude 40 meets it.
std::vector<QByteArray> MapSeeds()
{
    QByteArray b(466, '\0');
    for (int i = 0; i < 6; ++i) {
        char raw[4];
        qToLittleEndian<std::int32_t>(i, raw);
        b.append(raw, 4);
        const float lat = 39.5f + 0.25f * static_cast<float>(i);
        for (float v : {lat, -99.5f, lat + 0.25f, -99.5f, 8.0f, 15.0f})
            PutF(b, v);
    }
    return {QByteArray(466, '\0'), b};
}

}  // namespace

// Looks values up after parsing, so damage that Parse lets through is still exercised.
ORBALYX_FUZZ_TARGET({"am_conductivity_map",
                     [](const QByteArray& b) {
                         const auto m = qvxAMGWave::ConductivityMap::Parse(b, QStringLiteral("M3DATA.BIN"),
                                                                          qvxAMGWave::MapKind::M3);
                         (void)m.ValuesBetweenPoints(40, -100, 40, -99);
                         (void)m.ValueAtPoint(40, -100);
                     },
                     MapSeeds, 300});

#include "app/am/modAMContour.h"
#include "app/am/modAMSigma.h"

namespace {

// One seed is plain constant radials; the other has a radial with three unevenly spaced points.
std::vector<QByteArray> RadialSeeds()
{
    modAMSigma::RadialFile file = modAMSigma::ConstantRadials(15);
    file[3] = {{0, 8, 0}, {12.5, 8, 15}, {40, 4, 15}};
    return {modAMSigma::EncodeRadialFile(modAMSigma::ConstantRadials(8)), modAMSigma::EncodeRadialFile(file)};
}

// Covers a heading line, CRLF ends with no final newline, a byte order mark, and a letter O where
// a zero belongs.
std::vector<QByteArray> CsvSeeds()
{
    return {QByteArray("Bearing,Dist,Cond\n0,0,10\n0,20,5\n0,50,M3\n45.2,3,15\n"),
            QByteArray("0,0,10\r\n5,0,8\r\n5,12.5,M3\r\n355,0,4"),
            QByteArray("\xEF\xBB\xBF" "0,0,15\n0,30,2\nO,5,4\n")};
}

// One record, then two identical ones with the flag set the other way.
std::vector<QByteArray> ContourSeeds()
{
    AMContourInfo r;
    r.ID = QStringLiteral("ABC");
    r.Freq = 1000;
    r.mVm = 0.5f;
    r.Site = GeoPlace::Nad83(40, -100);
    r.Pattern.fill(282);
    r.Dist_to_Cont.fill(62.5);
    r.Cond_Rule = QStringLiteral("M3");
    return {AMContourFileBytes({r}, QStringLiteral("/jobs/Proposed.ctr"), false),
            AMContourFileBytes({r, r}, QStringLiteral("/x.ctr"), true)};
}

}  // namespace

// Asks for the last point of each radial. The size is made signed before subtracting, so an empty
// radial gives -1 and not a huge index.
ORBALYX_FUZZ_TARGET({"am_radial_file",
                     [](const QByteArray& b) {
                         const auto file = modAMSigma::DecodeRadialFile(b, QStringLiteral("x.sigma"));
                         for (const auto& r : file)
                             (void)modAMSigma::GetCondFromSigmaArray(r, static_cast<int>(r.size()) - 1);
                     },
                     RadialSeeds, 2000});

// Parsed rows feed both the list of bearings left to the map and the merge into constant radials.
ORBALYX_FUZZ_TARGET({"am_user_csv",
                     [](const QByteArray& b) {
                         const auto rows = modAMSigma::ParseUserCsv(b);
                         (void)modAMSigma::BearingsText(modAMSigma::BearingsLeftToMap(rows));
                         (void)modAMSigma::MergeUserRadials(modAMSigma::ConstantRadials(8), rows);
                     },
                     CsvSeeds, 2000});

ORBALYX_FUZZ_TARGET({"am_contour_file",
                     [](const QByteArray& b) { (void)DecodeAMContourFile(b); },
                     ContourSeeds, 2000});
