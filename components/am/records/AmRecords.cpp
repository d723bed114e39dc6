#include "components/am/records/AmRecords.h"

#include <cmath>
#include <stdexcept>

AmVariant AmVariant::FromInt16(std::int16_t v) { AmVariant r; r.vt = Integer; r.i = v; return r; }
AmVariant AmVariant::FromInt32(std::int32_t v) { AmVariant r; r.vt = Long; r.i = v; return r; }
AmVariant AmVariant::FromSingle(float v) { AmVariant r; r.vt = Single; r.d = v; return r; }
AmVariant AmVariant::FromDouble(double v) { AmVariant r; r.vt = Double; r.d = v; return r; }
AmVariant AmVariant::FromText(const QString& v) { AmVariant r; r.vt = String; r.s = v.toLatin1(); return r; }
AmVariant AmVariant::FromBool(bool v) { AmVariant r; r.vt = Boolean; r.i = v ? -1 : 0; return r; }
AmVariant AmVariant::MakeNull() { AmVariant r; r.vt = Null; return r; }

bool AmIsAbsent(const AmVariant& v)
{
    return v.vt == AmVariant::Empty || v.vt == AmVariant::Null || (v.vt == AmVariant::String && v.s.trimmed().isEmpty());
}

bool AmHoldsNoNumber(const AmVariant& v)
{
    switch (v.vt) {
    case AmVariant::Single:
    case AmVariant::Double:
    case AmVariant::Date:
        return !std::isfinite(v.d);
    case AmVariant::String: {
        if (AmIsAbsent(v))
            return false;
        bool ok = false;
        const double d = QString::fromLatin1(v.s).trimmed().toDouble(&ok);
        return !ok || !std::isfinite(d);
    }
    default:
        return false;
    }
}

QString AmAugmentationFault(const AmAug_Type& aug, int number)
{
    if (!AmHoldsNoNumber(aug.span_deg) && !AmIsAbsent(aug.span_deg) && aug.span_deg.ToDouble() > 0)
        return QString();
    const QString span = AmIsAbsent(aug.span_deg) ? QStringLiteral("no span")
                                                  : QStringLiteral("a span of %1 degrees").arg(aug.span_deg.ToText());
    return QStringLiteral("Augmentation %1 (azimuth %2 degrees) has %3: an augmentation needs a span above 0 degrees.")
        .arg(number)
        .arg(aug.azimuth_deg.ToText(), span);
}

double AmVariant::ToDouble() const
{
    switch (vt) {
    case Empty:
        return 0;
    case Integer: case Long: case Boolean: case Byte:
        return static_cast<double>(i);
    case Currency:
        // A raw 12500 gives 1.25.
        return static_cast<double>(i) / 10000.0;
    case Single: case Double: case Date:
        return d;
    case String: {
        bool ok = false;
        const double v = QString::fromLatin1(s).trimmed().toDouble(&ok);
        // Blank text throws here too, although an Empty value reads as 0.
        if (!ok)
            throw std::invalid_argument("Type mismatch");
        return v;
    }
    default:
        throw std::invalid_argument("Invalid use of Null");
    }
}

std::int16_t AmVariant::ToInt16() const
{
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
    // and throws.
    const double v = std::nearbyint(ToDouble());  // half to even, as the counts were stored
    if (v < -32768.0 || v > 32767.0)
        throw std::overflow_error("Overflow");
    return static_cast<std::int16_t>(v);
}

QString AmVariant::ToText() const
{
    switch (vt) {
    case Empty: case Null:
        return QString();
    case String:
        return QString::fromLatin1(s);
    case Boolean:
        return i ? QStringLiteral("True") : QStringLiteral("False");
    case Single:
        // Six significant digits, so a Single of 0.1 prints as "0.1" and not with the digits that
        // widening to double brings in.
        return QString::number(static_cast<float>(d));
    default:
        return QString::number(ToDouble(), 'g', 15);
    }
}

// One list yields both overloads, which keeps their order identical. N must match the list: a
// shorter list still compiles and leaves null pointers at the end.
#define AM_FIELDS(Type, N, ...)                                                                \
    std::array<AmVariant*, N> Type::Fields() { return {__VA_ARGS__}; }                         \
    std::array<const AmVariant*, N> Type::Fields() const { return {__VA_ARGS__}; }

AM_FIELDS(AmFacility_Type, 9, &comm_city, &comm_state, &fac_callsign, &fac_city, &fac_country, &fac_frequency,
          &fac_state, &facility_id, &fac_status)
AM_FIELDS(AmAntSys_Type, 24, &ant_mode, &ant_sys_id, &application_id, &aug_count, &bad_data_switch,
          &domestic_pattern, &dummy_data_switch, &reserved_7, &reserved_8, &reserved_9, &hours_operation, &dLat, &dLon,
          &q_Factor, &q_factor_custom_ind, &Power, &rms_Augmented, &tower_count, &am_dom_status, &ant_dir_ind,
          &grandfathered_ind, &specified_hrs_range, &rms_Standard, &rms_Theoretical)
AM_FIELDS(AmAug_Type, 3, &azimuth_deg, &radiation_aug, &span_deg)
AM_FIELDS(AmTower_Type, 13, &elec_hgt_deg, &field_ratio, &orientation_deg, &phasing_deg, &spacing_deg,
          &top_loaded_switch, &topload_a, &topload_b, &topload_c, &topload_d, &tower_num, &tower_ref_switch,
          &topload_apparent_hgt)
#undef AM_FIELDS

AmPattern_Type AmPattern_Type::WithAzimuths()
{
    AmPattern_Type p;
    for (int i = 0; i < kAzimuths; ++i)
        p.Az[static_cast<std::size_t>(i)] = 5.0 * i;
    return p;
}
