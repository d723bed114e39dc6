#include "app/contours/ContourByKey.h"

#include "app/allocation/JobCoordinates.h"
#include "app/core/StoredFlags.h"

#include "app/allocation/modNCESearchDatabase.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/FMClassLookup.h"
#include "platform/tools/GeoPlace.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

[[noreturn]] void NullError(const QString& column)
{
    throw ErrObject(94, ("Invalid use of Null: " + column).toStdString(), "modContour");
}

double Num(const NumberField& f)
{
    const std::optional<double>& v = f.value;
    if (!v)
        NullError(QLatin1String(f.column));
    return *v;
}

QString Text(const TextField& f)
{
    const std::optional<QString>& v = f.value;
    if (!v)
        NullError(QLatin1String(f.column));
    return *v;
}

// A pattern number from the antenna text; a text that is no number fails.
std::int32_t PatternNumber(const QString& ant)
{
    bool ok = false;
    const double v = ant.trimmed().toDouble(&ok);
    if (!ok)
        throw ErrObject(13, ("Type mismatch: " + ant).toStdString(), "modContour");
    return static_cast<std::int32_t>(std::nearbyint(v));
}

std::array<float, 360> ReadPattern(const QString& file, std::int32_t number)
{
    const ContourTerrain& t = ContourEngine().terrain;
    if (t.getAntPat)
        return t.getAntPat(file, number);
    std::array<float, 360> p;
    p.fill(1.0f);
    p[0] = -1.0f;   // no pattern store at hand: the pattern is not found
    return p;
}

// Largest of max_horiz_erp, Horiz_ERP and Vert_ERP: max_horiz_erp when it is
// greater than Horiz_ERP, else Horiz_ERP (also when either is NULL); then
// Vert_ERP when it is greater. A NULL result fails.
float LargestErp(const FmStationRow& row)
{
    const std::optional<double>& m = row.MaxHorizErp.value;
    const std::optional<double>& h = row.HorizErp.value;
    const std::optional<double>& v = row.VertErp.value;
    std::optional<double> r = (m && h && *m > *h) ? m : h;
    if (v && (!r || *v > *r))
        r = v;
    if (!r)
        NullError(QStringLiteral("ERP"));
    return static_cast<float>(*r);
}

FMClassInfo ClassRow(int classNumber)
{
    const std::optional<FMClassInfo> row = FMClassRow(classNumber);
    if (!row)
        throw ErrObject(9, "Subscript out of range: class " + std::to_string(classNumber), "modContour");
    return *row;
}

std::int16_t SettingInt(const QString& key, const QString& def)
{
    return RoundInt(ContourSettingNumber(key, def));
}

std::int16_t NumRadsSetting() { return static_cast<std::int16_t>(storedflags::Read(storedflags::kConRadials)); }

std::int16_t TresSetting() { return static_cast<std::int16_t>(modPropagation::StoredTerrainCode()); }

// The eight-radial average terrain around the record's site (m AMSL).
float HaatRun(const FMContourInfo& rec)
{
    std::array<HATRadInfo, 12> work{};
    const std::int16_t points = SettingInt(QStringLiteral("Con_NumPoints"), QStringLiteral("300"));
    for (HATRadInfo& h : work) {
        h.Valid = -1;
        h.NumPoints = points;
    }
    const ContourTerrain& t = ContourEngine().terrain;
    return t.hatNRadsSilent ? t.hatNRadsSilent(rec.Site.Lat(), rec.Site.Lon(), rec.Tres, 8, work) : -9999.0f;
}

// The contour ID's name by the Con_ID settings; status is the station's
// fm_dom_status (a TV channel 6 station's name has none).
QString IdName(const QString& callSign, const QString& chanClass, const QString& status, bool tv6)
{
    QString name;
    if (storedflags::Read(storedflags::kConIDName))
        name = callSign;
    if (storedflags::Read(storedflags::kConIDChan)) {
        if (tv6)
            name = name.isEmpty() ? QStringLiteral("TV6") : name + QStringLiteral("_5");
        else
            name = name.isEmpty() ? chanClass : name + QLatin1Char('_') + chanClass;
    }
    if (!tv6 && storedflags::Read(storedflags::kConIDStatus)) {
        // The status step lets the event loop run, as the status look-up always has.
        QCoreApplication::processEvents();
        name = name.isEmpty() ? status : name + QLatin1Char('_') + status;
    }
    return name;
}

