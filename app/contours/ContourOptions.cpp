/*
 * Keeps an editable copy of the contour settings between the settings store and the dialog. Load
 * walks the key table and turns each stored text into a normal form, through the stored-flag
 * reading for flags and through Convert for the rest. The getters parse that text again on each
 * call, the setters replace it, and Save walks the same table to write it back. Each slot records
 * whether its text was refused and whether it was set since, and these two marks decide what Save
 * writes. Load has to run first, because a key without a slot makes the getters, the setters and
 * Save throw.
 */
#include "app/contours/ContourOptions.h"

#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using K = ContourOptionKey;

// Keys whose value is a check box (0 clear, 1 set, 2 greyed).
bool IsCheckBox(const QString& key)
{
    static const QStringList boxes = {
        QStringLiteral("Con_Ask"),      QStringLiteral("Con_AskJob"),         QStringLiteral("Con_AutoHAAT"),
        QStringLiteral("Con_IntB"),     QStringLiteral("Con_IntB1"),          QStringLiteral("Con_IntOther"),
        QStringLiteral("Con_IDName"),   QStringLiteral("Con_IDChan"),         QStringLiteral("Con_IDStatus"),
        QStringLiteral("Con_LimitFreespace"), QStringLiteral("Con_SpreadCensusData"),
        QStringLiteral("Con_HRCensusData")};
    return boxes.contains(key, Qt::CaseInsensitive);
}

// Half to even, as whole-number settings have always been rounded.
std::optional<int> Whole16(double v)
{
    // NaN would pass both comparisons of the range test below, since each is false for it, and
    // would then reach the cast.
    if (!std::isfinite(v))
        return std::nullopt;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, so 32767.4 is kept as 32767 while 32767.5 becomes 32768 and is refused.
    const double r = std::nearbyint(v);
    if (r < -32768 || r > 32767)
        return std::nullopt;
    return static_cast<int>(r);
}

// The working value of one key from its stored text; nullopt when the text
// cannot be used.
std::optional<QString> Convert(const ContourOptionKey& k, const QString& text)
{
    const QString key = QString::fromLatin1(k.key);
    // Filled by the Strict and Whole cases only. Text, Single and Long return from inside the
    // switch, so the rules after it deal with 16-bit values alone.
    std::optional<int> n;
    switch (k.read) {
    case K::Text:
        return text;
    // A number is the whole text ("5abc" and "2OOO" are none): anything else is refused and told.
    case K::Single: {
        const std::optional<double> v = StoredNumber(text);
        if (!v)
            return std::nullopt;
        // Passing through float and the default number format leaves at most six significant
        // digits: "2.1234567" becomes "2.12346".
        return QString::number(static_cast<float>(*v));
    }
    case K::Long: {
        const std::optional<double> whole = StoredNumber(text);
        if (!whole)
            return std::nullopt;
        // The fraction is cut off and not rounded, so 65535.9 gives 65535. The limits are tested
        // before the cast, which is undefined for a value outside the target type.
        const double v = std::trunc(*whole);
        if (v < -2147483648.0 || v > 2147483647.0)
            return std::nullopt;
        return QString::number(static_cast<qint64>(v));
    }
    case K::Strict: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        n = Whole16(v);
        break;
    }
    case K::Whole: {
        const std::optional<double> v = StoredNumber(text);
        if (!v)
            return std::nullopt;
        n = Whole16(*v);
        break;
    }
    }
    // Whole16 can refuse a text that parsed well, such as 40000, which does not fit in 16 bits.
    if (!n)
        return std::nullopt;
    int v = *n;
    // A value outside 0..2 is refused and not clamped, so that Load reports it and Save leaves the
    // stored text alone.
    if (IsCheckBox(key) && (v < 0 || v > 2))
        return std::nullopt;
    if (key == QLatin1String("Con_Default")) {
        // The 1 has to be changed before the range test below, which would refuse it.
        if (v == 1)
            v = 0;   // there is no set 1
        if (v != 0 && (v < 2 || v > 5))
            return std::nullopt;
    } else if (key == QLatin1String("Con_TRes")) {
        if (v == 0)
            v = 1;
    } else if (key == QLatin1String("Con_CalcMeth")) {
        // -1 and 7 both become 1, and 0 stays 0. The abs cannot overflow because v already fits in
        // 16 bits.
        v = std::min(std::abs(v), 1);
    } else if (key == QLatin1String("Con_NumRads")) {
        v = RadialListCount(v);
    } else if (key == QLatin1String("Con_FMTV")) {
        if (v != 0 && v != 1)
            return std::nullopt;
    }
    return QString::number(v);
}

}  // namespace

