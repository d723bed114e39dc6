#include "tools/stationdb/DatabaseWriter.h"

#include "app/core/modDatedNames.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/StationDbPacker.h"
#include "app/terrain/AntPatterns.h"
#include "components/antenna/antdata/clsManage.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace stationdb {

namespace {

constexpr double kUnitsPerDegree = 14400.0;

QVariant opt(const OptD& v) { return v ? QVariant(*v) : QVariant(); }
QVariant opt(const OptI& v) { return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant(); }
QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant units(double degrees) { return static_cast<qlonglong>(std::nearbyint(degrees * kUnitsPerDegree)); }

ColumnDef col(const char* name, const char* type, bool notNull = false)
{
    return ColumnDef{QString::fromLatin1(name), QString::fromLatin1(type), notNull};
}

TableDef jobTable(const std::vector<TableDef>& tables, const char* name)
{
    return *FindTable(tables, QString::fromLatin1(name));
}

// The information row of a station database: the version its checker reads.
TableDef informationTable()
{
    return {QStringLiteral("information"),
            {col("version", "varchar(10)"), col("CDate", "timestamp"), col("Source", "varchar(255)"),
             col("Comments", "varchar(255)")},
            {},
            {}};
}

// Inserts rows given as values in the table's column order.
class Table {
public:
    Table(db::Database& d, const TableDef& def, std::vector<std::pair<std::string, long>>& counts, const char* db)
        : def_(def), counts_(counts), slot_(counts.size())
    {
        counts_.emplace_back(std::string(db) + " " + def.name.toStdString(), 0);
        d.Exec(def.CreateSql());
        QStringList marks;
        for (std::size_t i = 1; i <= def.columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        insert_.emplace(d.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(def.name, def.ColumnNames().join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")))));
    }
    ~Table() { counts_[slot_].second = rows_; }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Values by column name; columns not named stay NULL.
    void Add(const std::map<QString, QVariant>& values)
    {
        insert_->Reset();
        insert_->ClearBindings();
        int i = 0;
        std::size_t used = 0;
        for (const ColumnDef& c : def_.columns) {
            ++i;
            const auto it = values.find(c.name);
            if (it == values.end()) {
                insert_->Bind(i, nullptr);
                continue;
            }
            ++used;
            insert_->Bind(i, it->second);
        }
        if (used != values.size())
            throw std::logic_error("a value names no column of " + def_.name.toStdString());
        insert_->Execute();
        ++rows_;
    }

private:
    TableDef def_;
    std::vector<std::pair<std::string, long>>& counts_;
    std::size_t slot_;
    std::optional<db::Statement> insert_;
    long rows_ = 0;
};

// Party numbers: one per distinct licensee name, numbered in name order so a
// rebuild from the same input gives the same numbers.
std::map<QString, int> partyNumbers(const StationSet& set)
{
    std::set<QString> names;
    for (const auto& s : set.fm)
        if (!s.licensee.isEmpty())
            names.insert(s.licensee);
    for (const auto& s : set.am)
        if (!s.licensee.isEmpty())
            names.insert(s.licensee);
    for (const auto& s : set.tv)
        if (!s.licensee.isEmpty())
            names.insert(s.licensee);
    std::map<QString, int> ids;
    int n = 0;
    for (const QString& name : names)
        ids.emplace(name, ++n);
    return ids;
}

// The parties one database refers to.
class Parties {
public:
    explicit Parties(const std::map<QString, int>& numbers) : numbers_(numbers) {}
    // The licensee's party number (NULL for none), noted as used.
    QVariant Of(const QString& licensee)
    {
        const auto it = numbers_.find(licensee);
        if (it == numbers_.end())
            return {};
        used_.insert(it->second);
        return it->second;
    }
    void Write(Table& t) const
    {
        for (const auto& [name, id] : numbers_)
            if (used_.count(id))
                t.Add({{QStringLiteral("party_id"), id},
                       {QStringLiteral("party_name"), name.left(60)},
                       {QStringLiteral("party_company"), name.left(60)},
                       {QStringLiteral("party_legal_name"), name}});
    }

private:
    const std::map<QString, int>& numbers_;
    std::set<int> used_;
};

void writeInformation(db::Database& d, const WriteOptions& o, std::vector<std::pair<std::string, long>>& counts,
                      const char* label)
{
    Table info(d, informationTable(), counts, label);
    info.Add({{QStringLiteral("version"), o.version},
              {QStringLiteral("CDate"), ParseDatedName(o.dateName).toString(Qt::ISODate)},
              {QStringLiteral("Source"), o.source.left(255)},
              {QStringLiteral("Comments"), QStringLiteral("Built by stationdb")}});
}

// The AM stations one row per application (the first mode row of each), as
// the FM- and TV-side am_data tables are keyed.
std::vector<const AMStation*> amByApplication(const StationSet& set)
{
    std::vector<const AMStation*> out;
    std::set<std::int64_t> seen;
    for (const AMStation& s : set.am)
        if (seen.insert(s.applicationId).second)
            out.push_back(&s);
    return out;
}

void writeFM(db::Database& d, const StationSet& set, const std::map<QString, int>& parties, const WriteOptions& o,
             std::vector<std::pair<std::string, long>>& counts)
{
    const auto& fmTables = FMJobTables();
    Parties used(parties);
    db::Transaction tx(d);
    {
        Table fm(d, jobTable(fmTables, "fm_data"), counts, "fmd");
        for (const FMStation& s : set.fm) {
            fm.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                    {QStringLiteral("party_id"), used.Of(s.licensee)},
                    {QStringLiteral("lat"), units(s.lat)},
                    {QStringLiteral("lon"), units(s.lonW)},
                    {QStringLiteral("app_arn"), text(s.arn)},
                    {QStringLiteral("app_service"), text(s.service)},
                    {QStringLiteral("file_prefix"), text(s.filePrefix)},
                    {QStringLiteral("comm_city"), text(s.city)},
                    {QStringLiteral("comm_state"), text(s.state)},
                    {QStringLiteral("fac_callsign"), text(s.callsign)},
                    {QStringLiteral("asrn"), opt(s.asrn)},
                    {QStringLiteral("elev_amsl"), opt(s.elevAmsl_m)},
                    {QStringLiteral("fm_dom_status"), text(s.status)},
                    {QStringLiteral("hag_horiz_rc_mtr"), opt(s.hagH_m)},
                    {QStringLiteral("max_horiz_erp"), opt(s.maxErpH_kw)},
                    {QStringLiteral("station_channel"), s.channel},
                    {QStringLiteral("station_class"), text(s.stationClass)},
                    {QStringLiteral("horiz_erp"), opt(s.erpH_kw)},
                    {QStringLiteral("vert_erp"), opt(s.erpV_kw)},
                    {QStringLiteral("facility_id"), opt(s.facilityId)},
                    {QStringLiteral("asd_service"), text(s.service)},
                    {QStringLiteral("haat_horiz_rc_mtr"), opt(s.haatH_m)},
                    {QStringLiteral("rcamsl_horiz_mtr"), opt(s.rcamslH_m)},
                    {QStringLiteral("ant_rotation"), opt(s.rotation_deg)},
                    {QStringLiteral("da_ind"), s.directional ? QStringLiteral("Y") : QStringLiteral("N")},
                    {QStringLiteral("antenna_id"), opt(s.antennaId)}});
        }
        Table am(d, jobTable(fmTables, "am_data"), counts, "fmd");
        for (const AMStation* s : amByApplication(set)) {
            am.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s->applicationId)},
                    {QStringLiteral("comm_city"), text(s->city)},
                    {QStringLiteral("comm_state"), text(s->state)},
                    {QStringLiteral("party_id"), used.Of(s->licensee)},
                    {QStringLiteral("ant_mode"), text(s->mode)},
                    {QStringLiteral("lat"), units(s->lat)},
                    {QStringLiteral("lon"), units(s->lonW)},
                    {QStringLiteral("fac_callsign"), text(s->callsign)}});
        }
        Table tv6(d, jobTable(fmTables, "tv6_data"), counts, "fmd");
        Table tv6x(d, jobTable(fmTables, "tv6x_data"), counts, "fmd");
        for (const TVStation& s : set.tv) {
            if (s.channel != 6)
                continue;
            tv6.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("party_id"), used.Of(s.licensee)},
                     {QStringLiteral("lat"), units(s.lat)},
                     {QStringLiteral("lon"), units(s.lonW)},
                     {QStringLiteral("antenna_id"), opt(s.antennaId)},
                     {QStringLiteral("fac_zone"), text(s.zone)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)}});
            tv6x.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                      {QStringLiteral("ant_rotation"), opt(s.rotation_deg)},
                      {QStringLiteral("vsd_service"), text(s.service)},
                      {QStringLiteral("haat_rc_mtr"), opt(s.haat_m)},
                      {QStringLiteral("rcamsl_horiz_mtr"), opt(s.rcamsl_m)},
                      {QStringLiteral("effective_erp"), opt(s.erp_kw)},
                      {QStringLiteral("tv_dom_status"), text(s.status)}});
        }
        Table party(d, jobTable(fmTables, "party"), counts, "fmd");
        used.Write(party);
        Table places(d, jobTable(fmTables, "places"), counts, "fmd");
    }
    writeInformation(d, o, counts, "fmd");
    tx.Commit();
}

