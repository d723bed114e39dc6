/*
 * Builds the RMS study as one string and saves it. RmssText lists the towers, steps through the
 * elevations to collect the relative RMS, integrates it to the hemisphere RMS, and derives the
 * loss-free K from that. The losses at that K then scale currents, K and RMS down, and a closing
 * table shows the RMS for other resistances. Rmss writes the finished text and turns any exception
 * into a logged failure. FormatPattern lays out most of the calculated numbers.
 */
#include "components/am/field/modRmss.h"

#include "components/am/field/modCalc.h"
#include "components/am/field/modErrorTrap.h"
#include "components/am/field/modFTheta.h"

#include <QByteArray>
#include <QFile>
#include "platform/tools/FileTools.h"
#include <QString>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <numeric>
#include <vector>

namespace qvxAMField {

// The pattern is split into placeholders and suffix, then the zeros and # signs are counted for
// the digit limits. 1234.5 in "#,##0.0###" has one to four decimals: it is printed as 1234.5000,
// trimmed to 1234.5 and grouped to 1,234.5.
std::string FormatPattern(double value, const std::string& pattern)
{
    std::size_t end = 0;
    while (end < pattern.size() && std::string("#0,.").find(pattern[end]) != std::string::npos)
        ++end;
    const std::string places = pattern.substr(0, end), suffix = pattern.substr(end);
    const std::size_t point = places.find('.');
    const std::string intPart = places.substr(0, point);
    const std::string decPart = point == std::string::npos ? std::string() : places.substr(point + 1);
    const bool group = intPart.find(',') != std::string::npos;
    const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    const int minDec = static_cast<int>(std::count(decPart.begin(), decPart.end(), '0'));
    const int maxDec = minDec + static_cast<int>(std::count(decPart.begin(), decPart.end(), '#'));

    // The largest doubles need 309 digits before the point in fixed form.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, maxDec);
    std::string digits(buf, r.ptr);
    std::string whole = digits, frac;
    if (const auto p = digits.find('.'); p != std::string::npos) {
        whole = digits.substr(0, p);
        frac = digits.substr(p + 1);
    }
    while (static_cast<int>(frac.size()) > minDec && frac.back() == '0')
        frac.pop_back();
    // Without a 0 before the point a lone zero is dropped: 0.25 in "##,###.###" gives ".25".
    if (whole == "0" && minInt == 0)
        whole.clear();
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    if (group) {
        // Working from the right keeps the remaining positions valid: 1234567 becomes 1234,567 and
        // then 1,234,567.
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<std::size_t>(i), ",");
    }
    // The sign is decided on the rounded digits, so -0.00001 in "#0.0###" prints 0.0 and not -0.0.
    const bool negative = value < 0 && (std::any_of(whole.begin(), whole.end(), [](char c) { return c >= '1' && c <= '9'; }) ||
                                        std::any_of(frac.begin(), frac.end(), [](char c) { return c >= '1' && c <= '9'; }));
    std::string out = negative ? "-" : "";
    out += whole;
    if (point != std::string::npos)
        out += "." + frac;
    return out + suffix;
}

namespace {

constexpr const char* kCrlf = "\r\n";

std::string Row(const std::vector<std::string>& cells)
{
    std::string s;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            s += '\t';
        s += cells[i];
    }
    return s + kCrlf;
}

} // namespace

