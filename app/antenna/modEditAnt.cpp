/*
 * Edits a 360-degree antenna pattern held twice, as relative field and as dB, and keeps the two in
 * step. An edit sets one azimuth in both forms, limits the slope in dB, interpolates in field,
 * limits again if needed and then stores an undo level. EnforceFCC and MakeEnvelope work on the dB
 * values and rewrite the fields from them; Smooth works on the fields and rewrites the dB values.
 * Level 0 of PatternField is the working pattern, and the higher levels are the undo history.
 */
#include "app/antenna/modEditAnt.h"

#include <algorithm>
#include <cmath>

namespace editant {

double LOG10dB(double field)
{
    // Zero fields become -19980 dB: two of them compare as equal, while a zero beside a real field
    // is a huge step.
    return field > 0 ? 20.0 * std::log10(field) : -999.0 * 20.0;
}

float FieldToDb(float field)
{
    return field > 0 ? static_cast<float>(20.0 * std::log10(double(field))) : kFccFloorDb;
}

float DbToField(float dB)
{
    return static_cast<float>(std::pow(10.0, double(dB) / 20.0));
}

bool PassFCC(std::span<const float> lPat, bool isField)
{
    if (lPat.size() < 360)
        return false;
    std::array<double, 360> d{};
    for (int i = 0; i < 360; ++i)
        d[i] = isField ? LOG10dB(lPat[i]) : lPat[i];
    // A field stored in single precision for exactly -2 dB reads back a
    // ten-millionth of a dB off: the test allows that much, no more.
    constexpr double kRoundOff_dB = 1e-5;
    for (int i = 0; i < 360; ++i) {
        // Looks 10 degrees back round the circle, so azimuth 0 is compared with 350.
        const int j = (i + 350) % 360;
        if (std::abs(d[i] - d[j]) > kFccDbPer10Deg + kRoundOff_dB)
            return false;
    }
    return true;
}

PatternModel::PatternModel()
{
    for (Pattern& p : PatternField)
        p.fill(1.0f);
    PatternDB.fill(0.0f);
}

void PatternModel::Load(const Pattern& field)
{
    // No undo level is stored here, so UnDo can come back to the loaded pattern only if StoreUnDo
    // is called after it.
    PatternField[0] = field;
    refreshDb();
}

int PatternModel::AzimuthOf(int index) const
{
    // A group starting at 350 with steps of 5 puts index 4 at 370, which wraps to 10.
    int a = GroupStart + DegStep * index;
    a %= 360;
    if (a < 0)
        a += 360;
    return a;
}

void PatternModel::refreshDb()
{
    for (int a = 0; a < 360; ++a)
        PatternDB[a] = FieldToDb(PatternField[0][a]);
}

void PatternModel::fieldsFromDb()
{
    // A field of 0 does not survive the trip through dB: it comes back as the small positive field
    // of the floor.
    for (int a = 0; a < 360; ++a)
        PatternField[0][a] = DbToField(PatternDB[a]);
}

void PatternModel::TypeField(int index, double field)
{
    valuerange::Require(kRelativeField, field, QStringLiteral("The relative field"));
    const int a = AzimuthOf(index);
    const float v = static_cast<float>(field);
    PatternField[0][a] = v;
    // Both forms are set by hand because EnforceFCC and Smooth return at once when their options
    // are off. The logarithm needs a field above 0.
    PatternDB[a] = static_cast<float>(20.0 * std::log10(double(v)));
    EnforceFCC(a);
    Smooth();
    // Straight lines in field between control azimuths can step a little
    // more than the limit at their low end: hold the rule once more.
    if (DegStep > 1)
        EnforceFCC(a);
    StoreUnDo();
}

void PatternModel::TypeDb(int index, double dB)
{
    valuerange::Require(kRelativeFieldDb, dB, QStringLiteral("The relative field (dB)"));
    const int a = AzimuthOf(index);
    const float v = static_cast<float>(dB);
    PatternDB[a] = v;
    PatternField[0][a] = DbToField(v);
    EnforceFCC(a);
    Smooth();
    // Straight lines in field between control azimuths can step a little
    // more than the limit at their low end: hold the rule once more.
    if (DegStep > 1)
        EnforceFCC(a);
    StoreUnDo();
}

void PatternModel::Smooth()
{
    if (!limits.AutoSmooth)
        return;
    Pattern& f = PatternField[0];
    const int s = DegStep;
    if (s > 1) {
        // The fixed points are the multiples of DegStep counted from 0; everything between them is
        // overwritten. An edited azimuth therefore survives only if it is such a multiple. With a
        // step of 10 and fields 1.0 at 0 and 0.8 at 10, azimuth 5 becomes 0.9.
        for (int v = 0; v <= 360 - s; v += s) {
            // The last stretch runs to azimuth 0, closing the circle.
            const int n = (v + s) % 360;
            const float slope = (f[n] - f[v]) / float(s);
            float acc = slope;
            for (int k = 1; k < s; ++k) {
                f[v + k] = acc + f[v];
                acc += slope;
            }
        }
    }
    refreshDb();
}

float PatternModel::recalcRMS() const
{
    double sum = 0.0;
    for (float v : PatternField[0])
        sum += double(v) * v;
    return static_cast<float>(std::sqrt(sum / 360.0));
}

std::optional<valuerange::Range> OrderedGain(double minGain, double maxGain)
{
    if (!std::isfinite(minGain) || !std::isfinite(maxGain) || minGain > maxGain)
        return std::nullopt;
    return valuerange::Range(minGain, maxGain);
}

void PatternModel::EnforceFCC(int az0)
{
    if (!limits.ForceFCC)
        return;
    az0 = ((az0 % 360) + 360) % 360;
    const float delta = limits.AntGainDelta;
    Pattern& db = PatternDB;
    const auto least = static_cast<float>(limits.AntGain_dB.least), most = static_cast<float>(limits.AntGain_dB.most);
    // The sweeps below never visit az0, so the edited value stands and its neighbours give way.
    db[az0] = std::clamp(db[az0], least, most);
    // One pass pulls degree k within delta of its neighbour p (already
    // corrected in the same pass), so a change spreads outward.
    auto pull = [&](int k, int p) {
        const double up = double(delta) + db[p];
        const double down = double(db[p]) - delta;
        // Compared in single precision, as stored. Otherwise rounding could make an already
        // corrected value look too high again and keep the rounds going.
        if (static_cast<float>(up) < db[k]) {
            // With a delta of 0.2 and az0 at -1 dB among zeros, the neighbours become -0.8, -0.6,
            // -0.4 and -0.2, and the fifth degree stays at 0.
            db[k] = std::min(static_cast<float>(up), most);
            return true;
        }
        if (static_cast<float>(down) > db[k]) {
            db[k] = std::max(static_cast<float>(down), least);
            return true;
        }
        return false;
    };
    // Both ways round the whole circle, repeated until a round changes
    // nothing: then no 1-degree step exceeds delta anywhere.
    for (int round = 0; round < 1000; ++round) {
        bool changed = false;
        for (int i = 1; i < 360; ++i) {
            const int k = (az0 + i) % 360;
            changed |= pull(k, (k + 359) % 360);
        }
        for (int i = 1; i < 360; ++i) {
            const int k = (az0 - i + 360) % 360;
            changed |= pull(k, (k + 1) % 360);
        }
        if (!changed)
            break;
    }
    fieldsFromDb();
}

void PatternModel::MakeEnvelope()
{
    // Ten steps each below 0.199 dB add up to less than 1.99 dB over 10 degrees.
    constexpr float kStep = 0.199f;
    Pattern& d = PatternDB;
    // The floor also keeps the loop finite: adding 0.001 to minus infinity would change nothing.
    for (float& v : d)
        v = std::max(v, kFccFloorDb);
    // The sweeps cap azimuths 0 to 358 only. Azimuth 359 is capped once here and cannot pass 0
    // later, since only the lower of two values is raised, and by far less than their gap.
    if (d[359] > 0)
        d[359] = 0;
    // Lifts the lower of two neighbours by 0.001 dB and leaves the higher alone, so nulls are
    // filled in and peaks are not cut. The return value asks for another sweep.
    auto raise = [&](int a, int b) {
        if (static_cast<float>(std::abs(double(d[a]) - d[b])) >= kStep) {
            if (d[a] < d[b])
                d[a] = static_cast<float>(double(d[a]) + 0.001);
            else if (d[b] < d[a])
                d[b] = static_cast<float>(double(d[b]) + 0.001);
            return true;
        }
        return false;
    };
    bool raised = true;
    while (raised) {
        raised = false;
        for (int i = 0; i <= 358; ++i) {
            raised |= raise(i, i + 1);
            if (d[i] > 0)
                d[i] = 0;
        }
        if (raise(0, 359)) {
            raised = true;
            if (d[0] > 0)
                d[0] = 0;
        }
        for (int i = 358; i >= 1; --i) {
            raised |= raise(i, i + 1);
            if (d[i] > 0)
                d[i] = 0;
        }
        if (raise(0, 359)) {
            raised = true;
            if (d[0] > 0)
                d[0] = 0;
        }
    }
    fieldsFromDb();
}

void PatternModel::ResetAll()
{
    PatternField[0].fill(1.0f);
    PatternDB.fill(0.0f);
    StoreUnDo();
}

void PatternModel::StoreUnDo()
{
    // Copies from the oldest level down, so that no level is overwritten before it has moved on.
    for (int l = kUndoLevels; l >= 1; --l)
        PatternField[l] = PatternField[l - 1];
    undoDepth_ = std::min(undoDepth_ + 1, kUndoLevels);
}

bool PatternModel::UnDo()
{
    // Level 1 holds the state just stored (equal to level 0); level 2 the one before.
    if (undoDepth_ < 2)
        return false;
    // With A then B stored, the levels are B, B, A. The shift gives B, A, and the copy after it
    // gives A, A, so levels 0 and 1 are equal again.
    for (int l = 0; l < kUndoLevels; ++l)
        PatternField[l] = PatternField[l + 1];
    PatternField[0] = PatternField[1];
    --undoDepth_;
    refreshDb();
    return true;
}

Pattern PatternModel::Displayed() const
{
    Pattern out{};
    const int r = ((Antenna_Rotation % 360) + 360) % 360;
    // With a rotation of 90 the field at azimuth 0 appears at 90. The stored pattern stays
    // unrotated.
    for (int d = 0; d < 360; ++d)
        out[d] = PatternField[0][(d - r + 360) % 360];
    return out;
}

std::array<std::uint32_t, 360> PatternModel::GroupColors() const
{
    std::array<std::uint32_t, 360> c{};
    // The group may run past north: from 340 to 380 it colours 340 to 359 and 0 to 20.
    const int last = GroupStart + kSliders * DegStep;
    for (int d = 0; d < 360; ++d) {
        const bool red = (GroupStart <= d && d <= last) || (last >= 360 && d <= last - 360);
        c[d] = red ? 0x0000FFu : 0xFF0000u;
    }
    return c;
}

}  // namespace editant