void writeTV(db::Database& d, const StationSet& set, const std::map<QString, int>& parties, const WriteOptions& o,
             std::vector<std::pair<std::string, long>>& counts)
{
    const auto& tvTables = TVJobTables();
    Parties used(parties);
    db::Transaction tx(d);
    {
        Table eng(d, jobTable(tvTables, "tv_eng_data"), counts, "tvd");
        Table app(d, jobTable(tvTables, "application"), counts, "tvd");
        Table fac(d, jobTable(tvTables, "facility"), counts, "tvd");
        Table dtv(d, jobTable(tvTables, "dtv_facility"), counts, "tvd");
        Table facParty(d, jobTable(tvTables, "fac_party"), counts, "tvd");
        std::set<std::int64_t> facilities;
        for (const TVStation& s : set.tv) {
            eng.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("antenna_id"), opt(s.antennaId)},
                     {QStringLiteral("electrical_deg"), opt(s.tilt_deg)},
                     {QStringLiteral("fac_zone"), text(s.zone)},
                     {QStringLiteral("facility_id"), opt(s.facilityId)},
                     {QStringLiteral("haat_rc_mtr"), opt(s.haat_m)},
                     {QStringLiteral("effective_erp"), opt(s.erp_kw)},
                     {QStringLiteral("tv_dom_status"), text(s.status)},
                     {QStringLiteral("vsd_service"), text(s.service)},
                     {QStringLiteral("rcamsl_horiz_mtr"), opt(s.rcamsl_m)},
                     {QStringLiteral("ant_rotation"), opt(s.rotation_deg)},
                     {QStringLiteral("station_channel"), s.channel},
                     {QStringLiteral("site_number"), opt(s.siteNumber)},
                     {QStringLiteral("biased_lat"), s.lat + 90.0},
                     {QStringLiteral("biased_long"), s.lonW + 180.0}});
            if (!s.facilityId)
                continue;   // application and facility rows need the facility
            app.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("app_arn"), text(s.arn)},
                     {QStringLiteral("app_service"), s.service.isEmpty() ? QStringLiteral("DT") : s.service},
                     {QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                     {QStringLiteral("file_prefix"), text(s.filePrefix)},
                     {QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("station_channel"), s.channel},
                     {QStringLiteral("fac_callsign"), text(s.callsign)}});
            if (!facilities.insert(*s.facilityId).second)
                continue;
            fac.Add({{QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)},
                     {QStringLiteral("fac_channel"), s.channel},
                     {QStringLiteral("fac_country"), text(s.country)},
                     {QStringLiteral("fac_service"), text(s.service)},
                     {QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)}});
            dtv.Add({{QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                     {QStringLiteral("dtv_channel"), s.channel}});
            if (const QVariant party = used.Of(s.licensee); party.isValid()) {
                facParty.Add({{QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                              {QStringLiteral("party_id"), party},
                              {QStringLiteral("party_type"), QStringLiteral("LICEN")}});
            }
        }
        Table am(d, jobTable(tvTables, "am_data"), counts, "tvd");
        for (const AMStation* s : amByApplication(set)) {
            am.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s->applicationId)},
                    {QStringLiteral("comm_city"), text(s->city)},
                    {QStringLiteral("comm_state"), text(s->state)},
                    {QStringLiteral("party_id"), used.Of(s->licensee)},
                    {QStringLiteral("ant_mode"), text(s->mode)},
                    {QStringLiteral("biased_lat"), s->lat + 90.0},
                    {QStringLiteral("biased_long"), s->lonW + 180.0},
                    {QStringLiteral("fac_callsign"), text(s->callsign)}});
        }
        Table allot(d, jobTable(tvTables, "dtv_allotment"), counts, "tvd");
        Table ind(d, jobTable(tvTables, "gen_app_indicators"), counts, "tvd");
        Table party(d, jobTable(tvTables, "party"), counts, "tvd");
        used.Write(party);
    }
    writeInformation(d, o, counts, "tvd");
    tx.Commit();
}

