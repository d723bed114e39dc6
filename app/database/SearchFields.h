// The column tables of the station searches: the FM result table's 35 columns
// with the fm_data/party expression each is selected from, the FM search grid's
// 34 display fields (gDispFields), the TV search grid's 92 display fields
// (gTVDispFields) and the AM details work table's 56 columns. The display
// tables are registered with the settings so the user's choice of shown
// columns, their order and widths survive a restart.
#pragma once

#include "app/core/modSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace searchfields {

// One column of the FM result table tmpTbl.
struct ResultColumn {
    const char* name;   // column name in tmpTbl (and caption of the grid)
    const char* type;   // SQL type
    const char* expr;   // "fm_data.field" or "party.party_name"
};

// The 35 columns in the basic search's order (application_id last).
const std::vector<ResultColumn>& FMResultColumns();
// Their names in that order.
QStringList FMBasicColumnOrder();
// The same columns in the order the lookup by key creates them.
QStringList FMLookupColumnOrder();

// "[Border] char(1), ..., application_id int" for a column order.
QString FMColumnDefinition(const QStringList& order);
// "SELECT fm_data.border_code AS [Border], ..., fm_data.application_id FROM
// party, fm_data WHERE fm_data.party_id = party.party_id"; an fm_data column the
// database lacks is selected as NULL under its name, so an older job database
// still answers.
QString FMSelectList(const QStringList& fmDataColumns);

// The display-field tables; filled with their defaults on first use.
std::vector<DispField_Type>& gDispFields();     // FM, entries 0..33
std::vector<DispField_Type>& gTVDispFields();   // TV, entries 0..91
// Back to the defaults (tests).
void ResetSearchFields();
// Registers both tables with the settings ("gdisp", "gTVdisp" ...).
void RegisterSearchFieldTables();

// TV result table column definition: 92 "[Caption] type, " then the six keys.
QString TVColumnDefinition();
// The six key columns of tmpTVDisplay and datadisptbl (TV), application_id last.
const QStringList& TVKeyColumns();

// The AM details work table's 56 columns (caption, SQL type).
struct AMColumn {
    const char* caption;
    const char* type;
};
const std::vector<AMColumn>& AMColumns();

// The text after the first "." of a field name, "" when it has none.
QString What_Field(const DispField_Type& entry);

}  // namespace searchfields
