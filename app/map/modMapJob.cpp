#include "app/core/StoredFlags.h"
#include "app/map/modMapJob.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "platform/tools/SettingsStore.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/map/modMapScale.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace mapjob {

namespace {

QString App() { return Globals().AppTitle; }

// Station choice rows and their keys: (list, row, key, default).
struct ChoiceRow {
    int list;
    int row;
    const char* key;
    bool def;
};
constexpr ChoiceRow kChoiceRows[] = {
    {1, 0, "LI", true},     {1, 1, "CP", true},       {1, 2, "AP", true},     {1, 3, "AD", true},
    {1, 4, "VA", true},     {1, 5, "DE", false},      {1, 6, "ST", true},     {2, 0, "Pri", true},
    {2, 1, "First", true},  {2, 2, "Second", true},   {2, 3, "Third", true},  {2, 4, "IFreq", true},
    {2, 5, "TV6", true},    {2, 6, "AllFM", false},   {2, 8, "LPFMs", true},  {2, 7, "Xlators", true},
};
// The TV relation rows 0..8 and their "TVSettings" keys.
constexpr const char* kTVRelationKeys[] = {"Pri", "First", "Second", "Third", "Fourth",
                                           "Seventh", "Eight", "14th", "15th"};

std::optional<bool> Choice(int list, int row)
{
    const auto& p = MapPanel();
    if (!p.stationChoice)
        return std::nullopt;
    return p.stationChoice(list, row);
}

}  // namespace

JobInformation ReadInformation(db::Database& job, int mode)
{
    auto st = job.Prepare(QStringLiteral("SELECT * FROM Information LIMIT 1"));
    if (!st.Step())
        throw std::runtime_error("the job's Information table has no row");
    JobInformation info;
    auto text = [&](const char* col) {
        const int i = st.FindColumn(QString::fromLatin1(col));
        return i < 0 || st.IsNull(i) ? QString() : st.GetText(i);
    };
    auto number = [&](const char* col) {
        const int i = st.FindColumn(QString::fromLatin1(col));
        return i < 0 || st.IsNull(i) ? 0.0 : st.GetDouble(i);
    };
    auto optionalText = [&](const char* col) -> std::optional<QString> {
        const int i = st.FindColumn(QString::fromLatin1(col));
        if (i < 0)
            return std::nullopt;
        return st.IsNull(i) ? QString() : st.GetText(i);
    };
    info.Source = text("Source");
    info.TLat = number("TLat");
    // FM and TV jobs store it positive west; the program works east positive.
    info.TLon = mode == ModeAM ? number("TLon") : -number("TLon");
    info.TChan = static_cast<int>(number("TChan"));
    info.TClass = optionalText("TClass");
    info.TIClass = optionalText("TIClass");
    info.TFreq = static_cast<float>(number("TFreq"));
    info.OffSetN = number("OffSetN");
    info.OffSetW = number("OffSetW");
    info.Comments = text("Comments");
    return info;
}

QString SourceMasterDBOf(const QString& source)
{
    if (!source.contains('|'))
        return source;
    return QString::fromStdString(modUtils::GetDelimField(source.toStdString(), "|", 2)).trimmed();
}

QString AntDescriptFor(const QString& sourceMasterDB)
{
    if (sourceMasterDB.size() <= 3)
        return QStringLiteral("NoFile");
    const QString candidate = sourceMasterDB.left(sourceMasterDB.size() - 3) + QStringLiteral("fam");
    return FileTools::FileExists(candidate) ? candidate : QStringLiteral("NoFile");
}

void ApplyInformation(const JobInformation& info, int mode)
{
    auto& m = MapState();
    m.SourceMasterDB = SourceMasterDBOf(info.Source);
    PlaceJob(info);
    if (mode == ModeFM) {
        m.loadedChannel = info.TChan;
        if (MapPanel().setFMChannel)
            MapPanel().setFMChannel(info.TChan);
        // A char(2) field may come back padded; the panel finds its classes
        // by their bare text.
        if (info.TClass)
            m.JobClass = info.TClass->trimmed();
        if (info.TIClass)
            m.JobIClass = info.TIClass->trimmed();
    } else if (mode == ModeTV) {
        m.loadedChannel = info.TChan;
        if (MapPanel().setTVChannel)
            MapPanel().setTVChannel(info.TChan);
    } else if (mode == ModeAM) {
        m.JobFreq = info.TFreq;
    }
    m.JobComments = info.Comments;
    Settings().SaveSetting(App(), QStringLiteral("Contour"), QStringLiteral("Con_AntDescript"),
                           AntDescriptFor(m.SourceMasterDB));
    StartRecentreQueue(m.Centre().Lat(), m.Centre().Lon());
}