// The AM database keeps the CDBS shapes of its tables; the columns are those
// the program's AM readers name.
std::vector<TableDef> amTables()
{
    return {
        {QStringLiteral("am_ant_sys"),
         {col("ant_mode", "varchar(3)"), col("ant_sys_id", "int", true), col("application_id", "int", true),
          col("hours_operation", "varchar(3)"), col("lat_deg", "int"), col("lat_dir", "char(1)"),
          col("lat_min", "int"), col("lat_sec", "float"), col("lon_deg", "int"), col("lon_dir", "char(1)"),
          col("lon_min", "int"), col("lon_sec", "float"), col("power", "float"), col("eng_record_type", "char(1)"),
          col("biased_lat", "float"), col("biased_long", "float"), col("am_dom_status", "varchar(6)"),
          col("ant_dir_ind", "char(1)")},
         QStringLiteral("amsysKey"),
         QStringLiteral("ant_sys_id")},
        {QStringLiteral("am_eng_data"),
         {col("application_id", "int", true), col("facility_id", "int"), col("station_class", "char(1)"),
          col("am_dom_status", "varchar(6)"), col("eng_record_type", "char(1)")},
         QStringLiteral("amengKey"),
         QStringLiteral("application_id")},
        {QStringLiteral("am_towers"),
         {col("ant_sys_id", "int", true), col("tower_num", "int"), col("field_ratio", "float"),
          col("phasing", "float"), col("spacing", "float"), col("orientation", "float"), col("height_deg", "float")},
         {},
         {}},
        {QStringLiteral("am_augs"),
         {col("ant_sys_id", "int", true), col("aug_num", "int"), col("azimuth_deg", "float"), col("span_deg", "float"),
          col("radiation", "float")},
         {},
         {}},
        {QStringLiteral("amcmnts"), {col("application_id", "int", true), col("comment", "varchar(255)")}, {}, {}},
        {QStringLiteral("application"),
         {col("application_id", "int", true), col("app_arn", "char(12)"), col("app_service", "char(2)"),
          col("facility_id", "int"), col("file_prefix", "char(10)"), col("comm_city", "varchar(20)"),
          col("comm_state", "char(2)"), col("fac_frequency", "float"), col("fac_callsign", "char(12)")},
         QStringLiteral("appKey"),
         QStringLiteral("application_id")},
        {QStringLiteral("facility"),
         {col("comm_city", "varchar(20)"), col("comm_state", "char(2)"), col("fac_callsign", "char(12)"),
          col("fac_country", "char(2)"), col("fac_frequency", "float"), col("fac_service", "char(2)"),
          col("facility_id", "int", true)},
         QStringLiteral("facKey"),
         QStringLiteral("facility_id")},
        {QStringLiteral("party"),
         {col("party_id", "int", true), col("party_company", "varchar(60)"), col("party_legal_name", "varchar(255)"),
          col("party_name", "varchar(60)")},
         QStringLiteral("partyKey"),
         QStringLiteral("party_id")},
        {QStringLiteral("fac_party"),
         {col("facility_id", "int", true), col("party_id", "int", true), col("party_type", "char(5)", true)},
         {},
         {}},
        {QStringLiteral("intl_tracking"),
         {col("application_id", "int", true), col("intl_class", "char(1)"), col("intl_status", "varchar(6)")},
         {},
         {}},
    };
}

