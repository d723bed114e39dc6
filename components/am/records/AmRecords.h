// The AM station records shared by the AM engines, the AM side of the main
// program and the station file codec: facility, antenna system, towers and
// pattern augmentations, each field a variant that carries a database column
// exactly as it was read (empty, null, a number of its column's type, or a
// text), and the computed horizontal pattern of an antenna system.
//
// The fields stand in a fixed order (Fields() gives them by position); the
// station file and the job database read and write them in that order.
#pragma once

#include "platform/tools/Range.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The carriers of the AM broadcast band, 530 to 1700 kHz in whole kHz
// (47 CFR 73.14), as the AM engines take a station's frequency: the
// windows' frequency boxes are declared with it, the contour engine refuses
// another and the station creator's check holds its 10 kHz raster within it.
inline constexpr valuerange::Range kAmBand_kHz{530, 1700, false, true};
// A station's power (kW) an AM pattern is computed from: above 0, up to
// 1000 kW, past the largest AM transmitter of the Americas. The pattern
// computation and the station creator's check refuse another; the editor's
// and the creator's power boxes are declared with it.
inline constexpr valuerange::Range kAmPower_kW{0, 1000, true};

struct AmVariant {
    enum Kind : std::uint16_t {
        Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Currency = 6, Date = 7,
        String = 8, Boolean = 11, Byte = 17
    };
    std::uint16_t vt = Empty;
    std::int64_t i = 0;   // Integer, Long, Boolean, Byte, Currency (raw 1/10000 units)
    double d = 0;         // Single, Double, Date
    QByteArray s;         // String, single-byte characters

    static AmVariant FromInt16(std::int16_t v);
    static AmVariant FromInt32(std::int32_t v);
    static AmVariant FromSingle(float v);
    static AmVariant FromDouble(double v);
    static AmVariant FromText(const QString& v);
    static AmVariant FromBool(bool v);
    static AmVariant MakeNull();

    // The value as a 16-bit whole number (counts); throws for Empty-free kinds
    // that hold no number (Null, a text that is not a number).
    std::int16_t ToInt16() const;
    double ToDouble() const;
    QString ToText() const;

    bool operator==(const AmVariant&) const = default;
};

struct AmFacility_Type {
    AmVariant comm_city, comm_state, fac_callsign, fac_city, fac_country, fac_frequency, fac_state, facility_id,
        fac_status;
    std::array<AmVariant*, 9> Fields();
    std::array<const AmVariant*, 9> Fields() const;
    bool operator==(const AmFacility_Type&) const = default;
};

struct AmAntSys_Type {
    AmVariant ant_mode, ant_sys_id, application_id, aug_count, bad_data_switch, domestic_pattern, dummy_data_switch,
        reserved_7, reserved_8, reserved_9,  // belong to no column; loading a station leaves them as they were
        hours_operation, dLat, dLon, q_Factor, q_factor_custom_ind, Power, rms_Augmented, tower_count, am_dom_status,
        ant_dir_ind, grandfathered_ind, specified_hrs_range, rms_Standard, rms_Theoretical;
    std::array<AmVariant*, 24> Fields();
    std::array<const AmVariant*, 24> Fields() const;
    bool operator==(const AmAntSys_Type&) const = default;
};

struct AmAug_Type {
    AmVariant azimuth_deg, radiation_aug, span_deg;
    std::array<AmVariant*, 3> Fields();
    std::array<const AmVariant*, 3> Fields() const;
    bool operator==(const AmAug_Type&) const = default;
};

struct AmTower_Type {
    AmVariant elec_hgt_deg, field_ratio, orientation_deg, phasing_deg, spacing_deg, top_loaded_switch, topload_a,
        topload_b, topload_c, topload_d, tower_num, tower_ref_switch, topload_apparent_hgt;
    std::array<AmVariant*, 13> Fields();
    std::array<const AmVariant*, 13> Fields() const;
    bool operator==(const AmTower_Type&) const = default;
};

// Tower i and augmentation i are element i - 1; a station without towers or
// augmentations holds an empty list (the count fields say how many there are).
using AmTowerArray = std::vector<AmTower_Type>;

// Whether a record field holds no value: null, empty, or a text of blanks.
// This is the one null reading of the AM tower fields that every engine and
// window asks; what "no value" means is the field's own: a tower without
// top-loading data has no top-loading (topload_a ... topload_d read 0), a
// reference switch without a value measures from the reference tower, and the
// first tower without a spacing or orientation stands at the array's origin.
bool AmIsAbsent(const AmVariant& value);
using AmAugArray = std::vector<AmAug_Type>;

// Whether a field meant to hold a number holds something else: a number that
// is no number (NaN, an infinity) or a text that does not read as one. A field
// with no value (AmIsAbsent) is not such a field.
bool AmHoldsNoNumber(const AmVariant& value);
// Why augmentation `number` (1 for the first) is no augmentation: the cos^2
// taper of 47 CFR 73.150(b)(2) spreads it over its span, so a span of 0 degrees
// or less, or one that is no number, spreads it over nothing. Empty when its
// span is above 0.
QString AmAugmentationFault(const AmAug_Type& aug, int number);

// The horizontal pattern of an antenna system at the 72 azimuths 0, 5, ..., 355
// degrees (element i is azimuth 5 i): theoretical (ET), standard (EO) and
// augmented (EA) field in mV/m at 1 km, with the pattern's root-sum-square
// field, Q and multiplying constant K.
struct AmPattern_Type {
    static constexpr int kAzimuths = 72;
    double Erss = 0;
    double Q0 = 0;
    double K = 0;
    std::array<double, kAzimuths> Az{};
    std::array<double, kAzimuths> ET{};
    std::array<double, kAzimuths> EO{};
    std::array<double, kAzimuths> EA{};

    // Az filled with 0, 5, ..., 355.
    static AmPattern_Type WithAzimuths();
};