void PlaceJob(const JobInformation& info)
{
    auto& m = MapState();
    m.SetSite(GeoPlace::Nad83(info.TLat, info.TLon));
    m.JobOffsetN = info.OffSetN;
    m.JobOffsetW = info.OffSetW;
    double range = 0, bearing = 0;
    GeoCalc::OffsetToRangeBearing(m.JobOffsetN, -m.JobOffsetW, range, bearing);
    double lat = m.Site().Lat(), lon = m.Site().Lon();
    GeoCalc::Instance().DestinationPoint(m.Site().Lat(), m.Site().Lon(), lat, lon, range, bearing);
    m.SetCentre(GeoPlace::Nad83(lat, lon));
}

QString RangeCapFor(int mode)
{
    if (mode != ModeFM)
        return QString();
    return storedflags::Read(storedflags::kReduceRadii) ? QStringLiteral(" km, Clearance: -0.5km")
                                         : QStringLiteral(" km, Clearance: FCC");
}

int LoadDisplaySettings(int mode)
{
    auto& s = Settings();
    auto& m = MapState();
    const auto& p = MapPanel();
    const QString section = QStringLiteral("Settings");
    // The "Settings" keys describe the FM rows; AM and TV panels lay other
    // choices on the same row numbers, so there the panel's own rows stand.
    if (mode == ModeFM) {
        for (const ChoiceRow& r : kChoiceRows) {
            const bool on = SettingsStore::ToBool(s.GetSetting(App(), section, QString::fromLatin1(r.key), r.def), r.def);
            if (p.setStationChoice)
                p.setStationChoice(r.list, r.row, on);
        }
        m.AllFM = Choice(2, 6).value_or(
            SettingsStore::ToBool(s.GetSetting(App(), section, QStringLiteral("AllFM"), false), false));
    }
    const int range = mode == ModeAM ? s.GetSetting(App(), section, QStringLiteral("AMRange"), "300").toDouble()
                                     : s.GetSetting(App(), section, QStringLiteral("Range"), "30").toDouble();
    if (p.setMapRange)
        p.setMapRange(range);
    m.RangeCap = RangeCapFor(mode);
    if (p.setRangeCaption)
        p.setRangeCaption(QStringLiteral("Range: ") + QString::number(p.mapRange ? p.mapRange() : range) + m.RangeCap);
    const int scale = static_cast<int>(s.GetSetting(App(), section, QStringLiteral("MapScale"), "10").toDouble());
    return scale;
}

void SaveDisplaySettings(int mode, int scalePosition)
{
    auto& s = Settings();
    const auto& p = MapPanel();
    const QString section = QStringLiteral("Settings");
    const int range = p.mapRange ? p.mapRange() : 0;
    if (mode == ModeFM) {
        for (const ChoiceRow& r : kChoiceRows) {
            if (r.list == 2 && r.row == 6)
                continue;
            if (auto on = Choice(r.list, r.row))
                s.SaveSetting(App(), section, QString::fromLatin1(r.key), *on);
        }
        s.SaveSetting(App(), section, QStringLiteral("AllFM"), MapState().AllFM);
        if (p.mapRange)
            s.SaveSetting(App(), section, QStringLiteral("Range"), mapscale::FormatNumber(range, QStringLiteral("###")));
    } else if (mode == ModeTV) {
        for (int row = 0; row < 9; ++row)
            if (auto on = Choice(2, row))
                s.SaveSetting(App(), QStringLiteral("TVSettings"), QString::fromLatin1(kTVRelationKeys[row]), *on);
    } else if (mode == ModeAM) {
        if (p.mapRange)
            s.SaveSetting(App(), section, QStringLiteral("AMRange"), mapscale::FormatNumber(range, QStringLiteral("###")));
    }
    s.SaveSetting(App(), section, QStringLiteral("MapScale"), mapscale::FormatNumber(scalePosition, QStringLiteral("##")));
}

void RemoveJobFiles(const QString& jobName)
{
    if (jobName.isEmpty())
        return;
    FileTools::DeleteFile(jobName);
    const QFileInfo fi(jobName);
    const QString base = fi.dir().filePath(fi.completeBaseName());
    for (const char* ext : {".mco", ".mst", ".ctr", ".mr1", ".mr2", ".mrr", ".mhy", ".mpl"})
        FileTools::DeleteFile(base + QString::fromLatin1(ext));
    if (FileTools::FileExists(jobName))
        MakeReadWrite(jobName);
}

}  // namespace mapjob
