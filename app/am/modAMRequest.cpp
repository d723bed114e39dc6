#include "app/am/modAMRequest.h"

#include "app/allocation/modStationList.h"
#include "app/am/AMContourGroup.h"
#include "app/am/modAM.h"
#include "app/am/modAMContour.h"
#include "app/am/modAMSigma.h"
#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourFile.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "platform/tools/ShownName.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace modAMContour {

namespace {

QString Setting(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("AMContour"), key, def);
}

bool SettingTrue(const QString& key, bool def)
{
    const QString v = Setting(key, def ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (ok)
        return n != 0;
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// A setting's text read whole as a number; nullopt when it is none.
std::optional<double> SettingNumber(const QString& key, const QString& def)
{
    const textnumber::Reading r = textnumber::Read(Setting(key, def).toStdString());
    if (!r.ok())
        return std::nullopt;
    return r.value;
}

std::int32_t SettingColor(const char* key, std::int32_t def)
{
    const auto v = SettingNumber(QString::fromLatin1(key), QString::number(def));
    return v ? static_cast<std::int32_t>(std::lround(*v)) : def;
}

void Tell(const QString& text)
{
    if (Requests().report) {
        Requests().report(text);
        return;
    }
    bool show = false;
    modErrorTrap::ErrTrap("modAMContour:GetAMContourInfo:", show, std::runtime_error(text.toStdString()));
}

// A batch of contour requests (a station's contours, the affected stations)
// says a missing conductivity map once, not once per contour, and tells its
// refusals in one message when it ends, not one box per contour.
struct Batch {
    int depth = 0;
    QSet<QString> missing;
    QStringList reports;
};
Batch& TheBatch()
{
    static Batch b;
    return b;
}

void Report(const QString& text)
{
    if (TheBatch().depth > 0) {
        if (!TheBatch().reports.contains(text))
            TheBatch().reports << text;
        return;
    }
    Tell(text);
}

class BatchScope {
public:
    BatchScope()
    {
        if (TheBatch().depth++ == 0) {
            TheBatch().missing.clear();
            TheBatch().reports.clear();
        }
    }
    ~BatchScope()
    {
        if (--TheBatch().depth > 0 || TheBatch().reports.isEmpty())
            return;
        const QStringList reports = std::exchange(TheBatch().reports, {});
        try {
            Tell(reports.join(QStringLiteral("\r\n")));
        } catch (...) {
            // A report that cannot be shown ends no request.
        }
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;
};

double Number(const AmVariant& v) { return v.vt == AmVariant::Empty || v.vt == AmVariant::Null ? 0 : v.ToDouble(); }

// For a missing map under a user conductivity file: which of its bearings
// need the map (every other one is the file's alone).
QString UserFileNote(const QString& rule)
{
    if (rule.right(4).toUpper() != QLatin1String(".CSV"))
        return {};
    QFile csv(rule);
    if (!csv.open(QIODevice::ReadOnly))
        return {};
    try {
        const std::vector<int> left = modAMSigma::BearingsLeftToMap(modAMSigma::ParseUserCsv(csv.readAll()));
        return QStringLiteral(" (%1 leaves the %2 %3 to the map)")
            .arg(QDir::toNativeSeparators(rule),
                 left.size() == 1 ? QStringLiteral("bearing") : QStringLiteral("bearings"),
                 modAMSigma::BearingsText(left));
    } catch (const std::runtime_error&) {
        return {};
    }
}

// The site's map radial file, built in its own task of the progress window
// when the cache has none yet; a failure is reported naming the station.
bool MakeSigmaFileFor(const AMContourInfo& r)
{
    const auto kind = MapKindFor(r.Cond_Rule);
    if (!kind)
        return true;  // a constant needs no map
    qvxAMGWave::AM& am = modAM::State().gAMGWave;
    const Folders folders = ProgramFolders();
    const double lon = r.Site.Lon(), lat = r.Site.Lat();
    if (QFileInfo::exists(QDir(folders.sigma).filePath(modAMSigma::MapSigmaName(am, lon, lat, *kind))))
        return true;
    const bool r2 = *kind == qvxAMGWave::MapKind::R2;
    bool ran = false;
    QString failure, missing;
    auto work = [&](const RequestHooks::Progress& progress) {
        ran = true;
        try {
            modAMSigma::MakeMapSigmaFile(am, folders.sigma, folders.maps, *kind, lon, lat, [&](int radial) {
                progress(QStringLiteral("Processing Ground Conductivity Radial # %1").arg(radial + 1),
                         (radial + 1) * 100 / 72);
            });
        } catch (const modAMSigma::MissingMap& e) {
            missing = QString::fromStdString(e.what());
            missing += UserFileNote(r.Cond_Rule);
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
    };
    if (Requests().runTask)
        Requests().runTask(r2 ? QStringLiteral("MakeR2SigmaFile") : QStringLiteral("MakeM3SigmaFile"), work);
    else
        work([](const QString&, int) {});
    if (!missing.isEmpty()) {
        if (!TheBatch().missing.contains(missing)) {
            TheBatch().missing.insert(missing);
            Report(QStringLiteral("The %1 mV/m contour was not made: %2: %3. Put the FCC's ground-conductivity "
                                  "maps there, or choose a constant conductivity in the AM contour options; no "
                                  "other contour of this request that needs the map is made either.")
                       .arg(FormatMvm(r.mVm), r.ID, missing));
        }
        return false;
    }
    if (!ran)
        failure = QStringLiteral("the conductivity radial file was not built");
    if (!failure.isEmpty()) {
        Report(QStringLiteral("The %1 mV/m contour was not made: %2: %3").arg(FormatMvm(r.mVm), r.ID, failure));
        return false;
    }
    return true;
}

// Computes the record and adds it (to the AM group, or by `add`); a failure
// is reported and adds nothing.
bool ComputeAndAdd(AMContourInfo r, const std::function<void(const AMContourInfo&)>& add = {})
{
    if (!MakeSigmaFileFor(r))
        return false;
    const QString caption = QStringLiteral("Processing %1 Distance to %2 mV/m Contour")
                                .arg(r.ID, QString::number(static_cast<double>(r.mVm)));
    bool ran = false;
    QString failure;
    auto work = [&](const RequestHooks::Progress& progress) {
        ran = true;
        try {
            progress(caption, 0);
            GCIAM_CalcAMContour(modAM::State().gAMGWave, r, true, ProgramFolders(),
                                [&](int azimuth) { progress(caption, azimuth * 100 / 360); });
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
    };
    if (Requests().runTask)
        Requests().runTask(QStringLiteral("MakeAMContour"), work);
    else
        work([](const QString&, int) {});
    if (!ran)
        failure = r.ID + QStringLiteral(": the computation did not run");
    if (!failure.isEmpty()) {
        Report(QStringLiteral("The %1 mV/m contour was not made: %2").arg(FormatMvm(r.mVm), failure));
        return false;
    }
    if (add)
        add(r);
    else
        AddAMContourSite(r);
    return true;
}

void SaveSetting(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), key, value);
}

// A search range of "AMContour": its text read whole as a 16-bit whole number; a text that is no
// number ("600 km", "6OO") is none, and the range its default.
int RangeSetting(const char* key, const char* def)
{
    const textnumber::Reading r = textnumber::Read(Setting(QString::fromLatin1(key), QString::fromLatin1(def)).toStdString());
    const double v = r.ok() ? r.value : QString::fromLatin1(def).toDouble();
    return static_cast<int>(std::clamp(std::round(v), -32768.0, 32767.0));
}

}  // namespace

double MinimumEffectiveField(const QString& dbPath, std::int32_t applicationId)
{
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    const auto cls = d.QueryValue(QStringLiteral("SELECT station_class FROM am_eng_data WHERE application_id = ?1"),
                                  applicationId);
    const QString c = cls ? cls->toString().trimmed().toUpper() : QString();
    if (c == QLatin1String("A"))
        return 362;
    if (c == QLatin1String("C"))
        return 241;
    return 282;  // classes B and D, and a class not stored
}

QString ProposedSelectKey(int k)
{
    static const char* const keys[7] = {"PSel0", "PSel1", "PSel2", "PSel3", "PSel4", "PSel5", "PSel6"};
    return k >= 0 && k < 7 ? QString::fromLatin1(keys[k]) : QString();
}

const std::array<ContourKind, 14>& ContourKinds()
{
    static const std::array<ContourKind, 14> kinds = {{
        {"Interfering to Co-channel Class A", 0.005f, "Co-A", 65280},
        {"Interfering-1 to Co-channel Class BCD", 0.025f, "Co-1", 65280},
        {"Interfering-2 to Co-channel Class BCD", 0.5f, "Co-2", 255},
        {"Interfering-1 to 1st Adjacent", 0.25f, "1st-1", 65535},
        {"Interfering-2 to 1st Adjacent", 0.5f, "1st-2", 16776960},
        {"Interfering to 2nd Adjacent", 5.0f, "2nd", 16711935},
        {"Interfering to 3rd Adjacent", 25.0f, "3rd", 16711680},
        {"Protected from I-Co-A", 0.1f, "Co-A", 65280},
        {"Protected from I-Co-1", 0.5f, "Co-1", 65280},
        {"Protected from I-Co-2", 0.025f, "Co-2", 255},
        {"Protected from I-1st Adj-1", 0.5f, "1st-1", 65535},
        {"Protected from I-1st Adj-2", 0.25f, "1st-2", 16776960},
        {"Protected from I-2nd Adj", 5.0f, "2nd", 16711935},
        {"Protected from I-3rd Adj", 25.0f, "3rd", 16711680},
    }};
    return kinds;
}

RequestHooks& Requests()
{
    static RequestHooks hooks;
    return hooks;
}

namespace {

// The station a contour request names before its rows are read: the call
// sign its facility row gives, else its antenna system's key.
QString StationNamedBeforeReading(const QString& path, int antSysId, int facilityId)
{
    try {
        db::Database d(path, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = ?1;"));
        st.Bind(1, facilityId);
        if (st.Step() && !st.IsNull(0) && !st.GetText(0).trimmed().isEmpty())
            return ShownName(st.GetText(0).trimmed());
    } catch (const std::exception&) {
        // The name is only a help to the message: the key names it too.
    }
    return QStringLiteral("antenna system %1").arg(antSysId);
}

// A value the contour is computed from that no station has: "dLat NULL is
// not a latitude (-90 to 90)"; empty when the value serves.
QString UnusableValue(const char* field, const AmVariant& v, double lo, double hi, const char* what)
{
    const bool number = !AmIsAbsent(v) && !AmHoldsNoNumber(v);
    if (number) {
        const double x = v.ToDouble();
        if (x >= lo && x <= hi)
            return {};
    }
    const QString shown = v.vt == AmVariant::Null || v.vt == AmVariant::Empty ? QStringLiteral("NULL")
                                                                              : QStringLiteral("'%1'").arg(v.ToText().left(40));
    return QStringLiteral("%1 %2 is not %3 (%4 to %5)")
        .arg(QLatin1String(field), shown, QLatin1String(what))
        .arg(lo)
        .arg(hi);
}

}  // namespace

void GCIAM_ContourInfoByKey(int antSysId, int facilityId, const QString& dbPath, AMContourInfo& out)
{
    const QString path = dbPath.isEmpty() ? DbState().gAMWorkDBPath : dbPath;
    modAM::AMState& s = modAM::State();
    AmAntSys_Type sys = s.gAMAntSys;
    AmTowerArray towers;
    AmAugArray augs;
    AmPattern_Type pattern;
    AmFacility_Type fac;
    QString missing;
    bool hasTowers = false;
    // A value of the station's rows that cannot be read costs its contour,
    // with the station named, not the words of the reader alone.
    try {
        hasTowers = modAM::InitAMAnt(path, antSysId, sys, towers, augs, pattern, s.gAMGWave, &missing);
        modAM::InitAMFac(path, facilityId, fac);
        if (const QString bad = UnusableValue("application_id", sys.application_id, 1, 2147483647, "a key");
            !bad.isEmpty())
            throw std::runtime_error(bad.toStdString());
        modAM::InitAMApp(path, static_cast<int>(Number(sys.application_id)), fac);
    } catch (const std::exception& e) {
        throw std::runtime_error((StationNamedBeforeReading(path, antSysId, facilityId) + QStringLiteral(": ") +
                                  QString::fromStdString(e.what()))
                                     .toStdString());
    }
    s.gAMAntSys = sys;
    s.gAMTowers = towers;
    s.gAMAugs = augs;
    s.gAMPattern = pattern;
    s.gAMFac = fac;
    const QString call = fac.fac_callsign.ToText().trimmed();
    // What the user is told names the station, its call sign isolated from
    // the colon and the words after it.
    const QString name = call.isEmpty() ? QString::number(antSysId) : ShownName(call);
    const bool directional = sys.ant_dir_ind.ToText().trimmed().toUpper() == QLatin1String("Y");
    if (!hasTowers && directional)
        throw std::runtime_error(QStringLiteral("%1: the antenna system has no towers; enter its array in the "
                                                "station editor first")
                                     .arg(name)
                                     .toStdString());

    // Coverage and interference are drawn from the standard pattern
    // (47 CFR 73.185(a)(2)); the theoretical one a lost custom Q leaves would
    // understate them.
    if (!missing.isEmpty())
        throw std::runtime_error((name + QStringLiteral(": ") + missing).toStdString());

    // The site and the frequency the contour stands on: a NULL is no place
    // and no frequency, not 0.
    for (const QString& bad : {UnusableValue("dLat", sys.dLat, -90, 90, "a latitude"),
                               UnusableValue("dLon", sys.dLon, -180, 180, "a longitude"),
                               UnusableValue("fac_frequency", fac.fac_frequency, 530, 1710, "an AM frequency in kHz")})
        if (!bad.isEmpty())
            throw std::runtime_error((name + QStringLiteral(": ") + bad).toStdString());

    AMContourInfo r = out;
    r.ID = call;
    r.Freq = static_cast<float>(Number(fac.fac_frequency));
    r.App_ID = static_cast<std::int32_t>(Number(sys.application_id));
    r.AntSys_ID = antSysId;
    // The station tables give the site in NAD 27; a contour record, like the
    // map it is drawn on, holds NAD 83.
    r.Site = GeoPlace::Nad27(Number(sys.dLat), Number(sys.dLon));
    r.PwrKW = static_cast<float>(Number(sys.Power));
    if (!hasTowers) {
        // A non-directional system kept without its tower (as the FCC's
        // tables give most): a circle of its theoretical RMS field, or of the
        // class's minimum effective field of 47 CFR 73.189(b)(2) when none is
        // stored, for its power.
        const double power = Number(sys.Power);
        if (!(power > 0))
            throw std::runtime_error((name + QStringLiteral(": the antenna system has no power")).toStdString());
        double rms = Number(sys.rms_Theoretical);
        if (!(rms > 0))
            rms = MinimumEffectiveField(path, static_cast<std::int32_t>(Number(sys.application_id)));
        for (float& e : r.Pattern)
            e = static_cast<float>(rms * std::sqrt(power));
        r.RMS = rms;
        out = r;
        return;
    }
    const int kind = modAM::PatternKind(sys);
    const auto& field = kind == 1 ? pattern.EO : kind == 2 ? pattern.EA : pattern.ET;
    for (int i = 0; i < 72; ++i)
        r.Pattern[static_cast<std::size_t>(i)] = static_cast<float>(field[static_cast<std::size_t>(i)]);
    r.RMS = Number(kind == 1 ? sys.rms_Standard : kind == 2 ? sys.rms_Augmented : sys.rms_Theoretical);
    out = r;
}

void AddAMContourSite(const AMContourInfo& r)
{
    AMContourState& st = AMContours();
    if (!st.gAMContourGroup)
        return;
    st.gAMContourGroup->PutInGroup(r);
    // The array is taken again after an insertion too: it is the map's copy,
    // and a stale one would leave the new contour undrawn.
    st.gAMContours = st.gAMContourGroup->GetGroup();
    JobFiles().gJobChanged = true;
    if (Requests().groupChanged)
        Requests().groupChanged();
}

void DeleteAMContourSite(int index)
{
    AMContourState& st = AMContours();
    if (!st.gAMContourGroup || !st.gAMContourGroup->RemoveFromGroup(index))
        return;
    st.gAMContours = st.gAMContourGroup->GetGroup();
    JobFiles().gJobChanged = true;
    if (Requests().groupChanged)
        Requests().groupChanged();
}

void ReplaceAMContourSite(int index, const AMContourInfo& r)
{
    AMContourState& st = AMContours();
    if (!st.gAMContourGroup || !st.gAMContourGroup->ReplaceInGroup(r, index))
        return;
    st.gAMContours = st.gAMContourGroup->GetGroup();
    JobFiles().gJobChanged = true;
    if (Requests().groupChanged)
        Requests().groupChanged();
}

int GetAMContourInfo(int key, int facility)
{
    const BatchScope batch;
    if (key == kAffectedStations)
        return GetAffectedContours();
    AMContourInfo r;
    r.Cond_Rule = Conductivity_Rule_AM();
    try {
        GCIAM_ContourInfoByKey(key, facility, Globals().gJobDBPath, r);
    } catch (const std::exception& e) {
        Report(QStringLiteral("No contour can be made: %1").arg(QString::fromStdString(e.what())));
        return 0;
    }
    if (Requests().askRequest)
        Requests().askRequest();
    if (SettingTrue(QStringLiteral("Con_Cancel"), true))
        return 0;
    int added = 0;
    r.Visible = -1;
    if (SettingTrue(QStringLiteral("Con_Proposed"), true)) {
        for (int k = 0; k <= 6; ++k) {
            const auto sel = SettingNumber(ProposedSelectKey(k), QStringLiteral("0"));
            if (!sel || *sel != 1)
                continue;
            const ContourKind& kind = ContourKinds()[static_cast<std::size_t>(k)];
            r.mVm = kind.level_mVm;
            r.Color = SettingColor(kind.colorKey, kind.defaultColor);
            r.Descript = QString::fromLatin1(kind.label);
            added += ComputeAndAdd(r) ? 1 : 0;
        }
        return added;
    }
    for (int i = 0; i <= 11; ++i) {
        const auto sel = SettingNumber(QStringLiteral("CSel%1").arg(i), QStringLiteral("0"));
        if (!sel || *sel != 1)
            continue;
        const QString text = Setting(QStringLiteral("CVal%1").arg(i), QString());
        bool ok = false;
        const double level = text.trimmed().toDouble(&ok);
        if (!ok || !(level > 0))
            continue;
        r.mVm = static_cast<float>(level);
        r.Color = SettingColor(QStringLiteral("CCol%1").arg(i).toLatin1().constData(), 65280);
        r.Descript = QStringLiteral("User Defined ") + text;
        added += ComputeAndAdd(r) ? 1 : 0;
    }
    return added;
}


namespace {

// The antenna systems the job's station tables hold; every AM station has one.
std::int64_t JobAntennaSystems()
{
    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    db::Statement rows = d.Prepare(QStringLiteral("SELECT COUNT(*) FROM am_ant_sys"));
    return rows.Step() ? rows.GetInt64(0) : 0;
}

}  // namespace

QString NoAffectedStationsText()
{
    if (JobAntennaSystems() == 0)
        return QStringLiteral("No affected stations: the station tables of the job %1 are empty, so it holds no AM "
                              "station to look at. Build the job again with File > New Job... from an AM station "
                              "database that holds stations, then ask again.")
            .arg(ShownJobName());
    const modAMNewJob::ShortListSearch s = AffectedSearch();
    return QStringLiteral("No affected stations: no station of the job %1 is within the search ranges of %2 kHz "
                          "(co-channel %3 km, first adjacent %4 km, second %5 km, third %6 km) with the relations, "
                          "hours and statuses chosen under the job panel's Affected tab. Choose more there, or widen "
                          "the ranges under AM Contour Options, then ask again.")
        .arg(ShownJobName())
        .arg(static_cast<double>(s.jobFreq_kHz))
        .arg(s.rangeCoChan)
        .arg(s.range1Adj)
        .arg(s.range2Adj)
        .arg(s.range3Adj);
}

modAMNewJob::ShortListSearch AffectedSearch()
{
    const modStationList::JobView& v = modStationList::View();
    modAMNewJob::ShortListSearch s;
    const GeoPlace centre = v.jobCentre.ToNad83();
    s.jobLat = centre.Lat();
    s.jobLon = centre.Lon();
    s.jobFreq_kHz = v.JobFreq;
    s.rangeCoChan = RangeSetting("Range_CoChan", "600");
    s.range1Adj = RangeSetting("Range_1Adj", "300");
    s.range2Adj = RangeSetting("Range_2Adj", "150");
    s.range3Adj = RangeSetting("Range_3Adj", "75");
    s.rangePctA = RangeSetting("Range_PctA", "20");
    for (std::size_t i = 0; i < 4; ++i)
        s.relation[i] = v.amAffected2[i];
    for (std::size_t i = 0; i < 7; ++i)
        s.hoursSel[i] = v.amAffected2[4 + i];
    // The panel lists "International" before "User Defined"; the search keeps
    // "U" before "I" (whose choice also takes every other code).
    static const std::size_t kStatusOfRow[9] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
    for (std::size_t row = 0; row < 9; ++row)
        s.statusSel[kStatusOfRow[row]] = v.amStatus[row];
    return s;
}

int GetAffectedContours()
{
    const BatchScope batch;
    std::vector<modAMNewJob::ShortListKey> list;
    try {
        list = modAMNewJob::GetAMShortKeys(Globals().gJobDBPath, AffectedSearch());
    } catch (const std::exception& e) {
        Report(QStringLiteral("The affected stations could not be found: %1").arg(QString::fromStdString(e.what())));
        return 0;
    }
    // Nothing to review: the user is told why, since the command otherwise
    // ends with nothing added and nothing said.
    if (list.empty() || list.front().Facility_ID == -1) {
        Report(NoAffectedStationsText());
        return 0;
    }
    if (Requests().reviewShortList)
        Requests().reviewShortList(list);
    if (list.empty() || list.front().AntSys_ID == -1)
        return 0;
    const QString rule = Conductivity_Rule_AM();
    int added = 0;
    for (const modAMNewJob::ShortListKey& k : list) {
        if (!k.Include)
            continue;
        std::vector<int> kinds;
        switch (k.Relation) {
        case 0:
            kinds = {k.Class == QLatin1String("A") ? 7 : 8, 9};
            break;
        case 1:
            kinds = {10, 11};
            break;
        case 2:
            kinds = {12};
            break;
        case 3:
            kinds = {13};
            break;
        default:
            continue;
        }
        for (const int kindIndex : kinds) {
            AMContourInfo r;
            r.Cond_Rule = rule;
            try {
                GCIAM_ContourInfoByKey(k.AntSys_ID, k.Facility_ID, Globals().gJobDBPath, r);
            } catch (const std::exception& e) {
                Report(QStringLiteral("No contour can be made: %1").arg(QString::fromStdString(e.what())));
                break;  // the station's other contours would fail alike
            }
            const ContourKind& kind = ContourKinds()[static_cast<std::size_t>(kindIndex)];
            r.Visible = -1;
            r.mVm = kind.level_mVm;
            r.Color = SettingColor(kind.colorKey, kind.defaultColor);
            r.Descript = QString::fromLatin1(kind.label);
            added += ComputeAndAdd(r) ? 1 : 0;
        }
    }
    return added;
}

void AddAMContourToFMSite(const AMContourInfo& r)
{
    AddContourSite(ReadAMCFile(r));
    JobFiles().gJobChanged = true;
    ContourEngineState& s = ContourEngine();
    s.gRefreshContourGrid = true;
    if (ContourManagerLoaded() && s.host.loadStations)
        s.host.loadStations(0);
    if (s.host.analysisFlags && s.host.analysisFlags() == 4)
        RequestMapRepaint(100, false);
}

int GetAMContourInfoFromFM(int key, int facility)
{
    AMContourInfo r;
    // The conductivity source setting belongs to AM jobs: an FM job's AM
    // contour is always over the M3 map.
    r.Cond_Rule = QStringLiteral("M3");
    try {
        GCIAM_ContourInfoByKey(key, facility, DbState().gAMWorkDBPath, r);
    } catch (const std::exception& e) {
        Report(QStringLiteral("No contour can be made: %1").arg(QString::fromStdString(e.what())));
        return 0;
    }
    SaveSetting(QStringLiteral("InFMIdent"), r.ID);
    if (Requests().askInFMRequest)
        Requests().askInFMRequest();
    if (SettingTrue(QStringLiteral("Con_Cancel"), true))
        return 0;
    // The level as the dialog shows it, to three decimals; a text that is no number is named, never
    // read by the number it begins with.
    const QString levelText = Setting(QStringLiteral("InFMCVal"), QStringLiteral("2.0"));
    const textnumber::Reading typed = textnumber::Read(levelText.toStdString());
    if (!typed.ok()) {
        Report(QStringLiteral("No contour can be made: the level \"%1\" %2.")
                   .arg(levelText.trimmed(), QString::fromStdString(textnumber::Said(typed.fault))));
        return 0;
    }
    const double level = std::round(typed.value * 1000.0) / 1000.0;
    if (!(level > 0)) {
        Report(QStringLiteral("No contour can be made: the level must be above 0 mV/m."));
        return 0;
    }
    r.Color = SettingColor("InFMCol", 16711680);
    r.mVm = static_cast<float>(level);
    r.ID = Setting(QStringLiteral("InFMIdent"), QStringLiteral("User"));
    r.Descript = Setting(QStringLiteral("InFMDescript"), QStringLiteral("AM Contour"));
    r.Visible = -1;
    return ComputeAndAdd(r, AddAMContourToFMSite) ? 1 : 0;
}

}  // namespace modAMContour
