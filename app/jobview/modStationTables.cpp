/*
 * Keeps one column table for each kind of station list and the rules for showing numbers in them.
 * The tables are file-level vectors built from fixed lists, handed out by reference and registered
 * by address, so a change made through one caller is seen by all the others. Formatting takes two
 * steps: NumberFormat finds the format by mode and caption, and FormatCell applies it to a value.
 */
#include "app/jobview/modStationTables.h"

#include <QVariant>

#include <cmath>

namespace stationtables {

namespace {

// The place in the list becomes the display order, so a new table shows every column, numbered 0,
// 1, 2 and on without a gap. stationquery::BuildRecordSource counts on such numbering to find all
// shown columns.
std::vector<DispField_Type> Make(std::initializer_list<std::pair<const char*, const char*>> cols)
{
    std::vector<DispField_Type> out;
    int i = 0;
    for (const auto& [field, caption] : cols) {
        DispField_Type f;
        f.FieldName = QString::fromLatin1(field);
        f.Caption = QString::fromLatin1(caption);
        f.Disp = true;
        f.DispOrdr = i++;
        f.ColWidth = 0;
        out.push_back(f);
    }
    return out;
}

// In this list and the two below, the caption becomes a bracketed alias in the SELECT, so it must
// not contain "]". NumberFormat also looks columns up by caption, so a renamed one loses its
// format unless changed there too. Stored choices go by entry number; add new columns at the end,
// or saved choices move to other columns.
std::vector<DispField_Type> FMTable()
{
    return Make({{"fac_callsign", "Callsign"},
                 {"latdms", "Latitude (NAD83)"},
                 {"londms", "Longitude (NAD83)"},
                 {"comm_city", "City"},
                 {"comm_state", "State"},
                 {"Service", "Service"},
                 {"channel_text", "Channel"},
                 {"station_class", "Class"},
                 {"intl_class", "Intl Class"},
                 {"fm_dom_status", "Status"},
                 {"radius_207", "73 207 Min Separation"},
                 {"radius_215", "73 215 Min Separation"},
                 {"target_clearance_207", "73 207 Clearance"},
                 {"target_clearance_215", "73 215 Clearance"},
                 {"horiz_erp", "ERP"},
                 {"haat_horiz_rc_mtr", "HAAT"},
                 {"adjacency", "Adjacency"},
                 {"target_distance", "Distance"},
                 {"target_bearing", "Bearing"},
                 {"party_name", "Owner"},
                 {"lat27dms", "Latitude (NAD27)"},
                 {"lon27dms", "Longitude (NAD27)"},
                 {"vert_erp", "Vert ERP"},
                 {"rule_73_215_req_ind", "Is 215?"},
                 {"fac_type", "Facility_Type"},
                 {"Facility_ID", "Facility_ID"},
                 {"ASD_Service", "ASD_Service"}});
}

std::vector<DispField_Type> TVTable()
{
    return Make({{"facility_id", "Facility ID"},
                 {"application_id", "Application ID"},
                 {"party_name", "Owner"},
                 {"tv_dom_status", "Status"},
                 {"fac_callsign", "Callsign"},
                 {"comm_city", "City Served"},
                 {"comm_state", "State"},
                 {"vsd_service", "Service"},
                 {"app_arn", "ARN"},
                 {"file_prefix", "Prefix"},
                 {"lat27dms", "Lat (NAD27)"},
                 {"lon27dms", "Lon (NAD27)"},
                 {"station_channel", "Chan"},
                 {"rcamsl_horiz_mtr", "AMSL-H"},
                 {"effective_erp", "ERP"},
                 {"hag_rc_mtr", "AGL"},
                 {"target_distance", "Distance"},
                 {"target_bearing", "Bearing"},
                 {"lat83dms", "Lat (NAD83)"},
                 {"lon83dms", "Lon (NAD83)"},
                 {"D2D_clearance", "D-into-D Clearance"},
                 {"D2A_clearance", "D-into-A Clearance"}});
}

std::vector<DispField_Type> AMTable()
{
    return Make({{"ant_mode", "Ant Mode"},
                 {"ant_sys_id", "Ant Sys ID"},
                 {"lat27dms", "Latitude (NAD27)"},
                 {"lon27dms", "Longitude (NAD27)"},
                 {"hours_operation", "Op Hours"},
                 {"power", "Power kW"},
                 {"station_class", "Class"},
                 {"comm_city", "City Served"},
                 {"comm_state", "State"},
                 {"fac_callsign", "Callsign"},
                 {"frequency", "Freq kHz"},
                 {"party_name", "Owner"},
                 {"rms_theoretical", "RMS mV/m (Theo)"},
                 {"q_factor", "Q Factor"},
                 {"ant_dir_ind", "Dir Ant"},
                 {"target_distance", "Distance"},
                 {"target_bearing", "Bearing"},
                 {"adjacency", "Adjacency"},
                 {"latdms", "Latitude (NAD83)"},
                 {"londms", "Longitude (NAD83)"},
                 {"am_dom_status", "Status"},
                 {"domestic_pattern", "Pattern"},
                 {"facility_id", "Facility ID"},
                 {"rms_Standard", "RMS mV/m (Std)"},
                 {"rms_Augmented", "RMS mV/m (Aug)"}});
}

std::vector<DispField_Type> gFM = FMTable();
std::vector<DispField_Type> gTV = TVTable();
std::vector<DispField_Type> gAM = AMTable();

}  // namespace

std::vector<DispField_Type>& gMapDispFields() { return gFM; }
std::vector<DispField_Type>& gTVMapDispFields() { return gTV; }
std::vector<DispField_Type>& gAMMapDispFields() { return gAM; }

// Returns the live table, not a copy: what the caller changes here is what the next statement is
// built from.
std::vector<DispField_Type>& FieldsOfMode(int mode)
{
    return mode == 1 ? gAM : mode == 2 ? gTV : gFM;
}

void ResetColumnTables()
{
    // Assigns into the same vectors, so references to a table and the addresses given to
    // RegisterDisplayFieldTable stay good. References to single entries do not and must be fetched
    // again.
    gFM = FMTable();
    gTV = TVTable();
    gAM = AMTable();
}

void RegisterColumnTables()
{
    // The addresses stay valid until the program ends, because the vectors have static lifetime.
    // Each table has its own three key names, so the same entry number in two tables does not
    // collide.
    RegisterDisplayFieldTable({QStringLiteral("gMapdisp"), QStringLiteral("gMapdispOrdr"), QStringLiteral("gMapColWidth"), &gFM});
    RegisterDisplayFieldTable(
        {QStringLiteral("gTVMapdisp"), QStringLiteral("gTVMapdispOrdr"), QStringLiteral("gTVMapColWidth"), &gTV});
    RegisterDisplayFieldTable(
        {QStringLiteral("gAMMapdisp"), QStringLiteral("gAMMapdispOrdr"), QStringLiteral("gAMMapColWidth"), &gAM});
}

QString NumberFormat(int mode, const QString& c)
{
    // Tested before the mode, so bearings look alike in all three tables. After it each mode
    // returns on its own, and what follows the test for 2 serves FM and any other mode.
    if (c == QLatin1String("Bearing"))
        return QStringLiteral("000");
    if (mode == 1)
        return c == QLatin1String("Distance") ? QStringLiteral("##0.00") : QString();
    if (mode == 2)
        return c == QLatin1String("ERP") || c == QLatin1String("Distance") ? QStringLiteral("0.00") : QString();
    if (c == QLatin1String("HAAT"))
        return QStringLiteral("0");
    for (const char* k : {"73 207 Clearance", "73 215 Clearance", "ERP", "Distance", "Vert ERP"})
        if (c == QLatin1String(k))
            return QStringLiteral("0.00");
    return QString();
}

QString FormatCell(const QString& format, const QVariant& value)
{
    // A null gives an empty cell, not a zero. Text that does not read as a number is likewise
    // passed through unchanged further down.
    if (format.isEmpty() || value.isNull())
        return value.toString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    // Both formats ask for at least one digit before the point, so they give the same text: 0.5
    // becomes "0.50" under either.
    if (format == QLatin1String("0.00") || format == QLatin1String("##0.00"))
        return QString::number(v, 'f', 2);
    const double r = std::round(v);   // halves away from zero, as number formats do
    const qlonglong whole = static_cast<qlonglong>(r);
    if (format == QLatin1String("000")) {
        // The sign is taken off before padding so that the zeros follow it: 7.4 gives "007" and -5
        // gives "-005". Padding "-5" as it stands would give "0-5".
        const QString digits = QString::number(whole < 0 ? -whole : whole).rightJustified(3, QLatin1Char('0'));
        return whole < 0 ? QStringLiteral("-") + digits : digits;
    }
    return QString::number(whole);
}

}  // namespace stationtables