enum class Reader { ByKey, AutoScan };

// Reads the antenna of `ant` into the record; false when the pattern was not found.
bool ListedAntenna(FMContourInfo& rec, const QString& ant, const QString& patternFile)
{
    rec.ant = ant;
    rec.APat = ReadPattern(patternFile, PatternNumber(ant));
    return rec.APat[0] != -1.0f;
}

void TvChannel6(const StationRecord& station, FMContourInfo& rec)
{
    const TvStationRow& row = station.TV6;
    if (!row.Found)
        throw ErrObject(3021, "No current record", "modContour");
    const std::int32_t key = station.Key;
    rec.Tres = TresSetting();
    rec.Site = GeoPlace::Nad83(Num(row.Lat) / 14400.0, -Num(row.Lon) / 14400.0);
    rec.Station_Rule = 70;
    rec.Radial_HAT[0] = kRadialsNotComputed;
    const QString callSign = Text(row.CallSign).trimmed();
    rec.StnClass.clear();
    rec.ID = MakeContourID(IdName(callSign, QString(), QString(), true), key);
    rec.Chan = 6;
    rec.numRads = NumRadsSetting();
    // A station without an antenna number has a non-directional antenna.
    const QString antenna = row.AntennaId.value.value_or(QString());
    if (antenna.trimmed().isEmpty()) {
        rec.ant = QStringLiteral("Omni");
        rec.Visible = ContourVisible::kShown;
    } else {
        rec.Visible = ListedAntenna(rec, antenna, ContourPatternFile()) ? ContourVisible::kShown
                                                                        : ContourVisible::kAntennaError;
    }
    // The engineering row may be missing: each field that cannot be read
    // (no row, no such column, NULL) keeps its value.
    const TvEngineeringRow& x = station.TV6Engineering;
    if (x.Found) {
        auto take = [](const NumberField& f, auto& field) {
            if (f.value)
                field = static_cast<std::remove_reference_t<decltype(field)>>(*f.value);
        };
        std::int32_t rot = rec.ant_rot;
        take(x.Rotation, rot);
        rec.ant_rot = static_cast<std::int16_t>(rot);
        take(x.Haat, rec.Ant_HAAT);
        take(x.RcAmsl, rec.Ant_AMSL);
        take(x.Erp, rec.mERP);
    }
}

// The rule code of an FM station's pass, as the reader asks for it: by key,
// a rule below 1 marks the record a rule error and is all the pass does (an
// empty optional); for the AutoScan a station with no rule is an
// application's (4).
std::optional<std::int16_t> FmRuleCode(const StationRecord& station, FMContourInfo& rec, Reader mode)
{
    if (mode == Reader::ByKey) {
        const std::int16_t code = Status_Rule(station, false);
        if (code < 1) {
            rec.Visible = ContourVisible::kRuleError;
            rec.Station_Rule = code;
            return std::nullopt;
        }
        return code;
    }
    const std::int16_t code = Status_Rule(station, true);
    return code == 0 ? std::int16_t{4} : code;
}

// The fields of an FM station's record that every rule fills the same way:
// site, terrain setting, class, channel, name and radial count.
// `sites` is the datum of the database the row was read from; the record
// holds NAD 83, as every contour does.
void FmCommonFields(const StationRecord& station, const QString& callSign, const QString& status, Datum sites,
                    FMContourInfo& rec)
{
    const FmStationRow& row = station.Fm;
    rec.Tres = TresSetting();
    rec.Site = GeoPlace(jobcoords::LatDegrees(Num(row.Lat)), jobcoords::LonDegrees(Num(row.Lon)), sites);
    rec.Radial_HAT[0] = kRadialsNotComputed;
    for (HATRadInfo& h : rec.HAT_RadInfo)
        h.Valid = 0;
    rec.Visible = ContourVisible::kShown;
    rec.StnClass = row.StationClass.value.value_or(QString()).trimmed();
    rec.Chan = static_cast<std::int16_t>(Num(row.Channel));
    rec.ID = MakeContourID(IdName(callSign, QString::number(rec.Chan) + rec.StnClass, status, false), station.Key);
    rec.numRads = NumRadsSetting();
}

