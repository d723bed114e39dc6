/*
 * Sorts a station into a numeric rule code, puts that code into words, and decides whether the
 * station's stored values can carry a contour at all. The work runs on a StationRecord read
 * beforehand, apart from one channel 6 lookup that opens the database itself. An FM row takes
 * precedence over channel 6 TV, and that over AM, both in the classification and in the value
 * checks. Unusable values come back as text, where an empty string means no fault was found; the
 * set-aside functions log that text and turn it into a yes or no for the caller.
 */
#include "app/contours/StationRule.h"

#include "app/contours/ContourDialogue.h"
#include "app/contours/FMClassTable.h"
#include "app/contours/StationRecord.h"
#include "app/core/StoredPower.h"
#include "app/core/ValueRange.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/FMClassLookup.h"
#include "components/curves/modData.h"
#include "platform/db/Database.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>

namespace {

// Works only when called from a catch block, because std::current_exception() is null elsewhere.
// The logged source reads like "modContour:Status_Rule:".
void RuleTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

// A text field, empty for NULL; upper-cased and trimmed.
QString Upper(const TextField& f) { return f.value.value_or(QString()).trimmed().toUpper(); }

// A numeric field; NULL counts as 0.
double Number(const NumberField& f) { return f.value.value_or(0.0); }

// The tests run from the most decisive field to the least and the first match returns, so their
// order is part of the result: an L1 station whose domestic status starts with ADD gets 16, not
// 20.
std::int16_t ClassifyFM(const FmStationRow& row)
{
    const QString dom = Upper(row.DomStatus);
    const QString intl = Upper(row.IntlStatus);
    const QString cls = Upper(row.StationClass);
    const double latDeg = Number(row.Lat) / 14400.0;
    // Splits border records into Mexican and Canadian by latitude alone: 460800 / 14400 = 32
    // degrees is Mexican. A latitude of 0, which is also what NULL reads as, counts as not given
    // and falls to the Canadian side.
    const bool mexican = latDeg < 37.0 && latDeg != 0.0;

    if (dom.startsWith(QLatin1String("ADD")))
        return 16;
    if (dom.startsWith(QLatin1String("RSV")) || dom.startsWith(QLatin1String("VAC")))
        return 15;
    if (intl.startsWith(QLatin1String("ADD")) || intl.startsWith(QLatin1String("VAC"))) {
        // Vacancies and adds use offsets 2, 3 and 5, existing stations further down 0, 1 and 4, so
        // the two groups never share a code. A Mexican class B add is 43, a Mexican class B
        // station 41.
        const int base = mexican ? 40 : 50;
        return static_cast<std::int16_t>(base + (cls == QLatin1String("B1") ? 2 : cls == QLatin1String("B") ? 3 : 5));
    }
    if (intl.startsWith(QLatin1String("USED")))
        return 19;
    if (cls == QLatin1String("L1"))
        return 20;
    if (cls == QLatin1String("L2"))
        return 21;
    if (cls == QLatin1String("D"))
        return 7;
    if (cls == QLatin1String("DX"))
        return 31;
    if (cls == QLatin1String("DB"))
        return 30;

    const QString antText = Upper(row.AntennaId);
    bool numeric = false;
    const double antNumber = antText.toDouble(&numeric);
    // Blank or non-numeric text leaves numeric false, so it counts as no directional antenna just
    // as 0 and -1 do.
    const bool antenna = numeric && antNumber != 0 && antNumber != -1;
    // A NULL channel reads as 0 and so lands on this side too; UnusableStationValue is the check
    // that turns such a row away.
    const bool nce = Number(row.Channel) <= 220;

    // The border code is compared as stored: "a" is no border record.
    if (row.BorderCode.value == QLatin1String("A")) {
        const int base = mexican ? 40 : 50;
        return static_cast<std::int16_t>(base + (cls == QLatin1String("B1") ? 0 : cls == QLatin1String("B") ? 1 : 4));
    }

    // With a NULL vertical ERP the pair is 0 even if the horizontal ERP is set, and max_horiz_erp
    // alone then decides the greatest power.
    const double pair = !row.VertErp.value ? 0.0 : std::max(Number(row.HorizErp), Number(row.VertErp));
    const double greatest = std::max(Number(row.MaxHorizErp), pair);

    // Returns before the 73.215 and directional flags are looked at, so for these channels only
    // the antenna matters.
    if (nce)
        return antenna ? 5 : 6;
    const QString r215 = Upper(row.Rule215);
    const QString da = Upper(row.DaInd);
    // Stays 0 when the flags and the antenna contradict each other, for example rule Y and
    // directional Y with no antenna number. Blank flags count as "not Y" and "not N", so a row
    // with both blank and no antenna gets 4.
    std::int16_t code = 0;
    if (r215 == QLatin1String("Y") && da != QLatin1String("N") && antenna)
        code = 1;
    else if (r215 == QLatin1String("N") && da == QLatin1String("Y") && antenna)
        code = 1;
    else if (r215 == QLatin1String("Y") && da != QLatin1String("Y") && !antenna)
        code = 2;
    else if (r215 != QLatin1String("Y") && da != QLatin1String("Y") && !antenna)
        code = 4;
    // Classes without a row ("C*", "x2") have no class maximum to exceed.
    if (code == 1) {
        // The comparison is strict: against a class maximum of 6 kW, 6 kW keeps code 1 and 6.5 kW
        // becomes 11.
        if (const auto classRow = FMClassRow(ClassStrToNum(cls)); classRow && greatest > classRow->MaxERP)
            code = 11;
    }
    return code;
}

}  // namespace

