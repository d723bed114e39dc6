/*
 * Decides which field measurement points the map shows, and prepares imports and value bounds.
 * Init settles the folder and the value table and SetView stores the view; ApplySelection needs
 * both, since it reads the chosen files, colours their points by table and view and keeps the
 * visible ones in the shared state. The import and bound helpers work on their arguments and leave
 * that state alone. A set's NumRecs is its last index until BuildDisplayList makes its result,
 * where it is the count.
 */
#include "components/mapdata/fielddata/modFieldDataDisp.h"

#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fielddata {

FieldDisplayState& State()
{
    static FieldDisplayState s;
    return s;
}

// Assigns into the same object, so references taken from State() stay valid; the folder is empty
// again until Init runs.
void ResetState() { State() = FieldDisplayState{}; }

QString DefaultKeyPath() { return QDir(State().FieldMeasFolder).filePath(QStringLiteral("DefaultValues.val")); }

void Init(SettingsStore& settings)
{
    FieldDisplayState& s = State();
    s.DotFillStyle = 0;
    const QString common = QStringLiteral("Common"), folders = QStringLiteral("Folders"),
                  key = QStringLiteral("FieldMeasFolder");
    s.FieldMeasFolder = settings.GetSetting(common, folders, key, QString());
    if (s.FieldMeasFolder.trimmed().isEmpty()) {
        const QString base = settings.GetSetting(QString(), QString(), QString(), QString());
        s.FieldMeasFolder = QDir(base).filePath(QStringLiteral("FieldMeasurements"));
        settings.SaveSetting(common, folders, key, s.FieldMeasFolder);
    }
    // A plain file of that name fails isDir and then mkpath too, and so ends in the exception. The
    // value table has not been touched by then.
    if (!QFileInfo(s.FieldMeasFolder).isDir() && !QDir().mkpath(s.FieldMeasFolder))
        throw FieldFileError(QStringLiteral("%1: the field measurement folder cannot be made").arg(s.FieldMeasFolder)
                                 .toStdString());
    // Read into a local table, so a read that breaks off halfway leaves the shared one as it was.
    ValueKeyType table;
    bool read = false;
    try {
        // A missing file, a file of another kind (false) and a damaged one (exception) all end
        // with read false.
        read = QFileInfo::exists(DefaultKeyPath()) && GetValueData(DefaultKeyPath(), table);
    } catch (const FieldFileError&) {
        read = false;   // a damaged default gives way to the factory table
    }
    if (read) {
        s.ValueKey = table;
    } else {
        s.ValueKey = FactoryValueKey();
        PutValueData(DefaultKeyPath(), s.ValueKey);
    }
}

// The edges arrive north, east, south, west, but BoundaryViewType holds north, south, east, west;
// keep the reordering when changing either.
void SetView(double nLat, double eLon, double sLat, double wLon)
{
    FieldDisplayState& s = State();
    s.CurrentView = BoundaryViewType{nLat, sLat, eLon, wLon};
    s.ViewChanged = true;
}

// Comparisons with NaN are false, so a view with a NaN edge fails as well.
bool CViewOK(const BoundaryViewType& v)
{
    return v.ELon >= -180 && v.ELon <= 180 && v.WLon >= -180 && v.WLon <= 180 && v.NLat >= -90 && v.NLat <= 90 &&
           v.SLat >= -90 && v.SLat <= 90 && v.NLat > v.SLat && v.ELon > v.WLon;
}

bool IsPointInWindow(const BoundaryViewType& view, double lat, double lon)
{
    return GeoCalc::IsEastOf(view.ELon, lon) && GeoCalc::IsEastOf(lon, view.WLon) &&
           GeoCalc::IsNorthOf(lat, view.SLat) && GeoCalc::IsNorthOf(view.NLat, lat);
}

// Boxes overlap when neither lies wholly east, west, north or south of the other; each of the four
// tests rules out one side.
bool BoxesOverlap(const BoundaryViewType& file, const BoundaryViewType& view)
{
    return GeoCalc::IsEastOf(view.ELon, file.WLon) && GeoCalc::IsEastOf(file.ELon, view.WLon) &&
           GeoCalc::IsNorthOf(file.NLat, view.SLat) && GeoCalc::IsNorthOf(view.NLat, file.SLat);
}