// The facilities of an FM station's record (antenna, height, power) by its
// rule: the station's own as the row gives them, or its class's maximums.
class FmFacilities {
public:
    FmFacilities(const FmStationRow& row, FMContourInfo& rec, const QString& callSign, const QString& prefix, bool autoScan)
        : row_(row),
          rec_(rec),
          callSign_(callSign),
          prefix_(prefix),
          autoScan_(autoScan),
          classNumber_(ClassStrToNum(rec.StnClass)),
          patternFile_(ContourPatternFile())
    {
    }

    void ByRule(std::int16_t code, bool ownFacilities)
    {
        const bool ownRows = code == 3 || code == 4 || code == 11 || (autoScan_ && (code == 50 || code == 51));
        switch (code) {
        case 1:
        case 5:
            if (!ListedAntenna(rec_, Text(row_.AntennaId), patternFile_))
                rec_.Visible = ContourVisible::kAntennaError;
            rotation();
            asGiven();
            break;
        case 2:
        case 6:
            rec_.ant = QStringLiteral("Omni");
            asGiven();
            break;
        case 7:
        case 30:
        case 31:
            ownAntenna(false);
            asGiven();
            break;
        case 15:
        case 17:
            vacancy();
            break;
        case 16:
        case 18:
            classMaximum();
            break;
        case 20:
        case 21:
            lowPower(code);
            break;
        default:
            if (ownRows)
                ownOrClass(ownFacilities);
            else if ((code >= 40 && code <= 45) || (code >= 50 && code <= 55))
                proposal(code);
            break;
        }
    }

private:
    // An unknown height (a translator the FCC's file gives none for) is never
    // taken as 0 m: the contour is refused, naming the station.
    float haat() const
    {
        if (!row_.Haat.value)
            throw ErrObject(94,
                            ("No antenna height above average terrain on record for " + callSign_ +
                             ": its contour is not computed from an unknown height")
                                .toStdString(),
                            "modContour");
        return static_cast<float>(Num(row_.Haat));
    }
    float amsl() const { return static_cast<float>(Num(row_.RcAmsl)); }
    void rotation() { rec_.ant_rot = RoundInt(std::fmod(Num(row_.Rotation), 360.0)); }
    // The height, the antenna's height above sea level and the largest power
    // as the row gives them.
    void asGiven()
    {
        rec_.Ant_HAAT = haat();
        rec_.Ant_AMSL = amsl();
        rec_.mERP = LargestErp(row_);
    }
    // The station's own antenna when its number has five characters or more;
    // `omniWhenMissing`: a pattern that is not found makes it omni instead of
    // an antenna error.
    void ownAntenna(bool omniWhenMissing)
    {
        const QString ant = row_.AntennaId.value.value_or(QString());
        if (ant.trimmed().size() < 5) {
            rec_.ant = QStringLiteral("Omni");
            return;
        }
        const bool found = ListedAntenna(rec_, ant, patternFile_);
        if (found)
            rotation();
        else if (omniWhenMissing)
            rec_.ant = QStringLiteral("Omni");
        else {
            rec_.Visible = ContourVisible::kAntennaError;
            rotation();
        }
    }
    void classMaximum()
    {
        const FMClassInfo c = ClassRow(classNumber_);
        rec_.ant = QStringLiteral("Omni");
        rec_.Ant_HAAT = c.RefHAAT;
        rec_.Site_HAT = HaatRun(rec_);
        rec_.Ant_AMSL = rec_.Ant_HAAT + rec_.Site_HAT;
        rec_.mERP = c.MaxERP;
    }
    // A vacancy or a reserved allotment (rules 15 and 17).
    void vacancy()
    {
        if (ListedAntenna(rec_, Text(row_.AntennaId), patternFile_))
            rotation();
        else
            rec_.ant = QStringLiteral("Omni");
        // A vacancy without a height (none given, or 0) takes its class's.
        const bool noHeight = !row_.Haat.value;
        rec_.Ant_HAAT = noHeight ? 0.0f : haat();
        if (rec_.Ant_HAAT == 0)
            rec_.Ant_HAAT = ClassRow(classNumber_).RefHAAT;
        rec_.Ant_AMSL = amsl();
        if (rec_.Ant_AMSL == 0) {
            rec_.Site_HAT = HaatRun(rec_);
            rec_.Ant_AMSL = rec_.Ant_HAAT + rec_.Site_HAT;
        }
        if (callSign_ == QLatin1String("U.N.")) {
            rec_.mERP = 20.0f;
        } else {
            rec_.mERP = LargestErp(row_);
            if (!(rec_.mERP > 0))
                rec_.mERP = ClassRow(classNumber_).MaxERP;
        }
    }
    // A low-power FM station: class L1 (rule 20; an application at 30 m and
    // 0.1 kW, its height as given for the AutoScan), class L2 (rule 21) at
    // 0.01 kW.
    void lowPower(std::int16_t code)
    {
        rec_.ant = QStringLiteral("Omni");
        rec_.Ant_HAAT = haat();
        if (code == 21) {
            rec_.Ant_AMSL = amsl();
            rec_.mERP = 0.01f;
            return;
        }
        if (prefix_ == QLatin1String("AP")) {
            if (!autoScan_)
                rec_.Ant_HAAT = 30.0f;
            rec_.mERP = 0.1f;
        } else {
            rec_.mERP = LargestErp(row_);
        }
        rec_.Ant_AMSL = amsl();
    }
    // A station of the job's own rows: its own facilities where asked for (or
    // a licence or permit of a DX job), else its class's maximums at its site.
    void ownOrClass(bool ownFacilities)
    {
        const bool own = ownFacilities || (JobClass() == QLatin1String("DX") &&
                                           (prefix_ == QLatin1String("LI") || prefix_ == QLatin1String("CP")));
        if (own) {
            ownAntenna(autoScan_);
            asGiven();
            return;
        }
        // The class maximums at the station's own site. The site's average
        // terrain comes from the terrain the contour's radials are computed
        // over, so that the class HAAT is the height the contour has: the
        // database's average (its antenna AMSL less its HAAT) rests on the
        // FCC's terrain and can differ by tens of metres. Without terrain here
        // the database's figure stands (the radials then fail too).
        const FMClassInfo c = ClassRow(classNumber_);
        const float databaseTerrain = amsl() - haat();
        rec_.ant = QStringLiteral("Omni");
        rec_.Ant_HAAT = c.RefHAAT;
        const float tileTerrain = HaatRun(rec_);
        rec_.Site_HAT = tileTerrain > -999.0f ? tileTerrain : databaseTerrain;
        rec_.Ant_AMSL = rec_.Ant_HAAT + rec_.Site_HAT;
        rec_.mERP = c.MaxERP;
    }
    // An international allotment or vacancy (rules 40 to 45 and 50 to 55):
    // its class's maximums where the reader serves it.
    void proposal(std::int16_t code)
    {
        const bool served = !autoScan_ || (code >= 40 && code <= 43) || code == 52 || code == 53;
        if (served)
            classMaximum();
    }