std::int16_t Status_Rule(const StationRecord& station, bool omniDefault)
{
    // In TV mode no station is classified, whatever its record holds.
    if (Globals().gProgramMode == ModeTV)
        return 0;
    try {
        if (station.Fm.Found) {
            const std::int16_t code = ClassifyFM(station.Fm);
            // omniDefault replaces only the undecided 0 of an FM row; the 0 of TV mode and of a
            // failure passes through unchanged.
            return (omniDefault && code == 0) ? std::int16_t(4) : code;
        }
        if (station.InTV6)
            return 70;
        if (station.InAM)
            return 80;
        // Differs from 0: here no table held the key, while 0 means a row was found but not
        // decided, or the classification failed.
        return -1;
    } catch (...) {
        RuleTrap("Status_Rule");
        return 0;
    }
}

QString GetStationRuleText(int code)
{
    // A code without a case reads "Undefined", as 44 or 55 does, so a new code in ClassifyFM needs
    // its text here as well.
    switch (code) {
    case -1: return QStringLiteral("No record found in any database");
    case 0: return QStringLiteral("indeterminate fm record");
    case 1: return QStringLiteral("215 directional");
    case 2: return QStringLiteral("215 omni");
    case 3: return QStringLiteral("207 directional");
    case 4: return QStringLiteral("207 omni");
    case 5: return QStringLiteral("NCE directional");
    case 6: return QStringLiteral("NCE omni");
    case 7: return QStringLiteral("NCE Class D");
    case 11: return QStringLiteral("High-Power 213 converted to a 215 Directional");
    case 15: return QStringLiteral("Vacancy or Reserved");
    case 16: return QStringLiteral("Add");
    case 17: return QStringLiteral("Intl Vacancy or Reserved, A or C");
    case 18: return QStringLiteral("Intl Add, A or C");
    case 19: return QStringLiteral("Intl USED");
    case 20: return QStringLiteral("L1");
    case 21: return QStringLiteral("L2");
    case 30: return QStringLiteral("Booster");
    case 31: return QStringLiteral("Translator");
    case 40: return QStringLiteral("Mexican B1 Station");
    case 41: return QStringLiteral("Mexican B Station");
    case 42: return QStringLiteral("Mexican B1 Vacancy, Reserved or Add");
    case 43: return QStringLiteral("Mexican B Vacancy, Reserved or Add");
    case 50: return QStringLiteral("Canadian B1 Station");
    case 51: return QStringLiteral("Canadian B Station");
    case 52: return QStringLiteral("Canadian B1 Vacancy, Reserved or Add");
    case 53: return QStringLiteral("Canadian B Vacancy, Reserved or Add");
    case 70: return QStringLiteral("TV");
    case 80: return QStringLiteral("AM");
    case 99: return QStringLiteral("User Defined");
    default: return QStringLiteral("Undefined");
    }
}