const std::vector<ContourOptionKey>& ContourOptionKeys()
{
    // Built on first use and shared by Load and Save, so a key added here is read and written
    // without further code. Limits or special values for a new key belong in Convert, and a check
    // box must also be named in IsCheckBox.
    static const std::vector<ContourOptionKey> keys = {
        {"Contour", "Con_CalcMeth", "1", K::Whole},
        {"Contour", "Con_NumRads", "360", K::Whole},
        {"Contour", "Con_Default", "0", K::Whole},
        {"Contour", "Con_Ask", "1", K::Strict},
        {"Contour", "Con_AskJob", "1", K::Strict},
        {"Contour", "Con_AutoHAAT", "1", K::Strict},
        {"Contour", "Con_MinAGL", "30", K::Whole},
        {"Contour", "Con_UserDef", "User Defined", K::Text},
        {"Contour", "Con_TRes", "1", K::Whole},
        {"Contour", "Con_IntB", "0", K::Whole},
        {"Contour", "Con_IntB1", "0", K::Whole},
        {"Contour", "Con_IntOther", "1", K::Whole},
        {"Contour", "Con_DXZone", "0", K::Whole},
        {"Contour", "Con_IDName", "1", K::Whole},
        {"Contour", "Con_IDChan", "0", K::Whole},
        {"Contour", "Con_IDStatus", "0", K::Whole},
        {"AMContour", "Cond_Source", "0", K::Whole},
        {"AMContour", "Cond_User", "2", K::Single},
        {"AMContour", "Cond_File", "", K::Text},
        {"Contour", "Con_LimitFreespace", "0", K::Strict},
        {"Contour", "Con_SpreadCensusData", "1", K::Strict},
        {"Contour", "Con_HRCensusData", "0", K::Strict},
        // Co-channel yellow, first adjacent cyan, second/third adjacent
        // magenta, protected red, city and manual green (RGB, red low byte).
        {"Contour", "Con_Color0", "65535", K::Long},
        {"Contour", "Con_Color1", "16776960", K::Long},
        {"Contour", "Con_Color2", "16711935", K::Long},
        {"Contour", "Con_Color3", "255", K::Long},
        {"Contour", "Con_Color4", "65280", K::Long},
        {"Contour", "Con_Color5", "65280", K::Long},
        {"Contour", "Con_NumPoints", "51", K::Whole},
        {"Contour", "Con_FMTV", nullptr, K::Strict},
    };
    return keys;
}

int RadialListCount(int stored)
{
    // The ranges join without a gap from 0 to 269. A negative count and one from 270 up fall
    // through to the last return: 269 gives 180, while 270 and -1 give 360.
    if (stored >= 0 && stored <= 10)
        return 8;
    if (stored >= 11 && stored <= 19)
        return 12;
    if (stored >= 20 && stored <= 31)
        return 24;
    if (stored >= 32 && stored <= 63)
        return 36;
    if (stored >= 64 && stored <= 100)
        return 72;
    if (stored >= 101 && stored <= 269)
        return 180;
    return 360;
}

std::optional<TerrainSelection> SelectTerrainSource(int stored, const std::vector<TerrainChoice>& choices)
{
    // The test for code >= 1 keeps a stored 0 from matching an entry that has no data. The index
    // returned is the 0-based position in choices.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].code >= 1 && choices[i].code == stored)
            return TerrainSelection{static_cast<int>(i), stored, QString()};
    // With the codes 0, 2 and 5 and a stored 3, the first loop finds nothing and this one returns
    // index 1 with code 2.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].code >= 1)
            return TerrainSelection{
                static_cast<int>(i), choices[i].code,
                QStringLiteral("The terrain data chosen for contours is not available; %1 is used instead.")
                    .arg(choices[i].text)};
    return std::nullopt;
}

