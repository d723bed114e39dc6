/*
 * Keeps the one shared station state, fills it with a default station, checks station records
 * before use, and supplies the number, tower type and map geometry helpers around them. Field
 * texts are read through textnumber::Read, by way of TypedNumber or IsNumeric. FieldNumber turns
 * absent values and unreadable text into 0, so CheckStation tests that a field is numeric before
 * it relies on the value. CheckStation also runs CheckCounts first, because it then indexes the
 * tower and augmentation arrays by those counts. The checks answer with a text that names the
 * first fault, and an empty text means none was found.
 */
#include "components/am/station/modCreateAMStation.h"

#include "platform/tools/TextNumber.h"

#include "components/am/groundwave/modAMMain.h"
#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QRegularExpression>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace amstation {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;  // radians per degree
}  // namespace

// The state is built on the first call, so it does not depend on the order in which globals are
// initialised. Callers get a reference to the same object, so a change made through one is seen by
// the others.
ModuleState& M()
{
    static ModuleState state;
    return state;
}

// Assigns fresh values into the existing object, so a reference taken from M() earlier stays valid
// and sees the reset state.
void ResetForTests() { M() = ModuleState{}; }

// Must be called from inside a catch block. The bare throw raises the current exception again so
// that its type can be sorted out here; with no exception in flight it would end the program
// through std::terminate.
void TrapCurrent(const std::string& location, bool ask)
{
    static ComponentErrTrap trap(kAppTitle, "qvxCreateAMStation01", ComponentErrTrap::Options{true, false});
    bool show = ask;
    try {
        throw;
    } catch (const std::exception& e) {
        trap.ErrTrap(location, show, &e);
    } catch (...) {
        // A thrown object that is not a std::exception has no text to pass on, so one is made for
        // the trap to report.
        const std::runtime_error unknown("Unknown error");
        trap.ErrTrap(location, show, &unknown);
    }
}

// --- Numbers and texts -------------------------------------------------------------------

std::optional<double> TypedNumber(const QString& text)
{
    // A reading that is not ok comes back as no value, which lets callers tell a typed 0 from text
    // that could not be read.
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    if (!r.ok())
        return std::nullopt;
    return r.value;
}

// Unreadable text and a typed 0 look the same in the result; use TypedNumber where the difference
// matters.
double TypedOr0(const QString& text) { return TypedNumber(text).value_or(0.0); }

// A stored text that cannot be read gives the default instead of 0.
double SettingNumber(const QString& stored, double def) { return TypedNumber(stored).value_or(def); }

// Text written as a number counts even when it is too large or too small to be read into a double.
// A true result therefore does not promise that TypedNumber has a value; IsFiniteNumeric does.
bool IsNumeric(const QString& text)
{
    const textnumber::Fault f = textnumber::Read(text.toStdString()).fault;
    return f == textnumber::Fault::None || f == textnumber::Fault::TooLarge || f == textnumber::Fault::TooSmall;
}

bool IsFiniteNumeric(const QString& text) { return TypedNumber(text).has_value(); }

QString TooLargeForCell(const QString& column, int row, const QString& text)
{
    // The user's text is inserted last, so a %1 or %2 typed in it is not taken for a place marker.
    return QStringLiteral("%1, row %2: \"%3\" is not taken: no number that large.")
        .arg(column)
        .arg(row)
        .arg(text.trimmed());
}

std::int16_t CInt(double v)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768
    // and throws.
    const double r = std::nearbyint(v);
    // Written as a negated range so that a NaN, which fails both comparisons, throws too.
    if (!(r >= -32768.0 && r <= 32767.0))
        throw std::overflow_error("Overflow");
    return static_cast<std::int16_t>(r);
}