// False means either that the table lacks the key or that the database could not be read; only the
// second is reported.
bool IsTV6ByKey(std::int32_t key, const QString& dbPath)
{
    try {
        db::Database d(dbPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"));
        st.Bind(1, key);
        return st.Step();
    } catch (...) {
        RuleTrap("IsTV6ByKey");
        return false;
    }
}

std::optional<std::int16_t> GetChannelByKey(const StationRecord& station)
{
    const std::optional<double>& channel = station.Fm.Channel.value;
    // The tests run left to right, so the value is dereferenced only once it is known to exist.
    // NaN, infinity and anything beyond 32767 are refused because converting them to a 16-bit
    // integer would give no meaningful channel.
    if (!station.Fm.Found || !channel || !std::isfinite(*channel) || std::abs(*channel) > 32767)
        return std::nullopt;
    // Rounds where UnusableStationValue refuses: 250.4 gives 250 here but is reported there as no
    // FM channel.
    return static_cast<std::int16_t>(qRound(*channel));
}

namespace {

// A stored number as the user is shown it.
QString Shown(const NumberField& f) { return f.value ? QString::number(*f.value, 'g', 12) : QStringLiteral("NULL"); }

// The station as the user knows it: its call sign, else its key.
QString StationName(const TextField& call, std::int32_t key)
{
    const QString c = call.value.value_or(QString()).trimmed();
    return c.isEmpty() ? QStringLiteral("application %1").arg(key) : c;
}

// "field value why" of the first field of a place that is none: the job
// tables' 1/14400 degree, latitude within 90 and longitude within 180.
QString PlaceFault(const NumberField& lat, const NumberField& lon)
{
    // NULL fails like an out-of-range figure, and the limit itself passes: a latitude of 1296000
    // is exactly 90 degrees, 1296001 is refused.
    const auto within = [](const NumberField& f, double limit) {
        return f.value && std::isfinite(*f.value) && std::abs(*f.value / 14400.0) <= limit;
    };
    if (!within(lat, 90.0))
        return QStringLiteral("%1 %2 is not a latitude (-90 to 90 degrees, in 1/14400 degree)")
            .arg(QLatin1String(lat.column), Shown(lat));
    if (!within(lon, 180.0))
        return QStringLiteral("%1 %2 is not a longitude (-180 to 180 degrees, in 1/14400 degree)")
            .arg(QLatin1String(lon.column), Shown(lon));
    return {};
}

// "field value why" of the first of the powers that no contour (nor any
// study) can use: negative, or stored as a text that is no number.
QString PowerFault(std::initializer_list<const NumberField*> powers)
{
    for (const NumberField* f : powers) {
        // The stored text has to be tried first, since its numeric value reads as 0 and would hide
        // that the column held something like 'abc'. A NULL power yields no reason and is passed
        // over.
        const bool text = !f->storedText.isEmpty();
        const QString why = text ? storedpower::Fault(QVariant(f->storedText))
                                 : f->value ? storedpower::Fault(*f->value) : QString();
        if (!why.isEmpty())
            return QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(f->column), text ? QStringLiteral("'%1'").arg(f->storedText) : Shown(*f), why);
    }
    return {};
}

}  // namespace