std::string RmssText(double P, const AmTowerArray& towers, double delta)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(P > 0) || !std::isfinite(P))
        throw ComponentError(kErrNominalPower, "Nominal Power <= 0");
    std::string out;
    const std::size_t n = towers.size();
    // The calculations use R, while the table below prints the towers as they were given.
    const AmTowerArray R = RefTwr1(towers);

    out += Row({"Tower", "Ht", "Type", "Field", "Phase", "Orient", "Space", "Ref", "ParmA", "ParmB", "ParmC", "ParmD"});
    for (std::size_t i = 0; i < n; ++i) {
        const AmTower_Type& t = towers[i];
        out += Row({FieldText(t.tower_num), FieldText(t.elec_hgt_deg), FieldText(t.top_loaded_switch), FieldText(t.field_ratio),
                    FieldText(t.phasing_deg), FieldText(t.orientation_deg), FieldText(t.spacing_deg),
                    NumberText(SwitchNumber(t.tower_ref_switch, "tower_ref_switch", i + 1)), FieldText(t.topload_a),
                    FieldText(t.topload_b), FieldText(t.topload_c), FieldText(t.topload_d)});
    }
    out += kCrlf;

    out += std::string("\t\t\tF(Theta)") + kCrlf;
    std::string heading = "Elev\tRMS(small)";
    for (std::size_t i = 1; i <= n; ++i)
        heading += "\tTwr-" + std::to_string(i);
    out += heading + kCrlf;

    // Refuses NaN, negative and very small steps: 0.01 gives 9000 steps and passes, 0.002 gives
    // 45000 and is an overflow. A zero step fails the first test, so the division is not reached.
    if (!(delta > 0) || !std::isfinite(delta) || 90.0 / delta > 32767.5)
        throw ComponentError(delta == 0 ? 11 : 6, delta == 0 ? "Division by zero" : "Overflow");
    ArrayPairs pairs;
    std::string close;
    // Must succeed before the elevation loop, which needs the pairs. Any text left in close is put
    // ahead of the general message.
    if (spcpsi(R, pairs, &close) != 0)
        throw ComponentError(kErrTowerSpacing, close.empty() ? "Tower spacing error." : close + "\r\nTower spacing error.");

    const std::vector<double> elevations = ElevationSteps(delta);
    std::vector<double> rs;
    double r0 = 0;
    for (const double e : elevations) {
        std::vector<double> f;
        const double r = RelativeRmsAt(e * kDegToRad, R, pairs, &f);
        rs.push_back(r);
        // The RMS at the horizon is kept apart because the field lines below are K times this
        // value.
        if (e == 0)
            r0 = r;
        std::string row = FormatPattern(e, "#00.0") + "\t" + FormatPattern(r, "##,##0.0###") + "\t";
        for (std::size_t i = 0; i < n; ++i)
            row += "\t" + FormatPattern(f[i], "#0.0###");
        out += row + kCrlf;
    }

    const double Rh = HemisphereRms(elevations, rs, delta);
    // Rh is the divisor of K0 below.
    if (Rh == 0)
        throw ComponentError(kErrRmsZero, "Total RMS(hem) = 0.0.");
    // Field grows with the square root of power: at P = 4 both K0 and E0 are twice their 1 kW
    // values, and E01 takes that factor out again.
    const double K0 = kHemisphereField1kW * std::sqrt(P) / Rh;
    const double E0 = K0 * r0, E01 = E0 / std::sqrt(P);
    out += kCrlf;
    out += "Computed(noloss) K = \t\t" + FormatPattern(K0, "#,###.####") + kCrlf;
    out += "RMS field intensity with no power loss = \t\t" + FormatPattern(E0, "##,###.###") + kCrlf;
    out += "RMS field intensity with no power loss for 1 kW = \t" + FormatPattern(E01, "##,###.###") + kCrlf;
    out += "Total RMS(hem) = \t\t" + FormatPattern(Rh, "#,###.####") + kCrlf;

    std::vector<double> res(n, 1.0), loss, cur;
    if (!CurLos(R, K0, res, loss, cur))
        return out;
    const double S = std::accumulate(loss.begin(), loss.end(), 0.0);
    // Power scales by F and field or current by its square root G. With P = 10 and S = 0.5, F is
    // 0.952 and G 0.976. The losses were computed at K0, so they are multiplied by F and the
    // currents by G below.
    const double F = P / (S + P), G = std::sqrt(F);
    out += kCrlf;
    out += "Total power loss = \t\t" + FormatPattern(S, "##,###.###") + kCrlf;
    out += "Power Loss Factor = \t\t" + FormatPattern(F, "##,###.###") + kCrlf;
    out += "Radiation Loss Factor = \t" + FormatPattern(G, "##,###.###") + kCrlf;

    out += kCrlf;
    out += std::string("\tLoop/Base\tAssumed\t\tPredicted") + kCrlf;
    out += std::string("Tower\tCurrent\t\tResistance\tPower Loss") + kCrlf;
    out += std::string("\t(Amperes)\t(Ohms)\t\t(Kilowatts)") + kCrlf;
    for (std::size_t i = 0; i < n; ++i)
        out += FieldText(R[i].tower_num) + "\t" + FormatPattern(cur[i] * G, "##0.0##") + "\t\t" + FormatPattern(res[i], "#0.0") +
               "\t\t" + FormatPattern(loss[i] * F, "##0.0##") + kCrlf;
    out += "                               TOTAL\t" + FormatPattern(S * F, "#,##0.0##") + kCrlf;

    const double K1 = K0 * G, E1 = K1 * r0, E11 = E1 / std::sqrt(P);
    out += kCrlf;
    out += "Adjusted K   =    " + FormatPattern(K1, "##,###.####") + kCrlf;
    out += "RMS(0)       =    " + FormatPattern(E1, "#,###.####") + kCrlf;
    out += "RMS(0) @1kW  =    " + FormatPattern(E11, "#,###.####") + kCrlf;

    // Solves E11 = E01 / sqrt(1 + c * res[0]) for c. As E11 is E01 * G, the bracket equals S / P;
    // with P = 10, S = 0.5 and 1 ohm, c is 0.05, and 2 ohms give E01 / sqrt(1.1).
    const double c = (E01 * E01 / (E11 * E11) - 1) / res[0];
    out += kCrlf;
    out += std::string("        RMS Study") + kCrlf;
    out += std::string("Assumed Loss\tCalculated\tCalculated") + kCrlf;
    out += "Resistance\tRMS for 1kw\tRMS for " + FormatPattern(P, "###.##kW") + kCrlf;
    out += std::string(" (Ohms)") + kCrlf;
    // The closing 0.0 row gives the loss-free E01.
    for (const double Ra : {0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 0.0}) {
        const double rms1 = E01 / std::sqrt(1 + c * Ra);
        out += NumberText(Ra) + "\t\t" + NumberText(rms1) + "\t" + NumberText(std::sqrt(P) * rms1) + kCrlf;
    }
    return out;
}

int Rmss(double P, const AmTowerArray& towers, double delta, const std::string& path, std::string* reason)
{
    try {
        // The text is complete before the file is opened, so a failed calculation leaves an
        // existing report untouched.
        const std::string text = RmssText(P, towers, delta);
        SaveFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly))
            throw ComponentError(75, "Path/File access error: " + file.errorString().toStdString());
        // Latin-1 gives one byte per character; the byte count is then compared with what write
        // accepted.
        const QByteArray bytes = QString::fromStdString(text).toLatin1();
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw ComponentError(75, "Path/File access error: " + file.errorString().toStdString());
        return 0;
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
        ErrTrap("modCalc:RmsReport:0", e);
        return 1;
    }
}

} // namespace qvxAMField
