/*
 * Builds the column tables of the AM tower and augmentation lists from pairs of field name and
 * caption, and keeps them in two vectors that live as long as the program. The accessors hand out
 * references to those vectors and registration passes their addresses to the settings code, so
 * both sides work on the same storage. A reset assigns new contents into the same vectors, which
 * keeps the registered addresses good.
 */
#include "app/am/AMColumnTables.h"

#include <initializer_list>
#include <utility>

namespace amcolumns {

namespace {

// Every column shown, in table order, at the window's default width.
std::vector<DispField_Type> Make(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    std::vector<DispField_Type> out;
    for (const auto& [field, caption] : columns) {
        DispField_Type f;
        f.FieldName = QString::fromLatin1(field);
        f.Caption = QString::fromLatin1(caption);
        // Taken before the push, so the order counts from 0: the first tower column gets 0 and the
        // twelfth, Reference, gets 11.
        f.DispOrdr = static_cast<int>(out.size());
        out.push_back(f);
    }
    return out;
}

std::vector<DispField_Type> TowerTable()
{
    return Make({{"tower_num", "Tower Number"},
                 {"elec_hgt_deg", "Elect Height"},
                 {"field_ratio", "Field Ratio"},
                 {"orientation_deg", "Orientation"},
                 {"phasing_deg", "Phasing"},
                 {"spacing_deg", "Spacing"},
                 {"Top_Loaded_switch", "Top Loaded"},
                 {"topload_a", "Topload-a"},
                 {"topload_b", "Topload-b"},
                 {"topload_c", "Topload-c"},
                 {"topload_d", "Topload-d"},
                 {"Tower_ref_switch", "Reference"}});
}

std::vector<DispField_Type> AugTable()
{
    return Make({{"azimuth_deg", "Azimuth"}, {"radiation_aug", "Radiation"}, {"span_deg", "Span"}});
}

std::vector<DispField_Type> gTow = TowerTable();
std::vector<DispField_Type> gAug = AugTable();

}  // namespace

std::vector<DispField_Type>& gAMTowDispFields() { return gTow; }
std::vector<DispField_Type>& gAMAugDispFields() { return gAug; }

void ResetColumnTables()
{
    gTow = TowerTable();
    gAug = AugTable();
}

void RegisterColumnTables()
{
    // The table goes in by address, so gTow must stay a static object and not become a local copy.
    RegisterDisplayFieldTable(
        {QStringLiteral("gAMTowdisp"), QStringLiteral("gAMTowdispOrdr"), QStringLiteral("gAMTowColWidth"), &gTow});
    RegisterDisplayFieldTable(
        {QStringLiteral("gAMAugdisp"), QStringLiteral("gAMAugdispOrdr"), QStringLiteral("gAMAugColWidth"), &gAug});
}

}  // namespace amcolumns