// Reports the first fault only, in the order channel, place, status, power, so a corrected row may
// come back with the next one.
QString UnusableStationValue(const StationRecord& station)
{
    if (station.Fm.Found) {
        const FmStationRow& row = station.Fm;
        const QString name = StationName(row.CallSign, station.Key);
        namespace curves = qvxFCCCurves02::modData;
        // The channel is judged as stored: a NULL is no channel, not channel 0.
        if (!row.Channel.value || !valuerange::Holds(curves::kFMChannels, *row.Channel.value) ||
            *row.Channel.value != std::nearbyint(*row.Channel.value))
            return QStringLiteral("%1: %2 %3 is not an FM channel (%4)")
                .arg(name, QLatin1String(row.Channel.column), Shown(row.Channel),
                     valuerange::Wanted(curves::kFMChannels));
        if (const QString place = PlaceFault(row.Lat, row.Lon); !place.isEmpty())
            return name + QStringLiteral(": ") + place;
        // Only NULL is refused; an empty but present status passes.
        if (!row.DomStatus.value)
            return QStringLiteral("%1: %2 NULL is empty").arg(name, QLatin1String(row.DomStatus.column));
        if (const QString power = PowerFault({&row.MaxHorizErp, &row.HorizErp, &row.VertErp}); !power.isEmpty())
            return name + QStringLiteral(": ") + power;
        return {};
    }
    // Channel and status are not checked for a TV row. Its power comes from the engineering row,
    // and when that is absent the ERP is NULL and raises no fault.
    if (station.InTV6 && station.TV6.Found) {
        if (const QString place = PlaceFault(station.TV6.Lat, station.TV6.Lon); !place.isEmpty())
            return StationName(station.TV6.CallSign, station.Key) + QStringLiteral(": ") + place;
        if (const QString power = PowerFault({&station.TV6Engineering.Erp}); !power.isEmpty())
            return StationName(station.TV6.CallSign, station.Key) + QStringLiteral(": ") + power;
    }
    // Reached by AM stations and unknown keys too, so an empty result does not show that a row
    // exists.
    return {};
}

namespace {

// The station's unusable value, logged as `what` befell it; empty (nothing
// logged) when its row serves.
QString LoggedUnusableValue(const StationRecord& station, const char* procedure, const char* what)
{
    const QString fault = UnusableStationValue(station);
    if (!fault.isEmpty())
        modErrorTrap::WriteErrorLog(std::string("modContour:") + procedure + ": " + what + " (" +
                                    station.DbPath.toStdString() + "): " + fault.toStdString());
    return fault;
}

}  // namespace

// True tells the caller to skip the station. The log entry is written in either case of the hook
// below, so the fault is recorded even when no message can be shown.
bool SetAsideFromContours(const StationRecord& station, const char* procedure)
{
    const QString fault = LoggedUnusableValue(station, procedure, "station set aside");
    if (fault.isEmpty())
        return false;
    // The hook is optional here: with none set the station is still set aside, just without a
    // message, unlike the zone question, which throws.
    if (const auto& say = ContourDialogueHooks().cannotComply)
        say(QStringLiteral("No contour is drawn for this station: its row in the job holds a value no contour "
                           "can be drawn from.\n%1\nCorrect the station's row (or build the job again from the "
                           "station database) to draw it.")
                .arg(fault),
            false);
    return true;
}

// Logs the same fault but raises no message, so a scan across many stations is not halted by one
// bad row.
bool SetAsideFromScan(const StationRecord& station, const char* procedure)
{
    return !LoggedUnusableValue(station, procedure, "station left out of the scan").isEmpty();
}

QString GetApplicationStatus(const StationRecord& station)
{
    try {
        // Pending Qt events run here, so other handlers may execute before the status is read; the
        // caller's record must stay alive and unchanged meanwhile.
        QCoreApplication::processEvents();
        if (!station.Fm.Found)
            return QString();
        const std::optional<QString>& status = station.Fm.DomStatus.value;
        if (!status) {
            // An empty status in the job's row is no status (as a row not
            // found is), named in the log: a value of the file, nothing to
            // ask the user about.
            modErrorTrap::WriteErrorLog("modSrch:GetApplicationStatus: fm_data application " +
                                        std::to_string(station.Key) + " (" + station.DbPath.toStdString() +
                                        "): fm_dom_status is empty (NULL)");
            return QString();
        }
        // Returned exactly as stored. ClassifyFM trims and upper-cases its own copy, so a caller
        // comparing this text must allow for case and blanks.
        return *status;
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modSrch:GetApplicationStatus:", ask, std::current_exception());
        return QString();
    }
}