void writeAM(db::Database& d, const StationSet& set, const std::map<QString, int>& parties, const WriteOptions& o,
             std::vector<std::pair<std::string, long>>& counts)
{
    const std::vector<TableDef> defs = amTables();
    Parties used(parties);
    db::Transaction tx(d);
    {
        Table sys(d, defs[0], counts, "amd");
        Table eng(d, defs[1], counts, "amd");
        Table towers(d, defs[2], counts, "amd");
        Table augs(d, defs[3], counts, "amd");
        Table comments(d, defs[4], counts, "amd");
        Table app(d, defs[5], counts, "amd");
        Table fac(d, defs[6], counts, "amd");
        Table partyT(d, defs[7], counts, "amd");
        Table facParty(d, defs[8], counts, "amd");
        Table intl(d, defs[9], counts, "amd");
        std::set<std::int64_t> apps, facilities;
        for (const AMStation& s : set.am) {
            // Degrees, minutes and seconds to 0.1", as CDBS keeps them.
            auto dms = [](double v, int& deg, int& min, double& sec) {
                const double tenths = std::nearbyint(std::fabs(v) * 36000.0);
                deg = static_cast<int>(tenths / 36000.0);
                min = static_cast<int>((tenths - deg * 36000.0) / 600.0);
                sec = (tenths - deg * 36000.0 - min * 600.0) / 10.0;
            };
            int latD, latM, lonD, lonM;
            double latS, lonS;
            dms(s.lat, latD, latM, latS);
            dms(s.lonW, lonD, lonM, lonS);
            sys.Add({{QStringLiteral("ant_mode"), text(s.mode)},
                     {QStringLiteral("ant_sys_id"), static_cast<qlonglong>(s.antSysId)},
                     {QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("hours_operation"), text(s.mode)},
                     {QStringLiteral("lat_deg"), latD},
                     {QStringLiteral("lat_dir"), s.lat < 0 ? QStringLiteral("S") : QStringLiteral("N")},
                     {QStringLiteral("lat_min"), latM},
                     {QStringLiteral("lat_sec"), latS},
                     {QStringLiteral("lon_deg"), lonD},
                     {QStringLiteral("lon_dir"), s.lonW < 0 ? QStringLiteral("E") : QStringLiteral("W")},
                     {QStringLiteral("lon_min"), lonM},
                     {QStringLiteral("lon_sec"), lonS},
                     {QStringLiteral("power"), opt(s.power_kw)},
                     {QStringLiteral("eng_record_type"), QStringLiteral("C")},
                     {QStringLiteral("biased_lat"), s.lat + 90.0},
                     {QStringLiteral("biased_long"), s.lonW + 180.0},
                     {QStringLiteral("am_dom_status"), text(s.status)},
                     {QStringLiteral("ant_dir_ind"), s.directional ? QStringLiteral("D") : QStringLiteral("N")}});
            if (!apps.insert(s.applicationId).second)
                continue;
            eng.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("facility_id"), opt(s.facilityId)},
                     {QStringLiteral("station_class"), text(s.domClass)},
                     {QStringLiteral("am_dom_status"), text(s.status)},
                     {QStringLiteral("eng_record_type"), QStringLiteral("C")}});
            app.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("app_arn"), text(s.arn)},
                     {QStringLiteral("app_service"), QStringLiteral("AM")},
                     {QStringLiteral("facility_id"), opt(s.facilityId)},
                     {QStringLiteral("file_prefix"), text(s.filePrefix)},
                     {QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("fac_frequency"), opt(s.frequency_khz)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)}});
            if (!s.intlClass.isEmpty())
                intl.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                          {QStringLiteral("intl_class"), s.intlClass}});
            if (!s.facilityId || !facilities.insert(*s.facilityId).second)
                continue;
            fac.Add({{QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)},
                     {QStringLiteral("fac_country"), text(s.country)},
                     {QStringLiteral("fac_frequency"), opt(s.frequency_khz)},
                     {QStringLiteral("fac_service"), QStringLiteral("AM")},
                     {QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)}});
            if (const QVariant party = used.Of(s.licensee); party.isValid()) {
                facParty.Add({{QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                              {QStringLiteral("party_id"), party},
                              {QStringLiteral("party_type"), QStringLiteral("LICEN")}});
            }
        }
        used.Write(partyT);
    }
    writeInformation(d, o, counts, "amd");
    tx.Commit();
}

