// How the FM and TV contour editors and multiple edits read their number
// boxes, and how a multiple edit knows which of its text boxes the user
// edited: a text typed and given back to what the box showed is no edit.
#pragma once

#include "app/contours/manager/ContourCompanion.h"
#include "app/core/windows/NumberBox.h"
#include "app/terrain/modPropagation.h"

#include <QLineEdit>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace companion {

// A number box and where its value goes.
struct BoxInto {
    QLineEdit* box;   // nullptr: left out
    double* into;
};
// Each box read through its one refusal, in the order given: false at the
// first one refused (told by its name), with nothing written; else every
// value written to its place.
bool ReadEach(std::initializer_list<BoxInto> reads);

// The text boxes of a multiple edit (ID, description, ERP, level,
// rotation) against what the form showed of its sample. Switch i of the
// window is the one of the group box i belongs to (0, 1, 2, 4, 7).
class MultiEditBoxes {
public:
    explicit MultiEditBoxes(MultiEditFields& fields) : f_(fields) {}
    // The boxes declared as they are read: ERP in `erpKw`, the rotation in
    // whole degrees, the level in its unit (`mV` for mV/m).
    void Declare(const numberbox::Range& erpKw, bool mV);
    void DeclareLevel(bool mV);
    // The texts the boxes show now are the sample's: none typed into.
    void Shown();
    // The level shown again, in the other unit.
    void LevelShown();
    // The user changed the text of switch `sw`'s box: a text other than the
    // one shown ticks the switch; the text shown, given back, puts the
    // switch back where it stood before the typing.
    void Typed(int sw);
    // The switch set by another edit of its group, or by the user's hand:
    // the box's text no longer decides it.
    void Settled(int sw) { before_[static_cast<std::size_t>(sw)].reset(); }
    // The ERP, level and rotation read where Apply writes them (ticked) or
    // where they show a text the user typed: false when one is refused;
    // else what was read goes into `to` (the level in dB(uV/m), typed in
    // mV/m where `mV`) with its switch ticked.
    template <class Record>
    bool ReadNumbers(Record& to, bool mV);

private:
    QLineEdit* BoxOf(int sw) const;
    bool Wanted(int sw) const;

    MultiEditFields& f_;
    std::array<QString, 8> shown_{};
    // Where a box shows a text typed: its switch before the typing.
    std::array<std::optional<bool>, 8> before_{};
};

template <class Record>
bool MultiEditBoxes::ReadNumbers(Record& to, bool mV)
{
    double erp = 0, level = 0, rotation = 0;
    QLineEdit* erpBox = Wanted(2) ? f_.tbxERP : nullptr;
    QLineEdit* levelBox = Wanted(4) ? f_.tbxdBu : nullptr;
    QLineEdit* rotationBox = Wanted(7) ? f_.tbxRotation : nullptr;
    if (!ReadEach({{erpBox, &erp}, {levelBox, &level}, {rotationBox, &rotation}}))
        return false;
    if (erpBox)
        to.mERP = static_cast<float>(erp);
    if (levelBox)
        to.dBu = mV ? modPropagation::mV_to_dB(static_cast<float>(level)) : static_cast<float>(level);
    if (rotationBox)
        to.ant_rot = static_cast<std::int16_t>(rotation);
    for (const auto& [box, sw] : {std::pair{erpBox, 2}, std::pair{levelBox, 4}, std::pair{rotationBox, 7}})
        if (box) {
            f_.Checked[static_cast<std::size_t>(sw)]->setChecked(true);
            Settled(sw);
        }
    return true;
}

}  // namespace companion