    const FmStationRow& row_;
    FMContourInfo& rec_;
    const QString& callSign_;
    const QString& prefix_;
    const bool autoScan_;
    const int classNumber_;
    const QString patternFile_;
};

// One pass of the FM branch: the fields by the rule. Returns the rule code.
std::int16_t FmPass(const StationRecord& station, FMContourInfo& rec, bool ownFacilities, Reader mode,
                    Datum sites = Datum::NAD83)
{
    const FmStationRow& row = station.Fm;
    if (!row.Found)
        throw ErrObject(3021, "No current record", "modContour");
    // A NULL status fails here, before anything is filled.
    const QString status = Text(row.DomStatus);
    const QString prefix = status.left(2).toUpper();
    const std::optional<std::int16_t> code = FmRuleCode(station, rec, mode);
    if (!code)
        return rec.Station_Rule;
    rec.Station_Rule = *code;
    const QString callSign = row.CallSign.value.value_or(QString()).trimmed();
    FmCommonFields(station, callSign, status, sites, rec);
    FmFacilities(row, rec, callSign, prefix, mode == Reader::AutoScan).ByRule(*code, ownFacilities);
    return *code;
}

}  // namespace

QString ContourPatternFile()
{
    const QString file = ContourSetting(QStringLiteral("Con_PatternDatabase"), QString());
    if (!file.trimmed().isEmpty())
        return file;
    return QDir(Globals().gResourceFolder).filePath(QStringLiteral("fcc.pat"));
}