QStringList ContourOptions::Load(const SettingsStore& store, const QString& app, const QString& fmtvDefault)
{
    // Loading again drops the old slots together with their set marks, so changes that were not
    // saved are lost.
    values_.clear();
    QStringList problems;
    for (const ContourOptionKey& k : ContourOptionKeys()) {
        const QString key = QString::fromLatin1(k.key);
        const QString def = k.def ? QString::fromLatin1(k.def) : fmtvDefault;
        const QString text = store.GetSetting(app, QString::fromLatin1(k.section), key, def);
        Slot s;
        // A stored flag's text is taken by the flag's one reading, as every
        // engine takes it ("True" and "7" are on here as there); only a text
        // that reads as no value is refused, its default shown as the
        // engines take it.
        const storedflags::Flag* flag = storedflags::ByName(QString::fromLatin1(k.section) + QLatin1Char('/') + key);
        const std::optional<bool> flagValue = flag ? storedflags::Reading(*flag, text) : std::nullopt;
        if (flagValue) {
            // A flag's working text is "1" or "0" whatever form was stored, and Save writes it
            // back in that form.
            s.text = *flagValue ? QStringLiteral("1") : QStringLiteral("0");
        } else if (const auto v = flag ? std::optional<QString>() : Convert(k, text)) {
            // Flags do not get here. For them the condition is an empty optional, so a flag that
            // reads as no value goes to the refusal below without being tried by Convert.
            s.text = *v;
        } else {
            // The default takes the same conversion as a stored text, so both have one form. If
            // Convert refuses the default too, its raw text is kept.
            s.text = Convert(k, def).value_or(def);
            s.refused = true;
            problems << QStringLiteral("The contour option %1 holds \"%2\", which cannot be used; %3 is taken "
                                       "instead.")
                            .arg(key, text, def);
        }
        values_[key.toLower()] = s;
    }
    return problems;
}

const ContourOptions::Slot& ContourOptions::At(const QString& key) const
{
    // Load stores the keys in lower case, so the lookup has to lower its key as well.
    const auto it = values_.find(key.toLower());
    if (it == values_.end())
        throw std::out_of_range("unknown contour option " + key.toStdString());
    return it->second;
}

ContourOptions::Slot& ContourOptions::At(const QString& key)
{
    // The lookup and its exception live in the const overload. Casting the const away is valid
    // because this object is not const here.
    return const_cast<Slot&>(static_cast<const ContourOptions*>(this)->At(key));
}

int ContourOptions::Int(const QString& key) const
{
    // Rounded, as the options always were; a text beyond an int is 0, logged once.
    const QString& text = At(key).text;
    // Text that is no number becomes infinity, which fails the range test and so takes the same
    // way out as a number too large for an int.
    const double v = StoredNumber(text).value_or(std::numeric_limits<double>::infinity());
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return static_cast<int>(std::lround(v));
    return static_cast<int>(IntInRange(text, 0, 0, 0, QStringLiteral("Contour ") + key));
}
double ContourOptions::Number(const QString& key) const { return StoredNumber(At(key).text).value_or(0.0); }
QString ContourOptions::Text(const QString& key) const { return At(key).text; }

void ContourOptions::SetInt(const QString& key, int value)
{
    // The setters do not run Convert, so the caller must pass a value within the key's range. The
    // set mark makes Save write the slot even after a refusal, while WasRefused goes on returning
    // true.
    Slot& s = At(key);
    s.text = QString::number(value);
    s.set = true;
}

void ContourOptions::SetNumber(const QString& key, double value)
{
    Slot& s = At(key);
    // Uses the same float form as Convert does for a Single key, so a value set here and one
    // loaded have the same text.
    s.text = QString::number(static_cast<float>(value));
    s.set = true;
}

void ContourOptions::SetText(const QString& key, const QString& value)
{
    Slot& s = At(key);
    s.text = value;
    s.set = true;
}

bool ContourOptions::WasRefused(const QString& key) const { return At(key).refused; }

void ContourOptions::Save(SettingsStore& store, const QString& app) const
{
    for (const ContourOptionKey& k : ContourOptionKeys()) {
        const QString key = QString::fromLatin1(k.key);
        // Throws at the first key when Load has not run, before anything is written to the store.
        const Slot& s = At(key);
        if (s.refused && !s.set)
            continue;
        store.SaveSetting(app, QString::fromLatin1(k.section), key, s.text);
    }
}