// Cuts the picture into a literal prefix, a run of 0 # , and . characters, and a literal suffix,
// then builds the number from the run. With "#,##0.00" there is at least one integer digit,
// grouping and two fixed decimals, so 1234.5 gives 1,234.50.
QString FormatPicture(double v, const QString& picture)
{
    static const QString numeric = QStringLiteral("0#,.");
    qsizetype first = 0;
    // The numeric run starts at the first of these characters, so a comma or point within the
    // leading text would already begin it.
    while (first < picture.size() && !numeric.contains(picture[first]))
        ++first;
    qsizetype last = first;
    while (last < picture.size() && numeric.contains(picture[last]))
        ++last;
    const QString prefix = picture.left(first);
    const QString suffix = picture.mid(last);
    const QString pic = picture.mid(first, last - first);
    const qsizetype dot = pic.indexOf('.');
    const QString intPart = dot < 0 ? pic : pic.left(dot);
    const QString decPart = dot < 0 ? QString() : pic.mid(dot + 1);
    const int minInt = static_cast<int>(intPart.count('0'));
    const bool group = intPart.contains(',');
    const int minDec = static_cast<int>(decPart.count('0'));
    const int maxDec = minDec + static_cast<int>(decPart.count('#'));

    // Rounds to the most decimals the picture allows, without the sign, which is added at the end
    // once it is known whether the result is zero.
    QString digits = QString::number(std::fabs(v), 'f', maxDec);
    QString whole = digits;
    QString frac;
    if (const qsizetype p = digits.indexOf('.'); p >= 0) {
        whole = digits.left(p);
        frac = digits.mid(p + 1);
    }
    // Places marked # are optional: 2.5 in "0.0##" is first 2.500 and is cut back to 2.5, but
    // never below the places marked 0.
    while (frac.size() > minDec && frac.endsWith('0'))
        frac.chop(1);
    // Judged on the rounded digits, so -0.001 in "0.00" prints 0.00 without a minus sign.
    const bool zero = whole.count('0') == whole.size() && frac.count('0') == frac.size();
    // A lone 0 before the point is dropped, and the padding below restores it if the picture asks
    // for it: 0.5 prints as .5 in "#.0" and as 0.5 in "0.0".
    if (whole == QLatin1String("0"))
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend('0');
    if (group && whole.size() > 3) {
        // Working from the right keeps the positions still to come valid: 1234567 gets commas at 4
        // and then at 1, giving 1,234,567.
        for (qsizetype p = whole.size() - 3; p > 0; p -= 3)
            whole.insert(p, ',');
    }
    QString out = whole;
    // The point goes with the decimals when all of them were optional and zero, so 3 in "0.##"
    // prints 3.
    if (dot >= 0 && (!frac.isEmpty() || minDec > 0))
        out += '.' + frac;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // The sign goes between the prefix and the digits: -5 in "$0" prints $-5.
    if (v < 0 && !zero)
        out.prepend('-');
    return prefix + out + suffix;
}

// Gives a number for any field. Since text that is no number reads as 0, a caller that must refuse
// such text has to test it beforehand.
double FieldNumber(const AmVariant& v)
{
    if (v.vt == AmVariant::String)
        return TypedOr0(QString::fromLatin1(v.s));
    if (AmIsAbsent(v))
        return 0;
    return v.ToDouble();
}

// Returns the type number 0 to 11, or -1 for anything else. An absent value is type 0.
int TowerTypeOf(const AmVariant& v)
{
    // Without this test FieldNumber would read a word as 0 and the tower would pass for type 0.
    if (v.vt == AmVariant::String && !AmIsAbsent(v) && !TypedNumber(QString::fromLatin1(v.s)))
        return -1;
    const double type = std::nearbyint(FieldNumber(v));  // halves to even, as the type was stored
    // The range is tested after rounding: 11.4 is type 11, 11.6 rounds to 12 and gives -1. A NaN
    // fails the comparisons and gives -1 as well.
    return type >= 0 && type <= 11 ? static_cast<int>(type) : -1;
}

AmVariant CellValue(const QString& text)
{
    if (const std::optional<double> v = TypedNumber(text))
        return AmVariant::FromDouble(*v);
    // A number no double holds reads as 0, as the records' own reader takes it.
    if (IsNumeric(text))
        return AmVariant::FromDouble(0);
    // Other text is kept as typed, so that CheckStation can refuse it later instead of meeting a 0
    // nobody entered.
    return AmVariant::FromText(text);
}

// --- The station ---------------------------------------------------------------------------

