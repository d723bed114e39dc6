// The four-tower array the AM station creator's tests type into its tower
// table, and the figures of its pattern worked by hand.
//
// The hand figures are 47 CFR 73.150(b)(1): E(az) = K |sum F_i f_i
// exp(j(phase_i + S_i cos(az - O_i)))|, f_i the typical tower factor of
// 73.160(b)(1); K set so that the nominal power less a 1 ohm loss at each
// tower (base current for 90 degrees and below, loop current above,
// I = E / (60 (1 - cos G)), 60 standing for eta0 / 2 pi) fills the
// hemisphere's RMS (the elevation sum at 0.5 degree steps, 3600 azimuths an
// elevation); Erss = K sqrt(sum F^2), Q = max(0.025 Erss, 10 sqrt(P)), the
// standard field 1.05 sqrt(E^2 + Q^2). Worked with a short script of those
// formulas alone, for 5 kW: K 412.9837, Erss 618.4422, Q 22.3607.
#pragma once

#include "components/am/station/frmTower.h"

#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

namespace fourtowers {

inline constexpr double kPowerKw = 5;
// The theoretical pattern's RMS in the horizontal plane at 5 kW (mV/m at
// 1 km), over the 72 azimuths, and the standard pattern's.
inline constexpr double kRmsTheo = 705.3647;
inline constexpr double kRmsStd = 741.0049;
// The fields at 0 and 125 degrees: theoretical, standard.
inline constexpr double kTheo0 = 235.5715, kTheo125 = 734.2790;
inline constexpr double kStd0 = 248.4619, kStd125 = 771.3504;

// The towers typed cell by cell, as the user does, into a table that already
// holds the two towers DA makes; "Add" makes the third and the fourth.
inline void TypeTowers(amstation::frmTower& t)
{
    struct Tower {
        const char *height, *ratio, *phase, *spacing, *orientation;
    };
    const Tower towers[] = {{"90", "1", "0", "0", "0"},
                            {"85", "0.85", "105", "90", "35"},
                            {"95", "0.6", "-80", "120", "170"},
                            {"100", "0.4", "30", "75", "290"}};
    using amstation::frmTower;
    for (int row = 1; row <= 4; ++row) {
        if (row > t.Rows())
            t.cmdAddTower_Click();
        const Tower& tw = towers[row - 1];
        const struct {
            int col;
            std::size_t editor;
            const char* text;
        } cells[] = {{frmTower::E_height, 0, tw.height},
                     {frmTower::FieldRatio, 4, tw.ratio},
                     {frmTower::Phase, 3, tw.phase},
                     {frmTower::Spacing, 2, tw.spacing},
                     {frmTower::Orientation, 1, tw.orientation}};
        for (const auto& c : cells) {
            ASSERT_TRUE(t.GridTower_RequestEdit(row, c.col)) << row << " " << c.col;
            t.NewTower[c.editor]->setText(QString::fromLatin1(c.text));
            t.EndEdit();
        }
    }
    ASSERT_EQ(t.Rows(), 4);
}

}  // namespace fourtowers
