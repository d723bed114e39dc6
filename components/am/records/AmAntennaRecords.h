// The records that carry an AM antenna system between the AM engines and the
// programs that use them: one tower of an array, one augmentation of a
// directional pattern, and the antenna-system row they belong to.
//
// Every field is a variant, a number or a text as the writer stored it (the
// AM station database fills them column by column, so the tower type may
// arrive as 2 or as "2"). The engines convert fields as they read them and
// refuse a field that is null or not a number.
//
// Lists are plain vectors: tower 1 of an array is element 0 of its list, and
// an array without towers is an empty list.
#pragma once

#include <QVariant>

#include <vector>

// One tower. Heights, spacings and the formula parameters that a tower type
// reads as angles are in electrical degrees (360 = one wavelength).
struct AmTower_Type {
    QVariant elec_hgt_deg;          // electrical height
    QVariant field_ratio;           // relative field of the tower
    QVariant orientation_deg;       // orientation of its position, degrees
    QVariant phasing_deg;           // electrical phase of its current, degrees
    QVariant spacing_deg;           // spacing of its position, electrical degrees
    QVariant top_loaded_switch;     // tower type code 0 to 11
    QVariant topload_a;             // formula parameters A to D
    QVariant topload_b;
    QVariant topload_c;
    QVariant topload_d;
    QVariant tower_num;             // tower number, printed by the RMS study
    QVariant tower_ref_switch;      // 0: position from the array's reference point; else from the previous tower
    QVariant topload_apparent_hgt;  // carried only
};

// One augmentation of a standard pattern (47 CFR 73.150(b)(2)).
struct AmAug_Type {
    QVariant azimuth_deg;    // central azimuth, degrees
    QVariant radiation_aug;  // field wanted at the central azimuth, mV/m at 1 km
    QVariant span_deg;       // full width of the augmented sector, degrees
};

using AmTowerList = std::vector<AmTower_Type>;
using AmAugList = std::vector<AmAug_Type>;

// One row of am_ant_sys, as the NIF station selection copies it.
struct AmAntSys_Type {
    QVariant ant_mode;
    QVariant ant_sys_id;
    QVariant application_id;
    QVariant aug_count;
    QVariant bad_data_switch;
    QVariant domestic_pattern;
    QVariant dummy_data_switch;
    QVariant hours_operation;
    QVariant dLat;
    QVariant dLon;
    QVariant q_Factor;
    QVariant q_factor_custom_ind;
    QVariant Power;
    QVariant rms_Augmented;
    QVariant tower_count;
    QVariant am_dom_status;
    QVariant ant_dir_ind;
    QVariant grandfathered_ind;
    QVariant specified_hrs_range;
    QVariant rms_Standard;
    QVariant rms_Theoretical;
};
