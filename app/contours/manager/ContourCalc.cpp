/*
 * Finds the HAAT or ERP for a wanted field by trying values on the curves' model and stepping
 * toward the target until the difference is within a tolerance. SearchHAAT and SearchERP bind the
 * fixed quantities into a field object and run the shared StepHalving; Get_HAAT and Get_ERP hand
 * the outcome to Settle, which shows the messages and picks the value to return. The model is
 * shared by reference and its flag belongs to its latest computation, so the flag is read directly
 * after each one.
 */
#include "app/contours/manager/ContourCalc.h"

#include "components/curves/Model.h"
#include "platform/ui/MsgBox.h"

#include <cmath>

namespace contourcalc {

namespace {

std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A2..A9 end the search: the curves cannot answer nearer.
bool Stops(const std::string& flag)
{
    return flag.size() == 2 && flag[0] == 'A' && flag[1] >= '2' && flag[1] <= '9';
}

// The step is halved when the difference changes sign and kept otherwise, which relies on the
// field rising with the value. As prev starts at 100, a first field below the target halves the
// step at once: HAAT 30 goes to 80, not 130.
template <typename Field>
Search StepHalving(float start, float step, double tolerance, bool floorAtTiny, double target, Field field)
{
    Search s;
    s.value = start;
    double prev = 100.0, diff = 0;
    do {
        ++s.iterations;
        const double f = field(s.value);
        s.flag = Trimmed(field.flag());
        // A stopping flag counts as a zero difference, so the search ends as converged though no
        // match was found; Settle has to look at the flag as well.
        diff = Stops(s.flag) ? 0.0 : f - target;
        if (std::fabs(diff) > tolerance) {
            if (prev * diff < 0)
                step /= 2;
            if (diff < 0)
                s.value += step;
            else if (diff > 0) {
                s.value -= step;
                // From 20 kW, two steps of 10 down reach 0; the floor keeps the next power tried
                // above zero, since A6 would end the search.
                if (floorAtTiny && s.value <= 0)
                    s.value = 0.00001f;
            }
            prev = diff;
        }
    } while (std::fabs(diff) > tolerance && s.iterations < kMaxIterations);
    s.converged = std::fabs(diff) <= tolerance;
    return s;
}

struct HaatField {
    qvxFCCCurves02::Model& m;
    float erp;
    std::int16_t chan;
    float dist;
    int curve;
    double operator()(float haat) const
    {
        if (curve == 2)
            return m.GetdBu5090(erp, haat, chan, static_cast<double>(dist));
        return m.GetdBu(erp, haat, chan, dist, static_cast<qvxFCCCurves02::FCC_Curve>(curve));
    }
    std::string flag() const { return m.LastFlag(); }
};

struct ErpField {
    qvxFCCCurves02::Model& m;
    float haat;
    std::int16_t chan;
    float dist;
    int curve;
    double operator()(float erp) const
    {
        return m.GetdBu(erp, haat, chan, dist, static_cast<qvxFCCCurves02::FCC_Curve>(curve));
    }
    std::string flag() const { return m.LastFlag(); }
};

float Settle(const Search& s, bool haat, const char* noConvergence)
{
    if (!s.converged) {
        MsgBox(QString::fromLatin1(noConvergence), vbOKOnly + vbCritical);
        return s.value;
    }
    const QString text = FlagText(s.flag);
    if (!text.isEmpty())
        MsgBox(text, vbOKOnly);
    // A7 and A8 are tested before Stops, which matches them too: a HAAT search then answers with
    // the limit itself, 30 or 1600 m. A1 is no stop, so its value is returned after the message.
    if (s.flag == "A7")
        return haat ? 30.0f : s.value;
    if (s.flag == "A8")
        return haat ? 1600.0f : s.value;
    if (Stops(s.flag))
        return kFailed;
    return s.value;
}

}  // namespace

QString FlagText(const std::string& flag)
{
    static const char* texts[] = {"FREE SPACE EQUATION USED TO FIND REQUESTED ARGUMENT.",
                                  "DISTANCE EXCEEDS GREATEST VALUE ON CURVES.",
                                  "INVALID CHANNEL NUMBER.",
                                  "INVALID CURVE SELECTED.",
                                  "INVALID SWITCH VALUE.",
                                  "ERP LESS THAN OR EQUAL TO 0 KILOWATTS.",
                                  "HAAT LESS THAN 30 METERS, SET TO 30 METERS.",
                                  "HAAT EXCEEDS 1600 METERS, SET TO 1600 METERS.",
                                  "INVALID DISTANCE VALUE FOR SWITCH = 1."};
    if (flag.size() == 2 && flag[0] == 'A' && flag[1] >= '1' && flag[1] <= '9')
        return QString::fromLatin1(texts[flag[1] - '1']);
    return {};
}

Search SearchHAAT(qvxFCCCurves02::Model& m, float erpKw, double fieldDbu, std::int16_t chan, float distKm, int curve)
{
    return StepHalving(30.0f, 100.0f, 0.001, false, fieldDbu, HaatField{m, erpKw, chan, distKm, curve});
}

Search SearchERP(qvxFCCCurves02::Model& m, float haatM, double fieldDbu, std::int16_t chan, float distKm, int curve)
{
    return StepHalving(20.0f, 10.0f, 0.00001, true, fieldDbu, ErpField{m, haatM, chan, distKm, curve});
}

float Get_HAAT(qvxFCCCurves02::Model& m, float erpKw, double fieldDbu, std::int16_t chan, float distKm, int curve)
{
    return Settle(SearchHAAT(m, erpKw, fieldDbu, chan, distKm, curve), true, "HAAT Failed to Converge!");
}

float Get_ERP(qvxFCCCurves02::Model& m, float haatM, double fieldDbu, std::int16_t chan, float distKm, int curve)
{
    return Settle(SearchERP(m, haatM, fieldDbu, chan, distKm, curve), false, "ERP Failed to Converge!");
}

}  // namespace contourcalc