void LoadDummyRec(const SettingsStore& settings)
{
    auto text = [](const char* t) { return AmVariant::FromText(QString::fromLatin1(t)); };
    // The default serves twice: as the text for a setting that is not stored, and as the number
    // for a stored text that cannot be read.
    const auto common = [&](const char* key, const char* def) {
        return SettingNumber(settings.GetSetting(QStringLiteral("Common"), QStringLiteral("Settings"),
                                                 QString::fromLatin1(key), QString::fromLatin1(def)),
                             QString::fromLatin1(def).toDouble());
    };
    ModuleState& m = M();
    AmFacility_Type& f = m.gFacility;
    f.comm_city = text(kDefaultCity);
    f.comm_state = text(kDefaultState);
    f.fac_callsign = text("DEFAULT");
    f.fac_city = text(kDefaultCity);
    f.fac_country = text("USA");
    f.fac_frequency = AmVariant::FromDouble(common("OBXFreq", "1000"));
    f.fac_state = text(kDefaultState);
    f.fac_status = text("Manual");
    f.facility_id = AmVariant::FromInt16(-1);

    AmAntSys_Type& s = m.gAntSys;
    s.am_dom_status = text("UR");
    s.ant_mode = text("N/A");
    s.ant_sys_id = AmVariant::FromInt16(-1);
    s.application_id = AmVariant::FromInt16(-1);
    s.bad_data_switch = text("");
    s.dLat = AmVariant::FromDouble(common("OBXLat", kDefaultLat));
    s.dLon = AmVariant::FromDouble(common("OBXLon", kDefaultLon));
    s.domestic_pattern = text("T");
    s.dummy_data_switch = text("D");
    s.grandfathered_ind = text("");
    s.hours_operation = text("U");
    s.Power = AmVariant::FromInt16(1);
    s.q_Factor = AmVariant::FromInt16(-9999);
    s.q_factor_custom_ind = text("");
    // EEF takes the height in wavelengths: 0.25 is the 90 degrees given to the default tower
    // below, so the two must be changed together.
    s.rms_Theoretical = AmVariant::FromDouble(qvxAMGWave::modAMMain::EEF(0.25));
    s.rms_Augmented = AmVariant::FromInt16(0);
    s.rms_Standard = AmVariant::FromInt16(0);
    s.specified_hrs_range = text("");
    s.ant_dir_ind = text("N");
    s.aug_count = AmVariant::FromInt16(0);
    s.tower_count = AmVariant::FromInt16(1);

    AmTower_Type t;
    // Gives the listed fields a numeric 0 first, so that just the ones that differ need setting
    // afterwards.
    for (AmVariant* field : t.Fields())
        *field = AmVariant::FromInt16(0);
    t.tower_num = AmVariant::FromInt16(1);
    t.elec_hgt_deg = AmVariant::FromInt16(90);
    t.field_ratio = AmVariant::FromInt16(1);
    // One tower and no augmentations, to agree with the tower_count of 1 and aug_count of 0 set
    // above; CheckCounts refuses counts larger than the arrays.
    m.gTowers.assign(1, t);
    m.gAugs.clear();
}