bool GCI_ContourInfoByKey(const StationRecord& station, FMContourInfo& rec, bool useStationFacilities)
{
    try {
        // A row no contour can be drawn from costs that station, named, not
        // the request (a list's other stations are drawn).
        if (SetAsideFromContours(station, "GCI_ContourInfoByKey"))
            return false;
        if (station.InTV6) {
            TvChannel6(station, rec);
            return true;
        }
        const StationRecord* current = &station;
        std::optional<StationRecord> answered;
        for (;;) {
            if (FmPass(*current, rec, useStationFacilities, Reader::ByKey) != 0)
                return true;
            // The answer is the station's row as the status confirmed changed it.
            const ContourQuestions& q = ContourEngine().questions;
            answered = q.ask215Status ? q.ask215Status(station) : std::nullopt;
            // Left undecided (the question cancelled, or no one to ask): the
            // station makes no contour, rather than a record without its
            // name, channel or class drawn at levels that are not its own.
            if (!answered)
                return false;
            current = &*answered;
        }
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modContour:GCI_ContourInfoByKey:", ask, std::current_exception());
        return false;
    }
}

bool GCI_ContourInfoByKeyForAutoScan(std::int32_t key, const QString& dbPath, Datum sites, FMContourInfo& rec,
                                     bool useStationFacilities)
{
    try {
        const StationRecord station = ReadStationRecord(key, dbPath);
        // A scan reads many stations: one whose row holds no channel, place or
        // status is left out of it and logged, not asked about one by one (the
        // station list named it when the job's list was built).
        if (SetAsideFromScan(station, "GCI_ContourInfoByKeyForAutoScan"))
            return false;
        FmPass(station, rec, useStationFacilities, Reader::AutoScan, sites);
        return true;
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modContour:GCI_ContourInfoByKeyForAutoScan:", ask, std::current_exception());
        return false;
    }
}

