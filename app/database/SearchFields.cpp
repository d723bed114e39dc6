#include "app/database/SearchFields.h"

#include "app/core/FMRowClass.h"

namespace searchfields {

namespace {

const std::vector<ResultColumn> kFM = {
    {"Border", "char(1)", "fm_data.border_code"},
    {"73-215", "char(1)", "fm_data.rule_73_215_req_ind"},
    {"ARN", "char(12)", "fm_data.app_arn"},
    {"Ant AGL", "float", "fm_data.hag_horiz_rc_mtr"},
    {"Cutoff Date", "date", "fm_data.cutoff_date"},
    {"Dir Ant", "char(1)", "fm_data.da_ind"},
    {"Dist Bdr", "int", "fm_data.border_dist"},
    {"Docket No", "varchar(20)", "fm_data.docket_num"},
    {"ERP", "float", "fm_data.horiz_erp"},
    {"Vert ERP", "float", "fm_data.vert_erp"},
    {"File Prfx", "char(10)", "fm_data.file_prefix"},
    {"Intl Class", "varchar(2)", "fm_data.intl_class"},
    {"Intl Status", "varchar(6)", "fm_data.intl_status"},
    {"Latitude (NAD27)", "float", "fm_data.lat"},
    {"Longitude (NAD27)", "float", "fm_data.lon"},
    {"Max ERP", "float", "fm_data.max_horiz_erp"},
    {"Owner", "varchar(128)", "party.party_name"},
    {"Service", "varchar(2)", "fm_data.app_service"},
    {"State", "varchar(2)", "fm_data.comm_state"},
    {"Facility_ID", "int", "fm_data.facility_id"},
    {"ASD_Service", "char(2)", "fm_data.asd_service"},
    {"Status", "varchar(8)", "fm_data.fm_dom_status"},
    {"Twr Reg #", "int", "fm_data.asrn"},
    {"Ant AMSL", "float", "fm_data.rcamsl_horiz_mtr"},
    {"Ant HAAT", "float", "fm_data.haat_horiz_rc_mtr"},
    {"Ant Rotation", "int", "fm_data.ant_rotation"},
    {"Base AMSL", "float", "fm_data.elev_amsl"},
    {"Beamtilt", "char(1)", "fm_data.bt_ind"},
    {"CP Exp Date", "date", "fm_data.cp_exp_date"},
    {"Callsign", "varchar(13)", "fm_data.fac_callsign"},
    {"Channel", "int", "fm_data.station_channel"},
    {"City Served", "varchar(128)", "fm_data.comm_city"},
    {"Facility_Type", "varchar(3)", "fm_data.fac_type"},
    {"Class", "varchar(5)", "fm_data.station_class"},
    {"application_id", "int", "fm_data.application_id"},
};

// The FM grid's fields: the five the basic search conditions on stand at
// entries 0 (owner), 1 (call sign), 2 (channel), 17 (city) and 18 (state).
const char* const kFMGridOrder[34] = {
    "Owner",        "Callsign",   "Channel",     "Class",       "Service",      "Status",        "ERP",
    "Ant HAAT",     "Latitude (NAD27)", "Longitude (NAD27)", "Facility_ID", "ARN", "File Prfx", "Intl Class",
    "Intl Status",  "Vert ERP",   "Max ERP",     "City Served", "State",        "Border",        "73-215",
    "Ant AGL",      "Cutoff Date", "Dir Ant",    "Dist Bdr",    "Docket No",    "ASD_Service",   "Twr Reg #",
    "Ant AMSL",     "Ant Rotation", "Base AMSL", "Beamtilt",    "CP Exp Date",  "Facility_Type"};

struct TVEntry {
    const char* caption;
    const char* type;
    const char* field;
};

const TVEntry kTV[92] = {
    {"Domestic Status", "char(6)", "tv_eng_data.tv_dom_status"},
    {"Antenna ID", "int", "tv_eng_data.antenna_id"},
    {"Structure Reg #", "int", "tv_eng_data.asrn"},
    {"Border Code", "char(1)", "tv_eng_data.border_code"},
    {"Electrical Downtilt", "float", "tv_eng_data.electrical_deg"},
    {"Site Elevation", "float", "tv_eng_data.elev_amsl"},
    {"TV Zone", "varchar(3)", "tv_eng_data.fac_zone"},
    {"Facility ID", "int", "tv_eng_data.facility_id"},
    {"Frequency Offset", "char(1)", "tv_eng_data.freq_offset"},
    {"RC HAAT", "float", "tv_eng_data.haat_rc_mtr"},
    {"RC HAG", "float", "tv_eng_data.hag_rc_mtr"},
    {"Effective ERP", "float", "tv_eng_data.effective_erp"},
    {"Aural Frequency", "float", "tv_eng_data.aural_freq"},
    {"Docket Number", "varchar(20)", "tv_eng_data.docket_num"},
    {"Max ERP dBk", "float", "tv_eng_data.max_erp_dbk"},
    {"Max HAAT", "float", "tv_eng_data.max_haat"},
    {"Mechanical Downtilt", "float", "tv_eng_data.mechanical_deg"},
    {"Azimuth Tilted Towards", "float", "tv_eng_data.tilt_towards_azimuth"},
    {"Mechanical True", "float", "tv_eng_data.true_deg"},
    {"Upperband Freq", "float", "tv_eng_data.upperband_freq"},
    {"VSD Service", "char(2)", "tv_eng_data.vsd_service"},
    {"RC AMSL", "float", "tv_eng_data.rcamsl_horiz_mtr"},
    {"Ant Rotation", "float", "tv_eng_data.ant_rotation"},
    {"Trans Line Input Power", "float", "tv_eng_data.input_trans_line"},
    {"Analog Channel", "int", "tv_eng_data.analog_channel"},
    {"Max ERP Any Angle", "float", "tv_eng_data.max_erp_any_angle"},
    {"Station Channel", "int", "tv_eng_data.station_channel"},
    {"Ant Make", "varchar(3)", "tv_eng_data.lic_ant_make"},
    {"Ant Model", "varchar(60)", "tv_eng_data.lic_ant_model_num"},
    {"Emission Mask", "char(1)", "tv_eng_data.dt_emission_mask"},
    {"Site Number", "int", "tv_eng_data.site_number"},
    {"App ARN", "char(12)", "application.app_arn"},
    {"App Svc", "char(2)", "application.app_service"},
    {"Application ID", "int", "application.application_id"},
    {"Prefix", "char(10)", "application.file_prefix"},
    {"Application City", "varchar(20)", "application.comm_city"},
    {"Application State", "char(2)", "application.comm_state"},
    {"Application Channel", "int", "application.station_channel"},
    {"Application CallSign", "char(12)", "application.fac_callsign"},
    {"App Type", "varchar(4)", "application.app_type"},
    {"DTV Type", "varchar(8)", "application.dtv_type"},
    {"Application Assoc Fac ID", "int", "application.assoc_facility_id"},
    {"Application Network Affil", "varchar(100)", "application.network_affil"},
    {"Application County", "char(20)", "application.comm_county"},
    {"DTV Fac Status", "char(5)", "dtv_facility.dtv_fac_status"},
    {"DTV Channel", "int", "dtv_facility.dtv_channel"},
    {"Elevation Antenna ID", "int", "elevation_ant_make.elevation_antenna_id"},
    {"Fac City", "varchar(20)", "facility.comm_city"},
    {"Fac State", "char(2)", "facility.comm_state"},
    {"Fac CallSign", "char(12)", "facility.fac_callsign"},
    {"Fac Channel", "int", "facility.fac_channel"},
    {"Fac Service", "char(2)", "facility.fac_service"},
    {"Fac Type", "varchar(3)", "facility.fac_type"},
    {"Fac Status", "varchar(5)", "facility.fac_status"},
    {"Fac Station Type", "char(1)", "facility.station_type"},
    {"Facility Assoc Facility ID", "int", "facility.assoc_facility_id"},
    {"TSID NTSC", "int", "facility.tsid_ntsc"},
    {"TSID DTV", "int", "facility.tsid_dtv"},
    {"Digital Status", "char(1)", "facility.digital_status"},
    {"Facility Network Affil", "varchar(100)", "facility.network_affil"},
    {"Nielsen DMA", "varchar(60)", "facility.nielsen_dma"},
    {"Edu/Comm Flag", "char(1)", "gen_app_indicators.edu_comm_flg"},
    {"Party ID", "int", "party.party_id"},
    {"Company", "varchar(60)", "party.party_company"},
    {"Legal Name", "varchar(255)", "party.party_legal_name"},
    {"Owner", "varchar(60)", "party.party_name"},
    {"Parent Facility ID", "int", "supp_facility.parent_facility_id"},
    {"Supp Type", "varchar(5)", "supp_facility.supp_type"},
    {"Supp Callsign", "varchar(12)", "supp_facility.supp_callsign"},
    {"Supp Fac Status", "varchar(5)", "supp_facility.supp_fac_status"},
    {"Supp Status Date", "timestamp", "supp_facility.status_date"},
    {"Supp Site Number", "int", "supp_facility.site_number"},
    {"Supp Channel", "int", "supp_facility.fac_channel"},
    {"Supp City", "char(20)", "supp_facility.comm_city"},
    {"Supp State", "char(2)", "supp_facility.comm_state"},
    {"rule_73_610_ind", "char(1)", "tv_app_indicators.rule_73_610_ind"},
    {"rule_73_614_ind", "char(1)", "tv_app_indicators.rule_73_614_ind"},
    {"rule_73_685ab_ind", "char(1)", "tv_app_indicators.rule_73_685ab_ind"},
    {"rule_73_685dg_ind", "char(1)", "tv_app_indicators.rule_73_685dg_ind"},
    {"rule_74_705_ind", "char(1)", "tv_app_indicators.rule_74_705_ind"},
    {"rule_74_706_ind", "char(1)", "tv_app_indicators.rule_74_706_ind"},
    {"rule_74_707_ind", "char(1)", "tv_app_indicators.rule_74_707_ind"},
    {"rule_73_622_ind", "char(1)", "tv_app_indicators.rule_73_622_ind"},
    {"rule_73_62_ind", "char(1)", "tv_app_indicators.rule_73_62_ind"},
    {"rule_1_1307_ind", "char(1)", "tv_app_indicators.rule_1_1307_ind"},
    {"rule_73_625_ind", "char(1)", "tv_app_indicators.rule_73_625_ind"},
    {"rule_73_623a_ind", "char(1)", "tv_app_indicators.rule_73_623a_ind"},
    {"rule_73_1690c_3_ind", "char(1)", "tv_app_indicators.rule_73_1690c_3_ind"},
    {"rule_74_786d_ind", "char(1)", "tv_app_indicators.rule_74_786d_ind"},
    {"rule_74_786e_wirels_ind", "char(1)", "tv_app_indicators.rule_74_786e_wirels_ind"},
    {"rule_74_786e_agr_ind", "char(1)", "tv_app_indicators.rule_74_786e_agr_ind"},
    {"rule_74_786e_notif_ind", "char(1)", "tv_app_indicators.rule_74_786e_notif_ind"},
};

const std::vector<AMColumn> kAM = {
    {"Ant Mode", "varchar(4)"},        {"Ant Sys ID", "varchar(9)"},       {"Aug Count", "varchar(2)"},
    {"Domestic Pattern", "varchar(11)"}, {"Bad Data", "char(1)"},        {"Latitude (NAD27)", "char(11)"},
    {"Longitude (NAD27)", "char(12)"}, {"Q Factor", "varchar(9)"},       {"Custom Q", "char(1)"},
    {"Dummy Data", "char(1)"},         {"Op Hours", "varchar(20)"},        {"RMS mV/m (Theo)", "varchar(9)"},
    {"Domestic Status", "char(1)"},    {"Dir Ant", "char(1)"},             {"Grandfathered", "char(1)"},
    {"Tower Count", "varchar(2)"},     {"Power kW", "varchar(8)"},         {"Spec Hour Range", "varchar(25)"},
    {"Class", "char(1)"},              {"R2 Class", "char(1)"},            {"Time Zone", "char(1)"},
    {"Bcst Schedule", "char(1)"},      {"Specified Hours", "varchar(25)"}, {"Feed Type", "varchar(25)"},
    {"ARN", "char(12)"},               {"App ID", "varchar(12)"},          {"File Prefix", "char(10)"},
    {"App Type", "varchar(4)"},        {"City Served", "varchar(20)"},     {"State", "char(2)"},
    {"Callsign", "varchar(12)"},       {"Facility City", "varchar(20)"},   {"Country", "char(2)"},
    {"Freq kHz", "varchar(8)"},        {"Facility State", "char(2)"},      {"Facility ID", "varchar(9)"},
    {"Facility Status", "varchar(5)"}, {"Can Coord Status", "char(1)"},    {"Intl Op Hours", "char(1)"},
    {"Intl Class", "varchar(2)"},      {"ITU Coord Status", "char(1)"},    {"Mex Coord Status", "char(1)"},
    {"Negotiated Allotment", "varchar(4)"}, {"Notified Pattern", "char(1)"}, {"Notified Status", "char(1)"},
    {"R2 Status", "char(1)"},          {"Agency", "varchar(4)"},           {"Intl Status", "char(6)"},
    {"Owner Name", "varchar(60)"},     {"Owner City", "varchar(20)"},      {"Owner State", "char(2)"},
    {"Owner Country", "char(2)"},      {"Owner Legal Name", "varchar(255)"}, {"Comments", "varchar(255)"},
    {"RMS mV/m (Std)", "varchar(9)"},  {"RMS mV/m (Aug)", "varchar(9)"},
};

std::vector<DispField_Type> DefaultFM()
{
    std::vector<DispField_Type> t;
    for (int i = 0; i < 34; ++i) {
        for (const ResultColumn& c : kFM) {
            if (QLatin1String(c.name) == QLatin1String(kFMGridOrder[i])) {
                DispField_Type f;
                f.FieldName = QString::fromLatin1(c.expr);
                f.Caption = QString::fromLatin1(c.name);
                f.SqlType = QString::fromLatin1(c.type);
                f.Disp = true;
                f.DispOrdr = i;
                t.push_back(f);
            }
        }
    }
    return t;
}

std::vector<DispField_Type> DefaultTV()
{
    std::vector<DispField_Type> t;
    for (const TVEntry& e : kTV) {
        DispField_Type f;
        f.FieldName = QString::fromLatin1(e.field);
        f.Caption = QString::fromLatin1(e.caption);
        f.SqlType = QString::fromLatin1(e.type);
        f.Disp = true;
        t.push_back(f);
    }
    // A fresh grid shows every column in table order: the saved choices of
    // the user's own order are numbered from the same rows.
    for (std::size_t n = 0; n < t.size(); ++n)
        t[n].DispOrdr = static_cast<int>(n);
    return t;
}

}  // namespace

const std::vector<ResultColumn>& FMResultColumns() { return kFM; }

QStringList FMBasicColumnOrder()
{
    QStringList order;
    for (const ResultColumn& c : kFM)
        order << QString::fromLatin1(c.name);
    return order;
}

QStringList FMLookupColumnOrder()
{
    // The lookup places Facility_ID and ASD_Service right behind Vert ERP.
    QStringList order;
    for (const ResultColumn& c : kFM) {
        const QString n = QString::fromLatin1(c.name);
        if (n == QLatin1String("Facility_ID") || n == QLatin1String("ASD_Service"))
            continue;
        order << n;
        if (n == QLatin1String("Vert ERP"))
            order << QStringLiteral("Facility_ID") << QStringLiteral("ASD_Service");
    }
    return order;
}

QString FMColumnDefinition(const QStringList& order)
{
    QStringList parts;
    for (const QString& name : order) {
        for (const ResultColumn& c : kFM) {
            if (name != QLatin1String(c.name))
                continue;
            if (name == QLatin1String("application_id"))
                parts << QStringLiteral("application_id int");
            else
                parts << QStringLiteral("[") + name + QStringLiteral("] ") + QString::fromLatin1(c.type);
        }
    }
    return parts.join(QStringLiteral(", "));
}

QString FMSelectList(const QStringList& fmDataColumns)
{
    QStringList parts;
    for (const ResultColumn& c : kFM) {
        const QString expr = QString::fromLatin1(c.expr);
        const QString name = QString::fromLatin1(c.name);
        if (name == QLatin1String("application_id")) {
            parts << expr;
            continue;
        }
        const auto has = [&fmDataColumns](const QString& column) {
            return fmDataColumns.isEmpty() || fmDataColumns.contains(column, Qt::CaseInsensitive);
        };
        // The class a row has for every reader of FM rows (a translator DX),
        // where the table holds the service that decides it.
        if (name == QLatin1String("Class") && has(QStringLiteral("station_class")) && has(QStringLiteral("app_service"))) {
            parts << fmrow::ClassSql(QStringLiteral("fm_data.")) + QStringLiteral(" AS [Class]");
            continue;
        }
        const bool present = !expr.startsWith(QLatin1String("fm_data.")) || has(expr.mid(8));
        parts << (present ? expr : QStringLiteral("NULL")) + QStringLiteral(" AS [") + name + QStringLiteral("]");
    }
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM party, fm_data WHERE fm_data.party_id = party.party_id");
}

std::vector<DispField_Type>& gDispFields()
{
    static std::vector<DispField_Type> t = DefaultFM();
    return t;
}

std::vector<DispField_Type>& gTVDispFields()
{
    static std::vector<DispField_Type> t = DefaultTV();
    return t;
}

void ResetSearchFields()
{
    gDispFields() = DefaultFM();
    gTVDispFields() = DefaultTV();
}

void RegisterSearchFieldTables()
{
    RegisterDisplayFieldTable({QStringLiteral("gdisp"), QStringLiteral("gdispOrdr"), QStringLiteral("gColWidth"),
                               &gDispFields()});
    RegisterDisplayFieldTable({QStringLiteral("gTVdisp"), QStringLiteral("gTVdispOrdr"),
                               QStringLiteral("gTVColWidth"), &gTVDispFields()});
}

const QStringList& TVKeyColumns()
{
    static const QStringList k{QStringLiteral("facility_id"),          QStringLiteral("assoc_facility_id"),
                               QStringLiteral("antenna_ID"),           QStringLiteral("elevation_antenna_id"),
                               QStringLiteral("party_id"),             QStringLiteral("application_id")};
    return k;
}

QString TVColumnDefinition()
{
    QString s;
    for (const DispField_Type& f : gTVDispFields())
        s += QStringLiteral("[") + f.Caption + QStringLiteral("] ") + f.SqlType + QStringLiteral(", ");
    QStringList keys;
    for (const QString& k : TVKeyColumns())
        keys << k + QStringLiteral(" int");
    return s + keys.join(QStringLiteral(", "));
}

const std::vector<AMColumn>& AMColumns() { return kAM; }

QString What_Field(const DispField_Type& entry)
{
    const int dot = entry.FieldName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : entry.FieldName.mid(dot + 1);
}

}  // namespace searchfields
