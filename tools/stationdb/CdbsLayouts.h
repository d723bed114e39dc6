// Column orders of the CDBS dump tables the station-database builder reads.
#pragma once

#include <string>
#include <vector>

namespace stationdb {

struct CdbsLayout {
    std::string table;                 // file name without ".dat"
    std::vector<std::string> columns;  // in file order
};

const std::vector<CdbsLayout>& CdbsLayouts();
// nullptr for a table the builder does not read.
const CdbsLayout* FindCdbsLayout(const std::string& table);

}  // namespace stationdb