bool Line_ContourInfoByKeyForAutoScan(ContourLineStation_Type& s, const QString& dbPath)
{
    int retries = 0;
    for (;;) {
        try {
            const StationRecord station = ReadStationRecord(s.StaKey, dbPath);
            const FmStationRow& row = station.Fm;
            if (!row.Found)
                throw ErrObject(3021, "No current record", "modContourLine");
            if (SetAsideFromScan(station, "Line_ContourInfoByKeyForAutoScan")) {
                s.ERPToSite = 0;   // no reach toward the site: the scan takes the station as unread
                return false;
            }
            const QString prefix = Text(row.DomStatus).left(2).toUpper();
            std::int16_t code = Status_Rule(station, true);
            if (code == 0)
                code = 4;
            const QString patternFile = ContourPatternFile();
            const float largest = [&] {
                try {
                    return LargestErp(row);
                } catch (const ErrObject&) {
                    if (code == 15 || code == 17)
                        return 0.0f;
                    throw;
                }
            }();
            // The station's ERP toward the site through its pattern.
            auto toward = [&](const QString& ant, double erp, bool readRotation) {
                const std::array<float, 360> pat = ReadPattern(patternFile, PatternNumber(ant));
                if (pat[0] == -1.0f)
                    return erp;
                const double rot = readRotation ? Num(row.Rotation) : 0.0;
                const int az = static_cast<int>(std::fmod(std::nearbyint(s.BearingToSite - rot + 360.0), 360.0));
                const double f = pat[static_cast<std::size_t>((az + 360) % 360)];
                return erp * f * f;
            };
            // The site's average terrain over the terrain the radial toward
            // the site is read from (code 3, else code 1); below -999 when
            // neither has it.
            auto terrainRun = [&] {
                FMContourInfo probe;
                probe.Site = s.StaSite;
                probe.Tres = 3;
                float t = HaatRun(probe);
                if (t < -999) {
                    probe.Tres = 1;
                    t = HaatRun(probe);
                }
                return t;
            };
            auto siteTerrain = [&] {
                const float t = terrainRun();
                return t < -999 ? 0.0f : t;
            };
            const FMClassInfo* cls = nullptr;
            std::optional<FMClassInfo> row0 = FMClassRow(s.StaClass);
            auto classRow = [&]() -> const FMClassInfo& {
                if (!row0)
                    throw ErrObject(9, "Subscript out of range", "modContourLine");
                cls = &*row0;
                return *cls;
            };
            const float amsl = static_cast<float>(Num(row.RcAmsl));
            switch (code) {
            case 1:
            case 5:
                s.StaAMSL = amsl;
                s.ERPToSite = toward(Text(row.AntennaId), largest, true);
                break;
            case 2:
            case 6:
                s.StaAMSL = amsl;
                s.ERPToSite = largest;
                break;
            case 3: case 4: case 11: case 40: case 41: case 50: case 51: {
                // The class maximums stand on the terrain the radial toward
                // the site is read from, as a class-maximum contour does, so
                // that the height toward the site is the class HAAT over that
                // terrain: the database's average (antenna AMSL less HAAT)
                // rests on the FCC's terrain and can differ by tens of metres.
                // Without terrain here the database's figure stands.
                const float measured = terrainRun();
                const float terrain = measured > -999 ? measured : amsl - static_cast<float>(Num(row.Haat));
                s.StaAMSL = classRow().RefHAAT + terrain;
                s.ERPToSite = classRow().MaxERP;
                break;
            }
            case 7:
            case 30:
            case 31: {
                const QString ant = row.AntennaId.value.value_or(QString()).trimmed();
                s.StaAMSL = amsl;
                s.ERPToSite = ant.size() == 5 ? toward(ant, largest, true) : largest;
                break;
            }
            case 15:
            case 17: {
                s.StaAMSL = amsl == 0 ? classRow().RefHAAT + siteTerrain() : amsl;
                const double erp = largest > 0 ? largest : classRow().MaxERP;
                s.ERPToSite = toward(Text(row.AntennaId), erp, true);
                break;
            }
            case 16: case 18: case 42: case 43: case 53:
                s.StaAMSL = classRow().RefHAAT + siteTerrain();
                s.ERPToSite = classRow().MaxERP;
                break;
            case 20:
                s.StaAMSL = amsl;
                s.ERPToSite = prefix == QLatin1String("AP") ? 0.1 : largest;
                break;
            case 21:
                s.StaAMSL = amsl;
                s.ERPToSite = 0.01;
                break;
            default:
                break;
            }
            return true;
        } catch (...) {
            if (retries < 5) {
                ++retries;
                modNCESearchDatabase::Pause(0.1f);
                continue;
            }
            bool ask = true;
            modErrorTrap::ErrTrap("modContourLine:Line_ContourInfoByKeyForAutoScan:", ask, std::current_exception());
            return false;
        }
    }
}

void LINEGetContourInfoForAutoscan(ContourLineStation_Type& s, const QString& dbPath)
{
    if (!Line_ContourInfoByKeyForAutoScan(s, dbPath))
        return;
    try {
        const ContourTerrain& t = ContourEngine().terrain;
        const float bearing = static_cast<float>(s.BearingToSite);
        float avg = t.calcOneRadial ? t.calcOneRadial(s.StaSite.Lat(), s.StaSite.Lon(), bearing, 3) : -9999.0f;
        if (avg < -999)
            avg = t.calcOneRadial ? t.calcOneRadial(s.StaSite.Lat(), s.StaSite.Lon(), bearing, 1) : -9999.0f;
        if (avg < -999)
            avg = 0;
        s.HAATToSite = s.StaAMSL - avg;
        s.Distances.resize(s.Curves.size());
        for (std::size_t i = 0; i < s.Curves.size() && i < s.Levels.size(); ++i)
            s.Distances[i] = modPropagation::Curves().GetDistTOdBu(static_cast<float>(s.ERPToSite), static_cast<float>(s.HAATToSite),
                                                          s.StaChan, s.Levels[i],
                                                          static_cast<qvxFCCCurves02::FCC_Curve>(s.Curves[i]));
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modContourLine:LINEGetContourInfoForAutoscan:", ask, std::current_exception());
    }
}
