// Fixed-layout record files: separation tables and AM station files.
#include "FuzzTarget.h"

#include "app/allocation/SepTables.h"
#include "app/allocation/StationRecords.h"
#include "app/allocation/modLPFMGrid.h"
#include "app/core/BasicVal.h"
#include "app/jobs/modAMStationFile.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace {

// Encodes tables with the program's own writer, so each seed fits its layout and mutation starts
// from a file the decoder can follow.
std::vector<QByteArray> SepSeeds()
{
    std::vector<QByteArray> out;
    for (const auto& layout : {minsep::kReadFiles[0], minsep::kReadFiles[4], minsep::kReadFiles[5]}) {
        minsep::Table table(static_cast<std::size_t>(layout.entries));
        // The values step by 37 and wrap at 300: entry 8 gets 296 and entry 9 gets 33. As 37 and
        // 300 share no factor, neighbours differ and the pattern repeats only after 300 entries;
        // all fit 16 bits.
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<std::int16_t>((i * 37) % 300);
        const auto bytes = minsep::EncodeSepFile(layout, table);
        out.emplace_back(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    return out;
}

std::vector<QByteArray> StationSeeds()
{
    std::vector<QByteArray> out;
    AmFacility_Type fac;
    AmAntSys_Type sta;
    AmTowerArray twrs;
    AmAugArray augs;
    modAMStationFile::InitNewAMFac(fac);
    modAMStationFile::InitNewAMAnt(sta, twrs, augs);
    // The first seed is a station just as the two Init calls leave it. The same variables are then
    // changed for the second one, so it must be encoded before that.
    out.push_back(modAMStationFile::EncodeStation(fac, sta, twrs, augs, QStringLiteral("/jobs/x.amsd")));
    // A directional station: two towers and an augmentation.
    twrs.resize(2);
    // Towers are numbered from 1 and the array from 0, so index 1 is tower 2.
    twrs[1].tower_num = AmVariant::FromInt16(2);
    twrs[1].field_ratio = AmVariant::FromDouble(0.8);
    twrs[1].spacing_deg = AmVariant::FromDouble(90.0);
    augs.resize(1);
    augs[0].azimuth_deg = AmVariant::FromDouble(45.0);
    // The counts are fields of their own, which resizing the arrays does not touch. They are set
    // by hand to match the two towers and one augmentation above.
    sta.tower_count = AmVariant::FromInt16(2);
    sta.aug_count = AmVariant::FromInt16(1);
    fac.fac_callsign = AmVariant::FromText(QStringLiteral("WABC"));
    out.push_back(modAMStationFile::EncodeStation(fac, sta, twrs, augs, QStringLiteral("/jobs/wabc.amsd")));
    return out;
}

}  // namespace

ORBALYX_FUZZ_TARGET({"septables",
                     [](const QByteArray& b) {
                         const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
                         // Each input is tried against all the layouts, so a file that fits one of
                         // them is also given to the others as one of the wrong shape.
                         for (const auto& layout : minsep::kReadFiles)
                             (void)minsep::DecodeSepFile(layout, std::span<const std::uint8_t>(p, b.size()));
                     },
                     SepSeeds, 20000});

ORBALYX_FUZZ_TARGET({"amstation",
                     [](const QByteArray& b) {
                         // The four results are new for each input, so values from an earlier
                         // decoding cannot show through when this one stops half way.
                         AmFacility_Type fac;
                         AmAntSys_Type sta;
                         AmTowerArray twrs;
                         AmAugArray augs;
                         (void)modAMStationFile::DecodeStation(b, fac, sta, twrs, augs);
                     },
                     StationSeeds, 20000});

// The LPFM radio market list ("number|number|name|d-m-s|d-m-s|text" lines),
// each number field read whole.
ORBALYX_FUZZ_TARGET({"lpfmmarkets",
                     [](const QByteArray& b) {
                         // The reference point, 40.0 and -96.0, lies near the two cities of the
                         // first seed.
                         const auto list = modLPFMGrid::InitArbitron(
                             fuzz::ScratchFile(QStringLiteral("LPFM_Official_Coordinates.csv"), b), 40.0, -96.0);
                         (void)list;
                         (void)Val(QString::fromLatin1(b));
                     },
                     [] {
                         // The second seed tries odd number fields: a BASIC hexadecimal number, an
                         // exponent between spaces, one-digit coordinates and an empty last field.
                         return std::vector<QByteArray>{
                             QByteArrayLiteral("41|41|Lincoln|40-48-00|96-42-00|x\n77|77|Omaha|41-15-00|95-56-00|x\n"),
                             QByteArrayLiteral("&HFFFF| 1e3 |A|1-2-3|4-5-6|\n")};
                     },
                     5000});

// A numeric field of a stored station row (a job file's work table, a station database) as text
// or bytes, and an AM list's number text in two locales' patterns: a number read is finite.
ORBALYX_FUZZ_TARGET({"stationrowfields",
                     [](const QByteArray& b) {
                         // Bytes that are not valid UTF-8 become replacement characters here, so
                         // the raw array is passed separately below to keep them as they came.
                         const QString text = QString::fromUtf8(b);
                         // A field refused as a number is a fine result. The failure is one that
                         // is accepted and yet infinite or not a number.
                         const auto finite = [](const textnumber::Reading& r) {
                             if (r.ok() && !std::isfinite(r.value))
                                 throw std::logic_error("a field read as a number that is not finite");
                         };
                         finite(stationlist::FieldNumber(QVariant(text)));
                         finite(stationlist::FieldNumber(QVariant(b)));
                         // A default-made QLocale takes the present default, which is kept here
                         // because the loop changes it for the whole process.
                         const QLocale before;
                         // The two locales swap the signs: 1,950.12 in the first is written
                         // 1.950,12 in the second, so the same text is read under opposite rules.
                         for (const QLocale& l : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
                             QLocale::setDefault(l);
                             finite(stationlist::HashNumberReading(text));
                         }
                         QLocale::setDefault(before);
                     },
                     [] {
                         // Both ways of grouping, a sign after a space, a unit behind the number,
                         // an exponent too large for a double, a trailing point and a missing
                         // leading digit.
                         return std::vector<QByteArray>{"1,950.12", "1.950,12", " +95", "612.5 mV/m", "1e400", "-1,234,567.", ".5"};
                     },
                     4000});
