/*
 * Reads number boxes all-or-nothing and tracks which boxes of a multiple edit differ from the text
 * last shown. Shown and LevelShown store that text, and Typed and Wanted compare against it, so
 * they must run after the boxes are filled. ReadNumbers hands ReadEach the boxes Wanted accepts
 * and null for the rest.
 */
#include "app/contours/manager/EditBoxes.h"

#include "app/contours/FMContourInfo.h"

#include <QCheckBox>

#include <vector>

namespace companion {

namespace {

// A level of 0 to 150 dB(uV/m), in mV/m the same span; a rotation in whole degrees.
constexpr numberbox::Range kLevelDbu = kContourField_dBu;
constexpr numberbox::Range kLevelMvm = kContourField_mVm;
constexpr numberbox::Range kRotation{0, 359, false, true};

}  // namespace

bool ReadEach(std::initializer_list<BoxInto> reads)
{
    // Every box read before any value is taken, so a refused box stores nothing.
    std::vector<double> values;
    for (const BoxInto& r : reads) {
        if (!r.box)
            continue;
        const auto v = numberbox::Read(r.box);
        if (!v)
            return false;
        values.push_back(*v);
    }
    auto next = values.begin();
    // Skips the same null boxes as the first pass, keeping values in step: for A, null, C the
    // second value goes to C.
    for (const BoxInto& r : reads)
        if (r.box)
            *r.into = *next++;
    return true;
}

void MultiEditBoxes::Declare(const numberbox::Range& erpKw, bool mV)
{
    numberbox::Declare(f_.tbxERP, QStringLiteral("ERP (kW)"), erpKw);
    numberbox::Declare(f_.tbxRotation, QStringLiteral("Rotation"), kRotation);
    DeclareLevel(mV);
}

void MultiEditBoxes::DeclareLevel(bool mV)
{
    numberbox::Declare(f_.tbxdBu, mV ? QStringLiteral("Signal Level (mV/m)") : QStringLiteral("Signal Level dB(uV)"),
                       mV ? kLevelMvm : kLevelDbu);
}

QLineEdit* MultiEditBoxes::BoxOf(int sw) const
{
    // Switches 3, 5 and 6 give null, which Typed and Wanted would dereference.
    switch (sw) {
    case 0: return f_.tbxID;
    case 1: return f_.tbxAdj;
    case 2: return f_.tbxERP;
    case 4: return f_.tbxdBu;
    case 7: return f_.tbxRotation;
    default: return nullptr;
    }
}

void MultiEditBoxes::Shown()
{
    for (int sw = 0; sw < 8; ++sw)
        if (const QLineEdit* box = BoxOf(sw)) {
            shown_[static_cast<std::size_t>(sw)] = box->text();
            Settled(sw);
        }
}

void MultiEditBoxes::LevelShown()
{
    // Otherwise the level in its new unit would count as typed.
    shown_[4] = f_.tbxdBu->text();
    Settled(4);
}

void MultiEditBoxes::Typed(int sw)
{
    const auto i = static_cast<std::size_t>(sw);
    QCheckBox* tick = f_.Checked[i];
    if (BoxOf(sw)->text() == shown_[i]) {
        if (before_[i])
            tick->setChecked(*before_[i]);
        before_[i].reset();
        return;
    }
    // Saved at the first differing text only: from unticked, typing 5 then 50 keeps false, so
    // restoring the shown text unticks it.
    if (!before_[i])
        before_[i] = tick->isChecked();
    tick->setChecked(true);
}

bool MultiEditBoxes::Wanted(int sw) const
{
    // A text it cannot take is refused, never dropped unticked.
    const QLineEdit* box = BoxOf(sw);
    // A disabled box is left out even when ticked.
    return box->isEnabled() && (f_.Checked[static_cast<std::size_t>(sw)]->isChecked() ||
                                box->text() != shown_[static_cast<std::size_t>(sw)]);
}

}  // namespace companion