void SetColors(FieldDataType& set, const BoundaryViewType& view, const ValueKeyType& key)
{
    // NumRecs is a last index, hence the + 1. A data file's array carries a spare element: 11
    // elements with NumRecs 9 give 10 points. The max turns a negative NumRecs into no points, and
    // the min keeps the loop inside the vector.
    const std::size_t n = std::min<std::size_t>(set.Data.size(), static_cast<std::size_t>(std::max(set.NumRecs + 1, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        FieldTestDataType& p = set.Data[i];
        p.Color = IsPointInWindow(view, p.Lat, p.Lon) ? ColorFor(key, p.Val) : -1;
    }
}

QStringList ListDataSets(const QString& folder, const BoundaryViewType& view, const QStringList& selected,
                         QStringList* problems)
{
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (fi.suffix() != QLatin1String("bin"))
            continue;
        BoundaryViewType b;
        try {
            // Only the bounds are asked for here; the points are read later, in BuildDisplayList,
            // for the sets chosen.
            b = GetFDBounds(fi.filePath());
        } catch (const FieldFileError& e) {
            if (problems)
                problems->append(QString::fromStdString(e.what()));
            continue;
        }
        if (BoxesOverlap(b, view) && !selected.contains(fi.fileName()))
            out.append(fi.fileName());
    }
    // QDir::Name alone sorts by case and puts "Zeta.bin" before "alpha.bin"; this order puts alpha
    // first.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

FieldDataType BuildDisplayList(const QString& folder, const QStringList& sets, const BoundaryViewType& view,
                               const ValueKeyType& key, QStringList* problems)
{
    FieldDataType out;
    const QDir dir(folder);
    for (qsizetype i = 0; i < sets.size(); ++i) {
        FieldDataType set;
        try {
            const QString path = dir.filePath(sets[i]);
            // Thrown inside the try so that a vanished file is reported and passed over just like
            // a damaged one.
            if (!QFileInfo::exists(path))
                throw FieldFileError(QStringLiteral("%1: the data set is gone").arg(path).toStdString());
            set = GetFDData(path);
        } catch (const FieldFileError& e) {
            if (problems)
                problems->append(QString::fromStdString(e.what()));
            continue;
        }
        // The units label follows the first name in the list; later sets add points but no label.
        if (i == 0)
            out.DispLabel = set.DispLabel;
        SetColors(set, view, key);
        const std::size_t n = std::min<std::size_t>(set.Data.size(), static_cast<std::size_t>(std::max(set.NumRecs + 1, 0)));
        // SetColors gives -1 both to points outside the view and to those in a switched-off range,
        // so one test drops both. The copies keep their colour.
        for (std::size_t j = 0; j < n; ++j)
            if (set.Data[j].Color > -1)
                out.Data.push_back(set.Data[j]);
    }
    out.NumRecs = static_cast<std::int32_t>(out.Data.size());
    return out;
}

// The list is rebuilt whole from the files, not added to. SelectedSets keeps every name given,
// even one whose file could not be read.
void ApplySelection(const QStringList& sortedSets, QStringList* problems)
{
    FieldDisplayState& s = State();
    s.SelectedSets = sortedSets;
    s.DisplayList = BuildDisplayList(s.FieldMeasFolder, sortedSets, s.CurrentView, s.ValueKey, problems);
}

// --- import ----------------------------------------------------------------------------

std::optional<std::int16_t> ColumnNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double r = std::nearbyint(v);   // halves to even
    // Tested before the cast, because converting a double outside the 16-bit range is undefined.
    // "2.5" gives 2, "3.5" gives 4 and "40000" gives nothing.
    if (r < -32768 || r > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

bool ColDataOK(const QString& lat, const QString& lon, const QString& data)
{
    // The columns are compared after rounding, so "1" and "1.2" count as the same column.
    const auto a = ColumnNumber(lat), b = ColumnNumber(lon), c = ColumnNumber(data);
    return a && b && c && *a != *b && *a != *c && *b != *c;
}

QString ProposedOutput(const QString& folder, const QString& inputPath)
{
    // Only the last suffix goes: "north.day2.csv" proposes "north.day2".
    return QDir(folder).filePath(QFileInfo(inputPath).completeBaseName());
}

QString LimitOutputPath(const QString& chosen)
{
    return chosen.size() > 200 ? chosen.left(200) + QStringLiteral(".bin") : chosen;
}

QString FormatFrequency(float freq)
{
    // The fixed locale gives the same text on every machine, which matters because the text serves
    // as a key. 88.1 starts as "88.100" and is cut to "88.1"; 100 stops at "100.0"; 1234.5 becomes
    // "1,234.5".
    QString t = QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<double>(freq), 'f', 3);
    // One to three decimals: trailing zeros go down to the first.
    while (t.endsWith(QLatin1Char('0')) && t.indexOf(QLatin1Char('.')) < t.size() - 2)
        t.chop(1);
    return t + QLatin1Char(' ');
}

namespace {

QString PlainSingle(float v) { return QString::number(static_cast<double>(v), 'g', 7); }

std::size_t PointCount(const FieldDataType& d)
{
    return std::min<std::size_t>(d.Data.size(), static_cast<std::size_t>(std::max(d.NumRecs + 1, 0)));
}

}  // namespace

std::vector<FrequencyEntry> FrequencyEntries(const FieldDataType& working)
{
    std::vector<FrequencyEntry> out;
    const std::size_t n = PointCount(working);
    for (std::size_t i = 0; i < n; ++i) {
        const float f = working.Data[i].Freq;
        const QString key = FormatFrequency(f).trimmed();
        // Frequencies that print alike, such as 88.1001 and 88.1002, share one entry.
        // KeepFrequencies compares the same text, so checking that entry keeps the points of both.
        if (std::any_of(out.begin(), out.end(), [&](const FrequencyEntry& e) { return e.key == key; }))
            continue;
        // The range covers the points of exactly this frequency.
        float lo = 99999, hi = -99999;
        for (std::size_t j = 0; j < n; ++j)
            if (working.Data[j].Freq == f) {
                const float v = static_cast<float>(working.Data[j].Val);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        out.push_back({key, FormatFrequency(f) + QStringLiteral(" : Range ") + PlainSingle(lo - 1) +
                                QStringLiteral(" to ") + PlainSingle(hi + 1)});
    }
    // Text order, not numeric: "100.3" comes before "88.1".
    std::sort(out.begin(), out.end(), [](const FrequencyEntry& a, const FrequencyEntry& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// An empty set gives 99998 and -99998, a reversed range that no value lies in.
std::pair<double, double> ValueLimits(const FieldDataType& working)
{
    double lo = 99999, hi = -99999;
    for (std::size_t i = 0; i < PointCount(working); ++i) {
        lo = std::min(lo, working.Data[i].Val);
        hi = std::max(hi, working.Data[i].Val);
    }
    return {lo - 1, hi + 1};
}

FieldDataType KeepFrequencies(const FieldDataType& working, const QStringList& checkedKeys)
{
    const auto [lo, hi] = ValueLimits(working);
    FieldDataType out;
    out.DispLabel = working.DispLabel;
    for (std::size_t i = 0; i < PointCount(working); ++i) {
        const FieldTestDataType& p = working.Data[i];
        // The limits lie one beyond the extremes, so the strict tests still admit the lowest and
        // highest values.
        if (p.Val < hi && p.Val > lo && checkedKeys.contains(FormatFrequency(p.Freq).trimmed()))
            out.Data.push_back(p);
    }
    // Back to a last index: 12 points give 11, and none gives -1, which WriteFDFile refuses.
    out.NumRecs = static_cast<std::int32_t>(out.Data.size()) - 1;
    return out;
}

// --- value ranges ---------------------------------------------------------------------------

bool SetBound(std::array<std::int16_t, 7>& b, int i, const QString& text)
{
    if (i < 0 || i > 6)
        return false;
    const auto v = ColumnNumber(text);
    if (!v)
        return false;
    b[i] = *v;
    // Neighbours are pushed one apart; a push past the 16-bit range stops at its end.
    auto clamp = [](int x) { return static_cast<std::int16_t>(std::clamp(x, -32768, 32767)); };
    // Upwards first: with 100, 90, 80, 70, 60, 50, 40, setting bound 3 to 95 makes bound 2 96 and
    // bound 1 97, and 100 stays. Bounds already in order are not moved.
    for (int k = i; k >= 1; --k)
        if (b[k] > b[k - 1])
            b[k - 1] = clamp(b[k] + 1);
    // Downwards likewise: setting bound 1 to 65 in that table makes bound 2 64 and bound 3 63, and
    // 60 stays.
    for (int k = i; k <= 5; ++k)
        if (b[k] < b[k + 1])
            b[k + 1] = clamp(b[k] - 1);
    return true;
}

QString NormalisedUnits(const QString& units)
{
    if (units == QLatin1String("dB(uV/m)") || units == QLatin1String("dB(mW)"))
        return units;
    return QStringLiteral("Relative");
}

}  // namespace fielddata