QString joinPath(const std::string& folder, const QString& name)
{
    return QDir(QString::fromStdString(folder)).filePath(name);
}

// Removes staged files of a build that did not finish.
struct Staged {
    QStringList files;
    bool keep = false;
    ~Staged()
    {
        if (keep)
            return;
        for (const QString& f : files)
            QFile::remove(f);
    }
};

}  // namespace

bool IsDateName(const QString& name)
{
    if (name.size() != 11 || name[4] != QLatin1Char('_') || name[8] != QLatin1Char('_'))
        return false;
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!months.contains(name.mid(5, 3)))
        return false;
    return ParseDatedName(name).isValid();
}

QString TodayDateName()
{
    const QDate d = QDateTime::currentDateTimeUtc().date();
    return QLocale::c().toString(d, QStringLiteral("yyyy_MMM_dd"));
}

WriteResult WriteDatabases(const StationSet& set, const WriteOptions& o)
{
    if (!IsDateName(o.dateName))
        throw std::invalid_argument("the date name must look like 2025_Oct_29: " + o.dateName.toStdString());
    FileTools::CheckFolder(QString::fromStdString(o.folder));
    WriteResult result;
    const std::map<QString, int> parties = partyNumbers(set);

    // name of the final file -> its staged copy
    std::vector<std::pair<QString, QString>> outputs;
    Staged staged;
    auto stage = [&](const QString& finalName) {
        const QString part = joinPath(o.folder, QStringLiteral(".") + finalName + QStringLiteral(".part"));
        QFile::remove(part);
        staged.files << part;
        outputs.emplace_back(joinPath(o.folder, finalName), part);
        return part;
    };
    auto database = [&](const char* ext, auto&& write) {
        const QString name = o.dateName + QLatin1Char('.') + QLatin1String(ext);
        const QString plain = joinPath(o.folder, QStringLiteral(".") + name + QStringLiteral(".sqlite.part"));
        QFile::remove(plain);
        staged.files << plain;
        {
            db::Database d(plain, db::OpenMode::ReadWriteCreate);
            write(d);
            d.Close();
        }
        StationDbPacker::Pack(plain, stage(name), 9);
        QFile::remove(plain);
    };

    if (!set.fm.empty()) {
        database("fmd", [&](db::Database& d) { writeFM(d, set, parties, o, result.rows); });
        // The pattern database beside it, in ascending antenna number.
        std::vector<std::array<std::uint8_t, antpat::kRecordSize>> records;
        QByteArray descriptions;
        for (const auto& [number, p] : set.patterns) {
            records.push_back(antpat::PackAntPatRecord(number, p.field));
            const auto d = antpat::PackAntDescript(number, p.make.toStdString(), p.model.toStdString());
            descriptions.append(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
        }
        antpat::WritePatternFile(stage(o.dateName + QStringLiteral(".pat")), records);
        FileTools::WriteFileAtomic(stage(o.dateName + QStringLiteral(".fam")), descriptions);
        result.rows.emplace_back("pat patterns", static_cast<long>(set.patterns.size()));
    }
    if (!set.tv.empty()) {
        database("tvd", [&](db::Database& d) { writeTV(d, set, parties, o, result.rows); });
        // The TV antennas' azimuth and elevation pattern databases beside it
        // (".azd", ".eld"), which the program unpacks with the TV database.
        // They are built by the antenna component's builder from a pattern
        // source in the FCC's table layout; the station records carry no
        // elevation patterns, so the elevation database holds its head only.
        const QString source = joinPath(o.folder, QStringLiteral(".") + o.dateName + QStringLiteral(".antsrc.part"));
        QFile::remove(source);
        staged.files << source;
        {
            db::Database d(source, db::OpenMode::ReadWriteCreate);
            QString ep = QStringLiteral("CREATE TABLE elevation_pattern(elevation_antenna_id INTEGER, "
                                        "depression_angle REAL, field_value REAL");
            for (int a = 0; a < 360; a += 10)
                ep += QStringLiteral(", field_value%1 REAL").arg(a);
            d.Exec(QStringLiteral("CREATE TABLE fm_eng_data(antenna_id INTEGER);"
                                  "CREATE TABLE tv_eng_data(antenna_id INTEGER);"
                                  "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
                                  "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, "
                                  "app_service TEXT, standard_ind TEXT);"
                                  "CREATE TABLE elevation_pattern_addl(elevation_antenna_id INTEGER, azimuth REAL, "
                                  "depression_angle REAL, field_value REAL);"
                                  "CREATE TABLE elevation_ant_make(elevation_antenna_id INTEGER, ant_make TEXT, "
                                  "ant_model_num TEXT, ant_comment TEXT);") +
                   ep + QStringLiteral(");"));
            db::Transaction t(d);
            for (const auto& [id, p] : set.tvPatterns) {
                d.Execute("INSERT INTO tv_eng_data VALUES (?1)", id);
                for (const auto& [az, field] : p.points)
                    d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", id, az, field);
            }
            t.Commit();
            d.Close();
        }
        auto pattern = [&](const char* ext, bool azimuth) {
            const QString plain = joinPath(o.folder, QStringLiteral(".") + o.dateName + QLatin1Char('.') +
                                                         QLatin1String(ext) + QStringLiteral(".plain.part"));
            QFile::remove(plain);
            staged.files << plain;
            if (azimuth)
                qvxAntData01::CreateAzimuthDB(source, plain);
            else
                qvxAntData01::CreateElevationDB(source, plain);
            StationDbPacker::Pack(plain, stage(o.dateName + QLatin1Char('.') + QLatin1String(ext)), 9);
            QFile::remove(plain);
        };
        pattern("azd", true);
        pattern("eld", false);
        QFile::remove(source);
        result.rows.emplace_back("azd tv antenna patterns", static_cast<long>(set.tvPatterns.size()));
        if (set.tvPatternConflicts > 0)
            result.rows.emplace_back("azd records naming a kept antenna with other values (first kept)",
                                     set.tvPatternConflicts);
    }
    if (!set.am.empty())
        database("amd", [&](db::Database& d) { writeAM(d, set, parties, o, result.rows); });

    for (const auto& [finalPath, part] : outputs) {
        FileTools::MoveFile(part, finalPath, true);
        result.files.push_back(finalPath.toStdString());
    }
    staged.keep = true;
    return result;
}

}  // namespace stationdb