// The arrays may hold more entries than the counts say, but not fewer, because code that loops up
// to a count indexes the arrays with it. A count of 0 passes here; CheckStation is the one that
// asks for a tower.
QString CheckCounts(const AmAntSys_Type& sta, const AmTowerArray& twrs, const AmAugArray& augs)
{
    auto count = [](const AmVariant& v, int& out) {
        try {
            // Tested before the conversion, since FieldNumber would turn a word into a count of 0.
            if (v.vt == AmVariant::String && !IsNumeric(QString::fromLatin1(v.s)))
                return false;
            // CInt throws for a count outside 16 bits; the catch turns that into the same false
            // result as unreadable text.
            out = CInt(FieldNumber(v));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    int nTwr = 0;
    int nAug = 0;
    if (!count(sta.tower_count, nTwr))
        return QStringLiteral("The tower count is not a number.");
    if (!count(sta.aug_count, nAug))
        return QStringLiteral("The augmentation count is not a number.");
    if (nTwr < 0 || nTwr > static_cast<int>(twrs.size()))
        return QStringLiteral("The station counts %1 towers but holds %2.").arg(nTwr).arg(twrs.size());
    if (nAug < 0 || nAug > static_cast<int>(augs.size()))
        return QStringLiteral("The station counts %1 augmentations but holds %2.").arg(nAug).arg(augs.size());
    return QString();
}

// Stops at the first fault. The order matters: counts before array access, and numeric tests
// before the range tests that read the same fields through FieldNumber.
QString CheckStation(const AmAntSys_Type& sta, const AmTowerArray& twrs, const AmAugArray& augs)
{
    if (const QString why = CheckCounts(sta, twrs, augs); !why.isEmpty())
        return why;
    // These conversions cannot throw here, as CheckCounts has already made the same ones without
    // failing.
    const int nTwr = CInt(FieldNumber(sta.tower_count));
    const int nAug = CInt(FieldNumber(sta.aug_count));
    if (nTwr < 1)
        return QStringLiteral("The station has no tower.");
    const QString dir = sta.ant_dir_ind.ToText().trimmed();
    if (dir == QLatin1String("Y") && nTwr < 2)
        return QStringLiteral("A directional station needs at least two towers.");
    // An empty or null database value reads as 0; a text must be a number,
    // and a number one (a NaN would be kept as no value at all).
    auto numeric = [](const AmVariant& v) {
        if (v.vt == AmVariant::String)
            return IsNumeric(QString::fromLatin1(v.s));
        return !AmHoldsNoNumber(v);
    };
    const struct {
        const AmVariant& value;
        const char* what;
    } system[] = {{sta.dLat, "latitude (dlat)"},
                  {sta.dLon, "longitude (dlon)"},
                  {sta.Power, "power"},
                  {sta.q_Factor, "Q factor (q_factor)"},
                  {sta.rms_Theoretical, "theoretical RMS (rms_theoretical)"},
                  {sta.rms_Standard, "standard RMS (rms_standard)"},
                  {sta.rms_Augmented, "augmented RMS (rms_augmented)"}};
    for (const auto& f : system)
        if (!numeric(f.value))
            return QStringLiteral("The station's %1 is not a number: %2.")
                .arg(QString::fromLatin1(f.what), f.value.ToText());
    // A power the database does not give stays as the station came (the
    // pattern computation names it); one given must be one the engines take.
    if (const double kW = FieldNumber(sta.Power); !AmIsAbsent(sta.Power) && !kAmPower_kW.Holds(kW))
        return QStringLiteral("The station's power (kW) %1 is not above %2 and at most %3.")
            .arg(QString::number(kW, 'g', 10))
            .arg(kAmPower_kW.least)
            .arg(kAmPower_kW.most);
    // Towers are numbered from 1 in messages and in tower_num, and from 0 in the array.
    for (int i = 1; i <= nTwr; ++i) {
        const AmTower_Type& t = twrs[static_cast<std::size_t>(i - 1)];
        const std::array<const AmVariant*, 10> values{&t.elec_hgt_deg, &t.field_ratio, &t.orientation_deg,
                                                      &t.phasing_deg,  &t.spacing_deg, &t.topload_a,
                                                      &t.topload_b,    &t.topload_c,   &t.topload_d,
                                                      &t.top_loaded_switch};
        for (const AmVariant* v : values)
            if (!numeric(*v))
                return QStringLiteral("Tower %1 holds a value that is not a number.").arg(i);
        // A blank reference switch is "not referenced", as the table shows it.
        if (!AmIsAbsent(t.tower_ref_switch) && !numeric(t.tower_ref_switch))
            return QStringLiteral("Tower %1 holds a value that is not a number.").arg(i);
        // A tower number that is given must match the tower's place in the array, so the same
        // towers listed in the order 2, 1 are refused. An Empty or Null number is accepted.
        if (t.tower_num.vt != AmVariant::Empty && t.tower_num.vt != AmVariant::Null &&
            (!numeric(t.tower_num) || FieldNumber(t.tower_num) != i))
            return QStringLiteral("Tower %1 is numbered %2.").arg(i).arg(t.tower_num.ToText());
        // The range is tested on the unrounded value, so 11.4 is refused here although TowerTypeOf
        // would round it to 11.
        const double type = FieldNumber(t.top_loaded_switch);
        if (type < 0 || type > 11)
            return QStringLiteral("Tower %1 has no known tower type.").arg(i);
        // Comes after the numeric tests because TowerHeightFault reads the fields as numbers and
        // would report a word as a height of 0.
        if (const QString fault = TowerHeightFault(t, i); !fault.isEmpty())
            return fault;
    }
    for (int i = 1; i <= nAug; ++i) {
        const AmAug_Type& a = augs[static_cast<std::size_t>(i - 1)];
        for (const AmVariant* v : a.Fields())
            if (!numeric(*v))
                return QStringLiteral("Augmentation %1 holds a value that is not a number.").arg(i);
        // The fault test runs once all fields of the augmentation are known to be numeric.
        if (const QString fault = AmAugmentationFault(a, i); !fault.isEmpty())
            return fault;
    }
    return QString();
}

// If either value is NaN the comparison is false and b is returned, so the order of the arguments
// matters then.
double Max(double a, double b) { return a > b ? a : b; }

// Limits are applied to types 0 and 1; other types return an empty text without a look at their
// inputs.
QString TowerHeightFault(const AmTower_Type& t, int tower)
{
    constexpr double kWavelength_deg = 360;
    const double type = FieldNumber(t.top_loaded_switch);
    const auto text = [](double v) { return QString::number(v, 'g', 10); };
    if (type == 0) {
        const double g_deg = FieldNumber(t.elec_hgt_deg);
        // The negated range refuses a NaN along with 0, negative heights and 360 or more.
        if (!(g_deg > 0 && g_deg < kWavelength_deg))
            return QStringLiteral("Tower %1, E Ht: %2 degrees is no height of a Regular Tower; its formula "
                                  "(47 CFR 73.160(b)(1)) is written for heights above 0 and below 360 degrees.")
                .arg(tower)
                .arg(text(g_deg));
    } else if (type == 1) {
        const double a_deg = FieldNumber(t.topload_a), b_deg = FieldNumber(t.topload_b);
        const QString rule = QStringLiteral("its formula (47 CFR 73.160(b)(2)) is written for a height A above 0, "
                                            "a top loading B from 0 and A + B below 360 degrees.");
        // A is tested before B, so the message about B can quote a height that is itself within
        // range.
        if (!(a_deg > 0 && a_deg < kWavelength_deg))
            return QStringLiteral("Tower %1, A: %2 degrees is no height of a Top-Loaded Tower; ")
                       .arg(tower)
                       .arg(text(a_deg)) +
                   rule;
        // B may be 0, but the sum must stay below 360: A = 200 with B = 159 passes, with B = 160
        // it does not.
        if (!(b_deg >= 0 && a_deg + b_deg < kWavelength_deg))
            return QStringLiteral("Tower %1, B: %2 degrees is no top loading of a Top-Loaded Tower %3 degrees high; ")
                       .arg(tower)
                       .arg(text(b_deg))
                       .arg(text(a_deg)) +
                   rule;
    }
    return QString();
}

QString AntennaModeFor(const QString& mode, bool directional, const QString& hours)
{
    const QString m = mode.trimmed().toUpper();
    // A mode whose first letter already agrees with the directional flag is returned exactly as
    // given, spaces and case included. For instance "N/A" stays as it is for a station that is not
    // directional.
    if (m.startsWith(QLatin1Char('D')) == directional)
        return mode;
    const QString h = hours.trimmed().toUpper();
    // Hours D, N and C become the suffix and anything else becomes 1. So "ND1" switched to
    // directional gives "DAN" for hours N and "DA1" for hours U.
    const QString suffix = h == QLatin1String("D") || h == QLatin1String("N") || h == QLatin1String("C")
                               ? h
                               : QStringLiteral("1");
    return (directional ? QStringLiteral("DA") : QStringLiteral("ND")) + suffix;
}

// --- Tower types -------------------------------------------------------------------------------

const std::array<TowerType, 12>& TowerTypes()
{
    // The position in this table is the type number held in top_loaded_switch, so moving an entry
    // changes the meaning of existing stations. The first number of an input is 0 for the
    // electrical height and 1 to 4 for parameters A to D; TowerTypeHelpHtml uses it as an array
    // index. GetFormulaNo finds types by name, so names must stay distinct.
    static const std::array<TowerType, 12> types{{
        {"Regular Tower", {{0, "Electrical Height:", "degrees", "Electrical height of antenna in degrees"}}},
        {"Top-Loaded Tower",
         {{1, "Electrical Height:", "deg", "Electrical height of antenna in degrees."},
          {2, "Top Loading Height:", "deg",
           "Top Loading Height in degrees.  If zero this is the same as a Regular Tower."}}},
        {"Regular Sectionalized Tower",
         {{1, "Lower Sect Ht:", "deg", "Height of lower section in degrees."},
          {2, "Bottom Top Ld Ht:", "deg", "Height of top-loading of bottom section of antenna in degrees."},
          {3, "Tower Ht:", "deg", "Physical height of antenna."},
          {4, "Top Top Ld Ht:", "deg", "Height of top-loading of the top section of the antenna."}}},
        {"Sectionalized Tower, Heads Case 1",
         {{1, "Bottom Sect Ht:", "deg", "Height of the bottom section."},
          {2, "Bottom + L/4 Ht:", "deg", "Height of the bottom section plus lambda / 4.0"}}},
        {"Sectionalized Tower, Heads Case 2", {{1, "Bottom Sect Ht:", "deg", "Height of the bottom section."}}},
        {"Sectionalized Tower, KOSI Formula",
         {{1, "Bottom Sect Ht:", "deg", "Height of bottom section."},
          {2, "Top Sect Ht:", "deg", "Height of top-section."},
          {3, "Current Dist:", "deg", "Approximate to current distribution. Approximately equal to 180/Parameter B."},
          {4, "Current Ratio:", "", "Ratio of maximum current in top section to that in bottom section."}}},
        {"Sectionalized Tower, KREM Formula",
         {{1, "Overall Ht:", "deg", "Overall height in degrees."},
          {2, "Lower Sect Ht:", "deg", "Height of lower section."}}},
        {"Sectionalized Tower, WHO Formula",
         {{1, "Lower Sect Ht:", "deg", "Height of lower section."},
          {2, "Total Ht:", "deg", "Total height of antenna."},
          {3, "Current Ratio", "", "Current ratio of the loop currents in the two elements."}}},
        {"Sectionalized Tower, WOC Formula",
         {{0, "Elect Ht:", "deg", "The overall height of the tower."},
          {1, "Bottom Sect Ht:", "deg", "The bottom section height of the tower."},
          {2, "Top Sect Ht:", "deg", "The top section height of the tower."},
          {3, "Scaling Factor:", "",
           "The scaling factor necessary to ratio the magnitude of F(theta) to 1.0 at theta equal zero. For WOC "
           "Parameter C = 6.81293."},
          {4, "Ring Formula K1:", "",
           "The value of 'K1' in the A.D. Ring formula. The absolute ratio of the real component of current to the "
           "imaginary component of current at the point of maximum amplitude. For WOC Parameter D = 0.380."}}},
        {"Sectionalized Tower, WCCO Formula",
         {{1, "Bottom Dipole Ht:", "deg", "Center of the bottom dipole."},
          {2, "Top Dipole Ht:", "deg", "Center of the top dipole."}}},
        {"Sectionalized Tower, Carl Smith, Linz Formula w/ I-dist",
         {{1, "Zero Current Ht:", "deg", "The height of the tower where there is zero current."},
          {2, "Lower Sect Ht:", "deg", "The height of the lower part of the section."},
          {3, "Upper Sect Ht:", "deg", "The height of the upper part of the section."},
          {4, "Current Location:", "", "A signal telling where the current was measured."}}},
        {"Sectionalized Tower, Canadian CBF Prop CL488",
         {{1, "Parameter A:", "", "User Defined"},
          {2, "Parameter B:", "", "User Defined"},
          {3, "Parameter C:", "", "User Defined"},
          {4, "Parameter D:", "", "User Defined"}}},
    }};
    return types;
}

// A number outside the table gives an empty name, including the 13 that GetFormulaNo returns for a
// name it does not know.
QString GetFormulaName(int type)
{
    if (type < 0 || type > 11)
        return QString();
    return QString::fromLatin1(TowerTypes()[static_cast<std::size_t>(type)].name);
}

// The name must match exactly, case included. No match returns 13, not the -1 of TowerTypeOf, so
// callers must test for the right one.
int GetFormulaNo(const QString& name)
{
    for (int i = 0; i < 12; ++i)
        if (name == QLatin1String(TowerTypes()[static_cast<std::size_t>(i)].name))
            return i;
    return 13;
}

// Null means either an unknown type or an input that the type does not use: type 4 has just input
// 1, so asking it for input 2 gives null. The pointer leads into the static table, stays valid
// while the program runs, and must not be deleted.
const TowerInput* TowerTypeInput(int type, int input)
{
    if (type < 0 || type > 11)
        return nullptr;
    for (const TowerInput& in : TowerTypes()[static_cast<std::size_t>(type)].inputs)
        if (in.input == input)
            return &in;
    return nullptr;
}

QString TowerTypeHelpHtml()
{
    // Indexed by TowerInput::input, so the order here must follow the numbering used in
    // TowerTypes.
    static const char* inputNames[] = {"Electrical height", "Parameter A", "Parameter B", "Parameter C",
                                       "Parameter D"};
    // Table texts are plain Latin-1 and may hold characters that HTML reserves, so they are
    // escaped before they enter the page.
    auto esc = [](const char* t) { return QString::fromLatin1(t).toHtmlEscaped(); };
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<title>AM Tower Types</title>\n</head>\n<body>\n<h1>AM Tower Types</h1>\n"
                        "<p>Each tower of a station has a tower type: the vertical radiation formula applied to "
                        "that tower. A type reads the electrical height and up to four parameters A to D; the "
                        "inputs a type does not use are greyed out in the station editor and the tower table.</p>\n"
                        "<p>Generated from the program's tower type table.</p>\n");
    for (int t = 0; t < 12; ++t) {
        const TowerType& type = TowerTypes()[static_cast<std::size_t>(t)];
        // The first arg fills both %1 markers, the anchor id and the number in the heading, so
        // type 4 can be linked to as "type4".
        h += QStringLiteral("<h2 id=\"type%1\">%1 &ndash; %2</h2>\n").arg(t).arg(esc(type.name));
        h += QStringLiteral("<table border=\"1\" cellpadding=\"3\">\n<tr><th>Input</th><th>Label</th>"
                            "<th>Unit</th><th>Meaning</th></tr>\n");
        for (const TowerInput& in : type.inputs)
            h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                     .arg(QString::fromLatin1(inputNames[in.input]), esc(in.label), esc(in.unit), esc(in.help));
        h += QStringLiteral("</table>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h;
}

// --- Editor computations ------------------------------------------------------------------

float TheoRms1kW(double h_deg, std::int16_t radials, float length_wl)
{
    // Degrees become wavelengths for EEF: 90 / 360 = 0.25. The two ground radial corrections are
    // then added to the result.
    float e = static_cast<float>(qvxAMGWave::modAMMain::EEF(h_deg / 360.0));
    e = e + qvxAMGWave::modAMMain::LT120RadialCorr(radials);
    e = e + qvxAMGWave::modAMMain::ShortRadialCorr(length_wl);
    // The corrections can bring the sum below zero, and a field strength cannot be negative.
    return e < 0 ? 0.0f : e;
}

std::optional<float> FrequencyOnRaster(double f_kHz)
{
    // Leaves the decision to AMFrequencyProblem, so the band and step rule is kept in one place.
    if (!AMFrequencyProblem(f_kHz).isEmpty())
        return std::nullopt;
    return static_cast<float>(f_kHz);
}

QString AMFrequencyProblem(double f_kHz)
{
    constexpr double kStep_kHz = 10.0;
    // The remainder must be exactly 0: 1000 passes, while 1005 leaves 5 and is refused. A NaN or
    // an infinity has a NaN remainder and is refused too.
    if (kAmBand_kHz.Holds(f_kHz) && std::fmod(f_kHz, kStep_kHz) == 0.0)
        return {};
    return QString::number(f_kHz, 'g', 10) + QStringLiteral(" kHz is not an AM frequency (%1 to %2 kHz, in steps of 10)")
                                                 .arg(kAmBand_kHz.least)
                                                 .arg(kAmBand_kHz.most);
}

// --- Tower map geometry -------------------------------------------------------------------

double ATan2(double a, double b)
{
    // Finds the angle in radians for a first quadrant point, then moves it by the signs of b and
    // a: a = 1, b = -1 gives pi/4, then 3 pi/4. A b nearer to 0 than 1e-7 counts as vertical, so
    // unlike std::atan2 this gives pi/2 when both are 0.
    double t = std::fabs(b) >= 1e-7 ? std::fabs(std::atan(a / b)) : kPi / 2.0;
    if (b < 0)
        t = kPi - t;
    if (a < 0)
        t = -t;
    return t;
}

// The bearing runs clockwise from north, with x to the east and y to the north, in degrees.
void XYToPolar(double x, double y, double& bearing_deg, double& range)
{
    range = std::sqrt(x * x + y * y);
    // The centre has no direction, so its bearing is set to 0, which also avoids dividing by zero
    // below.
    if (range == 0) {
        bearing_deg = 0;
        return;
    }
    const double q = x / range;
    // This is the arcsine of q written with atan. When q reaches 1 in size the square root would
    // be 0 or not a number, so a quarter turn with the sign of q is used directly.
    const double t = std::fabs(q) >= 1.0 ? std::copysign(kPi / 2.0, q) : std::atan(q / std::sqrt(1.0 - q * q));
    // The arcsine alone cannot tell north from south, so points with y not above 0 take 180
    // degrees minus it: x = 1, y = -1 has an arcsine of 45 and a bearing of 135.
    bearing_deg = y > 0 ? t / kDeg : 90.0 - (t - kPi / 2.0) / kDeg;
    // Points to the north-west come out negative: x = -1, y = 1 gives -45, which becomes 315.
    while (bearing_deg < 0)
        bearing_deg += 360.0;
    while (bearing_deg > 360.0)
        bearing_deg -= 360.0;
}

// The result's arrays are in tower order, so index i is tower i + 1. Exceptions from
// LayOutAmTowers are not caught here and reach the caller.
TowerXY_Type TowerPositions(const AmTowerArray& towers, const AmFacility_Type& fac)
{
    AmTowerLayout layout = LayOutAmTowers(towers, fac);
    TowerXY_Type xy;
    xy.Count = static_cast<int>(towers.size());
    xy.Spacing = std::move(layout.spacing_m);
    xy.Orientation = std::move(layout.orientation_deg);
    xy.X = std::move(layout.x_east_m);
    xy.Y = std::move(layout.y_north_m);
    return xy;
}

// Returns the number, counted from 1, of the first tower that stands where the last one does. The
// result is 0 if there is none, if there are fewer than two towers, or if the positions cannot be
// worked out.
int TowerSharingSiteWithLast(const AmTowerArray& towers)
{
    if (towers.size() < 2)
        return 0;
    std::vector<double> spacing, orientation;
    try {
        am_tower_ref(towers, spacing, orientation);
    } catch (const std::exception&) {
        return 0;
    }
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const std::size_t n = towers.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = spacing[i] * kRad, b = spacing[n] * kRad;
        // The law of cosines gives the squared distance with spacings turned from degrees to
        // radians, so the limit of 0.001 is about 1.8 electrical degrees. Two towers at spacing 90
        // and orientations 0 and 1 are about 1.57 degrees apart and count as sharing a site; at 0
        // and 2 they are about 3.14 apart and do not.
        const double d2 = a * a + b * b - 2 * a * b * std::cos((orientation[i] - orientation[n]) * kRad);
        if (d2 < 0.001)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::vector<double> GridLines(double d, double extent)
{
    std::vector<double> lines{0.0};
    // A step that is not above 0 would keep the loop below from ending, and a tiny one would fill
    // memory, so these cases, and NaN, give the centre line alone.
    if (!(d > 0) || !(extent > 0) || extent / d > 10000)
        return lines;
    // Lines come in pairs on both sides of the centre, and one exactly at the extent is left out:
    // d = 100 with extent 250 gives 0, 100, -100, 200, -200.
    for (double v = d; v < extent; v += d) {
        lines.push_back(v);
        lines.push_back(-v);
    }
    return lines;
}

double ScaleBarLength(double w)
{
    // Pairs of a width and the bar length used above it. They must stay in falling order because
    // the first match wins; with 300 at the front, a width of 6000 would get a bar of 120.
    static const std::array<std::pair<double, double>, 15> table{{{5000, 2800}, {4500, 2400}, {4000, 2000},
                                                                  {3500, 1800}, {3000, 1600}, {2500, 1400},
                                                                  {2250, 1100}, {2000, 1000}, {1750, 800},
                                                                  {1500, 700},  {1250, 600},  {1000, 400},
                                                                  {800, 300},   {500, 200},   {300, 120}}};
    for (const auto& [above, length] : table)
        if (w > above)
            return length;
    return 60;
}

}  // namespace amstation
